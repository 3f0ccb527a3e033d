/*
 * Links the controls of a folding pane to the CRouteConditions object that the search page owns,
 * and edits the map's route points through a list. User input enters at WindowProc, which writes
 * to the conditions or calls a handler; the Show, Enable and Update methods then bring the
 * controls back in line with that state. The point list is rebuilt from page_.RoutePoints() after
 * an edit, and its rows hold raw pointers into pointItems_, so rows and records must be replaced
 * together. Several methods return early while the pane has no window.
 */
#include "app/route/route_condition_page.h"

#include "app/mapif/route_map.h"
#include "app/route/route_host.h"
#include "app/route/route_search_page.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_templates.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using route_flags::Mode;

CRouteConditionPage::CRouteConditionPage(HWND parent, CRouteSearchPage& page, CRouteHost& host)
    : CFoldingPane(kRouteConditionTemplate, parent), page_(page), host_(host) {}

// The bindings come before CFoldingPane::Create because OnInitDialog already works with the bound
// controls.
bool CRouteConditionPage::Create(const RECT& rect) {
  RegisterRouteTemplates();
  using namespace route_ids;
  BindControl(kFold, &fold_);
  BindControl(kCondCaption, &caption_);
  BindControl(kCar, &car_);
  BindControl(kWalk, &walk_);
  BindControl(kSmartIc, &smartIc_);
  BindControl(kTraffic, &traffic_);
  BindControl(kTrafficNow, &trafficNow_);
  BindControl(kTrafficFuture, &trafficFuture_);
  BindControl(kReEdit, &reEdit_);
  BindControl(kUp, &up_);
  BindControl(kDown, &down_);
  BindControl(kDelete, &delete_);
  BindControl(kReverse, &reverse_);
  BindControl(kVehicle, &vehicle_);
  BindControl(kPriority, &priority_);
  BindControl(kPointList, &points_);
  BindControl(kDate, &date_);
  BindControl(kTime, &time_);
  if (!CFoldingPane::Create()) return false;
  const RECT r = GetWindowRect();
  // Only the left and top of rect count; the size stays the pane's own. A pane 300 by 200 placed
  // at (10, 40) ends at (310, 240).
  Move(RECT{rect.left, rect.top, rect.left + (r.right - r.left), rect.top + (r.bottom - r.top)});
  return true;
}

bool CRouteConditionPage::OnInitDialog() {
  CFoldingPane::OnInitDialog();
  MeasureAndFold(fold_, caption_);
  // The row index is stored as the vehicle choice and becomes the bit 0x100 << index in the
  // settings word, so the order of these texts must not change.
  for (const char* text : {"軽自動車"_sj, "普通車"_sj, "中型車"_sj, "大型車"_sj, "特大車"_sj}) vehicle_.AddString(text);
  // The pickers' own range; the chosen time keeps to now + 30 minutes ..
  // one year on. The input method stays closed in them.
  for (plat::ctl::DateTimePicker* picker : {&date_, &time_})
    picker->SetRange(plat::LocalTime{1970, 1, 2, 0, 0, 0}, plat::LocalTime{2038, 1, 18, 0, 0, 0});
  time_.SetFormat("HH:mm");
  plat::ctl::SetInputMethodOnFocus({date_.Handle(), time_.Handle()}, false);
  ShowConditions();
  FreePointItems();
  return true;
}

void CRouteConditionPage::ShowChosenTime() {
  if (Handle() == 0) return;
  const plat::LocalTime chosen = LocalTimeFromSerial(page_.Conditions().chosen);
  date_.SetTime(chosen);
  time_.SetTime(chosen);
}

// Replaces just the date part: with the 10th at 14:30 chosen, picking the 12th gives the 12th at
// 14:30. SetChosenTime may pull the result into the range, so both pickers are written again, not
// just the one used.
void CRouteConditionPage::OnDatePicked(const plat::LocalTime& date) {
  CRouteConditions& c = page_.Conditions();
  plat::LocalTime t = LocalTimeFromSerial(c.chosen);
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  c.SetChosenTime(t);
  ShowChosenTime();
}

void CRouteConditionPage::OnTimePicked(const plat::LocalTime& time) {
  CRouteConditions& c = page_.Conditions();
  plat::LocalTime t = LocalTimeFromSerial(c.chosen);
  t.hour = time.hour;
  t.minute = time.minute;
  c.SetChosenTime(t);
  ShowChosenTime();
}

