// The application object, posted and sent messages, and nested loops.
#include "platform/window/message_loop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QEvent>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/window_impl.h"

namespace plat {

namespace {

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSendEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A call waiting for the GUI thread. `finished` and `ran` are guarded by the
// loop's mutex; fn runs only after the request left the queue.
struct SendRequest {
  HWND hwnd;  // 0 when not bound to a window
  std::function<void()> fn;
  bool finished = false;
  bool ran = false;
};

class QuitEvent : public QEvent {
 public:
  explicit QuitEvent(int code) : QEvent(kQuitEvent), code(code) {}
  int code;
};

void DeliverOnePosted();
void ServeSends();

// Lives on the GUI thread; each posted message and each send wakes it once.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kPostedEvent) {
      DeliverOnePosted();
    } else if (e->type() == kSendEvent) {
      ServeSends();
    } else if (e->type() == kQuitEvent) {
      QCoreApplication::exit(static_cast<QuitEvent*>(e)->code);
    } else {
      return QObject::event(e);
    }
    return true;
  }
};

struct Loop {
  std::mutex m;
  std::condition_variable done;  // a send request finished
  std::deque<PostedMessage> posted;
  std::deque<std::shared_ptr<SendRequest>> sends;
  Dispatcher* dispatcher = nullptr;  // null while there is no Application
  std::atomic<std::thread::id> gui{};
  Event sendArrived{false, false};
  std::vector<Window*> live;  // GUI thread only
};

// Never destroyed: worker threads may still ask it at process exit.
Loop& L() {
  static auto* loop = new Loop;
  return *loop;
}

// A nested loop entered from the handler of a posted Qt event does not
// look at events that were already queued when that handler started: Qt's
// glib dispatcher looks for posted events only after a new one arrived. So
// before a loop goes to sleep with messages or sends still queued, it is
// woken as a new event would wake it, and delivers them.
void WakeIfQueued() {
  Loop& l = L();
  bool queued;
  {
    std::lock_guard lock(l.m);
    queued = l.dispatcher != nullptr && (!l.posted.empty() || !l.sends.empty());
  }
  if (queued) QAbstractEventDispatcher::instance()->wakeUp();
}

void DeliverOnePosted() {
  Loop& l = L();
  PostedMessage m;
  {
    std::lock_guard lock(l.m);
    if (l.posted.empty()) return;  // removed meanwhile
    m = l.posted.front();
    l.posted.pop_front();
  }
  if (Window* w = Window::FromHandle(m.hwnd)) w->WindowProc(m.msg, m.wParam, m.lParam);
}

// The caller holds the loop's mutex.
void Finish(SendRequest& req, bool ran) {
  req.finished = true;
  req.ran = ran;
}

void ServeSends() {
  Loop& l = L();
  for (;;) {
    std::shared_ptr<SendRequest> req;
    {
      std::lock_guard lock(l.m);
      if (l.sends.empty()) return;
      req = l.sends.front();
      l.sends.pop_front();
    }
    req->fn();
    {
      std::lock_guard lock(l.m);
      Finish(*req, true);
    }
    l.done.notify_all();
  }
}

// Runs fn on the GUI thread for a worker; false when it was cancelled.
bool CallOnGuiThread(HWND hwnd, std::function<void()> fn) {
  Loop& l = L();
  auto req = std::make_shared<SendRequest>();
  req->hwnd = hwnd;
  req->fn = std::move(fn);
  std::unique_lock lock(l.m);
  if (l.dispatcher == nullptr) return false;
  l.sends.push_back(req);
  QCoreApplication::postEvent(l.dispatcher, new QEvent(kSendEvent));
  l.sendArrived.Set();
  l.done.wait(lock, [&] { return req->finished; });
  return req->ran;
}

// Fails the queued sends that match; the caller holds the mutex.
void CancelLocked(Loop& l, bool all, HWND hwnd) {
  auto keep = std::stable_partition(l.sends.begin(), l.sends.end(),
                                    [&](const auto& r) { return !(all || r->hwnd == hwnd); });
  for (auto it = keep; it != l.sends.end(); ++it) Finish(**it, false);
  l.sends.erase(keep, l.sends.end());
}

}  // namespace

