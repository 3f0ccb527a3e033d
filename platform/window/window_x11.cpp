// Top-level windows on an X server: the screen's default colormap, the
// window manager's link from an owned window to its owner's native window,
// and the close requests of windows that a modal dialog blocks.
//
// Qt's X11 back end gives each window a colormap of its own, also for the
// screen's own visual. The pixels are alike, but a tool that reads the
// screen window by window (xwd -root and the like) reads a window that lies
// wholly inside another of the same visual through that window's
// colormap and shows black where it cannot: a dialog or menu over the main
// window would not appear in such a screenshot. A window of the screen's
// own visual therefore gets the default colormap, which maps its pixels
// alike; a window of another visual (one with an alpha channel, a GL
// surface) keeps its own, as a colormap must match its window's visual.
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_impl.h"

#ifdef PN_X11_COLORMAP
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#if !QT_CONFIG(xcb)
#undef PN_X11_COLORMAP  // a Qt without its X11 back end
#endif
#endif

namespace plat {

#ifdef PN_X11_COLORMAP

namespace {

void UseDefaultColormap(QWidget* top) {
  auto* app = qGuiApp;
  auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The id without making a native window: a destroyed one tells its id 0.
  const auto window = static_cast<xcb_window_t>(top->internalWinId());
  if (x11 == nullptr || window == 0) return;
  xcb_connection_t* c = x11->connection();
  if (c == nullptr) return;
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (attributes != nullptr && geometry != nullptr) {
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem > 0; xcb_screen_next(&s)) {
      if (s.data->root != geometry->root) continue;
      if (attributes->visual == s.data->root_visual && attributes->colormap != s.data->default_colormap) {
        const std::uint32_t colormap = s.data->default_colormap;
        xcb_change_window_attributes(c, window, XCB_CW_COLORMAP, &colormap);
        xcb_flush(c);
      }
    }
  }
  std::free(attributes);
  std::free(geometry);
}

// Sends the window manager a request about `window` (a client message of
// that name to the root window, as extended window manager hints are sent).
void SendToManager(xcb_connection_t* c, xcb_window_t window, const char* name, const std::uint32_t (&data)[5]) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (atom != nullptr && geometry != nullptr) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom->atom;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[i];
    xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  std::free(atom);
  std::free(geometry);
}

// Sees every native window the toolkit makes (or makes anew).
class NativeWindowWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() == QEvent::WinIdChange && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      if (widget->isWindow()) UseDefaultColormap(widget);
    }
    return false;
  }
};

}  // namespace

void UseDefaultColormaps(QObject* application) {
  if (application != nullptr) application->installEventFilter(new NativeWindowWatch(application));
}

namespace {

// The toolkit's connection to the X server; null off X.
xcb_connection_t* ToolkitConnection() {
  auto* app = qGuiApp;
  auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void PointTransientAt(QWidget* owned, QWidget* ownerTop) {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr || owned == nullptr || ownerTop == nullptr) return;
  const auto window = static_cast<xcb_window_t>(owned->internalWinId());
  const auto owner = static_cast<std::uint32_t>(ownerTop->internalWinId());
  if (window == 0 || owner == 0) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
  // The manager does not restack on the new link: it is asked to put the
  // owned window right above its owner (_NET_RESTACK_WINDOW, as a pager
  // asks; without a manager nobody hears it and the toolkit's raise does).
  // The data: a pager as the source, the owner as the sibling, Above.
  SendToManager(c, window, "_NET_RESTACK_WINDOW", {2, owner, 0, 0, 0});
  xcb_flush(c);
}

void AskManagerToActivate(QWidget* top) {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr || top == nullptr) return;
  const auto window = static_cast<xcb_window_t>(top->internalWinId());
  if (window == 0) return;
  // The program gives the activation back to its own window after its own
  // modal window ended (the user's answer went to that window): asked as a
  // pager asks (source 2), so that a manager's rule against windows taking
  // the focus from the one the user works in does not drop it.
  SendToManager(c, window, "_NET_ACTIVE_WINDOW", {2, 0, 0, 0, 0});
  xcb_flush(c);
}

