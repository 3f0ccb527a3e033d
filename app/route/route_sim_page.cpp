/*
 * Moves a simulated position along the route held by the search page, and keeps the speed and the
 * two display checks that steer the movement. Play, pause, stop and the jumps between guidance
 * entries act on sim_ and playState_, while a one-second timer carries the position on between
 * them. Guidance entries, conditions and the presence of a route are read from the search page;
 * the map's exec mode, the guide pop-up and the palette's summary are updated from here. A running
 * simulation has to be stopped while the window still exists.
 */
#include "app/route/route_sim_page.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/common/setting_info.h"
#include "app/mapif/route_map.h"
#include "app/route/route_flags.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_guide_popup.h"
#include "app/route/route_host.h"
#include "app/route/route_palette.h"
#include "app/route/route_search_page.h"
#include "platform/controls/control.h"
#include "platform/controls/input_method.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using namespace route_sim_ids;

namespace {

// The bit of the map's exec mode that Start sets and StopSimulation clears.
constexpr std::int32_t kExecSimulating = 0x80;

// The template is registered once per process, however many panes are created. Create calls this
// first, because the base class builds the window from the template of this id.
void RegisterSimTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    constexpr std::uint32_t v = WS_VISIBLE;
    plat::dlg::DialogTemplate t = plat::dlg::ChildTemplate(172, 70);
    t.items = {
        // The frame first: the controls lie over it.
        Item("Button", kFrame, "", v | BS_GROUPBOX, 4, 13, 164, 54),
        Item("Button", kFold, "▲"_sj, v | WS_TABSTOP, 158, 1, 13, 11),
        Item("Static", kCaption, " ルートシミュレーション設定"_sj, v, 0, 1, 157, 11),
        Item("Button", kPrevious, "｜＜"_sj, v | WS_DISABLED | WS_TABSTOP, 10, 18, 34, 12),
        Item("Button", kStop, "■"_sj, v | WS_TABSTOP, 48, 18, 34, 12),
        Item("Button", kPlay, "＞ 再生"_sj, v | WS_TABSTOP, 86, 18, 38, 12),
        Item("Button", kNext, "＞｜"_sj, v | WS_DISABLED | WS_TABSTOP, 128, 18, 34, 12),
        Item("Button", kCrossings, "交差点表示する"_sj, v | BS_AUTOCHECKBOX | WS_TABSTOP, 8, 34, 78, 10),
        Item("Button", kGuidance, "誘導情報表示する"_sj, v | BS_AUTOCHECKBOX | WS_TABSTOP, 88, 34, 78, 10),
        Item("Static", kSpeedLabel, "ｼﾐｭﾚｰｼｮﾝ時速:"_sj, v, 8, 50, 56, 10),
        Item("ComboBox", kSpeed, "", v | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 66, 48, 40, 80),
        Item("Static", kUnit, "km"_sj, v, 110, 50, 30, 10),
    };
    plat::dlg::RegisterDialogTemplate(kRouteSimTemplate, t);
  });
}

// Empty text counts as no number, so OnSpeedLeft replaces it just as it replaces letters.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CRouteSimPage::CRouteSimPage(HWND parent, CRouteSearchPage& search, CRoutePalette& palette, CSettingInfo& settings,
                             CRouteHost& host)
    : CFoldingPane(kRouteSimTemplate, parent), search_(search), palette_(palette), settings_(settings), host_(host) {
  sim_.showMessage = [this](std::string_view text) { host_.ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); };
}

// The stop comes before Destroy because StopSimulation does nothing once the handle is gone. It
// also calls into the search page, the palette and the host, so these must outlive this pane.
CRouteSimPage::~CRouteSimPage() {
  if (Handle() != 0) {
    if (IsRunning()) StopSimulation();
    Destroy();
  }
}

