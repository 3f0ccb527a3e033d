// The map control object: construction and destruction, its window, the
// engine's window interface, the registered messages and the events.
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/overlays/icons/point_icon_layers.h"

#include <memory>

#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/draw/dc.h"
#include "platform/messages/registered_message.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_dc.h"

using plat::component::Value;

namespace {

// A rectangle in a posted message: four signed 16-bit values in wParam.
WPARAM PackRect(const RECT& r) {
  // The cast to int16_t and then uint16_t keeps 16 bits without sign extension, so a negative edge
  // cannot spill into the fields above it: -5 becomes 0xFFFB. Edges outside -32768 to 32767 do not
  // survive the trip.
  auto u = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(v))); };
  return static_cast<WPARAM>(u(r.left) | (u(r.top) << 16) | (u(r.right) << 32) | (u(r.bottom) << 48));
}
// Reverses PackRect; the cast through int16_t brings the sign back, so 0xFFFB is -5 again.
RECT UnpackRect(WPARAM w) {
  const uint64_t v = w;
  auto s = [&](int shift) { return static_cast<int32_t>(static_cast<int16_t>((v >> shift) & 0xFFFF)); };
  return RECT{s(0), s(16), s(32), s(48)};
}

}  // namespace

// The control hands back what it does not finish itself through BaseProc, which names the base
// class explicitly; a virtual call there would come straight back here.
LRESULT CVistrelWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ctrl_.WindowProc(msg, wParam, lParam);
}

void CVistrelWindow::OnPaint(plat::PaintContext& pc) { ctrl_.OnDraw(pc); }

CVistrelCtrl::CVistrelCtrl(CVistrelApp& app)
    : Component(VistrelType()),
      app_(app),
      pictures_(app.IconStore()),
      engine_(app.Services()),
      downloadNet_(app.Services()),
      download_(app.Services()) {
  static_assert(sizeof(WPARAM) >= 8, "PackRect needs a 64-bit wParam");
  invalidateMsg_ = plat::RegisterWindowMessage("Vistrel_InvalidateControl");
  usableMsg_ = plat::RegisterWindowMessage("Vistrel_UsableMapsCame");
  rubber_.colour = 255;
  SetMapKindFromScale();
  // No window exists yet: whatever the download posts before OnCreate stores the handle is dropped
  // by Post.
  download_.SetWindow(this);
  // A change of the cache folder loads the usable-map lists aside.
  engine_.NetAccess().SetUsableReload([this] { LoadUsableListAside(true, false); });
  // The second argument asks for the list of the download's own client as well.
  downloadNet_.SetUsableReload([this] { LoadUsableListAside(true, true); });
  engine_.SetPointIconLayer(std::make_unique<CPointIconLayers>(app.IconStore()));
}

CVistrelCtrl::~CVistrelCtrl() {
  // The worker threads go first: they use the buffer, the window and the
  // download's own client, which are members destroyed before the engine.
  // The download is stopped also when it cannot be released (offline).
  download_.StopDownload();
  download_.ReleaseDownloadArea();
  // Joins the loader thread; a std::thread member destroyed while still joinable would end the
  // process.
  StopUsableListLoad();
  // The routes' frame lists end their calls before the engine's cache index goes.
  baseRoute_.Clear();
  pedestrian_.Clear();
  engine_.Terminate();
  engine_.SetNotifyWindow(nullptr);
  for (CRouteResult** p : {&parallel1_, &parallel2_}) {
    if (*p != nullptr) (*p)->Clear();
    delete *p;
    *p = nullptr;
  }
  iconStrip_[0] = plat::draw::Bitmap();
  iconStrip_[1] = plat::draw::Bitmap();
  plat::GlobalFree(pointList_);
  plat::GlobalFree(iconInfo_);
  pointList_ = iconInfo_ = 0;
  iconList_.clear();
  // Cleared before the window object goes, so that Post and Invalidate return at their handle
  // check from here on.
  hwnd_.store(0);
  window_.reset();
}

HWND CVistrelCtrl::CreateControlWindow(HWND parent, const RECT& rect) {
  if (window_ != nullptr && window_->Handle() != 0) return window_->Handle();
  // Set before Create, because WM_CREATE arrives during that call and WindowProc and OnCreate
  // already work through window_.
  window_ = std::make_unique<CVistrelWindow>(*this);
  // On failure the window object is dropped too, so HasWindow answers false and a later call
  // starts afresh.
  if (!window_->Create(parent, rect, WS_CHILD | WS_VISIBLE)) {
    window_.reset();
    hwnd_.store(0);
    return 0;
  }
  return window_->Handle();
}

bool CVistrelCtrl::DoVerb(plat::component::Verb verb, HWND parent) {
  if (verb != plat::component::Verb::Properties) return false;
  const char* name = vistrel::LoadModuleString(1);
  return OnProperties(parent, name != nullptr ? name : "Vistrel Control");
}

std::span<const plat::component::PropertyPageInfo> CVistrelCtrl::PropertyPages() const {
  return {&vistrel::PropertyPageClass(), 1};
}

