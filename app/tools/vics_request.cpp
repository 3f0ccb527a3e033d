/*
 * Builds the service URL, downloads the answer on a worker thread and feeds it piece by piece into
 * the store. Request keeps a copy of the parameters, runs Download on the worker, waits, and posts
 * the result after the join; Download opens the connection and leaves the decoding to ReadAnswer,
 * which knows nothing of the network beyond its read function. The worker uses param_, conn_ and
 * the store while the caller waits, so they must not be changed from within that wait. The store's
 * calls go in order: open, write, then close or abort.
 */
#include "app/tools/vics_request.h"

#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/answer_framing.h"
#include "app/service/facility_base.h"
#include "app/tools/vics_store.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/window/message_loop.h"
#include "platform/window/painting_wait.h"

namespace {

constexpr std::size_t kReadPiece = 1023;
constexpr std::size_t kHeadBytes = 8;
constexpr std::size_t kDateAt = 34;
constexpr std::size_t kStampBytes = 38;  // the date and time words end here

std::uint32_t Le32(const char* p) {
  std::uint32_t v = 0;
  // Goes from the highest byte down; the cast keeps bytes from 0x80 up from being sign-extended.
  // The bytes 10 27 00 00 give 10000.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Reads b[at] and b[at + 1] unchecked; the caller must have tested the length.
unsigned Le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}

}  // namespace

bool CVicsRequest::BuildAreaParam(const tagSVICSREQPARAM& p, std::string* tail) {
  std::string out;
  char buffer[96];
  // The first form that is filled wins: z1, then ld2, then the corner coordinates. A zero
  // coordinate counts as not given, so a z1 with one zero part falls through to the next form.
  if (p.z1x != 0 && p.z1y != 0) {
    std::snprintf(buffer, sizeof buffer, "z1x=%d&z1y=%d", p.z1x, p.z1y);
    out = buffer;
    if (p.z2x != 0 && p.z2y != 0) {
      std::snprintf(buffer, sizeof buffer, "&z2x=%d&z2y=%d", p.z2x, p.z2y);
      out += buffer;
    }
  } else if (!p.ld2.empty()) {
    out = "ld2=" + CFacilityBase::UrlEncode(p.ld2);
    if (!p.ru2.empty()) out += "&ru2=" + CFacilityBase::UrlEncode(p.ru2);
  } else if (p.rux != 0 && p.ruy != 0) {
    std::snprintf(buffer, sizeof buffer, "ldx=%d&ldy=%d&rux=%d&ruy=%d", p.ldx, p.ldy, p.rux, p.ruy);
    out = buffer;
  } else {
    if (tail != nullptr) tail->clear();
    return false;
  }
  std::snprintf(buffer, sizeof buffer, "&odt=%X&edt=%X", static_cast<unsigned>(p.odt), static_cast<unsigned>(p.edt));
  out += buffer;
  // A limit outside 1 to 65535 is left out of the query rather than cut to fit.
  if (p.lmt >= 1 && p.lmt <= 65535) out += "&lmt=" + std::to_string(p.lmt);
  if (!p.tma.empty()) out += "&tma=" + CFacilityBase::UrlEncode(p.tma);
  if (tail != nullptr) *tail = out;
  return true;
}

std::string CVicsRequest::DataStamp(std::string_view start) {
  // Only bytes that arrived are decoded; a shorter answer has no time.
  const bool whole = start.size() >= kStampBytes;
  const unsigned date = whole ? Le16(start, kDateAt) : 0;
  const unsigned time = whole ? Le16(start, kDateAt + 2) : 0;
  char stamp[32];
  // The date word holds the years from 2000 in its top 7 bits, then 4 bits of month and 5 of day;
  // the time word holds 5 bits of hour and 6 of minute. A time word of 29632 gives 14 and 30. Zero
  // words give "200000000000".
  std::snprintf(stamp, sizeof stamp, "%u%02u%02u%02u%02u", date / 512 + 2000, (date >> 5) & 15, date & 31, time >> 11,
                (time >> 5) & 63);
  return stamp;
}

bool CVicsRequest::Request(const tagSVICSREQPARAM& param) {
  if (running_) return false;  // asked from within the wait of another request
  param_ = param;
  if (conn_.host.empty() || conn_.cid.empty() || conn_.sid.empty() || conn_.aid.empty() || param_.odt == 0) return false;
  std::uint32_t announced = 0;
  int result = 0;
  // The wait polls this flag from the other thread, so it is atomic. result and announced can be
  // plain because they are read only after the join.
  std::atomic<bool> finished{false};
  running_ = true;
  try {
    std::thread worker([&] {
      result = Download(&announced);
      finished = true;
    });
    // The session's time-outs bound the wait; the windows paint meanwhile.
    plat::WaitPainting([&] { return finished.load(); }, std::numeric_limits<unsigned>::max());
    // The worker's lambda holds references to locals of this call, so the thread has to end before
    // they go out of scope.
    worker.join();
  } catch (const std::system_error&) {
    // Without this reset a thread that could not be created would make every later request be
    // refused.
    running_ = false;
    return false;
  }
  running_ = false;
  lastResult_ = result;
  // Posted after running_ is cleared, so the handler can start the next request. The cast through
  // LPARAM keeps the sign of the negative local codes. A failed download is reported this way too,
  // with true returned.
  if (notify_ != 0)
    plat::PostMessage(notify_, VornNetForPC_GetVICSInfo, static_cast<WPARAM>(static_cast<LPARAM>(result)),
                      static_cast<LPARAM>(announced));
  return true;
}

