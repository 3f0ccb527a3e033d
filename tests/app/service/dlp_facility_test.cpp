// The GPS-phone locator client: the line splitter, the answer readers, and
// requests over verified HTTPS against the local test service.
#include "app/service/dlp_facility.h"

#include <chrono>
#include <climits>
#include <cstring>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/dlp_service.h"

using namespace plat::literals;
using namespace std::chrono_literals;
using testservice::DlpService;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

// Passing a text starts a new split, while nullopt goes on with what the splitter kept from the
// last one, so one splitter serves one text at a time. An empty line in the middle comes back as
// an empty token, but an empty rest after the last delimiter comes back as no token.
TEST(DLPAnswers, SplitTokenKeepsEmptyLinesAndStepsOverDoubleByteCharacters) {
  CTokenSplitter splitter;
  EXPECT_EQ(splitter.SplitToken("a\n\nb", "\n"), "a");
  EXPECT_EQ(splitter.SplitToken(std::nullopt, "\n"), "");
  EXPECT_EQ(splitter.SplitToken(std::nullopt, "\n"), "b");
  EXPECT_FALSE(splitter.SplitToken(std::nullopt, "\n"));
  EXPECT_FALSE(splitter.SplitToken(std::nullopt, "\n"));
  EXPECT_EQ(splitter.SplitToken("x\n", "\n"), "x");
  EXPECT_FALSE(splitter.SplitToken(std::nullopt, "\n"));  // an empty rest is nothing
  EXPECT_FALSE(splitter.SplitToken("", "\n"));

  // The second byte of this character is a backslash: it is no delimiter.
  const std::string text = "表\\x"_sj;
  // Four bytes are two for the Shift-JIS character, the backslash and the x. If the literal had
  // stayed UTF-8 it would have five, and the checks below would no longer exercise a trail byte
  // equal to the delimiter.
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(splitter.SplitToken(text, "\\"), "表"_sjv);
  EXPECT_EQ(splitter.SplitToken(std::nullopt, "\\"), "x");
}

