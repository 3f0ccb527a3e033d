// The widget of a window: Qt events turned into window messages.
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWindow>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/fs/fs.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_impl.h"

namespace plat {

namespace {

UINT KeyStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

}  // namespace

WindowWidget::WindowWidget(Window::Impl* impl, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), impl_(impl) {
  setMouseTracking(true);  // moves arrive without a button held, as in the window system
  setAttribute(Qt::WA_OpaquePaintEvent);  // the backing image covers every pixel
  setAttribute(Qt::WA_NoSystemBackground);
}

void WindowWidget::paintEvent(QPaintEvent* e) {
  if (impl_ != nullptr && !impl_->dirty.isEmpty()) {
    const QRegion region = e->region();
    impl_->qtPaint = &region;
    Window::Impl* impl = impl_;
    impl->Deliver(WM_PAINT, 0, 0);
    if (impl_ != nullptr) impl_->qtPaint = nullptr;
  }
  if (impl_ == nullptr || impl_->backing.isNull()) return;
  QPainter p(this);
  p.drawImage(e->rect().topLeft(), impl_->backing, e->rect());
}

void WindowWidget::resizeEvent(QResizeEvent*) {
  if (impl_ != nullptr) impl_->SyncSize();
}

namespace {

// A click passed on (PassOnClickElsewhere): the window its press went to,
// where its release goes too, and whether a press is being passed on now.
struct PassedClick {
  QPointer<QWindow> to;
  bool passing = false;
};

PassedClick& ClickPassed() {
  static PassedClick click;
  return click;
}

}  // namespace

void WindowWidget::MouseMessage(QMouseEvent* e, UINT msgLeft, UINT msgRight, UINT msgMiddle) {
  UINT msg = 0;
  switch (e->button()) {
    case Qt::LeftButton: msg = msgLeft; break;
    case Qt::RightButton: msg = msgRight; break;
    case Qt::MiddleButton: msg = msgMiddle; break;
    default: msg = msgLeft == WM_MOUSEMOVE ? WM_MOUSEMOVE : 0; break;
  }
  if (impl_ == nullptr || msg == 0) {
    e->ignore();
    return;
  }
  e->accept();
  const HWND hwnd = impl_->hwnd;
  const bool press = msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP;
  const QPoint at = e->position().toPoint();
  if (PassOnClickElsewhere(e, msg, at)) return;
  if (!NoteMouseOver(hwnd)) return;
  if (GetCapture() != hwnd && rect().contains(at) && !impl_->ClientArea().contains(at)) {
    NonClientMessage(e, msg, press);
    return;
  }
  if (press && GetCapture() == 0) {
    impl_->Deliver(WM_SETCURSOR, hwnd, MakeLParam(HTCLIENT, static_cast<int>(msg)));
    if (impl_ == nullptr) return;
  }
  const QPoint p = e->position().toPoint();
  impl_->Deliver(msg, KeyStateFlags(e->buttons(), e->modifiers()), MakeLParam(p.x(), p.y()));
}

// The window a mouse message goes to is the one the pointer is over (or
// the one holding the capture). The window the pointer was over before,
// when it asked for the leave notice, hears that the pointer left: the
// toolkit's own leave does not come to a window whose enter it missed
// (the pointer came while another window held the pointer, or a click was
// passed on to it). False when the window went in the notice's handler.
bool WindowWidget::NoteMouseOver(HWND hwnd) {
  const HWND before = input::MouseWindow();
  input::NoteMouseWindow(hwnd);
  if (before == hwnd || before == GetCapture()) return true;
  auto* left = dynamic_cast<WindowWidget*>(WidgetOf(before));
  if (left == nullptr || left->impl_ == nullptr || !left->impl_->trackLeave) return true;
  left->impl_->trackLeave = false;
  left->impl_->Deliver(WM_MOUSELEAVE, 0, 0);
  return impl_ != nullptr && impl_->hwnd == hwnd;
}

// The window system grabs the pointer for a capture, and a click that
// follows the pointer's move onto another of the program's windows at once
// can reach the window that held the capture, or the window the grab was
// on, before the program heard of the move. The window that holds the
// capture hears of the move first, as it would have; when no window holds
// the capture then, the press (and its release) goes to the window the
// screen shows under the pointer, as the click was meant. True when the
// message was passed on.
bool WindowWidget::PassOnClickElsewhere(QMouseEvent* e, UINT msg, const QPoint& at) {
  const bool release = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
  const QPoint global = e->globalPosition().toPoint();
  PassedClick& click = ClickPassed();
  QPointer<QWindow>& passed = click.to;
  const auto passTo = [&](QWindow* to) {
    QMouseEvent copy(e->type(), to->mapFromGlobal(QPointF(global)), QPointF(global), e->button(), e->buttons(),
                     e->modifiers());
    QCoreApplication::sendEvent(to, &copy);
  };
  if (release) {
    if (passed.isNull()) return false;
    QPointer<QWindow> to = passed;
    // The last button up ends the click passed on, wherever its release
    // arrives: at the window it was passed to (which took the pointer in
    // its press) or at the one the window system gave it to.
    if (e->buttons() == Qt::NoButton) passed = nullptr;
    if (to == window()->windowHandle()) return false;
    passTo(to);
    return true;
  }
  if (msg == WM_MOUSEMOVE || impl_ == nullptr) return false;
  // A press of a click of its own: no release goes to where an earlier
  // click was passed.
  if (!click.passing && e->buttons() == e->button()) passed = nullptr;
  const HWND hwnd = impl_->hwnd;
  if (GetCapture() == hwnd && !rect().contains(at)) {
    const Qt::MouseButtons before = e->buttons() & ~e->button();
    impl_->Deliver(WM_MOUSEMOVE, KeyStateFlags(before, e->modifiers()), MakeLParam(at.x(), at.y()));
    if (impl_ == nullptr) return true;
  }
  if (GetCapture() != 0) return false;
  QWidget* top = QApplication::topLevelAt(global);
  if (top == nullptr || top == window() || !top->isVisible() || !top->isEnabled() || top->windowHandle() == nullptr)
    return false;
  // The click activates the window it was meant for, as the window manager
  // does with a click it sees.
  if (!top->isActiveWindow()) top->activateWindow();
  passed = top->windowHandle();
  click.passing = true;
  passTo(top->windowHandle());
  click.passing = false;
  return true;
}

void WindowWidget::NonClientMessage(QMouseEvent* e, UINT msg, bool press) {
  UINT nc = 0;
  switch (msg) {
    case WM_MOUSEMOVE: nc = WM_NCMOUSEMOVE; break;
    case WM_LBUTTONDOWN: nc = WM_NCLBUTTONDOWN; break;
    case WM_LBUTTONUP: nc = WM_NCLBUTTONUP; break;
    case WM_LBUTTONDBLCLK: nc = WM_NCLBUTTONDBLCLK; break;
    case WM_RBUTTONDOWN: nc = WM_NCRBUTTONDOWN; break;
    case WM_RBUTTONUP: nc = WM_NCRBUTTONUP; break;
    default: return;
  }
  const HWND hwnd = impl_->hwnd;
  const QPoint g = e->globalPosition().toPoint();
  const LPARAM screen = MakeLParam(g.x(), g.y());
  const LRESULT hit = impl_->Deliver(WM_NCHITTEST, 0, screen);
  if (impl_ == nullptr) return;
  if (press && GetCapture() == 0) {
    impl_->Deliver(WM_SETCURSOR, hwnd, MakeLParam(static_cast<int>(hit), static_cast<int>(msg)));
    if (impl_ == nullptr) return;
  }
  impl_->Deliver(nc, static_cast<WPARAM>(hit), screen);
}

void WindowWidget::mousePressEvent(QMouseEvent* e) { MouseMessage(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN); }
void WindowWidget::mouseReleaseEvent(QMouseEvent* e) { MouseMessage(e, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP); }
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  MouseMessage(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
}
void WindowWidget::mouseMoveEvent(QMouseEvent* e) { MouseMessage(e, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE); }

void WindowWidget::wheelEvent(QWheelEvent* e) {
  // Eighths of a degree: 120 per notch, as WHEEL_DELTA. The toolkit counts
  // a horizontal turn towards the left as positive.
  const int delta = e->angleDelta().y(), sideways = -e->angleDelta().x();
  if (impl_ == nullptr || (delta == 0 && sideways == 0)) {
    e->ignore();
    return;
  }
  e->accept();
  const QPoint g = e->globalPosition().toPoint();
  const int flags = static_cast<int>(KeyStateFlags(e->buttons(), e->modifiers()));
  const HWND hwnd = impl_->hwnd;
  if (delta != 0) impl_->Deliver(WM_MOUSEWHEEL, MakeWParam(flags, delta), MakeLParam(g.x(), g.y()));
  if (sideways != 0 && impl_ != nullptr && impl_->hwnd == hwnd) {
    impl_->Deliver(WM_MOUSEHWHEEL, MakeWParam(flags, sideways), MakeLParam(g.x(), g.y()));
  }
}

void WindowWidget::KeyMessage(QKeyEvent* e, bool down) {
  const UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
  // A press that types text is followed by its character messages, as the
  // key translation does; Delete types nothing.
  const std::string typed = down && e->key() != Qt::Key_Delete ? CharBytesFromQt(e->text()) : std::string();
  if (impl_ == nullptr || (vk == 0 && typed.empty())) {
    e->ignore();
    return;
  }
  e->accept();
  if (!down && e->isAutoRepeat()) return;  // a held key repeats its key-down only
  const bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU;
  // A native scan code from X11 or Wayland is the evdev code plus 8, which
  // for the usual keys is the PC scan code the key flags carry.
  const quint32 native = e->nativeScanCode();
  std::uint32_t lp = 1 | ((native > 8 ? (native - 8) & 0xFF : 0) << 16);
  if (alt) lp |= 1u << 29;
  if (!down || e->isAutoRepeat()) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  const UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  const LPARAM flags = static_cast<LPARAM>(static_cast<std::int32_t>(lp));
  if (vk != 0) impl_->Deliver(msg, vk, flags);
  for (const char c : typed) {
    if (impl_ == nullptr) return;  // the window went in a handler
    impl_->Deliver(alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c), flags);
  }
}

