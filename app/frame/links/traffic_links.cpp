/*
 * Runs the traffic information for the main frame: it owns the file store, the request, the fetch
 * logic and three dialogs (time, status, display), and is the host that the fetch and the dialogs
 * call back. Attach comes first, because it builds the request and the fetch from the frame.
 * RequestVicsInfo starts a request whose notifications go to the frame's window, and OnGetVICSInfo
 * hands the answer to the fetch, which reaches the map and the messages through the host methods.
 * Dialogs are made on first use and their objects outlive their windows, so the code tests both
 * pointer and handle.
 */
#include "app/frame/links/traffic_links.h"

#include <chrono>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/common/setting_info.h"
#include "app/frame/navi_app.h"
#include "app/frame/main_frame.h"
#include "app/ui/window_places.h"
#include "app/route/route_conditions.h"
#include "platform/controls/control.h"
#include "platform/window/message_box.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace {

// The space key's virtual key code; a push button counts this key going down and up as a click.
constexpr WPARAM kSpace = 0x20;

}  // namespace

CTrafficLinks::CTrafficLinks() = default;

// The dialogs were given this object as their host, so they go first, while the members they could
// reach are still alive.
CTrafficLinks::~CTrafficLinks() {
  time_.reset();
  stat_.reset();
  disp_.reset();
  // The traffic files are temporary: none outlives the run.
  store_.DeleteAllFiles();
}

void CTrafficLinks::Attach(CMainFrame* frame) {
  // Attaching the same frame again must not replace the request and fetch, which may be in use.
  if (frame_ == frame) return;
  frame_ = frame;
  if (frame_ == nullptr) return;
  // The fetch is given the request and the store, so the request has to be made before it.
  request_ = std::make_unique<CVicsRequest>(frame_->GetServiceTable(), store_);
  request_->SetNotifyWindow(frame_->Handle());
  request_->SetByteOrder('L');
  fetch_ = std::make_unique<CVicsFetch>(static_cast<CVicsFetchHost&>(*this), *request_, store_);
  store_.SetLimitMegabytes(frame_->App().Settings().Contents().vicsCacheSize);
}

int CTrafficLinks::RequestVicsInfo() {
  if (!Ready()) return 0;
  // The handle is read again for each request, so the answer goes to the window the frame has now,
  // not the one it had at Attach.
  request_->SetNotifyWindow(frame_->Handle());
  return fetch_->RequestVicsInfo();
}

void CTrafficLinks::RequestTrafficInfo(int timeMode, const plat::LocalTime& time) {
  if (!Ready()) return;
  // A mode other than 1 counts as 0, the present time. The time fields of the fetch are then left
  // as they were.
  fetch_->mode = timeMode == 1 ? 1 : 0;
  if (timeMode == 1) SetTrafficTime(LocalTimeSerial(time));
  RequestVicsInfo();
}

void CTrafficLinks::OnGetVICSInfo(int code, int source) {
  if (!Ready()) return;
  // The answer is worked through before this returns, so the wait cursor stays up meanwhile. The
  // cursor found here is put back, whatever it was.
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  fetch_->OnGetVICSInfo(code, source);
  plat::SetCursor(previous);
}

// Item 0 requests at once, while item 1 only sets the mode and opens the time dialog. Other
// numbers than 0 to 2 do nothing.
void CTrafficLinks::OpenMenuItem(int item) {
  if (!Ready()) return;
  if (item == 0) {
    fetch_->mode = 0;
    RequestVicsInfo();
  } else if (item == 1) {
    fetch_->mode = 1;
    OpenVicsTimeDlg();
  } else if (item == 2) {
    OpenVicsDispDlg();
  }
}