TEST(DLPAnswers, PositionAnswersAndTheirDefaults) {
  std::vector<tagSDLPPOSITION> positions;
  ASSERT_EQ(ReadDLPPositionAnswer("0\r\n1\r\n20240101120000\r\n35.5\r\n139.25\r\nH10\r\nV120\r\nA3\r\n", positions), 0);
  ASSERT_EQ(positions.size(), 1u);
  const tagSDLPPOSITION& p = positions[0];
  EXPECT_STREQ(p.time, "20240101120000");
  // Degrees become integer units of 1/3600000 degree, which is a millisecond of arc: 35.5 *
  // 3600000 = 127800000, and 139.25 * 3600000 = 501300000.
  EXPECT_EQ(p.lat, 127800000);
  EXPECT_EQ(p.lon, 501300000);
  // An H line sets the flag to 1 and an L line leaves it 0, with the number going to the same
  // hlValue field in both cases.
  EXPECT_EQ(p.hlFlag, 1);
  EXPECT_EQ(p.hlValue, 10.0);
  EXPECT_EQ(p.vValue, 120.0);
  EXPECT_EQ(p.aValue, 3.0);

  // The values from lat on describe the last position of the answer. They are not compared when
  // count is 0, so the zeros in those rows are fillers.
  struct Case {
    const char* name;
    std::string answer;
    int code;
    std::size_t count;
    int lat;
    int hlFlag;
    double hlValue, vValue, aValue;
  };
  // The H/L, V and A lines are found by their place and then checked by their letter, in either
  // case. A blank H/L line therefore still leaves V1 and A1 in their places, while A1 in the V
  // place is not taken and gives -1.0. A right letter without a number gives 0.0, so -1.0 is what
  // marks a value as absent. A latitude of 0.0000002 is 0.72 units and ends up as 0.
  const Case cases[] = {
      {"L line", "0\n1\nt\n-35.25\n1\nL5.5\nv7\na2\n", 0, 1, -126900000, 0, 5.5, 7.0, 2.0},
      {"empty H/L line", "0\n1\nt\n1\n1\n\nV1\nA1\n", 0, 1, 3600000, 0, -1.0, 1.0, 1.0},
      {"other letters", "0\n1\nt\n0.0000002\n1\nX1\nA1\nV1\n", 0, 1, 0, 0, -1.0, -1.0, -1.0},
      {"h without a number", "0\n1\nt\nx\n1\nh\nV\nA\n", 0, 1, 0, 1, 0.0, 0.0, 0.0},
      {"H/L, V and A lines missing at the end", "0\n2\nt\n1\n1\nH1\nV1\nA1\nt2\n2\n3\n", 0, 2, 7200000, 0, -1.0, -1.0, -1.0},
      // An answer cut before a position's latitude or longitude is a failure.
      {"cut after a time line", "0\n2\nt\n1\n1\nH1\nV1\nA1\nt2\n", -1, 0, 0, 0, 0, 0, 0},
      {"cut after a latitude line", "0\n1\nt\n35\n", -1, 0, 0, 0, 0, 0, 0},
      {"a service code", "2001\n1\nt\n1\n1\nH1\nV1\nA1\n", 2001, 0, 0, 0, 0, 0, 0},
      {"no count", "0\r\n", -1, 0, 0, 0, 0, 0, 0},
      {"no line", "", -1, 0, 0, 0, 0, 0, 0},
      // Fewer positions than the count line announces: an answer cut short.
      {"a count the lines do not hold", "0\n2000000000\nt\n1\n2\n", -1, 0, 0, 0, 0, 0, 0},
      {"a count with no position lines", "0\n3\n", -1, 0, 0, 0, 0, 0, 0},
      {"no positions", "0\n0\n", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The vector is shared by the cases, so leftovers of the previous one must not count towards
    // this one.
    positions.clear();
    EXPECT_EQ(ReadDLPPositionAnswer(c.answer, positions), c.code) << c.name;
    // This has to stop the test on a mismatch, because back() below must not run on an empty
    // vector. For the failing rows it also shows that positions read before the failure are not
    // handed out: one announcing 2000000000 holds a complete first position and still yields none.
    ASSERT_EQ(positions.size(), c.count) << c.name;
    if (c.count == 0) continue;
    const tagSDLPPOSITION& last = positions.back();
    EXPECT_EQ(last.lat, c.lat) << c.name;
    EXPECT_EQ(last.hlFlag, c.hlFlag) << c.name;
    EXPECT_EQ(last.hlValue, c.hlValue) << c.name;
    EXPECT_EQ(last.vValue, c.vValue) << c.name;
    EXPECT_EQ(last.aValue, c.aValue) << c.name;
  }
  positions.clear();
  ReadDLPPositionAnswer("0\n1\n12345678901234567890\n1\n1\n", positions);
  ASSERT_EQ(positions.size(), 1u);
  // A time text of 20 characters is cut to its first 15 and stays terminated, which leaves room
  // for the usual 14 digits.
  EXPECT_STREQ(positions[0].time, "123456789012345");

  EXPECT_EQ(ReadDLPReferenceAnswer("0\r\n"), 0);
  // Empty lines before the code are stepped over and whatever follows the code line is ignored.
  // Line ends alone hold no code, so they give -1 and not 0, which would mean success.
  EXPECT_EQ(ReadDLPReferenceAnswer("\r\n\r\n1002\r\nx"), 1002);
  EXPECT_EQ(ReadDLPReferenceAnswer(""), -1);
  EXPECT_EQ(ReadDLPReferenceAnswer("\n"), -1);
}

// Both texts carry characters that have a meaning in a form body, so a value sent unencoded would
// change the body or split into further fields.
constexpr char kDlpId[] = "090+1234&5";
constexpr char kDlpPassword[] = "pw&1=2 3";

// Runs the locator client against an HTTPS service of its own, next to the plain service of the
// base fixture. A call to Reference or Get only starts a request; its outcome arrives later as a
// message to the test window, where Posted picks it up.
class DLPTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // The service must be running before Make, which writes its port into the service table.
    ASSERT_TRUE(secure_.Start());
    // Lets the client verify the test service's certificate. It is set again for each test, so a
    // test may clear it without restoring it.
    plat::net::SetExtraCaFile(secure_.CaFile());
    Make({});
  }
  // The client is built on the table and the settings, so it goes first, before either of them is
  // taken down.
  void TearDown() override {
    client_.reset();
    dlp_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  // A client, a table pointing service 91 at the secure service, and its locator CGI.
  void Make(testservice::DlpOptions options) {
    // The old client refers to the table that is replaced below, so it must be gone before the
    // load.
    client_.reset();
    options.userId = kUser;
    options.password = kPassword;
    options.dlpId = kDlpId;
    options.dlpPassword = kDlpPassword;
    dlp_ = std::make_unique<DlpService>(secure_, options);
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText() + DlpService::ServiceTableText(Host())));
    client_ = std::make_unique<CDLPFacility>(*table_, *settings_);
    client_->SetNotifyWindow(window_.Handle());
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(secure_.Port()); }
  // Returns 1 when the request was started, which says nothing about its outcome.
  int Reference(const char* password = kPassword, int timeOut = 60) {
    return client_->ReferencePos(kUser, password, kDlpId, kDlpPassword, timeOut);
  }
  // With the default of -1 the request carries no timeOut field; a value such as 5 is sent as the
  // last field.
  int Get(int timeOut = -1) { return client_->GetPos(kUser, kPassword, kDlpId, kDlpPassword, timeOut); }
  // Waits for the nth message of this kind, counted from 1 over the whole test, and returns the
  // result code in its wParam. Callers must therefore raise nth with each request. The cast
  // through LPARAM restores the sign, so a posted -1 compares equal to -1. LONG_MIN stands for a
  // message that did not come and matches none of the expected codes.
  long Posted(UINT msg, std::size_t nth) {
    if (!WaitFor(msg, nth)) {
      ADD_FAILURE() << "message " << nth << " not posted";
      return LONG_MIN;
    }
    return static_cast<long>(static_cast<LPARAM>(window_.Of(msg)[nth - 1].wParam));
  }

  // Declared before the locator CGI that is registered on it, so it is destroyed after it.
  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<DlpService> dlp_;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<CDLPFacility> client_;
};

