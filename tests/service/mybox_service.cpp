/*
 * Answers the requests for a user's favourites, folders and genres from stores held in memory, one
 * per user and made on first use. Every route leads to Handle, which reads the form, finds the
 * user by the aid, takes the mutex and branches on the name in the path. For POST requests Kept
 * then writes the whole state to the kept file, if one is set, before the answer goes out. Now
 * supplies the date stamps, which also serve as version marks: an update must quote the stamp it
 * last saw. Methods whose names end in Locked, and Now, expect the caller to hold the mutex.
 */
#include "tests/service/mybox_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "platform/text/sjis_literal.h"
#include "tests/service/account_service.h"

using namespace plat::literals;

namespace testservice {

namespace {

// BEL separates the fields of a record and ESC ends the record.
constexpr char kBel = '\x07', kEsc = '\x1b';
// The id of the root folder. It has no entry in a store's folders, so code that looks up a parent
// must treat it apart.
constexpr char kTop[] = "000000000000000000";
constexpr char kNoDate[] = "0000-00-00-00-00-00";
// Pairs that are not favourite fields.
constexpr const char* kNotFields[] = {"cid", "sid", "aid", "dtno", "lstupdt", "redist"};

using Fields = std::vector<std::string>;

// Empty fields keep their place: "a", "" and "b" give two separators in a row. The closing ESC is
// left to the caller.
std::string Record(const Fields& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : std::string(1, kBel)) + fields[i];
  return out;
}

// The header holds the name, the result code, the total of matches and the number of records sent.
// The last two differ for a page of a longer list: 25 hits shown ten at a time give 25 and 10.
// Errors also go out with HTTP status 200 and carry two zeros.
Reply V4(const std::string& cgi, const std::string& code, std::size_t total = 0, const std::vector<std::string>& records = {}) {
  std::string body = cgi + kBel + code + kBel + std::to_string(total) + kBel + std::to_string(records.size()) + kEsc;
  for (const std::string& r : records) body += r + kEsc;
  return Reply(200, body);
}

// A stored value never carries the framing's separators.
std::string Clean(std::string value) {
  std::erase_if(value, [](char c) { return c == kBel || c == kEsc; });
  return value;
}

// A missing key reads as empty, so handlers do not tell an absent value from an empty one. The
// lookup adds nothing to the map.
std::string Get(const std::map<std::string, std::string>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

// Empty items are dropped: "3,,7," gives "3" and "7", and an empty text gives no items.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) out.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// At most n bytes, never ending inside a double-byte character.
std::string CutText(const std::string& text, std::size_t n) {
  // A byte in 81-9F or E0-FC (hexadecimal) starts a two-byte character. Two such characters cut at
  // n = 3 leave 2 bytes. A lead byte that ends the text counts as a single byte.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t len = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size() ? 2 : 1;
    if (i + len > n) break;
    i += len;
  }
  return text.substr(0, i);
}

// The 13 fields that both the search and the detail answer begin with. Receivers go by position,
// so the order is fixed, with lat before lon; the callers append their own fields after these.
Fields FavouriteHead(const MyBoxService::Favourite& f) {
  const auto& v = f.fields;
  // The three dates: registration, last update, last change (the date the
  // update-date answer gives).
  return {"MB", std::to_string(f.dtno), Get(v, "gnrcd"), Get(v, "subgnr"), Get(v, "lat"), Get(v, "lon"),
          Get(v, "mkid"), Get(v, "fid"), "0", "2", f.regdt, f.lstupdt, f.lstupdt};
}

// The name is a view and owns nothing, so it must refer to text that outlives the entry.
struct SubGenre {
  const char* code;
  std::string_view name;
};
struct Genre {
  const char* code;
  std::string_view name;
  std::vector<SubGenre> subs;
  // The icon code of the genre and its sub-genres: codes of the program's
  // genre icon set (mapctrl/tools/icon_set_pictures.h), so that the genre
  // trees have icons to draw.
  const char* mark = "1100";
};

// Built once and copied into each new store, so shortening one user's list leaves the others
// complete. Only the first genre sets its own mark; the rest take the default.
const std::vector<Genre>& Genres() {
  static const std::vector<Genre> genres = {
      {"A0100", "飲食店"_sjv, {{"01", "和食"_sjv}, {"02", "洋食"_sjv}}, "1101"},
      {"A0300", "顧客"_sjv, {{"01", "取引先"_sjv}}},
      {"A0400", "メモ"_sjv, {{"01", "メモ"_sjv}}},
      {"A0900", "レジャー"_sjv, {{"01", "公園"_sjv}, {"02", "温泉"_sjv}}},
      {"A1100", "ルート"_sjv, {{"99", "車ルート"_sjv}, {"98", "歩行者ルート"_sjv}}},
  };
  return genres;
}

}  // namespace

