// The net module against the in-process test service on 127.0.0.1; nothing
// here reaches the network.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/request.h"
#include "platform/net/session.h"
#include "tests/service/test_service.h"

namespace {

using namespace std::chrono_literals;
using plat::net::InternetErrorCode;
using plat::net::Method;
using plat::net::Reason;
using plat::net::ReasonName;
using plat::net::Request;
using plat::net::Session;
using plat::net::SessionOptions;
using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::TestService;

using Clock = std::chrono::steady_clock;

// Far below the stalls the tests set up (20 s), far above a prompt return.
constexpr auto kPromptly = 10s;

SessionOptions Direct() {
  SessionOptions o;
  o.userAgent = "VORN";
  o.proxyMode = plat::net::ProxyMode::Direct;  // whatever proxy the environment names
  o.connectTimeoutMs = 60000;  // a handshake on a busy machine, not a time check
  // Longer than the 20 s stalls, so in the cancel tests it is the cancel that ends the wait and
  // not this limit.
  o.lowSpeedTimeoutSec = 30;
  return o;
}

// A TCP socket bound to a free port of 127.0.0.1; -1 on failure.
int BoundSocket(uint16_t& port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, which lets the system choose a free one; getsockname then writes
  // the chosen port into the same addr.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(s);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return s;
}

// The letters a to z over and over, so that lost or misplaced pieces tend to show in a comparison.
// Pattern(28) ends in "zab".
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// Gives each test a running service and a session of its own. The session is declared after the
// service and so is destroyed before it. A failed start in SetUp keeps the test body from running.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service_.Start()); }
  std::string Url(const std::string& path) const { return service_.BaseUrl() + path; }
  // The handler holds its own copy of the body, so the caller's string need not live as long as
  // the route.
  void Serve(const std::string& path, std::string body) {
    service_.Route("GET", path, [body](const RecordedRequest&) { return Reply{200, body}; });
  }

  TestService service_;
  Session session_{Direct()};
};

TEST_F(NetTest, GetDeliversStatusHeadersAndBody) {
  service_.Route("GET", "/hello", [](const RecordedRequest&) {
    return Reply{200, "hello world", {{"X-Answer", "42"}}};
  });
  // The route is found by the path alone; the query is recorded apart from it, as checked below.
  Request req(session_, Method::Get, Url("/hello?cid=a&sid=b"));
  ASSERT_TRUE(req.Send()) << req.LastError().message;
  EXPECT_EQ(req.Status(), 200);
  EXPECT_EQ(req.ContentLength(), 11);
  // Header names match in any case, and an absent header gives no value rather than an empty one.
  EXPECT_EQ(req.Header("x-answer"), "42");
  EXPECT_FALSE(req.Header("X-Missing").has_value());
  std::string body;
  ASSERT_TRUE(req.ReadAll(body, 1 << 20));
  EXPECT_EQ(body, "hello world");
  char more[4];
  EXPECT_EQ(req.Read(more, sizeof more), 0);  // the end stays the end

  const auto seen = service_.Requests();
  // Exactly one recorded request shows that Send neither repeated the call nor probed first.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/hello");
  EXPECT_EQ(seen[0].query, "cid=a&sid=b");
  EXPECT_EQ(seen[0].Header("User-Agent"), "VORN");
  EXPECT_EQ(seen[0].body, "");
}

TEST_F(NetTest, PostSendsTheFormBodyWithItsContentType) {
  service_.Route("POST", "/cgi", [](const RecordedRequest& r) { return Reply{200, "got " + r.body}; });
  // The form is already encoded, so "%26" must arrive as it stands and not be encoded again.
  const std::string form = "cid=c1&sid=s1&aid=a1&word=a+b%26c";
  Request req(session_, Method::Post, Url("/cgi"), form);
  // Takes precedence over the session's "VORN" for this request.
  req.SetUserAgent("PelmaroNavi");
  ASSERT_TRUE(req.Send()) << req.LastError().message;
  std::string body;
  ASSERT_TRUE(req.ReadAll(body, 1 << 20));
  EXPECT_EQ(body, "got " + form);

  const auto seen = service_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, form);
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].Header("User-Agent"), "PelmaroNavi");
}