namespace {

bool LeftButtonDown(xcb_connection_t* c, xcb_window_t window) {
  xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr);
  const bool down = pointer != nullptr && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
  std::free(pointer);
  return down;
}

// Asks the window manager to end the move or resize of the window
// (_NET_WM_MOVERESIZE_CANCEL); a manager that moves nothing ignores it.
void CancelMoveResize(xcb_connection_t* c, xcb_window_t window) {
  // _NET_WM_MOVERESIZE_CANCEL (11), the left button, an application's request.
  SendToManager(c, window, "_NET_WM_MOVERESIZE", {0, 0, 11, 1, 1});
  xcb_flush(c);
}

}  // namespace

void EndSystemMoveOnRelease(QWidget* top) {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr || top == nullptr) return;
  const auto window = static_cast<xcb_window_t>(top->internalWinId());
  if (window == 0) return;
  // The pointer is read from the server itself: while the manager holds
  // it, the toolkit hears of no button.
  if (!LeftButtonDown(c, window)) {
    CancelMoveResize(c, window);
    return;
  }
  auto* watch = new QTimer(top);
  QObject::connect(watch, &QTimer::timeout, watch, [watch, c, window] {
    if (LeftButtonDown(c, window)) return;
    CancelMoveResize(c, window);
    watch->deleteLater();
  });
  watch->start(20);
}

namespace {

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// Whether a modal window other than the window itself (or one it belongs
// to) runs, so that the toolkit keeps the window's input and close requests
// from it.
bool BlockedByModal(QWidget* top) {
  QWindow* modal = QGuiApplication::modalWindow();
  if (modal == nullptr) return false;
  for (QWindow* w = top->windowHandle(); w != nullptr; w = w->transientParent() != nullptr ? w->transientParent() : w->parent())
    if (w == modal) return false;
  return true;
}

// The window manager's close request (its close button, WM_DELETE_WINDOW)
// for a window that a modal dialog blocks: the toolkit drops it, and the
// person's request would be lost. It goes to the window's own WM_CLOSE
// instead, as for any other window, and the window decides (the main
// window, say, refuses it during an import and closes after it).
class BlockedCloseRequests : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    if (m->format != 32 || !IsDeleteRequest(m->type, m->data.data32[0])) return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (static_cast<xcb_window_t>(top->internalWinId()) != m->window) continue;
      auto* widget = dynamic_cast<WindowWidget*>(top);
      if (widget == nullptr || widget->impl() == nullptr || !BlockedByModal(top)) return false;
      PostMessage(widget->impl()->hwnd, WM_CLOSE, 0, 0);
      return true;
    }
    return false;
  }

 private:
  bool IsDeleteRequest(xcb_atom_t type, std::uint32_t protocol) {
    if (protocols_ == XCB_ATOM_NONE) {
      auto* app = qGuiApp;
      auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
      xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
      if (c == nullptr) return false;
      protocols_ = InternAtom(c, "WM_PROTOCOLS");
      deleteWindow_ = InternAtom(c, "WM_DELETE_WINDOW");
    }
    return type == protocols_ && protocol == deleteWindow_;
  }

  xcb_atom_t protocols_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE;
};

}  // namespace

void PassBlockedCloseRequests(QCoreApplication* application) {
  // One filter for the process; the toolkit keeps it while its event
  // dispatcher lives.
  static auto* const filter = new BlockedCloseRequests;
  if (application != nullptr) application->installNativeEventFilter(filter);
}

#else

void UseDefaultColormaps(QObject*) {}
void PassBlockedCloseRequests(QCoreApplication*) {}
void PointTransientAt(QWidget*, QWidget*) {}
void AskManagerToActivate(QWidget*) {}
void EndSystemMoveOnRelease(QWidget*) {}

#endif

}  // namespace plat
