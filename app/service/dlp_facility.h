// The GPS-phone locator client: ReferencePos asks the locator service to
// locate a registered phone, GetPos fetches the positions it has found.
//
// Both are a POST over HTTPS (the certificate verified) to service 91 of
// the endpoint table, with the form "CID=<key>&xeltId=..&xeltPass=..&dlpId=
// ..&dlpPass=..[&timeOut=..]"; the two service keys come from the settings
// and every value is form-encoded. Nothing of a request is written to a
// log, so the passwords never reach one. The answer is lines: the code
// (0 success, -1 for a failed fetch or an answer without a line, else the
// service's), and for GetPos on success a count and six lines per position
// (time, latitude and longitude in degrees, the H/L, V and A lines).
// The worker posts VornNetForPC_DLPReferencePos or VornNetForPC_DLPGetPos
// (wParam the code, lParam 0) unless the request was stopped, the transfer
// was cancelled or aborted, or the window is gone; it never sets its
// request event.
//
// Threading and ownership: the main frame owns one instance. Starters,
// StopRequest, ClearPositions and GetPosition run on the GUI thread; each
// request runs on a worker thread, which stores its code and positions
// under mutex_ only while it is still current. The endpoint table and the
// settings object must outlive the client.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/token_splitter.h"
#include "app/service/facility_base.h"
#include "app/service/request_pattern.h"

class CMapServiceTable;
class CSettingInfo;

// One position found by the locator.
struct tagSDLPPOSITION {
  char time[16];   // the position's time line, cut to 15 bytes
  int lat;         // milliseconds of arc
  int lon;
  double vValue;   // error range in metres; -1.0 when not given
  double aValue;   // -1.0 when not given
  int hlFlag;      // 1 for an H line, 0 for L or none
  double hlValue;  // -1.0 when not given
};

inline constexpr int kDLPFailure = -1;

// Reads an answer: the code, and for a GetPos answer with code 0 its
// positions, as many as its count line announces; their H/L, V and A lines
// read as -1.0 when missing. A code 0 without a count line, fewer
// positions than the count, or an answer that ends after a position's time
// line but before its latitude and longitude lines is cut: -1 (as a
// failed fetch) with no position.
int ReadDLPReferenceAnswer(std::string_view answer);
int ReadDLPPositionAnswer(std::string_view answer, std::vector<tagSDLPPOSITION>& positions);

class CDLPFacility : public CFacilityBase {
 public:
  CDLPFacility(const CMapServiceTable& services, const CSettingInfo& settings);
  ~CDLPFacility() override;

  void SetNotifyWindow(HWND hwnd) { pattern_.SetNotifyWindow(hwnd); }
  // 1 started; 0 when a text is missing or the request event cannot be
  // made. timeOut in seconds, -1 for none.
  int ReferencePos(const char* userId, const char* password, const char* dlpId, const char* dlpPassword, int timeOut);
  int GetPos(const char* userId, const char* password, const char* dlpId, const char* dlpPassword, int timeOut);
  // Makes the transfer fail, waits up to 1000 ms for the worker, pauses 300 ms.
  void StopRequest();
  void ClearPositions();
  // -1 for a null out; else 0, with position index copied when there is one.
  int GetPosition(int index, tagSDLPPOSITION* out) const;
  // The number of positions of the last GetPos answer.
  int GetPositionCount() const;
  int GetResultCode() const;

 private:
  enum class Kind { ReferencePos, GetPos };
  int Begin(Kind kind, const char* userId, const char* password, const char* dlpId, const char* dlpPassword,
            int timeOut);
  void Work(std::uint32_t token, Kind kind, const std::string& body);

  const CMapServiceTable& services_;
  const CSettingInfo& settings_;
  CRequestPattern pattern_{"DLPFacilityKill"};

  mutable std::mutex mutex_;  // guards the values below
  int code_ = 0;
  std::vector<tagSDLPPOSITION> positions_;
};
