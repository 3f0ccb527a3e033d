// The group CGIs of the local test service: v4 answers for the group,
// object, position and information clients.
//
// Routes: POST /cgi-bin/<tag>.cgi for the tags the group clients use
// (SrchGB, AddGBox, UpdateGBox, DeleteGBox, UserSrch, UsrSrchGrBox,
// AddUser, DeleteUser, UpdateUser, UpdateTime, DeleteObject, SrchRegGB,
// SrchObject, AddMyLoc, SrchAnnounce, SrchNews). Forms are percent-decoded
// ("+" is a space). cid and sid must be the options' ids and aid the
// options' session (any aid when that is empty), else the code is
// kGroupAuthFailed. Each answer carries the CGI name its client expects.
// - AddGBox keeps a group (the decoded grnm and cmt, an 18-character id,
//   the caller as owner) and answers its id; grnm missing: kGroupMissing.
// - SrchGB answers the kept groups, one 18-field record each.
// - UpdateGBox renames a kept group when lstupdt is its current one (else
//   kGroupStale) and gives it a new lstupdt; DeleteGBox removes one. An
//   unknown gid gives kGroupUnknown.
// - UserSrch finds the users given by AddUser whose id (uid) or mail
//   address (mailto) equals the text; UsrSrchGrBox answers the members of a
//   group; AddUser invites the listed user ids (comma-separated uqid) into
//   a group, DeleteUser removes them (each unknown id: kGroupUnknown).
// - Every other CGI answers success with no records.
// With accounts (AddAccount), the service keeps per account: the groups
// the account belongs to with each member's role and status, the
// invitations and the published positions. The caller is the account of
// the form's aid (an unknown aid: kGroupAuthFailed), and:
// - AddGBox makes the caller the owner (role A, status 30);
// - SrchGB answers the caller's groups with his status 10 or 30 (join=1),
//   owners with the flags "11111111", members "00001100";
// - DeleteGBox by a member who is not the owner: kGroupNotOwner;
// - UserSrch finds accounts by uid or by mailto; UsrSrchGrBox answers the
//   members of a group (owner first); AddUser invites the accounts of
//   uqid (comma-separated) with status 10; DeleteUser removes members;
//   UpdateUser sets the caller's status (ustat), 31 also drops his position;
// - AddMyLoc keeps the caller's position (lon, lat, cmt) in each group of
//   gid (comma-separated) he belongs to (and hands it to the options'
//   positionPublished); SrchObject answers the positions
//   of a group; SrchRegGB the ids of the groups that hold the caller's
//   position; DeleteObject drops the caller's position in gid.
//   SrchAnnounce and SrchNews answer success with no records.
// Stamps (a group's lstupdt, the time of a published position) come from
// a fixed clock that starts at 2024-01-01 00:00:00 and moves one second
// per change, or (UseRealClock, the demo's) from the local time, a
// record's new stamp always differing from its last.
// SetAnswer replaces the answer of one tag with the test's own text.
// With KeepIn the accounts, their groups, members and positions outlive the
// service in a file (tests/service/kept_data.h).
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/service/account_service.h"
#include "tests/service/kept_data.h"
#include "tests/service/test_service.h"

namespace testservice {

inline constexpr char kGroupAuthFailed[] = "03010001";
inline constexpr char kGroupMissing[] = "03020001";
inline constexpr char kGroupStale[] = "03030004";
inline constexpr char kGroupUnknown[] = "03040009";
inline constexpr char kGroupNotOwner[] = "03050002";

// A v4 answer: cgi BEL code BEL total BEL count ESC, then each record (its
// fields joined by BEL) followed by ESC. count is the number of records.
std::string V4Text(std::string_view cgi, std::string_view code, int total,
                   const std::vector<std::vector<std::string>>& records);

struct GroupOptions {
  ServiceIds ids{"00010", "00010"};
  std::string aid;  // the one session accepted; "" accepts any
  // When set, the caller is the account of the user an aid gives, made
  // when there is none yet (name: the user id, mail: "<user>@example.jp");
  // other aids fail.
  std::function<std::optional<std::string>(const std::string& aid)> userOf;
  // The own position an account published (AddMyLoc with accounts): the
  // favourites service keeps it as the account's own-position favourite,
  // as the program looks it up (MyBoxService::PublishOwnPosition).
  std::function<void(const std::string& user, int lon, int lat, const std::string& title, const std::string& message)>
      positionPublished;
};

class GroupService {
 public:
  // Installs the routes on service, which must be started.
  GroupService(TestService& service, GroupOptions options = {});

