/*
 * Runs three traffic dialogs: fetching by a chosen time, the status of the statistics, and the
 * display options. Each one binds its controls to members, turns user input into calls on a shared
 * host, and leaves fetching, storing positions and the traffic mode to that host. The time dialog
 * sends each change of time through one clamp that also refreshes its controls. The options dialog
 * remembers the last applied word and compares the boxes with it. Templates must be registered
 * before a window is created, so each Create does that first.
 */
#include "app/tools/vics_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/route/route_conditions.h"
#include "app/tools/vics_fetch.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"

using namespace plat::literals;
using namespace vics_ids;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;
constexpr int kNoId = -1;
constexpr std::int64_t kMinute = 60, kYearDays = 365;
// The position in this array is the index into boxes_. SetOptions and GetOptions use fixed indices
// (0 to 5 for classes and levels, 7 for events), so reordering it would mix up the options.
constexpr int kBoxIds[8] = {kExpressway, kUrban, kGeneral, kCongested, kCrowded, kSmooth, kEmphasis, kEvents};

DialogTemplate PopupTemplate(int cx, int cy, bool caption) {
  DialogTemplate t;
  t.style = WS_POPUP | (caption ? WS_CAPTION | WS_SYSMENU : 0u);
  t.cx = cx;
  t.cy = cy;
  return t;
}

void RegisterTimeDialog() {
  // The pickers are wide enough for their longest values; the slider marks
  // every half-hour, the whole hours longer.
  DialogTemplate t = PopupTemplate(220, 112, true);
  // The old date label has no visible style and stays hidden unless shown by code. The five scale
  // labels use consecutive ids from kScale0.
  t.items = {
      Item("Static", kInstruction, "取得する日時を指定して下さい。"_sj, kVisible, 6, 6, 208, 9),
      Item("Button", kGroup, "", kVisible | BS_GROUPBOX, 4, 18, 212, 70),
      Item("Static", kDateLabel, "取得日時："_sj, kVisible, 8, 30, 44, 9),
      Item("Static", kHiddenDate, "日付指定"_sj, 0, 10, 30, 40, 9),
      Item("SysDateTimePick32", kDate, "", kVisible | WS_TABSTOP | DTS_SHORTDATEFORMAT, 52, 28, 72, 12),
      Item("SysDateTimePick32", kTime, "", kVisible | WS_TABSTOP | DTS_TIMEFORMAT, 126, 28, 46, 12),
      Item("Button", kPrevious, "＜"_sj, kPush, 176, 28, 16, 12),
      Item("Button", kNext, "＞"_sj, kPush, 194, 28, 16, 12),
      Item("msctls_trackbar32", kSlider, "", kVisible | WS_TABSTOP | TBS_AUTOTICKS, 10, 46, 200, 20),
      Item("Static", kScale0, "0", kVisible, 14, 68, 10, 9),
      Item("Static", kScale0 + 1, "6", kVisible, 61, 68, 10, 9),
      Item("Static", kScale0 + 2, "12", kVisible, 106, 68, 12, 9),
      Item("Static", kScale0 + 3, "18", kVisible, 153, 68, 12, 9),
      Item("Static", kScale0 + 4, "24", kVisible, 198, 68, 12, 9),
      Item("Button", kFetch, "情報取得"_sj, kPush, 106, 94, 52, 14),
      Item("Button", IDCANCEL, "閉じる"_sj, kPush, 162, 94, 52, 14),
  };
  plat::dlg::RegisterDialogTemplate(kTimeTemplate, t);
}

void RegisterStatDialog() {
  DialogTemplate t = PopupTemplate(140, 62, false);
  // This dialog has no caption, so it gets a border here and is moved by dragging its client area.
  t.style |= WS_BORDER;
  // The empty texts, including the fetch button's caption, are filled in by SetStatus.
  t.items = {
      Item("Static", kHeading, "", kVisible, 6, 4, 110, 9),
      Item("Button", kSmallClose, "X", kPush, 124, 2, 12, 11),
      Item("Static", kDataTime, "", kVisible, 10, 16, 126, 9),
      Item("Static", kSource, "", kVisible, 6, 28, 130, 9),
      Item("Button", kStatFetch, "", kPush, 30, 44, 50, 14),
      Item("Button", kStatClose, "閉じる"_sj, kPush, 84, 44, 50, 14),
  };
  plat::dlg::RegisterDialogTemplate(kStatTemplate, t);
}

