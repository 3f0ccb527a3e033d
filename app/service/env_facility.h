// The environment client: CheckEnv (is this client version still
// supported, and which version is the newest) and GetEnv (the current
// service table and application-resource table).
//
// Each request is a POST of its form to "<scheme>://<env server>/
// checkenv.cgi" or ".../getenv.cgi" (https unless the secure flag is 0) on a
// worker thread; every form value is form-encoded. The answer is binary and
// little-endian. The code is 0 for success, -1 for a failed exchange or an
// answer shorter than its head or than the blocks it announces (nothing is
// read beyond the bytes received), else the server's code, in which case
// no answer field is kept. The worker posts VornNetForPC_CheckEnv or
// VornNetForPC_GetEnv (wParam the code, lParam 0) to the notify window.
//
// Threading and ownership: the update-check dialog owns the client;
// starters, StopRequest, SetAccessInfo and the getters run on its (the
// GUI) thread. Each start stops the request under way, whose worker then
// neither stores nor posts anything. The worker stores the answer under the
// pattern's lock before it posts; the getters return copies. The settings
// object must outlive the client.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/facility_base.h"
#include "app/service/request_pattern.h"

class CSettingInfo;

struct CheckEnvAnswer {
  int supportFlag = 0;    // non-zero: older versions may still run
  int newestVersion = 0;
  std::optional<std::string> data;  // no block when its size is 0
};

struct GetEnvAnswer {
  int firstValue = 0, secondValue = 0;
  std::optional<std::string> serviceTable;  // the text of Service.dat's format
  std::optional<std::string> apTable;       // the text of Ap.dat's format
};

class CEnvFacility : public CFacilityBase {
 public:
  explicit CEnvFacility(CSettingInfo& settings);
  ~CEnvFacility() override;

  // Each identity is cut to 32 bytes.
  void SetAccessInfo(std::string_view cid, std::string_view sid, std::string_view aid, HWND notify);

  // 1 when the worker started, 0 when the request event cannot be made.
  int CheckEnv(long clientVersion);
  int GetEnv(long clientVersion, long systemVersion, long appVersion);
  void FreeCheckEnvAnswer();
  void FreeGetEnvAnswer();
  // Fails the transfer under way, waits up to 1000 ms for the worker, then
  // pauses 300 ms.
  void StopRequest();

  int GetResultCode() const;
  CheckEnvAnswer GetCheckEnvAnswer() const;
  GetEnvAnswer GetGetEnvAnswer() const;

 private:
  enum class Kind { CheckEnv, GetEnv };
  int Begin(Kind kind, std::string form);
  void Work(std::uint32_t token, Kind kind, const std::string& form);

  CSettingInfo& settings_;
  CRequestPattern pattern_{"EnvFacilityKill"};

  mutable std::mutex mutex_;  // guards the values below
  std::string cid_, sid_, aid_;
  int code_ = 0;
  CheckEnvAnswer checkEnv_;
  GetEnvAnswer getEnv_;
};

// Reads the answers; false when the answer is shorter than its head or
// than the blocks it announces, or announces a negative size. The code is
// read whenever there are 4 bytes; the other fields only when it is 0.
bool ReadCheckEnvAnswer(std::string_view bytes, int& code, CheckEnvAnswer& answer);
bool ReadGetEnvAnswer(std::string_view bytes, int& code, GetEnvAnswer& answer);