int CVicsRequest::Download(std::uint32_t* announced) {
  std::string tail;
  BuildAreaParam(param_, &tail);  // without an area the server answers its own status
  const std::string url = std::string(conn_.secure ? "https://" : "http://") + services_.GetServiceURL(kVicsService) +
                          "?cid=" + CFacilityBase::UrlEncode(conn_.cid) + "&sid=" + CFacilityBase::UrlEncode(conn_.sid) +
                          "&aid=" + CFacilityBase::UrlEncode(conn_.aid) + "&bo=" + std::string(1, byteOrder_) + "&" + tail;
  const auto parts = SplitUrl(url);
  // A table entry that does not yield a URL of the expected scheme ends here, before anything is
  // sent.
  if (!parts || parts->scheme != (conn_.secure ? "https" : "http")) return kVicsNetFailure;

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  plat::net::Session session(options);
  plat::net::Request request(session, plat::net::Method::Get, url);
  request.SetNoCache();
  // Status codes of the service are read only from the body of a 200 answer; another HTTP status
  // counts as a network failure.
  if (!request.Send() || request.Status() != 200) return kVicsNetFailure;
  return ReadAnswer(param_, [&request](char* out, std::size_t n) { return request.Read(out, n); }, announced);
}

int CVicsRequest::ReadAnswer(const tagSVICSREQPARAM& param, const std::function<std::ptrdiff_t(char*, std::size_t)>& read,
                             std::uint32_t* announced) {
  char piece[kReadPiece];
  std::string head;
  while (head.size() < kHeadBytes) {
    // Asks for no more than the missing head bytes, so no traffic data is swallowed with the head.
    const std::ptrdiff_t n = read(piece, kHeadBytes - head.size());
    if (n <= 0) return kVicsNetFailure;
    head.append(piece, static_cast<std::size_t>(n));
  }
  // Another server's page in the service's place has text where the
  // status is: a failed exchange, never a status of the service.
  const std::optional<std::int32_t> status = ReadBinaryStatus(head, kHeadBytes);
  if (!status) return kVicsNetFailure;
  // The service's own code is passed on unchanged; the store has not been touched and *announced
  // keeps the caller's value.
  if (*status != 0) return *status;
  const std::uint32_t size = Le32(head.data() + 4);
  *announced = size;
  if (!store_.CanStore(size)) return kVicsLocalFailure;

  // The first bytes, up to those of the data time; reads may be short.
  std::string start;
  bool ended = false;
  // The file is opened under its time stamp, so the data up to that stamp has to be held back
  // first. One read can bring more than is needed; start keeps it all and is written whole below.
  while (start.size() < kStampBytes) {
    const std::ptrdiff_t n = read(piece, sizeof piece);
    // No file is open yet, so there is nothing to abort.
    if (n < 0) return kVicsNetFailure;
    if (n == 0) {
      ended = true;
      break;
    }
    start.append(piece, static_cast<std::size_t>(n));
  }
  // A chosen time names the file as it was asked for; current traffic takes the time found in the
  // data itself.
  const std::string stamp = param.tma.empty() ? DataStamp(start) : param.tma;
  store_.SetDataTime(stamp);
  if (!store_.OpenDataFile(param.ld2, stamp)) return kVicsLocalFailure;

  // Counts the traffic data without the 8 head bytes, as the comparison with the announced size
  // needs.
  std::uint64_t total = start.size();
  if (!start.empty() && !store_.WriteData(start.data(), start.size())) return kVicsLocalFailure;
  while (!ended) {
    const std::ptrdiff_t n = read(piece, sizeof piece);
    if (n < 0) {
      store_.AbortDataFile();  // a cut answer keeps the stored file
      return kVicsNetFailure;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    // Tests the bytes that really arrive, since an answer may run past its announced size.
    if (total > kMaxAnswerBytes) {
      store_.AbortDataFile();
      return kVicsNetFailure;
    }
    if (!store_.WriteData(piece, static_cast<std::size_t>(n))) return kVicsLocalFailure;
  }
  // An answer that ends where the connection closed, with no length of
  // its own, was cut when it holds fewer bytes than its head announced:
  // the stored file stays as it was.
  if (total < size) {
    store_.AbortDataFile();
    return kVicsNetFailure;
  }
  // The one way to a result of 0: all data written and the file closed without error.
  return store_.CloseDataFile() ? 0 : kVicsLocalFailure;
}