void RegisterDispDialog() {
  DialogTemplate t = PopupTemplate(196, 96, true);
  t.items = {
      Item("Static", kRoadLabel, "道路："_sj, kVisible, 6, 8, 26, 9),
      Item("Button", kExpressway, "高速道路"_sj, kCheck, 34, 7, 46, 10),
      Item("Button", kUrban, "都市高速道路"_sj, kCheck, 82, 7, 62, 10),
      Item("Button", kGeneral, "一般道路"_sj, kCheck, 146, 7, 46, 10),
      Item("Static", kLevelLabel, "渋滞："_sj, kVisible, 6, 24, 26, 9),
      Item("Button", kCongested, "渋滞"_sj, kCheck, 34, 23, 36, 10),
      Item("Button", kCrowded, "混雑"_sj, kCheck, 82, 23, 36, 10),
      Item("Button", kSmooth, "順調"_sj, kCheck, 146, 23, 36, 10),
      Item("Button", kEmphasis, "渋滞区間を強調表示する。"_sj, kCheck, 6, 40, 150, 10),
      Item("Button", kEvents, "事象・規制を表示する。"_sj, kCheck, 6, 54, 150, 10),
      Item("Button", kUpdate, "更新"_sj, kPush, 84, 76, 52, 14),
      Item("Button", IDCANCEL, "閉じる"_sj, kPush, 140, 76, 52, 14),
  };
  plat::dlg::RegisterDialogTemplate(kDispTemplate, t);
}

// The position when a window of that size placed there overlaps the work
// area, else 0,0.
POINT OnWorkArea(POINT at, VicsDlgSize size) {
  const RECT work = plat::ctl::GetWorkArea(at);
  // One shared pixel column and row is enough, but touching edges is not: with the work area
  // starting at 0, a dialog 300 wide is kept at x = -299 and sent to 0,0 at x = -300.
  const bool overlaps = at.x < work.right && at.x + size.cx > work.left && at.y < work.bottom && at.y + size.cy > work.top;
  return overlaps ? at : POINT{0, 0};
}

// Top-level dialogs are moved and measured with their frame.
void MoveTo(plat::ctl::Control& w, POINT at) {
  // Only the corner changes; the size is read back from the window, frame included.
  const RECT r = w.WindowRect();
  w.MoveWindow(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
}

VicsDlgSize SizeOf(const plat::ctl::Control& w) {
  const RECT r = w.WindowRect();
  return VicsDlgSize{r.right - r.left, r.bottom - r.top};
}

std::int64_t Serial(int year, int month, int day, int hour, int minute) {
  plat::LocalTime t;
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute;
  return LocalTimeSerial(t);
}

}  // namespace

void RegisterVicsTemplates() {
  // All three dialogs call this from Create, whichever comes first; the registration runs once.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterTimeDialog();
    RegisterStatDialog();
    RegisterDispDialog();
  });
}

// ---- The fetch-by-time dialog ----

CVicsTimeDlg::CVicsTimeDlg(HWND parent, CVicsDialogHost& host) : CSkinDlg(kTimeTemplate, parent), host_(host) {}

// Destroyed here, while the bound control members and this class's overrides still exist; the base
// destructor would run after they are gone.
CVicsTimeDlg::~CVicsTimeDlg() { Destroy(); }

bool CVicsTimeDlg::Create(POINT at) {
  RegisterVicsTemplates();
  // Stored before creation because OnInitDialog already places the dialog by it.
  at_ = at;
  // Bound before creation, since OnInitDialog sets up the slider and the pickers through these
  // members.
  BindControl(kDate, &date_);
  BindControl(kTime, &time_);
  BindControl(kSlider, &slider_);
  BindControl(kPrevious, &previous_);
  BindControl(kNext, &next_);
  BindControl(kFetch, &fetch_);
  BindControl(IDCANCEL, &close_);
  SetSkinStyle(0, "渋滞統計情報閲覧"_sj, 0, 0, nullptr);
  if (!CSkinDlg::Create()) return false;
  // Placed again: a place that equals the template's own looks to the
  // dialog base like none, and it centres such a dialog over its owner.
  MoveTo(*this, OnWorkArea(at_, SizeOf(*this)));
  // The template has no visible style, so the dialog first appears at its final place.
  ShowWindow(true);
  return true;
}

