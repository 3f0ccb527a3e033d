// The group facade and its four clients against the local test service:
// request forms, refusals, answers, result codes and stops.
#include "app/service/group_box_manager.h"

#include <chrono>
#include <cstring>
#include <functional>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/group_service.h"

using namespace plat::literals;
using namespace std::chrono_literals;
using testservice::GroupService;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::V4Text;

namespace servicetest {
namespace {

// Drives the facade the way its window would: a call starts a request, the test pumps events until
// the window message arrives, then compares the recorded form, the message parameters and what the
// accessors return. The fixture gives a test one service, one window and one facade, so the order
// of calls inside a test matters, as later answers replace the code and total of the same client.
// Tests that need a request in flight hold the service's answers behind a gate. Result codes
// appear twice, as eight-digit text from GetResultCode and as a number in wParam, so "03000000" is
// posted as 3000000.
constexpr char kGroupAid[] = "A&1";
// The session fields that open a request body. The ampersand of kGroupAid has to arrive as %26,
// since a bare one would end the aid field and start a new key.
const std::string kPrefix = "cid=00010&sid=00010&aid=A%261";

class GroupTest : public ServiceClientTest {
 protected:
  // The base set-up comes first because settings_, accounts_ and window_ are used right after it.
  // The service table must be loaded before the facade is built on it, and the access values are
  // set last, so a test can start a request at once.
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    groups_ = std::make_unique<GroupService>(service_);
    manager_ = std::make_unique<CGroupBoxManager>(*table_, *settings_);
    ASSERT_EQ(manager_->SetAccessInfo(window_.Handle(), settings_->GetMyBoxCID(), settings_->GetMyBoxSID(), kGroupAid), 1);
  }
  // Takes things down in the reverse order: the facade goes first, while the routes and the table
  // its requests work with still exist.
  void TearDown() override {
    manager_.reset();
    groups_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  // Starts a request and waits for its message; the message's wParam.
  long Run(UINT msg, const std::function<int()>& start) {
    // Messages already received are counted before the start, so an earlier message of the same
    // kind can't satisfy the wait. The checks are EXPECT because the ASSERT macros need a function
    // that returns void.
    const std::size_t before = window_.Of(msg).size();
    EXPECT_EQ(start(), 1);
    EXPECT_TRUE(WaitFor(msg, before + 1));
    // The step through the signed LPARAM keeps the sign of a negative value before it is narrowed
    // to long.
    return static_cast<long>(static_cast<LPARAM>(window_.Of(msg).back().wParam));
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<GroupService> groups_;
  std::unique_ptr<CGroupBoxManager> manager_;
};

// The bodies are compared whole, so a key that is missing, added or moved fails the case. Null
// leaves a key out. An empty comment is still sent as "cmt=", while an empty name or date is left
// out. Optional numbers outside their range are dropped without refusing the call:
// SearchGroupBox(2, 1, 3, 10, 2, 5) sends no grtype for the 3, and paging values of 0 or -1 vanish
// too. Coordinates differ, as 0 is a real position and goes out as "lon=0".
TEST_F(GroupTest, EveryRequestSendsItsKeysInOrderWithEveryValueEncoded) {
  CGroupBoxManager& m = *manager_;
  struct Case {
    std::function<int()> start;
    const char* tag;
    std::string keys;
    UINT msg;
    // Tells apart requests that share a message: VornNetForPC_UpdateGroupBox carries 1 for a
    // changed group, 2 for a user status and 3 for the reference date.
    LPARAM lParam;
  };
  const Case cases[] = {
      {[&] { return m.SearchGroupBox(1, 2, 1, 0, 0, 0); }, "SrchGB", "&grtype=1&join=1&sort=2",
       VornNetForPC_SearchGroupBox, 1},
      {[&] { return m.SearchGroupBox(2, 1, 3, 10, 2, 5); }, "SrchGB", "&join=2&sort=1&lcnt=10&pgno=2&cmtsnum=5",
       VornNetForPC_SearchGroupBox, 1},
      {[&] { return m.AddGroupBox("Team A&B", 1, 2, "", nullptr, "2024-12-31"); }, "AddGBox",
       "&grnm=Team+A%26B&cmt=&enddt=2024-12-31&grtype=1&obj=1&copy=1&redist=2", VornNetForPC_AddGroupBox, 0},
      {[&] { return m.AddGroupBox("x", 2, 1, nullptr, "2024-01-01", ""); }, "AddGBox",
       "&grnm=x&startdt=2024-01-01&grtype=1&obj=1&copy=2&redist=1", VornNetForPC_AddGroupBox, 0},
      {[&] { return m.UpdateGroupBox("G1", "L 1", "", "c c", nullptr, nullptr, 0, 2, 3); }, "UpdateGBox",
       "&gid=G1&cmt=c+c&copy=2&lstupdt=L+1", VornNetForPC_UpdateGroupBox, 1},
      {[&] { return m.UpdateGroupBox("G1", "L", "名前"_sj, nullptr, "2024-01-01", "2024-02-01", 1, 1, 1); },
       "UpdateGBox", "&gid=G1&grnm=%96%BC%91O&begdt=2024-01-01&enddt=2024-02-01&obj=1&copy=1&redist=1&lstupdt=L",
       VornNetForPC_UpdateGroupBox, 1},
      {[&] { return m.DeleteGroupBox("G&1"); }, "DeleteGBox", "&gid=G%261", VornNetForPC_DeleteGroupBox, 0},
      {[&] { return m.SearchUser(1, "taro+1"); }, "UserSrch", "&uid=taro%2B1", VornNetForPC_SearchUser, 1},
      {[&] { return m.SearchUser(2, "a+b&c@example.jp"); }, "UserSrch", "&mailto=a%2Bb%26c%40example.jp",
       VornNetForPC_SearchUser, 1},
      {[&] { return m.SearchGroupBoxUser("G1", 2); }, "UsrSrchGrBox", "&gid=G1&ust=2", VornNetForPC_SearchUser, 2},
      {[&] { return m.AddGroupBoxUser("G1", "U1", 'A'); }, "AddUser", "&gid=G1&uqid=U1&ulank=A",
       VornNetForPC_AddUser, 0},
      {[&] { return m.DeleteGroupBoxUser("G1", "U1"); }, "DeleteUser", "&gid=G1&uqid=U1", VornNetForPC_DeleteUser,
       0},
      {[&] { return m.UpdateGroupBoxUserStatus("G1", 31, "2024-01-01-00-00-00"); }, "UpdateUser",
       "&gid=G1&ustat=31&lstupdt=2024-01-01-00-00-00", VornNetForPC_UpdateGroupBox, 2},
      {[&] { return m.UpdateGroupBoxRefDate("G1"); }, "UpdateTime", "&gid=G1", VornNetForPC_UpdateGroupBox, 3},
      {[&] { return m.CancelAddObject("G1", "U1", -5); }, "DeleteObject", "&gid=G1&uqid=U1&dtno=-5",
       VornNetForPC_CancelAddObject, 0},
      {[&] { return m.SearchRegGroupBox(7, 1, 2); }, "SrchRegGB", "&dtno=7&grtype=2&sort=1",
       VornNetForPC_SearchGroupBox, 4},
      {[&] { return m.SearchRegGroupBox(7, 2, 0); }, "SrchRegGB", "&dtno=7&sort=2", VornNetForPC_SearchGroupBox, 4},
      {[&] { return m.SearchObjectGroupBox("G1", 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0); },
       "SrchObject", "&gid=G1&ownflg=1&gnrcd=A1000&sort=1", VornNetForPC_SearchObject, 1},
      {[&] {
         // The two genre parts are joined, "A1100" and "99" giving A110099; a later case shows
         // that "99" without a first part sends no gnrcd. The keyword is encoded byte by byte from
         // Shift_JIS: the first character is the bytes 89 77, and 77 is the letter w, which needs
         // no escape, hence "%89w". The space becomes a plus sign.
         return m.SearchObjectGroupBox("G1", 2, 2, "A1100", "99", "駅 前"_sj, "2024-01-01", "2024-02-01", 20, 1, 3);
       },
       "SrchObject",
       "&gid=G1&ownflg=2&gnrcd=A110099&kwd=%89w+%91O&begregdt=2024-01-01&endregdt=2024-02-01&sort=2&lcnt=20&pgno=1"
       "&cmtsnum=3",
       VornNetForPC_SearchObject, 1},
      {[&] { return m.SearchObjectGroupBox("G1", 1, 2, "", "99", "", "", nullptr, -1, 0, 0); }, "SrchObject",
       "&gid=G1&ownflg=1&sort=2", VornNetForPC_SearchObject, 1},
      {[&] { return m.AddSelfLocation("G1", 503000000, 128000000, "1", "here & now", nullptr); }, "AddMyLoc",
       "&gid=G1&lon=503000000&lat=128000000&mkid=1&title=here+%26+now", VornNetForPC_SelfLocation, 1},
      {[&] { return m.AddSelfLocation("G1", 0, 0, "1", "t", ""); }, "AddMyLoc",
       "&gid=G1&lon=0&lat=0&mkid=1&title=t&cmt=", VornNetForPC_SelfLocation, 1},
      {[&] { return m.SearchAnnounce(); }, "SrchAnnounce", "", VornNetForPC_GroupBoxInfo, 1},
      {[&] { return m.SearchNews(); }, "SrchNews", "", VornNetForPC_GroupBoxInfo, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Drops any fixed answer for the tag. The posted result code isn't compared in this test, just
    // the message, its lParam and the form.
    groups_->SetAnswer(c.tag, std::nullopt);
    const std::size_t before = window_.Of(c.msg).size();
    ASSERT_EQ(c.start(), 1);
    ASSERT_TRUE(WaitFor(c.msg, before + 1));
    EXPECT_EQ(window_.Of(c.msg).back().lParam, c.lParam);
    // The last recorded request belongs to this case because the loop waits for its message before
    // the next case starts.
    const RecordedRequest request = service_.Requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, GroupService::PathOf(c.tag));
    EXPECT_EQ(request.body, kPrefix + c.keys);
  }
  const auto last = service_.Requests();
  // Index 8 is the mail address search, the ninth case, as a case sends exactly one request. A
  // case inserted before it shifts this index.
  EXPECT_EQ(testservice::FormValue(last[8].body, "mailto"), "a+b&c@example.jp");  // arrives as typed
}

// A refusal is a return value of 0 with no request and no message. The successful search at the
// start gives the list something to lose.
TEST_F(GroupTest, RefusedRequestsSendNothingButStillEmptyTheirList) {
  // The head announces 9 although two records follow, so the total can be told apart from the
  // number of records held.
  groups_->SetAnswer("SrchGB", V4Text("v4grbox", "03000000", 9, {{"G1", "one"}, {"G2", "two"}}));
  ASSERT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchGroupBox(1, 2, 1, 0, 0, 0); }), 3000000);
  ASSERT_EQ(manager_->GetTotalCount(1), 9);
  const std::size_t sent = service_.RequestCount();

  CGroupBoxManager& m = *manager_;
  // A call here has a required value that is null, empty or out of range, and that refuses the
  // whole request. Compare AddGroupBox, where a redist of 3 is refused, with UpdateGroupBox, where
  // the same 3 just leaves the key out. The rank must be a capital letter as well: 'A' is
  // accepted, 'u' is not.
  const std::function<int()> refused[] = {
      [&] { return m.SearchGroupBox(0, 2, 1, 0, 0, 0); },  // first: it empties the group list
      [&] { return m.SearchGroupBox(1, 3, 1, 0, 0, 0); },
      [&] { return m.AddGroupBox(nullptr, 1, 1, nullptr, nullptr, nullptr); },
      [&] { return m.AddGroupBox("", 1, 1, nullptr, nullptr, nullptr); },
      [&] { return m.AddGroupBox("n", 0, 1, nullptr, nullptr, nullptr); },
      [&] { return m.AddGroupBox("n", 1, 3, nullptr, nullptr, nullptr); },
      [&] { return m.UpdateGroupBox(nullptr, "L", "n", nullptr, nullptr, nullptr, 1, 1, 1); },
      [&] { return m.UpdateGroupBox("G1", "", "n", nullptr, nullptr, nullptr, 1, 1, 1); },
      [&] { return m.DeleteGroupBox(""); },
      [&] { return m.SearchUser(3, "taro"); },
      [&] { return m.SearchUser(1, ""); },
      [&] { return m.SearchGroupBoxUser("G1", 0); },
      [&] { return m.AddGroupBoxUser("G1", "U1", 'u'); },
      [&] { return m.AddGroupBoxUser("G1", nullptr, 'A'); },
      [&] { return m.DeleteGroupBoxUser("G1", nullptr); },
      [&] { return m.UpdateGroupBoxUserStatus("G1", 10, "L"); },
      [&] { return m.UpdateGroupBoxRefDate(nullptr); },
      [&] { return m.CancelAddObject("G1", "U1", 0); },
      [&] { return m.SearchRegGroupBox(0, 1, 1); },
      [&] { return m.SearchRegGroupBox(5, 0, 1); },
      [&] { return m.SearchObjectGroupBox("", 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0); },
      [&] { return m.SearchObjectGroupBox("G1", 3, 1, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0); },
      [&] { return m.AddSelfLocation("G1", -1, 1, "1", "t", nullptr); },
      [&] { return m.AddSelfLocation("G1", 1, 1, "", "t", nullptr); },
      [&] { return m.AddSelfLocation("G1", 1, 1, "1", nullptr, nullptr); },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(refused[i](), 0) << i;
    // Checked after the first refusal alone, because the list is empty from then on and later
    // calls could prove nothing. The result code still reads as success, so a caller must look at
    // the returned 0 and not at the code.
    if (i == 0) {
      tagSGROUPDATA out;
      EXPECT_EQ(manager_->GetGroupData(0, &out), 0);
      EXPECT_EQ(manager_->GetTotalCount(1), 0);
      EXPECT_EQ(manager_->GetResultCode(1), "03000000");
    }
  }
  // The condition is never true, so this pumps events for the full 200 ms and gives a wrongly sent
  // request or a stray message time to show up before the counts are compared. The one message
  // expected below is that of the first search.
  plat::Application::ProcessEventsUntil([] { return false; }, 200);
  EXPECT_EQ(service_.RequestCount(), sent);
  EXPECT_EQ(window_.Of(VornNetForPC_SearchGroupBox).size(), 1u);
}

