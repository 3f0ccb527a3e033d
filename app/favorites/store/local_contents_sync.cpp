// The sync of the store with the favourites service.
//
// The run compares the service's update dates with the store, sends the
// local deletions, additions and updates, fetches what is new or newer on
// the service, takes the service's folder tree (and genres), copies the
// service's times and writes the file. A local change is marked as sent
// only after the service answered it with success, so a run that fails
// half-way leaves every change not yet answered to the next run. An add
// whose answer is lost is remembered as sent (in the file too): the next
// run finds it on the service, so it is neither sent twice nor lost, and
// what the user changed or deleted meanwhile wins.
//
// The run holds no reference into the favourite table across a request:
// it looks each favourite up again by its number when the answer came.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_facility.h"
#include "app/service/mybox_facility_wire.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

constexpr std::size_t kDeleteBatch = 100;
constexpr int kTimesPerPage = 500;
constexpr std::uint32_t kWaitSliceMs = 200;
constexpr std::uint32_t kStopWaitMs = 1000;
constexpr std::uint32_t kStopGraceMs = 500;
// The codes with which the service says the session is gone (as the
// client's session check reads them): no request of the run can succeed.
constexpr int kSessionGoneFirst = 3030001, kSessionGoneLast = 3030006;

template <std::size_t N, std::size_t M>
void Copy(char (&to)[N], const char (&from)[M]) {
  plat::text::CopyToField(to, FieldText(from));
}

// One favourite entry of the service's update-date answer.
struct ServerEntry {
  std::int32_t dtno = 0;
  std::string date;
  bool isNew = false, newer = false, remove = false;
};

template <typename Record>
void CopyTexts(Record& to, const tagSMYBOXDETAIL& d) {
  Copy(to.cmt, d.cmt);
  Copy(to.adr, d.adr);
  Copy(to.acs, d.acs);
  Copy(to.title, d.title);
  Copy(to.postno, d.postno);
  Copy(to.tel, d.tel);
  Copy(to.url, d.url);
  Copy(to.ptm, d.ptm);
  Copy(to.cl, d.cl);
  Copy(to.pkg, d.pkg);
  Copy(to.snum, d.snum);
  Copy(to.price, d.price);
  Copy(to.cstm, d.cstm);
  Copy(to.rtsearch, d.rtsearch);
}

tagSMYBOXADD AddRecordOf(const tagSMYBOXDETAIL& d) {
  tagSMYBOXADD add{};
  Copy(add.gnrcd, d.gnrcd);
  Copy(add.subgnr, d.subgnr);
  add.lon = d.lon;
  add.lat = d.lat;
  Copy(add.mkid, d.mkid);
  Copy(add.fid, d.fid);
  add.number2 = d.number2;
  CopyTexts(add, d);
  return add;
}

tagSMYBOXUPD UpdateRecordOf(const tagSMYBOXDETAIL& d) {
  tagSMYBOXUPD upd{};
  upd.dtno = d.dtno;
  Copy(upd.gnrcd, d.gnrcd);
  Copy(upd.subgnr, d.subgnr);
  upd.lon = d.lon;
  upd.lat = d.lat;
  Copy(upd.fid, d.fid);
  Copy(upd.mkid, d.mkid);
  Copy(upd.lstupdt, d.lstupdt);
  CopyTexts(upd, d);
  return upd;
}

std::string_view FolderOrTop(std::string_view fid) { return fid.empty() ? std::string_view(kTopFolderId) : fid; }

// Whether the service's favourite is the one an add sent: the same genre,
// place, icon, folder, title and comment.
bool SameAsSent(const tagSMYBOXDETAIL& sent, const tagSMYBOXDETAIL& service) {
  return FieldText(sent.gnrcd) == FieldText(service.gnrcd) && FieldText(sent.subgnr) == FieldText(service.subgnr) &&
         sent.lon == service.lon && sent.lat == service.lat && FieldText(sent.mkid) == FieldText(service.mkid) &&
         FolderOrTop(FieldText(sent.fid)) == FolderOrTop(FieldText(service.fid)) &&
         FieldText(sent.title) == FieldText(service.title) && FieldText(sent.cmt) == FieldText(service.cmt);
}