// The controls are bound before the window is created, since OnInitDialog already works with them.
// Only the left top corner of rect counts: with a window of 300 by 20, a rect at (10, 400) gives
// (10, 400, 310, 420).
bool CRouteSimPage::Create(const RECT& rect) {
  RegisterSimTemplate();
  BindControl(kFold, &fold_);
  BindControl(kCaption, &caption_);
  BindControl(kPrevious, &previous_);
  BindControl(kStop, &stop_);
  BindControl(kPlay, &play_);
  BindControl(kNext, &next_);
  BindControl(kCrossings, &crossings_);
  BindControl(kGuidance, &guidance_);
  BindControl(kSpeedLabel, &speedLabel_);
  BindControl(kSpeed, &speed_);
  BindControl(kUnit, &unit_);
  BindControl(kFrame, &frame_);
  if (!CFoldingPane::Create()) return false;
  const RECT r = GetWindowRect();
  Move(RECT{rect.left, rect.top, rect.left + (r.right - r.left), rect.top + (r.bottom - r.top)});
  return true;
}

// Links both ways: the simulation gets the pop-up, and the pop-up gets the address of sim_, which
// is valid only as long as this pane lives.
void CRouteSimPage::SetPopup(CRouteGuidePopup* popup) {
  popup_ = popup;
  sim_.SetPopup(popup);
  if (popup != nullptr) popup->SetSimulation(&sim_);
}

bool CRouteSimPage::OnInitDialog() {
  CFoldingPane::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(speed_.Handle(), false);
  sim_.Attach(&host_.Map(), popup_);
  MeasureAndFold(fold_, caption_);
  const auto flag = static_cast<std::uint32_t>(settings_.Registry().Values().searchRouteFlag);
  crossings_.SetCheck((flag & route_flags::kIntersectionView) != 0 ? 1 : 0);
  guidance_.SetCheck((flag & route_flags::kGuidanceView) != 0 ? 1 : 0);
  // The search page holds copies of both checks because it saves them with the conditions; they
  // have to match the boxes from the start.
  search_.intersectionView = crossings_.GetCheck() == 1;
  search_.guidanceView = guidance_.GetCheck() == 1;
  TakeDistances();
  // Walking is taken only when the ini file allows it and the walk bit stands alone; with both
  // mode bits set, or neither, the pane opens for cars.
  const bool walk = settings_.AppIni().Values().pedestrianFlag != 0 && (flag & route_flags::kModeWalk) != 0 &&
                    (flag & route_flags::kModeCar) == 0;
  // Not a switch: the box is still empty, and its text must not be stored as the other mode's
  // speed.
  FillSpeedList(walk ? 2 : 1, false);
  unit_.SetWindowText("km/h");
  EnableButtons(false);
  return false;
}

// Read again at the start and on timer steps, so that changed settings reach a running simulation.
void CRouteSimPage::TakeDistances() {
  crossDistance_ = settings_.Contents().crossDistance;
  jctDistance_ = settings_.Contents().jctDistance;
}

int CRouteSimPage::Mode() const { return search_.Conditions().mode == route_flags::Mode::Walk ? 2 : 1; }

// Returns -1 for no speed, which FillSpeedList shows as a single blank; the blank read back gives
// -1 again, so an unset speed survives a mode switch.
int CRouteSimPage::SpeedNumber() const {
  const std::string text = speed_.GetWindowText();
  if (text.empty() || text == " ") return -1;
  return std::atoi(text.c_str());
}

// On a switch, the number on display belongs to the mode being left and is stored there before the
// new list is filled. With "60" shown, a switch to walking sets carSpeed to 60, lists 1 to 10 and
// shows walkSpeed. Without switching the list is not emptied, so that call is meant for a fresh
// box.
void CRouteSimPage::FillSpeedList(int mode, bool switching) {
  if (Handle() == 0) return;
  // Read before ResetContent, which can take the text away.
  const int shown = SpeedNumber();
  CRouteConditions& c = search_.Conditions();
  const auto text = [](int speed) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", speed);
    return speed == -1 ? std::string(" ") : std::string(buf);
  };
  if (mode == 1) {
    if (switching) {
      c.walkSpeed = shown;
      speed_.ResetContent();
    }
    for (int s : {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 200}) speed_.AddString(text(s));
    speed_.SetWindowText(text(c.carSpeed));
    // Back in car mode the checks are set from the saved flags, not from their last state on
    // screen.
    const auto flag = static_cast<std::uint32_t>(settings_.Registry().Values().searchRouteFlag);
    crossings_.SetCheck((flag & route_flags::kIntersectionView) != 0 ? 1 : 0);
    guidance_.SetCheck((flag & route_flags::kGuidanceView) != 0 ? 1 : 0);
    crossings_.Enable(true);
    guidance_.Enable(true);
  } else {
    if (switching) {
      c.carSpeed = shown;
      speed_.ResetContent();
    }
    for (int s = 1; s <= 10; ++s) speed_.AddString(text(s));
    speed_.SetWindowText(text(c.walkSpeed));
    crossings_.Enable(false);
    guidance_.Enable(false);
  }
  UpdateFindMode();
}

// Without a route nothing can be pressed; with a route at rest only play can. During a run the
// play caption is left alone, because OnPlay chooses it by playing or paused.
void CRouteSimPage::EnableButtons(bool routeShown) {
  if (Handle() == 0) return;
  if (!routeShown) {
    previous_.Enable(false);
    stop_.Enable(false);
    play_.Enable(false);
    play_.SetWindowText("＞ 再生"_sj);
  } else if (IsRunning()) {
    previous_.Enable(true);
    stop_.Enable(true);
    play_.Enable(true);
  } else {
    previous_.Enable(false);
    stop_.Enable(false);
    play_.Enable(true);
    play_.SetWindowText("＞ 再生"_sj);
  }
  next_.Enable(routeShown && IsRunning());
}

// Changes one bit and keeps the rest: mode 0x05 with bit 0x80 becomes 0x85 when on, and 0x05 again
// when off.
void CRouteSimPage::SetExecBit(std::int32_t bit, bool on) {
  CRouteMap& map = host_.Map();
  const CRouteMap::L mode = map.GetExecMode();
  map.SetExecMode(on ? (mode | bit) : (mode & ~bit));
}

// Crossings count 1 and guidance 2, so both checks give 3 and 0 means that nothing is to be shown.
void CRouteSimPage::UpdateFindMode() {
  sim_.findMode = (crossings_.GetCheck() == 1 ? 1 : 0) | (guidance_.GetCheck() == 1 ? 2 : 0);
}

// ---------------------------------------------------------------- running

bool CRouteSimPage::Start() {
  if (!search_.IsRoutePresent()) return false;
  SetExecBit(kExecSimulating, true);
  sim_.speed = std::atoi(speed_.GetWindowText().c_str());
  sim_.periodMs = 1000;
  TakeDistances();
  sim_.crossDistance = crossDistance_;
  sim_.jctDistance = jctDistance_;
  UpdateFindMode();
  const auto& items = search_.GuideItems();
  if (items.empty()) return false;
  // The run begins at the selected guidance entry, or at the first when none is selected. The last
  // entry is refused since no way is left from it: of five entries, index 3 starts and index 4
  // does not. A list of one entry therefore never starts.
  int index = search_.SelectedGuideIndex();
  if (index < 0) index = 0;
  if (index >= static_cast<int>(items.size()) - 1) return false;  // the goal
  if (!sim_.Start(items[static_cast<std::size_t>(index)].distance)) return false;
  search_.UpdateControls();
  StoreSpeedAndSummary();
  if (timer_ != 0) KillTimer(kStepTimer);
  // timer_ stays 0 when no timer could be set, so a nonzero value means that there is one to kill.
  timer_ = SetTimer(kStepTimer, static_cast<unsigned>(sim_.periodMs)) ? kStepTimer : 0;
  return true;
}

