// The web back end of the browser control against the local test service:
// web pages load and report their end, only http and https addresses are
// taken, a link click is reported and not followed, the page's own moves
// to other schemes are refused, no menu, and printing to the PDF of the
// printer setup. Skipped (with the reason) when the build has no web
// engine or the engine cannot start here.
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/browser_view.h"
#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"
#include "tests/service/test_service.h"

using namespace plat::literals;

// The engine's own code (built without the sanitizers) frees some objects
// through a base of another size, which AddressSanitizer reports as a
// type mismatch of new and delete; that check stays off in this program.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace plat::testing {
namespace {

// The page of the service: UTF-8 with Japanese text and a link.
const std::string kPage =
    "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
    "<p>\xE6\xB8\xA9\xE6\xB3\x89\xE3\x81\xA8\xE3\x83\x88\xE3\x82\xA4\xE3\x83\xAC</p>"  // 温泉とトイレ
    "<a id=\"next\" href=\"/next.html\">NEXT</a></body></html>";

// One Application for the whole program: the engine starts once in a
// process and cannot start again after the application object is gone.
class OneApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The engine's own sandbox cannot start for the root user of a test
    // machine, and there is no GPU offscreen.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage", 0);
    app_ = std::make_unique<Application>();
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<Application> app_;
};
[[maybe_unused]] ::testing::Environment* const kApplication = ::testing::AddGlobalTestEnvironment(new OneApplication);

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = ctl::CreateBrowserView(ctl::BrowserEngine::Web);
    if (!view_) GTEST_SKIP() << "this build has no web engine (Qt WebEngine was not found)";
    char name[] = "/tmp/pn-web-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    service_.Route("GET", "/page.html", [](const testservice::RecordedRequest&) {
      testservice::Reply r(200, kPage);
      r.contentType = "text/html; charset=utf-8";
      return r;
    });
    service_.Route("GET", "/next.html", [](const testservice::RecordedRequest&) {
      testservice::Reply r(200, "<html><body>NEXT PAGE</body></html>");
      r.contentType = "text/html";
      return r;
    });
    service_.Route("GET", "/away.html", [](const testservice::RecordedRequest&) {
      return testservice::Reply(302, "", {{"Location", "file:///etc/hostname"}});
    });
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 420, 320}, 0, 0));
    ASSERT_TRUE(view_->Create(WS_VISIBLE, RECT{0, 0, 400, 300}, parent_.Handle(), 1726));
    view_->SetNavigateFinished([this](const std::string& location, bool ok) { finished_.emplace_back(location, ok); });
    view_->SetLinkClicked([this](const std::string& url) { links_.push_back(url); });
  }
  void TearDown() override {
    view_.reset();
    parent_.Destroy();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Url(const char* path) const { return service_.BaseUrl() + path; }
  QWebEngineView* Engine() const { return WidgetOf(view_->Handle())->findChild<QWebEngineView*>(); }
  // Runs the loop until `count` pages reported their end, within a bound
  // fit for a loaded machine; false when they did not.
  bool WaitForFinished(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished_.size() < count && std::chrono::steady_clock::now() < end) Application::ProcessPendingEvents();
    return finished_.size() >= count;
  }
  // Runs the loop for a while (to let something that should not happen show).
  static void Settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) Application::ProcessPendingEvents();
  }
  void RunScript(const QString& script) {
    bool done = false;
    Engine()->page()->runJavaScript(script, [&done](const QVariant&) { done = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < end) Application::ProcessPendingEvents();
  }
  std::size_t RequestsOf(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  testservice::TestService service_;
  std::string dir_;
  ParentWindow parent_;
  std::unique_ptr<ctl::BrowserView> view_;
  std::vector<std::pair<std::string, bool>> finished_;
  std::vector<std::string> links_;
};

TEST_F(WebViewTest, ShowsAServicePageAndReportsItsEndOnce) {
  ASSERT_TRUE(view_->Navigate(Url("/page.html")));
  EXPECT_EQ(view_->Location(), Url("/page.html"));
  EXPECT_TRUE(finished_.empty());  // reported later, never from inside Navigate
  ASSERT_TRUE(WaitForFinished(1)) << "the engine did not finish the page";
  EXPECT_EQ(finished_[0], std::make_pair(Url("/page.html"), true));
  EXPECT_EQ(RequestsOf("/page.html"), 1u);
  EXPECT_NE(view_->PlainText().find("温泉とトイレ"_sj), std::string::npos);
  EXPECT_EQ(Engine()->contextMenuPolicy(), Qt::NoContextMenu);
  Settle(200);
  EXPECT_EQ(finished_.size(), 1u);
}

TEST_F(WebViewTest, TakesOnlyHttpAndHttpsAddresses) {
  const char* refused[] = {"file:///etc/hostname", "/etc/hostname", "javascript:alert(1)", "data:text/html,x",
                           "ftp://127.0.0.1/x", "http://", "about:blank", ""};
  for (const char* address : refused) {
    EXPECT_FALSE(view_->Navigate(address)) << address;
  }
  EXPECT_EQ(view_->Location(), "");
  // https is a web address too (nothing listens there: the load fails and
  // says so).
  EXPECT_TRUE(view_->Navigate("HTTPS://127.0.0.1:1/x"));
  ASSERT_TRUE(WaitForFinished(1));
  EXPECT_FALSE(finished_[0].second);
}

TEST_F(WebViewTest, ALinkIsReportedNotFollowedAndThePageCannotMoveToOtherSchemes) {
  ASSERT_TRUE(view_->Navigate(Url("/page.html")));
  ASSERT_TRUE(WaitForFinished(1));
  RunScript(QStringLiteral("document.getElementById('next').click()"));
  Settle(300);
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_EQ(links_[0], Url("/next.html"));
  EXPECT_EQ(RequestsOf("/next.html"), 0u);
  EXPECT_EQ(view_->Location(), Url("/page.html"));

  // The page's script cannot take it to a local file; its move to another
  // web page counts as a link. A redirect of the service to a local file
  // fails the load.
  RunScript(QStringLiteral("window.location.href = 'file:///etc/hostname'"));
  RunScript(QStringLiteral("window.location.href = '%1'").arg(QString::fromStdString(Url("/next.html"))));
  Settle(300);
  EXPECT_EQ(view_->Location(), Url("/page.html"));
  EXPECT_EQ(links_, (std::vector<std::string>{Url("/next.html"), Url("/next.html")}));
  EXPECT_EQ(RequestsOf("/next.html"), 0u);
  EXPECT_EQ(finished_.size(), 1u);
  ASSERT_TRUE(view_->Navigate(Url("/away.html")));
  ASSERT_TRUE(WaitForFinished(2));
  EXPECT_EQ(finished_[1], std::make_pair(Url("/away.html"), false));
  EXPECT_NE(Engine()->url().scheme(), QStringLiteral("file"));
  // The caller follows a link by navigating.
  ASSERT_TRUE(view_->Navigate(links_[0]));
  ASSERT_TRUE(WaitForFinished(3));
  EXPECT_EQ(finished_[2], std::make_pair(Url("/next.html"), true));
  EXPECT_NE(view_->PlainText().find("NEXT PAGE"), std::string::npos);
}

TEST_F(WebViewTest, ShowsATextAndPrintsIntoThePdfOfThePrinterSetup) {
  ASSERT_TRUE(view_->LoadHtml(std::string("<p>print me</p><p>") + "印刷"_sj + "</p>", dir_));
  ASSERT_TRUE(WaitForFinished(1));
  EXPECT_EQ(finished_[0], std::make_pair(std::string(), true));
  EXPECT_EQ(view_->Location(), "");
  EXPECT_NE(view_->PlainText().find("印刷"_sj), std::string::npos);

  print::PrinterSetup setup;
  setup.pdfFile = dir_ + "/out.pdf";
  setup.dpi = 150;
  const print::PrinterSetup before = print::SetPrinterSetup(setup);
  EXPECT_TRUE(view_->Print());
  std::string pdf;
  ASSERT_TRUE(fs::ReadFile(setup.pdfFile, pdf));
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
  ASSERT_TRUE(fs::RemoveFile(setup.pdfFile));
  int pages = 0;
  ctl::SetPrintPreviewResponder([&](int n) {
    pages = n;
    return false;
  });
  EXPECT_FALSE(view_->PrintPreview());
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(fs::Exists(setup.pdfFile));
  ctl::SetPrintPreviewResponder(nullptr);
  print::SetPrinterSetup(before);
}

// The engine's sandbox cannot run for the root user, and the engine then
// ends the whole process: without the sandbox turned off by the
// environment, root gets no web control (the simple viewer stands in).
TEST(WebEngineStartTest, RootGetsNoWebControlUnlessTheSandboxIsTurnedOff) {
  if (geteuid() != 0) GTEST_SKIP() << "not run by root";
  const std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
  unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  EXPECT_EQ(ctl::CreateBrowserView(ctl::BrowserEngine::Web), nullptr);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 1);
  EXPECT_NE(ctl::CreateBrowserView(ctl::BrowserEngine::Web), nullptr);
  unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  EXPECT_NE(ctl::CreateBrowserView(ctl::BrowserEngine::Web), nullptr);
  unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace
}  // namespace plat::testing