void CancelSendsTo(HWND hwnd) {
  Loop& l = L();
  {
    std::lock_guard lock(l.m);
    CancelLocked(l, false, hwnd);
  }
  l.done.notify_all();
}

void RegisterLiveWindow(Window* w, bool live) {
  auto& list = L().live;
  if (live) {
    list.push_back(w);
  } else {
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
  }
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  for (Window* w : L().live)
    if (w->Handle() != 0 && w->Parent() == 0) out.push_back(w->Handle());
  return out;
}

struct Application::Impl {
  int argc = 1;
  char arg0[8] = "pelmaro";
  char* argv[2] = {arg0, nullptr};
  std::unique_ptr<QApplication> app;
  std::unique_ptr<QTranslator> japanese;
  std::unique_ptr<Dispatcher> dispatcher;

  void Start(int& c, char** v) {
    // The web back end of the browser control shares its drawing contexts;
    // Qt wants this said before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Headless (the offscreen platform: the tools that draw the program's
    // pictures, the tests) everything is drawn into images. Qt's offscreen
    // platform would still make that shared context over GLX when DISPLAY
    // names an X display, and without the machine's GL drivers the X
    // server's error ends the process. It keeps to no GL at all, as it does
    // without a display (QT_QPA_OFFSCREEN_NO_GLX set empty asks for GLX).
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"), *display = std::getenv("DISPLAY");
        platform != nullptr && std::strncmp(platform, "offscreen", 9) == 0 && display != nullptr && *display != '\0')
      setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 0);
    app = std::make_unique<QApplication>(c, v);
    // Qt hands the user's locale to the C library (setlocale(LC_ALL, "")).
    // Numbers and dates that the system formats or parses keep the C rules
    // whatever the locale: a decimal point, never a comma.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    // The program speaks Japanese under every locale, and so do the
    // standard dialogs it opens (files, printing, colours, fonts). Without
    // the translations installed they stay in English.
    japanese = std::make_unique<QTranslator>();
    if (japanese->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(japanese.get());
    }
    UseDefaultColormaps(app.get());
    WatchClickFocus(app.get());
    PassBlockedCloseRequests(app.get());
    dispatcher = std::make_unique<Dispatcher>();
    Loop& l = L();
    std::lock_guard lock(l.m);
    l.gui = std::this_thread::get_id();
    l.dispatcher = dispatcher.get();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, dispatcher.get(),
                     &WakeIfQueued);
  }
};

Application::Application() : impl_(std::make_unique<Impl>()) { impl_->Start(impl_->argc, impl_->argv); }

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) { impl_->Start(argc, argv); }

Application::~Application() {
  Loop& l = L();
  while (!l.live.empty()) {
    Window* w = l.live.front();
    w->Destroy();
    if (!l.live.empty() && l.live.front() == w) l.live.erase(l.live.begin());
  }
  {
    std::lock_guard lock(l.m);
    l.dispatcher = nullptr;
    l.posted.clear();
    CancelLocked(l, true, 0);
  }
  l.done.notify_all();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  l.gui = std::thread::id();
  impl_->dispatcher.reset();
  impl_->app.reset();
  impl_->japanese.reset();
}

int Application::Run() { return QApplication::exec(); }

void Application::Quit(int code) {
  Loop& l = L();
  std::lock_guard lock(l.m);
  if (l.dispatcher != nullptr) QCoreApplication::postEvent(l.dispatcher, new QuitEvent(code));
}

void Application::ProcessPendingEvents() {
  if (!IsGuiThread()) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  ServeSends();
}

bool Application::ProcessEventsUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  if (!IsGuiThread()) return done();
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}

bool Application::IsGuiThread() { return L().gui.load() == std::this_thread::get_id(); }