// Returns 0 without a window, else 1. The simulation is stopped before the controls are refreshed,
// because EnableButtons decides by IsRunning. playState_ is not touched here; OnStopButton and
// OnNext set it themselves afterwards.
int CRouteSimPage::StopSimulation() {
  if (Handle() == 0) return 0;
  CRouteMap& map = host_.Map();
  if ((map.GetExecMode() & kExecSimulating) != 0) SetExecBit(kExecSimulating, false);
  sim_.Stop();
  if (popup_ != nullptr && popup_->Handle() != 0) popup_->Invalidate();
  if (timer_ != 0) {
    KillTimer(kStepTimer);
    timer_ = 0;
  }
  map.UpdateMap(-1, -1, -1.0, -1.0);
  search_.UpdateControls();
  EnableButtons(search_.IsRoutePresent());
  StoreSpeedAndSummary();
  return 1;
}

void CRouteSimPage::OnStepTimer() {
  // A jump has already put sim_.distance on an entry. This tick only shows that position;
  // advancing as well would carry it past the entry.
  if (stepPending_) {
    stepPending_ = false;
    sim_.Step();
    return;
  }
  // The speed text is read at every step, so a new speed applies at once
  // (an empty text moves nothing).
  const int kmh = playState_ == kPaused ? 0 : std::atoi(speed_.GetWindowText().c_str());
  TakeDistances();
  sim_.crossDistance = crossDistance_;
  sim_.jctDistance = jctDistance_;
  UpdateFindMode();
  if (sim_.Advance(kmh) == CRouteSimulation::kGoal) {
    // Stopped before the message, so that the timer is gone while the box waits for the user and
    // no further step runs behind it.
    StopSimulation();
    host_.ShowMessageBox("シミュレーションを終了しました。"_sj, MB_OK | MB_ICONINFORMATION);
    BackToStart();
  }
  StoreSpeedAndSummary();
}

void CRouteSimPage::OnTimer(UINT_PTR id) {
  if (id == kStepTimer) OnStepTimer();
}

// A pause only removes the timer; sim_ keeps its distance, so play goes on from the same place.
// When Start refuses, caption and state stay as they were.
void CRouteSimPage::OnPlay() {
  if (IsRunning() && playState_ == kPlaying) {
    playState_ = kPaused;
    play_.SetWindowText("＞ 再生"_sj);
    if (timer_ != 0) KillTimer(kStepTimer);
    timer_ = 0;
  } else if (IsRunning() && playState_ == kPaused) {
    playState_ = kPlaying;
    play_.SetWindowText("∥"_sj);
    if (timer_ == 0) timer_ = SetTimer(kStepTimer, static_cast<unsigned>(sim_.periodMs)) ? kStepTimer : 0;
  } else if (!IsRunning() && Start()) {
    play_.SetWindowText("∥"_sj);
    playState_ = kPlaying;
  }
}

void CRouteSimPage::OnStopButton() {
  if (!IsRunning()) return;
  StopSimulation();
  playState_ = kStopped;
  // Selecting the first entry also makes the next play begin there, since Start goes by the
  // selection.
  BackToStart();
  play_.SetWindowText("＞ 再生"_sj);
}

// Jumps to the nearest entry strictly before the present distance, so repeated presses keep going
// back. With entries at 0, 500 and 1200, a position of 800 goes to 500, then to 0. When no entry
// lies before it, the map returns to the first one.
void CRouteSimPage::OnPrevious() {
  stepPending_ = true;
  const auto& items = search_.GuideItems();
  const int now = static_cast<int>(sim_.distance);
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (items[static_cast<std::size_t>(i)].distance < now) {
      sim_.distance = items[static_cast<std::size_t>(i)].distance;
      // No timer runs during a pause, so the step is made here at once instead of being left to
      // the next tick.
      if (playState_ == kPaused) {
        stepPending_ = false;
        sim_.Step();
      }
      return;
    }
  }
  if (BackToStart()) {
    sim_.distance = 0;
    stepPending_ = false;
    sim_.Step();
  }
}

