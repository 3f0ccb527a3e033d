// CRadarPage and CRadarSettingDlg: choosing the group, fetching the
// members' positions, the settings and their checks.
#include "app/favorites/groups/radar_page.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/favorites/groups/group_list_box.h"
#include "app/service/group_box_manager.h"
#include "app/ui/controls/icon_painter.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
namespace rid = radar_ids;

namespace {

// Runs the radar tab. Start copies the group chosen in the combo box into current_, starts the
// fetch timer and asks for the members' positions through the radar window. OnSearchObject then
// reads the answer from the group manager, fills the radar's list and the local store, and sets
// the radar's centre and range. The caption of the show button ("表示" or "中止") tells Start whether
// it is to fetch or to abort. The settings dialog is created hidden with the page and reused;
// OnSettingsClosed reads its controls back into the page's public values.
constexpr int kObjectClient = 2;
constexpr int kStatusJoined = 30;
constexpr int kMaxIntervalMinutes = 120;
constexpr int kIntervalChars = 3;  // what the interval field takes
constexpr int kMinRadius = 50;
constexpr int kRoleMarkWidth = 32, kRoleMarkHeight = 16;  // a cell of the role mark sheet

// An empty text counts as not numeric, and so does a list entry such as "10分"; OnOK therefore
// accepts the latter by its list selection instead.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The leading digits of a text as a number (0 without any).
long LeadingNumber(std::string_view text) {
  long n = 0;
  for (const char c : text) {
    // The size check comes before the multiplication, so n ends at 1000000009 at most and fits a
    // 32-bit long however many digits follow.
    if (c < '0' || c > '9' || n > 100000000) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A radius text in metres: the number, times 1000 when it holds "km".
double RadiusOf(std::string_view text) {
  // "10km" gives 10 * 1000 = 10000 and "50m" gives 50; a bare number counts as metres.
  const double n = static_cast<double>(LeadingNumber(text));
  return text.find("km") != std::string_view::npos ? n * 1000.0 : n;
}

// Replaces the first "%d" by plain text substitution; a text without one comes back unchanged.
std::string Format(std::string text, int number) {
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

}  // namespace

// The radar window's view of the page.
class CRadarPage::RadarLink : public CRadarHost {
 public:
  explicit RadarLink(CRadarPage& page) : page_(page) {}
  std::string LoggedInUserId() override { return page_.host_.LoggedInUserId(); }
  radar::Geo MapCentre() override { return page_.host_.MapCentre(); }
  void CentreMap(const radar::Geo& p) override { page_.host_.CentreMap(p); }
  CGroupBoxManager& Groups() override { return page_.host_.Groups(); }
  void EnableMapButton(bool on) override { page_.map_.Enable(on); }
  void MemberDoubleClicked() override {
    // The radar window has already moved the map to the member. A radar centred on the map needs a
    // new fetch to follow, since OnSearchObject sets the centre again; one centred on the user's
    // own position does not. An empty gid means no group has been started yet.
    if (!page_.ownCentre && page_.current_.gid[0] != '\0') page_.radar_.RequestPositions(page_.current_.gid);
  }

 private:
  CRadarPage& page_;
};

// link_ is declared before radar_ in the class, so it exists when radar_ takes its reference and
// outlives it on destruction. Swapping the two members would hand the radar a null link.
CRadarPage::CRadarPage(HWND parent, CRadarPageHost& host)
    : CSkinDlg(kRadarPageTemplate, parent), host_(host), link_(std::make_unique<RadarLink>(*this)), radar_(*link_) {
  RegisterRadarTemplates();
  BindControl(rid::kStatus, &status_);
  BindControl(rid::kStatus2, &status2_);
  BindControl(rid::kBottom, &bottom_);
  BindControl(rid::kGroupLabel, &groupLabel_);
  BindControl(rid::kGroups, &groups_);
  BindControl(rid::kShow, &show_);
  BindControl(rid::kSettings, &settingsButton_);
  BindControl(rid::kMap, &map_);
}

// The members are dropped from the store and the map is refreshed while the host can still be
// called. The settings dialog and the radar window go before the page's own window, which is the
// parent of both.
CRadarPage::~CRadarPage() {
  if (Handle() != 0) {
    KillFetchTimer();
    host_.ClearStoredMembers();
    host_.SaveStoreAndRefreshMap();
  }
  settings_.reset();
  if (radar_.Handle() != 0) radar_.Destroy();
  Destroy();
}

bool CRadarPage::OnInitDialog() {
  RECT place{0, 0, 200, 200};
  if (auto* anchor = GetDlgItemControl(rid::kRadarPlace)) {
    const RECT r = anchor->WindowRect();
    // The radar keeps a fixed size of 200 x 200 pixels whatever size the dialog units give its
    // place, so just the midpoint of the place is used. A midpoint of (110, 150) gives the
    // rectangle (10, 50) to (210, 250).
    const POINT centre = ScreenToClient(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    place = RECT{centre.x - 100, centre.y - 100, centre.x + 100, centre.y + 100};
  }
  radar_.CreateRadar(Handle(), place, kRadarWindowId);
  // Created here and kept hidden, so the settings controls exist by the time OnSearchObject and
  // OpenSettings use them. Before this point settings_ is null, which CloseSettings checks for.
  settings_ = std::make_unique<CRadarSettingDlg>(Handle(), *this);
  settings_->SetSkinStyle(0, "設定"_sj, 0, 1, nullptr);
  if (settings_->Create()) settings_->ShowWindow(false);
  map_.Enable(false);
  status_.Enable(false);
  for (CSkinStatic* s : {&status_, &status2_, &bottom_}) s->SetWindowText("");
  return true;
}

int CRadarPage::AddGroupChoice(const tagSGROUPDATA& group) {
  const int index = groups_.AddString(group.grnm);
  // The item holds the address of the caller's record, not a copy, so the record must stay in
  // place until ClearGroupChoice empties the list. A negative index means the entry was not added.
  if (index >= 0) groups_.SetItemData(index, reinterpret_cast<std::uintptr_t>(&group));
  return index;
}

void CRadarPage::ClearGroupChoice() { groups_.ResetContent(); }

void CRadarPage::ShowStatus(const char* extra) {
  status_.SetWindowText(std::string("【"_sj) + current_.grnm + "】"_sj);
  // The interval is kept in milliseconds and shown in whole minutes: 300000 / 60000 puts 5 into
  // the text. The group name comes from current_, the group being fetched, which can differ from
  // the one now selected in the list.
  std::string line = Format("を%d分間隔で取得中"_sj, intervalMs / 60000);
  if (extra != nullptr) line += extra;
  status2_.SetWindowText(line);
  status_.ShowWindow(true);
  status2_.ShowWindow(true);
}

void CRadarPage::RestartFetchTimer() {
  // Stopping the old timer first makes the new interval count from now. fetchTimer_ stays 0 when
  // SetTimer fails, so KillFetchTimer then has nothing to stop.
  KillFetchTimer();
  if (SetTimer(kRadarFetchTimer, static_cast<unsigned>(intervalMs))) fetchTimer_ = kRadarFetchTimer;
}

void CRadarPage::KillFetchTimer() {
  if (fetchTimer_ != 0) KillTimer(fetchTimer_);
  fetchTimer_ = 0;
}

RECT CRadarPage::MarkPlace() const {
  const plat::ctl::Control* place = GetDlgItemControl(rid::kMarkPlace);
  if (place == nullptr) return RECT{};
  const RECT r = place->WindowRect();
  const POINT at = ScreenToClient(POINT{r.left, r.top});
  // The size comes from the picture's cell, not from the placeholder control, so that RepaintMark
  // invalidates just the area that OnPaint draws into.
  return RECT{at.x, at.y, at.x + kRoleMarkWidth, at.y + kRoleMarkHeight};
}

// The chosen group's mark: "オーナー" for its owner, "メンバー" for a member
// taking part; none for an invited user or without a choice.
void CRadarPage::OnPaint(plat::PaintContext& pc) {
  // The dialog paints itself first; the mark drawn afterwards lies on top of its background.
  CSkinDlg::OnPaint(pc);
  const int index = groups_.Handle() != 0 ? groups_.GetCurSel() : -1;
  if (index < 0) return;
  const auto* group = reinterpret_cast<const tagSGROUPDATA*>(groups_.GetItemData(index));
  // A combo box answers -1 (CB_ERR) when it has no data for an item, so that value must not be
  // followed as a pointer.
  if (group == nullptr || reinterpret_cast<std::uintptr_t>(group) == static_cast<std::uintptr_t>(-1)) return;
  const bool owner = group->ulank == 'A';
  if (!owner && group->ustat != kStatusJoined) return;
  const RECT place = MarkPlace();
  GetIconPainter().DrawSprite(pc.dc, kRoleMarkSheet, owner ? 0 : 1, place.left, place.top);
}

void CRadarPage::RepaintMark() {
  const RECT mark = MarkPlace();
  InvalidateRect(&mark, true);
}

// Adjusts the mark and the buttons to the new selection without touching current_: the running
// fetch goes on with its old group until Start is called.
void CRadarPage::GroupChanged() {
  RepaintMark();
  const int index = groups_.GetCurSel();
  if (index < 0) {
    show_.Enable(false);
    return;
  }
  const auto* group = reinterpret_cast<const tagSGROUPDATA*>(groups_.GetItemData(index));
  show_.Enable(group != nullptr && group->ustat == kStatusJoined);
  map_.Enable(radar_.HasSelection());
}

void CRadarPage::Start() {
  CGroupBoxManager& groups = host_.Groups();
  // The caption is the state: "中止" means a request was started and has not been answered, so the
  // same button now aborts it. Changing the caption elsewhere changes what the next click does.
  if (show_.GetWindowText() == "中止"_sj) {
    show_.Enable(false);
    groups.StopRequest(kObjectClient, 0);
    // The button stays disabled during the wait, and current_ is put back after it, to the group
    // noted by the last start.
    groups.WaitForWorker(kObjectClient, 120000);
    show_.SetWindowText("表示"_sj);
    show_.Enable(true);
    current_ = backup_;
    return;
  }
  map_.Enable(false);
  backup_ = current_;
  const int index = groups_.GetCurSel();
  if (index < 0) return;
  const auto* group = reinterpret_cast<const tagSGROUPDATA*>(groups_.GetItemData(index));
  if (group == nullptr || reinterpret_cast<std::uintptr_t>(group) == static_cast<std::uintptr_t>(-1)) {
    host_.ShowMessage("選択されたグループの情報を取得できませんでした。"_sj, MB_OK);
    return;
  }
  show_.SetWindowText("中止"_sj);
  // A copy, so that later fetches do not depend on the group window's record, which may be gone
  // once the list is refilled.
  current_ = *group;
  RestartFetchTimer();
  host_.AddLookedAt(current_.gid);
  const bool justCreated = host_.CreatedGroupId() == current_.gid;
  // For a group created a moment ago the first request waits if the radar tab is not showing; the
  // caption goes back to "表示" and the timer, already started, makes the first fetch. The created
  // id is cleared below, so the next start requests at once.
  if (!justCreated || host_.IsRadarTabShowing()) {
    radar_.RequestPositions(current_.gid);
  } else {
    show_.SetWindowText("表示"_sj);
  }
  host_.ClearCreatedGroupId();
}

void CRadarPage::OnTimer(UINT_PTR id) {
  if (id != kRadarFetchTimer) return;
  // An interval accepted in the settings dialog is put into effect here too, and the status line
  // is rewritten to show it.
  if (intervalChanged_) {
    RestartFetchTimer();
    ShowStatus(nullptr);
    intervalChanged_ = false;
  }
  radar_.RequestPositions(current_.gid);
  // From here a click on the button aborts this periodic request, just as it would one begun by
  // Start.
  show_.SetWindowText("中止"_sj);
}

void CRadarPage::OnSearchObject() {
  show_.SetWindowText("表示"_sj);
  // After a failed answer the radar, the store and the status keep the last good data; just the
  // button is released.
  if (!host_.LastAnswerOk()) return;
  CGroupBoxManager& groups = host_.Groups();
  // Clear zeroes the radar's centre, and the radar paints no member while it is zero.
  // SetCentreAndRange further down brings them back.
  radar_.Clear();
  host_.ClearStoredMembers();
  radar_.SetGroupId(current_.gid);

  const std::string user = host_.LoggedInUserId();
  const int total = groups.GetTotalCount(kObjectClient);
  int own = -1;
  tagSGROUPOBJECT record{};
  // The first pass looks for the user's own record and adds it before the others. With the own
  // record at 3, the second pass adds 0, 1, 2, 4 and so on, skipping 3.
  for (int i = 0; i < total && own < 0; ++i) {
    if (groups.GetObjectData(i, &record) == 0 || user != record.uqid) continue;
    own = i;
    radar_.Members().Add(record);
    host_.StoreMember(record);
  }
  radar::Geo picked{};
  // The answer lacks the user, but the publish dialog has a position for him: it goes to the store
  // for the map and is not counted as a radar member.
  if (own < 0 && host_.SelfLocationPublished(&picked)) host_.StoreOwnPosition(picked);
  int count = own >= 0 ? 1 : 0;
  for (int i = 0; i < total; ++i) {
    if (i == own || groups.GetObjectData(i, &record) == 0) continue;
    radar_.Members().Add(record);
    // The other members reach the store when the page is visible; the radar list gets them in both
    // cases.
    if (IsWindowVisible()) host_.StoreMember(record);
    ++count;
  }
  host_.SaveStoreAndRefreshMap();

  const char* unpublished = "自己位置を公開していません"_sj;
  if (count == 0) {
    ShowStatus(" (0人)"_sj);
    bottom_.SetWindowText(unpublished);
    map_.Enable(false);
    // An empty group ends the periodic fetch; a new start is needed to resume it.
    KillFetchTimer();
    settings_->OwnCentre().Enable(false);
    settings_->OwnCentre().SetCheck(BST_UNCHECKED);
    settings_->MapCentre().SetCheck(BST_CHECKED);
    ownCentre = false;
    return;
  }
  if (own >= 0) {
    settings_->OwnCentre().Enable(true);
    bottom_.SetWindowText("");
  } else {
    settings_->OwnCentre().Enable(false);
    settings_->OwnCentre().SetCheck(BST_UNCHECKED);
    settings_->MapCentre().SetCheck(BST_CHECKED);
    // Without an own record SetCentreAndRange would find no one to centre on and leave the zero
    // centre set by Clear, so no member would be painted. The centre is therefore switched to the
    // map, in the dialog's buttons as well as in the value.
    ownCentre = false;
    bottom_.SetWindowText(unpublished);
  }
  // Must follow the adding of the members, since the automatic range is worked out from the list.
  // The radius passed with the automatic range is not used.
  radar_.SetCentreAndRange(ownCentre, automatic, automatic ? 0 : radius);
  radar_.StartBlink();
  ShowStatus(nullptr);
}

void CRadarPage::CentreOnSelected() {
  int lon = 0, lat = 0;
  if (!radar_.GetSelectedPosition(&lon, &lat)) {
    host_.ShowMessage("メンバーが選択されていません。"_sj, MB_OK);
    return;
  }
  host_.CentreMap(radar::Geo{lon, lat});
  // With the radar centred on the map, moving the map shifts the radar's centre, so the positions
  // are fetched again and the range set anew when the answer comes.
  if (!ownCentre) radar_.RequestPositions(current_.gid);
  host_.FocusMainFrame();
}

void CRadarPage::OpenSettings() {
  // The controls are filled before the window appears. Disabling the main frame then makes the
  // dialog act as modal until OnSettingsClosed enables the frame again.
  settings_->Show(intervalMs, ownCentre, automatic, radius);
  settings_->ShowWindow(true);
  settings_->Interval().SetFocus();
  settingsButton_.Enable(false);
  host_.EnableMainFrame(false);
  settings_->Enable(true);
}

void CRadarPage::CloseSettings() {
  if (settings_ == nullptr || !settings_->IsWindowVisible()) return;
  settings_->ShowWindow(false);
  OnSettingsClosed(false);
}

void CRadarPage::OnSettingsClosed(bool accepted) {
  // Undoes OpenSettings for both outcomes, so it comes before the test of accepted; otherwise a
  // cancelled dialog would leave the main frame disabled.
  host_.EnableMainFrame(true);
  settingsButton_.Enable(true);
  host_.RaiseGroupWindow();
  SetFocus();
  if (!accepted) return;
  intervalChanged_ = true;
  ownCentre = settings_->OwnCentre().GetCheck() == BST_CHECKED;
  automatic = settings_->Automatic().GetCheckState() == 1;
  // With the automatic range the last radius is kept, so it is offered again when the dialog is
  // next opened.
  if (!automatic) radius = settings_->RadiusMetres();
  // OnOK has limited the minutes to 1 to 120, so the product is at most 7200000 and fits an int.
  intervalMs = settings_->IntervalMinutes() * 60000;
  if (current_.gid[0] != '\0') {
    ShowStatus(nullptr);
    RestartFetchTimer();
    radar_.SetCentreAndRange(ownCentre, automatic, automatic ? 0 : radius);
  } else {
    status_.ShowWindow(false);
    status2_.ShowWindow(false);
  }
}

bool CRadarPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.hwnd == groups_.Handle()) {
    // Up or down on the closed list opens it and is swallowed, so the first press does not change
    // the group. Any other key closes an open list and is then handled as usual.
    if ((msg.wParam == VK_UP || msg.wParam == VK_DOWN) && !groups_.GetDroppedState()) {
      groups_.ShowDropDown(true);
      return true;
    }
    if (msg.wParam != VK_UP && msg.wParam != VK_DOWN && groups_.GetDroppedState()) groups_.ShowDropDown(false);
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CRadarPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == rid::kGroups) {
    if (code == CBN_SELCHANGE) GroupChanged();
    return true;
  }
  if (code == BN_CLICKED) {
    if (id == rid::kShow) {
      Start();
      return true;
    }
    if (id == rid::kMap) {
      CentreOnSelected();
      return true;
    }
    if (id == rid::kSettings) {
      OpenSettings();
      return true;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

CRadarSettingDlg::CRadarSettingDlg(HWND parent, CRadarPage& page) : CSkinDlg(kRadarSettingTemplate, parent), page_(page) {
  RegisterRadarTemplates();
  BindControl(rid::kCentreBox, &centreBox_);
  BindControl(rid::kAreaBox, &areaBox_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
  BindControl(rid::kIntervalLabel, &intervalLabel_);
  BindControl(rid::kOwnCentre, &ownCentre_);
  BindControl(rid::kMapCentre, &mapCentre_);
  BindControl(rid::kInterval, &interval_);
  BindControl(rid::kRadius, &radius_);
  BindControl(rid::kAutomatic, &automatic_);
  BindControl(rid::kByRadius, &byRadius_);
}

CRadarSettingDlg::~CRadarSettingDlg() { Destroy(); }

bool CRadarSettingDlg::OnInitDialog() {
  // The interval is typed in half-width digits, so the input method is turned off for this field.
  plat::ctl::SetInputMethodOnFocus(interval_.Handle(), false);
  interval_.LimitText(kIntervalChars);
  for (const char* item : {"1分"_sj, "5分"_sj, "10分"_sj, "30分"_sj}) interval_.AddString(item);
  for (const char* item : {"50m", "100m", "500m", "1km", "10km", "50km"}) radius_.AddString(item);
  // Both are owner-drawn buttons, for which Windows keeps no radio group, so each is told about
  // the other.
  automatic_.SetPartner(0, &byRadius_);
  byRadius_.SetPartner(0, &automatic_);
  automatic_.FitTemplateRow();
  byRadius_.FitTemplateRow();
  return true;
}

void CRadarSettingDlg::Show(int intervalMs, bool ownCentre, bool automatic, double radius) {
  const int minutes = intervalMs / 60000;
  int found = -1;
  // 300000 ms is 5 minutes and selects "5分". An interval of 7 minutes matches no entry, so the
  // selection is removed and "7" is put in as typed text.
  for (int i = 0; i < interval_.GetCount(); ++i)
    if (LeadingNumber(interval_.GetLBText(i)) == minutes) found = i;
  if (found >= 0) {
    interval_.SetCurSel(found);
  } else {
    interval_.SetCurSel(-1);
    interval_.SetWindowText(std::to_string(minutes));
  }
  for (int i = 0; i < radius_.GetCount(); ++i)
    if (RadiusOf(radius_.GetLBText(i)) == radius) radius_.SetCurSel(i);
  ownCentre_.SetCheck(ownCentre ? BST_CHECKED : BST_UNCHECKED);
  mapCentre_.SetCheck(ownCentre ? BST_UNCHECKED : BST_CHECKED);
  (automatic ? automatic_ : byRadius_).SetCheckState(1);
  // Read after the radio button has been set above, so the radius list is open to use just when
  // the range goes by radius.
  radius_.Enable(byRadius_.GetCheckState() == 1);
}

int CRadarSettingDlg::IntervalMinutes() { return static_cast<int>(LeadingNumber(interval_.GetWindowText())); }

double CRadarSettingDlg::RadiusMetres() { return RadiusOf(radius_.GetWindowText()); }

// Checks the fields from top to bottom and stops at the first failure: a message, the focus on the
// field, and the dialog stays open. Nothing reaches the page until all checks have passed.
void CRadarSettingDlg::OnOK() {
  const std::string interval = interval_.GetWindowText();
  const auto fail = [&](const std::string& text, plat::ctl::Control& field) {
    page_.Message(text);
    field.SetFocus();
  };
  if (interval.empty()) return fail("更新間隔(分単位)を指定してください。"_sj, interval_);
  // An entry picked from the list, such as "10分", is not all digits but has a selection, so it
  // passes; typed text has none and must be digits.
  if (!AllDigits(interval) && interval_.GetCurSel() < 0)
    return fail("更新間隔(分単位)を半角数値で入力してください。"_sj, interval_);
  const long minutes = LeadingNumber(interval);
  if (minutes == 0 || minutes > kMaxIntervalMinutes) {
    // The refused number is selected: what is typed next replaces it.
    fail("更新間隔は、1 から 120 の間で設定してください。"_sj, interval_);
    interval_.SetEditSel(0, -1);
    return;
  }
  // The radius is checked when it will be used; with the automatic range it is ignored.
  if (automatic_.GetCheckState() != 1) {
    const std::string radius = radius_.GetWindowText();
    if (radius.empty()) return fail("半径(m単位)を指定してください。"_sj, radius_);
    if (!AllDigits(radius) && radius_.GetCurSel() < 0)
      return fail("半径(m単位)を半角数値で入力してください。"_sj, radius_);
    if (RadiusOf(radius) < kMinRadius) return fail("半径は50m以上で指定してください。"_sj, radius_);
  }
  // Hidden, not destroyed: OnSettingsClosed reads the values from these controls right after.
  ShowWindow(false);
  page_.OnSettingsClosed(true);
}

void CRadarSettingDlg::OnCancel() {
  ShowWindow(false);
  page_.OnSettingsClosed(false);
}

LRESULT CRadarSettingDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    // Sent when a radio button changes; the radius list follows the choice between automatic range
    // and radius.
    radius_.Enable(byRadius_.GetCheckState() == 1);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;

void RegisterPage() {
  // The page fills the group window's tab control below its tabs (about
  // 136 x 206 units): the label wide enough for its text, the group mark
  // (a 32 x 16 picture) between it and the group choice, the radar window
  // (200 pixels square) centred on its place.
  DialogTemplate t = plat::dlg::ChildTemplate(136, 206);
  // The two places, for the mark and the radar, lack the visible style: they are never seen and
  // just supply the positions that MarkPlace and OnInitDialog read.
  t.items = {
      Item("Static", rid::kGroupLabel, "グループ"_sj, kVisible, 4, 6, 38, 10),
      Item("Static", rid::kMarkPlace, "", 0, 42, 6, 22, 11),
      Item("ComboBox", rid::kGroups, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 65, 4, 68, 80),
      Item("Static", rid::kStatus, "", kVisible, 4, 21, 129, 9),
      Item("Static", rid::kStatus2, "", kVisible, 4, 31, 129, 9),
      Item("Static", rid::kRadarPlace, "", 0, 2, 42, 133, 134),
      Item("Static", rid::kBottom, "", kVisible, 4, 178, 129, 9),
      Item("Button", rid::kShow, "表示"_sj, kSkinButton, 4, 190, 41, 14),
      Item("Button", rid::kSettings, "設定"_sj, kSkinButton, 48, 190, 41, 14),
      Item("Button", rid::kMap, "地図"_sj, kSkinButton, 92, 190, 41, 14),
  };
  plat::dlg::RegisterDialogTemplate(kRadarPageTemplate, t);
}

void RegisterSettings() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 150;
  t.cy = 130;
  // The interval is a drop-down that also takes typed text, which is why OnOK tests for digits;
  // the radius is a pure list.
  t.items = {
      Item("Static", rid::kIntervalLabel, "レーダーの更新間隔"_sj, kVisible, 6, 7, 88, 10),
      Item("ComboBox", rid::kInterval, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 96, 5, 50, 60),
      Item("Button", rid::kCentreBox, "中心位置"_sj, kVisible | BS_GROUPBOX, 4, 22, 142, 28),
      Item("Button", rid::kOwnCentre, "自己位置"_sj, kVisible | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 34, 60, 10),
      Item("Button", rid::kMapCentre, "地図の中心"_sj, kVisible | BS_AUTORADIOBUTTON, 76, 34, 64, 10),
      Item("Button", rid::kAreaBox, "表示領域"_sj, kVisible | BS_GROUPBOX, 4, 54, 142, 48),
      Item("Button", rid::kAutomatic, "自動(全員表示)"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 10, 66, 80, 10),
      Item("Button", rid::kByRadius, "半径指定"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 10, 82, 50, 10),
      Item("ComboBox", rid::kRadius, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 64, 80, 76, 60),
      Item("Button", IDOK, "OK", kSkinButton, 46, 110, 48, 14),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kSkinButton, 98, 110, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kRadarSettingTemplate, t);
}

}  // namespace

void RegisterRadarTemplates() {
  // Both dialog constructors call this, so the flag keeps the second call from registering the
  // templates again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPage();
    RegisterSettings();
  });
}