// The shared pointer keeps the device context alive while the caller draws, even if its handle is
// released meanwhile.
std::shared_ptr<plat::draw::DC> CVistrelCtrl::DcFromHandle(plat::HandleId id) {
  if (id == 0) return nullptr;
  return plat::HandleTable::Instance().FindAs<plat::draw::DC>(id, plat::HandleKind::DeviceContext);
}

// --- The engine's window (any thread) ---

void CVistrelCtrl::Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Loaded once, so the test and the post use the same handle even when the GUI thread clears
  // hwnd_ between them.
  const HWND hwnd = hwnd_.load();
  if (hwnd != 0) plat::PostMessage(hwnd, msg, wParam, lParam);
}

RECT CVistrelCtrl::ClientRect() {
  std::lock_guard lock(clientMutex_);
  return client_;
}

// Only the GUI thread touches window_; other threads post invalidateMsg_, and WindowProc repeats
// the call there.
void CVistrelCtrl::Invalidate(const RECT* rect) {
  const HWND hwnd = hwnd_.load();
  if (hwnd == 0) return;
  if (plat::Application::IsGuiThread()) {
    if (window_ != nullptr) window_->InvalidateRect(rect, false);
    return;
  }
  // lParam tells a rectangle from the whole client area, which wParam alone cannot: an all-zero
  // rectangle also packs to 0.
  plat::PostMessage(hwnd, invalidateMsg_, rect != nullptr ? PackRect(*rect) : 0, rect != nullptr ? 1 : 0);
}

bool CVistrelCtrl::Exists() {
  const HWND hwnd = hwnd_.load();
  return hwnd != 0 && plat::IsWindow(hwnd);
}

void CVistrelCtrl::InvalidateControl() { Invalidate(nullptr); }

// Only the client rectangle is read under a lock; the other fields are plain members, so this
// belongs to the GUI thread.
OverlayView CVistrelCtrl::CurrentView() {
  OverlayView v;
  v.lon = centreLon_;
  v.lat = centreLat_;
  v.scale = scale_;
  v.client = ClientRect();
  v.kind = mapKind_;
  return v;
}

// --- Messages ---

LRESULT CVistrelCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Painting and input get the first look, so a message handled there never reaches the branches
  // below; result counts only when the call returns true.
  if (HandleViewMessage(msg, wParam, lParam, result)) return result;
  if (msg == WM_CREATE) {
    // A base result of -1 refuses the window, so OnCreate must not publish its handle or connect
    // the engine.
    if (window_->BaseProc(msg, wParam, lParam) == -1) return -1;
    return OnCreate();
  }
  if (msg == WM_DESTROY) {
    // The window goes (with the host's window, or with the control): the
    // engine's threads post nowhere from now on.
    engine_.SetNotifyWindow(nullptr);
    hwnd_.store(0);
    return window_->BaseProc(msg, wParam, lParam);
  }
  if (msg == WM_SIZE) {
    window_->BaseProc(msg, wParam, lParam);
    OnSize(static_cast<int16_t>(LoWord(static_cast<std::uintptr_t>(lParam))),
           static_cast<int16_t>(HiWord(static_cast<std::uintptr_t>(lParam))));
    return 0;
  }
  if (msg == VORN_DRAWMAP_DONE) return OnDrawMapDone(wParam, lParam);
  if (msg == VORN_READDATA_DONE) return OnReadDataDone(wParam, lParam);
  if (msg == VORN_BEGINNETACCESS) return OnBeginNetAccess();
  if (msg == VORN_ENDNETACCESS) return OnEndNetAccess();
  if (msg == VORN_CHANGENETMODE) return OnChangeNetMode(wParam);
  if (msg == VORN_CERTIFYERROR) return OnCertifyError();
  if (msg == VORN_GROUPBOXDONE) return OnGroupBoxDone();
  if (msg == MsgMapDownloading() || msg == MsgMapDownloadDone()) return OnMapDownloading(wParam, lParam);
  if (msg == MsgCreateMapList()) return 0;  // the download manager has nothing to do with it
  if (msg == usableMsg_) {
    // The maps of the view are loaded again now that their numbers are known.
    reload_ = 1;
    InvalidateControl();
    return 0;
  }
  if (msg == invalidateMsg_) {
    // For lParam 0 this unpacks to an empty rectangle, which the next line ignores in favour of
    // null.
    const RECT r = UnpackRect(wParam);
    if (window_ != nullptr) window_->InvalidateRect(lParam != 0 ? &r : nullptr, false);
    return 0;
  }
  return window_->BaseProc(msg, wParam, lParam);
}

int CVistrelCtrl::OnCreate() {
  hwnd_.store(window_->Handle());
  {
    std::lock_guard lock(clientMutex_);
    client_ = window_->GetClientRect();
  }
  // Comes last: once the engine knows the window, its threads may call Post and ClientRect, which
  // need the handle and client_ set above.
  engine_.SetNotifyWindow(this);
  return 0;
}