void CRouteConditionPage::EnableDateControls(bool enable) {
  if (Handle() == 0) return;
  date_.Enable(enable);
  time_.Enable(enable);
}

// Measures with UnfoldedBottom, so the answer does not depend on whether the pane is folded at the
// moment.
void CRouteConditionPage::ToggleFold(int how) {
  if (Handle() == 0) return;
  CRouteSimPage* sim = page_.SimPane();
  const int mapBottom = plat::ctl::GetWindowRect(host_.Map().GetSafeHwnd()).bottom;
  const int below = page_.ClientHeight() + (sim != nullptr ? sim->ClientHeight() : 0);
  // Positive overflow is the number of pixels missing. With an unfolded bottom of 700, panes of
  // 180 below and a map bottom of 900, there is room as long as kRoomMargin is at most 20.
  const int overflow = UnfoldedBottom() + below + kRoomMargin - mapBottom;
  const bool room = overflow <= 0;
  if (how == 1 && room) return;
  // An unfolded pane, or any nonzero how that gets this far, ends folded; only a folded pane with
  // how 0 goes on to try unfolding.
  if (!IsFolded() || how != 0) {
    SetFolded(true);
  } else if (room || FoldForRoom(overflow, {sim, &page_})) {
    SetFolded(false);
  } else {
    return;
  }
  // The clock has moved on since the time was chosen, so it may now lie before the earliest
  // allowed minute.
  page_.Conditions().GetChosenTime(nullptr, true);
  ShowChosenTime();
}

// Row numbers are the priority values of route_flags, whose meaning differs by mode: 1 is toll
// roads first for a car but avoiding stairs on foot. Texts and conversions must keep the same
// order.
void CRouteConditionPage::FillChoices() {
  static const char* const kCar[] = {"推奨ルート"_sj, "有料優先"_sj, "一般優先"_sj, "直進"_sj};
  static const char* const kWalk[] = {"推奨ルート"_sj, "階段を使わない道優先"_sj, "屋根のある道優先"_sj};
  priority_.ResetContent();
  const CRouteConditions& c = page_.Conditions();
  if (c.mode == Mode::Car) {
    for (const char* text : kCar) priority_.AddString(text);
  } else {
    // The same values that WalkPriorityToPsc gives for rows 0, 1 and 2.
    static const int kData[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) priority_.SetItemData(priority_.AddString(kWalk[i]), kData[i]);
  }
}

void CRouteConditionPage::ShowConditions() {
  if (Handle() == 0) return;
  const CRouteConditions& c = page_.Conditions();
  // The list must be refilled for the current mode before SetCurSel, since refilling empties it
  // and the index belongs to that mode's texts.
  FillChoices();
  priority_.SetCurSel(c.priority);
  vehicle_.SetCurSel(c.vehicle);
  car_.SetCheck(c.mode == Mode::Car ? 1 : 0);
  walk_.SetCheck(c.mode == Mode::Walk ? 1 : 0);
  smartIc_.SetCheck(c.smartIc ? 1 : 0);
  traffic_.SetCheck(c.traffic ? 1 : 0);
  trafficNow_.SetCheck(c.predicted ? 0 : 1);
  trafficFuture_.SetCheck(c.predicted ? 1 : 0);
  if (!c.walkOffered) {
    walk_.Enable(false);
    walk_.Show(false);
    car_.Enable(false);
  }
  ShowChosenTime();
  EnableControls(host_.OnlineFlag() == 1 && !page_.IsSearching() && !page_.IsSimulating());
}

// The conditions narrow each other: traffic needs car mode, now or future needs traffic, and the
// pickers need the future choice too. On foot just the priority list and, if walking is offered,
// the mode radios can be enabled.
void CRouteConditionPage::EnableControls(bool enable) {
  if (Handle() == 0) return;
  const CRouteConditions& c = page_.Conditions();
  const bool car = c.mode == Mode::Car;
  priority_.Enable(enable);
  car_.Enable(enable && c.walkOffered);
  walk_.Enable(enable && c.walkOffered);
  vehicle_.Enable(enable && car);
  traffic_.Enable(enable && car);
  trafficNow_.Enable(enable && car && c.traffic);
  trafficFuture_.Enable(enable && car && c.traffic);
  EnableDateControls(enable && car && c.traffic && c.predicted);
  smartIc_.Enable(enable && car);
}

