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
// SetAnswer replaces the answer of one tag with the test's own text.
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/service/account_service.h"
#include "tests/service/test_service.h"

namespace testservice {

inline constexpr char kGroupAuthFailed[] = "03010001";
inline constexpr char kGroupMissing[] = "03020001";
inline constexpr char kGroupStale[] = "03030004";
inline constexpr char kGroupUnknown[] = "03040009";

// A v4 answer: cgi BEL code BEL total BEL count ESC, then each record (its
// fields joined by BEL) followed by ESC. count is the number of records.
std::string V4Text(std::string_view cgi, std::string_view code, int total,
                   const std::vector<std::vector<std::string>>& records);

struct GroupOptions {
  ServiceIds ids{"00010", "00010"};
  std::string aid;  // the one session accepted; "" accepts any
};

class GroupService {
 public:
  // Installs the routes on service, which must be started.
  GroupService(TestService& service, GroupOptions options = {});

  static std::string PathOf(std::string_view tag) { return "/cgi-bin/" + std::string(tag) + ".cgi"; }
  // The answer of tag from now on (nullopt: the normal one again).
  void SetAnswer(std::string_view tag, std::optional<std::string> text);
  // A user that UserSrch can find.
  void AddUser(std::string uqid, std::string name, std::string mail);
  // The user ids of a group's members, in the order they were added.
  std::vector<std::string> MemberIds(const std::string& gid) const;

 private:
  struct Group {
    std::string gid, name, comment, lstupdt;
  };
  Reply Answer(const std::string& tag, const std::string& cgi, const RecordedRequest& request);
  struct User {
    std::string uqid, name, mail;
  };
  struct Outcome {
    std::string code;
    std::vector<std::vector<std::string>> records;
  };
  // The user search and member CGIs; nullopt for other tags. Under mutex_.
  std::optional<Outcome> MemberAnswer(const std::string& tag, const std::string& form);

  GroupOptions options_;
  mutable std::mutex mutex_;  // guards the values below
  std::map<std::string, std::string> answers_;
  std::vector<Group> groups_;
  int issued_ = 0;
  std::vector<User> users_;
  std::map<std::string, std::vector<User>> members_;  // by group id
};

}  // namespace testservice
