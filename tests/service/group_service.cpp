/*
 * Answers a set of group CGIs from in-memory state behind one mutex. Each route's handler calls
 * Answer, which looks for a replacement text, checks the ids and the session, and then goes one of
 * two ways: AccountAnswer when there are accounts or a userOf callback, else the simpler group
 * code with MemberAnswer. The two ways keep members apart, in Group::members and in members_.
 * NewStamp counts changes in issued_, which also numbers new groups. After the answer the handler
 * writes the accounts' data to the kept file, from which KeepIn loads it.
 */
#include "tests/service/group_service.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <cstdio>
#include <cstdlib>

namespace testservice {

namespace {

constexpr char kSuccess[] = "03000000";

struct Cgi {
  const char* tag;
  const char* name;
};
// The tag makes the route's path and picks the branch that answers; the name is the first field of
// the reply. A new row gets its route at once, but without a branch of its own it ends in the
// empty success that closes Answer or AccountAnswer.
constexpr Cgi kCgis[] = {
    {"SrchGB", "v4grbox"},         {"AddGBox", "v4gadd"},         {"UpdateGBox", "v4gupd"},
    {"DeleteGBox", "v4gdel"},      {"UserSrch", "v4usersrch"},    {"UsrSrchGrBox", "v4gusersrch"},
    {"AddUser", "v4guseradd"},     {"DeleteUser", "v4guserdel"},  {"UpdateUser", "v4gustatupd"},
    {"UpdateTime", "v4gsldtupd"},  {"DeleteObject", "v4godel"},   {"SrchRegGB", "v4goreggb"},
    {"SrchObject", "v4gosrch"},    {"AddMyLoc", "v4locreg"},      {"SrchAnnounce", "v4annsrch"},
    {"SrchNews", "v4newssrch"},
};

// The fixed clock's stamp of the n-th change: one second per change from
// 2024-01-01 00:00:00.
std::string Stamp(int n) {
  char text[24];
  // For n = 90061 this gives day 2 and 01:01:01, so "2024-01-02-01-01-01". The day wraps after 28,
  // which keeps it a valid January date; n = 2419200 has the same stamp as n = 0.
  std::snprintf(text, sizeof text, "2024-01-%02d-%02d-%02d-%02d", 1 + n / 86400 % 28, n / 3600 % 24, n / 60 % 60,
                n % 60);
  return text;
}

// The pieces of a comma-separated text, empty ones left out.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further comma find gives npos; the clamp to the text's size makes the last piece
    // end there and lets start pass the size, which ends the loop. "a,,b" gives "a" and "b".
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

}  // namespace

// One record with the single field "x" for v4gadd gives: v4gadd BEL 03000000 BEL 1 BEL 1 ESC x
// ESC. Fields are not escaped, so a BEL or ESC inside one would read as a separator.
std::string V4Text(std::string_view cgi, std::string_view code, int total,
                   const std::vector<std::vector<std::string>>& records) {
  std::string text = std::string(cgi) + '\x07' + std::string(code) + '\x07' + std::to_string(total) + '\x07' +
                     std::to_string(records.size()) + '\x1b';
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) text += (i > 0 ? "\x07" : "") + record[i];
    text += '\x1b';
  }
  return text;
}

GroupService::GroupService(TestService& service, GroupOptions options)
    : options_(std::move(options)), routes_(service) {
  for (const Cgi& cgi : kCgis) {
    const std::string tag = cgi.tag, name = cgi.name;
    routes_.Add("POST", PathOf(tag), [this, tag, name](const RecordedRequest& r) {
      Reply reply = Answer(tag, name, r);
      // Answer has released mutex_ by now, which it must, as a std::mutex cannot be locked twice
      // by one thread. The write follows requests that changed nothing too; KeptFile::Write skips
      // a text it has already written. A failed write is only reported, and the reply still goes
      // out.
      std::lock_guard lock(mutex_);
      if (kept_.IsSet() && !kept_.Write(KeptRecordsLocked())) std::fprintf(stderr, "cannot keep the groups\n");
      return reply;
    });
  }
}

void GroupService::UseRealClock() {
  std::lock_guard lock(mutex_);
  realClock_ = true;
}

// The change is counted with either clock, because group ids are made from issued_. The fixed
// clock can ignore previous: the raised count by itself moves the stamp on by a second.
std::string GroupService::NewStamp(const std::string& previous) {
  ++issued_;
  if (!realClock_) return Stamp(issued_);
  // The local time; a record changed again within the second of its last
  // stamp waits for the next second, so that its stamp changes.
  for (;;) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (text != previous) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Answer looks here before it checks the ids and the session, so the text also goes to callers
// that would fail them, and a request answered this way changes no group, member or position.
void GroupService::SetAnswer(std::string_view tag, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  if (text) answers_[std::string(tag)] = *text;
  else answers_.erase(std::string(tag));
}

Reply GroupService::Answer(const std::string& tag, const std::string& cgi, const RecordedRequest& request) {
  const std::string& form = request.body;
  std::lock_guard lock(mutex_);
  if (const auto it = answers_.find(tag); it != answers_.end()) return Reply(200, it->second);
  const auto reply = [&](std::string_view code, std::vector<std::vector<std::string>> records = {}) {
    return Reply(200, V4Text(cgi, code, static_cast<int>(records.size()), records));
  };
  const auto aid = FormValue(form, "aid");
  // A missing cid or sid is an empty optional and differs from the expected id, so it fails too.
  // An aid must be present even when options_.aid is empty and any value will do.
  if (FormValue(form, "cid") != options_.ids.cid || FormValue(form, "sid") != options_.ids.sid || !aid ||
      (!options_.aid.empty() && *aid != options_.aid))
    return reply(kGroupAuthFailed);
  if (!accounts_.empty() || options_.userOf) {
    auto caller = accounts_.end();
    // The callback runs while mutex_ is held, so it must not call back into this service's locking
    // methods. When it gives no user, caller stays at the end and the request fails below.
    if (options_.userOf) {
      // The session's user is the account, whichever session (a kept
      // account's session of an earlier run is no longer its).
      if (const auto user = options_.userOf(*aid)) {
        caller = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.userId == *user; });
        if (caller == accounts_.end()) {
          accounts_.push_back(Account{*aid, *user, *user, *user + "@example.jp"});
          // push_back may move the accounts and invalidates caller, so the iterator is taken again
          // from the new end.
          caller = accounts_.end() - 1;
        }
        caller->aid = *aid;
      }
    } else {
      caller = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.aid == *aid; });
    }
    if (caller == accounts_.end()) return reply(kGroupAuthFailed);
    return AccountAnswer(tag, cgi, form, *caller);
  }

  const auto gid = FormValue(form, "gid");
  const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return gid == g.gid; });
  if (tag == "AddGBox") {
    const auto name = FormValue(form, "grnm");
    if (!name) return reply(kGroupMissing);
    char id[24];
    // The id uses the count that NewStamp is about to reach, so id and stamp belong together: the
    // first group is G00000000000000001 with the stamp 2024-01-01-00-00-01. Take the id before
    // calling NewStamp.
    std::snprintf(id, sizeof id, "G%017d", issued_ + 1);
    groups_.push_back(Group{id, *name, FormValue(form, "cmt").value_or(""), NewStamp()});
    return reply(kSuccess, {{id}});
  }
  if (tag == "SrchGB") {
    std::vector<std::vector<std::string>> records;
    for (const Group& g : groups_)
      records.push_back({g.gid, g.name, g.comment, "1", "", "", "0", "0", "0", Stamp(0), g.lstupdt, "0", "", "", "30",
                         "A", Stamp(0), "11111111"});
    return reply(kSuccess, std::move(records));
  }
  if (tag == "UpdateGBox" || tag == "DeleteGBox") {
    if (group == groups_.end()) return reply(kGroupUnknown);
    if (tag == "DeleteGBox") {
      groups_.erase(group);
      return reply(kSuccess);
    }
    // A client must send the stamp it last saw. After an update made with 2024-01-01-00-00-01 the
    // group carries a newer stamp, and a second update with the old one is refused. A missing
    // lstupdt counts as stale; a missing grnm or cmt keeps the old value.
    if (FormValue(form, "lstupdt") != group->lstupdt) return reply(kGroupStale);
    if (const auto name = FormValue(form, "grnm")) group->name = *name;
    if (const auto comment = FormValue(form, "cmt")) group->comment = *comment;
    group->lstupdt = NewStamp(group->lstupdt);
    return reply(kSuccess);
  }
  if (auto outcome = MemberAnswer(tag, form)) return reply(outcome->code, std::move(outcome->records));
  return reply(kSuccess);
}