// Dialogs without a window are passed over and not made here.
void CTrafficLinks::ShowWindows(bool show) {
  for (plat::ctl::Control* w : {static_cast<plat::ctl::Control*>(time_.get()),
                                 static_cast<plat::ctl::Control*>(stat_.get()),
                                 static_cast<plat::ctl::Control*>(disp_.get())}) {
    if (w != nullptr && w->Handle() != 0) w->ShowWindow(show);
  }
  windowsHidden_ = !show;
}

void CTrafficLinks::ShowTicker(bool show) {
  if (frame_ == nullptr) return;
  CTelopWnd& ticker = frame_->MapView().VicsTelopWindow();
  if (ticker.Handle() != 0) ticker.Show(show);
}

bool CTrafficLinks::IsTickerOn() { return IsTickerShown(); }

void CTrafficLinks::UpdateTicker() {
  if (frame_ == nullptr) return;
  CMapView& view = frame_->MapView();
  if (view.VicsTelopWindow().Handle() != 0) view.SetVicsTelopText(view.Vistrel().GetVicsRestrict());
}

void CTrafficLinks::CloseDialogs() {
  ShowVicsTimeDlg(false);
  ShowVicsStatDlg(false);
  ShowVicsDispDlg(false);
}

// ---- The view's dialogs ----

CVicsDialogHost& CTrafficLinks::DialogHost() { return *this; }

HWND CTrafficLinks::ViewHandle() const { return frame_ != nullptr ? frame_->MapView().Handle() : 0; }

void CTrafficLinks::ShowVicsTimeDlg(bool show) {
  if (show) {
    if (!time_) time_ = std::make_unique<CVicsTimeDlg>(ViewHandle(), DialogHost());
    if (time_->Handle() == 0) time_->Create(POINT{0, 0});
  } else if (time_ && time_->Handle() != 0) {
    time_->SavePosition();
  }
}

void CTrafficLinks::OpenVicsTimeDlg() {
  if (frame_ == nullptr) return;
  // A dialog already on screen only gets the focus and keeps its place.
  if (time_ && time_->Handle() != 0 && time_->IsWindowVisible()) {
    time_->SetFocus();
    return;
  }
  const RegistryValues& reg = frame_->App().Settings().Registry().Values();
  POINT at{reg.vicsDateDlgX, reg.vicsDateDlgY};
  // Both coordinates at -1 mean that no position is stored. One alone is a real position: (-1, 40)
  // is used as it stands.
  if (at.x == -1 && at.y == -1) at = PlaceBesideColumn(frame_->MapView().MapCornerBesideColumn(), POINT{0, 0});
  if (!time_) time_ = std::make_unique<CVicsTimeDlg>(ViewHandle(), DialogHost());
  // The position counts only when the window is made; a hidden one comes back where it was.
  if (time_->Handle() == 0) time_->Create(at);
  time_->ShowWindow(true);
}

// Hiding destroys the window but keeps the object, so the next showing finds handle 0 and creates
// the window again.
void CTrafficLinks::ShowVicsStatDlg(bool show) {
  if (show) {
    if (!stat_) stat_ = std::make_unique<CVicsStatDlg>(ViewHandle(), DialogHost());
    if (stat_->Handle() == 0) stat_->Create();
  } else if (stat_ && stat_->Handle() != 0) {
    stat_->DestroyWindow();
  }
}

void CTrafficLinks::ShowVicsDispDlg(bool show) {
  if (show) {
    if (!disp_) disp_ = std::make_unique<CVicsDispDlg>(ViewHandle(), DialogHost());
    if (disp_->Handle() == 0) disp_->Create(POINT{0, 0});
  } else if (disp_ && disp_->Handle() != 0) {
    disp_->SavePosition();
  }
}

