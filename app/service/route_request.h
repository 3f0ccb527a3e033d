// The car and pedestrian route requests: ask the route service for a route,
// store the answer's body as the result file under the map cache folder
// (where the map control loads it) and report the end to the route search
// page with a registered message. MakeParam and ParseParam build and read
// the route parameter text, which is also how saved and exported routes
// keep their conditions.
//
// Each search is a GET of "https://<host[:port]>/<cgi>?cid=..&sid=..&aid=..&
// <parameter text>" (the identities form-encoded; host and port from the
// endpoint table; "http://" when the request info says so) on a worker thread with a session of its own. The answer
// is an 8-byte little-endian head {code, value} and the body. The body is
// written to a temporary file in the result folder and renamed over the
// result file only when the whole answer arrived, so a failed, cut or
// refused search leaves the previous result file as it was.
//
// Results (wParam of VornNetForPC_GetRouteInfo / VornNetForPC_GetPRouteInfo):
// 0 success; the head's code when it is not 0; -2 a communication failure
// (no connection, a status other than 200, a broken or short answer, an
// answer longer than kMaxAnswerBytes of facility_base.h); -1
// the result file could not be created or written.
//
// Threading and ownership: the route search page owns one request of each
// kind for its whole life and calls every member on the GUI thread. Each
// worker works from its own copy of the identity and the conditions, posts
// (never sends) its message, and touches the result path only while it is
// current: StopRequest marks it cancelled under the request's lock, after
// which it neither posts nor stores, and cancels its transfer so that it
// ends promptly. A stop without waiting leaves the old worker to end on its
// own; the next stop and the destructor join it. The endpoint table must
// outlive the request.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/route_request_cond.h"
#include "platform/window/win_types.h"

class CMapServiceTable;

// Results besides 0 and the service's own codes.
inline constexpr int kRouteFileFailure = -1;
inline constexpr int kRouteNetFailure = -2;

// The 8-byte head of a route answer: the service's code (0 for a route)
// and, for a car route, the value handed to the page as lParam.
inline constexpr std::size_t kRouteHeadBytes = 8;
struct RouteAnswerHead {
  std::int32_t code = 0;
  std::int32_t value = 0;
};
// The head from the first kRouteHeadBytes bytes of head (which must hold them).
RouteAnswerHead ReadRouteAnswerHead(std::string_view head);
// The route length of a pedestrian body: the low 16 bits of the 32-bit
// value at offset 16, once more than 20 bytes of the body are known; 0
// before that.
int PedestrianRouteLength(std::string_view bodyStart);

class CRouteRequestBase {
 public:
  ~CRouteRequestBase();  // stops the search and waits for every worker
  CRouteRequestBase(const CRouteRequestBase&) = delete;
  CRouteRequestBase& operator=(const CRouteRequestBase&) = delete;

  void SetRequestInfo(const tagSROUTEREQINFO& info);
  // The application's main window, its map view and the route search page:
  // a worker posts to the page only while all three exist.
  void SetReportWindows(HWND mainWindow, HWND mapView, HWND routePage);

  // Cancels the running search (it reports nothing), optionally waits for
  // its worker; sleeps 300 ms when a transfer was open.
  void StopRequest(bool wait);
  // Deletes the result file in "RouteResult" under the cache folder; the
  // variant folders are not touched.
  void DeleteResultFile();

  // The full path of the last stored result file; empty after a failure.
  std::string GetResultPath() const;
  // The conditions of the current or last search.
  tagSROUTECOND GetRequestCond() const;
  // The identity as the request keeps it (the cache folder ends with a
  // separator once a search has started).
  tagSROUTEREQINFO GetRequestInfo() const;

 protected:
  enum class Mode { Car, Pedestrian };
  CRouteRequestBase(Mode mode, const CMapServiceTable& services);
  bool StartSearch(const tagSROUTECOND& cond);

 private:
  struct Job;
  void Work(Job& job);
  int Download(Job& job, LPARAM& lParam, std::string& path);
  void PruneRetired();

  const Mode mode_;
  const CMapServiceTable& services_;
  mutable std::mutex mutex_;  // guards everything below
  tagSROUTEREQINFO info_;
  tagSROUTECOND cond_{};
  HWND mainWindow_ = 0, mapView_ = 0, routePage_ = 0;
  std::string resultFile_;
  std::unique_ptr<Job> current_;              // owner thread only, besides the lock
  std::vector<std::unique_ptr<Job>> retired_;  // stopped workers not yet joined
};

class CRouteRequest : public CRouteRequestBase {
 public:
  explicit CRouteRequest(const CMapServiceTable& services);
  // False when an identity text is empty, a start or end coordinate is 0,
  // or the worker cannot start; the conditions are kept in any case.
  bool SearchRoute(tagSROUTECOND cond) { return StartSearch(cond); }
  // "stx=..&sty=..[&mxN=..&myN=..]&edx=..&edy=..&chg=..&str=..&odt=%04x&
  // ost=%04x&vt=..&gcf=%02x[&tma=..]"; empty for a null record.
  static std::string MakeParam(const tagSROUTECOND* cond);
  // Zeroes *out and reads the keys back; false only for a null argument.
  static bool ParseParam(const char* text, tagSROUTECOND* out);
};

class CPRouteRequest : public CRouteRequestBase {
 public:
  explicit CPRouteRequest(const CMapServiceTable& services);
  bool SearchRoute(tagSROUTECOND cond) { return StartSearch(cond); }
  // "stx=..&sty=..&stt=%04x[&mxN=..&myN=..&mtN=%04x]&edx=..&edy=..&
  // edt=%04x&psc=..&otf=%x"; empty for a null record.
  static std::string MakeParam(const tagSROUTECOND* cond);
  static bool ParseParam(const char* text, tagSROUTECOND* out);
};
