// The web back end of the browser control: Qt WebEngine showing the
// service's web pages. Built into a library of its own that the simple
// back end loads the first time a web control is asked for, so programs
// that never show a web page do not load the engine.
//
// What it shows: http and https addresses given to Navigate, and texts
// given to LoadHtml. A link click in the page is reported and not followed
// (the caller navigates); other navigations of the page (redirects, forms,
// scripts) go on only to http and https addresses. Nothing opens a new
// window, right clicks open no menu, and the session keeps its cookies in
// memory only and reads nothing from a disk cache.
#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QPointer>
#include <QPrinter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "platform/controls/browser_view.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/web_view_entry.h"
#include "platform/fs/fs.h"
#include "platform/messages/registered_message.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Waits (running the event loop) for the engine's answers to reads and
// prints; a page that never answers gives up after this long.
constexpr int kAnswerTimeoutMs = 30000;

UINT WebNavigateFinishedMessage() {
  static const UINT id = RegisterWindowMessage("PelmaroWebNavigateFinished");
  return id;
}

bool IsWebUrl(const QUrl& url) {
  const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
  return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
         !url.host().isEmpty();
}

// One profile for every web control of the process: nothing on disk.
QWebEngineProfile* SessionProfile() {
  static QPointer<QWebEngineProfile> profile;
  if (!profile) {
    profile = new QWebEngineProfile(QCoreApplication::instance());  // no name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  }
  return profile;
}

// The page: link clicks go to the owner, navigations to other schemes are
// refused, no new windows.
class WebPage : public QWebEnginePage {
 public:
  using LinkReport = std::function<void(const QUrl&)>;

  WebPage(QObject* parent, LinkReport report) : QWebEnginePage(SessionProfile(), parent), report_(std::move(report)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  }

  // Set before a text of our own is shown: its load (a data address) is
  // let through once.
  void AllowOwnLoad(bool allow) { ownLoad_ = allow; }
  // Whether the last main-frame load was refused (a redirect or form to
  // another scheme); cleared by asking.
  bool TakeRefusal() { return std::exchange(refused_, false); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (ownLoad_ && isMainFrame && url.scheme() == QStringLiteral("data")) {
      ownLoad_ = false;
      return true;
    }
    // Links, and the page's script moving to another address, which the
    // engine counts as a link too.
    if (type == NavigationTypeLinkClicked && isMainFrame) {
      if (report_) report_(url);
      return false;
    }
    if (IsWebUrl(url)) return true;
    if (isMainFrame) refused_ = true;
    return false;
  }

  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  LinkReport report_;
  bool ownLoad_ = false;
  bool refused_ = false;
};

// The engine's view takes the mouse in a child widget of its own: a move
// over the page runs the PreTranslateMessage chain of the control as a
// WM_MOUSEMOVE (as the window system's message pump would), so the windows
// around the control hear of it.
class MouseMoveReporter : public QObject {
 public:
  MouseMoveReporter(QWidget* view, HWND control) : QObject(view), view_(view), control_(control) {
    view->installEventFilter(this);
    for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseMove && watched != view_) {
      const auto* move = static_cast<QMouseEvent*>(event);
      const QPoint at = move->position().toPoint();
      const QPoint inView = static_cast<QWidget*>(watched)->mapTo(view_, at);
      MSG msg{control_, WM_MOUSEMOVE, 0, MakeLParam(inView.x(), inView.y())};
      PreTranslate(msg);
    }
    return false;
  }

 private:
  QWidget* view_;
  HWND control_;
};

// Whether the environment turns the engine's sandbox off.
bool SandboxTurnedOff() {
  if (std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr) return true;
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags == nullptr) return false;
  std::istringstream words{std::string(flags)};
  for (std::string word; words >> word;)
    if (word == "--no-sandbox") return true;
  return false;
}

// The engine shows its pages through Qt Quick, which draws with OpenGL
// unless told otherwise. OpenGL is there when the context the application
// made at its start for the engine to share (Qt::AA_ShareOpenGLContexts)
// works; on a machine without GL drivers, or with Qt's GL integration
// turned off, it does not, and the OpenGL renderer would leave the window
// nothing to draw with. The pages are then drawn by Qt Quick's software
// renderer, and the engine, finding no GL, draws them without the GPU.
// Chosen once, before the engine starts and before its first view.
void ChooseRenderer() {
  static const bool chosen = [] {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared == nullptr || !shared->isValid()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
  }();
  (void)chosen;
}