bool IsWindow(HWND hwnd) { return hwnd != 0 && HandleTable::Instance().Contains(hwnd, HandleKind::Window); }

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return false;
  Loop& l = L();
  std::lock_guard lock(l.m);
  if (l.dispatcher == nullptr) return false;
  l.posted.push_back(PostedMessage{hwnd, msg, wParam, lParam});
  QCoreApplication::postEvent(l.dispatcher, new QEvent(kPostedEvent));
  return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Application::IsGuiThread()) {
    Window* w = Window::FromHandle(hwnd);
    return w != nullptr ? w->WindowProc(msg, wParam, lParam) : 0;
  }
  if (!IsWindow(hwnd)) return 0;
  LRESULT result = 0;
  const bool ran = CallOnGuiThread(hwnd, [&] {
    if (Window* w = Window::FromHandle(hwnd)) result = w->WindowProc(msg, wParam, lParam);
  });
  return ran ? result : 0;
}

bool RunOnGuiThreadAndWait(const std::function<void()>& fn) {
  if (Application::IsGuiThread()) {
    fn();
    return true;
  }
  return CallOnGuiThread(0, fn);
}

bool HasQueuedMessage(HWND hwnd, UINT msg) {
  Loop& l = L();
  std::lock_guard lock(l.m);
  return std::any_of(l.posted.begin(), l.posted.end(),
                     [&](const PostedMessage& m) { return m.hwnd == hwnd && (msg == 0 || m.msg == msg); });
}

int RemoveQueuedMessages(HWND hwnd, UINT msg) {
  Loop& l = L();
  std::lock_guard lock(l.m);
  const auto before = l.posted.size();
  std::erase_if(l.posted, [&](const PostedMessage& m) { return m.hwnd == hwnd && (msg == 0 || m.msg == msg); });
  return static_cast<int>(before - l.posted.size());
}

WaitResult WaitServingSends(Event& event, std::uint32_t timeoutMs) {
  if (!Application::IsGuiThread()) return event.Wait(timeoutMs);
  Loop& l = L();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    ServeSends();
    std::uint32_t remaining = kInfinite;
    if (timeoutMs != kInfinite) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      remaining = spent.count() >= timeoutMs ? 0 : static_cast<std::uint32_t>(timeoutMs - spent.count());
    }
    const int r = WaitForMultiple({&event, &l.sendArrived}, false, remaining);
    if (r == 0) return WaitResult::Signalled;
    if (r != 1) return WaitResult::Timeout;
  }
}

WaitResult WaitServingPaints(Event& event, std::uint32_t timeoutMs) {
  if (!Application::IsGuiThread()) return event.Wait(timeoutMs);
  const ModalWork counted;
  Loop& l = L();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    ServeSends();
    // A changed widget asks for its paint with a posted update request;
    // only those are delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    std::uint32_t remaining = kInfinite;
    if (timeoutMs != kInfinite) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      remaining = spent.count() >= timeoutMs ? 0 : static_cast<std::uint32_t>(timeoutMs - spent.count());
    }
    const int r = WaitForMultiple({&event, &l.sendArrived}, false, std::min(remaining, kPaintSliceMs));
    if (r == 0) return WaitResult::Signalled;
    if (r != 1 && remaining <= kPaintSliceMs) return WaitResult::Timeout;
  }
}

struct ModalLoop::Impl {
  QEventLoop* loop = nullptr;
  bool ended = false;
  int code = 0;
  std::function<void()> bringForward;
};

namespace {

// GUI thread only: the modal loops running (with the modal scopes), the
// confirmed scopes among them, and what waits for their end.
int g_modalLoops = 0;
int g_confirmedScopes = 0;
std::vector<std::function<void()>>& AfterModalLoops() {
  static std::vector<std::function<void()>> waiting;
  return waiting;
}

void PostAfterModalLoops() {
  std::vector<std::function<void()>> now;
  now.swap(AfterModalLoops());
  for (std::function<void()>& then : now) QTimer::singleShot(0, qApp, std::move(then));
}

void LeaveModal() {
  --g_modalLoops;
  if (g_modalLoops == 0) PostAfterModalLoops();
}

// The toolkit's dialogs that run modally now (ExecCounted), innermost last;
// `kept` for one that confirmed work opened.
struct RunningDialog {
  QPointer<QDialog> dialog;
  bool kept = false;
};
std::vector<RunningDialog>& RunningDialogs() {
  static std::vector<RunningDialog> running;
  return running;
}

// The modal loops that run now, outermost first.
std::vector<ModalLoop::Impl*>& RunningLoops() {
  static std::vector<ModalLoop::Impl*> running;
  return running;
}

}  // namespace

