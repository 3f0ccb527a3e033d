// The simple back end of the browser control: local pages in CP932 with
// their local images, nothing remote loaded, links reported and not
// followed, the asynchronous navigate-finished callback, printing and the
// preview to a PDF file.
#include "platform/controls/browser_view.h"

#include <QImage>
#include <QTest>
#include <QTextBrowser>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

// A listening socket on 127.0.0.1 that counts the connections made to it.
class Listener {
 public:
  // The address leaves the port at 0, so the system picks a free one, and getsockname reads back
  // which it was. This lets test runs work side by side without a fixed port.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Connections are completed by the system and wait in this queue until Accepted collects them,
    // so no thread has to serve them.
    listen(fd_, 8);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Without this, accept would block for ever in the case the test hopes for, where nobody has
    // connected.
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Listener() { close(fd_); }
  int Port() const { return port_; }
  int Accepted() {
    int count = 0;
    // A negative result means that the queue is empty and ends the loop. Connections are closed as
    // they are counted, so a second call reports only newer ones.
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++count) close(c);
    return count;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class BrowserViewTest : public ControlsTest {
 protected:
  // The base set-up runs first, and the parent window has to exist before the view is created as
  // its child. Both callbacks only record what they are told, for the tests to compare.
  void SetUp() override {
    ControlsTest::SetUp();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/pn-browser-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 240}, 0, 0));
    view_ = ctl::CreateBrowserView(ctl::BrowserEngine::Simple);
    ASSERT_TRUE(view_);
    ASSERT_TRUE(view_->Create(WS_VISIBLE, RECT{0, 0, 300, 200}, parent_.Handle(), 1425));
    view_->SetNavigateFinished([this](const std::string& location, bool ok) { finished_.emplace_back(location, ok); });
    view_->SetLinkClicked([this](const std::string& url) { links_.push_back(url); });
  }
  void TearDown() override {
    // The view goes first, because its callbacks point into this fixture and its parent window is
    // still alive at this point.
    view_.reset();
    std::system(("rm -rf '" + dir_ + "'").c_str());
    ControlsTest::TearDown();
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // Finds the text widget inside the control by its type, so the tests can click and grab it
  // directly; this holds only for the simple engine.
  QTextBrowser* Browser() const { return WidgetOf(view_->Handle())->findChild<QTextBrowser*>(); }
  // Only the viewport is grabbed, without the frame and scroll bars around it.
  QImage Shown() const { return Browser()->viewport()->grab().toImage(); }
  // The top byte, alpha, is masked off on both sides, so only red, green and blue have to agree.
  static int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
  }

  std::string dir_;
  ParentWindow parent_;
  std::unique_ptr<ctl::BrowserView> view_;
  std::vector<std::pair<std::string, bool>> finished_;
  std::vector<std::string> links_;
};

TEST_F(BrowserViewTest, ShowsALocalCp932PageWithItsLocalImageAndReportsTheEndLater) {
  QImage red(20, 20, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(Path("red.png"))));
  // The page names no character set and refers to the image by a bare file name, so the view
  // itself must read the bytes as CP932 and look for the image in the page's folder.
  const std::string page = std::string("<html><body><p>") + "温泉とトイレ"_sj + "</p><img src=\"red.png\"></body></html>";
  ASSERT_TRUE(fs::WriteFileAtomic(Path("page.html"), page));

  ASSERT_TRUE(view_->Navigate(Path("page.html")));
  EXPECT_EQ(view_->Location(), Path("page.html"));
  EXPECT_NE(view_->PlainText().find("温泉とトイレ"_sj), std::string::npos);
  EXPECT_TRUE(finished_.empty());  // posted, not called from inside Navigate
  // The posted callback runs only when the event queue is worked off.
  Application::ProcessPendingEvents();
  ASSERT_EQ(finished_.size(), 1u);
  EXPECT_EQ(finished_[0], std::make_pair(Path("page.html"), true));
  // The image has 20 x 20 = 400 red pixels, so the check still holds with up to 100 of them not
  // shown.
  EXPECT_GE(CountColour(Shown(), qRgb(255, 0, 0)), 300);

  // A "file:" URL of the same page is a local page too; a missing file is not.
  EXPECT_TRUE(view_->Navigate("file://" + Path("page.html")));
  EXPECT_FALSE(view_->Navigate(Path("missing.html")));
  // A failed Navigate leaves the earlier page's location in place.
  EXPECT_EQ(view_->Location(), Path("page.html"));
}