void WindowWidget::keyPressEvent(QKeyEvent* e) { KeyMessage(e, true); }

void WindowWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (impl_ != nullptr && impl_->focusMessages) impl_->Deliver(WM_SETFOCUS, 0, 0);
}
void WindowWidget::keyReleaseEvent(QKeyEvent* e) { KeyMessage(e, false); }

void WindowWidget::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (impl_ == nullptr || !impl_->trackLeave) return;
  impl_->trackLeave = false;
  impl_->Deliver(WM_MOUSELEAVE, 0, 0);
}

void WindowWidget::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  // The pointer on a child window has left its parents' client areas,
  // though the toolkit tells them nothing.
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    auto* parent = dynamic_cast<WindowWidget*>(w);
    if (parent == nullptr || parent->impl_ == nullptr || !parent->impl_->trackLeave) continue;
    parent->impl_->trackLeave = false;
    parent->impl_->Deliver(WM_MOUSELEAVE, 0, 0);
    return;  // the handler may have changed the windows
  }
}

void WindowWidget::timerEvent(QTimerEvent* e) {
  if (impl_ != nullptr) {
    for (const auto& timer : impl_->timers) {
      if (timer.second == e->timerId()) {
        impl_->Deliver(WM_TIMER, timer.first, 0);
        return;
      }
    }
  }
  QWidget::timerEvent(e);
}