bool CVicsTimeDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  // 48 half hours make a day: 0 is 00:00 and 47 is 23:30.
  slider_.SetRange(0, 47);
  int hour = 0, minute = 0;
  slider_.StepHalfHours(&hour, &minute, 0);  // on the current half-hour
  time_.SetFormat("HH:mm");
  GetTimeRange();
  MoveTo(*this, OnWorkArea(at_, SizeOf(*this)));
  // The dialog opens on the earliest time that can be chosen, and this also moves the slider
  // there.
  ClampAndShow(earliest_);
  return true;
}

void CVicsTimeDlg::GetTimeRange() {
  // Cut to the whole minute, as the pickers show hours and minutes: at 10:07:40 the earliest
  // choice is 10:37:00.
  const std::int64_t now = host_.Now() / kMinute * kMinute;
  earliest_ = now + 30 * kMinute;
  // One year on: the same date a year later (a 29 February becomes 1 March).
  const plat::LocalTime l = LocalTimeFromSerial(now);
  latest_ = Serial(l.year + 1, l.month, l.day, l.hour, l.minute);
  // If the date conversion gives no later time, 365 days are used, so that the range never ends
  // before it starts.
  if (latest_ <= now) latest_ = now + kYearDays * 86400;
}

// The one place that sets chosen_ in this code. It stores the clamped time first, so the choice is
// kept even without a window, and then writes the same time to all three controls so that they
// agree.
void CVicsTimeDlg::ClampAndShow(std::int64_t t) {
  chosen_ = ClampVicsTime(t, earliest_, latest_);
  if (Handle() == 0) return;
  const plat::LocalTime shown = LocalTimeFromSerial(chosen_);
  date_.SetTime(shown);
  time_.SetTime(shown);
  slider_.SetPos(VicsSliderPosition(chosen_));
}

// The date stays and the time of day is replaced. With 10:37 as the earliest time today, a release
// at position 20 (10:00) is clamped to 10:37 and the slider goes back to 21.
void CVicsTimeDlg::OnSliderReleased(int position) { ClampAndShow(VicsSliderTime(chosen_, position)); }

void CVicsTimeDlg::OnTimeChanged(const plat::LocalTime& time) {
  // The range moves with the clock, so it is taken anew before the choice is clamped; the dialog
  // may have been open for a while.
  GetTimeRange();
  const plat::LocalTime l = LocalTimeFromSerial(chosen_);
  // Only hour and minute come from the picker. The date is that of the current choice, whatever
  // date the picker's value carries.
  ClampAndShow(Serial(l.year, l.month, l.day, time.hour, time.minute));
}

void CVicsTimeDlg::OnDateChanged(const plat::LocalTime& date) {
  GetTimeRange();
  int year = date.year;
  if (year < 1970) year = 1971;
  if (year > 2038) year = 2037;
  const plat::LocalTime l = LocalTimeFromSerial(chosen_);
  // The counterpart of OnTimeChanged: the picked date is joined with the chosen hour and minute,
  // so changing the day keeps the time unless the clamp moves it.
  ClampAndShow(Serial(year, date.month, date.day, l.hour, l.minute));
}

// Old files go first, and mode and time are set before the request, so that the request finds the
// new choice in place.
void CVicsTimeDlg::OnFetch() {
  host_.ClearVicsFiles();
  host_.SetTrafficMode(1);
  host_.SetTrafficTime(chosen_);
  host_.RequestVicsInfo();
}

void CVicsTimeDlg::EnableControls(bool enable) {
  if (Handle() == 0) return;
  // The casts give the list a single element type, as the controls are of different classes.
  for (plat::Window* w : {static_cast<plat::Window*>(&previous_), static_cast<plat::Window*>(&next_),
                          static_cast<plat::Window*>(&fetch_), static_cast<plat::Window*>(&close_),
                          static_cast<plat::Window*>(&date_), static_cast<plat::Window*>(&time_),
                          static_cast<plat::Window*>(&slider_)})
    w->Enable(enable);
}