// Everything kept for one user. The two counters only grow while the service runs, so the number
// of a deleted favourite or folder is not given out again. The map orders favourites by number,
// which is also the order they were added in.
struct MyBoxService::Store {
  std::map<int, Favourite> favourites;
  std::map<std::string, Folder> folders;
  std::vector<Genre> genres = Genres();
  std::string genreDate = "2024-03-01-00-00-00";  // the genre list's last change
  int nextDtno = 1;
  long nextFolder = 1;

  bool FolderKnown(const std::string& fid) const { return fid == kTop || folders.count(fid) != 0; }
  // Removes the folder with its whole sub-tree and the favourites filed there. The child ids are
  // collected first because the recursive calls erase from the map being walked. The recursion
  // ends because UpdateMF lets no folder move below itself.
  void DeleteFolder(const std::string& fid) {
    std::vector<std::string> children;
    for (const auto& [id, folder] : folders)
      if (folder.pfid == fid) children.push_back(id);
    for (const std::string& child : children) DeleteFolder(child);
    std::erase_if(favourites, [&](const auto& entry) { return Get(entry.second.fields, "fid") == fid; });
    folders.erase(fid);
  }
};

// The aid itself serves as the user name. An empty one gives no user, which Handle answers as a
// lost session.
MyBoxService::UserOf MyBoxService::EachAidItsOwnUser() {
  return [](const std::string& aid) { return aid.empty() ? std::nullopt : std::optional<std::string>(aid); };
}

MyBoxService::MyBoxService(TestService& service, UserOf userOf, int folderLimit)
    : userOf_(std::move(userOf)), folderLimit_(folderLimit), routes_(service) {
  // Every name listed here needs an entry in Handle's kCgi, whose lookup throws for an unknown
  // one. The GET route bypasses Kept, since reading details changes no favourite or folder.
  for (const char* tag : {"SrchMB", "GetDetailInfo", "AddIcon", "UpdateIcon", "DeleteIcon", "SrchMF", "AddMF", "UpdateMF",
                          "DeleteMF", "CheckMF", "BoxAllGenre", "synchrochk"}) {
    const std::string path = std::string("/cgi-bin/") + tag + ".cgi";
    routes_.Add("POST", path, [this, path](const RecordedRequest& r) { return Kept(Handle(r, r.body, path)); });
  }
  // The session probe asks the detail service with a GET.
  routes_.Add("GET", "/cgi-bin/GetDetailInfo.cgi",
                [this](const RecordedRequest& r) { return Handle(r, r.query, "/cgi-bin/GetDetailInfo.cgi"); });
}

// Handle has released the mutex by the time this runs, so it can be taken again here. The file is
// written before the reply is returned, so a change the program has seen confirmed is already
// kept. A failed write is only reported on stderr, and the answer stays the same.
Reply MyBoxService::Kept(Reply reply) {
  std::lock_guard lock(mutex_);
  if (kept_.IsSet() && !kept_.Write(KeptRecordsLocked())) std::fprintf(stderr, "cannot keep the favourites\n");
  return reply;
}