bool WindowWidget::event(QEvent* e) {
  // A window's tip belongs to its own surface: a child window without a
  // tip passes the request up, and over the child the parent's tip (a
  // tool-bar button's, say) would show away from its tool.
  if (e->type() == QEvent::ToolTip) {
    for (QWidget* w = childAt(static_cast<QHelpEvent*>(e)->pos()); w != nullptr && w != this; w = w->parentWidget()) {
      if (dynamic_cast<WindowWidget*>(w) == nullptr) continue;
      QToolTip::hideText();
      e->accept();
      return true;
    }
  }
  const bool handled = QWidget::event(e);
  // A top-level window whose native window was made anew (the toolkit does
  // so when a child needs another kind of surface) comes up on top of the
  // windows it owns, where no window manager restacks them: they go back
  // above it as it shows.
  const bool shown = e->type() == QEvent::Show || (e->type() == QEvent::WinIdChange && isVisible());
  if (shown && impl_ != nullptr && isWindow()) impl_->RaiseOwnedWindows();
  return handled;
}

void WindowWidget::closeEvent(QCloseEvent* e) {
  // The window system's close button: WM_CLOSE decides (by default it destroys the window).
  if (impl_ == nullptr) return;
  e->ignore();
  impl_->Deliver(WM_CLOSE, 0, 0);
}