void GroupService::AddUser(std::string uqid, std::string name, std::string mail) {
  std::lock_guard lock(mutex_);
  users_.push_back(User{std::move(uqid), std::move(name), std::move(mail)});
}

// Reads members_, which only MemberAnswer fills. Members of groups handled by AccountAnswer are in
// Group::members and are found with Members instead.
std::vector<std::string> GroupService::MemberIds(const std::string& gid) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  if (const auto it = members_.find(gid); it != members_.end())
    for (const User& u : it->second) ids.push_back(u.uqid);
  return ids;
}

std::optional<GroupService::Outcome> GroupService::MemberAnswer(const std::string& tag, const std::string& form) {
  if (tag == "UserSrch") {
    const auto uid = FormValue(form, "uid");
    const auto mail = FormValue(form, "mailto");
    Outcome found{kSuccess, {}};
    for (const User& u : users_)
      if ((uid && *uid == u.uqid) || (mail && *mail == u.mail)) found.records.push_back({u.uqid, u.name, "0"});
    return found;
  }
  if (tag != "UsrSrchGrBox" && tag != "AddUser" && tag != "DeleteUser") return std::nullopt;
  const std::string gid = FormValue(form, "gid").value_or("");
  if (std::none_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.gid == gid; }))
    return Outcome{kGroupUnknown, {}};
  // operator[] makes the entry on first use; the check above has already turned away unknown group
  // ids, so those leave no empty lists behind.
  std::vector<User>& members = members_[gid];
  if (tag == "UsrSrchGrBox") {
    Outcome list{kSuccess, {}};
    for (const User& u : members) list.records.push_back({u.uqid, u.name, "U", "10", Stamp(0), "0", "11"});
    return list;
  }
  std::vector<std::string> ids;
  const std::string text = FormValue(form, "uqid").value_or("");
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) ids.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  const auto find = [&](std::vector<User>& list, const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const User& u) { return u.uqid == id; });
  };
  // All ids are checked before the first change, so a bad one leaves the group as it was: adding
  // "b,x" with x unknown adds neither. DeleteUser also needs each id to be a member now.
  for (const std::string& id : ids) {
    const auto user = find(users_, id);
    if (user == users_.end() || (tag == "DeleteUser" && find(members, id) == members.end()))
      return Outcome{kGroupUnknown, {}};
  }
  for (const std::string& id : ids) {
    // An id that is already a member is passed over, so inviting it again, or twice in one
    // request, leaves one entry.
    if (tag == "AddUser" && find(members, id) == members.end()) members.push_back(*find(users_, id));
    if (tag == "DeleteUser") members.erase(find(members, id));
  }
  return Outcome{kSuccess, {}};
}

void GroupService::AddAccount(std::string aid, std::string userId, std::string name, std::string mail) {
  std::lock_guard lock(mutex_);
  accounts_.push_back(Account{std::move(aid), std::move(userId), std::move(name), std::move(mail)});
}