// Gives a stamp that differs from the previous one. The fields are padded with zeros, so comparing
// stamps as text compares them by date.
std::string MyBoxService::Now(const std::string& previous) {
  char text[32];
  if (realClock_) {
    // The local time (and the offset of a service whose clock runs ahead
    // or behind). A record changed again within the second of its last
    // stamp waits for the next second: its new stamp always differs from
    // the one a program took before, and no stamp is ahead of the clock.
    for (;;) {
      const std::time_t at = std::time(nullptr) + clockOffset_;
      std::tm local{};
      localtime_r(&at, &local);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
      // Without a previous stamp, as for a new record, the first pass returns.
      if (text != previous) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The simulated clock moves one second per call, so two calls in a row always differ and no
  // waiting is needed. Hours stay within 09 to 23 and days within 01 to 28: t = 3661 gives
  // "2024-04-01-10-01-01".
  const long t = clock_++;
  std::snprintf(text, sizeof text, "2024-04-%02ld-%02ld-%02ld-%02ld", 1 + t / 86400 % 28, 9 + t / 3600 % 15,
                t / 60 % 60, t % 60);
  return text;
}

// There is no way back to the simulated clock, and stamps already given stay as they are. An
// offset of -3600 makes new stamps run one hour behind.
void MyBoxService::UseRealClock(long offsetSeconds) {
  std::lock_guard lock(mutex_);
  realClock_ = true;
  clockOffset_ = offsetSeconds;
}

// Keeps the user's position as the favourite of genre A1000. The first call creates it; later ones
// change it in place, so its number and registration date stay. The favourite limit is not applied
// here.
int MyBoxService::PublishOwnPosition(const std::string& user, int lon, int lat, const std::string& title,
                                     const std::string& comment) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Store>& slot = users_[user];
  if (!slot) slot = std::make_shared<Store>();
  Store& s = *slot;
  Favourite* own = nullptr;
  for (auto& [dtno, f] : s.favourites)
    if (Get(f.fields, "gnrcd") == "A1000") own = &f;
  if (own == nullptr) {
    Favourite f;
    f.dtno = s.nextDtno++;
    f.fields = {{"gnrcd", "A1000"}, {"subgnr", "01"}, {"mkid", "1"}, {"fid", kTop}};
    f.regdt = Now();
    // The pointer stays valid because a std::map does not move its entries.
    own = &(s.favourites[f.dtno] = f);
  }
  own->fields["lon"] = std::to_string(lon);
  own->fields["lat"] = std::to_string(lat);
  own->fields["title"] = title;
  own->fields["cmt"] = comment;
  own->lstupdt = Now(own->lstupdt);
  const int dtno = own->dtno;
  // Written directly, as this call does not pass through a route. Kept cannot be used while the
  // mutex is held, because it locks it itself.
  if (kept_.IsSet() && !kept_.Write(KeptRecordsLocked())) std::fprintf(stderr, "cannot keep the favourites\n");
  return dtno;
}

// Returns a copy, so the caller can read it without the lock while requests go on changing the
// store. An unknown user or number gives no value, and asking does not create a store.
std::optional<MyBoxService::Favourite> MyBoxService::FindFavourite(const std::string& user, int dtno) const {
  std::lock_guard lock(mutex_);
  const auto it = users_.find(user);
  if (it == users_.end()) return std::nullopt;
  const auto f = it->second->favourites.find(dtno);
  return f == it->second->favourites.end() ? std::nullopt : std::optional<Favourite>(f->second);
}

std::optional<MyBoxService::Folder> MyBoxService::FindFolder(const std::string& user, const std::string& fid) const {
  std::lock_guard lock(mutex_);
  const auto it = users_.find(user);
  if (it == users_.end()) return std::nullopt;
  const auto f = it->second->folders.find(fid);
  return f == it->second->folders.end() ? std::nullopt : std::optional<Folder>(f->second);
}

std::size_t MyBoxService::FavouriteCount(const std::string& user) const {
  std::lock_guard lock(mutex_);
  const auto it = users_.find(user);
  return it == users_.end() ? 0 : it->second->favourites.size();
}

std::size_t MyBoxService::FolderCount(const std::string& user) const {
  std::lock_guard lock(mutex_);
  const auto it = users_.find(user);
  return it == users_.end() ? 0 : it->second->folders.size();
}

// Takes the last genre from this user's list and renews its date, so that the synchrochk answer
// shows the change. With an empty list only the date moves.
void MyBoxService::DropLastGenre(const std::string& user) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Store>& slot = users_[user];
  if (!slot) slot = std::make_shared<Store>();
  if (!slot->genres.empty()) slot->genres.pop_back();
  slot->genreDate = Now(slot->genreDate);
}

