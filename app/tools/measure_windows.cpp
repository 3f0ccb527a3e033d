// The measuring bar and the measuring panel.
#include <cstdlib>

#include "app/common/registered_messages.h"
#include "app/tools/tool_windows.h"
#include "platform/controls/control.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace tool_ids;

namespace {

// Plain numbers, because the chosen item's text is converted straight to the speed.
constexpr const char* kSpeeds[] = {"1",  "2",  "3",  "4",  "5",  "10", "15", "20", "25",
                                   "30", "40", "50", "60", "70", "80", "90", "100", "200"};
constexpr int kFirstColumnWidth = 40;

// Moves without resizing: a window of 300 by 40 placed at (100, 50) gives the rectangle 100, 50,
// 400, 90.
RECT AtSize(const plat::Window& w, POINT at) {
  const RECT r = w.GetWindowRect();
  return RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)};
}

}  // namespace

// The bar.

CMeasureBar::CMeasureBar(CMeasurePanel& measure, HWND parent, HWND mainFrame)
    : CSkinDlg(kMeasureBarTemplate, parent), measure_(measure), mainFrame_(mainFrame) {}

CMeasureBar::~CMeasureBar() {
  // Unlinks the panel first, so that it does not go on calling a bar that is gone.
  SetPanelWindow(nullptr);
  Destroy();
}

// Keeps the link two-way: the old panel is told to drop the bar before the new one is given it.
// Each window's destructor calls this with null, so either may go first.
void CMeasureBar::SetPanelWindow(CMeasurePanelWindow* panel) {
  if (panelWindow_ != nullptr) panelWindow_->SetBar(nullptr);
  panelWindow_ = panel;
  if (panelWindow_ != nullptr) panelWindow_->SetBar(this);
}

bool CMeasureBar::Create(POINT at) {
  RegisterToolTemplates();
  BindControl(kBarText, &text_);
  BindControl(kBarTime, &time_);
  BindControl(kDetail, &detail_);
  BindControl(kBarClear, &clear_);
  BindControl(kModeButton, &mode_);
  BindControl(IDCANCEL, &close_);
  if (!CSkinDlg::Create()) return false;
  Move(AtSize(*this, at));
  Show(true);
  // Has to follow creation, since WriteState does nothing until the text label has a window.
  WriteState();
  return true;
}

void CMeasureBar::WriteState() {
  // The panel's WriteBoth may call this while the bar has no window.
  if (text_.Handle() == 0) return;
  text_.SetWindowText(measure_.BarText());
  time_.SetWindowText(measure_.TimeText());
  time_.ShowWindow(measure_.IsTimeTextShown());
  // With a time text the two labels stand one above the other around the
  // middle; without, the result is centred.
  const RECT client = GetClientRect();
  const RECT t = plat::ctl::GetWindowRect(text_.Handle());
  const int h = t.bottom - t.top;
  // MoveWindow needs client coordinates, while the label's rectangle was read in screen
  // coordinates.
  const POINT tl = ScreenToClient(POINT{t.left, t.top});
  const int width = t.right - t.left;
  // In a client area 60 high with labels of 16, the result takes 14 to 30 and the time 30 to 46; a
  // result alone takes 22 to 38.
  if (measure_.IsTimeTextShown()) {
    text_.MoveWindow(RECT{tl.x, client.bottom / 2 - h, tl.x + width, client.bottom / 2});
    time_.MoveWindow(RECT{tl.x, client.bottom / 2, tl.x + width, client.bottom / 2 + h});
  } else {
    text_.MoveWindow(RECT{tl.x, (client.bottom - h) / 2, tl.x + width, (client.bottom - h) / 2 + h});
  }
  clear_.Enable(measure_.IsClearEnabled());
  mode_.SetWindowText(measure_.ModeCaption());
  // The caption follows the panel's actual visibility, so this must run after the panel is shown
  // or hidden.
  const bool detailShown = panelWindow_ != nullptr && panelWindow_->Handle() != 0 && panelWindow_->IsWindowVisible();
  detail_.SetWindowText(detailShown ? "閉じる"_sj : "詳細"_sj);
  Invalidate(true);
}