TEST_F(NetTest, ErrorStatusesAreAnswersNotFailures) {
  service_.Route("GET", "/boom", [](const RecordedRequest&) { return Reply{500, "server trouble"}; });
  service_.Route("GET", "/proxy", [](const RecordedRequest&) { return Reply{200, "unused"}; });
  // The fault's status replaces the 200 that the handler would give.
  service_.SetFault("/proxy", Fault{.status = 407});
  struct Case {
    const char* path;
    int status;
  };
  // No route exists for "/missing", so the service itself answers 404. In all three cases Send
  // succeeds, and only Status tells the caller that the server refused.
  for (const Case c : {Case{"/missing", 404}, Case{"/proxy", 407}, Case{"/boom", 500}}) {
    Request req(session_, Method::Get, Url(c.path));
    ASSERT_TRUE(req.Send()) << c.path << ": " << req.LastError().message;
    EXPECT_EQ(req.Status(), c.status) << c.path;
    std::string body;
    EXPECT_TRUE(req.ReadAll(body, 1 << 20)) << c.path;
    if (c.status == 500) {
      EXPECT_EQ(body, "server trouble");
    }
  }
}

TEST_F(NetTest, ReadsInPiecesWhileTheAnswerArrives) {
  const std::string expected = Pattern(50000);
  Serve("/big", expected);
  Request req(session_, Method::Get, Url("/big"));
  ASSERT_TRUE(req.Send());
  EXPECT_EQ(req.ContentLength(), 50000);
  std::string got;
  // 1023 does not divide 50000: 48 full pieces make 49104 bytes and leave 896, so the end of the
  // answer falls inside a piece.
  char piece[1023];
  int pieces = 0;
  for (;;) {
    const auto n = req.Read(piece, sizeof piece);
    ASSERT_GE(n, 0) << req.LastError().message;
    if (n == 0) break;
    ASSERT_LE(n, 1023);
    got.append(piece, static_cast<std::size_t>(n));
    ++pieces;
  }
  EXPECT_EQ(got, expected);
  // Only a lower bound, because Read may hand out less than was asked for.
  EXPECT_GE(pieces, 49);  // 50000 / 1023 rounded up
}

TEST_F(NetTest, ReadLineKeepsTheLineFeedDropsCarriageReturnsAndCuts) {
  Serve("/lines", "0,user1\r\nsecond\n\nabcdefgh\nlast");
  Request req(session_, Method::Get, Url("/lines"));
  ASSERT_TRUE(req.Send());
  struct Step {
    std::size_t maxChars;
    const char* line;
  };
  // The limit of 5 cuts "abcdefgh" after "abcde", and the next call goes on with "fgh\n", so
  // nothing is lost. The empty line comes back as "\n", which keeps it apart from the end, and
  // "last" counts as a line although no line feed closes it.
  const Step steps[] = {{100, "0,user1\n"}, {100, "second\n"}, {100, "\n"}, {5, "abcde"}, {100, "fgh\n"}, {100, "last"}};
  std::string line;
  for (const Step& step : steps) {
    ASSERT_EQ(req.ReadLine(line, step.maxChars), 1) << step.line;
    EXPECT_EQ(line, step.line);
  }
  EXPECT_EQ(req.ReadLine(line, 100), 0);
}

TEST_F(NetTest, ReadAllRefusesAnAnswerOverItsCap) {
  Serve("/big", Pattern(5000));
  Request req(session_, Method::Get, Url("/big"));
  ASSERT_TRUE(req.Send());
  std::string body;
  EXPECT_FALSE(req.ReadAll(body, 1000));
  EXPECT_EQ(req.LastError().reason, Reason::Other);
  char c;
  // Exceeding the cap fails the request as a whole; the rest of the answer cannot be fetched with
  // Read afterwards.
  EXPECT_EQ(req.Read(&c, 1), -1);
}

TEST_F(NetTest, AnswerCutShortOfItsLengthIsAnAbortedConnection) {
  const std::string full = Pattern(1000);
  Serve("/cut", full);
  // The header still announces 1000 bytes, and the gap between that and the 100 sent is what
  // reveals the cut.
  service_.SetFault("/cut", Fault{.cutAfter = 100});
  Request req(session_, Method::Get, Url("/cut"));
  ASSERT_TRUE(req.Send());
  EXPECT_EQ(req.ContentLength(), 1000);
  std::string body;
  EXPECT_FALSE(req.ReadAll(body, 1 << 20));
  EXPECT_EQ(req.LastError().reason, Reason::Aborted) << ReasonName(req.LastError().reason);
  EXPECT_EQ(InternetErrorCode(req.LastError().reason), 12030);
  EXPECT_EQ(body, full.substr(0, 100));  // what arrived is handed out first

  // A new request, since the first has used up its answer. With no line feed in the body and a
  // limit of 5000, ReadLine has to run into the cut.
  Request lines(session_, Method::Get, Url("/cut"));
  ASSERT_TRUE(lines.Send());
  std::string line;
  EXPECT_EQ(lines.ReadLine(line, 5000), -1);  // a cut line is no line
}

