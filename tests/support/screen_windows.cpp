/*
 * Reads the X display by sending xcb requests over the connection Qt already holds, so tests see
 * what the server has stored rather than Qt's own idea of it. The functions using xcb fetch that
 * connection first and give an empty result, 0 or false without it; GrabScreen goes through
 * QScreen instead. Replies are awaited one by one, so a window can vanish between two requests,
 * and its failed reply then reads as nothing found. CloseRequestWatch works the other way, through
 * a filter on events arriving at this program, so Seen changes only while events are processed.
 */
#include "tests/support/screen_windows.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pntest {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free, not delete.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null without a QGuiApplication or on a platform other than xcb. Qt owns the connection, so
// callers must not disconnect it.
xcb_connection_t* Connection() {
  auto* app = qGuiApp;
  if (app == nullptr) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

const xcb_screen_t* FirstScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

// The 0 lets the server create an unknown atom, so a name nobody has used gives a valid atom that
// simply matches nothing. Each call is a round trip.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : XCB_ATOM_NONE;
}

// The 32-bit values of a property (windows or atoms), at most 4096.
std::vector<std::uint32_t> Values(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(c, name), type, 0, 4096), nullptr));
  std::vector<std::uint32_t> out;
  // A missing property still yields a reply, with format 0, so a null test alone would not do.
  if (!r || r->format != 32) return out;
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
  // The length is in bytes here: three windows give 12, hence three values.
  out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
  return out;
}

// Prefers the UTF-8 name and falls back to the older WM_NAME when that is missing or empty. The
// limit of 1024 counts four-byte units, so a title is cut after 4096 bytes.
std::string Title(xcb_connection_t* c, xcb_window_t w) {
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 0, 1024), nullptr));
  if (!r || xcb_get_property_value_length(r.get()) <= 0) {
    r.reset(xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024), nullptr));
  }
  if (!r) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

// A window's own geometry is relative to its parent, which is usually the manager's frame. Its
// origin is therefore translated to root coordinates, and only the size is taken from the
// geometry.
QRect Place(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
  Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  Reply<xcb_translate_coordinates_reply_t> t(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
  if (!g || !t) return {};
  return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

}  // namespace

std::vector<ScreenWindow> ScreenWindows() {
  std::vector<ScreenWindow> out;
  xcb_connection_t* c = Connection();
  if (c == nullptr) return out;
  const xcb_window_t root = FirstScreen(c)->root;
  for (std::uint32_t w : Values(c, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW)) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    // Minimized windows stay in the manager's list but are not viewable. A null reply means the
    // window went away after the list was read.
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    out.push_back(ScreenWindow{w, Title(c, w), Place(c, w, root)});
  }
  return out;
}

std::vector<ScreenWindow> ScreenWindowsTitled(const std::string& title) {
  std::vector<ScreenWindow> out;
  for (ScreenWindow& w : ScreenWindows()) {
    if (w.title == title) out.push_back(std::move(w));
  }
  return out;
}

std::uint32_t ActiveScreenWindow() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return 0;
  const std::vector<std::uint32_t> v = Values(c, FirstScreen(c)->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
  return v.empty() ? 0 : v[0];
}

QImage GrabScreen(const QRect& area) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  // Window 0 stands for the whole screen, so whatever covers the area is in the picture, including
  // other programs' windows.
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool HasDefaultColormap(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return a && a->colormap == FirstScreen(c)->default_colormap;
}

std::uint32_t TransientFor(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return 0;
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // The value is read only when exactly one 32-bit item came back; an absent property has no bytes
  // to read.
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

bool HasNetWmState(std::uint32_t window, const char* state) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const xcb_atom_t wanted = Atom(c, state);
  for (const std::uint32_t atom : Values(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM))
    if (atom == wanted) return true;
  return false;
}

bool AllowsAction(std::uint32_t window, const char* action) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const xcb_atom_t wanted = Atom(c, action);
  for (const std::uint32_t atom : Values(c, window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM))
    if (atom == wanted) return true;
  return false;
}

std::vector<std::uint32_t> MotifWmHints(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return {};
  // This property's type is an atom of the same name as the property itself, so one atom serves
  // for both.
  const xcb_atom_t hints = Atom(c, "_MOTIF_WM_HINTS");
  return Values(c, window, "_MOTIF_WM_HINTS", hints);
}

// True means the message was sent, not that the window closed: its program may refuse. Window 0 is
// turned away because X would take it as the window under the pointer.
bool AskWindowToClose(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the message to the client that created the
  // window. No reply is awaited, so without the flush the request could stay in the output buffer.
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  return true;
}

class CloseRequestWatch::Filter : public QAbstractNativeEventFilter {
 public:
  explicit Filter(std::uint32_t window) : window_(window) {
    if (xcb_connection_t* c = Connection()) {
      protocols_ = Atom(c, "WM_PROTOCOLS");
      deleteWindow_ = Atom(c, "WM_DELETE_WINDOW");
    }
  }
  // Returns false even for a match, so Qt still handles the close request as usual.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client's request. A sent client message arrives as
    // 161, and masking gives 33, XCB_CLIENT_MESSAGE.
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    // Other protocols, such as the manager's ping, also arrive as WM_PROTOCOLS; the first data
    // value tells them apart.
    if (m->window == window_ && m->type == protocols_ && m->data.data32[0] == deleteWindow_) seen = true;
    return false;
  }
  bool seen = false;

 private:
  std::uint32_t window_;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE;
};

CloseRequestWatch::CloseRequestWatch(std::uint32_t window) : filter_(std::make_unique<Filter>(window)) {
  // The application does not take ownership; filter_ keeps the filter alive until the destructor
  // has removed it.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(filter_.get());
}

CloseRequestWatch::~CloseRequestWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
}

bool CloseRequestWatch::Seen() const { return filter_->seen; }

}  // namespace pntest