// Jumps to the first entry strictly ahead, leaving out the last one, the goal. With entries at 0,
// 500 and 1200, a position of 300 goes to 500, while 800 finds nothing and ends the simulation at
// the goal.
void CRouteSimPage::OnNext() {
  stepPending_ = true;
  const auto& items = search_.GuideItems();
  const int now = static_cast<int>(sim_.distance);
  for (int i = 0; i + 1 < static_cast<int>(items.size()); ++i) {
    if (items[static_cast<std::size_t>(i)].distance > now) {
      sim_.distance = items[static_cast<std::size_t>(i)].distance;
      if (playState_ == kPaused) {
        stepPending_ = false;
        sim_.Step();
      }
      return;
    }
  }
  // Cleared because no jump took place; left set, it would make the first tick of the next run a
  // mere redisplay.
  stepPending_ = false;
  StopSimulation();
  playState_ = kStopped;
  if (MoveToGoal()) {
    host_.ShowMessageBox("シミュレーションを終了しました。"_sj, MB_OK | MB_ICONINFORMATION);
    if (BackToStart()) play_.SetWindowText("＞ 再生"_sj);
  }
}

// The entry is selected even when it has no position (longitude or latitude not above 0); the map
// then stays where it is and the result is false.
bool CRouteSimPage::CentreOnGuide(int index) {
  const auto& items = search_.GuideItems();
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  search_.SelectGuideIndex(index);
  const RouteGuideItem& item = items[static_cast<std::size_t>(index)];
  if (item.lon <= 0 || item.lat <= 0) return false;
  host_.Map().UpdateMap(item.lon, item.lat, -1.0, -1.0);
  return true;
}

bool CRouteSimPage::BackToStart() { return CentreOnGuide(0); }

// An empty list gives index -1, which CentreOnGuide refuses.
bool CRouteSimPage::MoveToGoal() { return CentreOnGuide(static_cast<int>(search_.GuideItems().size()) - 1); }

// Does nothing without points or a shown route, or during a search; the handlers of the speed box
// therefore store the speed themselves first.
void CRouteSimPage::StoreSpeedAndSummary() {
  if (search_.PointCount() <= 0 || !search_.IsRoutePresent() || search_.IsSearching()) return;
  const int speed = SpeedNumber();
  CRouteConditions& c = search_.Conditions();
  (Mode() == 1 ? c.carSpeed : c.walkSpeed) = speed;
  palette_.UpdateSummary(3, true);
}

// ---------------------------------------------------------------- controls

void CRouteSimPage::OnCheck(int id) {
  const bool crossing = id == kCrossings;
  plat::ctl::Button& box = crossing ? crossings_ : guidance_;
  SetExecBit(crossing ? route_flags::kExecIntersection : route_flags::kExecGuidance, box.GetCheck() == 1);
  host_.Map().UpdateMap(-1, -1, -1.0, -1.0);
  UpdateFindMode();
  search_.intersectionView = crossings_.GetCheck() == 1;
  search_.guidanceView = guidance_.GetCheck() == 1;
  if (popup_ != nullptr && popup_->Handle() != 0) {
    // The pop-up's repaint is carried out now, before ShowGuidePoint is called on it below.
    if (!crossing) {
      popup_->Invalidate();
      plat::Application::ProcessPendingEvents();
    }
    // The pop-up is hidden only when both checks are off: clearing crossings with guidance still
    // ticked leaves findMode at 2 and the pop-up in use.
    if (sim_.findMode != 0) {
      popup_->ShowGuidePoint(-1, 0);
    } else {
      popup_->ShowGuidePoint(0, 0);
      if (popup_->IsWindowVisible()) popup_->ShowWindow(false);
    }
  }
  // Comes last, after both check values have been handed to the search page, since these are what
  // it saves.
  search_.SaveConditions();
}

// Keeps the first three digits and drops everything else: "1a2b34" becomes "123". The text is
// written back only when it changed, so an edit notice caused by that write finds nothing more to
// correct. An empty box stores -1.
void CRouteSimPage::OnSpeedEdited() {
  const std::string text = speed_.GetWindowText();
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9' && digits.size() < 3) digits += c;  // at most 3 digits
  if (digits != text) speed_.SetWindowText(digits);
  const int speed = digits.empty() ? -1 : std::atoi(digits.c_str());
  CRouteConditions& c = search_.Conditions();
  (Mode() == 1 ? c.carSpeed : c.walkSpeed) = speed;
  StoreSpeedAndSummary();
}

