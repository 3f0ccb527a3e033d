// The request base: form encoding, URL splitting, the four fetches, and the
// client pattern (token, shared stop, supersede) in a miniature v4 client.
#include "app/service/facility_base.h"

#include <atomic>
#include <chrono>

#include "app/service/request_pattern.h"
#include "platform/messages/registered_message.h"
#include "platform/net/session.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/service/service_fixture.h"

using namespace plat::literals;
using namespace std::chrono_literals;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

TEST(UrlEncode, KeepsAlphanumericsAndFourMarksEncodesTheRestByteByByte) {
  struct Case {
    std::string_view text, encoded;
  };
  const Case cases[] = {
      {"a b", "a+b"},
      {"x&y=z", "x%26y%3Dz"},
      {"_-.*~+%", "_-.*%7E%2B%25"},
      {"あ"_sjv, "%82%A0"},  // both bytes of the CP932 character, upper-case digits
      {"", ""},
      {std::string_view("ab\0cd", 5), "ab"},  // the text ends at a NUL
  };
  for (const Case& c : cases) EXPECT_EQ(CFacilityBase::UrlEncode(c.text), c.encoded) << c.text;
}

TEST(SplitUrl, SchemeHostPortAndPath) {
  const auto a = SplitUrl("http://127.0.0.1:8080/navi/login.cgi?x=1");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->scheme, "http");
  EXPECT_EQ(a->host, "127.0.0.1");
  EXPECT_EQ(a->port, 8080);
  EXPECT_EQ(a->path, "/navi/login.cgi?x=1");
  const auto b = SplitUrl("HTTPS://secure.example?aid=1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->scheme, "https");
  EXPECT_EQ(b->port, 443);
  EXPECT_EQ(b->path, "/?aid=1");
  for (const char* bad : {"http://?aid=1", "ftp://host/x", "host/x", "http://host:0/", "http://host:70000/",
                          "http://host:8a/", "http://user:pw@host/", "http:///x"})
    EXPECT_FALSE(SplitUrl(bad)) << bad;
}

class FacilityBaseTest : public ServiceClientTest {
 protected:
  std::string Url(const char* path) const { return service_.BaseUrl() + path; }
};

TEST_F(FacilityBaseTest, TextAndBinaryAnswersOverGetAndPost) {
  service_.Route("GET", "/data", [](const RecordedRequest&) { return Reply{200, std::string("abc\0def", 7)}; });
  service_.Route("POST", "/form", [](const RecordedRequest& r) {
    return Reply{200, r.Header("Content-Type") + "|" + r.body};
  });
  CFacilityBase base;
  std::string text, bytes;
  ASSERT_EQ(base.HttpRequest(Url("/data"), nullptr, text, nullptr), 1);
  EXPECT_EQ(text, "abc");  // a NUL inside a piece ends that piece
  ASSERT_EQ(base.HttpRequestBinary(Url("/data"), nullptr, bytes, nullptr), 1);
  EXPECT_EQ(bytes, std::string("abc\0def", 7));
  ASSERT_EQ(base.HttpRequest(Url("/form"), "a=1&b=x%26y", text, nullptr), 1);
  EXPECT_EQ(text, "application/x-www-form-urlencoded|a=1&b=x%26y");
  EXPECT_EQ(base.LastError(), 0);
  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[0].Header("User-Agent"), kServiceAgent);
  EXPECT_EQ(requests[2].method, "POST");
}

TEST_F(FacilityBaseTest, FailuresGiveZeroAndOnlyTransportFailuresSetErrorAndLog) {
  service_.Route("GET", "/boom", [](const RecordedRequest&) { return Reply{200, "unused"}; });
  service_.SetFault("/boom", testservice::Fault{.status = 500});
  CFacilityBase base;
  std::string answer = "keep", log = "untouched";
  EXPECT_EQ(base.HttpRequest(Url("/missing"), nullptr, answer, &log), 0);
  EXPECT_EQ(base.HttpRequest(Url("/boom"), nullptr, answer, &log), 0);
  EXPECT_EQ(base.LastError(), 0);
  EXPECT_EQ(log, "untouched");
  EXPECT_EQ(answer, "keep");

  DeadPort dead;
  EXPECT_EQ(base.HttpRequestBinary("http://" + dead.Host() + "/x", "a=1", answer, &log), 0);
  EXPECT_EQ(base.LastError(), 12029);
  EXPECT_NE(log.find("失敗: Error[12029], Context[1]\n"_sj), std::string::npos) << log;
  EXPECT_EQ(answer, "keep");

  // A URL of the other scheme fails at once and leaves the last error.
  EXPECT_EQ(base.HttpsRequest(Url("/missing"), nullptr, answer, nullptr), 0);
  EXPECT_EQ(base.HttpRequest("not a url", nullptr, answer, nullptr), 0);
  EXPECT_EQ(base.LastError(), 12029);
}

