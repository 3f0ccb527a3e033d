// Widget hooks, the key message pump, reflection and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>

#include "platform/controls/control_internal.h"
#include "platform/text/text.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

namespace {

// TagWidget writes this property, and the functions that map widgets to handles read it. The value
// is the bridge from Qt's widget tree back to the layer's windows.
const char kHwndProperty[] = "plat_hwnd";

// Modifiers of the key message being handled (GUI thread only).
unsigned g_keyModifiers = 0;
// Tells a key message with no modifiers, where g_keyModifiers is 0, from no key message at all.
// KeyModifiers needs that difference to choose its source.
bool g_inKeyMessage = false;

// Sets the modifiers for the length of one key message and puts the former ones back on leaving. A
// key message dispatched from inside another thus leaves the outer one's modifiers intact.
class ModifierScope {
 public:
  explicit ModifierScope(unsigned modifiers) : saved_(g_keyModifiers), savedIn_(g_inKeyMessage) {
    g_keyModifiers = modifiers;
    g_inKeyMessage = true;
  }
  ~ModifierScope() {
    g_keyModifiers = saved_;
    g_inKeyMessage = savedIn_;
  }

 private:
  unsigned saved_;
  bool savedIn_;
};

// Alt has no bit here; the key filter expresses it by sending WM_SYSKEYDOWN in place of
// WM_KEYDOWN.
unsigned FromQtModifiers(Qt::KeyboardModifiers m) {
  unsigned out = 0;
  if (m & Qt::ShiftModifier) out |= MK_SHIFT;
  if (m & Qt::ControlModifier) out |= MK_CONTROL;
  return out;
}

// The keys the dialog manager and the controls pre-translate.
UINT PumpKey(int key) {
  switch (key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It becomes VK_TAB here, and the filter adds
    // MK_SHIFT so the direction isn't lost.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F1: return VK_F1;
    // Zero means the key isn't pre-translated, and the filter leaves the event to the widget.
    default: return 0;
  }
}

// The enabled top-level control whose frame is the top-level widget `top`
// (0 when there is none).
HWND FramedWindow(const QWidget* top) {
  for (QObject* child : top->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    const QVariant v = w != nullptr ? w->property(kHwndProperty) : QVariant();
    if (!v.isValid()) continue;
    const HWND hwnd = static_cast<HWND>(v.value<quint32>());
    const Control* control = ControlFromHandle(hwnd);
    // The tag may belong to a control that is gone, or to one without a frame, so the control must
    // exist and name this very widget as its frame.
    if (control != nullptr && control->FrameHandle() != 0 && WidgetOf(control->FrameHandle()) == top &&
        control->IsEnabled())
      return hwnd;
  }
  return 0;
}

// The application's key filter: runs PreTranslate for key presses aimed at
// a control before the widget sees them.
class KeyPump : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(obj);
    // A key press travels up the widget tree; pre-translate it once, at the focus widget.
    if (widget == nullptr || (QApplication::focusWidget() != nullptr && widget != QApplication::focusWidget())) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(e);
    const UINT vk = PumpKey(key->key());
    // A widget inside a control, such as an inner edit field, carries no tag of its own; the walk
    // up the tree finds the control it belongs to.
    HWND hwnd = WindowOfWidget(widget);
    // A control disabled while it had the keyboard leaves none inside its
    // window (the toolkit moves it on to no control that takes no tab), and
    // the window's keys reach its frame: they are the framed window's, so a
    // dialog goes on answering Escape and Enter.
    if (hwnd == 0 && widget->isWindow()) hwnd = FramedWindow(widget);
    if (vk == 0 || hwnd == 0) return false;
    unsigned modifiers = FromQtModifiers(key->modifiers());
    if (key->key() == Qt::Key_Backtab) modifiers |= MK_SHIFT;
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    // lParam follows the Win32 layout: a repeat count of 1 in the low word, and 0x4000 in the high
    // word, which is bit 30, the key was already down, for an auto-repeat.
    MSG msg{hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, MakeLParam(1, key->isAutoRepeat() ? 0x4000 : 0)};
    ModifierScope scope(modifiers);
    // True swallows the event, so the widget never sees a key that PreTranslate has used; false
    // passes it on.
    return PreTranslate(msg);
  }
};

