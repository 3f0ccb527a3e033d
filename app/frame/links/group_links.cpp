/*
 * Joins the group window and the own-position publish dialog to the main frame, serving as the
 * host both dialogs call back into. EnsureWindows creates them on demand, CloseWindow and
 * ClosePublish hide them, and PutAway sets both aside once neither is in use. Answers come in
 * through Deliver, which hands each to the dialog concerned; member positions go to the local
 * contents store, whose file the map view then reads again. Frame and store are fetched through
 * functions at each use, and either may be null. The last message and radar settings are held here
 * so that they outlive the dialogs.
 */
#include "app/frame/links/group_links.h"

#include <cstring>

#include "app/common/registered_messages.h"
#include "app/favorites/store/local_contents.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/map_view.h"
#include "app/ui/window_places.h"
#include "app/service/group_box_manager.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr std::uint32_t kStopWaitMs = 1000;
// Equal numbers with separate uses: the first is compared with the map view's current palette, the
// second names the tool button that is reset.
constexpr int kPublishPalette = 32, kPublishTool = 32;
// The favourites search counts as answered when its result text, read as a number, equals this.
constexpr int kSuccess = 3000000;
constexpr int kDefaultMaxGroups = 5;
constexpr int kDefaultMaxMembers = 20;

}  // namespace

CGroupLinks::CGroupLinks(std::function<CMainFrame*()> frame, std::function<CLocalContents*()> store)
    : frame_(std::move(frame)), store_(std::move(store)) {}

CGroupLinks::~CGroupLinks() {
  // The program ends: the main frame may be gone, so the windows' own
  // saving at destruction has nothing to write to.
  frame_ = [] { return static_cast<CMainFrame*>(nullptr); };
  // Both dialogs were given this object as their host, so they are destroyed here, while all its
  // members still exist and frame_ already answers null.
  publish_.reset();
  closedPublish_.reset();
  window_.reset();
  closedWindow_.reset();
}

// Dereferences without a test. Code that can run with no frame, such as SaveWindowPos and
// Publishing, checks frame_() first.
CMainFrame& CGroupLinks::Frame() const { return *frame_(); }

CGroupBoxManager& CGroupLinks::Groups() { return Frame().Groups(); }

// A limit of zero or less counts as not set: 0 gives 5, while 8 stays 8.
int CGroupLinks::MaxGroupBox() {
  const int limit = Frame().App().Settings().Registry().Values().maxGroupBox;
  return limit > 0 ? limit : kDefaultMaxGroups;
}

std::string CGroupLinks::UserId() { return Frame().GetUserID(); }
std::string CGroupLinks::AccountId() { return Frame().App().Settings().GetID(); }
bool CGroupLinks::LastAnswerOk() { return Frame().lastRequestOk != 0; }

// Over the window the user works in, the innermost one of the group
// windows that is shown and usable (the member search over the group's
// dialog over the group window): a box owned by the main window, which
// they disable, could lie behind them.
int CGroupLinks::ShowMessage(std::string_view text, unsigned type) {
  // Ordered from the innermost window outwards, since the loop below takes the first match.
  // Entries may be null.
  std::vector<plat::Window*> inner;
  if (window_ != nullptr && window_->Handle() != 0) {
    if (CGroupEditor* editor = window_->ListPage().Editor()) inner = {editor->SearchDialog(), editor->Dialog()};
    inner.push_back(window_->Radar().SettingsDialog());
  }
  inner.push_back(publish_.get());
  inner.push_back(window_.get());
  HWND owner = 0;
  for (plat::Window* w : inner) {
    // A window disabled by a dialog above it is passed over. If none qualifies, owner stays 0.
    if (w != nullptr && w->Handle() != 0 && w->IsVisible() && w->IsEnabled()) {
      owner = w->Handle();
      break;
    }
  }
  return Frame().ShowMessageBox(text, type, owner);
}

// The result tells whether the frame's closeState is other than 2, not whether code meant success:
// a failed request still gives true while that holds. The text is copied first because a
// string_view need not end in a null character, which the C string parameter requires.
bool CGroupLinks::CheckResult(int code, std::string_view failureText) {
  const std::string text(failureText);
  Frame().CheckServerResult(code, text.c_str());
  return Frame().closeState != 2;
}