// The speed comes from the list entry, because at CBN_SELCHANGE the edit part can still hold the
// old text. For the same reason StoreSpeedAndSummary, which reads that text, is not used here.
void CRouteSimPage::OnSpeedChosen() {
  const int index = speed_.GetCurSel();
  if (index < 0) return;
  const int speed = std::atoi(speed_.GetLBText(index).c_str());
  CRouteConditions& c = search_.Conditions();
  (Mode() == 1 ? c.carSpeed : c.walkSpeed) = speed;
  if (search_.IsSearching()) return;
  // Summary type: 0 without a shown route, 3 while the simulation runs, 1 for a route at rest.
  const int type = search_.PointCount() <= 0 || !search_.IsRoutePresent() ? 0 : (IsRunning() ? 3 : 1);
  palette_.UpdateSummary(type, true);
}

// An empty or zero speed would leave a running simulation standing still, so it becomes 1 when the
// user leaves the box. At rest such a text is allowed to stay.
void CRouteSimPage::OnSpeedLeft() {
  if (!IsRunning()) return;
  const std::string text = speed_.GetWindowText();
  if (!AllDigits(text) || std::atoi(text.c_str()) == 0) speed_.SetWindowText("1");
}

// ---------------------------------------------------------------- folding

void CRouteSimPage::ToggleFold(int mode) {
  if (Handle() == 0) return;
  const int mapBottom = plat::ctl::GetWindowRect(host_.Map().GetSafeHwnd()).bottom;
  // How many pixels the unfolded pane would reach past the map: a bottom of 700 with a margin of,
  // say, 8 over a map ending at 690 gives 18. Zero or less means that it fits.
  const int overflow = UnfoldedBottom() + kRoomMargin - mapBottom;
  const bool room = overflow <= 0;
  if (mode == 1 && room) return;
  // Any nonzero mode that gets here folds; only a folded pane with mode 0 goes on to unfold.
  if (!IsFolded() || mode != 0) {
    SetFolded(true);
    return;
  }
  // Without room, the search and conditions panes are asked to give up the missing height; if they
  // cannot, this pane stays folded.
  if (!room && !FoldForRoom(overflow, {&search_, search_.ConditionPane()})) return;
  SetFolded(false);
}

// Compares the height the pane would have unfolded, so it acts even if the pane is folded now.
// This pane gives way first and unconditionally.
void CRouteSimPage::CollapseToFit(int bottom) {
  if (Handle() == 0) return;
  if (UnfoldedBottom() <= bottom) return;
  ToggleFold(-1);
  // The panes above fold only when they have no room of their own.
  search_.ToggleFold(1);
  if (search_.ConditionPane() != nullptr) search_.ConditionPane()->ToggleFold(1);
}

LRESULT CRouteSimPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    const int id = LoWord(wParam), code = HiWord(wParam);
    switch (id) {
      case kFold: if (code == BN_CLICKED) ToggleFold(0); return 0;
      case kPlay: if (code == BN_CLICKED) OnPlay(); return 0;
      case kStop: if (code == BN_CLICKED) OnStopButton(); return 0;
      case kPrevious: if (code == BN_CLICKED) OnPrevious(); return 0;
      case kNext: if (code == BN_CLICKED) OnNext(); return 0;
      case kCrossings:
      case kGuidance: if (code == BN_CLICKED) OnCheck(id); return 0;
      case kSpeed:
        if (code == CBN_EDITCHANGE) OnSpeedEdited();
        if (code == CBN_SELCHANGE) OnSpeedChosen();
        if (code == CBN_KILLFOCUS) OnSpeedLeft();
        return 0;
      default: break;
    }
  }
  // The timer is removed while the window it belongs to still exists, before the base class
  // handles the message.
  if (msg == WM_DESTROY && timer_ != 0) {
    KillTimer(kStepTimer);
    timer_ = 0;
  }
  return CFoldingPane::WindowProc(msg, wParam, lParam);
}