// Without a Content-Length the close of the connection ends the answer:
// the transfer cannot tell a cut answer from a whole one, and hands out
// what arrived as the whole.
TEST_F(NetTest, AnAnswerWithoutALengthEndsWhereTheConnectionCloses) {
  const std::string full = Pattern(1000);
  Serve("/open", full);
  // -1 leaves the answer whole and 100 cuts it; both have to look the same to the caller.
  for (const long cut : {-1L, 100L}) {
    service_.SetFault("/open", Fault{.cutAfter = cut, .noLength = true});
    Request req(session_, Method::Get, Url("/open"));
    ASSERT_TRUE(req.Send());
    EXPECT_EQ(req.ContentLength(), -1) << cut;
    std::string body;
    EXPECT_TRUE(req.ReadAll(body, 1 << 20)) << cut;
    EXPECT_EQ(body, cut < 0 ? full : full.substr(0, 100));
  }
}

TEST_F(NetTest, CancelFromAnotherThreadEndsABlockedCallPromptly) {
  Serve("/slow", Pattern(100));
  // Ten bytes arrive and then nothing for 20 s. The first Read takes exactly those ten, so the
  // second has to wait.
  service_.SetFault("/slow", Fault{.stall = 20s, .stallAfter = 10});
  Serve("/silent", "x");
  service_.SetFault("/silent", Fault{.stall = 20s});

  // Cancel of the request while its Read waits for more of the answer.
  {
    Request req(session_, Method::Get, Url("/slow"));
    ASSERT_TRUE(req.Send());
    char buf[10];
    ASSERT_EQ(req.Read(buf, sizeof buf), 10);
    const auto start = Clock::now();
    std::thread stopper([&] {
      // Gives the main thread time to enter the blocking call before the cancel comes.
      std::this_thread::sleep_for(300ms);
      req.Cancel();
    });
    EXPECT_EQ(req.Read(buf, sizeof buf), -1);
    // The thread uses req by reference, so it must end before req leaves the scope.
    stopper.join();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(req.LastError().reason, Reason::Cancelled);
    EXPECT_EQ(InternetErrorCode(req.LastError().reason), 12017);
  }
  // Cancel of the session while Send waits for the headers; the session
  // stays cancelled for requests started later.
  {
    // The thread's copy of the pointer keeps the session alive for as long as either side uses it.
    auto shared = std::make_shared<Session>(Direct());
    Request req(*shared, Method::Get, Url("/silent"));
    const auto start = Clock::now();
    std::thread stopper([shared] {
      std::this_thread::sleep_for(300ms);
      shared->Cancel();
    });
    EXPECT_FALSE(req.Send());
    stopper.join();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(req.LastError().reason, Reason::Cancelled);

    Request later(*shared, Method::Get, Url("/slow"));
    EXPECT_FALSE(later.Send());
    EXPECT_EQ(later.LastError().reason, Reason::Cancelled);
  }
}

TEST_F(NetTest, StalledAnswerFailsWithTheLowSpeedTimeout) {
  Serve("/stall", Pattern(100));
  service_.SetFault("/stall", Fault{.stall = 20s, .stallAfter = 0});  // headers, then nothing
  SessionOptions o = Direct();
  // Well below the 20 s stall, so the session gives up long before the service goes on.
  o.lowSpeedTimeoutSec = 1;
  Session quick(o);
  Request req(quick, Method::Get, Url("/stall"));
  const auto start = Clock::now();
  // Send is done once the headers are in, so the time-out shows up only when the body is read.
  ASSERT_TRUE(req.Send());
  std::string body;
  EXPECT_FALSE(req.ReadAll(body, 1 << 20));
  EXPECT_LT(Clock::now() - start, kPromptly);
  EXPECT_EQ(req.LastError().reason, Reason::Timeout) << req.LastError().message;
  EXPECT_EQ(body, "");
}