void CRouteConditionPage::FreePointItems() {
  // The rows go before the records they point at.
  if (points_.Handle() != 0) points_.ResetItems();
  pointItems_.clear();
}

// Rebuilds rows and records from scratch, so the old selection, count and scroll position are read
// before FreePointItems clears them.
bool CRouteConditionPage::UpdatePointList(bool keepSelection) {
  if (Handle() == 0) return false;
  const std::vector<tagSROUTEPOINT> rubber = page_.RoutePoints();
  const int n = static_cast<int>(rubber.size());
  const int oldSel = points_.GetCurSel(), oldCount = points_.GetCount(), oldTop = points_.GetTopIndex();
  FreePointItems();
  // Labels 1 and 2 belong to start and goal, so via points count from 3: four points are labelled
  // 1, 3, 4, 2. A single point is the start, because i == 0 is tested first.
  int via = 3;
  for (int i = 0; i < n; ++i) {
    RouteGuideItem item;
    item.lon = rubber[static_cast<std::size_t>(i)].lon;
    item.lat = rubber[static_cast<std::size_t>(i)].lat;
    item.icon = "2019";
    if (i == 0) {
      item.title = "開始地点"_sj;
      item.genre = "1";
    } else if (i == n - 1) {
      item.title = "目的地点"_sj;
      item.genre = "2";
    } else {
      item.title = "経由地点"_sj;
      item.genre = std::to_string(via++);
    }
    // Each record has its own allocation, so the pointer given to the row stays valid when the
    // vector grows.
    pointItems_.push_back(std::make_unique<tagSMYBOXDATA>(GuideRecord(item)));
    const int row = points_.AddString(item.title);
    if (row >= 0) points_.SetItemData(row, reinterpret_cast<std::uintptr_t>(pointItems_.back().get()));
  }
  if (keepSelection) {
    // One point more than before selects the new last row. One point fewer, or no earlier
    // selection, restores just the scroll position, and an equal count restores the selection as
    // well.
    if (n == oldCount + 1) {
      points_.SetCurSel(n - 1);
    } else if (oldSel < 0 || n == oldCount - 1) {
      points_.SetTopIndex(oldTop);
    } else {
      points_.SetCurSel(oldSel);
      points_.SetTopIndex(oldTop);
    }
  }
  page_.UpdateControls();
  return n > 0;
}

// Re-edit and the editing buttons exclude each other: the first needs a route, the others need
// none. With three points and no route, row 0 allows Down, row 1 both directions and row 2 Up.
void CRouteConditionPage::UpdateButtons(bool routePresent, int n, bool simulating) {
  if (Handle() == 0) return;
  points_.Enable(!simulating);
  const bool any = !simulating && host_.OnlineFlag() == 1 && (page_.IsPointEntry() || routePresent);
  reEdit_.Enable(any && routePresent);
  const bool edit = any && !routePresent;
  reverse_.Enable(edit && n > 1);
  const int sel = points_.GetCurSel();
  delete_.Enable(edit && sel >= 0 && n >= 1);
  up_.Enable(edit && sel > 0 && n > 1);
  down_.Enable(edit && sel >= 0 && sel < n - 1 && n > 1);
}

// Choosing the current mode again does nothing, so a repeated click keeps the route.
void CRouteConditionPage::OnModeChosen(Mode mode) {
  CRouteConditions& c = page_.Conditions();
  if (mode == c.mode) return;
  // Re-editing happens while the conditions still hold the old mode; a switch made by the program
  // skips it and keeps its route.
  if (userChange_) {
    if (page_.IsRoutePresent()) page_.ReEdit();
  } else {
    userChange_ = true;
  }
  page_.SetListMode(mode == Mode::Car ? 1 : 2);
  c.SwitchMode(mode, true);
  // The priority list and the enabled controls depend on the mode, so they are refreshed after
  // SwitchMode has changed it.
  ShowConditions();
  userChange_ = true;
  if (onModeSwitched) onModeSwitched(mode == Mode::Car ? 1 : 2);
}