// Whether two copies of a favourite hold the same: every field an add or
// an update sends.
bool SameFavourite(const tagSMYBOXDETAIL& a, const tagSMYBOXDETAIL& b) {
  const auto same = [](const auto& x, const auto& y) { return FieldText(x) == FieldText(y); };
  return SameAsSent(a, b) && same(a.adr, b.adr) && same(a.acs, b.acs) && same(a.postno, b.postno) &&
         same(a.tel, b.tel) && same(a.url, b.url) && same(a.ptm, b.ptm) && same(a.cl, b.cl) && same(a.pkg, b.pkg) &&
         same(a.snum, b.snum) && same(a.price, b.price) && same(a.cstm, b.cstm) && same(a.rtsearch, b.rtsearch);
}

std::string JoinNumbers(const std::vector<std::int32_t>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(static_cast<std::uint32_t>(numbers[i]));
  }
  return out;
}

}  // namespace

// The parts of a run that talk to the client.
struct CLocalContents::SyncRun {
  CLocalContents& store;
  CMyBoxFacility& client;

  // How a request ended.
  enum class Answer {
    kOk,          // the service answered with success
    kRefused,     // the service answered and refused this request
    kFailed,      // no answer: the network, the session, or a stop
    kNotStarted,  // the client refused to send it
  };

  void Progress(std::string_view text) const {
    if (store.owner_ != nullptr) store.owner_->ShowSyncProgress(text);
  }
  bool Stopped() const { return store.owner_ != nullptr && store.owner_->SyncStopRequested(); }
  // Waits for the request that started ("started" 1); true when it ended
  // with the success code. A request the client refused to send (an empty
  // list) leaves the cleared result, which reads as success.
  bool Succeeded(int started) const {
    const Answer answer = Wait(started);
    return answer == Answer::kOk || (answer == Answer::kNotStarted && client.GetResultCode() == kV4Success);
  }
  // A request that ended is judged by its answer, even when a stop came
  // meanwhile: what the service took is taken. A stop while the request
  // still runs stops it, unless its answer comes within kStopGraceMs.
  Answer Wait(int started) const {
    if (started != 1) return Answer::kNotStarted;
    while (!client.WaitForWorker(kWaitSliceMs)) {
      if (!Stopped()) continue;
      // An answer already on its way is still taken.
      if (client.WaitForWorker(kStopGraceMs)) break;
      client.StopRequest(kStopWaitMs);
      return Answer::kFailed;
    }
    const std::string code = client.GetResultCode();
    if (code == kV4Success) return Answer::kOk;
    const int value = std::atoi(code.c_str());
    if (value <= 1 || (value >= kSessionGoneFirst && value <= kSessionGoneLast)) return Answer::kFailed;
    return Answer::kRefused;
  }
};