void CTrafficLinks::OpenVicsDispDlg() {
  if (frame_ == nullptr) return;
  if (disp_ && disp_->Handle() != 0 && disp_->IsWindowVisible()) {
    disp_->SetFocus();
    return;
  }
  const RegistryValues& reg = frame_->App().Settings().Registry().Values();
  POINT at{reg.vicsInfoX, reg.vicsInfoY};
  if (!disp_) disp_ = std::make_unique<CVicsDispDlg>(ViewHandle(), DialogHost());
  const bool unplaced = at.x == -1 && at.y == -1;
  if (disp_->Handle() == 0) disp_->Create(unplaced ? POINT{0, 0} : at);
  // The dialog's size can be read only after Create, so it is made at the origin and moved. With a
  // main window of {100, 50, 1100, 750} and a dialog of 300 by 200, it goes to {100, 550, 400,
  // 750}.
  if (unplaced) {
    // The main window's left edge, the dialog's bottom on its bottom.
    const RECT main = frame_->WindowRect();
    const RECT own = disp_->WindowRect();
    const int h = own.bottom - own.top;
    disp_->MoveWindow(RECT{main.left, main.bottom - h, main.left + (own.right - own.left), main.bottom});
  }
  disp_->ShowWindow(true);
}

void CTrafficLinks::ShowVicsStatus(int mode, std::string_view dataTimeText) {
  if (frame_ == nullptr) return;
  frame_->MapView().CloseMemoPopups();
  // This makes stat_ if needed, so it has to come before SetStatus, which uses the pointer
  // untested. The map gets the focus last, after the dialog has been dealt with.
  ShowVicsStatDlg(true);
  stat_->SetStatus(mode, dataTimeText);
  FocusMap();
}

void CTrafficLinks::PressVicsGetButton() {
  if (!time_ || time_->Handle() == 0) return;
  plat::ctl::Button& fetch = time_->FetchButton();
  // The keys are posted, not sent: the click happens once the message loop gets to them, after
  // this method has returned.
  fetch.SetFocus();
  plat::PostMessage(fetch.Handle(), WM_KEYDOWN, kSpace, 0);
  plat::PostMessage(fetch.Handle(), WM_KEYUP, kSpace, 0);
}

// ---- CVicsFetchHost ----

double CTrafficLinks::MapScale() { return frame_->MapView().Vistrel().GetScale(); }

// This and several of the fetch host methods below use frame_ without a test, so the fetch may
// call them only while a frame is attached.
void CTrafficLinks::CgiParam(std::int32_t* lineFlags, std::int32_t* edt) {
  frame_->MapView().Vistrel().GetVicsCgiParam(lineFlags, edt);
}

// Client y grows downwards, so the lower left corner takes the bottom edge and the upper right one
// the top. A client area of 800 by 600 gives the points (0, 600) and (800, 0). If the map's window
// is not found, the rectangle stays zero and both corners are the same point.
void CTrafficLinks::MapCorners(std::int32_t* llLon, std::int32_t* llLat, std::int32_t* urLon, std::int32_t* urLat) {
  CVistrel& map = frame_->MapView().Vistrel();
  RECT client{0, 0, 0, 0};
  if (plat::Window* w = plat::Window::FromHandle(map.GetSafeHwnd())) client = w->GetClientRect();
  map.CalcWindowToLonlat(client.left, client.bottom, llLon, llLat);
  map.CalcWindowToLonlat(client.right, client.top, urLon, urLat);
}

// Read from the settings on each call, so a change of sign-in or security setting counts from the
// next request.
tagSVICSCONNINFO CTrafficLinks::ConnInfo() {
  CSettingInfo& settings = frame_->App().Settings();
  tagSVICSCONNINFO info;
  info.host = frame_->GetServiceTable().GetServiceHost(kVicsService);
  info.cid = settings.GetVICSAuthCID();
  info.sid = settings.GetVICSAuthSID();
  info.aid = settings.GetAID();
  info.secure = settings.UseSecureRequests();  // the identities travel over https where the settings ask
  return info;
}

std::string CTrafficLinks::CacheFolder() { return frame_->MapView().Vistrel().GetCacheDir(); }

void CTrafficLinks::ShowMessage(std::string_view text, bool exclamation) {
  frame_->ShowMessageBox(text, MB_OK | (exclamation ? MB_ICONEXCLAMATION : 0u), 0);
}

