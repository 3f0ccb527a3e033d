// The store's tables and their changes: favourites, folders and members.
#include "app/favorites/store/local_contents.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/common/registered_messages.h"
#include "platform/sync/local_time.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// What a failed change posts in place of the success code: the client's
// "00000001", a request that did not complete.
constexpr WPARAM kLocalFailureCode = 1;

// Read by AddObject, which then fails through the same catch as a real lack of memory.
std::atomic<bool> tableFullForTest{false};

// The field's size comes from its type, so a caller cannot pass a wrong length.
template <std::size_t N>
void Set(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  Set(to, FieldText(from));
}

}  // namespace

// The record's subgenres points into this object's subs, so it is valid only while this LocalGenre
// lives and subs is not changed.
tagSMYBOXGENRE LocalGenre::Record() const {
  tagSMYBOXGENRE r = genre;
  r.subCount = static_cast<std::int32_t>(subs.size());
  r.subgenres = subs.empty() ? nullptr : subs.data();
  return r;
}

// The keywords are views into text, which must outlive them. "  ab c " gives "ab" and "c".
std::vector<std::string_view> SplitKeywords(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    // A blank never occurs inside a double-byte character; walk characters
    // all the same so the cut is always at a character start.
    while (i < text.size() && text[i] != ' ') i += plat::text::CharLength(text, i);
    // Only blanks at the end of the text leave nothing between start and i.
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

bool AnyKeywordIn(const std::vector<std::string_view>& keywords, std::initializer_list<std::string_view> texts) {
  for (std::string_view keyword : keywords)
    for (std::string_view text : texts)
      if (plat::text::FindChars(text, keyword) != std::string_view::npos) return true;
  return false;
}

void CLocalContents::SetTableFullForTest(bool full) { tableFullForTest = full; }

CLocalContents::CLocalContents() = default;
CLocalContents::~CLocalContents() = default;

int CLocalContents::SetNotifyWindow(HWND window) {
  notify_ = window;
  return 1;
}

// Without a live notify window the answer is dropped silently; the change itself stands.
void CLocalContents::Post(UINT msg, LPARAM lParam) const {
  if (notify_ != 0 && plat::IsWindow(notify_)) plat::PostMessage(notify_, msg, kLocalAnswerCode, lParam);
}

std::string CLocalContents::NowText() {
  const plat::LocalTime t = plat::GetLocalTime();
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d-%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

namespace {

// Splits "y-m-d-h-m-s" into numbers. Parts the text lacks stay -1, so "2024-05" gives 2024, 5 and
// four times -1; a part that is no number reads as 0.
std::array<int, 6> DateParts(const char* text) {
  std::array<int, 6> parts{-1, -1, -1, -1, -1, -1};
  if (text == nullptr) return parts;
  std::string_view rest(text);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      const std::size_t dash = rest.find('-');
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
    parts[i] = std::atoi(std::string(rest.substr(0, rest.find('-'))).c_str());
  }
  return parts;
}

}  // namespace

// The sign is the reverse of strcmp. A missing part is -1 and so sorts before any given one:
// "2024-05" against "2024-05-01" differs at the day, -1 < 1, and gives 1, earlier.
int CLocalContents::CompareDateText(const char* a, const char* b) {
  const auto pa = DateParts(a), pb = DateParts(b);
  for (int i = 0; i < 6; ++i) {
    if (pa[i] < pb[i]) return 1;
    if (pa[i] > pb[i]) return -1;
  }
  return 0;
}

// Walks the sorted local numbers until the first gap: with 1000000000, 1000000001 and 1000000003
// in use it gives 1000000002. Favourites flagged deleted still hold their number, since they stay
// in the table. Gives -1 when the whole range is taken.
std::int32_t CLocalContents::NextLocalDtno() const {
  std::vector<std::int32_t> used;
  for (const tagSLOCALOBJDATA& o : objects_)
    if (o.detail.dtno >= kFirstLocalDtno && o.detail.dtno <= kLastLocalDtno) used.push_back(o.detail.dtno);
  std::sort(used.begin(), used.end());
  std::int32_t next = kFirstLocalDtno;
  for (std::int32_t n : used) {
    if (n > next) break;
    if (n == next) {
      if (next == kLastLocalDtno) return -1;
      ++next;
    }
  }
  return next;
}

// Finds deleted favourites too and searches the store's own table, while FindLive skips them and
// reads the tables kept for the GUI thread. The pointer is good only until objects_ changes size.
tagSLOCALOBJDATA* CLocalContents::FindAny(std::int32_t dtno) {
  for (tagSLOCALOBJDATA& o : objects_)
    if (o.detail.dtno == dtno) return &o;
  return nullptr;
}

const tagSLOCALOBJDATA* CLocalContents::FindLive(std::int32_t dtno) const {
  for (const tagSLOCALOBJDATA& o : ObjectTable())
    if (o.deleted == 0 && o.detail.dtno == dtno) return &o;
  return nullptr;
}

// The members, the genre date and the genre search results stay. The records of the last sync go
// too, because they are keyed by data numbers of the table being emptied.
void CLocalContents::ClearTables() {
  objects_.clear();
  hasObjectTable_ = false;
  genres_.clear();
  folders_.clear();
  detailResults_.clear();
  listResults_.clear();
  folderResults_.clear();
  resultCount_ = 0;
  sentAdds_.clear();
  refusals_.clear();
  movedToTop_.clear();
}

int CLocalContents::RefusalOf(std::int32_t dtno) const {
  const auto it = refusals_.find(dtno);
  return it == refusals_.end() ? 0 : it->second;
}

// Titles come in data number order, the order of the map. A refused favourite that was deleted
// since is left out.
std::vector<std::string> CLocalContents::RefusedTitles() const {
  std::vector<std::string> titles;
  for (const auto& [dtno, code] : refusals_)
    for (const tagSLOCALOBJDATA& o : objects_)
      if (o.detail.dtno == dtno && o.deleted == 0) titles.emplace_back(FieldText(o.detail.title));
  return titles;
}

namespace {

// The titles on one line (a message box has three).
std::string TitleLine(const std::vector<std::string>& titles) {
  std::string line;
  for (const std::string& title : titles) line += "「"_sj + title + "」"_sj;
  return line;
}

}  // namespace

std::string CLocalContents::MovedToTopText() const {
  if (movedToTop_.empty()) return {};
  return "フォルダがほかの場所で削除されていたため、次のお気に入りを「Ｍｙフォルダ」に移しました。\r\n"_sj +
         TitleLine(movedToTop_);
}

// Tests the titles rather than refusals_, since every refused favourite may have been deleted by
// now and the text would then name none.
std::string CLocalContents::RefusedText() const {
  const std::vector<std::string> titles = RefusedTitles();
  if (titles.empty()) return {};
  return "サーバーに受け付けられなかったお気に入り："_sj + TitleLine(titles);
}

// The common end of every favourite change, called once the table is final because both saves
// write what it holds then. A failed save does not undo the change or alter the answer.
void CLocalContents::ChangeTail(UINT msg, LPARAM lParam) {
  Post(msg, lParam);
  SaveFile(0);
  SaveFile(1);
  if (owner_ != nullptr) owner_->RefreshFavourites();
}

// Each favourite change asks this before HeldForSync, so a store that was never read refuses at
// once instead of accepting a change for later.
bool CLocalContents::RefusedUnread() {
  if (loaded_) return false;
  if (owner_ != nullptr) owner_->TellChangeRefused();
  return true;
}

// True means the caller must return at once without touching the tables. The stored function calls
// the same method again after the sync, so it has to capture its arguments by value: the caller's
// own are gone by then.
bool CLocalContents::HeldForSync(std::function<void()> change) {
  if (!workerSync_) return false;
  heldChanges_.push_back(std::move(change));
  return true;
}

// Builds the new favourite completely before it enters the table, so a failure leaves the table as
// it was. During a worker sync the 1 means only that the add was accepted; a failure then shows
// later, through the posted message.
int CLocalContents::AddObject(tagSMYBOXADD add) {
  if (RefusedUnread()) return 0;
  if (HeldForSync([this, add] { AddObject(add); })) return 1;
  const std::string now = NowText();
  const std::int32_t dtno = NextLocalDtno();
  bool added = false;
  if (dtno != -1) {
    try {
      if (tableFullForTest) throw std::bad_alloc();
      tagSLOCALOBJDATA o{};
      tagSMYBOXDETAIL& d = o.detail;
      o.added = 1;
      d.dtno = dtno;
      CopyField(d.gnrcd, add.gnrcd);
      CopyField(d.subgnr, add.subgnr);
      CopyField(d.mkid, add.mkid);
      d.number2 = add.number2;
      d.lon = add.lon;
      d.lat = add.lat;
      // Every favourite needs a folder, so one given without any is filed in the top folder.
      if (FieldText(add.fid).empty()) Set(d.fid, kTopFolderId);
      else CopyField(d.fid, add.fid);
      CopyField(d.cmt, add.cmt);
      CopyField(d.adr, add.adr);
      CopyField(d.acs, add.acs);
      CopyField(d.title, add.title);
      CopyField(d.postno, add.postno);
      CopyField(d.tel, add.tel);
      CopyField(d.url, add.url);
      CopyField(d.ptm, add.ptm);
      CopyField(d.cl, add.cl);
      CopyField(d.pkg, add.pkg);
      CopyField(d.snum, add.snum);
      CopyField(d.price, add.price);
      CopyField(d.cstm, add.cstm);
      CopyField(d.rtsearch, add.rtsearch);
      Set(d.firstdt, now);
      Set(d.lstupdt, now);
      Set(d.regdt, now);
      // If the vector cannot grow, push_back throws and leaves it unchanged; the two flags below
      // are then not reached.
      objects_.push_back(o);
      hasObjectTable_ = true;
      added = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!added) {
    // Nothing was added: the waiting window learns of a failure.
    if (notify_ != 0 && plat::IsWindow(notify_)) plat::PostMessage(notify_, VornNetForPC_AddMyBox, kLocalFailureCode, 0);
    return 0;
  }
  ChangeTail(VornNetForPC_AddMyBox, 0);
  return 1;
}

// Treats the fields in two ways. Codes, folder and position keep their old value when the update
// brings an empty text or -1; the descriptive texts are always overwritten, so an empty one clears
// the stored text.
int CLocalContents::UpdateObject(tagSMYBOXUPD upd, int) {
  if (RefusedUnread()) return 0;
  if (HeldForSync([this, upd] { UpdateObject(upd); })) return 1;
  tagSLOCALOBJDATA* o = FindAny(upd.dtno);
  if (o == nullptr) {
    if (owner_ != nullptr) owner_->RefreshFavourites();
    return 0;
  }
  const std::string now = NowText();
  tagSMYBOXDETAIL& d = o->detail;
  // A favourite still marked as added is unknown to the service and will go there as an add, so it
  // needs no update mark.
  if (o->added == 0) o->updated = 1;
  // The service has not seen this change, even if it had the one before.
  o->sent = 0;
  if (!FieldText(upd.gnrcd).empty()) CopyField(d.gnrcd, upd.gnrcd);
  if (!FieldText(upd.subgnr).empty()) CopyField(d.subgnr, upd.subgnr);
  if (!FieldText(upd.fid).empty()) CopyField(d.fid, upd.fid);
  if (!FieldText(upd.mkid).empty()) CopyField(d.mkid, upd.mkid);
  if (!FieldText(upd.rtsearch).empty()) CopyField(d.rtsearch, upd.rtsearch);
  if (upd.lon != -1) d.lon = upd.lon;
  if (upd.lat != -1) d.lat = upd.lat;
  CopyField(d.cmt, upd.cmt);
  CopyField(d.adr, upd.adr);
  CopyField(d.acs, upd.acs);
  CopyField(d.title, upd.title);
  CopyField(d.postno, upd.postno);
  CopyField(d.tel, upd.tel);
  CopyField(d.url, upd.url);
  CopyField(d.ptm, upd.ptm);
  CopyField(d.cl, upd.cl);
  CopyField(d.pkg, upd.pkg);
  CopyField(d.snum, upd.snum);
  CopyField(d.price, upd.price);
  CopyField(d.cstm, upd.cstm);
  // lstupdt is left alone on purpose: the sync compares this stamp with the service's to tell
  // whether the favourite was changed elsewhere, and a local time here would look like such a
  // change.
  Set(d.firstdt, now);
  Set(d.regdt, now);
  ChangeTail(VornNetForPC_UpdateMyBox, 1);
  return 1;
}

// Changes mkid alone and leaves the dates as they are. Unlike UpdateObject it also takes over an
// empty mkid. The lParam 2 lets the notify window tell this answer from the 1 of a full update.
int CLocalContents::ChangeObjectIcon(tagSMYBOXUPD upd) {
  if (RefusedUnread()) return 0;
  if (HeldForSync([this, upd] { ChangeObjectIcon(upd); })) return 1;
  tagSLOCALOBJDATA* o = FindAny(upd.dtno);
  if (o == nullptr) {
    if (owner_ != nullptr) owner_->RefreshFavourites();
    return 0;
  }
  CopyField(o->detail.mkid, upd.mkid);
  o->updated = 1;
  o->sent = 0;
  ChangeTail(VornNetForPC_UpdateMyBox, 2);
  return 1;
}

// Here 0 is success and 1 failure, the reverse of the adds and updates. Empty items are skipped,
// so "12,,7" deletes 12 and 7. The refusal is checked before parsing, which also keeps the user
// from being told twice.
int CLocalContents::DeleteObjects(std::string_view dtnoList) {
  if (RefusedUnread()) return 1;
  std::vector<std::int32_t> numbers;
  try {
    std::size_t start = 0;
    while (start < dtnoList.size()) {
      std::size_t comma = dtnoList.find(',', start);
      if (comma == std::string_view::npos) comma = dtnoList.size();
      const std::string_view item = dtnoList.substr(start, std::min<std::size_t>(comma - start, 15));
      if (!item.empty()) numbers.push_back(std::atoi(std::string(item).c_str()));
      start = comma + 1;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return DeleteObjectsByDtno(static_cast<int>(numbers.size()), numbers.data());
}

// Only flags the favourites, since the sync still has to report the deletions to the service.
// Numbers that match nothing are ignored, and the answer, the saves and the refresh follow even
// then.
int CLocalContents::DeleteObjectsByDtno(int count, const std::int32_t* dtnos) {
  if (RefusedUnread()) return 1;
  if (workerSync_) {
    try {
      std::vector<std::int32_t> numbers;
      // The numbers are copied because the caller's array need not live until the sync ends.
      if (dtnos != nullptr && count > 0) numbers.assign(dtnos, dtnos + count);
      HeldForSync([this, numbers] { DeleteObjectsByDtno(static_cast<int>(numbers.size()), numbers.data()); });
    } catch (const std::bad_alloc&) {
      return 1;
    }
    return 0;
  }
  for (tagSLOCALOBJDATA& o : objects_) {
    for (int i = 0; dtnos != nullptr && i < count; ++i) {
      if (o.detail.dtno != dtnos[i]) continue;
      o.deleted = 1;
      // A favourite whose last update was sent must count as unsent again, or its deletion would
      // look as if it had already reached the service.
      o.sent = 0;
      break;
    }
  }
  ChangeTail(VornNetForPC_DeleteMyBox, 0);
  return 0;
}

// The parent must already be in the tree, so folders have to be added from the top down. Gives 0
// when the parent is not found or memory runs out; during a worker sync it gives 1 before the
// parent is looked for. Nothing is posted or saved here.
int CLocalContents::AddFolder(std::string_view name, std::string_view parentId, std::string_view folderId) {
  try {
    if (HeldForSync([this, n = std::string(name), p = std::string(parentId), f = std::string(folderId)] {
          AddFolder(n, p, f);
        }))
      return 1;
    tagSLOCALFOLDER node;
    Set(node.folder.fid, folderId);
    Set(node.folder.title, name);
    Set(node.pfid, parentId);
    if (parentId == kTopFolderId) {
      folders_.push_back(std::move(node));
      return 1;
    }
    for (tagSLOCALFOLDER& top : folders_) {
      if (FieldText(top.folder.fid) == parentId) {
        top.children.push_back(std::move(node));
        return 1;
      }
    }
    // A parent on the second level gets a third-level child. Third-level folders are not searched
    // as parents, which keeps the tree at three levels.
    for (tagSLOCALFOLDER& top : folders_) {
      for (tagSLOCALFOLDER& child : top.children) {
        if (FieldText(child.folder.fid) == parentId) {
          child.children.push_back(std::move(node));
          return 1;
        }
      }
    }
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

// The first member change during a worker sync copies members_, and later ones go on in that copy,
// so they build on each other while the sync's own table stays still. Fetch the reference anew for
// each change, as the table behind it switches when a sync begins or ends.
std::vector<tagSGROUPOBJECT>& CLocalContents::MembersToChange() {
  if (!workerSync_) return members_;
  if (!heldMembers_) heldMembers_ = members_;
  return *heldMembers_;
}

// Replaces the whole record of the member with the same uqid, or appends it, so each uqid set this
// way has one entry. 0 is success, 1 out of memory.
int CLocalContents::SetMember(const tagSGROUPOBJECT& member) {
  std::vector<tagSGROUPOBJECT>& members = MembersToChange();
  for (tagSGROUPOBJECT& m : members) {
    if (FieldText(m.uqid) == FieldText(member.uqid)) {
      m = member;
      return 0;
    }
  }
  try {
    members.push_back(member);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// An entry the user already has gets only the new position and keeps its other fields; otherwise
// one is made with the own-position genre. The result is 0 even when memory for that entry runs
// out.
int CLocalContents::SetOwnPosition(std::int32_t lon, std::int32_t lat) {
  const std::string user = owner_ != nullptr ? owner_->UserId() : std::string();
  std::vector<tagSGROUPOBJECT>& members = MembersToChange();
  for (tagSGROUPOBJECT& m : members) {
    if (FieldText(m.uqid) == user) {
      m.lon = lon;
      m.lat = lat;
      return 0;
    }
  }
  tagSGROUPOBJECT own{};
  Set(own.uqid, user);
  Set(own.gnrcd, kOwnPositionGenre);
  own.lon = lon;
  own.lat = lat;
  try {
    members.push_back(own);
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

// With all set, everyone goes; with 0 the signed-in user's own entry stays, so the own position
// survives a refresh of the group.
void CLocalContents::ClearMembers(int all) {
  std::vector<tagSGROUPOBJECT>& members = MembersToChange();
  if (all != 0) {
    members.clear();
    return;
  }
  const std::string user = owner_ != nullptr ? owner_->UserId() : std::string();
  std::erase_if(members, [&](const tagSGROUPOBJECT& m) { return FieldText(m.uqid) != user; });
  // Should several entries carry the user's id, only the first is kept.
  if (members.size() > 1) members.resize(1);
}