int CLocalContents::FetchGenres(std::vector<LocalGenre>& out) {
  SyncRun run{*this, *owner_->MyBox()};
  if (run.Stopped() || !run.Succeeded(run.client.SearchAllGnr())) return 3;
  try {
    std::vector<LocalGenre> genres;
    tagSMYBOXGENRE g{};
    for (int i = 0; run.client.GetGenreData(i, &g) == 1; ++i) {
      LocalGenre copy;
      copy.genre = g;
      copy.genre.subgenres = nullptr;
      if (g.subgenres != nullptr && g.subCount > 0) copy.subs.assign(g.subgenres, g.subgenres + g.subCount);
      genres.push_back(std::move(copy));
    }
    if (!genres.empty()) out = std::move(genres);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int CLocalContents::FetchFolders(std::vector<tagSLOCALFOLDER>& out) {
  SyncRun run{*this, *owner_->MyBox()};
  // The children of one folder; false when the request failed.
  auto level = [&](std::string_view parent, std::vector<tagSLOCALFOLDER>& into) {
    if (run.Stopped() || !run.Succeeded(run.client.SearchMyFolder(parent))) return false;
    tagSMYFOLDER f{};
    for (int i = 0; run.client.GetMyFolderData(i, &f) == 1; ++i) {
      tagSLOCALFOLDER node;
      node.folder = f;
      plat::text::CopyToField(node.pfid, parent);
      into.push_back(std::move(node));
    }
    return true;
  };
  try {
    std::vector<tagSLOCALFOLDER> tree;
    if (!level(kTopFolderId, tree)) return 3;
    out = tree;
    for (tagSLOCALFOLDER& top : tree) {
      if (top.folder.childCount <= 0) continue;
      if (!level(FieldText(top.folder.fid), top.children)) return 3;
      out = tree;
      if (top.children.size() != static_cast<std::size_t>(top.folder.childCount)) return 0;
    }
    for (tagSLOCALFOLDER& top : tree) {
      for (tagSLOCALFOLDER& child : top.children) {
        if (child.folder.childCount <= 0) continue;
        if (!level(FieldText(child.folder.fid), child.children)) return 3;
        out = tree;
        if (child.children.size() != static_cast<std::size_t>(child.folder.childCount)) return 0;
      }
    }
    out = std::move(tree);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int CLocalContents::SyncMyBox(int checkOnly, int refreshGenres, int, int) {
  excess_ = 0;
  failureCode_ = 0;
  movedToTop_.clear();
  // A file that could not be read is never replaced by a sync's result.
  if (!loaded_) return kSyncUnreadFile;
  CMyBoxFacility* client = owner_ != nullptr ? owner_->MyBox() : nullptr;
  if (client == nullptr) return 3;
  std::string cid, sid, aid;
  owner_->MyBoxAccess(&cid, &sid, &aid);
  client->SetAccessInfo(0, cid, sid, aid);
  SyncRun run{*this, *client};
  bool storeChanged = false;  // F3 then writes the file all the same
  std::string serviceGenreDate;  // the service's genre list date, once known

  // F2: the genres when there are none, and the file; F3: the client's
  // notify window back.
  auto finishF3 = [&](int result) {
    if (storeChanged) WriteOwnFile(0);
    // The code the user is told: the failed request's.
    if (result == 3 && failureCode_ == 0) failureCode_ = std::atoi(client->GetResultCode().c_str());
    client->SetAccessInfo(notify_, cid, sid, aid);
    return result;
  };
  auto finishF2 = [&](int result) {
    // Genres fetched here are the service's of this run's date: the next
    // check finds them alike.
    if (genres_.empty() && !run.Stopped() && FetchGenres(genres_) == 0 && !genres_.empty())
      plat::text::CopyToField(genreDate_, serviceGenreDate);
    WriteOwnFile(0);
    storeChanged = false;
    return finishF3(result);
  };

  // Quick decisions.
  if (checkOnly != 0 && objects_.empty() && genres_.empty() && folders_.empty()) return finishF2(100);
  // Any change still to be sent counts, wherever it lies in the table: a
  // deletion that a run of this session settled (it stays in the table
  // until the file is read again) hides none behind it.
  bool changes = false;
  for (const tagSLOCALOBJDATA& o : objects_) {
    if (o.deleted == 0 && o.updated == 0 && o.added == 0) continue;
    // A deleted local favourite whose add may have reached the service
    // still has its deletion to send.
    const bool droppedHere = o.deleted != 0 && o.added != 0 && sentAdds_.count(o.detail.dtno) == 0;
    if (droppedHere || o.sent != 0) continue;
    changes = true;
    break;
  }
  if (changes && checkOnly != 0) return finishF2(100);
  if (owner_->IsClosing() && !changes) return finishF3(0);

  // The service's state.
  run.Progress("サーバーの情報を取得しています。"_sjv);
  if (run.Stopped() || !run.Succeeded(client->GetUpdateDate())) return finishF3(3);
  std::vector<ServerEntry> server;
  int folderEntries = 0;
  try {
    int favouriteEntries = 0;
    client->GetUpdateDateCount(&favouriteEntries, &folderEntries);
    for (int i = 0; i < favouriteEntries; ++i) {
      ServerEntry e;
      if (client->GetUpdateDateItem(i, &e.dtno, &e.date) != 1) break;
      server.push_back(std::move(e));
    }
  } catch (const std::bad_alloc&) {
    return finishF2(1);
  }
  serviceGenreDate = client->GetUpdateStamp();

  // Comparison.
  int newCount = 0, netCount = 0;
  std::set<std::int32_t> clashes;  // changed here and on the service since the last sync
  if (!objects_.empty()) {
    std::set<std::int32_t> onService;
    for (ServerEntry& s : server) {
      onService.insert(s.dtno);
      tagSLOCALOBJDATA* l = FindAny(s.dtno);
      if (l == nullptr) {
        s.isNew = true;
        ++newCount;
        continue;
      }
      // Changed on the service since the store took its copy: the
      // service's stamp is not the one the store took then. Only the
      // service's own stamps meet here, and only for equality: the time
      // of a change made here is this computer's clock, which says
      // nothing about the service's.
      // A favourite whose add went without its stamp coming back (a cut
      // run) has none yet: it cannot tell, and a deletion made here goes.
      const bool stampKnown = !FieldText(l->detail.lstupdt).empty();
      const bool changedThere = !stampKnown || CompareDateText(s.date.c_str(), l->detail.lstupdt) != 0;
      if (changedThere) changes = true;
      if (changedThere && l->deleted == 0 && l->updated != 0 && l->sent == 0) {
        // Changed on both sides: the user says which copy stays before
        // anything is sent (the uploads ask).
        clashes.insert(s.dtno);
      } else if (changedThere && (stampKnown || l->deleted == 0)) {
        // A deletion here gives way to the service's newer copy: it comes
        // back, nothing is lost.
        if (checkOnly == 0 && l->deleted != 0) {
          l->deleted = 0;
          storeChanged = true;
        }
        s.newer = true;
      } else if (l->deleted != 0 && !(l->sent != 0 && l->detail.dtno >= kFirstLocalDtno)) {
        s.remove = true;
        --netCount;
      }
    }
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      tagSLOCALOBJDATA& l = objects_[i];
      // A deletion that reached the service is done, and so is one of a
      // favourite made here that never reached it; the favourite leaves the
      // table with the next read of the file.
      if (onService.count(l.detail.dtno) != 0 || (l.deleted != 0 && l.sent != 0)) continue;
      if (l.deleted != 0 && l.added != 0 && sentAdds_.count(l.detail.dtno) == 0) continue;
      changes = true;
      if (l.added != 0) {
        if (l.deleted == 0) ++netCount;
        continue;
      }
      if (checkOnly != 0 || l.deleted != 0) continue;
      storeChanged = true;
      if (l.updated == 0 || l.sent != 0) {
        l.deleted = 1;
        continue;
      }
      // Deleted elsewhere (or with its folder) while changed here: the
      // change is never dropped unasked. Kept, it goes as a new favourite.
      const std::int32_t dtno = l.detail.dtno;
      const std::string title(FieldText(l.detail.title));
      if (run.Stopped()) return finishF3(3);
      const bool keep = owner_->AskKeepDeletedElsewhere(title);
      if (run.Stopped()) return finishF3(3);
      tagSLOCALOBJDATA* o = FindAny(dtno);  // looked up again after the question
      if (o == nullptr) continue;
      if (!keep) {
        o->deleted = 1;
        continue;
      }
      refusals_.erase(dtno);
      if (const std::int32_t local = NextLocalDtno(); local != -1) o->detail.dtno = local;
      o->added = 1;
      o->updated = 0;
      ++netCount;
    }
  } else {
    for (ServerEntry& s : server) s.isNew = true;
    newCount = static_cast<int>(server.size());
  }

  // Decision.
  const bool differ = newCount != 0 || netCount != 0 || changes;
  if (checkOnly != 0) {
    if (differ) return finishF2(100);
    std::size_t storeFolders = 0;
    for (const tagSLOCALFOLDER& top : folders_) {
      ++storeFolders;
      for (const tagSLOCALFOLDER& child : top.children) storeFolders += 1 + child.children.size();
    }
    bool same = storeFolders == static_cast<std::size_t>(folderEntries);
    for (int i = 0; same && i < folderEntries; ++i) {
      std::string fid, date;
      client->GetUpdateDateFolder(i, &fid, &date);
      const tagSMYFOLDER* found = nullptr;
      for (const tagSLOCALFOLDER& top : folders_) {
        if (found == nullptr && FieldText(top.folder.fid) == fid) found = &top.folder;
        for (const tagSLOCALFOLDER& child : top.children) {
          if (found == nullptr && FieldText(child.folder.fid) == fid) found = &child.folder;
          for (const tagSLOCALFOLDER& grandchild : child.children)
            if (found == nullptr && FieldText(grandchild.folder.fid) == fid) found = &grandchild.folder;
        }
      }
      same = found != nullptr && FieldText(found->lstupdt) == date;
    }
    same = same && !genres_.empty() && !serviceGenreDate.empty() && serviceGenreDate == GenreDate();
    return finishF2(same ? 0 : 100);
  }

  // Adds sent whose answer was lost: the service's new favourite that is
  // what was sent is the local one's. It takes the service's number; what
  // was changed here since goes as an update, a deletion as a deletion.
  // An add the service did not take is sent again below. The new
  // favourites fetched for the look are kept for the downloads.
  std::vector<tagSMYBOXDETAIL> fetchedNew;
  if (!sentAdds_.empty() && newCount > 0) {
    std::vector<std::int32_t> numbers;
    for (const ServerEntry& s : server)
      if (s.isNew) numbers.push_back(s.dtno);
    if (run.Stopped() || !run.Succeeded(client->SearchDetail(JoinNumbers(numbers)))) return finishF3(3);
    try {
      tagSMYBOXDETAIL d{};
      for (int i = 0; client->GetDetailData(i, &d) == 1; ++i) fetchedNew.push_back(d);
    } catch (const std::bad_alloc&) {
      return finishF2(1);
    }
    for (const auto& inDoubt : sentAdds_) {
      const tagSMYBOXDETAIL& sent = inDoubt.second;
      tagSLOCALOBJDATA* o = FindAny(inDoubt.first);
      if (o == nullptr || o->added == 0) continue;
      const auto twin = std::find_if(fetchedNew.begin(), fetchedNew.end(),
                                     [&](const tagSMYBOXDETAIL& d) { return SameAsSent(sent, d); });
      if (twin == fetchedNew.end()) continue;
      const auto entry = std::find_if(server.begin(), server.end(), [&](const ServerEntry& s) { return s.dtno == twin->dtno; });
      if (entry == server.end()) continue;
      entry->isNew = false;
      --newCount;
      --netCount;  // no longer one more for the service
      if (o->deleted != 0) {
        entry->remove = true;
        o->detail.dtno = twin->dtno;
        Copy(o->detail.lstupdt, twin->lstupdt);
        o->added = o->sent = 0;
      } else if (SameFavourite(o->detail, *twin)) {
        o->detail = *twin;
        o->deleted = o->updated = o->added = o->sent = 0;
      } else {
        o->detail.dtno = twin->dtno;
        Copy(o->detail.lstupdt, twin->lstupdt);
        o->added = o->sent = 0;
        o->updated = 1;
      }
      fetchedNew.erase(twin);
    }
  }
  if (!sentAdds_.empty()) {
    sentAdds_.clear();
    storeChanged = true;
  }

  // Limit.
  const long total = static_cast<long>(server.size()) + netCount;
  if (owner_ != nullptr && total > owner_->MaxMyBox()) {
    excess_ = static_cast<int>(total - owner_->MaxMyBox());
    return finishF2(101);
  }

  // Genres.
  run.Progress("ジャンルの情報を取得中です。"_sjv);
  // The service's genre date goes with its genres, when they replace the
  // store's below: a run cut before then fetches them again.
  std::vector<LocalGenre> newGenres;
  if (refreshGenres != 0 && !genres_.empty() && !serviceGenreDate.empty() &&
      CompareDateText(serviceGenreDate.c_str(), genreDate_) != 0) {
    if (run.Stopped()) return finishF3(3);
    const int fetched = FetchGenres(newGenres);
    if (fetched != 0) return fetched == 1 ? finishF2(1) : finishF3(fetched);
  }

  // Folders.
  run.Progress("フォルダの情報を取得中です。"_sjv);
  std::vector<tagSLOCALFOLDER> newFolders;
  if (run.Stopped()) return finishF3(3);
  if (const int fetched = FetchFolders(newFolders); fetched != 0) return fetched == 1 ? finishF2(1) : finishF3(fetched);

  // The first sync: the service's favourites become the store's.
  if (objects_.empty() && genres_.empty() && folders_.empty()) {
    run.Progress("ローカルデータを作成しています。"_sjv);
    std::vector<std::int32_t> numbers;
    for (const ServerEntry& s : server) numbers.push_back(s.dtno);
    if (run.Stopped() || !run.Succeeded(client->SearchDetail(JoinNumbers(numbers)))) return finishF3(3);
    std::vector<tagSLOCALOBJDATA> working;
    try {
      working.resize(server.size());
      for (std::size_t i = 0; i < server.size(); ++i) {
        working[i].detail.dtno = server[i].dtno;
        plat::text::CopyToField(working[i].detail.regdt, server[i].date);
      }
      // Each detail goes to the entry with its data number.
      tagSMYBOXDETAIL d{};
      for (int i = 0; client->GetDetailData(i, &d) == 1; ++i) {
        for (tagSLOCALOBJDATA& w : working) {
          if (w.detail.dtno != d.dtno) continue;
          w.detail = d;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      return finishF3(1);
    }
    const int written = WriteFile(owner_->UserId(), owner_->CacheFolder(), newGenres, newFolders, &working, 0);
    objects_ = std::move(working);
    hasObjectTable_ = true;
    genres_ = std::move(newGenres);
    folders_ = std::move(newFolders);
    return finishF2(written);
  }

  folders_ = std::move(newFolders);
  if (refreshGenres != 0) {
    if (!newGenres.empty()) plat::text::CopyToField(genreDate_, serviceGenreDate);
    genres_ = std::move(newGenres);
  }
  storeChanged = true;
  run.Progress("サーバデータを更新中です。"_sjv);
  std::set<std::int32_t> toRemove;
  for (const ServerEntry& s : server)
    if (s.remove) toRemove.insert(s.dtno);
  // Deletions the service does not hold need no request.
  for (tagSLOCALOBJDATA& o : objects_)
    if (o.deleted != 0 && o.added == 0 && o.sent == 0 && toRemove.count(o.detail.dtno) == 0) o.sent = 1;

  // Deletions, 100 numbers a request; each batch is marked sent once the
  // service took it.
  std::vector<std::int32_t> batch;
  auto sendBatch = [&]() {
    if (batch.empty()) return true;
    if (run.Stopped() || !run.Succeeded(client->DelMyBoxData(JoinNumbers(batch)))) return false;
    for (tagSLOCALOBJDATA& o : objects_)
      if (o.deleted != 0 && std::find(batch.begin(), batch.end(), o.detail.dtno) != batch.end()) o.sent = 1;
    batch.clear();
    return true;
  };
  for (const ServerEntry& s : server) {
    if (!s.remove) continue;
    batch.push_back(s.dtno);
    if (batch.size() == kDeleteBatch && !sendBatch()) return finishF3(3);
  }
  if (!sendBatch()) return finishF3(3);

  // Uploads, each favourite looked up again by its number once its answer
  // came. One the service refuses stays pending, says why and holds up
  // nothing else; the run then reports the refusal. One filed in a folder
  // the service no longer holds (deleted on another computer) goes to the
  // top folder and is sent again. One changed on the service since its
  // copy was taken (a stale stamp, or none, which the client will not send)
  // goes over that change only when the user says so, with the service's
  // stamp; else the service's copy replaces it below.
  std::vector<std::int32_t> pending;
  for (const tagSLOCALOBJDATA& o : objects_)
    if (o.sent == 0 && o.deleted == 0 && (o.added != 0 || o.updated != 0)) pending.push_back(o.detail.dtno);
  // The adds are in doubt until answered; the file knows them before they
  // go, so that not even a crash sends one twice.
  // When the file cannot take them, no add goes: the service would get it
  // again from a store that never learnt of the send.
  const std::map<std::int32_t, tagSMYBOXDETAIL> inDoubtBefore = sentAdds_;
  for (const std::int32_t dtno : pending)
    if (const tagSLOCALOBJDATA* o = FindAny(dtno); o != nullptr && o->added != 0) sentAdds_[dtno] = o->detail;
  if (!sentAdds_.empty() && WriteOwnFile(0) != 0) {
    sentAdds_ = inDoubtBefore;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](std::int32_t dtno) {
                                   const tagSLOCALOBJDATA* o = FindAny(dtno);
                                   return o != nullptr && o->added != 0;
                                 }),
                  pending.end());
  }
  std::set<std::int32_t> keepService;  // stale copies the user let go
  // Adds and updates the service took: their new stamps come with the
  // downloads, so that the next change of them is never taken for a copy
  // changed elsewhere (the times below reach only the first 500, and a run
  // may end before them).
  std::set<std::int32_t> newStamps;
  int firstRefusal = 0;
  for (const std::int32_t dtno : pending) {
    for (int attempt = 0;; ++attempt) {
      if (run.Stopped()) return finishF3(3);
      const tagSLOCALOBJDATA* before = FindAny(dtno);
      if (before == nullptr) break;
      const bool add = before->added != 0;
      const tagSMYBOXDETAIL sent = before->detail;
      // A copy changed on both sides since the last sync goes nowhere
      // before the user chose it: it takes the way of a stale stamp.
      const bool clash = !add && attempt == 0 && clashes.count(dtno) != 0;
      const SyncRun::Answer answer = clash ? SyncRun::Answer::kRefused
                                     : add ? run.Wait(client->AddMyBox(AddRecordOf(sent)))
                                           : run.Wait(client->UpdateMyBox(UpdateRecordOf(sent), 0));
      if (answer == SyncRun::Answer::kFailed ||
          (add && answer == SyncRun::Answer::kOk && client->GetMemberNumber() <= 0))
        return finishF3(3);
      if (add) sentAdds_.erase(dtno);
      tagSLOCALOBJDATA* o = FindAny(dtno);
      if (answer != SyncRun::Answer::kOk) {
        const int code = clash                                 ? kStaleStampCode
                         : answer == SyncRun::Answer::kRefused ? std::atoi(client->GetResultCode().c_str())
                                                               : kMissingValueCode;
        const bool inFolder = FolderOrTop(FieldText(sent.fid)) != kTopFolderId;
        if (o != nullptr && attempt == 0 && code == kNoFolderCode && inFolder) {
          // Its folder went on another computer: the top folder takes it.
          plat::text::CopyToField(o->detail.fid, std::string_view(kTopFolderId));
          movedToTop_.emplace_back(FieldText(o->detail.title));
          if (add) {
            sentAdds_[dtno] = o->detail;
            WriteOwnFile(0);
          }
          continue;
        }
        if (o != nullptr && attempt == 0 && !add && (code == kStaleStampCode || FieldText(sent.lstupdt).empty())) {
          const std::string title(FieldText(o->detail.title));
          if (owner_ == nullptr || !owner_->AskOverwrite(title)) {
            keepService.insert(dtno);
            refusals_.erase(dtno);
            break;
          }
          // Sent again over the other change, with the service's stamp.
          if (run.Stopped() || !run.Succeeded(client->SearchDetail(std::to_string(dtno)))) return finishF3(3);
          tagSMYBOXDETAIL current{};
          o = FindAny(dtno);
          if (o != nullptr && client->GetDetailData(0, &current) == 1 && current.dtno == dtno) {
            Copy(o->detail.lstupdt, current.lstupdt);
            continue;
          }
        }
        refusals_[dtno] = code;
        if (firstRefusal == 0) firstRefusal = code;
        break;
      }
      refusals_.erase(dtno);
      if (o == nullptr) break;
      // A change made while the request ran still has to go.
      const bool unchanged = SameFavourite(o->detail, sent);
      if (add) {
        o->detail.dtno = client->GetMemberNumber();
        o->added = 0;
        // Its stamp is the service's, which comes with the downloads: the
        // local time it was made at is no stamp of the service's.
        o->detail.lstupdt[0] = '\0';
        if (!unchanged) o->updated = 1;
      } else if (unchanged) {
        o->updated = 0;
      }
      newStamps.insert(o->detail.dtno);
      o->sent = unchanged ? 1 : 0;
      break;
    }
  }

  // Downloads: the new and newer favourites, and the service's copies that
  // the user kept over the local changes.
  std::vector<std::int32_t> wanted;
  for (const ServerEntry& s : server) {
    const bool fetched = std::any_of(fetchedNew.begin(), fetchedNew.end(),
                                     [&](const tagSMYBOXDETAIL& d) { return d.dtno == s.dtno; });
    if ((s.isNew && !fetched) || s.newer) wanted.push_back(s.dtno);
  }
  wanted.insert(wanted.end(), keepService.begin(), keepService.end());
  for (const std::int32_t dtno : newStamps)
    if (std::find(wanted.begin(), wanted.end(), dtno) == wanted.end()) wanted.push_back(dtno);
  std::vector<tagSMYBOXDETAIL> details = std::move(fetchedNew);
  if (!wanted.empty()) {
    if (run.Stopped() || !run.Succeeded(client->SearchDetail(JoinNumbers(wanted)))) return finishF3(3);
    try {
      tagSMYBOXDETAIL d{};
      for (int i = 0; client->GetDetailData(i, &d) == 1; ++i) details.push_back(d);
    } catch (const std::bad_alloc&) {
      return finishF2(1);
    }
  }
  if (!details.empty()) {
    try {
      objects_.reserve(objects_.size() + static_cast<std::size_t>(std::max(newCount, 0)));
      for (const tagSMYBOXDETAIL& d : details) {
        tagSLOCALOBJDATA* l = FindAny(d.dtno);
        const bool stampOnly = newStamps.count(d.dtno) != 0 && keepService.count(d.dtno) == 0 &&
                               std::none_of(server.begin(), server.end(), [&](const ServerEntry& s) {
                                 return s.dtno == d.dtno && (s.isNew || s.newer);
                               });
        if (l != nullptr && stampOnly) {
          Copy(l->detail.lstupdt, d.lstupdt);
        } else if (l != nullptr) {
          l->detail = d;
          l->deleted = l->updated = l->added = l->sent = 0;
        } else {
          tagSLOCALOBJDATA o{};
          o.detail = d;
          objects_.push_back(o);
        }
      }
      hasObjectTable_ = true;
    } catch (const std::bad_alloc&) {
      return finishF2(1);
    }
  }

  // Times. A favourite whose change still waits to be sent keeps its
  // folder, times and stamp (its local change).
  run.Progress("更新日時の同期中です。"_sjv);
  tagSMYBOXCOND cond{};
  cond.sort = 2;
  cond.lcnt = kTimesPerPage;
  cond.pgno = 1;
  if (run.Stopped() || !run.Succeeded(client->SearchMyBox(cond))) return finishF3(3);
  tagSMYBOXDATA entry{};
  for (int i = 0; client->GetMyBoxData(i, &entry) == 1; ++i) {
    for (tagSLOCALOBJDATA& o : objects_) {
      if (o.detail.dtno != entry.dtno) continue;
      // A change still waiting keeps the stamp of the copy it was made
      // on too: the next run then tells a later change on the service.
      if (o.updated != 0 && o.sent == 0) continue;
      Copy(o.detail.lstupdt, entry.lstupdt);
      Copy(o.detail.fid, entry.fid);
      Copy(o.detail.firstdt, entry.firstdt);
      Copy(o.detail.regdt, entry.regdt);
    }
  }
  // A refusal is told: the run reports it with the service's code.
  failureCode_ = firstRefusal;
  return finishF2(firstRefusal != 0 ? 3 : 0);
}

