// Internal to platform/window: the Qt side of a window.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

class QCoreApplication;

namespace plat {

// What the handle table holds for a window. `window` is read and written
// on the GUI thread only; other threads only test whether the id is there.
struct WindowSlot {
  Window* window;
};

class WindowWidget;

struct Window::Impl {
  explicit Impl(Window* s) : self(s) {}

  // Sends WM_SIZE when the widget's size differs from the last one sent,
  // after resizing the backing image and invalidating the window.
  void SyncSize();
  // Gives the backing image the widget's size, keeping what it showed.
  void ResizeBacking();
  // Sends WM_PAINT when there is an area to repaint.
  void PaintNow();
  // Raises the shown top-level windows owned by this window or by any of
  // its child windows (and theirs) above it, as owned windows always stand
  // above their owner.
  void RaiseOwnedWindows();
  // Raw delivery to the handler; the window may be destroyed by it.
  LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam) { return self->WindowProc(msg, wParam, lParam); }

  Window* self;
  HWND hwnd = 0;
  std::shared_ptr<WindowSlot> slot;
  WindowWidget* widget = nullptr;
  QImage backing;         // covers the whole window
  QRegion dirty;          // area to repaint
  bool erasePending = false;
  QRegion painting;       // area of the WM_PAINT being handled
  const QRegion* qtPaint = nullptr;  // area Qt is painting now, inside paintEvent
  HWND parent = 0;
  HWND owner = 0;
  std::uint32_t style = 0;
  std::vector<HWND> children;
  std::vector<HWND> owned;
  std::map<UINT_PTR, int> timers;  // timer id -> Qt timer id
  HCURSOR classCursor = 0;
  COLORREF background = 0xFFFFFF;
  QSize notifiedSize{-1, -1};  // client size of the last WM_SIZE
  QSize backingFor{-1, -1};    // widget size the backing image was last made for
  int roomRight = 0, roomBottom = 0;  // non-client room (SetNonClientRoom)
  // The client area: the widget less the non-client room.
  QRect ClientArea() const;
  UINT sizeType = SIZE_RESTORED;
  bool destroying = false;
  bool focusMessages = false;  // WM_SETFOCUS when the widget takes the focus
  bool trackLeave = false;     // one WM_MOUSELEAVE asked for (TrackMouseLeave)
  // The control of a disabled top-level window that had its keyboard: the
  // window gives it back when it is enabled again.
  QPointer<QWidget> keptFocus;
  // SetModal: the order in which modal windows were made (0: not modal),
  // and a show that waits while a later modal window is shown.
  std::uint64_t modalOrder = 0;
  bool showWaits = false;
  bool neverActive = false;  // SetNeverActive
};

// The widget of a window: turns Qt events into window messages.
class WindowWidget : public QWidget {
 public:
  WindowWidget(Window::Impl* impl, QWidget* parent, Qt::WindowFlags flags);
  // Cuts the link to the window; events that still arrive are ignored.
  void Detach() { impl_ = nullptr; }
  Window::Impl* impl() const { return impl_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void MouseMessage(QMouseEvent* e, UINT msgLeft, UINT msgRight, UINT msgMiddle);
  // The mouse over the non-client room: WM_NCHITTEST, then the WM_NC... message.
  void NonClientMessage(QMouseEvent* e, UINT msg, bool press);
  bool PassOnClickElsewhere(QMouseEvent* e, UINT msg, const QPoint& at);
  bool NoteMouseOver(HWND hwnd);
  void KeyMessage(QKeyEvent* e, bool down);

  Window::Impl* impl_;
};

// Input state of the GUI thread (window_input.cpp).
namespace input {
void NoteMouseWindow(HWND hwnd);       // the window the mouse is over
HWND MouseWindow();
void ForgetWindow(HWND hwnd);          // a window being destroyed
void ApplyCursor(QWidget* widget, HCURSOR cursor);
}  // namespace input

// Virtual-key code of a Qt key event, 0 when it has none (window_keys.cpp).
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// The typed text of a key press as the bytes of its character messages:
// CP932, a double-byte character as its lead byte and then its trail byte;
// characters CP932 lacks are left out (window_keys.cpp).
std::string CharBytesFromQt(const QString& text);

// From now on every top-level widget's X window (the toolkit's own dialogs
// too) takes the screen's default colormap as it is made, when it has the
// screen's own visual (window_x11.cpp); nothing off X.
void UseDefaultColormaps(QObject* application);
// A click on a window that takes no keys leaves them where they are.
void WatchClickFocus(QObject* application);
// From now on a close request of the window manager for a top-level window
// that a modal dialog blocks reaches the window as WM_CLOSE (the toolkit
// would drop it); nothing off X.
void PassBlockedCloseRequests(QCoreApplication* application);
// Tells the window manager that a shown top-level widget stands for its
// owner's top-level widget as it is now (WM_TRANSIENT_FOR) and asks it to
// stack the widget right above it; nothing off X.
void PointTransientAt(QWidget* owned, QWidget* ownerTop);
// Asks the window manager to activate a shown top-level widget of the
// program as a pager does; nothing off X.
void AskManagerToActivate(QWidget* top);

// Message loop internals (message_loop.cpp).
void CancelSendsTo(HWND hwnd);
void RegisterLiveWindow(Window* w, bool live);
// The toolkit dialogs running modally over `going` (its own or its child
// widgets') end and leave it before it is deleted.
void ReleaseRunningDialogs(QWidget* going);

}  // namespace plat