// The map takes the keys from whichever traffic dialog was clicked (the
// window manager is asked to make the main window the active one: asked
// as the toolkit asks, it keeps the window the user clicked last active).
void CTrafficLinks::FocusMap() {
  frame_->Activate();
  frame_->MapView().Vistrel().SetFocus();
}

// Only dialogs on screen are switched. The status dialog is also repainted when it is enabled
// again.
void CTrafficLinks::EnableDialogs(bool enable) {
  if (time_ && time_->Handle() != 0 && time_->IsWindowVisible()) time_->EnableControls(enable);
  if (disp_ && disp_->Handle() != 0 && disp_->IsWindowVisible()) disp_->EnableControls(enable);
  if (stat_ && stat_->Handle() != 0 && stat_->IsWindowVisible()) {
    stat_->EnableControls(enable);
    if (enable) stat_->Invalidate(true);
  }
}

// Blocks the calling thread; on the GUI thread no window repaints or takes input until the time is
// over.
void CTrafficLinks::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void CTrafficLinks::AddControlFile(const std::string& path) { frame_->MapView().Vistrel().SetVicsFile(path); }

void CTrafficLinks::RefreshTimeRange() {
  if (time_ && time_->Handle() != 0) time_->GetTimeRange();
}

// ---- CVicsDialogHost ----

void CTrafficLinks::SetTrafficMode(int mode) {
  if (fetch_) fetch_->mode = mode;
}

// Splits a serial time into the separate fields of the fetch, down to the minute.
// RequestTrafficInfo goes through here too, so both ways of giving a time fill the same fields.
void CTrafficLinks::SetTrafficTime(std::int64_t time) {
  if (!fetch_) return;
  const plat::LocalTime t = LocalTimeFromSerial(time);
  fetch_->year = t.year, fetch_->month = t.month, fetch_->day = t.day;
  fetch_->hour = t.hour, fetch_->minute = t.minute;
}

void CTrafficLinks::ClearVicsFiles() {
  if (frame_ != nullptr) frame_->MapView().Vistrel().ClearVicsFiles();
}

void CTrafficLinks::SetVicsDispInfo(std::int32_t word, std::int32_t emphasis) {
  if (frame_ != nullptr) frame_->MapView().Vistrel().SetVicsDispInfo(word, emphasis);
}

bool CTrafficLinks::IsTickerShown() { return frame_ != nullptr && frame_->MapView().IsVicsTelopShown(); }

void CTrafficLinks::ToggleTicker() {
  if (frame_ != nullptr) frame_->MapView().ToggleVicsTelop();
}

void CTrafficLinks::FocusMainWindow() {
  if (frame_ != nullptr) frame_->SetFocus();
}

bool CTrafficLinks::IsMainWindowVisible() { return frame_ != nullptr && frame_->IsWindowVisible(); }

void CTrafficLinks::SaveTimeDialogPosition(int x, int y) {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SaveVICSDateDlgPos(x, y);
}

void CTrafficLinks::SaveDispDialogPosition(int x, int y) {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SaveVICSInfoPos(x, y);
}

// Without a frame the rectangle is empty, so a caller has to expect zero width and height.
RECT CTrafficLinks::MapScreenRect() {
  if (frame_ == nullptr) return RECT{0, 0, 0, 0};
  return plat::ctl::GetWindowRect(frame_->MapView().Vistrel().GetSafeHwnd());
}

POINT CTrafficLinks::StatOffsets() {
  const CContentsInfo& contents = frame_->App().Settings().Contents();
  return POINT{contents.resultOffsetX, contents.resultOffsetY};
}

// On the same serial scale that SetTrafficTime takes, so the two can be compared and passed on
// directly.
std::int64_t CTrafficLinks::Now() { return LocalTimeSerial(plat::GetLocalTime()); }