// Group search and member search run on the same client and share its code and total, yet fill
// separate lists. The steps depend on this order, since later checks read what earlier answers
// left behind.
TEST_F(GroupTest, AnswersFillTheirOwnListAndAccessorsStayWithinIt) {
  // The first record has eleven fields and its last one, "L1", lands in lstupdt. The second stops
  // after the name, which shows what a short record gives for the fields it lacks.
  groups_->SetAnswer("SrchGB", V4Text("v4grbox", "03000000", 5, {{"G1", "one", "", "", "", "", "", "", "", "", "L1"},
                                                                 {"G2", "two"}}));
  groups_->SetAnswer("UsrSrchGrBox", V4Text("v4gusersrch", "03000000", 1, {{"U1", "Hanako", "A", "30"}}));
  // Three in all, two in this answer.
  groups_->SetAnswer("SrchObject", std::string("v4gosrch\x07" "03000000\x07" "3\x07" "2\x1b") + "U1\x07" "a\x1b" +
                                       "U2\x07" "b\x1b");
  groups_->SetAnswer("SrchRegGB", V4Text("v4goreggb", "03000000", 2, {{"G1"}, {"G2", "x"}}));
  groups_->SetAnswer("AddGBox", V4Text("v4gadd", "03000000", 1, {{"G1234567890123456789"}}));
  groups_->SetAnswer("SrchNews", V4Text("v4newssrch", "03000000", 1, {{"2024-1-2-3-4-5", "1", "News", "<URL>", "u"}}));

  ASSERT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchGroupBox(1, 2, 1, 0, 0, 0); }), 3000000);
  ASSERT_EQ(Run(VornNetForPC_SearchUser, [&] { return manager_->SearchGroupBoxUser("G1", 2); }), 3000000);
  EXPECT_EQ(manager_->GetTotalCount(1), 1);  // the last answer's head
  tagSGROUPDATA group;
  ASSERT_EQ(manager_->GetGroupData(1, &group), 1);  // the member search left the group list alone
  EXPECT_STREQ(group.gid, "G2");
  // The record of G2 carries no rank, and a missing rank reads as 'U'.
  EXPECT_EQ(group.ulank, 'U');
  ASSERT_EQ(manager_->GetGroupData(0, &group), 1);
  EXPECT_STREQ(group.lstupdt, "L1");
  tagSGROUPDATA untouched;
  // Fills the struct with a known pattern, so that a write by a failing accessor would show. An
  // index past the end or below zero must leave the caller's struct as it was.
  std::memset(&untouched, 0x5A, sizeof untouched);
  tagSGROUPDATA probe = untouched;
  EXPECT_EQ(manager_->GetGroupData(2, &probe), 0);
  EXPECT_EQ(manager_->GetGroupData(-1, &probe), 0);
  EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
  EXPECT_EQ(manager_->GetGroupData(0, nullptr), 0);
  tagSGROUPMEMBER member;
  ASSERT_EQ(manager_->GetMemberData(0, &member), 1);
  EXPECT_STREQ(member.name, "Hanako");
  EXPECT_EQ(member.ustat, 30);
  EXPECT_EQ(manager_->GetMemberData(1, &member), 0);

  ASSERT_EQ(Run(VornNetForPC_SearchObject, [&] {
              return manager_->SearchObjectGroupBox("G1", 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0);
            }),
            3000000);
  tagSGROUPOBJECT object;
  EXPECT_EQ(manager_->GetObjectData(1, &object), 1);
  EXPECT_STREQ(object.name, "b");
  EXPECT_EQ(manager_->GetObjectData(2, &object), 0);
  // The total is the 3 from the head, not the 2 records held, so it can't serve as the bound of a
  // loop over GetObjectData: index 2 already returns 0.
  EXPECT_EQ(manager_->GetTotalCount(2), 3);

  ASSERT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchRegGroupBox(3, 1, 1); }), 3000000);
  std::string id;
  ASSERT_EQ(manager_->GetRegGroupId(1, &id), 1);
  EXPECT_EQ(id, "G2\x07x");  // the record whole
  EXPECT_EQ(manager_->GetRegGroupId(2, &id), 0);

  ASSERT_EQ(Run(VornNetForPC_AddGroupBox, [&] { return manager_->AddGroupBox("g", 1, 1, nullptr, nullptr, nullptr); }),
            3000000);
  ASSERT_EQ(manager_->GetNewGroupId(&id), 1);
  // The service sent 20 characters, and the id is cut to 18: the G and 17 digits.
  EXPECT_EQ(id, "G12345678901234567");
  EXPECT_EQ(manager_->GetNewGroupId(nullptr), 0);
  groups_->SetAnswer("AddGBox", V4Text("v4gadd", "03040009", 0, {}));
  ASSERT_EQ(Run(VornNetForPC_AddGroupBox, [&] { return manager_->AddGroupBox("g", 1, 1, nullptr, nullptr, nullptr); }),
            3040009);
  // The call returns 1 even though no group was created, so a caller has to check for an empty id
  // or look at the result code.
  ASSERT_EQ(manager_->GetNewGroupId(&id), 1);
  EXPECT_EQ(id, "");  // emptied at the start of every creation

  ASSERT_EQ(Run(VornNetForPC_GroupBoxInfo, [&] { return manager_->SearchNews(); }), 3000000);
  tagSNEWSDATA news;
  ASSERT_EQ(manager_->GetNewsData(0, &news), 1);
  // The accessor hands out the body as it was sent; the "<URL>" mark isn't replaced by the address
  // field that follows it.
  EXPECT_STREQ(news.body, "<URL>");
  tagSANNOUNCE announce;
  // News and announcements share a client and a message but not a list, so the news answer leaves
  // the announcements empty.
  EXPECT_EQ(manager_->GetAnnounceData(0, &announce), 0);
}

TEST_F(GroupTest, FailuresGiveTheirCodesAndNoRecords) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::optional<testservice::Fault> fault;  // met instead of the answer
    // The numeric form of the code below: "03030001" is posted as 3030001, and a communication
    // failure as 1.
    long posted;
    const char* code;
    int total;
  };
  // An answer whose CGI name isn't the one asked for counts as a communication failure, even with
  // a success code inside. A refusal by the service itself, such as the session case, keeps its
  // own code and the total of its head, 4 here, but its record is still not handed out.
  const Case cases[] = {
      {"server error", std::nullopt, testservice::Fault{.status = 500}, 1, "00000001", 0},
      // The service dropped the connection: a failure the window is told of.
      {"answer cut short", std::nullopt, testservice::Fault{.cutAfter = 5}, 1, "00000001", 0},
      {"another CGI's answer", V4Text("v4gadd", "03000000", 4, {{"G1"}}), std::nullopt, 1, "00000001", 0},
      {"session no longer valid", V4Text("v4grbox", "03030001", 4, {{"G1"}}), std::nullopt, 3030001, "03030001", 4},
      {"empty answer", std::string(), std::nullopt, 1, "00000001", 0},
  };
  for (const Case& c : cases) {
    // A fault stays set on the path until it is cleared, so without the other branch the cases
    // that test an answer would meet the fault of the case before.
    if (c.fault) service_.SetFault(GroupService::PathOf("SrchGB"), *c.fault);
    else service_.ClearFault(GroupService::PathOf("SrchGB"));
    groups_->SetAnswer("SrchGB", c.answer);
    EXPECT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchGroupBox(1, 2, 1, 0, 0, 0); }), c.posted)
        << c.name;
    EXPECT_EQ(manager_->GetResultCode(1), c.code) << c.name;
    EXPECT_EQ(manager_->GetTotalCount(1), c.total) << c.name;
    tagSGROUPDATA out;
    EXPECT_EQ(manager_->GetGroupData(0, &out), 0) << c.name;
  }
  // Kinds outside 1 to 4 belong to no client and give an empty text and a total of 0, not an error
  // code.
  for (int kind : {0, 5, -1}) {
    EXPECT_EQ(manager_->GetResultCode(kind), "") << kind;
    EXPECT_EQ(manager_->GetTotalCount(kind), 0) << kind;
  }
  // No object request ran in this test, so this is the code that client starts with. A success
  // code alone therefore doesn't prove that a request took place.
  EXPECT_EQ(manager_->GetResultCode(2), "03000000");  // the other clients are untouched
}

// Sets no fixed answers, so the test service keeps the group itself and the steps build on each
// other. The name holds Shift_JIS characters, spaces and an ampersand, and has to come back
// unchanged through the form encoding and the answer.
TEST_F(GroupTest, AGroupIsCreatedListedRenamedAndDeletedThroughTheService) {
  const std::string name = "会議 & 旅行"_sj;
  ASSERT_EQ(Run(VornNetForPC_AddGroupBox, [&] { return manager_->AddGroupBox(name.c_str(), 1, 1, "c+d", nullptr, nullptr); }),
            3000000);
  std::string gid;
  ASSERT_EQ(manager_->GetNewGroupId(&gid), 1);
  ASSERT_EQ(gid.size(), 18u);

  ASSERT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchGroupBox(1, 2, 1, 0, 0, 0); }), 3000000);
  tagSGROUPDATA group;
  ASSERT_EQ(manager_->GetGroupData(0, &group), 1);
  EXPECT_EQ(group.gid, gid);
  EXPECT_EQ(group.grnm, name);
  EXPECT_STREQ(group.cmt, "c+d");
  EXPECT_EQ(group.ulank, 'A');
  EXPECT_EQ(group.flags[0], 1);

  // The update sends back the date the group was listed with. The first update changes the stored
  // date, so the second one, with the same old date, is answered with 3030004.
  const std::string lstupdt = group.lstupdt;
  ASSERT_EQ(Run(VornNetForPC_UpdateGroupBox, [&] {
              return manager_->UpdateGroupBox(gid.c_str(), lstupdt.c_str(), "renamed", nullptr, nullptr, nullptr, 0, 0, 0);
            }),
            3000000);
  EXPECT_EQ(Run(VornNetForPC_UpdateGroupBox, [&] {  // the old date no longer matches
              return manager_->UpdateGroupBox(gid.c_str(), lstupdt.c_str(), "again", nullptr, nullptr, nullptr, 0, 0, 0);
            }),
            3030004);
  // Lists the group again to see that "renamed" was stored and that the rejected "again" left no
  // trace.
  ASSERT_EQ(Run(VornNetForPC_SearchGroupBox, [&] { return manager_->SearchGroupBox(1, 2, 1, 0, 0, 0); }), 3000000);
  ASSERT_EQ(manager_->GetGroupData(0, &group), 1);
  EXPECT_STREQ(group.grnm, "renamed");

  ASSERT_EQ(Run(VornNetForPC_DeleteGroupBox, [&] { return manager_->DeleteGroupBox(gid.c_str()); }), 3000000);
  // The group is already gone, and the service answers with 3040009 where the first deletion
  // succeeded.
  EXPECT_EQ(Run(VornNetForPC_DeleteGroupBox, [&] { return manager_->DeleteGroupBox(gid.c_str()); }), 3040009);
}

TEST_F(GroupTest, NewsAndAnnouncementsAreLoggedWithTheIdentitiesMasked) {
  ASSERT_EQ(Run(VornNetForPC_GroupBoxInfo, [&] { return manager_->SearchNews(); }), 3000000);
  // A fault on the announcement path adds a failed request to the log, so both a success and a
  // failure code can be looked for.
  service_.SetFault(GroupService::PathOf("SrchAnnounce"), testservice::Fault{.status = 404});
  ASSERT_EQ(Run(VornNetForPC_GroupBoxInfo, [&] { return manager_->SearchAnnounce(); }), 1);
  const std::string log = RuntimeLog();
  // The log shows the form behind the path after a slash, with the values of cid, sid and aid
  // replaced by asterisks. The search for "A%261" further down makes sure that the encoded
  // identity doesn't slip through elsewhere in the log.
  EXPECT_NE(log.find(" : SearchNews URL:[http://" + accounts_->Host() +
                     "/cgi-bin/SrchNews.cgi/cid=****&sid=****&aid=****]\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string(" : ") + "リターンコード:[03000000]\n\n"_sj), std::string::npos);
  EXPECT_NE(log.find(" : SearchAnnounce URL:["), std::string::npos);
  EXPECT_NE(log.find("リターンコード:[00000001]\n\n"_sj), std::string::npos);
  EXPECT_EQ(log.find("A%261"), std::string::npos);
  EXPECT_EQ(log.find("SearchGroupBox"), std::string::npos);  // only the information client logs
}

// Routes of the four clients that hold their answers until the gate opens.
void HoldAnswers(testservice::TestService& service, const std::shared_ptr<Gate>& gate) {
  // The CGI name must fit its tag, or the answer would be read as a communication failure. The
  // first two routes belong to the same client, which the stop test uses to let one request
  // replace another.
  const std::pair<const char*, const char*> routes[] = {
      {"SrchGB", "v4grbox"}, {"UsrSrchGrBox", "v4gusersrch"}, {"SrchObject", "v4gosrch"}, {"AddMyLoc", "v4locreg"},
      {"SrchNews", "v4newssrch"}};
  for (const auto& [tag, cgi] : routes) {
    // The handler holds its own share of the gate and its own copy of the CGI name, so both stay
    // valid for a handler that is still waiting after the calling test has let go of its gate.
    service.Route("POST", GroupService::PathOf(tag), [gate, cgi = std::string(cgi)](const RecordedRequest&) {
      gate->Wait();
      return Reply(200, V4Text(cgi, "03000000", 0, {}));
    });
  }
}

TEST_F(GroupTest, StopsEndTheRequestsOfTheirKindAndPostNothing) {
  GateOpener held;
  HoldAnswers(service_, held.gate);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(manager_->SearchGroupBox(1, 2, 1, 0, 0, 0), 1);
  ASSERT_EQ(manager_->SearchObjectGroupBox("G1", 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0), 1);
  ASSERT_EQ(manager_->AddSelfLocation("G1", 1, 1, "1", "t", nullptr), 1);
  ASSERT_EQ(manager_->SearchNews(), 1);
  // Waits until the four requests have reached the service, so the stop meets running requests.
  // The service counts a request before its handler returns, which is why the count rises with the
  // gate shut.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 4; }, 60000));
  manager_->StopRequest(0, 1000);  // any other kind stops all four
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  held.gate->Open();  // the stopped requests' answers come too late

  // A kind stops only its own client; a new request of a client stops its running one.
  GateOpener second;
  // The first gate is open by now, so the routes are set again with a closed one. The counts go on
  // from the first round: 4 and 2 make 6, and the member search makes 7.
  HoldAnswers(service_, second.gate);
  ASSERT_EQ(manager_->SearchGroupBox(1, 2, 1, 0, 0, 0), 1);
  ASSERT_EQ(manager_->SearchObjectGroupBox("G1", 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 6; }, 60000));
  manager_->StopRequest(2, -1);
  ASSERT_EQ(manager_->SearchGroupBoxUser("G1", 2), 1);  // supersedes the group search
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 7; }, 60000));
  second.gate->Open();
  ASSERT_TRUE(WaitFor(VornNetForPC_SearchUser));
  // Leaves 300 ms for messages of stopped requests to turn up. The single message allowed is that
  // of the member search, with lParam 2.
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(window_.Of(VornNetForPC_SearchUser)[0].lParam, 2);
  EXPECT_TRUE(window_.Of(VornNetForPC_SearchGroupBox).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_SearchObject).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_SelfLocation).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_GroupBoxInfo).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
}