// Runs the event loop until `done` is set or the time runs out; handlers
// run inside, so the wait counts as a modal loop.
void WaitFor(const bool& done) {
  if (done) return;
  const ModalWork counted;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(kAnswerTimeoutMs);
  while (!done && timer.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

class WebView final : public BrowserView {
 public:
  ~WebView() override { Destroy(); }

  bool Navigate(std::string_view location) override {
    const QUrl url(QString::fromStdString(text::ToUtf8(location)), QUrl::StrictMode);
    if (!view_ || !IsWebUrl(url)) return false;
    location_ = std::string(location);
    view_->load(url);
    return true;
  }

  bool LoadHtml(std::string_view html, std::string_view baseFolder) override {
    if (!view_) return false;
    QUrl base;
    if (!baseFolder.empty()) base = QUrl::fromLocalFile(QString::fromStdString(fs::ToNative(fs::WithSlash(baseFolder))));
    location_.clear();
    page_->AllowOwnLoad(true);
    view_->setHtml(QString::fromStdString(text::ToUtf8(html)), base);
    return true;
  }

  std::string Location() const override { return location_; }

  std::string PlainText() const override {
    if (!view_) return {};
    bool done = false;
    QString text;
    QPointer<QWebEngineView> view = view_;
    view_->page()->toPlainText([&done, &text](const QString& t) {
      text = t;
      done = true;
    });
    WaitFor(done);
    if (!done || !view) return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return text::FromUtf8(text.toStdString());
  }

  bool Print() override { return view_ && PrintPage([this](QPrinter* p) { return PrintOn(p); }); }

  bool PrintPreview() override {
    return view_ && PreviewPage(WidgetOf(Handle()), [this](QPrinter* p) { return PrintOn(p); });
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WebNavigateFinishedMessage()) {
      finished_.Deliver(navigateFinished_);
      return 0;
    }
    switch (msg) {
      case WM_CREATE: {
        const LRESULT r = Control::WindowProc(msg, wParam, lParam);
        QWidget* outer = WidgetOf(Handle());
        if (r == -1 || outer == nullptr) return -1;
        view_ = new QWebEngineView(outer);
        page_ = new WebPage(view_, [this](const QUrl& url) {
          if (linkClicked_) linkClicked_(text::FromUtf8(url.toString().toStdString()));
        });
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        view_->setAcceptDrops(false);
        view_->setGeometry(0, 0, outer->width(), outer->height());
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_, [this](const QWebEngineLoadingInfo& info) {
          // A load that ended. One that stopped was refused: a link (reported
          // instead) stops without an end, a redirect elsewhere failed.
          const auto status = info.status();
          const bool refused = status == QWebEngineLoadingInfo::LoadStoppedStatus && page_ && page_->TakeRefusal();
          if (status != QWebEngineLoadingInfo::LoadSucceededStatus && status != QWebEngineLoadingInfo::LoadFailedStatus &&
              !refused)
            return;
          if (page_) page_->AllowOwnLoad(false);
          // Reported through the control's queue, like the simple viewer.
          finished_.Post(Handle(), WebNavigateFinishedMessage(), location_,
                         status == QWebEngineLoadingInfo::LoadSucceededStatus);
        });
        QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
          // A page that moved on (a redirect, a form) is the page shown.
          if (IsWebUrl(url)) location_ = text::FromUtf8(url.toString().toStdString());
        });
        new MouseMoveReporter(view_, Handle());
        outer->setFocusProxy(view_);
        InstallFocusHooks(Handle(), view_);
        view_->show();
        return r;
      }
      case WM_DESTROY:
        // Hidden first, while whole: hiding moves the focus on, which
        // sends events that must not meet a half-destroyed view.
        if (view_) {
          view_->hide();
          delete view_;
        }
        return Control::WindowProc(msg, wParam, lParam);
      case WM_SIZE:
        if (view_) view_->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
        return Control::WindowProc(msg, wParam, lParam);
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK: return 0;  // no menu
      default: return Control::WindowProc(msg, wParam, lParam);
    }
  }

 private:
  // Prints the page on the printer and waits for the engine to finish.
  bool PrintOn(QPrinter* printer) {
    if (!view_) return false;
    bool done = false, ok = false;
    const QMetaObject::Connection c =
        QObject::connect(view_, &QWebEngineView::printFinished, view_, [&done, &ok](bool success) {
          ok = success;
          done = true;
        });
    view_->print(printer);
    WaitFor(done);
    QObject::disconnect(c);
    return done && ok;
  }

  QPointer<QWebEngineView> view_;
  QPointer<WebPage> page_;
  std::string location_;
  NavigateFinishedQueue finished_;
};

}  // namespace

}  // namespace plat::ctl

extern "C" plat::ctl::BrowserView* PelmaroCreateWebBrowserView() {
  // The engine's sandbox cannot run for the root user, and the engine then
  // ends the whole process; the sandbox is turned off only by whoever runs
  // the program (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among
  // QTWEBENGINE_CHROMIUM_FLAGS), never here.
  if (geteuid() == 0 && !plat::ctl::SandboxTurnedOff()) return nullptr;
  plat::ctl::ChooseRenderer();
  return new plat::ctl::WebView();
}