// Saves and closes. Without a window it does nothing, so a second call cannot overwrite the stored
// place. The rectangle has to be read before the window is destroyed.
void CVicsTimeDlg::SavePosition() {
  if (Handle() == 0) return;
  const RECT r = WindowRect();
  host_.SaveTimeDialogPosition(r.left, r.top);
  DestroyWindow();
}

bool CVicsTimeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam), code = HiWord(wParam);
  switch (id) {
    // Other notifications of these buttons are also reported as handled and do not reach the base
    // class.
    case kPrevious: if (code == BN_CLICKED) OnPrevious(); return true;
    case kNext: if (code == BN_CLICKED) OnNext(); return true;
    case kFetch: if (code == BN_CLICKED) OnFetch(); return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CVicsTimeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HSCROLL && static_cast<HWND>(lParam) == slider_.Handle()) {
    // A drag ends on release; clicks and keys end their move at once.
    if (LoWord(wParam) != TB_THUMBTRACK) OnSliderReleased(slider_.GetPos());
    return 0;
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(hdr->idFrom);
    if (hdr->code == DTN_DATETIMECHANGE && (id == kDate || id == kTime)) {
      // A copy, because the handlers write the clamped time back into the pickers while the
      // notification is still being handled.
      const plat::LocalTime picked = reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st;
      if (id == kDate)
        OnDateChanged(picked);
      else
        OnTimeChanged(picked);
      return 0;
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// ---- The statistics dialog ----

CVicsStatDlg::CVicsStatDlg(HWND parent, CVicsDialogHost& host) : CSkinDlg(kStatTemplate, parent), host_(host) {}

CVicsStatDlg::~CVicsStatDlg() { Destroy(); }

// Neither places nor shows the window, unlike the other two dialogs; SetStatus does both once the
// texts are known.
bool CVicsStatDlg::Create() {
  RegisterVicsTemplates();
  BindControl(kHeading, &heading_);
  BindControl(kDataTime, &dataTime_);
  BindControl(kSource, &source_);
  BindControl(kStatFetch, &fetch_);
  BindControl(kStatClose, &close_);
  BindControl(kSmallClose, &smallClose_);
  return CSkinDlg::Create();
}

void CVicsStatDlg::SetStatus(int mode, std::string_view dataTimeText) {
  // The window is made on first use. If that fails, nothing is changed and the next call tries
  // again.
  if (Handle() == 0 && !Create()) return;
  const VicsStatusTexts t = MakeVicsStatusTexts(mode, dataTimeText);
  heading_.SetWindowText(t.heading);
  fetch_.SetWindowText(t.fetchCaption);
  close_.SetWindowText(t.closeCaption);
  source_.SetWindowText(t.source);
  dataTime_.SetWindowText(t.dataTime);
  MoveTo(*this, GetInitialPosition());
  // Shown without taking the keyboard: the map keeps it (the map view
  // gives it the focus after the answer).
  ShowWindowAs(SW_SHOWNOACTIVATE);
}

POINT CVicsStatDlg::GetInitialPosition(VicsDlgSize* size) {
  // Without a window the size counts as 0 by 0, and a default place worked out then takes no
  // account of the dialog's extent.
  const VicsDlgSize own = Handle() != 0 ? SizeOf(*this) : VicsDlgSize{0, 0};
  if (size != nullptr) *size = own;
  POINT p = host_.StatPosition();
  // This pair means that no place has been stored yet. For a map ending at 1000,700, a dialog of
  // 280 by 120 and offsets of 40,30 the place becomes 680,550.
  if (p.x == -1024 && p.y == -1024) {
    const RECT map = host_.MapScreenRect();
    const POINT offsets = host_.StatOffsets();
    // The offsets count inwards from the map's lower-right corner, so that
    // the dialog opens on the map, clear of its scale and zoom bars, and
    // never past the main window's corner; a map smaller than the offsets
    // keeps the dialog's top-left corner on it.
    p = POINT{std::max(map.right - own.cx - offsets.x, map.left), std::max(map.bottom - own.cy - offsets.y, map.top)};
    // Stored at once, so later calls return this place even if the map has moved or changed size
    // since.
    host_.SetStatPosition(p);
  }
  return p;
}

void CVicsStatDlg::EnableControls(bool enable) {
  if (Handle() == 0) return;
  source_.Enable(enable);
  close_.Enable(enable);
  smallClose_.Enable(enable);
}

// Leaves mode and time alone, so it repeats the fetch under the settings the host already has.
void CVicsStatDlg::OnFetch() {
  host_.ClearVicsFiles();
  host_.RequestVicsInfo();
}

void CVicsStatDlg::Close(bool dropFiles) {
  if (dropFiles) host_.ClearVicsFiles();
  // The host offers only a toggle, so it must be tested first; otherwise closing would bring up a
  // hidden ticker.
  if (host_.IsTickerShown()) host_.ToggleTicker();
  // -1 means that no traffic is shown; the options dialog then sends no request on an update.
  host_.SetTrafficMode(-1);
  DestroyWindow();
  host_.FocusMainWindow();
}

bool CVicsStatDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  if (HiWord(wParam) != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  if (id == kStatFetch) {
    OnFetch();
    return true;
  }
  if (id == kStatClose || id == kSmallClose) {
    Close(true);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CVicsStatDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window's own close request (Alt+F4) keeps the control's files; the
  // "X" button, whose id is the cancel id, drops them.
  if (msg == WM_CLOSE) {
    Close(false);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CVicsStatDlg::OnLButtonDown(UINT, POINT p) {
  // The offset of the mouse from the dialog's top-left corner.
  const POINT screen = ClientToScreen(p);
  const RECT r = WindowRect();
  dragging_ = true;
  // With the dialog at 600,400 and a press at 650,410 on the screen the offset is 50,10; a move to
  // 700,430 then puts the corner at 650,420.
  grab_ = POINT{screen.x - r.left, screen.y - r.top};
  // Keeps the mouse messages coming when a fast drag leaves the small window.
  plat::SetCapture(Handle());
}

void CVicsStatDlg::DragTo(POINT client) {
  // Worked out on the screen, because client coordinates shift with the window as it is dragged.
  const POINT screen = ClientToScreen(client);
  MoveTo(*this, POINT{screen.x - grab_.x, screen.y - grab_.y});
}

void CVicsStatDlg::OnMouseMove(UINT, POINT p) {
  if (dragging_) DragTo(p);
}

void CVicsStatDlg::OnLButtonUp(UINT, POINT p) {
  if (!dragging_) return;
  // Follows the mouse to the release point first, so that the stored position is the final one.
  // Positions on the way are not stored.
  DragTo(p);
  dragging_ = false;
  plat::ReleaseCapture();
  const RECT r = WindowRect();
  host_.SetStatPosition(POINT{r.left, r.top});
}

// ---- The display options dialog ----

CVicsDispDlg::CVicsDispDlg(HWND parent, CVicsDialogHost& host) : CSkinDlg(kDispTemplate, parent), host_(host) {}

CVicsDispDlg::~CVicsDispDlg() { Destroy(); }

// An id outside the table yields the first box, so callers must pass one of kBoxIds.
plat::ctl::Button& CVicsDispDlg::Box(int id) {
  for (int i = 0; i < 8; ++i)
    if (kBoxIds[i] == id) return boxes_[i];
  return boxes_[0];
}

bool CVicsDispDlg::Create(POINT at) {
  RegisterVicsTemplates();
  at_ = at;
  for (int i = 0; i < 8; ++i) BindControl(kBoxIds[i], &boxes_[i]);
  BindControl(kUpdate, &update_);
  BindControl(IDCANCEL, &close_);
  SetSkinStyle(0, "渋滞情報表示設定"_sj, 0, 0, nullptr);
  if (!CSkinDlg::Create()) return false;
  MoveTo(*this, OnWorkArea(at_, SizeOf(*this)));  // placed again, as the time dialog
  ShowWindow(true);
  return true;
}

bool CVicsDispDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  MoveTo(*this, OnWorkArea(at_, SizeOf(*this)));
  // The boxes start from what was last applied, not from unsaved ticks of an earlier opening,
  // which is why the update button starts disabled.
  SetOptions(appliedWord_);
  update_.Enable(false);
  Box(kEmphasis).SetCheck(appliedEmphasis_ != 0 ? 1 : 0);
  return true;
}

// The emphasis box is not part of the word and is left as it is; its caller sets it separately.
void CVicsDispDlg::SetOptions(std::int32_t word) {
  const VicsDispBoxes b = VicsDispBoxesOf(word);
  const bool on[] = {b.expressway, b.urban, b.general, b.congested, b.crowded, b.smooth};
  for (int i = 0; i < 6; ++i) boxes_[i].SetCheck(on[i] ? 1 : 0);
  Box(kEvents).SetCheck(b.events ? 1 : 0);
}

// Read by index, since Box is not const. A class ticked without a level adds no class bits to the
// word.
std::int32_t CVicsDispDlg::GetOptions() const {
  VicsDispBoxes b;
  b.expressway = boxes_[0].GetCheck() == 1;
  b.urban = boxes_[1].GetCheck() == 1;
  b.general = boxes_[2].GetCheck() == 1;
  b.congested = boxes_[3].GetCheck() == 1;
  b.crowded = boxes_[4].GetCheck() == 1;
  b.smooth = boxes_[5].GetCheck() == 1;
  b.events = boxes_[7].GetCheck() == 1;
  return VicsDispWord(b);
}

void CVicsDispDlg::OnOptionClicked() {
  const int emphasis = Box(kEmphasis).GetCheck() == 1 ? 1 : 0;
  // Compares the result and not the clicks, so putting a box back to its applied state disables
  // the button again.
  update_.Enable(GetOptions() != appliedWord_ || emphasis != appliedEmphasis_);
}

void CVicsDispDlg::OnUpdate() {
  const std::int32_t word = GetOptions();
  appliedEmphasis_ = Box(kEmphasis).GetCheck() == 1 ? 1 : 0;
  // Passed on even if only the emphasis changed; that alone needs no new data, so the fetch below
  // depends on the word.
  host_.SetVicsDispInfo(word, appliedEmphasis_);
  if (word != appliedWord_) {
    appliedWord_ = word;
    // A changed word needs new data: mode 0 requests it directly, while mode 1 goes through the
    // time fetch. Nothing is fetched in mode -1 or while the main window is hidden.
    const int mode = host_.TrafficMode();
    if (mode != -1 && host_.IsMainWindowVisible()) {
      if (mode == 0) {
        host_.ClearVicsFiles();
        host_.RequestVicsInfo();
      } else if (mode == 1) {
        host_.PressTimeFetch();
      }
    }
  }
  update_.Enable(false);
}

void CVicsDispDlg::EnableControls(bool enable) {
  if (Handle() == 0) return;
  // Off in both directions; after enabling, the next click on a box decides about it in
  // OnOptionClicked.
  update_.Enable(false);
  close_.Enable(enable);
  for (auto& box : boxes_) box.Enable(enable);
}

// Saves the place and closes, by the same rules as in the time dialog.
void CVicsDispDlg::SavePosition() {
  if (Handle() == 0) return;
  const RECT r = WindowRect();
  host_.SaveDispDialogPosition(r.left, r.top);
  DestroyWindow();
}

bool CVicsDispDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  if (HiWord(wParam) == BN_CLICKED) {
    if (id == kUpdate) {
      OnUpdate();
      return true;
    }
    // A click on any of the eight boxes changes only the update button; nothing reaches the host
    // before OnUpdate.
    for (int box : kBoxIds) {
      if (box == id) {
        OnOptionClicked();
        return true;
      }
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

HBRUSH CVicsDispDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  for (const auto& box : boxes_) {
    // The test for 0 keeps a null control from matching a box that has no window yet. Matching
    // boxes get the skin's dialog background and text colour; other controls are left to the base
    // class.
    if (box.Handle() == control && control != 0) {
      const CSkinData& skin = GetAppSkin();
      return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
    }
  }
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}