// WM_ACTIVATEAPP to every top-level control when the program gains or
// loses the activation.
void SendActivateApp(bool active) {
  // Handles are gathered first and looked up again before each send, because a handler may close
  // windows and leave a widget list or control pointer stale.
  std::vector<HWND> targets;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QObject* child : top->children()) {
      const HWND hwnd = WindowOfWidget(qobject_cast<QWidget*>(child));
      Control* control = ControlFromHandle(hwnd);
      if (control != nullptr && control->FrameHandle() != 0) targets.push_back(hwnd);
    }
  }
  for (HWND hwnd : targets) {
    if (Control* control = ControlFromHandle(hwnd)) control->SendMessage(WM_ACTIVATEAPP, active ? 1 : 0, 0);
  }
}

void EnsureKeyPump() {
  // The QPointer clears itself when the application object is destroyed, so a later one gets its
  // own pump, while repeated calls for the same one do nothing.
  static QPointer<QCoreApplication> installedOn;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || installedOn == app) return;
  installedOn = app;
  // The application owns the pump as its child, so both go together.
  app->installEventFilter(new KeyPump(app));
  if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui,
                     [](Qt::ApplicationState state) { SendActivateApp(state == Qt::ApplicationActive); });
  }
}

// Turns events of a control's widgets into the layer's messages.
class WidgetHook : public QObject {
 public:
  WidgetHook(QWidget* widget, HWND hwnd, bool frame)
      : QObject(widget), widget_(widget), hwnd_(hwnd), frame_(frame),
        enabled_(!widget->testAttribute(Qt::WA_ForceDisabled)) {}

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj != widget_) return false;
    // Looked up by handle on each event, so one that arrives after the control is gone finds
    // nothing and is ignored.
    Control* control = ControlFromHandle(hwnd_);
    if (control == nullptr) return false;
    switch (e->type()) {
      case QEvent::EnabledChange:
        if (!frame_) {
          // WA_ForceDisabled marks a widget disabled in its own right. Qt also sends EnabledChange
          // when a parent is disabled; comparing this attribute with the last value keeps those
          // from becoming WM_ENABLE.
          const bool now = !widget_->testAttribute(Qt::WA_ForceDisabled);
          if (now != enabled_) {
            enabled_ = now;
            control->SendMessage(WM_ENABLE, now ? 1 : 0, 0);
          }
        }
        break;
      case QEvent::FocusIn:
        if (!frame_) control->SendMessage(WM_SETFOCUS, 0, 0);
        break;
      case QEvent::FocusOut:
        if (!frame_) control->SendMessage(WM_KILLFOCUS, 0, 0);
        break;
      case QEvent::Move:
        if (frame_) {
          // A framed control reports the screen position of its client area when the frame moves;
          // a child reports its place in its parent. A move of the framed control's client widget
          // falls in neither branch and sends nothing.
          const POINT origin = control->ClientToScreen(POINT{0, 0});
          control->SendMessage(WM_MOVE, 0, MakeLParam(origin.x, origin.y));
        } else if (control->FrameHandle() == 0) {
          control->SendMessage(WM_MOVE, 0, MakeLParam(widget_->x(), widget_->y()));
        }
        break;
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        if (frame_) control->SendMessage(WM_NCACTIVATE, e->type() == QEvent::WindowActivate ? 1 : 0, 0);
        break;
      default: break;
    }
    // The hook only observes; Qt's own handling goes on after the message.
    return false;
  }

 private:
  QWidget* widget_;
  HWND hwnd_;
  bool frame_;
  bool enabled_;
};

}  // namespace

void TagWidget(QWidget* widget, HWND hwnd) {
  if (widget != nullptr) widget->setProperty(kHwndProperty, QVariant::fromValue<quint32>(hwnd));
}

// Returns the handle of the nearest tagged widget, starting with the widget itself, or 0. A null
// widget also gives 0.
HWND WindowOfWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant v = w->property(kHwndProperty);
    if (v.isValid()) return static_cast<HWND>(v.value<quint32>());
    // A window of its own (a standard dialog, a drop-down list) is no part
    // of the window it was opened over: its keys stay in it.
    if (w->isWindow()) break;
  }
  return 0;
}

void InstallHooks(Control* control, QWidget* clientWidget, QWidget* frameWidget) {
  EnsureKeyPump();
  if (clientWidget != nullptr) clientWidget->installEventFilter(new WidgetHook(clientWidget, control->Handle(), false));
  // Both hooks carry the control's handle, so events of the frame widget reach the control as
  // messages too. Each hook is a child of the widget it watches and is deleted with it.
  if (frameWidget != nullptr) frameWidget->installEventFilter(new WidgetHook(frameWidget, control->Handle(), true));
}

// For a control that holds a toolkit widget: the inner widget takes the focus, and the hook
// reports this as the control gaining or losing it.
void InstallFocusHooks(HWND hwnd, QWidget* inner) {
  if (inner != nullptr) inner->installEventFilter(new WidgetHook(inner, hwnd, false));
}