// The owner comes first because AddGBox and AddJoinedGroup push him first and DeleteUser never
// removes role A. Groups made without accounts have no entries here.
std::vector<std::pair<std::string, int>> GroupService::Members(std::string_view gid) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, int>> out;
  for (const Group& g : groups_)
    if (g.gid == gid)
      for (const Member& m : g.members) out.emplace_back(m.userId, m.status);
  return out;
}

// Loaded accounts and groups are appended to those in memory, while issued_ is replaced by the
// file's count. Call it before any group is made, or ids may repeat. The write at once puts the
// current state in the file without waiting for a request.
void GroupService::KeepIn(std::string path) {
  std::lock_guard lock(mutex_);
  kept_ = KeptFile(std::move(path));
  LoadLocked(kept_.Read());
  kept_.Write(KeptRecordsLocked());
}

// Each group is followed directly by its members, an order LoadLocked depends on. The users_ and
// members_ of the way without accounts, the replacement answers and the choice of clock are not
// kept.
std::vector<KeptRecord> GroupService::KeptRecordsLocked() const {
  std::vector<KeptRecord> records{{"issued", std::to_string(issued_)}};
  for (const Account& a : accounts_) records.push_back({"account", a.aid, a.userId, a.name, a.mail});
  for (const Group& g : groups_) {
    records.push_back({"group", g.gid, g.name, g.comment, g.lstupdt});
    for (const Member& m : g.members)
      records.push_back({"member", g.gid, m.userId, std::string(1, m.role), std::to_string(m.status),
                         m.positioned ? "1" : "0", std::to_string(m.lon), std::to_string(m.lat), m.message, m.time});
  }
  return records;
}

// Records of another kind or field count are skipped. A member is taken only when its group id is
// that of the last group loaded, so one whose group record was skipped is dropped instead of
// landing in the group before.
void GroupService::LoadLocked(const std::vector<KeptRecord>& records) {
  for (const KeptRecord& r : records) {
    if (r[0] == "issued" && r.size() == 2) {
      issued_ = std::atoi(r[1].c_str());
    } else if (r[0] == "account" && r.size() == 5) {
      accounts_.push_back(Account{r[1], r[2], r[3], r[4]});
    } else if (r[0] == "group" && r.size() == 5) {
      groups_.push_back(Group{r[1], r[2], r[3], r[4], {}});
    } else if (r[0] == "member" && r.size() == 10 && !groups_.empty() && groups_.back().gid == r[1] && !r[3].empty()) {
      groups_.back().members.push_back(Member{r[2], r[3][0], std::atoi(r[4].c_str()), r[5] == "1",
                                              std::atoi(r[6].c_str()), std::atoi(r[7].c_str()), r[8], r[9]});
    }
  }
}

// Each published position takes a stamp of its own. On a new service, a group with two positioned
// members gets id number 1, its own stamp at second 1 and positions at seconds 2 and 3; the next
// group is then number 4.
void GroupService::AddJoinedGroup(const std::string& owner, std::string name, std::string comment,
                                  const std::vector<JoinedMember>& members) {
  std::lock_guard lock(mutex_);
  char id[24];
  std::snprintf(id, sizeof id, "G%017d", issued_ + 1);
  Group g{id, std::move(name), std::move(comment), NewStamp(), {}};
  g.members.push_back(Member{owner, 'A', 30});
  for (const JoinedMember& m : members) {
    g.members.push_back(Member{m.userId, 'U', 30, m.positioned, m.lon, m.lat, m.message,
                               m.positioned ? NewStamp() : std::string()});
  }
  groups_.push_back(std::move(g));
  // No request handler runs for this call, so it writes the kept file itself.
  kept_.Write(KeptRecordsLocked());
}

int GroupService::GroupCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(groups_.size());
}

// The pointer goes into accounts_ and holds only until an account is added; the caller must hold
// mutex_. Member lists fall back to the user id when this gives null.
const GroupService::Account* GroupService::AccountOf(std::string_view userId) const {
  for (const Account& a : accounts_)
    if (a.userId == userId) return &a;
  return nullptr;
}