TEST_F(DLPTest, LocateThenFetchThePositionOverVerifiedHttps) {
  ASSERT_EQ(Reference(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 1), 0);
  ASSERT_EQ(Get(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPGetPos, 1), 0);
  EXPECT_EQ(window_.Of(VornNetForPC_DLPGetPos)[0].lParam, 0);
  EXPECT_EQ(client_->GetResultCode(), 0);

  tagSDLPPOSITION p;
  ASSERT_EQ(client_->GetPosition(0, &p), 0);
  EXPECT_STREQ(p.time, "20240101120000");
  EXPECT_EQ(p.lat, 127800000);
  EXPECT_EQ(p.lon, 501300000);
  EXPECT_EQ(p.hlFlag, 1);
  EXPECT_EQ(p.hlValue, 10.0);
  EXPECT_EQ(p.vValue, 120.0);
  EXPECT_EQ(p.aValue, 3.0);
  tagSDLPPOSITION untouched;
  // With a byte pattern in place, any write to the buffer shows, even one that only zeroes it.
  std::memset(&untouched, 0x5A, sizeof untouched);
  tagSDLPPOSITION probe = untouched;
  // An index out of range also returns 0 and leaves the buffer as it was, so the return value does
  // not tell whether a position was copied. A caller has to look at the position count or prepare
  // the buffer. Only a null buffer gives -1.
  EXPECT_EQ(client_->GetPosition(1, &probe), 0);
  EXPECT_EQ(client_->GetPosition(-1, &probe), 0);
  EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
  EXPECT_EQ(client_->GetPosition(0, nullptr), -1);

  // Every value is encoded, so "+", "&", "=" and spaces arrive as typed.
  const auto requests = secure_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, DlpService::kPath);
  EXPECT_EQ(requests[0].body,
            "CID=UIANXI8225&xeltId=taro&xeltPass=p%26a%3Ds%2Bs%25w+d&dlpId=090%2B1234%265&dlpPass=pw%261%3D2+3"
            "&timeOut=60");
  EXPECT_EQ(requests[1].body,
            "CID=KOAVEV3883&xeltId=taro&xeltPass=p%26a%3Ds%2Bs%25w+d&dlpId=090%2B1234%265&dlpPass=pw%261%3D2+3");
  // The plain service saw nothing, so the ids and passwords went over HTTPS alone.
  EXPECT_EQ(service_.RequestCount(), 0u);

  // Nothing of the exchange reaches the runtime log.
  const std::string log = RuntimeLog();
  // Both the typed and the encoded forms are looked for, and the field names too, so a logged body
  // is noticed however its values are written.
  for (const char* secret : {kPassword, "p%26a%3Ds%2Bs%25w+d", kDlpPassword, "pw%261%3D2+3", "xeltPass", "dlpPass"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;

  client_->ClearPositions();
  // After clearing, index 0 is out of range as well: the result is 0 and the buffer still holds
  // its pattern.
  EXPECT_EQ(client_->GetPosition(0, &probe), 0);
  EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
}

// Another server's page in the locator's place (read as a number its
// first line would be 0: the phone being located) and an answer cut short
// are failed exchanges for both requests, never a code of the service.
TEST_F(DLPTest, APageOrACutAnswerIsAFailedExchange) {
  ASSERT_EQ(Reference(), 1);  // the phone is located: a fetch answers its position
  ASSERT_EQ(Posted(VornNetForPC_DLPReferencePos, 1), 0);
  const testservice::Fault page{.page = "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n"};
  // "0 CR LF" and "0 CR LF 1 CR LF 20240101120000 CR LF 35.5 ...".
  const struct {
    const char* name;
    bool reference;
    // The cuts count bytes of the answer. In a fetch, the code line ends at 3, the count line at
    // 6, the time text at 20 and its line at 22, so 24 leaves "35" of "35.5", which would pass for
    // a whole number. With noLength the transport cannot tell that bytes are missing, so the
    // answer reader has to notice it.
    testservice::Fault fault;
  } cases[] = {
      {"a page for the locate request", true, page},
      {"a locate answer cut inside its code line", true, testservice::Fault{.cutAfter = 1, .noLength = true}},
      {"a locate answer cut before its LF", true, testservice::Fault{.cutAfter = 2, .noLength = true}},
      {"a page for the fetch", false, page},
      {"a fetch cut inside its count line", false, testservice::Fault{.cutAfter = 4, .noLength = true}},
      {"a fetch cut after its code line", false, testservice::Fault{.cutAfter = 3, .noLength = true}},
      {"a fetch cut after its count line", false, testservice::Fault{.cutAfter = 6, .noLength = true}},
      {"a fetch cut after a time text", false, testservice::Fault{.cutAfter = 20, .noLength = true}},
      {"a fetch cut inside the latitude", false, testservice::Fault{.cutAfter = 24, .noLength = true}},
  };
  // The locate request above has already posted one message, so the count for that kind starts at
  // 1.
  std::size_t references = 1, fetches = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secure_.SetFault(DlpService::kPath, c.fault);
    if (c.reference) {
      ASSERT_EQ(Reference(), 1);
      EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, ++references), kDLPFailure);
    } else {
      ASSERT_EQ(Get(), 1);
      EXPECT_EQ(Posted(VornNetForPC_DLPGetPos, ++fetches), kDLPFailure);
      EXPECT_EQ(client_->GetPositionCount(), 0);
    }
    // The message has arrived by now, so the fault covers exactly one exchange.
    secure_.ClearFault(DlpService::kPath);
  }
}