void CRouteConditionPage::OnListButton(int id) {
  using namespace route_ids;
  CRouteMap& map = host_.Map();
  const int sel = points_.GetCurSel();
  // Row to select after the edit; -1 leaves none selected, as after deleting or reversing.
  int after = -1;
  if (id == kReEdit) {
    page_.ReEdit();
    UpdatePointList(true);
    return;
  }
  if (id == kReverse) {
    map.ClearRouteFile();
    map.SwitchRoutePoints(1, 0x00FFFF);
    map.UpdateMap(-1, -1, -1.0, -1.0);
  } else if (sel < 0) {
    return;
  } else if (id == kDelete) {
    map.DelRubberPoint(sel);
  } else if (id == kUp && sel > 0) {
    map.ReplaceRubberPoint(sel, sel - 1);
    after = sel - 1;
  } else if (id == kDown) {
    map.ReplaceRubberPoint(sel, sel + 1);
    after = sel + 1;
  } else {
    return;
  }
  UpdatePointList(true);
  page_.ResumePointEntry();
  // Overrides the selection UpdatePointList restored, so a moved point stays selected: Up on row 2
  // ends on row 1. UpdateButtons reads this selection and therefore comes after it.
  points_.SetCurSel(after);
  UpdateButtons(page_.IsRoutePresent(), page_.PointCount(), false);
  // The list keeps the keys, also when no point is chosen any more (the
  // button pressed may just have been disabled).
  if (points_.IsVisible()) points_.SetFocus();
}

LRESULT CRouteConditionPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    using namespace route_ids;
    const int id = LoWord(wParam), code = HiWord(wParam);
    CRouteConditions& c = page_.Conditions();
    switch (id) {
      case kCar:
      case kWalk:
        if (code == BN_CLICKED) OnModeChosen(id == kCar ? Mode::Car : Mode::Walk);
        return 0;
      case kPriority:
      case kVehicle:
        if (code == CBN_SELCHANGE) {
          // Both lists are read whichever one changed, because OnChoiceChanged builds the car word
          // from the two together.
          c.priority = priority_.GetCurSel();
          c.vehicle = vehicle_.GetCurSel();
          c.OnChoiceChanged();
        }
        return 0;
      case kSmartIc: c.smartIc = smartIc_.GetCheck() == 1; return 0;
      case kTraffic:
        if (host_.OnlineFlag() == 0) {
          host_.ShowMessageBox("渋滞情報を付加した検索を行うには、オンラインモードにして下さい。"_sj, MB_OK);
          // The tick is taken back before it is read below, so offline the traffic option ends up
          // off.
          traffic_.SetCheck(0);
        }
        c.traffic = traffic_.GetCheck() == 1;
        EnableControls(true);
        return 0;
      case kTrafficNow:
      case kTrafficFuture:
        c.predicted = trafficFuture_.GetCheck() == 1;
        if (c.traffic && c.predicted) {
          // A time chosen earlier may have fallen out of the range by now, so it is pulled in
          // before the pickers are enabled.
          c.GetChosenTime(nullptr, true);
          ShowChosenTime();
        }
        EnableDateControls(c.traffic && c.predicted);
        return 0;
      case kReEdit:
      case kUp:
      case kDown:
      case kDelete:
      case kReverse:
        if (code == BN_CLICKED) OnListButton(id);
        return 0;
      case kFold:
        if (code == BN_CLICKED) ToggleFold(0);
        return 0;
      case kPointList:
        if (code == LBN_SELCHANGE) UpdateButtons(page_.IsRoutePresent(), page_.PointCount(), false);
        if (code == LBN_DBLCLK) {
          const tagSMYBOXDATA* p = points_.RowRecord(points_.GetCurSel());
          // A record at (0, 0) is ignored silently; one with just one positive coordinate, such as
          // (5, 0), brings up the message instead of moving the map.
          if (p != nullptr && (p->lon != 0 || p->lat != 0)) {
            if (p->lon > 0 && p->lat > 0) {
              host_.Map().UpdateMap(p->lon, p->lat, -1.0, -1.0);
              host_.Map().SetFocus();
            } else {
              host_.ShowMessageBox("選択されたデータには、経緯度情報がありません。"_sj, MB_OK);
            }
          }
        }
        return 0;
      default: break;
    }
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(hdr->idFrom);
    if (hdr->code == DTN_DATETIMECHANGE && (id == route_ids::kDate || id == route_ids::kTime)) {
      const plat::LocalTime picked = reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st;
      if (id == route_ids::kDate)
        OnDatePicked(picked);
      else
        OnTimePicked(picked);
      return 0;
    }
  }
  return CFoldingPane::WindowProc(msg, wParam, lParam);
}
