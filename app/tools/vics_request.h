// The traffic request: fetches the traffic information of an area (or of
// one mesh at a chosen time) from the traffic service on a worker thread,
// streams the answer into the traffic store and posts
// VornNetForPC_GetVICSInfo (wParam the result, lParam the size the server
// announced) to the main window.
//
// Request() is synchronous for its caller: it starts the worker and waits
// for it under the wait cursor, the windows painting meanwhile (the user's
// input waits for its end); a Request made during that wait (by a timer or
// a posted message) is refused. The worker never waits for the GUI thread,
// and the network session has connect and low-speed time-outs, so the wait
// is bounded.
//
// The request URL carries the session identifiers; it is never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/win_types.h"

class CMapServiceTable;
class CVicsStore;

// Result codes beside the server's own.
inline constexpr int kVicsLocalFailure = -1;
inline constexpr int kVicsNetFailure = -2;

struct tagSVICSCONNINFO {
  std::string host;  // host of the traffic service (informational; the table's entry is used)
  std::string cid, sid, aid;
  bool secure = true;  // https; plain http only where the settings choose it
};

struct tagSVICSREQPARAM {
  std::int32_t z1x = 0, z1y = 0, z2x = 0, z2y = 0;
  std::string ld2, ru2;
  std::int32_t ldx = 0, ldy = 0, rux = 0, ruy = 0;
  std::int32_t odt = 0, edt = 0;
  std::int32_t lmt = 0;
  std::string tma;  // twelve digits, or empty
};

// The traffic service in the endpoint table (<SrchVICS>).
inline constexpr int kVicsService = 101;

class CVicsRequest {
 public:
  CVicsRequest(const CMapServiceTable& services, CVicsStore& store) : services_(services), store_(store) {}
  CVicsRequest(const CVicsRequest&) = delete;
  CVicsRequest& operator=(const CVicsRequest&) = delete;

  void SetConnInfo(const tagSVICSCONNINFO& info) { conn_ = info; }
  void SetByteOrder(char order) { byteOrder_ = order; }
  void SetNotifyWindow(HWND window) { notify_ = window; }

  // Runs one download and returns when it has ended (its message posted).
  // False, with nothing started and nothing posted, when the host, cid,
  // sid or aid is empty, odt is 0, or the thread cannot be created.
  bool Request(const tagSVICSREQPARAM& param);
  // The result of the last download (as posted).
  int LastResult() const { return lastResult_; }

  // The query tail of the area forms; false (tail empty) when none applies.
  static bool BuildAreaParam(const tagSVICSREQPARAM& param, std::string* tail);
  // The answer of the traffic service to a request of `param` after its
  // HTTP head, read by `read` (the bytes read, 0 at the end, negative on an
  // error): the status and the announced size (8 bytes), then the traffic
  // data, stored under its time stamp. The download's result; *announced
  // the announced size.
  int ReadAnswer(const tagSVICSREQPARAM& param, const std::function<std::ptrdiff_t(char*, std::size_t)>& read,
                 std::uint32_t* announced);
  // The stamp "yyyymmddhhmm" of the date and time words of a traffic data
  // file's first bytes, or of zero words when fewer than 38 bytes are given.
  static std::string DataStamp(std::string_view start);

 private:
  int Download(std::uint32_t* announced);

  const CMapServiceTable& services_;
  CVicsStore& store_;
  tagSVICSCONNINFO conn_;
  char byteOrder_ = 'L';
  tagSVICSREQPARAM param_;
  HWND notify_ = 0;
  int lastResult_ = 0;
  bool running_ = false;  // a request is waiting for its worker
};