TEST_F(FacilityBaseTest, HttpsVerifiesTheServerAgainstTheTrustedAuthorities) {
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  ASSERT_TRUE(secure.Start());
  secure.Route("GET", "/s", [](const RecordedRequest&) { return Reply{200, "secret answer"}; });
  CFacilityBase base;
  std::string answer;
  EXPECT_EQ(base.HttpsRequest(secure.BaseUrl() + "/s", nullptr, answer, nullptr), 0);  // not trusted yet
  EXPECT_EQ(base.LastError(), 12157);
  plat::net::SetExtraCaFile(secure.CaFile());
  ASSERT_EQ(base.HttpsRequest(secure.BaseUrl() + "/s", nullptr, answer, nullptr), 1);
  EXPECT_EQ(answer, "secret answer");
}

const UINT kEchoDone = plat::RegisterWindowMessage("ServiceTest_EchoDone");

// A v4 client in miniature: one worker per request, the shared stop before
// each start, the answer read in the v4 framing, posted while current.
class EchoFacility : public CFacilityBase {
 public:
  explicit EchoFacility(HWND notify) {
    pattern_.SetNotifyWindow(notify);
    AttachPattern(&pattern_);
  }
  ~EchoFacility() override {
    CancelTransfer();
    pattern_.Shutdown();
  }
  int Search(const std::string& url, const std::string& word) {
    StopRequestShared(1000);
    const std::string body = "cid=1&sid=2&aid=3&word=" + UrlEncode(word);
    return pattern_.Start("SearchEcho", true, [this, url, body](std::uint32_t token) {
      std::string answer;
      V4Answer a;
      if (HttpRequest(url, body.c_str(), answer, nullptr) == 1) a = ReadV4Answer(answer, "v4echo");
      pattern_.IfCurrent(token, [&] { last = a; });
      pattern_.PostIfCurrent(token, pattern_.NotifyWindow(), kEchoDone, static_cast<WPARAM>(DecimalValue(a.code)), 0);
    }) ? 1 : 0;
  }
  void Stop() { StopRequestShared(1000); }

  V4Answer last;  // read after the message

 private:
  CRequestPattern pattern_{"EchoFacilityKill"};
};

// Answers the echo CGI; the word "slow" waits at the gate.
void RouteEcho(testservice::TestService& service, std::shared_ptr<Gate> gate) {
  service.Route("POST", "/v4echo.cgi", [gate](const RecordedRequest& r) {
    const std::string word = testservice::FormValue(r.body, "word").value_or("");
    if (word == "slow") gate->Wait();
    return Reply{200, "v4echo\x07" "03000000\x07" "1\x07" "1\x1b" + word + "\x07\x1b"};
  });
}

TEST_F(FacilityBaseTest, ClientPatternPostsTheCurrentAnswerOnly) {
  GateOpener slow;
  RouteEcho(service_, slow.gate);
  const std::string url = service_.BaseUrl() + "/v4echo.cgi";
  {
    EchoFacility echo(window_.Handle());
    ASSERT_EQ(echo.Search(url, "a&b c"), 1);
    ASSERT_TRUE(WaitFor(kEchoDone));
    EXPECT_EQ(window_.Of(kEchoDone)[0].wParam, 3000000u);
    ASSERT_EQ(echo.last.records.size(), 1u);
    EXPECT_EQ(echo.last.records[0], (std::vector<std::string>{"a&b c", ""}));

    // A second start while the first waits for its answer stops the first.
    ASSERT_EQ(echo.Search(url, "slow"), 1);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 2; }, 60000));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(echo.Search(url, "second"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
    ASSERT_TRUE(WaitFor(kEchoDone, 2));
    ASSERT_EQ(echo.last.records.size(), 1u);
    EXPECT_EQ(echo.last.records[0][0], "second");

    // A stop while the worker waits for its answer: nothing is posted.
    ASSERT_EQ(echo.Search(url, "slow"), 1);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 4; }, 60000));
    echo.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  }
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(window_.Of(kEchoDone).size(), 2u);
}

// A handler that the wait serves may start the next request (a queue goes
// on with its next block): the wait ends with the worker it waited for and
// leaves the new one alone, which may still need the GUI thread to end.
TEST_F(FacilityBaseTest, WaitForAWorkerLeavesTheRequestItsHandlerStarted) {
  CRequestPattern pattern("WaitWorkerNextKill");
  plat::Event secondMayEnd(true, false);
  std::atomic<bool> secondStarted{false}, secondWaitedOut{false};
  ASSERT_TRUE(pattern.Start("WaitWorkerFirst", false, [&](std::uint32_t) {
    plat::RunOnGuiThreadAndWait([&] {
      secondStarted = pattern.Start("WaitWorkerSecond", false, [&](std::uint32_t) {
        // Ends only once the GUI thread lets it (or after a while).
        secondWaitedOut = secondMayEnd.Wait(60000) != plat::WaitResult::Signalled;
      });
    });
  }));
  EXPECT_TRUE(pattern.WaitWorker(plat::kInfinite));
  secondMayEnd.Set();
  EXPECT_TRUE(secondStarted);
  pattern.Shutdown();
  EXPECT_FALSE(secondWaitedOut) << "the wait held the GUI thread until the new worker ended";
}

}  // namespace
}  // namespace servicetest
