/*
 * Sends every favourites request down one path. A starter builds the form pairs, Begin stops the
 * previous request, clears old results and starts a worker, and Work lets Exchange fetch and parse
 * into a local Outcome. Commit moves that Outcome into the members only while the worker's token
 * is current, and the notify message follows. SetAccessInfo has to come before the first request,
 * because Begin builds the ids into the body.
 */
#include "app/service/mybox_facility.h"

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "app/service/answer_framing.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// One row for each request kind, found by the enum's numeric value, so a new Kind needs its row at
// the same position. Kind::AddMyBox is 2 and so takes the third row: service 9, answer name
// "v4madd".
struct KindInfo {
  const char* eventName;
  int service;
  const char* cgi;  // expected CGI name of the answer; "" is not checked
  LPARAM lParam;
};

// In the order of CMyBoxFacility::Kind.
constexpr KindInfo kKinds[] = {
    {"SearchMyBox", 5, "v4mybox", 1},      {"SearchDetail", 7, "v4detail", 2},
    {"AddMyBox", 9, "v4madd", 0},          {"UpdateMyBox", 11, "v4mupd", 1},
    {"DelMyBoxData", 12, "v4mdel", 0},     {"SearchMyFolder", 16, "v4mfsrch", 0},
    {"AddMyFolder", 17, "v4mfadd", 0},     {"UpdateMyFolder", 18, "v4mfupd", 0},
    {"DelMyFolder", 19, "v4mfdel", 0},     {"CheckMyFolderNum", 26, "v4mmaxfld", 0},
    {"SearchAllGnr", 15, "v4gnrsrch", 2},  {"GetUpdateDate", 97, "", 0},
};

// Moves what a reader read into out; false when it read no whole answer.
template <typename T>
bool Take(std::optional<T>&& read, T& out) {
  if (!read) return false;
  out = std::move(*read);
  return true;
}

}  // namespace

struct CMyBoxFacility::Outcome {
  // Starting as a failure lets each early return, and a fresh Outcome, report a failed fetch
  // without setting anything.
  std::string code = kV4CommFailure;
  int total = 0, count = 0;
  std::vector<tagSMYBOXDATA> list;
  std::vector<tagSMYBOXDETAIL> details;
  std::vector<tagSMYFOLDER> folders;
  std::vector<MyBoxGenreEntry> genres;
  int addedDtno = 0;
  std::string addedFid;
  MyBoxUpdateSections updates;
};

CMyBoxFacility::CMyBoxFacility(CSettingInfo& settings, const CMapServiceTable& services)
    : settings_(settings), services_(services) {
  AttachPattern(&pattern_);
}

CMyBoxFacility::~CMyBoxFacility() {
  CancelTransfer();
  // Has to happen in the destructor body: pattern_ is declared before the mutex and the results
  // and so is destroyed after them, and a worker still running by then would use dead members.
  pattern_.Shutdown();
}

int CMyBoxFacility::SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid) {
  {
    // The new ids count from the next Begin on; a request under way keeps the ids already built
    // into its body.
    std::lock_guard lock(mutex_);
    cid_ = cid;
    sid_ = sid;
    aid_ = aid;
  }
  pattern_.SetNotifyWindow(notify);
  return 1;
}

int CMyBoxFacility::SearchMyBox(tagSMYBOXCOND cond) { return Begin(Kind::SearchMyBox, SearchMyBoxPairs(cond)); }

int CMyBoxFacility::SearchDetail(std::string_view dtnoList) {
  return Begin(Kind::SearchDetail, RequiredPair("dtno", dtnoList));
}

int CMyBoxFacility::AddMyBox(tagSMYBOXADD add) { return Begin(Kind::AddMyBox, AddMyBoxPairs(add), -1); }

int CMyBoxFacility::UpdateMyBox(tagSMYBOXUPD upd, int omitEmpty) {
  return Begin(Kind::UpdateMyBox, UpdateMyBoxPairs(upd, omitEmpty));
}

int CMyBoxFacility::DelMyBoxData(std::string_view dtnoList) {
  return Begin(Kind::DelMyBoxData, RequiredPair("dtno", dtnoList));
}

int CMyBoxFacility::SearchMyFolder(std::string_view parentFid) {
  return Begin(Kind::SearchMyFolder, RequiredPair("pfid", parentFid));
}

int CMyBoxFacility::AddMyFolder(tagSMYFOLDERADD add) { return Begin(Kind::AddMyFolder, AddMyFolderPairs(add), -1); }

int CMyBoxFacility::UpdateMyFolder(tagSMYFOLDERUPD upd) { return Begin(Kind::UpdateMyFolder, UpdateMyFolderPairs(upd)); }

int CMyBoxFacility::DelMyFolder(std::string_view fid) { return Begin(Kind::DelMyFolder, RequiredPair("fid", fid)); }