void CVistrelCtrl::OnSize(int width, int height) {
  {
    std::lock_guard lock(clientMutex_);
    client_ = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
  }
  // client_ is already updated, but the buffer outlives an empty size. Going from 800 x 600 to 0 x
  // 0 and back therefore keeps the bitmaps and their contents.
  if (width <= 0 || height <= 0 || (width == buffer_.Width() && height == buffer_.Height())) return;
  buffer_.Release();
  // Bitmaps like the window's own pixels: the engine draws them and the
  // paint copies them without a change of format.
  std::unique_ptr<plat::WindowDC> like;
  if (HasWindow()) like = std::make_unique<plat::WindowDC>(Handle());
  buffer_.Create(like ? like->get() : nullptr, width, height, engine_.Layer().GetBackColor());
  noIncrement_ = 0;
}

LRESULT CVistrelCtrl::OnDrawMapDone(WPARAM wParam, LPARAM lParam) {
  engineBitmap_ = wParam;
  noIncrement_ = lParam == 0 ? 1 : 0;
  // A bitmap drawn before the definitions changed does not end the redraw
  // they asked for.
  if (drawsOnTheirWay_ > 0) --drawsOnTheirWay_;
  // Counts off the outdated bitmaps, which relies on draws finishing in the order they were asked.
  // With two on their way at a change, both arrivals leave redraw_ at 1, and the third, drawn with
  // the new definitions, clears it.
  if (drawsWithOldDefinitions_ > 0) {
    --drawsWithOldDefinitions_;
    redraw_ = 1;
  } else {
    redraw_ = 0;
  }
  InvalidateControl();
  return 0;
}

void CVistrelCtrl::RedrawWithNewDefinitions() {
  redraw_ = 1;
  // Assigned, not added: every draw still on its way is now outdated, including those already
  // counted by an earlier change.
  drawsWithOldDefinitions_ = drawsOnTheirWay_;
}

LRESULT CVistrelCtrl::OnReadDataDone(WPARAM, LPARAM lParam) {
  // Set for either lParam, while only 1 also refills the buffer and invalidates the control.
  redraw_ = 1;
  if (lParam == 1) {
    buffer_.Fill(1, 1, 0, 0x7FFFFFFF);
    InvalidateControl();
  }
  if (window_ != nullptr) window_->Update();
  return 0;
}

LRESULT CVistrelCtrl::OnBeginNetAccess() {
  // The message was queued, so the mode is asked again here; after a switch to offline the host
  // gets no event.
  if (engine_.NetAccess().IsOnline()) FireBeginNetAccess();
  return 0;
}

LRESULT CVistrelCtrl::OnEndNetAccess() {
  if (engine_.NetAccess().IsOnline()) FireEndNetAccess();
  return 0;
}

LRESULT CVistrelCtrl::OnChangeNetMode(WPARAM wParam) {
  FireChangeNetMode(static_cast<int16_t>(wParam));
  return 0;
}

LRESULT CVistrelCtrl::OnCertifyError() {
  FireCertifyError();
  return 0;
}

LRESULT CVistrelCtrl::OnGroupBoxDone() {
  groupFlag_ = 1;
  InvalidateControl();
  return 0;
}

// Answered with 0 and nothing else, which keeps both download messages from the base procedure.
LRESULT CVistrelCtrl::OnMapDownloading(WPARAM, LPARAM) { return 0; }

// --- Events ---

void CVistrelCtrl::FireBeginNetAccess() { FireEvent(vistrel::event::kBeginNetAccess, {}); }
void CVistrelCtrl::FireEndNetAccess() { FireEvent(vistrel::event::kEndNetAccess, {}); }
// The fourth argument is a fixed 0.0; a sink must still expect four values.
void CVistrelCtrl::FireUpdateMap(int32_t lon, int32_t lat, double scale) {
  FireEvent(vistrel::event::kUpdateMap, {Value::Long(lon), Value::Long(lat), Value::Double(scale), Value::Double(0.0)});
}
void CVistrelCtrl::FireChangeNetMode(int16_t online) {
  FireEvent(vistrel::event::kChangeNetMode, {Value::Short(online)});
}
void CVistrelCtrl::FireMouseEvent(int32_t eventId, int32_t x, int32_t y, int32_t lon, int32_t lat) {
  FireEvent(eventId, {Value::Long(x), Value::Long(y), Value::Long(lon), Value::Long(lat)});
}
void CVistrelCtrl::FireKeyEvent(int32_t eventId, int32_t key, int32_t flags) {
  FireEvent(eventId, {Value::Long(key), Value::Long(flags)});
}
// The reference points at this call's own parameter, so it is valid only until the sink returns,
// and a value the sink writes there is discarded.
void CVistrelCtrl::FireKeyPress(int16_t code) { FireEvent(vistrel::event::kKeyPress, {Value::Ref(&code)}); }
void CVistrelCtrl::FireCertifyError() { FireEvent(vistrel::event::kCertifyError, {}); }
// The code travels in the second place between two constants: FireAnyEvent(7) sends (1, 7, 0).
void CVistrelCtrl::FireAnyEvent(int32_t param1) {
  FireEvent(vistrel::event::kAnyEvent, {Value::Long(1), Value::Long(param1), Value::Long(0)});
}
void CVistrelCtrl::FireSelChangedVicsSymbol() { FireEvent(vistrel::event::kSelChangedVicsSymbol, {}); }
