// The favourites client's synchronous session probe and its getters.
#include "app/common/map_service_table.h"
#include "app/service/answer_framing.h"
#include "app/service/bounded_call.h"
#include "app/service/mybox_facility.h"
#include "platform/net/request.h"
#include "platform/net/session.h"

namespace {

constexpr int kMyBoxProbeService = 7;
// The probe needs only the head of the answer.
constexpr std::size_t kProbeAnswerCap = 64u << 10;
constexpr int kSessionGoneFirst = 3030001, kSessionGoneLast = 3030006;

template <typename Record>
int CopyAt(const std::vector<Record>& list, int index, Record* out) {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= list.size()) return 0;
  *out = list[static_cast<std::size_t>(index)];
  return 1;
}

}  // namespace

int CMyBoxFacility::CheckSession(std::uint32_t waitLimitMs) {
  std::string query;
  {
    std::lock_guard lock(mutex_);
    query = MyBoxFormPrefix(cid_, sid_, aid_) + "&dtno=1";
  }
  const bool secure = settings_.UseSecureRequests();
  const std::string url =
      std::string(secure ? "https://" : "http://") + services_.GetServiceURL(kMyBoxProbeService) + "?" + query;
  auto fail = [this] {
    std::lock_guard lock(mutex_);
    code_ = kV4CommFailure;
    return 0;
  };
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != (secure ? "https" : "http")) return fail();

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  plat::net::Session session(options);
  enum class Probe { Failed, Broken, Read };
  Probe probe = Probe::Failed;
  std::string answer;
  // The exchange runs on a worker while the caller waits at most
  // waitLimitMs; a service that holds its answer past it is a failed probe.
  RunWithinDeadline(
      [&] {
        plat::net::Request request(session, plat::net::Method::Get, url);
        // No internet cache exists here; the headers keep a proxy's from answering.
        request.SetNoCache();
        if (!request.Send() || request.Status() != 200) return;
        char piece[kAnswerReadPiece];
        while (answer.size() < kProbeAnswerCap) {
          const std::ptrdiff_t n = request.Read(piece, sizeof piece);
          if (n < 0) {
            probe = Probe::Broken;
            return;
          }
          if (n == 0) break;
          const std::string_view bytes(piece, static_cast<std::size_t>(n));
          answer.append(bytes.substr(0, bytes.find('\0')));
        }
        probe = Probe::Read;
      },
      [&session] { session.Cancel(); }, waitLimitMs);
  if (session.IsCancelled() || probe == Probe::Failed) return fail();
  if (probe == Probe::Broken) return 0;  // broken while reading: the code stays as it was
  std::string code;
  const int valid = ReadMyBoxProbeAnswer(answer, code);
  {
    std::lock_guard lock(mutex_);
    code_ = code;
  }
  return valid;
}

int ReadMyBoxProbeAnswer(std::string_view answer, std::string& code) {
  // The CGI name is not checked; a head that is not the service's (a page
  // of another server, a code cut short) is a failed exchange.
  const std::optional<V4Head> head = ReadV4Head(answer);
  code = head ? head->code : std::string(kV4CommFailure);
  const int value = DecimalValue(code);
  return value == 1 || (value >= kSessionGoneFirst && value <= kSessionGoneLast) ? 0 : 1;
}

int CMyBoxFacility::GetMyBoxData(int index, tagSMYBOXDATA* out) const {
  std::lock_guard lock(mutex_);
  return CopyAt(list_, index, out);
}

int CMyBoxFacility::GetDetailData(int index, tagSMYBOXDETAIL* out) const {
  std::lock_guard lock(mutex_);
  return CopyAt(details_, index, out);
}

int CMyBoxFacility::GetMyFolderData(int index, tagSMYFOLDER* out) const {
  std::lock_guard lock(mutex_);
  return CopyAt(folders_, index, out);
}

int CMyBoxFacility::GetGenreData(int index, tagSMYBOXGENRE* out) const {
  std::lock_guard lock(mutex_);
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= genres_.size()) return 0;
  *out = genres_[static_cast<std::size_t>(index)].genre;
  return 1;
}

std::string CMyBoxFacility::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

int CMyBoxFacility::GetTotal() const {
  std::lock_guard lock(mutex_);
  return total_;
}

int CMyBoxFacility::GetCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::string CMyBoxFacility::GetMemberString() const {
  std::lock_guard lock(mutex_);
  return addedFid_;
}

int CMyBoxFacility::GetMemberNumber() const {
  std::lock_guard lock(mutex_);
  return addedDtno_;
}

int CMyBoxFacility::GetUpdateDateCount(int* favourites, int* folders) const {
  if (favourites == nullptr || folders == nullptr) return 0;
  std::lock_guard lock(mutex_);
  *favourites = static_cast<int>(updates_.favourites.size());
  *folders = static_cast<int>(updates_.folders.size());
  return 1;
}

int CMyBoxFacility::GetUpdateDateItem(int index, int* dtno, std::string* date) const {
  if (dtno == nullptr || date == nullptr) return 0;
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= updates_.favourites.size()) return 0;
  const MyBoxUpdateEntry& entry = updates_.favourites[static_cast<std::size_t>(index)];
  *dtno = DecimalValue(entry.id);
  *date = entry.date;
  return 1;
}

int CMyBoxFacility::GetUpdateDateFolder(int index, std::string* fid, std::string* date) const {
  if (fid == nullptr || date == nullptr) return 0;
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= updates_.folders.size()) return 0;
  const MyBoxUpdateEntry& entry = updates_.folders[static_cast<std::size_t>(index)];
  *fid = entry.id;
  *date = entry.date;
  return 1;
}

std::string CMyBoxFacility::GetUpdateStamp() const {
  std::lock_guard lock(mutex_);
  return updates_.stamp;
}
