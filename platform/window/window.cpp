// Window: creation, destruction, geometry, state and timers.
#include "platform/window/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_impl.h"
#include "platform/window/window_redraw.h"

namespace plat {

namespace {

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void Unlink(std::vector<HWND>& list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

std::uint64_t g_modalOrder = 0;  // GUI thread only

}  // namespace

// Whether a modal window made after this one is shown now.
bool Window::LaterModalShown() const {
  for (const HWND hwnd : TopLevelWindows()) {
    const Window* w = FromHandle(hwnd);
    if (w == nullptr || w == this) continue;
    const Impl& other = *w->impl_;
    if (other.modalOrder > impl_->modalOrder && other.widget != nullptr && other.widget->isVisible()) return true;
  }
  return false;
}

// A modal window was hidden or went: the earlier ones that wait to show
// and are no longer covered show now, the earliest first.
void Window::ShowWaitingModals() {
  std::vector<Window*> waiting;
  for (const HWND hwnd : TopLevelWindows())
    if (Window* w = FromHandle(hwnd); w != nullptr && w->impl_->showWaits) waiting.push_back(w);
  std::sort(waiting.begin(), waiting.end(),
            [](const Window* a, const Window* b) { return a->impl_->modalOrder < b->impl_->modalOrder; });
  std::vector<HWND> handles;
  for (const Window* w : waiting) handles.push_back(w->Handle());
  for (const HWND hwnd : handles) {
    Window* w = FromHandle(hwnd);
    if (w == nullptr || !w->impl_->showWaits || w->LaterModalShown()) continue;
    w->impl_->showWaits = false;
    w->Show(true);
  }
}

Window::Window() : impl_(std::make_unique<Impl>(this)) {}

Window::~Window() { Destroy(); }

bool Window::Create(HWND parent, const RECT& rect, std::uint32_t style) {
  Impl& d = *impl_;
  if (d.hwnd != 0 || !Application::IsGuiThread()) return false;
  Window* parentWindow = FromHandle(parent);
  const bool child = (style & WS_CHILD) != 0;
  if ((parent != 0 && parentWindow == nullptr) || (child && parentWindow == nullptr)) return false;

  auto slot = std::make_shared<WindowSlot>(WindowSlot{this});
  const HWND hwnd = HandleTable::Instance().Add(HandleKind::Window, slot);
  if (hwnd == 0) return false;
  d.hwnd = hwnd;
  d.slot = std::move(slot);
  d.style = style;
  if (child) {
    d.parent = parent;
    d.widget = new WindowWidget(&d, parentWindow->impl_->widget, Qt::Widget);
    parentWindow->impl_->children.push_back(hwnd);
  } else {
    // Owned windows are not Qt children of their owner: Qt would disable
    // them together with it. They are dialog windows transient for their
    // owner's top-level window (set as they are shown, see Show), which the
    // window manager keeps above it.
    d.owner = parent;
    const Qt::WindowFlags type = parentWindow != nullptr ? Qt::Dialog : Qt::Window;
    d.widget = new WindowWidget(&d, nullptr, type | Qt::FramelessWindowHint);
    // Its tips show also while another window is the active one (a bar's
    // tips over the main window's work), as tool tips do.
    d.widget->setAttribute(Qt::WA_AlwaysShowToolTips);
    if (parentWindow != nullptr) parentWindow->impl_->owned.push_back(hwnd);
  }
  // A top-level window takes the keys when it is activated with no control
  // inside to give them to (the toolkit asks for a policy then).
  d.widget->setFocusPolicy(TakesFocusOnClick() || !child ? Qt::ClickFocus : Qt::NoFocus);
  RegisterLiveWindow(this, true);
  d.widget->setGeometry(ToQRect(rect));
  if ((style & WS_DISABLED) != 0) d.widget->setEnabled(false);
  d.ResizeBacking();

  CreateStruct cs{parent, rect, style};
  if (d.Deliver(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    Destroy();
    return false;
  }
  if (d.hwnd != hwnd) return false;  // destroyed by its own handler
  d.SyncSize();
  if (d.hwnd != hwnd) return false;
  if ((style & WS_VISIBLE) != 0) {
    Show(true);
  } else if (child) {
    // Hidden for good until shown: a child that was never hidden on purpose
    // would appear with its parent.
    d.widget->hide();
  }
  return true;
}

void Window::Destroy() {
  Impl& d = *impl_;
  if (d.hwnd == 0 || d.destroying) return;
  d.destroying = true;
  const HWND hwnd = d.hwnd;
  for (HWND h : std::vector<HWND>(d.owned)) {
    if (Window* w = FromHandle(h)) w->Destroy();
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  d.Deliver(WM_DESTROY, 0, 0);
  for (HWND h : std::vector<HWND>(d.children)) {
    if (Window* w = FromHandle(h)) w->Destroy();
  }
  for (const auto& timer : d.timers) d.widget->killTimer(timer.second);
  d.timers.clear();

  HandleTable::Instance().Remove(hwnd);
  d.slot->window = nullptr;
  d.slot.reset();
  CancelSendsTo(hwnd);
  input::ForgetWindow(hwnd);
  if (Window* p = FromHandle(d.parent)) Unlink(p->impl_->children, hwnd);
  if (Window* o = FromHandle(d.owner)) Unlink(o->impl_->owned, hwnd);
  RegisterLiveWindow(this, false);

  // The widget may be inside one of its own event handlers right now.
  const bool uncovers = d.modalOrder != 0 && d.widget->isVisible();
  d.modalOrder = 0;
  d.showWaits = false;
  d.widget->Detach();
  ReleaseRunningDialogs(d.widget);
  d.widget->hide();
  d.widget->deleteLater();
  d.widget = nullptr;
  d.hwnd = 0;
  d.parent = d.owner = 0;
  d.style = 0;
  d.children.clear();
  d.owned.clear();
  d.backing = QImage();
  d.dirty = QRegion();
  d.painting = QRegion();
  d.qtPaint = nullptr;
  d.erasePending = false;
  d.notifiedSize = QSize(-1, -1);
  d.backingFor = QSize(-1, -1);
  d.roomRight = d.roomBottom = 0;
  d.sizeType = SIZE_RESTORED;
  d.destroying = false;
  if (uncovers) ShowWaitingModals();
}

HWND Window::Handle() const { return impl_->hwnd; }

Window* Window::FromHandle(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto slot = HandleTable::Instance().FindAs<WindowSlot>(hwnd, HandleKind::Window);
  return slot ? slot->window : nullptr;
}

HWND Window::Parent() const { return impl_->parent; }
HWND Window::Owner() const { return impl_->owner; }

void Window::Show(bool show) {
  Impl& d = *impl_;
  if (d.widget == nullptr) return;
  // An earlier modal window does not come up over a later one that runs.
  d.showWaits = show && d.modalOrder != 0 && !d.widget->isVisible() && LaterModalShown();
  if (d.showWaits) return;
  Window* owner = show ? FromHandle(d.owner) : nullptr;
  if (owner != nullptr) {
    // The native window of a top-level window is made as it is first shown,
    // at its size then: one made earlier and left hidden while events run
    // is not painted by the X11 backend when it is shown later.
    d.widget->createWinId();
    QWidget* ownerTop = owner->impl_->widget->window();
    ownerTop->createWinId();
    QWindow* handle = d.widget->windowHandle();
    if (handle != nullptr && handle->transientParent() != ownerTop->windowHandle()) {
      handle->setTransientParent(ownerTop->windowHandle());
    }
  }
  const bool wasVisible = d.widget->isVisible();
  d.widget->setVisible(show);
  // Mapping a window does not restack it: without a window manager an
  // owned window made before its owner's native window would stay below it.
  if (owner != nullptr && !wasVisible) d.widget->raise();
  if (!show && wasVisible && d.modalOrder != 0) ShowWaitingModals();
}

void Window::SetNeverActive(bool on) {
  Impl& d = *impl_;
  if (d.widget == nullptr || Parent() != 0) return;
  d.neverActive = on;
  d.widget->setAttribute(Qt::WA_ShowWithoutActivating, on);
  d.widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus, on || !d.widget->isEnabled());
  d.widget->setFocusPolicy(on ? Qt::NoFocus : Qt::ClickFocus);
}

bool Window::IsVisible() const { return impl_->widget != nullptr && impl_->widget->isVisible(); }

bool Window::IsShown() const { return impl_->widget != nullptr && !impl_->widget->isHidden(); }

bool Window::IsInSight() const {
  const QWidget* w = impl_->widget;
  if (w == nullptr || w->isHidden()) return false;
  QRect seen = w->rect();
  for (const QWidget* child = w; !child->isWindow() && child->parentWidget() != nullptr;) {
    const QWidget* parent = child->parentWidget();
    seen.translate(child->pos());
    // A window of no size yet is not laid out: it hides nothing.
    if (!parent->rect().isEmpty()) {
      seen = seen.intersected(parent->rect());
      if (seen.isEmpty()) return false;
    }
    child = parent;
  }
  return true;
}

void Window::Move(const RECT& rect) {
  if (impl_->widget == nullptr) return;
  impl_->widget->setGeometry(ToQRect(rect));
  impl_->SyncSize();
}

QRect Window::Impl::ClientArea() const {
  if (widget == nullptr) return QRect();
  return QRect(0, 0, std::max(0, widget->width() - roomRight), std::max(0, widget->height() - roomBottom));
}

RECT Window::GetClientRect() const {
  const QRect client = impl_->ClientArea();
  return RECT{0, 0, client.width(), client.height()};
}

void Window::SetNonClientRoom(int right, int bottom) {
  Impl& d = *impl_;
  right = std::max(0, right);
  bottom = std::max(0, bottom);
  if (d.widget == nullptr || (right == d.roomRight && bottom == d.roomBottom)) return;
  d.roomRight = right;
  d.roomBottom = bottom;
  InvalidateRect(nullptr, true);
  d.SyncSize();
}

RECT Window::GetWindowRect() const {
  if (impl_->widget == nullptr) return RECT{0, 0, 0, 0};
  const QPoint p = impl_->widget->mapToGlobal(QPoint(0, 0));
  return RECT{p.x(), p.y(), p.x() + impl_->widget->width(), p.y() + impl_->widget->height()};
}

POINT Window::ClientToScreen(POINT p) const {
  if (impl_->widget == nullptr) return p;
  const QPoint q = impl_->widget->mapToGlobal(QPoint(p.x, p.y));
  return POINT{q.x(), q.y()};
}

POINT Window::ScreenToClient(POINT p) const {
  if (impl_->widget == nullptr) return p;
  const QPoint q = impl_->widget->mapFromGlobal(QPoint(p.x, p.y));
  return POINT{q.x(), q.y()};
}

void Window::InvalidateRect(const RECT* rect, bool erase) {
  Impl& d = *impl_;
  if (d.widget == nullptr) return;
  const QRect client = d.widget->rect();
  const QRect area = rect != nullptr ? ToQRect(*rect).intersected(client) : client;
  if (area.isEmpty()) return;
  d.dirty += area;
  if (erase) d.erasePending = true;
  d.widget->update(area);
}

void Window::Update() {
  if (impl_->widget != nullptr && impl_->widget->isVisible()) impl_->PaintNow();
}

namespace {

void CollectTree(HWND hwnd, std::vector<HWND>& out) {
  Window* w = Window::FromHandle(hwnd);
  if (w == nullptr) return;
  out.push_back(hwnd);
  for (HWND child : w->impl().children) CollectTree(child, out);
}

}  // namespace

bool RedrawWindow(HWND hwnd, UINT flags) {
  if (Window::FromHandle(hwnd) == nullptr) return false;
  std::vector<HWND> windows;
  if ((flags & RDW_ALLCHILDREN) != 0) {
    CollectTree(hwnd, windows);
  } else {
    windows.push_back(hwnd);
  }
  // A window's handler may destroy others: each is looked up again. A
  // window never painted yet paints whole when it first shows.
  if ((flags & RDW_INVALIDATE) != 0) {
    for (HWND h : windows) {
      Window* w = Window::FromHandle(h);
      if (w != nullptr && !w->impl().backing.isNull()) w->InvalidateRect(nullptr, (flags & RDW_ERASE) != 0);
    }
  }
  if ((flags & RDW_UPDATENOW) != 0) {
    for (HWND h : windows)
      if (Window* w = Window::FromHandle(h)) w->Update();
  }
  return true;
}

namespace {

// A top-level window's control that had the keys when the window was
// disabled gets them back once the window and every window around the
// control are enabled, unless another control took them meanwhile or the
// control is gone from view.
void GiveKeptFocusBack(Window::Impl& top) {
  QPointer<QWidget>& kept = top.keptFocus;
  if (kept == nullptr || top.widget == nullptr) return;
  const QWidget* now = top.widget->focusWidget();
  if ((now != nullptr && now != top.widget) || !top.widget->isAncestorOf(kept) || !kept->isVisible()) {
    kept = nullptr;
    return;
  }
  if (!top.widget->isEnabled() || !kept->isEnabled()) return;
  std::exchange(kept, nullptr)->setFocus(Qt::OtherFocusReason);
}

}  // namespace

bool Window::Enable(bool enable) {
  if (impl_->widget == nullptr) return false;
  const bool wasDisabled = !IsEnabled();
  const bool wasEffective = impl_->widget->isEnabled();
  // Disabling a top-level window takes the keyboard from its control (the
  // toolkit clears its focus); the control gets it back when the window is
  // enabled again, unless another took it meanwhile, as a window that is
  // activated again gives the keyboard back to the control that had it.
  const bool top = Parent() == 0;
  if (top && !enable && !wasDisabled && impl_->widget->focusWidget() != nullptr &&
      impl_->widget->focusWidget() != impl_->widget) {
    impl_->keptFocus = impl_->widget->focusWidget();
  }
  impl_->widget->setEnabled(enable);
  // The control waits while a window around it is still disabled: it gets
  // the keys when that one is enabled in turn.
  if (enable) {
    if (auto* outer = dynamic_cast<WindowWidget*>(impl_->widget->window()); outer != nullptr && outer->impl() != nullptr)
      GiveKeptFocusBack(*outer->impl());
  }
  // The toolkit tells a widget of a change of its enabled state only when
  // the state it shows changes; under a disabled parent its own state
  // changes all the same, and the window hears of it (WM_ENABLE) as it does
  // elsewhere.
  if (wasDisabled == enable && wasEffective == impl_->widget->isEnabled()) {
    QEvent changed(QEvent::EnabledChange);
    QCoreApplication::sendEvent(impl_->widget, &changed);
  }
  // A disabled top-level window takes no keyboard either: the window system
  // does not give it the focus when it is clicked (the focus stays with
  // the window that runs, a modal dialog of the program, say).
  if (Parent() == 0) {
    if (QWindow* native = impl_->widget->windowHandle())
      native->setFlag(Qt::WindowDoesNotAcceptFocus, !enable || impl_->neverActive);
  }
  // A disabled window gets no mouse input: the capture it held is let go,
  // else every later mouse message of the program would go to it.
  if (!enable && GetCapture() == Handle()) ReleaseCapture();
  return wasDisabled;
}

bool Window::IsEnabled() const {
  // The window's own state, as the window system reports it; a disabled
  // parent does not change it.
  return impl_->widget != nullptr && !impl_->widget->testAttribute(Qt::WA_ForceDisabled);
}

void Window::SetFocus() {
  if (impl_->widget == nullptr) return;
  QWidget* top = impl_->widget->window();
  if (!top->isActiveWindow()) top->activateWindow();
  impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const { return impl_->widget != nullptr && impl_->widget->hasFocus(); }

bool Window::SetTimer(UINT_PTR id, unsigned periodMs) {
  Impl& d = *impl_;
  if (d.widget == nullptr) return false;
  KillTimer(id);
  const int qtId = d.widget->startTimer(static_cast<int>(std::max(10u, std::min(periodMs, 0x7FFFFFFFu))));
  if (qtId == 0) return false;
  d.timers[id] = qtId;
  return true;
}

bool Window::KillTimer(UINT_PTR id) {
  Impl& d = *impl_;
  auto it = d.timers.find(id);
  if (it == d.timers.end()) return false;
  if (d.widget != nullptr) d.widget->killTimer(it->second);
  d.timers.erase(it);
  return true;
}

void Window::SetModal(bool modal) {
  if (impl_->widget == nullptr || Parent() != 0) return;
  impl_->widget->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  impl_->modalOrder = modal ? ++g_modalOrder : 0;
  if (!modal) impl_->showWaits = false;
}

namespace {

// The top-level widget whose activation was asked for last, until the
// window system makes a window of the program active.
QPointer<QWidget>& PendingActivation() {
  static QPointer<QWidget> pending;
  return pending;
}

}  // namespace

void Window::Activate() {
  if (impl_->widget == nullptr || !impl_->widget->isVisible()) return;
  static const bool watching = [] {
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* now) {
      if (now != nullptr && now->isVisible()) PendingActivation() = nullptr;
    });
    return true;
  }();
  (void)watching;
  PendingActivation() = impl_->widget->window();
  impl_->widget->window()->activateWindow();
  AskManagerToActivate(impl_->widget->window());
}

bool Window::ActivationPending() const {
  // The window that had the keys may be gone from the screen already while
  // the toolkit still names it (its focus-out not yet read).
  const QWindow* focus = QGuiApplication::focusWindow();
  return impl_->widget != nullptr && PendingActivation() == impl_->widget->window() &&
         (focus == nullptr || !focus->isVisible());
}

ModalScope::ModalScope() {
  for (const HWND hwnd : TopLevelWindows()) {
    Window* w = Window::FromHandle(hwnd);
    if (w == nullptr || !w->IsEnabled()) continue;
    w->Enable(false);
    disabled_.push_back(hwnd);
  }
}

void ModalScope::End() {
  for (const HWND hwnd : std::exchange(disabled_, {}))
    if (Window* w = Window::FromHandle(hwnd)) w->Enable(true);
}

void Window::SetSizeType(UINT type) { impl_->sizeType = type; }

void Window::SetClassCursor(HCURSOR cursor) { impl_->classCursor = cursor; }
HCURSOR Window::ClassCursor() const { return impl_->classCursor; }
void Window::SetBackgroundColor(COLORREF color) { impl_->background = color; }

void Window::SetFocusMessages(bool on) { impl_->focusMessages = on; }

void Window::DragAcceptFiles(bool accept) {
  if (impl_->widget != nullptr) impl_->widget->setAcceptDrops(accept);
}

}  // namespace plat