TEST_F(DLPTest, ServiceCodesAndFailuresArePassedOn) {
  ASSERT_EQ(Get(), 1);  // before any locate request
  EXPECT_EQ(Posted(VornNetForPC_DLPGetPos, 1), testservice::kDlpNotLocated);
  tagSDLPPOSITION p;
  // GetPosition returns 0 here without filling anything, so the empty time checked below comes
  // from this zeroing.
  std::memset(&p, 0, sizeof p);
  EXPECT_EQ(client_->GetPosition(0, &p), 0);
  EXPECT_STREQ(p.time, "");

  // The client starts the request all the same; it is the service that refuses the password, with
  // a code of its own.
  ASSERT_EQ(Reference("wrong"), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 1), testservice::kDlpRefused);

  secure_.SetFault(DlpService::kPath, testservice::Fault{.status = 500});
  ASSERT_EQ(Reference(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 2), -1);
  EXPECT_EQ(client_->GetResultCode(), -1);
  // A connection the service dropped half-way is told as a failure too:
  // the locator window would otherwise wait for it for ever.
  secure_.SetFault(DlpService::kPath, testservice::Fault{.cutAfter = 1});
  ASSERT_EQ(Reference(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 3), -1);
  secure_.ClearFault(DlpService::kPath);

  // An answer cut after a position's time line is a failure, with no position.
  dlp_->SetAnswer("0\r\n1\r\n20240101120000\r\n");
  // This answer is complete as far as HTTP goes, so the failure comes from reading its lines and
  // not from the transport.
  ASSERT_EQ(Get(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPGetPos, 2), -1);
  EXPECT_EQ(client_->GetPositionCount(), 0);
  dlp_->SetAnswer(std::nullopt);

  // A certificate no trusted authority signed fails like no answer.
  plat::net::SetExtraCaFile("");
  // Starting still succeeds, since the certificate is checked during the exchange and the failure
  // is posted like any other.
  ASSERT_EQ(Reference(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 4), -1);

  // Missing texts refuse without a request.
  const std::size_t sent = secure_.RequestCount();
  // A result of 0 means that nothing was started, so no message is to be waited for.
  EXPECT_EQ(client_->ReferencePos(nullptr, kPassword, kDlpId, kDlpPassword, 60), 0);
  EXPECT_EQ(client_->GetPos(kUser, kPassword, kDlpId, nullptr, 60), 0);
  EXPECT_EQ(secure_.RequestCount(), sent);
}

