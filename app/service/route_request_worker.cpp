// The download of one route search, on its worker thread.
#include <algorithm>

#include "app/common/map_service_table.h"
#include "app/service/answer_framing.h"
#include "app/service/facility_base.h"
#include "app/service/route_request.h"
#include "app/service/route_request_job.h"
#include "app/service/route_request_file.h"
#include "app/service/route_result_extent.h"
#include "platform/fs/fs.h"
#include "platform/net/request.h"
#include "platform/net/session.h"

namespace {

constexpr int kCarService = 1;           // SrchRoute
constexpr int kPedestrianService = 102;  // SrchPRoute
constexpr std::size_t kLengthOffset = 16;  // the pedestrian body's route length (low 16 bits)
constexpr std::size_t kLengthAfter = 20;   // body bytes that must be exceeded to read it

std::int32_t Le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<std::int32_t>(v);
}

// The folder of a car result by its variant: the plain route and the routes
// at an earlier and a later time each have their own.
std::string CarResultFolder(const std::string& cache, std::int32_t variant) {
  switch (variant) {
    case 0:
    case 1: return plat::fs::Join(cache, "RouteResult");
    case 2: return plat::fs::Join(cache, "RouteResult-");
    case 3: return plat::fs::Join(cache, "RouteResult+");
    default: return cache;
  }
}

}  // namespace

RouteAnswerHead ReadRouteAnswerHead(std::string_view head) {
  RouteAnswerHead out;
  if (head.size() < kRouteHeadBytes) return out;
  out.code = Le32(head.data());
  out.value = Le32(head.data() + 4);
  return out;
}

int PedestrianRouteLength(std::string_view bodyStart) {
  if (bodyStart.size() <= kLengthAfter) return 0;
  return Le32(bodyStart.data() + kLengthOffset) & 0xFFFF;
}

int CRouteRequestBase::Download(Job& job, LPARAM& lParam, std::string& path) {
  const bool car = mode_ == Mode::Car;
  const std::string param = car ? CRouteRequest::MakeParam(&job.cond) : CPRouteRequest::MakeParam(&job.cond);
  // Host and port come from the endpoint table ("host:port" selects the port).
  const bool secure = job.info.secure;
  const std::string url = std::string(secure ? "https://" : "http://") +
                          services_.GetServiceURL(car ? kCarService : kPedestrianService) +
                          "?cid=" + CFacilityBase::UrlEncode(job.info.cid) + "&sid=" + CFacilityBase::UrlEncode(job.info.sid) +
                          "&aid=" + CFacilityBase::UrlEncode(job.info.aid) + "&" + param;
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != (secure ? "https" : "http")) return kRouteNetFailure;

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  auto session = std::make_shared<plat::net::Session>(options);
  {
    std::lock_guard lock(mutex_);
    if (job.cancelled) return kRouteNetFailure;
    job.session = session;  // a stop cancels it, which ends the transfer below at once
  }
  plat::net::Request request(*session, plat::net::Method::Get, url);
  // No internet cache exists here; the headers keep a proxy's from answering.
  request.SetNoCache();
  if (!request.Send() || request.Status() != 200) return kRouteNetFailure;

  char piece[kAnswerReadPiece];
  std::string head;
  while (head.size() < kRouteHeadBytes) {
    const std::ptrdiff_t n = request.Read(piece, kRouteHeadBytes - head.size());
    if (n <= 0) return kRouteNetFailure;  // broken, or shorter than its head
    head.append(piece, static_cast<std::size_t>(n));
  }
  // Another server's page in the service's place has text where the code
  // is: an access failure, never a code of the route service.
  if (!ReadBinaryStatus(head, kRouteHeadBytes)) return kRouteNetFailure;
  const RouteAnswerHead answerHead = ReadRouteAnswerHead(head);
  if (answerHead.code != 0) return answerHead.code;  // the service refused the route; the old file stays
  if (car) lParam = static_cast<LPARAM>(answerHead.value);

  const std::string& cache = job.info.cacheFolder;
  const std::string folder = car ? CarResultFolder(cache, job.cond.variant) : plat::fs::Join(cache, "RouteResult");
  const std::string target = plat::fs::Join(folder, car ? "RouteResult.dat" : "PRouteResult.dat");
  CRouteResultWriter writer;  // a temporary file left behind by a failure is removed with it
  if (!plat::fs::MakeDirectories(folder) || !writer.Open(target)) return kRouteFileFailure;

  std::string body;  // as written, to tell a whole route from one cut short
  std::size_t size = 0;
  for (;;) {
    const std::ptrdiff_t n = request.Read(piece, sizeof piece);
    if (n < 0) return kRouteNetFailure;
    if (n == 0) break;
    const std::string_view bytes(piece, static_cast<std::size_t>(n));
    // An answer past the clients' size limit fails like a broken transfer.
    if (head.size() + size + bytes.size() > kMaxAnswerBytes) return kRouteNetFailure;
    if (!writer.Write(bytes)) return kRouteFileFailure;
    body.append(bytes);
    size += bytes.size();
    if (!car && lParam == 0) lParam = PedestrianRouteLength(body);
  }
  // An answer without a length ends where the connection closed: a route
  // file shorter than its own structure says was cut, and the previous
  // result stays in place of a broken one.
  if (!IsWholeRouteResult(body, car)) return kRouteNetFailure;
  if (!writer.Finish()) return kRouteFileFailure;
  {
    // The rename happens only while this search is current, so a stopped
    // search never replaces the file of the one that superseded it.
    std::lock_guard lock(mutex_);
    if (job.cancelled) return kRouteNetFailure;
    if (!writer.Commit()) return kRouteFileFailure;
  }
  path = target;
  return 0;
}