int CMyBoxFacility::CheckMyFolderNum() { return Begin(Kind::CheckMyFolderNum, std::string()); }

int CMyBoxFacility::SearchAllGnr() { return Begin(Kind::SearchAllGnr, std::string()); }

int CMyBoxFacility::GetUpdateDate() { return Begin(Kind::GetUpdateDate, std::string()); }

int CMyBoxFacility::StopRequest(std::uint32_t waitMs) {
  StopRequestShared(waitMs);
  return 1;
}

bool CMyBoxFacility::WaitForWorker(std::uint32_t timeoutMs, bool paint) {
  return pattern_.WaitWorker(timeoutMs, paint);
}

int CMyBoxFacility::Begin(Kind kind, const std::optional<std::string>& pairs, int eventFailure) {
  // Done before the mutex is taken: a worker inside Commit needs that mutex, and waiting for it
  // with the mutex held would block both until the wait ran out.
  StopRequest(kWorkerStopWaitMs);
  std::string body;
  {
    std::lock_guard lock(mutex_);
    // The code reads as success while the worker is still busy, so it means something only once
    // the message has come or WaitForWorker has returned true.
    code_ = kV4Success;
    total_ = count_ = 0;
    // Only the kind's own result is cleared. After an AddMyBox the list of the last search can
    // still be read, though total and count have been reset to 0.
    switch (kind) {
      case Kind::SearchMyBox: list_.clear(); break;
      case Kind::SearchDetail: details_.clear(); break;
      case Kind::SearchMyFolder: folders_.clear(); break;
      case Kind::SearchAllGnr: genres_.clear(); break;
      case Kind::AddMyBox: addedDtno_ = 0; break;
      case Kind::AddMyFolder: addedFid_.clear(); break;
      case Kind::GetUpdateDate: updates_ = {}; break;
      default: break;
    }
    // Refused only after the stop and the reset, so a missing value also ends the previous
    // request. The result is 0 here whatever eventFailure says.
    if (!pairs) return 0;
    // The ids are read under the lock and the finished body moves into the worker's closure, so
    // the worker never touches them.
    body = MyBoxFormPrefix(cid_, sid_, aid_) + *pairs;
  }
  const bool started = pattern_.Start(kKinds[static_cast<int>(kind)].eventName, true,
                                      [this, kind, body = std::move(body)](std::uint32_t token) {
                                        Work(token, kind, body);
                                      });
  return started ? 1 : eventFailure;
}

CMyBoxFacility::Outcome CMyBoxFacility::Exchange(Kind kind, bool secure, const std::string& url, const std::string& body,
                                              std::string* failure) {
  // Works on this local alone and writes no result member, so the slow fetch runs without the
  // mutex and a stopped request leaves nothing half stored.
  Outcome outcome;
  std::string answer;
  const int fetched = secure ? HttpsRequest(url, body.c_str(), answer, failure)
                             : HttpRequest(url, body.c_str(), answer, failure);
  if (fetched == 0) return outcome;  // "00000001"

  const KindInfo& info = kKinds[static_cast<int>(kind)];
  const MyBoxHead head = ReadMyBoxHead(answer, info.cgi);
  outcome.code = head.code;
  outcome.total = head.total;
  outcome.count = head.count;
  // With any other code the outcome carries the server's code, total and count but no records.
  if (head.code != kV4Success) return outcome;
  // Records fewer than the head announces, or a last one cut short, are no
  // answer of the service: a number or a list read from them would be
  // another record's, or make the missing ones look deleted.
  bool whole = true;
  switch (kind) {
    case Kind::SearchMyBox: whole = Take(ReadMyBoxDataList(head.rest, head.count), outcome.list); break;
    case Kind::SearchDetail: whole = Take(ReadMyBoxDetailList(head.rest, head.count), outcome.details); break;
    case Kind::SearchMyFolder: whole = Take(ReadMyFolderList(head.rest, head.count), outcome.folders); break;
    case Kind::SearchAllGnr: whole = Take(ReadMyBoxGenreList(head.rest, head.count), outcome.genres); break;
    case Kind::AddMyBox: {
      const auto dtno = ReadMyBoxToken(head.rest);
      // A token that fails this check turns the whole request into a failure, although the head
      // reported success; addedDtno is never set from it.
      whole = dtno && IsResultCodeToken(*dtno);
      if (whole) outcome.addedDtno = DecimalValue(*dtno);
      break;
    }
    case Kind::AddMyFolder: whole = Take(ReadMyBoxToken(head.rest), outcome.addedFid); break;
    case Kind::GetUpdateDate:
      // The sync takes these lists as everything the service holds; a cut
      // answer would make the favourites it lost look deleted there.
      outcome.updates = ReadMyBoxUpdateSections(head.rest);
      if (!outcome.updates.whole) {
        // Unlike the other kinds, which fall back to a fresh Outcome, this one keeps the head's
        // total and count and replaces only the code and the sections.
        outcome.code = kV4CommFailure;
        outcome.updates = {};
      }
      break;
    default: break;
  }
  if (!whole) return Outcome{};  // "00000001"
  return outcome;
}