TEST_F(BrowserViewTest, LoadsNothingRemoteAndFollowsNoLink) {
  Listener server;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  // The style sheet and the image both point at the listener, so an attempt to load either would
  // show up as a connection.
  ASSERT_TRUE(view_->LoadHtml("<html><head><link rel=\"stylesheet\" href=\"" + base +
                                  "/s.css\"></head><body><a href=\"next.html\">LINKLINKLINK</a><br>"
                                  "<img src=\"" + base + "/a.png\" width=\"40\" height=\"40\"></body></html>",
                              dir_));
  EXPECT_FALSE(view_->Navigate(base + "/page.html"));
  EXPECT_FALSE(view_->Navigate("https://127.0.0.1/page.html"));
  // Events are handled and the page is painted before the count is taken, so a load put off until
  // then would be noticed too.
  Application::ProcessPendingEvents();
  (void)Shown();
  EXPECT_EQ(server.Accepted(), 0);
  // Only LoadHtml reports an end, with an empty location because the text came from no file; the
  // two refused addresses add no entry.
  ASSERT_EQ(finished_.size(), 1u);
  EXPECT_EQ(finished_[0], std::make_pair(std::string(), true));

  // A click on the link reports it, resolved against the text's folder,
  // and the page stays.
  QTest::mouseClick(Browser()->viewport(), Qt::LeftButton, {}, QPoint(12, 8));
  // The link is the first thing in the body, so a click near the top left corner lands on it.
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_EQ(links_[0], "file://" + Path("next.html"));
  EXPECT_NE(view_->PlainText().find("LINKLINKLINK"), std::string::npos);
  EXPECT_EQ(Browser()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(BrowserViewTest, PrintsAndPreviewsIntoThePdfOfThePrinterSetup) {
  ASSERT_TRUE(view_->LoadHtml("<p>print me</p>", ""));
  print::PrinterSetup setup;
  setup.pdfFile = Path("out.pdf");
  setup.dpi = 150;
  // The call returns the setup it replaces, which is put back at the end because the setting is
  // not tied to this view.
  const print::PrinterSetup before = print::SetPrinterSetup(setup);
  EXPECT_TRUE(view_->Print());
  std::string pdf;
  ASSERT_TRUE(fs::ReadFile(Path("out.pdf"), pdf));
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
  // Removed so that the later check for the file speaks of the preview alone.
  ASSERT_TRUE(fs::RemoveFile(Path("out.pdf")));

  int pages = 0;
  // The responder stands in for the user: it is given the page count, and its answer decides
  // whether the preview goes on to print, which is also what PrintPreview returns.
  ctl::SetPrintPreviewResponder([&](int n) {
    pages = n;
    return false;
  });
  EXPECT_FALSE(view_->PrintPreview());
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(fs::Exists(Path("out.pdf")));  // a preview alone prints nothing
  ctl::SetPrintPreviewResponder([](int) { return true; });
  EXPECT_TRUE(view_->PrintPreview());
  EXPECT_GT(fs::FileSize(Path("out.pdf")), 0);
  ctl::SetPrintPreviewResponder(nullptr);
  print::SetPrinterSetup(before);
}

// The web control is there exactly when the build has the web engine (the
// sandbox off, for a root user).
TEST(BrowserEngineTest, TheWebEngineIsThereWhenTheBuildHasIt) {
  // The final 0 keeps a value already set in the environment.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
#ifdef PN_WEB_ENGINE_BUILT
  const bool built = true;
#else
  const bool built = false;
#endif
  // Checked both ways: a build without the engine must give a null pointer, not a view of another
  // kind.
  EXPECT_EQ(ctl::CreateBrowserView(ctl::BrowserEngine::Web) != nullptr, built);
}

}  // namespace
}  // namespace plat::testing