// The own-position point is a favourite of genre "A1000"; its answer is
// read here, so the favourites' handlers never see it.
int CGroupLinks::OwnPositionNumber() {
  CMainFrame& frame = Frame();
  // While the sync worker uses the favourites client, the store's own
  // position (as the sync found it) stands in for the service's answer.
  if (frame.IsSyncRunning()) {
    const CLocalContents* store = store_();
    if (store == nullptr) return 0;
    // Entries marked deleted or added are skipped; the first remaining one of the genre is taken.
    for (const tagSLOCALOBJDATA& o : store->Objects())
      if (o.deleted == 0 && o.added == 0 && FieldText(o.detail.gnrcd) == kOwnPositionGenre) return o.detail.dtno;
    return 0;
  }
  CMyBoxFacility& myBox = frame.MyBox();
  tagSMYBOXCOND cond{};
  std::strcpy(cond.gnrcd, "A1000");
  cond.sort = 2;
  if (myBox.SearchMyBox(cond) != 1) return 0;
  const bool ended = myBox.WaitForWorker(kServiceWaitLimitMs);
  // Stands before the checks below, so that the message of a failed or empty search is taken off
  // the queue as well.
  plat::RemoveQueuedMessages(frame.Handle(), VornNetForPC_SearchMyBox);
  if (!ended || std::atoi(myBox.GetResultCode().c_str()) != kSuccess || myBox.GetCount() <= 0) return 0;
  tagSMYBOXDATA point{};
  return myBox.GetMyBoxData(0, &point) != 0 ? point.dtno : 0;
}

void CGroupLinks::EnableMainWindow(bool enable) { Frame().Enable(enable); }

// Posted, not sent: the caller, which may be a handler of the group window, returns before the
// frame acts on the close.
void CGroupLinks::PostClosePositionExchange() {
  plat::PostMessage(Frame().Handle(), VornNetForPC_CloseWindow, 33, 0);
}

void CGroupLinks::SaveWindowPos(int x, int y) {
  if (frame_() != nullptr) Frame().App().Settings().Registry().SaveGroupBoxDlgPos(x, y);
}

// Cuts the text to maxBytes bytes and has the frame check it in place. The buffer is one byte
// longer and filled with zeros, so it stays terminated: with maxBytes 4, "ab" becomes five bytes,
// three of them zero, and 5 is passed as the size. Returning through c_str() drops the padding.
std::string CGroupLinks::CleanText(std::string_view text, int maxBytes) {
  std::string buffer(text.substr(0, static_cast<std::size_t>(maxBytes)));
  buffer.resize(static_cast<std::size_t>(maxBytes) + 1, '\0');
  Frame().ValidateInputText(buffer.data(), 0, maxBytes + 1);
  return buffer.c_str();
}

void CGroupLinks::ResetPublishButton() { Frame().CheckToolButton(kPublishTool, "", 0); }

// The message is kept for the next showing of the dialog. The frame's call is a toggle, hence the
// test that the mode is on.
void CGroupLinks::EndPublishMode(const std::string& message) {
  keptMessage_ = message;
  if (Publishing()) Frame().MapView().ToggleSelfLocation();
}

void CGroupLinks::ClosePublishMode() { Frame().Command().ToggleSelfLocation(); }

void CGroupLinks::DropOtherMembers() {
  ClearStoredMembers();
  SaveStoreAndRefreshMap();
}

bool CGroupLinks::MapCentre(int* lon, int* lat) {
  CVistrel& map = Frame().MapView().Vistrel();
  *lon = map.GetLongitude();
  *lat = map.GetLatitude();
  return true;
}

void CGroupLinks::CentreMap(int lon, int lat) { Frame().MapView().Vistrel().UpdateMap(lon, lat, -1.0, -1.0); }

void CGroupLinks::FocusMainWindow() { Frame().SetFocus(); }

// When nothing is published, lon and lat are left untouched.
bool CGroupLinks::SelfLocationPublished(int* lon, int* lat) {
  if (publish_ == nullptr || !publish_->published) return false;
  *lon = publish_->Longitude();
  *lat = publish_->Latitude();
  return true;
}

// Like the two store methods below, does nothing when there is no store. SaveStoreAndRefreshMap
// writes the changes out.
void CGroupLinks::ClearStoredMembers() {
  if (CLocalContents* store = store_()) store->ClearMembers(0);
}

void CGroupLinks::StoreMember(const tagSGROUPOBJECT& member) {
  if (CLocalContents* store = store_()) store->SetMember(member);
}

void CGroupLinks::StoreOwnPosition(int lon, int lat) {
  if (CLocalContents* store = store_()) store->SetOwnPosition(lon, lat);
}

void CGroupLinks::SaveStoreAndRefreshMap() {
  CLocalContents* store = store_();
  if (store == nullptr || frame_() == nullptr) return;
  // The save has to come first: the map view takes the contents from the file, not from the store
  // object.
  store->SaveFile(0);
  CMapView& view = Frame().MapView();
  view.Vistrel().ReadLocalContentsFile();
  view.Invalidate(true);
}