bool CMeasureBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  switch (LoWord(wParam)) {
    case kDetail:
      // The panel is only hidden or shown, never destroyed here, so its controls keep their
      // contents.
      if (panelWindow_ != nullptr && panelWindow_->Handle() != 0)
        panelWindow_->ShowWindow(!panelWindow_->IsWindowVisible());
      break;
    case kBarClear: measure_.ClearPoints(); break;
    case kModeButton: measure_.ToggleMode(); break;
    case IDCANCEL:
      // Closing is left to the main frame. This case returns at once, skipping the refresh and the
      // focus change below.
      plat::PostMessage(mainFrame_, VornNetForPC_CloseWindow, 8, 0);
      return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
  // Clearing and changing the mode affect what both windows show, and toggling the panel changes
  // the bar's button caption, so both are rewritten before the focus moves.
  WriteState();
  if (panelWindow_ != nullptr) panelWindow_->WriteState();
  if (onFocusMain) onFocusMain();
  return true;
}

// The panel.

CMeasurePanelWindow::CMeasurePanelWindow(CMeasurePanel& measure, HWND parent)
    : CSkinDlg(kMeasurePanelTemplate, parent), measure_(measure) {}

CMeasurePanelWindow::~CMeasurePanelWindow() {
  // Done while this object still exists, because the bar's SetPanelWindow calls back into this
  // panel to undo the link.
  if (bar_ != nullptr) bar_->SetPanelWindow(nullptr);
  Destroy();
}

// Units and speed are chosen here, but the bar shows the result formed with them, so it has to be
// rewritten too.
void CMeasurePanelWindow::WriteBoth() {
  WriteState();
  if (bar_ != nullptr) bar_->WriteState();
}

// An id other than the first three gives the hours button.
CSkinRadioButton& CMeasurePanelWindow::Radio(int id) {
  switch (id) {
    case kMetres: return metres_;
    case kKilometres: return kilometres_;
    case kMinutes: return minutes_;
    default: return hours_;
  }
}

// Unlike the bar's Create, this does not write the state itself; OnInitDialog does.
bool CMeasurePanelWindow::Create(POINT at) {
  RegisterToolTemplates();
  BindControl(kUnitLabel, &unit_);
  BindControl(kSpeed, &speed_);
  BindControl(kSectionList, &list_);
  BindControl(kMetres, &metres_);
  BindControl(kKilometres, &kilometres_);
  BindControl(kMinutes, &minutes_);
  BindControl(kHours, &hours_);
  if (!CSkinDlg::Create()) return false;
  Move(AtSize(*this, at));
  Show(true);
  return true;
}

bool CMeasurePanelWindow::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(speed_.Handle(), false);
  // Two separate pairs, so that choosing a distance unit leaves the time unit alone.
  metres_.SetPartner(0, &kilometres_);
  kilometres_.SetPartner(0, &metres_);
  minutes_.SetPartner(0, &hours_);
  hours_.SetPartner(0, &minutes_);
  for (const char* s : kSpeeds) speed_.AddString(s);
  WriteState();
  return false;
}