Reply GroupService::AccountAnswer(const std::string& tag, const std::string& cgi, const std::string& form,
                                  const Account& caller) {
  const auto reply = [&](std::string_view code, std::vector<std::vector<std::string>> records = {}) {
    return Reply(200, V4Text(cgi, code, static_cast<int>(records.size()), records));
  };
  const std::string gid = FormValue(form, "gid").value_or("");
  // Finds the caller's own entry in a group. The pointer goes into g.members, so adding or
  // removing members there makes it invalid.
  const auto memberOf = [&](Group& g) -> Member* {
    for (Member& m : g.members)
      if (m.userId == caller.userId) return &m;
    return nullptr;
  };
  const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.gid == gid; });

  // The information CGIs name no group: no announcements and no news.
  if (tag == "SrchAnnounce" || tag == "SrchNews") return reply(kSuccess);
  if (tag == "AddGBox") {
    const auto name = FormValue(form, "grnm");
    if (!name) return reply(kGroupMissing);
    char id[24];
    std::snprintf(id, sizeof id, "G%017d", issued_ + 1);
    Group g{id, *name, FormValue(form, "cmt").value_or(""), NewStamp(), {}};
    g.members.push_back(Member{caller.userId, 'A', 30});
    groups_.push_back(std::move(g));
    return reply(kSuccess, {{id}});
  }
  if (tag == "SrchGB") {
    std::vector<std::vector<std::string>> records;
    for (Group& g : groups_) {
      const Member* m = memberOf(g);
      // Only invited (10) and joined (30) groups are listed. A member who set his status to 31
      // stays in the group's list, but the group is left out of his answer.
      if (m == nullptr || (m->status != 10 && m->status != 30)) continue;
      const bool owner = m->role == 'A';
      records.push_back({g.gid, g.name, g.comment, "1", "", "", "0", "0", "0", Stamp(0), g.lstupdt, "0", "", "",
                         std::to_string(m->status), std::string(1, m->role), Stamp(0),
                         owner ? "11111111" : "00001100"});
    }
    return reply(kSuccess, std::move(records));
  }
  if (tag == "UserSrch") {
    const auto uid = FormValue(form, "uid");
    const auto mail = FormValue(form, "mailto");
    std::vector<std::vector<std::string>> records;
    for (const Account& a : accounts_)
      if ((uid && a.userId == *uid) || (mail && a.mail == *mail)) records.push_back({a.userId, a.name});
    return reply(kSuccess, std::move(records));
  }
  if (tag == "SrchRegGB") {
    std::vector<std::vector<std::string>> records;
    for (Group& g : groups_)
      if (const Member* m = memberOf(g); m != nullptr && m->positioned) records.push_back({g.gid});
    return reply(kSuccess, std::move(records));
  }
  if (tag == "AddMyLoc") {
    std::vector<std::vector<std::string>> records;
    for (const std::string& id : Pieces(gid)) {
      for (Group& g : groups_) {
        // Groups that are unknown, not the caller's or not joined are passed over without an
        // error. With gid "A,B" and only A joined, the answer is a success with one record for A;
        // with none joined it is kGroupUnknown.
        Member* m = g.gid == id ? memberOf(g) : nullptr;
        if (m == nullptr || m->status != 30) continue;
        m->positioned = true;
        m->lon = std::atoi(FormValue(form, "lon").value_or("0").c_str());
        m->lat = std::atoi(FormValue(form, "lat").value_or("0").c_str());
        m->message = FormValue(form, "cmt").value_or("");
        m->time = NewStamp(m->time);
        records.push_back({g.gid, "1"});
      }
    }
    const char* code = records.empty() ? kGroupUnknown : kSuccess;
    // Called once per request, not once per group, and only if some group took the position.
    // mutex_ is held here, so the callback must not call this service's locking methods.
    if (!records.empty() && options_.positionPublished)
      options_.positionPublished(caller.userId, std::atoi(FormValue(form, "lon").value_or("0").c_str()),
                                 std::atoi(FormValue(form, "lat").value_or("0").c_str()),
                                 FormValue(form, "title").value_or(""), FormValue(form, "cmt").value_or(""));
    return reply(code, std::move(records));
  }
  // The tags above need no single group: AddMyLoc, for one, reads gid as a list. From here on gid
  // must name one group of the caller, and an outsider gets the same code as for a group that does
  // not exist.
  if (group == groups_.end()) return reply(kGroupUnknown);
  Member* self = memberOf(*group);
  if (self == nullptr) return reply(kGroupUnknown);
  if (tag == "DeleteGBox") {
    if (self->role != 'A') return reply(kGroupNotOwner);
    // Members and positions live inside the group and go with it. group and self are invalid after
    // this, hence the return.
    groups_.erase(group);
    return reply(kSuccess);
  }
  if (tag == "UpdateGBox") {
    if (self->role != 'A') return reply(kGroupNotOwner);
    if (FormValue(form, "lstupdt") != group->lstupdt) return reply(kGroupStale);
    if (const auto name = FormValue(form, "grnm")) group->name = *name;
    if (const auto comment = FormValue(form, "cmt")) group->comment = *comment;
    group->lstupdt = NewStamp(group->lstupdt);
    return reply(kSuccess);
  }
  if (tag == "UsrSrchGrBox") {
    std::vector<std::vector<std::string>> records;
    for (const Member& m : group->members) {
      const Account* a = AccountOf(m.userId);
      records.push_back({m.userId, a != nullptr ? a->name : m.userId, std::string(1, m.role),
                         std::to_string(m.status), Stamp(0), "0", m.role == 'A' ? "00" : "10"});
    }
    return reply(kSuccess, std::move(records));
  }
  if (tag == "AddUser" || tag == "DeleteUser") {
    if (self->role != 'A') return reply(kGroupNotOwner);
    // Unlike MemberAnswer, this passes over ids it cannot use and still answers success: "b,x"
    // with no account x invites only b. Each turn searches afresh, because adding or erasing
    // invalidates iterators, and self with them; the role is therefore checked before the loop.
    // The group's lstupdt does not change.
    for (const std::string& user : Pieces(FormValue(form, "uqid").value_or(""))) {
      const auto it = std::find_if(group->members.begin(), group->members.end(),
                                   [&](const Member& m) { return m.userId == user; });
      if (tag == "AddUser" && it == group->members.end() && AccountOf(user) != nullptr)
        group->members.push_back(Member{user, 'U', 10});
      if (tag == "DeleteUser" && it != group->members.end() && it->role != 'A') group->members.erase(it);
    }
    return reply(kSuccess);
  }
  if (tag == "UpdateUser") {
    // A missing ustat reads as 0. Any status but 30 hides the position, so that SrchObject shows
    // joined members only.
    self->status = std::atoi(FormValue(form, "ustat").value_or("0").c_str());
    if (self->status != 30) self->positioned = false;
    return reply(kSuccess);
  }
  if (tag == "SrchObject") {
    std::vector<std::vector<std::string>> records;
    for (const Member& m : group->members) {
      if (!m.positioned) continue;
      const Account* a = AccountOf(m.userId);
      // Latitude goes before longitude here, the reverse of the order in Member and in the kept
      // file.
      records.push_back({m.userId, a != nullptr ? a->name : m.userId, "1", Stamp(0), Stamp(0), "0", "", m.userId,
                         "A1000", "", "", std::to_string(m.lat), std::to_string(m.lon), m.message, "", m.time});
    }
    return reply(kSuccess, std::move(records));
  }
  if (tag == "DeleteObject") {
    // Only the flag is cleared. The old time stays, so with the real clock the next AddMyLoc still
    // gets a stamp that differs from it.
    self->positioned = false;
    return reply(kSuccess);
  }
  // Of the tags in kCgis only UpdateTime gets this far; it changes nothing, but its gid must be a
  // group of the caller.
  return reply(kSuccess);
}

}  // namespace testservice