// Reading comes before writing, since a first write would replace what an earlier run left. Loaded
// records are laid over the users already in memory, and the merged state is then written back.
void MyBoxService::KeepIn(std::string path) {
  std::lock_guard lock(mutex_);
  kept_ = KeptFile(std::move(path));
  LoadLocked(kept_.Read());
  kept_.Write(KeptRecordsLocked());
}

// The field order and count of each record must match what LoadLocked expects, as records of
// another size are skipped there.
std::vector<KeptRecord> MyBoxService::KeptRecordsLocked() const {
  std::vector<KeptRecord> records{{"clock", std::to_string(clock_)}};
  for (const auto& [user, store] : users_) {
    const Store& s = *store;
    // The length is enough to keep the genre list, because it only ever loses entries at its end.
    records.push_back({"user", user, std::to_string(s.nextDtno), std::to_string(s.nextFolder), s.genreDate,
                       std::to_string(s.genres.size())});
    for (const auto& [dtno, f] : s.favourites) {
      // Five fixed fields, then a key and a value for each entry, so the size is always odd: three
      // entries give 5 + 6 = 11.
      KeptRecord r{"favourite", user, std::to_string(dtno), f.regdt, f.lstupdt};
      for (const auto& [key, value] : f.fields) r.insert(r.end(), {key, value});
      records.push_back(std::move(r));
    }
    for (const auto& [fid, folder] : s.folders)
      records.push_back({"folder", user, fid, folder.title, folder.pfid, folder.lstupdt});
  }
  return records;
}

// Records of an unknown kind or an unexpected size are passed over. Each record must have at least
// one field, since its kind is read before its size is checked.
void MyBoxService::LoadLocked(const std::vector<KeptRecord>& records) {
  const auto store = [this](const std::string& user) -> Store& {
    std::shared_ptr<Store>& slot = users_[user];
    if (!slot) slot = std::make_shared<Store>();
    return *slot;
  };
  for (const KeptRecord& r : records) {
    if (r[0] == "clock" && r.size() == 2) {
      // Going on from the kept clock keeps the simulated stamps of this run from starting over at
      // those of the last one.
      clock_ = std::atol(r[1].c_str());
    } else if (r[0] == "user" && r.size() == 6) {
      Store& s = store(r[1]);
      s.nextDtno = std::atoi(r[2].c_str());
      s.nextFolder = std::atol(r[3].c_str());
      s.genreDate = r[4];
      // The minimum lets the count only shorten the built-in list: 4 drops the last of five
      // genres, while 9 leaves all five.
      s.genres.resize(std::min(s.genres.size(), static_cast<std::size_t>(std::atoi(r[5].c_str()))));
    } else if (r[0] == "favourite" && r.size() >= 5 && r.size() % 2 == 1) {
      Favourite f;
      f.dtno = std::atoi(r[2].c_str());
      f.regdt = r[3];
      f.lstupdt = r[4];
      for (std::size_t i = 5; i + 1 < r.size(); i += 2) f.fields[r[i]] = r[i + 1];
      store(r[1]).favourites[f.dtno] = f;
    } else if (r[0] == "folder" && r.size() == 6) {
      store(r[1]).folders[r[2]] = Folder{r[2], r[3], r[4], r[5]};
    }
  }
}