  static std::string PathOf(std::string_view tag) { return "/cgi-bin/" + std::string(tag) + ".cgi"; }
  // The stamps from the local time instead of the fixed clock.
  void UseRealClock();
  // The answer of tag from now on (nullopt: the normal one again).
  void SetAnswer(std::string_view tag, std::optional<std::string> text);
  // A user that UserSrch can find.
  void AddUser(std::string uqid, std::string name, std::string mail);
  // The user ids of a group's members, in the order they were added.
  std::vector<std::string> MemberIds(const std::string& gid) const;
  // An account of the service: the session id its requests carry, its
  // user id, name and mail address.
  void AddAccount(std::string aid, std::string userId, std::string name, std::string mail);
  // The user ids of a group's members with their status, owner first
  // (empty for an unknown group).
  std::vector<std::pair<std::string, int>> Members(std::string_view gid) const;
  int GroupCount() const;
  // A member of a group made by AddJoinedGroup: an account (AddAccount)
  // that has joined, with the position he published, if any.
  struct JoinedMember {
    std::string userId;
    bool positioned = false;
    int lon = 0, lat = 0;  // milliseconds of arc
    std::string message;
  };
  // Keeps a group of the account `owner` (role A, status 30) that the
  // members have joined (status 30), as if each had accepted an invitation
  // and published his position: a service's other users for a demo.
  void AddJoinedGroup(const std::string& owner, std::string name, std::string comment,
                      const std::vector<JoinedMember>& members);
  // Takes the accounts' data from the file (when it exists) and writes it
  // there after every change from now on.
  void KeepIn(std::string path);

 private:
  struct Account {
    std::string aid, userId, name, mail;
  };
  struct Member {
    std::string userId;
    char role = 'U';
    int status = 10;
    bool positioned = false;
    int lon = 0, lat = 0;
    std::string message, time;
  };
  struct Group {
    std::string gid, name, comment, lstupdt;
    std::vector<Member> members;
  };
  Reply Answer(const std::string& tag, const std::string& cgi, const RecordedRequest& request);
  // The stamp of a change (counted in issued_) of a record whose last
  // stamp was previous. Under mutex_.
  std::string NewStamp(const std::string& previous = {});
  struct User {
    std::string uqid, name, mail;
  };
  struct Outcome {
    std::string code;
    std::vector<std::vector<std::string>> records;
  };
  // The user search and member CGIs; nullopt for other tags. Under mutex_.
  std::optional<Outcome> MemberAnswer(const std::string& tag, const std::string& form);
  Reply AccountAnswer(const std::string& tag, const std::string& cgi, const std::string& form,
                      const Account& caller);
  const Account* AccountOf(std::string_view userId) const;
  // The kept file's records of the accounts' data, and the data from them.
  // Under mutex_.
  std::vector<KeptRecord> KeptRecordsLocked() const;
  void LoadLocked(const std::vector<KeptRecord>& records);

  GroupOptions options_;
  mutable std::mutex mutex_;  // guards the values below
  std::map<std::string, std::string> answers_;
  std::vector<Group> groups_;
  std::vector<Account> accounts_;
  int issued_ = 0;
  bool realClock_ = false;
  std::vector<User> users_;
  std::map<std::string, std::vector<User>> members_;  // by group id
  KeptFile kept_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice
