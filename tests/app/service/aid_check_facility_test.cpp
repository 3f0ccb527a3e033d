// The session check against the local test service.
#include "app/service/aid_check_facility.h"

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/user_auth_facility.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"

using testservice::Fault;

namespace servicetest {
namespace {

class AidCheckTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
  }
  void TearDown() override {
    table_.reset();
    ServiceClientTest::TearDown();
  }
  int Check(const char* sessionId) { return CAidCheckFacility(*settings_, *table_).CheckAid(sessionId); }

  std::unique_ptr<CMapServiceTable> table_;
};

// The answer's line is read up to and including its first LF (CR bytes
// dropped) and cut at commas; the user id is the second token exactly as
// read, so a line that ends in LF does not name the user. A first token
// that is not a number (the line's end aside) is no result code, and a 0
// without an id or with the user's id cut short is an answer cut short:
// neither is someone else's session.
TEST_F(AidCheckTest, AnswerLinesAndTheirCodes) {
  struct Case {
    const char* line;
    int result;
  };
  const Case cases[] = {
      {"0,taro", 0},        {",,0,,taro,x\n", 0}, {"0,taro,", 0},      {"0,taro\n", -1},   {"0,taro\r\n", -1},
      {"0,taro\nmore", -1}, {"0, taro", -1},       {"0,jiro", -1},      {"0,taro2", -1},    {"0,ta\n", -1},
      {"0,tar", 2000000},   {"0,t", 2000000},      {"0", 2000000},      {"0,", 2000000},    {"0,,", 2000000},
      {"3\n", 3},           {"3,taro\n", 3},       {"2", 2},
      {"1,taro", 1},        {"", 2000000},         {",,,", 2000000},    {",,,\n", 2000000},
      // A page of another server answering in the service's place has no
      // result code: a failed check, never someone else's session.
      {"<html>\n", 2000000}, {"<!DOCTYPE html><html lang=\"ja\">", 2000000}, {"OK,taro", 2000000},
      {"-1,taro", 2000000}, {"0x1,taro", 2000000},
  };
  for (const Case& c : cases) {
    accounts_->SetCheckAidAnswer(c.line);
    EXPECT_EQ(Check("S1"), c.result) << '"' << c.line << '"';
  }
}

TEST_F(AidCheckTest, ALiveSessionIsTheUsersOwnAndTheFormTravelsTwice) {
  CUserAuthFacility auth(*settings_);
  auth.SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
  auth.SetDialogTarget(1, 0);
  ASSERT_EQ(auth.Login(kUser, kPassword, 1), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_Login));
  const std::string aid = settings_->GetAID();
  ASSERT_EQ(aid, accounts_->MapSessionOf(kUser));
  const struct {
    const char* end;
    int result;
  } ends[] = {{"", 0}, {"\n", -1}, {"\r\n", -1}};
  for (const auto& e : ends) {
    accounts_->SetCheckAidLineEnd(e.end);
    EXPECT_EQ(Check(aid.c_str()), e.result) << e.end;
  }
  accounts_->SetCheckAidLineEnd("");
  // The live session's answer "0,taro" cut short where no length tells it.
  for (long cut : {1L, 2L, 4L, 5L}) {
    service_.SetFault(testservice::AccountService::kCheckAidPath, Fault{.cutAfter = cut, .noLength = true});
    EXPECT_EQ(Check(aid.c_str()), 2000000) << cut;
  }
  service_.ClearFault(testservice::AccountService::kCheckAidPath);

  const std::string other = "S&1=2 3";
  EXPECT_EQ(Check(other.c_str()), 1);  // not a session the service issued
  const auto last = service_.Requests().back();
  EXPECT_EQ(last.method, "POST");
  EXPECT_EQ(last.path, "/cgi-bin/ChkAid.cgi");
  EXPECT_EQ(last.query, "aid=S%261%3D2+3&sid=20001&cid=10001");
  EXPECT_EQ(last.body, last.query);
  EXPECT_EQ(last.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(testservice::FormValue(last.body, "aid"), other);
}

TEST_F(AidCheckTest, NoCheckWithoutSessionServerOrAnswer) {
  for (const char* none : {static_cast<const char*>(nullptr), ""}) EXPECT_EQ(Check(none), 2317000);
  EXPECT_EQ(service_.RequestCount(), 0u);

  service_.SetFault(testservice::AccountService::kCheckAidPath, Fault{.status = 500});
  EXPECT_EQ(Check("S1"), 2000000);
  service_.SetFault(testservice::AccountService::kCheckAidPath, Fault{.cutAfter = 0});
  EXPECT_EQ(Check("S1"), 2000000);
  EXPECT_EQ(service_.RequestCount(), 2u);

  DeadPort dead;
  const std::string deadTable = "<ChkAid>\r\nhost=" + dead.Host() + "\r\ncgi=/cgi-bin/ChkAid.cgi\r\n</ChkAid>\r\n";
  ASSERT_EQ(table_->Load(deadTable.c_str(), deadTable.size()), 1);
  EXPECT_EQ(Check("S1"), 2000000);

  const std::string emptyTable = "<ChkAid>\r\nhost=\r\ncgi=\r\n</ChkAid>\r\n";
  ASSERT_EQ(table_->Load(emptyTable.c_str(), emptyTable.size()), 1);
  EXPECT_EQ(table_->GetServiceURL(92), "");
  EXPECT_EQ(Check("S1"), 2000000);
  EXPECT_EQ(service_.RequestCount(), 2u);
}

// A server that trickles its answer, too slowly to finish yet fast enough
// for the network's low-speed limit, cannot hold the caller: the check ends
// at its deadline as a failed check. Within a longer limit the same answer
// is a valid session.
TEST_F(AidCheckTest, ATricklingAnswerEndsAtTheDeadlineAsAFailedCheck) {
  accounts_->SetCheckAidAnswer("0,taro");
  service_.SetFault(testservice::AccountService::kCheckAidPath, Fault{.trickle = std::chrono::milliseconds(100)});
  const struct {
    std::uint32_t limitMs;
    int result;
  } cases[] = {{300, 2000000}, {20000, 0}};
  for (const auto& c : cases) {
    CAidCheckFacility check(*settings_, *table_);
    check.waitLimitMs = c.limitMs;
    EXPECT_EQ(check.CheckAid("S1"), c.result) << c.limitMs;
  }
}

}  // namespace
}  // namespace servicetest