void MyBoxService::RefuseMoves(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseMoves_ = refuse;
}

// A limit of 0 or less means no limit. Lowering it below the present count removes nothing and
// only refuses further additions.
void MyBoxService::SetFavouriteLimit(int limit) {
  std::lock_guard lock(mutex_);
  favouriteLimit_ = limit;
}

// Unlike the favourite limit, 0 is a real limit here and refuses every new folder.
void MyBoxService::SetFolderLimit(int limit) {
  std::lock_guard lock(mutex_);
  folderLimit_ = limit;
}

// Each branch makes all its checks before it changes the store, so a refused request leaves the
// user's data as it was. The order of the checks decides which code is sent when several things
// are wrong.
Reply MyBoxService::Handle(const RecordedRequest&, const std::string& formText, const std::string& path) {
  std::map<std::string, std::string> form;
  // Separators are removed from every value here, so stored texts cannot break the framing of
  // later answers. Of a repeated key the first value counts.
  for (auto& [key, value] : ParseForm(formText)) form.emplace(key, Clean(value));
  // The 9 and the 4 are the lengths of the prefix and the suffix: "/cgi-bin/AddMF.cgi" has 18
  // characters, which leaves 5 for "AddMF".
  const std::string tag = path.substr(9, path.size() - 9 - 4);  // "/cgi-bin/" <tag> ".cgi"
  static const std::map<std::string, std::string> kCgi = {
      {"SrchMB", "v4mybox"},   {"GetDetailInfo", "v4detail"}, {"AddIcon", "v4madd"},    {"UpdateIcon", "v4mupd"},
      {"DeleteIcon", "v4mdel"}, {"SrchMF", "v4mfsrch"},       {"AddMF", "v4mfadd"},      {"UpdateMF", "v4mfupd"},
      {"DeleteMF", "v4mfdel"},  {"CheckMF", "v4mmaxfld"},     {"BoxAllGenre", "v4gnrsrch"}, {"synchrochk", "synchrochk"}};
  const std::string cgi = kCgi.at(tag);

  // The user is looked up before the mutex is taken, so the callback does not run under this lock.
  const std::optional<std::string> user = userOf_ ? userOf_(Get(form, "aid")) : std::nullopt;
  if (!user) return V4(cgi, kMyBoxSessionGone);
  std::lock_guard lock(mutex_);
  std::shared_ptr<Store>& slot = users_[*user];
  if (!slot) slot = std::make_shared<Store>();
  Store& s = *slot;
  auto has = [&](const char* key) { return !Get(form, key).empty(); };

  if (tag == "SrchMB") {
    const std::string sort = Get(form, "sort");
    if (sort != "1" && sort != "2") return V4(cgi, kMyBoxBadRequest);
    const std::string genre = Get(form, "gnrcd");
    const std::string kwd = Get(form, "kwd"), from = Get(form, "begregdt"), to = Get(form, "endregdt");
    std::vector<const Favourite*> hits;
    for (const auto& [dtno, f] : s.favourites) {
      const auto& v = f.fields;
      // A genre filter is five characters of genre code, optionally followed by the sub-genre:
      // "A0100" matches all of that genre, "A010002" only sub-genre "02".
      if (!genre.empty() && (genre.substr(0, 5) != Get(v, "gnrcd") || (genre.size() > 5 && genre.substr(5) != Get(v, "subgnr"))))
        continue;
      if (!kwd.empty() && Get(v, "title").find(kwd) == std::string::npos && Get(v, "cmt").find(kwd) == std::string::npos)
        continue;
      // Only the date part, the first ten characters, is compared, so both end days are included:
      // "2024-04-01" as upper bound still finds a favourite registered that evening.
      if (!from.empty() && f.regdt.substr(0, 10) < from) continue;
      if (!to.empty() && f.regdt.substr(0, 10) > to) continue;
      // A favourite filed in no folder lies in the root folder.
      if (has("fid") && Get(form, "fid") != (Get(v, "fid").empty() ? std::string(kTop) : Get(v, "fid"))) continue;
      hits.push_back(&f);
    }
    // The hits are in order of number, oldest first; sort 2 turns them round to newest first.
    if (sort == "2") std::reverse(hits.begin(), hits.end());
    // Without lcnt everything goes on one page. With lcnt=0 no records are sent, but the total
    // still tells the number of hits.
    const std::size_t perPage = has("lcnt") ? std::strtoul(Get(form, "lcnt").c_str(), nullptr, 10) : hits.size();
    const std::size_t page = has("pgno") ? std::max(1ul, std::strtoul(Get(form, "pgno").c_str(), nullptr, 10)) : 1;
    const long excerpt = has("cmtsnum") ? std::strtol(Get(form, "cmtsnum").c_str(), nullptr, 10) : 0;
    std::vector<std::string> records;
    // Page 3 at ten per page starts at index 20. A page past the end gives no records and still
    // the full total.
    for (std::size_t i = (page - 1) * perPage; i < hits.size() && records.size() < perPage; ++i) {
      Fields fields = FavouriteHead(*hits[i]);
      const std::string cmt = Get(hits[i]->fields, "cmt");
      fields.push_back(Get(hits[i]->fields, "title"));
      // The excerpt length counts bytes, and CutText may return one less to keep a character
      // whole. Zero or no length sends the whole comment.
      fields.push_back(excerpt > 0 ? CutText(cmt, static_cast<std::size_t>(excerpt)) : cmt);
      records.push_back(Record(fields));
    }
    return V4(cgi, kMyBoxOk, hits.size(), records);
  }
  if (tag == "GetDetailInfo") {
    std::vector<std::string> records;
    // Unknown numbers are left out, and the answer is OK even when nothing is found, so a session
    // probe does not need an existing favourite.
    for (const std::string& n : SplitCommas(Get(form, "dtno"))) {
      const auto it = s.favourites.find(std::atoi(n.c_str()));
      if (it == s.favourites.end()) continue;
      Fields fields = FavouriteHead(it->second);
      // These 14 fields follow the 13 of the head in this fixed order. One that was never stored
      // is sent empty to hold its place.
      for (const char* key : {"cmt", "adr", "acs", "title", "postno", "tel", "url", "ptm", "cl", "pkg", "snum", "price",
                              "cstm", "rtsearch"})
        fields.push_back(Get(it->second.fields, key));
      records.push_back(Record(fields));
    }
    return V4(cgi, kMyBoxOk, records.size(), records);
  }
  if (tag == "AddIcon") {
    for (const char* key : {"gnrcd", "subgnr", "mkid", "title"})
      if (!has(key)) return V4(cgi, kMyBoxBadRequest);
    // Missing or non-numeric text converts to 0 and is refused together with negative values.
    if (std::atol(Get(form, "lon").c_str()) <= 0 || std::atol(Get(form, "lat").c_str()) <= 0) return V4(cgi, kMyBoxBadRequest);
    if (has("fid") && !s.FolderKnown(Get(form, "fid"))) return V4(cgi, kMyBoxFolderNotFound);
    if (favouriteLimit_ > 0 && static_cast<int>(s.favourites.size()) >= favouriteLimit_) return V4(cgi, kMyBoxFull);
    Favourite f;
    // The number is taken only after all checks, so refused requests use none up.
    f.dtno = s.nextDtno++;
    for (const auto& [key, value] : form)
      if (std::find(std::begin(kNotFields), std::end(kNotFields), key) == std::end(kNotFields)) f.fields[key] = value;
    // One call to Now for both dates: a favourite that was never changed has equal ones.
    f.regdt = f.lstupdt = Now();
    s.favourites[f.dtno] = f;
    return Reply(200, V4(cgi, kMyBoxOk).body + std::to_string(f.dtno) + kEsc);
  }
  if (tag == "UpdateIcon") {
    // A missing number converts to 0, which finds nothing because numbering starts at 1.
    const auto it = s.favourites.find(std::atoi(Get(form, "dtno").c_str()));
    if (it == s.favourites.end()) return V4(cgi, kMyBoxNotFound);
    if (!has("lstupdt")) return V4(cgi, kMyBoxBadRequest);
    // The caller must quote the stamp of the state it knows. If someone else changed the favourite
    // meanwhile, the stamps differ and the update is refused instead of overwriting that change.
    if (Get(form, "lstupdt") != it->second.lstupdt) return V4(cgi, kMyBoxStale);
    if (has("fid") && !s.FolderKnown(Get(form, "fid"))) return V4(cgi, kMyBoxFolderNotFound);
    if (refuseMoves_ && has("fid") && Get(form, "fid") != Get(it->second.fields, "fid")) return V4(cgi, kMyBoxMoveRefused);
    // Fields not sent keep their values, while a field sent empty is overwritten with the empty
    // text.
    for (const auto& [key, value] : form)
      if (std::find(std::begin(kNotFields), std::end(kNotFields), key) == std::end(kNotFields)) it->second.fields[key] = value;
    // Passing the old stamp guarantees a different new one, so a second update quoting the old
    // stamp is refused as stale.
    it->second.lstupdt = Now(it->second.lstupdt);
    return V4(cgi, kMyBoxOk);
  }
  if (tag == "DeleteIcon") {
    std::size_t removed = 0;
    for (const std::string& n : SplitCommas(Get(form, "dtno"))) removed += s.favourites.erase(std::atoi(n.c_str()));
    // One removed favourite is enough for OK; numbers not found in the list are ignored.
    return V4(cgi, removed > 0 ? kMyBoxOk : kMyBoxNotFound);
  }
  if (tag == "SrchMF") {
    if (!has("pfid")) return V4(cgi, kMyBoxBadRequest);
    std::vector<std::string> records;
    // Lists the direct sub-folders only, and both counts likewise leave out deeper levels. An
    // unknown parent gives an empty list and no error.
    for (const auto& entry : s.folders) {
      const Folder& folder = entry.second;
      if (folder.pfid != Get(form, "pfid")) continue;
      const auto children =
          std::count_if(s.folders.begin(), s.folders.end(), [&](const auto& e) { return e.second.pfid == folder.fid; });
      const auto favourites = std::count_if(s.favourites.begin(), s.favourites.end(),
                                            [&](const auto& e) { return Get(e.second.fields, "fid") == folder.fid; });
      records.push_back(Record({folder.fid, folder.title, folder.lstupdt, std::to_string(favourites), std::to_string(children)}));
    }
    return V4(cgi, kMyBoxOk, records.size(), records);
  }
  if (tag == "AddMF") {
    if (!has("title") || !has("pfid")) return V4(cgi, kMyBoxBadRequest);
    if (!s.FolderKnown(Get(form, "pfid"))) return V4(cgi, kMyBoxFolderNotFound);
    // The limit counts all folders of the user at every level, not just those in this parent.
    if (static_cast<int>(s.folders.size()) >= folderLimit_) return V4(cgi, kMyBoxFolderLimit);
    // The large base sets these ids apart from the root's: the first folder gets the base plus 1.
    const std::string fid = std::to_string(100000000000000000L + s.nextFolder++);
    s.folders[fid] = Folder{fid, Get(form, "title"), Get(form, "pfid"), Now()};
    return Reply(200, V4(cgi, kMyBoxOk).body + fid + kEsc);
  }
  if (tag == "UpdateMF") {
    const auto it = s.folders.find(Get(form, "fid"));
    if (it == s.folders.end()) return V4(cgi, kMyBoxFolderNotFound);
    if (!has("lstupdt")) return V4(cgi, kMyBoxBadRequest);
    if (Get(form, "lstupdt") != it->second.lstupdt) return V4(cgi, kMyBoxFolderStale);
    if (has("pfid") && !s.FolderKnown(Get(form, "pfid"))) return V4(cgi, kMyBoxFolderNotFound);
    // Walks from the new parent up to the root and refuses if it meets the folder itself: with C
    // in B and B in A, moving A into C passes C, B, A. The lookup always succeeds, because the
    // parent was checked above and deleting a folder takes its sub-tree along.
    for (std::string p = Get(form, "pfid"); has("pfid") && p != kTop; p = s.folders.at(p).pfid)
      if (p == it->first) return V4(cgi, kMyBoxIntoOwnTree);  // into itself or its own sub-tree
    // Any request naming a parent is refused here, even the present one, whereas UpdateIcon
    // refuses only a folder that differs.
    if (refuseMoves_ && has("pfid")) return V4(cgi, kMyBoxMoveRefused);
    if (has("title")) it->second.title = Get(form, "title");
    if (has("pfid")) it->second.pfid = Get(form, "pfid");
    it->second.lstupdt = Now(it->second.lstupdt);
    return V4(cgi, kMyBoxOk);
  }
  if (tag == "DeleteMF") {
    // The root folder is not in the map, so a request to delete it ends here as not found.
    if (s.folders.count(Get(form, "fid")) == 0) return V4(cgi, kMyBoxFolderNotFound);
    s.DeleteFolder(Get(form, "fid"));
    return V4(cgi, kMyBoxOk);
  }
  // The same comparison as in AddMF, so a program can ask beforehand whether one more folder would
  // fit.
  if (tag == "CheckMF") return V4(cgi, static_cast<int>(s.folders.size()) < folderLimit_ ? kMyBoxOk : kMyBoxFolderLimit);
  if (tag == "BoxAllGenre") {
    std::vector<std::string> records;
    for (const Genre& g : s.genres) {
      // Each genre is followed directly by its sub-genres. Both kinds of record have five fields:
      // the genre's ends with its number of sub-genres, the sub-genre's carries its own code
      // second and repeats the genre's mark.
      records.push_back(Record({g.code, std::string(g.name), g.mark, "", std::to_string(g.subs.size())}));
      for (const SubGenre& sub : g.subs) records.push_back(Record({g.code, sub.code, std::string(sub.name), g.mark, ""}));
    }
    // Put together by hand because V4 would count the sub-genre records as well.
    std::string body = cgi + kBel + kMyBoxOk + kBel + std::to_string(s.genres.size()) + kBel +
                       std::to_string(s.genres.size()) + kEsc;  // the count counts genres only
    for (const std::string& r : records) body += r + kEsc;
    return Reply(200, body);
  }
  // synchrochk: "n,id,date,..." for favourites and folders, then the genre
  // list's date (the favourites' and folders' own dates tell their changes).
  std::string favourites = std::to_string(s.favourites.size()), folders = std::to_string(s.folders.size());
  // Compared as text, so an empty genre date is sent as the all-zero date and the field is never
  // blank.
  const std::string stamp = std::max<std::string>(kNoDate, s.genreDate);
  // The text starts with the count, so favourites 1 and 4 give "2,1,", the date of 1, ",4," and
  // the date of 4. With none it is just "0".
  for (const auto& [dtno, f] : s.favourites) favourites += "," + std::to_string(dtno) + "," + f.lstupdt;
  for (const auto& [fid, folder] : s.folders) folders += "," + fid + "," + folder.lstupdt;
  return Reply(200, V4(cgi, kMyBoxOk).body + favourites + kEsc + folders + kEsc + stamp + kEsc);
}

}  // namespace testservice