int CGroupLinks::MaxGroupMembers() {
  const int limit = Frame().App().Settings().Registry().Values().maxGroupBoxMember;
  return limit > 0 ? limit : kDefaultMaxMembers;
}

bool CGroupLinks::CheckServerResult(int code, const char* failureText) {
  return Frame().CheckServerResult(code, failureText) != 0;
}

bool CGroupLinks::ValidateInputText(char* text, HWND edit, int size) {
  return Frame().ValidateInputText(text, edit, size);
}

void CGroupLinks::SavePositionFlags() {
  if (!flags_.Save()) ShowMessage("位置情報公開フラグの保存に失敗しました。"_sj, MB_OK);
}

// The flags are saved even if the group window was not opened; its place and the reference dates
// need the window.
void CGroupLinks::SaveAtClose(bool referenceDates) {
  if (window_ != nullptr) window_->SaveWindowRect();
  SavePositionFlags();
  if (referenceDates && window_ != nullptr) window_->UpdateRefDates();
}

// The mode is read from the map view's palette, so no second flag here can disagree with it.
bool CGroupLinks::Publishing() const {
  return frame_() != nullptr && Frame().MapView().GetCurrentPalette() == kPublishPalette;
}

bool CGroupLinks::IsWindowVisible() const { return window_ != nullptr && window_->IsWindowVisible(); }

// Creates whichever of the two dialogs does not exist. A failed Create leaves its pointer null, so
// callers test it afterwards; if the group window fails, the publish dialog is not tried.
void CGroupLinks::EnsureWindows() {
  CMainFrame& frame = Frame();
  if (window_ == nullptr) {
    // The deferred release of a window that PutAway set aside.
    closedWindow_.reset();
    window_ = std::make_unique<CGroupDlg>(frame.Handle(), *this);
    window_->SetSkinStyle(GetAppSkin().dialogBG, "レーダー表示"_sj, 0, 1, nullptr);
    if (!window_->Create()) {
      window_.reset();
      return;
    }
    const RegistryValues& values = frame.App().Settings().Registry().Values();
    // 0 is the registry's default: no place saved yet.
    const bool unsaved = values.groupBoxDlgX == 0 && values.groupBoxDlgY == 0;
    const POINT saved = unsaved ? PlaceOverMap(frame.MapView().Vistrel().GetSafeHwnd(), POINT{0, 0}) : POINT{values.groupBoxDlgX, values.groupBoxDlgY};
    const RECT work = plat::ctl::GetWorkArea(saved);
    // Right and bottom edges are exclusive. With a work area from 0 to 1920 across, a saved x of
    // 1920 is outside, and the window goes to 0,0 even if y was fine; its size is kept.
    const bool onWork = saved.x >= work.left && saved.x < work.right && saved.y >= work.top && saved.y < work.bottom;
    RECT r = window_->WindowRect();
    const POINT at = onWork ? saved : POINT{0, 0};
    window_->MoveWindow(RECT{at.x, at.y, at.x + r.right - r.left, at.y + r.bottom - r.top});
    // Gives the new window the radar settings PutAway kept from an earlier one.
    if (keptRadar_) window_->Radar().RestoreSettings(*keptRadar_);
  }
  if (publish_ == nullptr) {
    closedPublish_.reset();
    publish_ = std::make_unique<CSelfLocationDlg>(frame.Handle(), *this);
    publish_->SetSkinStyle(GetAppSkin().dialogBG, "みんなに公開するメッセージ"_sj, 0, 1, nullptr);
    if (!publish_->Create()) publish_.reset();
  }
}

void CGroupLinks::PutAway() {
  if (window_ != nullptr) {
    // The map view keeps the radar settings of a radar that had a group.
    CGroupRadar::Settings settings = window_->Radar().CurrentSettings();
    // A radar without a group leaves the previously kept settings as they are.
    if (!settings.groupId.empty()) keptRadar_ = std::move(settings);
  }
  if (window_ != nullptr) window_->ShowWindow(false);
  if (publish_ != nullptr) publish_->ShowWindow(false);
  // Moved, not destroyed, because the call may come from one of the window's own handlers, which
  // must still return into a living object. With window_ null, Deliver drops later answers for it.
  closedWindow_ = std::move(window_);
  closedPublish_ = std::move(publish_);
}

void CGroupLinks::OpenWindow() {
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // The window exists before its list is asked for, so the answer finds it.
  EnsureWindows();
  if (window_ != nullptr) {
    CGroupDlg::RequestGroupList(Groups());
    window_->SelectTab(0);
    window_->ShowWindow(true);
    window_->startRadarAfterRefresh = true;
    // While publishing, the window is shown without taking the focus.
    if (!Publishing()) window_->SetFocus();
  }
  plat::SetCursor(previous);
}