// Direct children only, in the order of Qt's child list, which changes when a widget is raised or
// lowered. Tags whose control no longer exists are dropped, so callers can use each handle without
// a null check.
std::vector<HWND> ChildControls(const Window& parent) {
  std::vector<HWND> out;
  QWidget* widget = WidgetOf(parent.Handle());
  if (widget == nullptr) return out;
  for (QObject* child : widget->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr) continue;
    const QVariant v = w->property(kHwndProperty);
    if (!v.isValid()) continue;
    const HWND hwnd = static_cast<HWND>(v.value<quint32>());
    if (ControlFromHandle(hwnd) != nullptr) out.push_back(hwnd);
  }
  return out;
}

HWND FindChildById(const Window& parent, int id) {
  for (HWND h : ChildControls(parent)) {
    // With duplicate ids the first child in that order wins.
    if (ControlFromHandle(h)->GetDlgCtrlID() == id) return h;
  }
  return 0;
}

// Offers a notification that reached the parent back to the child it came from. True means the
// child handled it and the parent should not; *result is written only then.
bool ReflectMessage(const Window& parent, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND child = 0;
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // These messages carry the child's handle in lParam. A menu command has 0 there and so is not
    // reflected.
    case WM_CTLCOLORSTATIC: child = static_cast<HWND>(lParam); break;
    case WM_NOTIFY:
      if (lParam != 0) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
      if (lParam != 0) child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // The measure structure holds no window handle, only the control id, so the child is
      // searched for by id.
      if (lParam != 0) child = FindChildById(parent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
      break;
    default: return false;
  }
  // A message about the parent itself, such as WM_CTLCOLORDLG for a dialog, must not be reflected
  // to it.
  if (child == 0 || child == parent.Handle()) return false;
  Control* control = ControlFromHandle(child);
  if (control == nullptr) return false;
  LRESULT r = 0;
  if (!control->OnChildNotify(msg, wParam, lParam, &r)) return false;
  if (result != nullptr) *result = r;
  return true;
}

// Offers the message to the target first and then to each parent control, so an inner control can
// use a key before its dialog does. The walk stops at the first that returns true.
bool PreTranslate(MSG& msg) {
  HWND h = msg.hwnd;
  while (h != 0) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return false;
    if (auto* c = dynamic_cast<Control*>(w)) {
      if (c->PreTranslateMessage(msg)) return true;
      if (c->FrameHandle() != 0) return false;  // a top-level window ends the walk
    }
    h = w->Parent();
  }
  return false;
}

// The same route as a key press through the filter, for callers with a message of their own:
// PreTranslate first, then the window procedure. The window is looked up afterwards, as
// pre-translation may have destroyed it.
void DispatchKeyMessage(MSG msg, unsigned modifiers) {
  ModifierScope scope(modifiers);
  if (PreTranslate(msg)) return;
  if (Window* w = Window::FromHandle(msg.hwnd)) w->WindowProc(msg.message, msg.wParam, msg.lParam);
}

// During a key message the answer is the state that came with it, not the keyboard's present one,
// so dispatched keys see the modifiers they were given.
unsigned KeyModifiers() {
  if (g_inKeyMessage) return g_keyModifiers;
  return QGuiApplication::instance() != nullptr ? FromQtModifiers(QGuiApplication::keyboardModifiers()) : 0;
}

bool EraseWithParentBackground(const Window& child) {
  QImage* own = BackingImage(child.Handle());
  QImage* parent = BackingImage(child.Parent());
  QWidget* widget = WidgetOf(child.Handle());
  if (own == nullptr || parent == nullptr || widget == nullptr || own->isNull() || parent->isNull()) return false;
  QPainter p(own);
  // The child's geometry is in parent coordinates, so it selects the patch of the parent's image
  // behind the child: for a child at (20, 30) sized 100 by 40, that patch lands at the child's own
  // (0, 0).
  p.drawImage(QPoint(0, 0), *parent, widget->geometry());
  return true;
}

bool SetClipboardText(std::string_view text) {
  if (QGuiApplication::instance() == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(QString::fromStdString(plat::text::ToUtf8(text)));
  return true;
}

// An empty string stands both for an empty clipboard and for none at all. Text is converted from
// UTF-8 here and to it in SetClipboardText.
std::string GetClipboardText() {
  if (QGuiApplication::instance() == nullptr || QGuiApplication::clipboard() == nullptr) return {};
  return plat::text::FromUtf8(QGuiApplication::clipboard()->text().toStdString());
}

}  // namespace plat::ctl