namespace {

// The toolkit gives a click's keys to the nearest widget up from the one
// clicked that takes them by a click, the top-level window at the latest.
// A click on a window that takes no keys leaves them where they are, as on
// Windows (a click on a dialog's face, a bar, the main window's skin): for
// that press the top-level window takes none either. Its activation still
// gives it the keys when no control inside has them.
class ClickFocusWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress || !e->spontaneous()) return false;
    auto* native = qobject_cast<QWindow*>(object);
    if (native == nullptr) return false;
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == native) top = w;
    if (top == nullptr || !top->isActiveWindow() || !(top->focusPolicy() & Qt::ClickFocus)) return false;
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    QWidget* clicked = top->childAt(at);
    if (clicked == nullptr) return false;  // the top-level window's own face
    QWidget* taker = clicked;
    while (taker != top && !(taker->isEnabled() && (taker->focusPolicy() & Qt::ClickFocus)))
      taker = taker->parentWidget();
    if (taker != top) return false;
    top->setFocusPolicy(Qt::NoFocus);
    QTimer::singleShot(0, top, [kept = QPointer<QWidget>(top)] {
      if (kept != nullptr) kept->setFocusPolicy(Qt::ClickFocus);
    });
    return false;
  }
};

}  // namespace

void WatchClickFocus(QObject* application) {
  if (application != nullptr) application->installEventFilter(new ClickFocusWatch(application));
}

namespace {

// The local files of a drag; remote addresses are left out. A file whose
// path the system's text cannot hold gets no path (one built from its
// lossy form names another file or none): its name goes to `unusable`.
std::vector<std::string> DroppedFiles(const QMimeData* data, std::vector<std::string>* unusable = nullptr) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string native = url.toLocalFile().toStdString();
    std::string path;
    if (fs::HeldName(native, &path))
      files.push_back(std::move(path));
    else if (unusable != nullptr) {
      // Named as the file dialogs name such a file; whole where the name
      // that cannot be held is a folder's.
      const std::string name = QFileInfo(url.toLocalFile()).fileName().toStdString();
      std::string held;
      unusable->push_back(fs::HeldName(name, &held) ? native : name);
    }
  }
  return files;
}

}  // namespace

void WindowWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (impl_ != nullptr && e->mimeData() != nullptr && e->mimeData()->hasUrls()) {
    for (const QUrl& url : e->mimeData()->urls())
      if (url.isLocalFile()) return e->acceptProposedAction();
  }
}

void WindowWidget::dropEvent(QDropEvent* e) {
  if (impl_ == nullptr) return;
  std::vector<std::string> unusable;
  const std::vector<std::string> files = DroppedFiles(e->mimeData(), &unusable);
  if (files.empty() && unusable.empty()) return;
  e->acceptProposedAction();
  impl_->Deliver(WM_DROPFILES, reinterpret_cast<WPARAM>(&files), reinterpret_cast<LPARAM>(&unusable));
}

}  // namespace plat