// An answering object destroyed while the service runs takes its routes
// with it, but only once the calls running in them have returned; a route
// another object put on the same path stays.
TEST_F(NetTest, AnOwnersRoutesGoAfterTheirRunningCallsEnd) {
  // `entered` tells the test that the handler is running and `release` lets it finish. A promise
  // can be set only once, so this handler may run for one request only.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> returned{false};
  // Optional, so that reset() can destroy the owner at a chosen moment and from another thread.
  auto owner = std::make_optional<testservice::OwnedRoutes>(service_);
  owner->Add("GET", "/held", [&, released](const RecordedRequest&) {
    entered.set_value();
    released.wait();
    returned = true;
    return Reply{200, "held"};
  });
  owner->Add("GET", "/taken", [](const RecordedRequest&) { return Reply{200, "owner"}; });
  // Registered after the owner's route on the same path, so it takes that route's place and must
  // survive the owner.
  Serve("/taken", "other");

  std::thread client([&] {
    Request req(session_, Method::Get, Url("/held"));
    EXPECT_TRUE(req.Send());
  });
  // Without this wait the owner could be gone before the request reached its handler, and there
  // would be no running call to wait for.
  entered.get_future().wait();
  std::thread withdraw([&] { owner.reset(); });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned);  // the withdrawal waits for the running call
  release.set_value();
  withdraw.join();
  // Had the withdrawal ended before the handler did, the flag could still be false here.
  EXPECT_TRUE(returned);
  client.join();

  Request held(session_, Method::Get, Url("/held"));
  ASSERT_TRUE(held.Send());
  // The route is gone, so the service answers by itself and the handler is not entered again.
  EXPECT_EQ(held.Status(), 404);
  Request taken(session_, Method::Get, Url("/taken"));
  ASSERT_TRUE(taken.Send());
  std::string body;
  ASSERT_TRUE(taken.ReadAll(body, 1 << 10));
  EXPECT_EQ(body, "other");
}

TEST(Net, ClosedPortFailsToConnect) {
  // A port that was free a moment ago and has no listener now.
  uint16_t port = 0;
  const int s = BoundSocket(port);
  ASSERT_GE(s, 0);
  // Closing gives the port back, so a connection to it finds no listener and is refused.
  close(s);

  Session session(Direct());
  Request req(session, Method::Get, "http://127.0.0.1:" + std::to_string(port) + "/x");
  EXPECT_FALSE(req.Send());
  EXPECT_EQ(req.LastError().reason, Reason::ConnectFailed) << req.LastError().message;
  EXPECT_EQ(InternetErrorCode(req.LastError().reason), 12029);
  char c;
  EXPECT_EQ(req.Read(&c, 1), -1);
  EXPECT_EQ(req.LastError().reason, Reason::ConnectFailed);  // Read keeps the reason
}

TEST(Net, OnlyHttpAndHttpsUrlsAreFetched) {
  Session session(Direct());
  // The first two are well-formed URLs whose scheme is refused; the third has no scheme at all.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
    Request req(session, Method::Get, url);
    EXPECT_FALSE(req.Send()) << url;
    EXPECT_EQ(req.LastError().reason, Reason::BadUrl) << url << ": " << req.LastError().message;
  }
}