void CMeasurePanelWindow::WriteState() {
  if (list_.Handle() == 0) return;
  // Setting texts and check marks can send the same notifications as the user's actions. The
  // handlers below ignore them while this flag is set; otherwise writing the state could change
  // it.
  writing_ = true;
  const bool area = measure_.GetMode() == CMeasurePanel::kArea;
  unit_.SetWindowText(measure_.UnitLabel());
  // The same two buttons serve both modes: unit 0 is metres or square metres, unit 1 kilometres or
  // square kilometres.
  metres_.SetWindowText(area ? "㎡"_sj : "m");
  kilometres_.SetWindowText(area ? "k㎡"_sj : "km");
  metres_.SetCheckState(measure_.DistanceUnit() == 0 ? 1 : 0);
  kilometres_.SetCheckState(measure_.DistanceUnit() == 0 ? 0 : 1);
  minutes_.SetCheckState(measure_.TimeUnit() == 0 ? 1 : 0);
  hours_.SetCheckState(measure_.TimeUnit() == 0 ? 0 : 1);
  // The time and speed rows belong to distances only.
  for (const int id : {kTimeLabel, kMinutes, kHours, kSpeedLabel, kSpeed, kSpeedUnit}) {
    if (plat::ctl::Control* c = GetDlgItemControl(id)) c->ShowWindow(!area);
  }
  // Written only when different, so that typing plain digits does not reset the caret at each key.
  // Typing 6a does differ from the stored 6 and is corrected.
  if (speed_.GetWindowText() != measure_.SpeedText()) speed_.SetWindowText(measure_.SpeedText());
  // Columns: the first as wide as its header, the distance the rest (split
  // with the time in distance mode).
  const std::vector<std::string>& columns = measure_.Columns();
  // Columns are rebuilt only when their number or a title differs, as after a mode change; the
  // rows are refilled on each call.
  bool same = list_.GetColumnCount() == static_cast<int>(columns.size());
  for (int c = 0; same && c < list_.GetColumnCount(); ++c) same = list_.GetColumnTitle(c) == columns[c];
  if (!same) {
    while (list_.GetColumnCount() > 0) list_.DeleteColumn(0);
    // With a client width of 300 the rest is 240: two columns get 40 and 240, three get 40, 120
    // and 120.
    const int rest = list_.GetClientRect().right - kFirstColumnWidth - 20;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int width = c == 0 ? kFirstColumnWidth : columns.size() == 3 ? rest / 2 : rest;
      list_.InsertColumn(static_cast<int>(c), columns[c], LVCFMT_LEFT, width);
    }
  }
  list_.DeleteAllItems();
  for (const std::vector<std::string>& row : measure_.Rows()) {
    // The first cell is the item itself and the others are its subitems, placed by the index the
    // insertion returned.
    const int item = list_.InsertItem(-1, row.empty() ? std::string() : row[0]);
    for (std::size_t c = 1; c < row.size(); ++c) list_.SetItemText(item, static_cast<int>(c), row[c]);
  }
  // While points are being added the newest section is kept in view; once finished, the list goes
  // back to the first.
  if (list_.GetItemCount() > 0) list_.EnsureVisible(measure_.IsActive() ? list_.GetItemCount() - 1 : 0);
  writing_ = false;
}

void CMeasurePanelWindow::FocusSpeed() {
  if (speed_.Handle() != 0) speed_.SetFocus();
}

bool CMeasurePanelWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LoWord(wParam) != kSpeed) return CSkinDlg::OnCommand(wParam, lParam);
  // This is WriteState's own change coming back, not the user's.
  if (writing_) return true;
  switch (HiWord(wParam)) {
    case CBN_SELCHANGE:
      // A negative index means that no item is selected.
      if (speed_.GetCurSel() >= 0) measure_.ChooseSpeed(std::atoi(speed_.GetLBText(speed_.GetCurSel()).c_str()));
      break;
    case CBN_EDITCHANGE:
      // Anything but digits is dropped at once.
      measure_.TypeSpeed(speed_.GetWindowText());
      break;
    case CBN_KILLFOCUS: measure_.LeaveSpeed(); break;
    // Other notifications of the combo change nothing, so the refresh below is skipped.
    default: return true;
  }
  WriteBoth();
  return true;
}

bool CMeasurePanelWindow::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The key goes to the edit field inside the combo, hence the test for being within it. Returning
  // true stops the dialog from handling Enter as well.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && speed_.Handle() != 0 &&
      plat::ctl::IsWithin(msg.hwnd, speed_.Handle()) && !writing_) {
    measure_.LeaveSpeed();
    WriteBoth();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CMeasurePanelWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    if (!writing_) {
      // Kilometres follow from metres being unchecked. For the time, both buttons are looked at,
      // and with neither checked the current unit is kept.
      const int distance = metres_.GetCheckState() != 0 ? 0 : 1;
      const int time = minutes_.GetCheckState() != 0 ? 0 : hours_.GetCheckState() != 0 ? 1 : measure_.TimeUnit();
      measure_.SetUnits(distance, time);
      WriteBoth();
    }
    return 0;
  }
  // Enter may also arrive as the IDOK command instead of a key message. With the focus elsewhere
  // the command goes on to the base class.
  if (msg == WM_COMMAND && LoWord(wParam) == IDOK && plat::ctl::IsWithin(plat::GetFocus(), speed_.Handle())) {
    // Enter in the speed field: as leaving it.
    measure_.LeaveSpeed();
    WriteBoth();
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