TEST_F(DLPTest, TheServiceKeysComeFromServerinfoWithBuiltInDefaults) {
  EXPECT_EQ(CServerInfo().GetDLPReferencePosCID(), "UIANXI8225");
  EXPECT_EQ(CServerInfo().GetDLPGetPosCID(), "KOAVEV3883");
  EXPECT_EQ(CServerInfo().GetPtwye(), "%2A%8V%7R%Q0%12b%63%U7%5H%8T%34%S4");
  // The sandbox's Serverinfo.ini does not set the key yet, so the loaded settings fall back to the
  // same default.
  EXPECT_EQ(settings_->GetPtwye(), "%2A%8V%7R%Q0%12b%63%U7%5H%8T%34%S4");

  std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
  const std::size_t section = ini.find("[NETINFO]\r\n");
  ASSERT_NE(section, std::string::npos);
  // "[NETINFO]" and its CR LF are 11 bytes, so the new keys land directly below the section header
  // and belong to that section.
  ini.insert(section + 11, "DLPReferencePos_CID=REF01\r\nDLPGetPos_CID=GET02\r\nPtwye=P1\r\n");
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  // The client was built on the settings object that is replaced next, so it has to go first. Make
  // then builds the table and the client on the new settings.
  client_.reset();
  settings_ = std::make_unique<CSettingInfo>();
  ASSERT_EQ(settings_->Load(), 1);
  EXPECT_EQ(settings_->GetPtwye(), "P1");
  testservice::DlpOptions options;
  options.referenceKey = "REF01";
  options.getKey = "GET02";
  Make(options);
  ASSERT_EQ(Reference(), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPReferencePos, 1), 0);
  ASSERT_EQ(Get(5), 1);
  EXPECT_EQ(Posted(VornNetForPC_DLPGetPos, 1), 0);
  const auto requests = secure_.Requests();
  EXPECT_EQ(requests[0].body.substr(0, 10), "CID=REF01&");
  EXPECT_EQ(requests[1].body.substr(0, 10), "CID=GET02&");
  EXPECT_EQ(requests[1].body.substr(requests[1].body.size() - 10), "&timeOut=5");
}

TEST_F(DLPTest, AStopWhileGetPosRunsPostsNothing) {
  GateOpener held;
  secure_.Route("POST", DlpService::kPath, [gate = held.gate](const RecordedRequest&) {
    gate->Wait();
    // A complete, valid answer: had the request not been stopped, it would lead to a posted
    // message.
    return Reply(200, "0\r\n1\r\nt\r\n1\r\n1\r\nH1\r\nV1\r\nA1\r\n");
  });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Get(), 1);
  // Stopping before the request has reached the service would not test a running one, so wait
  // until it is counted there.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return secure_.RequestCount() == 1; }, 60000));
  client_->StopRequest();
  ASSERT_EQ(Get(), 1);  // a new request stops the running one as well
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return secure_.RequestCount() == 2; }, 60000));
  // The second request is still held at the gate, so destroying the client must abandon it.
  // Waiting for the answer would hang here, as the gate opens further down.
  client_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  held.gate->Open();
  // The condition is never true, so events are handled for the full 300 ms, which gives a late
  // message the chance to show up.
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_TRUE(window_.Of(VornNetForPC_DLPGetPos).empty());
}

}  // namespace
}  // namespace servicetest