// A wait that reaches its limit stops the request: a caller that reads the
// result code then (the invitation of new members does) is told a
// communication failure, never the success the request started from.
TEST_F(GroupTest, AWaitThatReachesItsLimitLeavesAFailureCode) {
  GateOpener held;
  HoldAnswers(service_, held.gate);
  ASSERT_EQ(manager_->SearchGroupBoxUser("G1", 2), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  // The member search runs on the client of kGroupKind, so this waits for that request. False
  // means that the limit passed first.
  EXPECT_FALSE(manager_->WaitForWorker(kGroupKind, 10));  // the answer is held back: the limit is reached
  EXPECT_EQ(manager_->GetResultCode(kGroupKind), "00000001");
  held.gate->Open();
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(manager_->GetResultCode(kGroupKind), "00000001");  // the late answer changes nothing
  EXPECT_TRUE(window_.Of(VornNetForPC_SearchUser).empty());

  // A wait that sees the answer keeps the answer's code.
  ASSERT_EQ(manager_->SearchGroupBoxUser("G1", 2), 1);
  EXPECT_TRUE(manager_->WaitForWorker(kGroupKind, 60000));
  EXPECT_EQ(manager_->GetResultCode(kGroupKind), "03000000");
}

TEST_F(GroupTest, DestroyingTheFacadeEndsRunningRequestsPromptly) {
  GateOpener held;
  HoldAnswers(service_, held.gate);
  ASSERT_EQ(manager_->SearchGroupBox(1, 2, 1, 0, 0, 0), 1);
  ASSERT_EQ(manager_->SearchNews(), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 2; }, 60000));
  // The clock starts once both requests are held at the service, so it times the destruction
  // alone. The gate stays shut meanwhile: a destructor that waited for the answers would miss the
  // limit.
  const auto start = std::chrono::steady_clock::now();
  manager_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  // Delivers messages that were posted before or during the destruction, so that the empty lists
  // below mean something.
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_SearchGroupBox).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_GroupBoxInfo).empty());
}

}  // namespace
}  // namespace servicetest