// The test service plays an HTTP proxy that wants Basic credentials.
TEST_F(NetTest, ProxyGetsTheRequestAndItsCredentials) {
  // A proxy is sent the full URL in the request line, so the route is registered under the whole
  // URL and not just its path. Names under .invalid never resolve, so an answer can only have come
  // through the proxy.
  const std::string target = "http://map.invalid/data";
  service_.Route("GET", target, [](const RecordedRequest& r) {
    if (r.Header("Proxy-Authorization") != "Basic dXNlcjpzZWNyZXQ=")  // "user:secret"
      return Reply{407, "who are you", {{"Proxy-Authenticate", "Basic realm=\"test\""}}};
    return Reply{200, "via proxy"};
  });
  SessionOptions o = Direct();
  o.proxyMode = plat::net::ProxyMode::Named;
  o.proxy = "127.0.0.1:" + std::to_string(service_.Port());

  {
    Session noCredentials(o);
    Request req(noCredentials, Method::Get, target);
    ASSERT_TRUE(req.Send()) << req.LastError().message;
    // The proxy's 407 is an ordinary answer too: Send succeeds and the status carries the refusal.
    EXPECT_EQ(req.Status(), 407);
  }
  {
    o.proxyUser = "user";
    o.proxyPassword = "secret";
    // The credentials are in the options before the session is built from them.
    Session withCredentials(o);
    Request req(withCredentials, Method::Get, target);
    ASSERT_TRUE(req.Send()) << req.LastError().message;
    EXPECT_EQ(req.Status(), 200);
    std::string body;
    ASSERT_TRUE(req.ReadAll(body, 1000));
    EXPECT_EQ(body, "via proxy");  // nothing of the 407 the proxy sent first
  }
  {
    // The system proxy comes from the environment.
    ASSERT_EQ(setenv("http_proxy", service_.BaseUrl().c_str(), 1), 0);
    // Starts again from Direct(), so the user and password set above are not in it and 407 is
    // expected.
    SessionOptions system = Direct();
    system.proxyMode = plat::net::ProxyMode::System;
    Session session(system);
    Request req(session, Method::Get, target);
    // The result is kept so that the variable is removed before an assertion can leave the test;
    // otherwise it would stay set for the tests that follow.
    const bool sent = req.Send();
    unsetenv("http_proxy");
    ASSERT_TRUE(sent) << req.LastError().message;
    EXPECT_EQ(req.Status(), 407);
  }
  for (const RecordedRequest& r : service_.Requests()) EXPECT_EQ(r.path, target);
}

// A proxy that refuses the tunnel of an https request: its 407 is the answer.
TEST(NetHttps, ProxyRefusingTheTunnelShowsItsStatus) {
  uint16_t port = 0;
  const int listener = BoundSocket(port);
  ASSERT_GE(listener, 0);
  // Listening starts before the thread does, so a connection made before accept runs waits in the
  // queue instead of being refused.
  ASSERT_EQ(listen(listener, 1), 0);
  std::string connectLine;
  std::thread proxy([&] {
    const int c = accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::string head;
    char buf[512];
    // One recv may bring only part of the head, so reading goes on to the blank line that ends it,
    // or until the client closes.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    // Written by the proxy thread and read by the test only after join, so it needs no lock.
    connectLine = head.substr(0, head.find("\r\n"));
    const std::string answer =
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
        "Content-Length: 0\r\n\r\n";
    send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(c);
  });

  SessionOptions o = Direct();
  o.proxyMode = plat::net::ProxyMode::Named;
  o.proxy = "127.0.0.1:" + std::to_string(port);
  Session session(o);
  Request req(session, Method::Get, "https://map.invalid/login.cgi");
  const bool sent = req.Send();
  // Join and close come before the assertion on `sent`: leaving the test with a thread still
  // joinable would end the whole program.
  proxy.join();
  close(listener);
  ASSERT_TRUE(sent) << req.LastError().message;
  EXPECT_EQ(req.Status(), 407);
  std::string body;
  EXPECT_TRUE(req.ReadAll(body, 100));
  EXPECT_EQ(body, "");
  // The 28 characters stop before the HTTP version, which the test leaves open. Port 443 comes
  // from the https scheme, as the URL names no port.
  EXPECT_EQ(connectLine.substr(0, 28), "CONNECT map.invalid:443 HTTP");
}

TEST(NetHttps, CertificateIsVerifiedAgainstTheExtraCaFile) {
  TestService service(TestService::Scheme::Https);
  ASSERT_TRUE(service.Start());
  service.Route("GET", "/secure", [](const RecordedRequest&) { return Reply{200, "sealed"}; });
  const std::string url = service.BaseUrl() + "/secure";
  {
    // Built while no extra CA file is set, so the service's certificate has no issuer this session
    // accepts.
    Session untrusting(Direct());
    Request req(untrusting, Method::Get, url);
    EXPECT_FALSE(req.Send());
    EXPECT_EQ(req.LastError().reason, Reason::Tls) << req.LastError().message;
  }
  plat::net::SetExtraCaFile(service.CaFile());
  Session trusting(Direct());
  // Cleared before the request is sent, yet the request succeeds: a session takes the file over
  // when it is built. Sessions built later are not affected.
  plat::net::SetExtraCaFile("");
  Request req(trusting, Method::Get, url);
  ASSERT_TRUE(req.Send()) << req.LastError().message;
  std::string body;
  ASSERT_TRUE(req.ReadAll(body, 1000));
  EXPECT_EQ(body, "sealed");
}

}  // namespace