ModalWork::ModalWork() : counted_(Application::IsGuiThread()) {
  if (counted_) ++g_modalLoops;
}

ModalWork::~ModalWork() {
  if (!counted_) return;
  if (confirmed_) --g_confirmedScopes;
  LeaveModal();
}

void ModalWork::Confirm() {
  if (!counted_ || confirmed_) return;
  confirmed_ = true;
  ++g_confirmedScopes;
}

int ExecCounted(QDialog& dialog) {
  RunningDialogs().push_back({&dialog, g_confirmedScopes > 0});
  ++g_modalLoops;
  const int code = dialog.exec();
  std::erase_if(RunningDialogs(),
                [&dialog](const RunningDialog& d) { return d.dialog.isNull() || d.dialog == &dialog; });
  LeaveModal();
  return code;
}

void ReleaseRunningDialogs(QWidget* going) {
  if (going == nullptr) return;
  for (const RunningDialog& running : std::vector<RunningDialog>(RunningDialogs())) {
    const QPointer<QDialog>& d = running.dialog;
    if (d.isNull()) continue;
    bool under = false;
    for (QObject* o = d->parent(); o != nullptr && !under; o = o->parent()) under = o == going;
    if (!under) continue;
    // Ended, and taken off the window that goes: its caller still owns it.
    d->reject();
    d->setParent(nullptr, d->windowFlags());
  }
}

ModalLoop::ModalLoop() : impl_(std::make_unique<Impl>()) {}
ModalLoop::~ModalLoop() = default;

int ModalLoop::Run() {
  if (!impl_->ended) {
    QEventLoop loop;
    impl_->loop = &loop;
    ++g_modalLoops;
    RunningLoops().push_back(impl_.get());
    impl_->code = loop.exec();
    std::erase(RunningLoops(), impl_.get());
    impl_->loop = nullptr;
    LeaveModal();
  }
  impl_->ended = false;
  return impl_->code;
}

int ModalLoop::Running() { return g_modalLoops; }

void ModalLoop::WhenNoneRuns(std::function<void()> then) {
  AfterModalLoops().push_back(std::move(then));
  if (g_modalLoops == 0) PostAfterModalLoops();
}

void ModalLoop::RaiseRunningDialogs() {
  for (Impl* loop : std::vector<Impl*>(RunningLoops()))
    if (loop->bringForward && std::find(RunningLoops().begin(), RunningLoops().end(), loop) != RunningLoops().end())
      loop->bringForward();
  for (const RunningDialog& running : RunningDialogs()) {
    const QPointer<QDialog>& d = running.dialog;
    if (d.isNull() || !d->isVisible()) continue;
    d->raise();
    d->activateWindow();
  }
}

bool ModalLoop::CancelDesktopDialogs() {
  bool ended = false;
  // Innermost first: a dialog over another ends before the one beneath.
  for (auto it = RunningDialogs().rbegin(); it != RunningDialogs().rend(); ++it) {
    const QPointer<QDialog>& d = it->dialog;
    if (d.isNull() || it->kept) continue;
    if (!d->inherits("QFileDialog") && !d->inherits("QFontDialog") && !d->inherits("QAbstractPrintDialog")) continue;
    d->reject();
    ended = true;
  }
  return ended;
}

void ModalLoop::End(int code) {
  impl_->code = code;
  if (impl_->loop != nullptr) {
    impl_->loop->exit(code);
  } else {
    impl_->ended = true;
  }
}

bool ModalLoop::IsRunning() const { return impl_->loop != nullptr; }

void ModalLoop::SetBringForward(std::function<void()> bring) { impl_->bringForward = std::move(bring); }

}  // namespace plat