// Closes in a fixed order: open dialogs first, then the running request is stopped and both kinds
// of work are waited for, and after that the radar is reset and the window hidden. This keeps the
// worker from being busy with group requests while the radar is cleared.
void CGroupLinks::CloseWindow() {
  if (window_ == nullptr) return;
  window_->CloseOpenDialogs();
  CGroupBoxManager& groups = Groups();
  groups.StopRequest(0, kStopWaitMs);
  groups.WaitForWorker(kGroupKind, window_->waitLimitMs);
  groups.WaitForWorker(kObjectKind, window_->waitLimitMs);
  window_->ResetRadar();
  window_->Radar().EnableMap(false);
  window_->Radar().EnableShow(false);
  window_->ListPage().UpdateButtons(true);
  window_->ShowWindow(false);
  // While the publish side is in use the window stays allocated but hidden; ClosePublish then puts
  // both away.
  if (!Publishing() && (publish_ == nullptr || !publish_->IsWindowVisible())) PutAway();
}

// Returns copies, so the list stays valid after the window is freed. Without a window it is empty.
std::vector<CFrameLinks::GroupMember> CGroupLinks::Members() const {
  std::vector<CFrameLinks::GroupMember> out;
  if (window_ == nullptr) return out;
  for (const tagSGROUPOBJECT& m : window_->Radar().Members()) {
    CFrameLinks::GroupMember member;
    member.lon = m.lon;
    member.lat = m.lat;
    member.name = m.name;
    member.time = m.time;
    member.message = m.cmt;
    out.push_back(std::move(member));
  }
  return out;
}

bool CGroupLinks::Reference(int* lon, int* lat) const {
  return window_ != nullptr && window_->Radar().Reference(lon, lat);
}

// Starts the dialog's group search but does not show it; SetPublishPosition does that.
void CGroupLinks::OpenPublish() {
  EnsureWindows();
  if (publish_ != nullptr) publish_->SearchGroups();
}

void CGroupLinks::ClosePublish() {
  if (publish_ != nullptr) {
    // Read before PutAway can set the dialog aside, so the text is there for the next dialog.
    keptMessage_ = publish_->Message().GetWindowText();
    publish_->ShowWindow(false);
  }
  if (!IsWindowVisible()) PutAway();
}

void CGroupLinks::SetPublishPosition(int lon, int lat) {
  if (publish_ == nullptr) return;
  publish_->SetPosition(lon, lat);
  // The kept message is put back just when the dialog goes from hidden to shown. Further
  // positions, set while it is visible, leave the text the user is typing alone.
  if (!publish_->IsWindowVisible()) {
    publish_->Message().SetWindowText(keptMessage_);
    publish_->ShowWindow(true);
  }
}

void CGroupLinks::StopPublish() {
  if (Publishing()) Frame().MapView().ToggleSelfLocation();
}

// Returns true for each group reply, even if its dialog has gone and the answer is dropped: true
// means the reply belongs here, not that it was handled.
bool CGroupLinks::Deliver(FrameReply to, WPARAM, LPARAM lParam) {
  using R = FrameReply;
  CGroupDlg* window = window_.get();
  switch (to) {
    case R::GroupDialogSearchGroupBox:
      if (window != nullptr) window->OnSearchGroupBox(static_cast<int>(lParam));
      return true;
    case R::SelfLocationSearchGroupBox:
      if (publish_ != nullptr) publish_->OnSearchGroupBox();
      return true;
    case R::SelfLocationSelfLocation:
      if (publish_ != nullptr) publish_->OnSelfLocation();
      return true;
    case R::GroupListAddGroupBox:
      if (window != nullptr) window->ListPage().OnAddGroupBox();
      return true;
    case R::GroupListDeleteGroupBox:
      if (window != nullptr) window->ListPage().OnDeleteGroupBox();
      return true;
    case R::GroupListUpdateGroupBox:
      if (window != nullptr) window->ListPage().OnUpdateGroupBox(static_cast<int>(lParam));
      return true;
    case R::GroupListCancelAddObject:
      if (window != nullptr) window->ListPage().OnCancelAddObject(lParam == 1);
      return true;
    case R::RadarSearchObject:
      if (window != nullptr) window->Radar().OnSearchObject();
      return true;
    case R::GroupEditSearchUser:
      // The editor may be null while the window exists, so both are tested.
      if (window != nullptr && window->ListPage().Editor() != nullptr)
        window->ListPage().Editor()->OnSearchUser(static_cast<int>(lParam));
      return true;
    case R::GroupEditUpdateControls:
      if (window != nullptr && window->ListPage().Editor() != nullptr) window->ListPage().Editor()->UpdateControls();
      return true;
    default: return false;
  }
}