void CMyBoxFacility::Commit(Kind kind, Outcome& outcome) {
  // Taken inside IfCurrent, so after the pattern's own lock. Begin and SetAccessInfo release this
  // mutex before they call the pattern; calling it with the mutex held would reverse the order and
  // could deadlock.
  std::lock_guard lock(mutex_);
  code_ = outcome.code;
  total_ = outcome.total;
  count_ = outcome.count;
  switch (kind) {
    // A failed outcome is moved in as well, and its empty list replaces what was there.
    case Kind::SearchMyBox: list_ = std::move(outcome.list); break;
    case Kind::SearchDetail: details_ = std::move(outcome.details); break;
    case Kind::SearchMyFolder: folders_ = std::move(outcome.folders); break;
    case Kind::SearchAllGnr:
      genres_ = std::move(outcome.genres);
      // Each pointer aims into its entry's own vector, so it is set once the entries have reached
      // genres_. Replacing or clearing genres_, as the next SearchAllGnr does, leaves copies
      // handed out earlier dangling.
      for (MyBoxGenreEntry& entry : genres_)
        entry.genre.subgenres = entry.subgenres.empty() ? nullptr : entry.subgenres.data();
      break;
    case Kind::AddMyBox: addedDtno_ = outcome.addedDtno; break;
    case Kind::AddMyFolder: addedFid_ = std::move(outcome.addedFid); break;
    case Kind::GetUpdateDate: updates_ = std::move(outcome.updates); break;
    default: break;
  }
}

void CMyBoxFacility::Work(std::uint32_t token, Kind kind, const std::string& body) {
  const KindInfo& info = kKinds[static_cast<int>(kind)];
  // Read once, so that the scheme in the URL and the request function chosen in Exchange agree
  // even if the setting changes meanwhile.
  const bool secure = settings_.UseSecureRequests();
  const std::string url = std::string(secure ? "https://" : "http://") + services_.GetServiceURL(info.service);
  const bool logged = kind == Kind::GetUpdateDate;
  std::string log;
  // The body begins with the access ids, so it is masked together with the URL before it goes into
  // the log text.
  if (logged) log = LogLinePrefix() + "GetUpdateDate URL:[" + MaskLogSecrets(url + "/" + body) + "]\n";

  std::string failure;
  Outcome outcome = Exchange(kind, secure, url, body, &failure);
  const std::string code = outcome.code;
  // Stores before the message is posted, so the receiver can call the getters at once. A worker
  // whose request was replaced stores nothing.
  pattern_.IfCurrent(token, [&] { Commit(kind, outcome); });

  if (logged) {
    // Written without asking for the token, so a stopped GetUpdateDate leaves its log entry too.
    log += failure + LogLinePrefix() + "リターンコード:["_sj + code + "]\n\n";
    settings_.WriteRuntimeLog(log.c_str(), 0);
    return;  // the sync thread waits for the worker; no message
  }
  // SearchMyBox and SearchDetail share one message and are told apart by lParam, 1 and 2. The last
  // branch stands for SearchAllGnr alone, since GetUpdateDate has already returned; a new Kind
  // without a branch of its own would post the genre message.
  const UINT msg = kind == Kind::SearchMyBox || kind == Kind::SearchDetail ? VornNetForPC_SearchMyBox
                   : kind == Kind::AddMyBox                                ? VornNetForPC_AddMyBox
                   : kind == Kind::UpdateMyBox                             ? VornNetForPC_UpdateMyBox
                   : kind == Kind::DelMyBoxData                            ? VornNetForPC_DeleteMyBox
                   : kind == Kind::SearchMyFolder                          ? VornNetForPC_SearchMyFolder
                   : kind == Kind::AddMyFolder                             ? VornNetForPC_AddMyFolder
                   : kind == Kind::UpdateMyFolder                          ? VornNetForPC_UpdateMyFolder
                   : kind == Kind::DelMyFolder                             ? VornNetForPC_DeleteMyFolder
                   : kind == Kind::CheckMyFolderNum                        ? VornNetForPC_CheckMyFolder
                                                                           : VornNetForPC_SearchMyBoxGenre;
  // The receiver gets the number and not the eight digits: "03000000" arrives as 3000000.
  const WPARAM wParam = static_cast<WPARAM>(static_cast<LPARAM>(DecimalValue(code)));
  pattern_.PostIfCurrent(token, pattern_.NotifyWindow(), msg, wParam, info.lParam, true);
}
