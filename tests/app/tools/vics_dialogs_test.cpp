// The three traffic dialogs, driven through their controls with a
// recording host in place of the main frame, the view and the control.
#include "app/tools/vics_dialogs.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "app/route/route_conditions.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_messages.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;
using namespace vics_ids;

namespace {

std::int64_t TimeAt(int year, int month, int day, int hour, int minute) {
  plat::LocalTime t;
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute;
  return LocalTimeSerial(t);
}

class VicsHost : public CVicsDialogHost {
 public:
  int mode = 0;
  std::int64_t time = 0, now = TimeAt(2026, 12, 15, 9, 40);
  std::vector<std::string> calls;
  POINT stat{-1024, -1024};
  POINT savedTime{-5, -5}, savedDisp{-5, -5};
  bool ticker = true, mainVisible = true;
  std::int32_t word = -1, emphasis = -1;

  int TrafficMode() override { return mode; }
  void SetTrafficMode(int m) override { mode = m; }
  void SetTrafficTime(std::int64_t t) override { time = t; }
  int RequestVicsInfo() override {
    calls.push_back("request " + std::to_string(mode));
    return 1;
  }
  void ClearVicsFiles() override { calls.push_back("clear"); }
  void SetVicsDispInfo(std::int32_t w, std::int32_t e) override { word = w, emphasis = e; }
  bool IsTickerShown() override { return ticker; }
  void ToggleTicker() override {
    ticker = !ticker;
    calls.push_back("ticker");
  }
  void FocusMainWindow() override { calls.push_back("focus"); }
  bool IsMainWindowVisible() override { return mainVisible; }
  void PressTimeFetch() override { calls.push_back("press"); }
  void SaveTimeDialogPosition(int x, int y) override { savedTime = POINT{x, y}; }
  void SaveDispDialogPosition(int x, int y) override { savedDisp = POINT{x, y}; }
  POINT StatPosition() override { return stat; }
  void SetStatPosition(POINT p) override { stat = p; }
  RECT MapScreenRect() override { return RECT{100, 50, 900, 650}; }
  POINT StatOffsets() override { return POINT{220, 200}; }
  std::int64_t Now() override { return now; }
};

plat::LocalTime Local(std::int64_t t) { return LocalTimeFromSerial(t); }

// A date or time the user picks, as the picker tells the dialog.
void Pick(CVicsTimeDlg& dlg, plat::ctl::DateTimePicker& picker, const plat::LocalTime& t) {
  NMDATETIMECHANGE nm{};
  nm.nmhdr = NMHDR{picker.Handle(), static_cast<UINT_PTR>(picker.GetDlgCtrlID()), DTN_DATETIMECHANGE};
  nm.st = t;
  dlg.SendMessage(WM_NOTIFY, static_cast<WPARAM>(picker.GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

void Click(plat::ctl::Control& c) {
  c.SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
}

class VicsDialogs : public uitest::UiTest {
 protected:
  VicsHost host_;
};

// Half-hour steps, the slider and the typed date and time, each kept
// inside now + 30 minutes .. now + one year; the fetch asks for that time.
TEST_F(VicsDialogs, TimeDialogStepsAndClampsTheChosenTime) {
  host_.now = TimeAt(2026, 12, 15, 9, 40) + 17;  // seconds are dropped
  CVicsTimeDlg dlg(0, host_);
  ASSERT_TRUE(dlg.Create(POINT{40, 30}));
  EXPECT_EQ(dlg.GetWindowText(), "渋滞統計情報閲覧"_sj);
  EXPECT_EQ(dlg.Earliest(), TimeAt(2026, 12, 15, 10, 10));
  EXPECT_EQ(dlg.Latest(), TimeAt(2027, 12, 15, 9, 40));
  EXPECT_EQ(dlg.Chosen(), dlg.Earliest());
  EXPECT_EQ(dlg.TimePicker().ShownText(), "10:10");
  EXPECT_EQ(dlg.DatePicker().ShownText(), "2026/12/15");
  EXPECT_EQ(dlg.Slider().GetRangeMax(), 47);
  EXPECT_EQ(dlg.Slider().GetPos(), 20);
  // The skinned slider marks every half-hour along its top: a long mark for
  // each inner whole hour and the two ends (from y 0 or 1), a short one for
  // each half hour (from y 3).
  const plat::WindowImage slider = uitest::Render(dlg.Slider().Handle());
  const auto whiteColumnsAt = [&slider](int y) {
    int columns = 0;
    for (int x = 0; x < slider.width; ++x) columns += slider.Pixel(x, y) == RGB(255, 255, 255);
    return columns;
  };
  EXPECT_EQ(whiteColumnsAt(5), 48);
  EXPECT_EQ(whiteColumnsAt(1), 23 + 2);
  // Both pickers take their longest value whole (a short field cuts the
  // minute that "＜" and "＞" change), the time picker with its arrows.
  for (plat::ctl::DateTimePicker* picker : {&dlg.DatePicker(), &dlg.TimePicker()}) {
    const auto* editor = plat::WidgetOf(picker->Handle())->findChild<QDateTimeEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->width(), editor->sizeHint().width()) << picker->ShownText();
  }
  EXPECT_NE(dlg.TimePicker().GetStyle() & DTS_UPDOWN, 0u);

  const struct {
    std::int64_t from;
    bool next;
    std::int64_t to;
  } steps[] = {
      {TimeAt(2026, 12, 16, 10, 10), false, TimeAt(2026, 12, 16, 10, 0)},
      {TimeAt(2026, 12, 16, 10, 10), true, TimeAt(2026, 12, 16, 10, 30)},
      {TimeAt(2026, 12, 16, 10, 30), false, TimeAt(2026, 12, 16, 10, 0)},
      {TimeAt(2026, 12, 16, 10, 30), true, TimeAt(2026, 12, 16, 11, 0)},
      {TimeAt(2026, 12, 15, 10, 10), false, TimeAt(2026, 12, 15, 10, 10)},  // before the earliest: clamped
      {TimeAt(2027, 12, 15, 9, 40), true, TimeAt(2027, 12, 15, 9, 40)},     // after the latest: clamped
  };
  for (const auto& s : steps) {
    dlg.ClampAndShow(s.from);
    Click(s.next ? *static_cast<plat::ctl::Control*>(dlg.GetDlgItemControl(kNext))
                 : *static_cast<plat::ctl::Control*>(dlg.GetDlgItemControl(kPrevious)));
    EXPECT_EQ(dlg.Chosen(), s.to) << s.from << (s.next ? " >" : " <");
  }

  // The slider at 47: 23:30 of the chosen date, shown in the fields.
  dlg.ClampAndShow(TimeAt(2026, 12, 20, 8, 0));
  dlg.Slider().SetPos(47);
  dlg.SendMessage(WM_HSCROLL, MakeWParam(TB_THUMBPOSITION, 47), static_cast<LPARAM>(dlg.Slider().Handle()));
  EXPECT_EQ(dlg.Chosen(), TimeAt(2026, 12, 20, 23, 30));
  EXPECT_EQ(dlg.TimePicker().ShownText(), "23:30");

  // A picked time before the earliest shows the earliest; a picked date
  // far on is held to the latest; a date keeps the chosen time of day.
  dlg.ClampAndShow(TimeAt(2026, 12, 15, 12, 0));
  Pick(dlg, dlg.TimePicker(), Local(TimeAt(2026, 12, 15, 9, 0)));
  EXPECT_EQ(dlg.Chosen(), dlg.Earliest());
  EXPECT_EQ(dlg.TimePicker().ShownText(), "10:10");
  Pick(dlg, dlg.DatePicker(), Local(TimeAt(2045, 1, 2, 0, 0)));
  EXPECT_EQ(dlg.Chosen(), dlg.Latest());
  Pick(dlg, dlg.DatePicker(), Local(TimeAt(2027, 3, 4, 0, 0)));
  EXPECT_EQ(dlg.Chosen(), TimeAt(2027, 3, 4, 9, 40));
  EXPECT_EQ(dlg.DatePicker().ShownText(), "2027/03/04");
  EXPECT_EQ(dlg.Slider().GetPos(), 19);

  dlg.ClampAndShow(TimeAt(2026, 12, 24, 18, 30));
  Click(dlg.FetchButton());
  EXPECT_EQ(host_.mode, 1);
  EXPECT_EQ(host_.time, TimeAt(2026, 12, 24, 18, 30));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"clear", "request 1"}));

  dlg.EnableControls(false);
  EXPECT_FALSE(dlg.FetchButton().IsEnabled());
  EXPECT_FALSE(dlg.Slider().IsEnabled());
  EXPECT_FALSE(dlg.GetDlgItemControl(IDCANCEL)->IsEnabled());
  dlg.EnableControls(true);
  EXPECT_TRUE(dlg.DatePicker().IsEnabled());

  // Enter does nothing; the close button saves the place and destroys.
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_NE(dlg.Handle(), 0);
  const RECT placed = dlg.WindowRect();
  Click(*dlg.GetDlgItemControl(IDCANCEL));
  EXPECT_EQ(dlg.Handle(), 0);
  EXPECT_EQ(host_.savedTime.x, placed.left);
  EXPECT_EQ(host_.savedTime.y, placed.top);
}

// The statistics dialog: the texts of each mode, the first place from the
// offsets, the dragged place kept, fetch and the two ways of closing.
TEST_F(VicsDialogs, StatDialogTextsPlaceDragAndClose) {
  CVicsStatDlg dlg(0, host_);
  dlg.SetStatus(0, "2026/12/15 10:30");
  ASSERT_NE(dlg.Handle(), 0);
  EXPECT_EQ(dlg.Heading().GetWindowText(), "渋滞情報提供時間"_sj);
  EXPECT_EQ(dlg.DataTime().GetWindowText(), "2026/12/15 10:30 現在"_sj);
  EXPECT_EQ(dlg.Source().GetWindowText(), "（情報提供：VICS/JARTIC）"_sj);
  EXPECT_EQ(dlg.FetchButton().GetWindowText(), "更新"_sj);
  const RECT first = dlg.WindowRect();
  // The offsets count inwards from the map's lower-right corner.
  EXPECT_EQ(first.left, 900 - (first.right - first.left) - 220);
  EXPECT_EQ(first.top, 650 - (first.bottom - first.top) - 200);

  dlg.SetStatus(0, "渋滞情報の提供範囲外です"_sj);
  EXPECT_EQ(dlg.DataTime().GetWindowText(), "渋滞情報の提供範囲外です"_sj);
  dlg.SetStatus(1, "2026/12/24 18:30");
  EXPECT_EQ(dlg.Heading().GetWindowText(), "渋滞統計提供時間"_sj);
  EXPECT_EQ(dlg.DataTime().GetWindowText(), "2026/12/24 18:30");
  EXPECT_EQ(dlg.Source().GetWindowText(), "");
  EXPECT_EQ(dlg.FetchButton().GetWindowText(), "取得"_sj);

  // A drag (the mouse's client points follow the moving dialog): 15, 20
  // then 30, 40 more; the new place is kept and used next time.
  dlg.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(10, 10));
  dlg.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(25, 30));
  EXPECT_EQ(dlg.WindowRect().left, first.left + 15);
  dlg.SendMessage(WM_LBUTTONUP, 0, MakeLParam(40, 50));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(host_.stat.x, first.left + 45);
  EXPECT_EQ(host_.stat.y, first.top + 60);
  dlg.DestroyWindow();
  dlg.SetStatus(0, "2026/12/15 11:00");
  EXPECT_EQ(dlg.WindowRect().left, first.left + 45);
  EXPECT_EQ(dlg.WindowRect().top, first.top + 60);

  // Pressed on one of its texts, as on any point of its face, the dialog
  // follows the mouse (released where the moved dialog's text is now under
  // the pointer).
  {
    const RECT placed = dlg.WindowRect(), heading = dlg.Heading().GetWindowRect();
    QWindow* window = plat::WidgetOf(dlg.FrameHandle())->windowHandle();
    const QPoint at(heading.left + 3 - placed.left, heading.top + 3 - placed.top);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + QPoint(15, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg.WindowRect().left, placed.left + 15);
    EXPECT_EQ(dlg.WindowRect().top, placed.top + 20);
  }

  host_.mode = 0;
  Click(dlg.FetchButton());
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"clear", "request 0"}));
  dlg.EnableControls(false);
  EXPECT_FALSE(dlg.GetDlgItemControl(kStatClose)->IsEnabled());
  EXPECT_FALSE(dlg.GetDlgItemControl(kSmallClose)->IsEnabled());
  dlg.EnableControls(true);

  // "X": files dropped, ticker off, mode -1, window gone.
  host_.calls.clear();
  Click(*dlg.GetDlgItemControl(kSmallClose));
  EXPECT_EQ(dlg.Handle(), 0);
  EXPECT_EQ(host_.mode, -1);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"clear", "ticker", "focus"}));

  // The window's own close keeps the control's files.
  host_.calls.clear();
  host_.ticker = true;
  host_.mode = 1;
  dlg.SetStatus(1, "2026/12/24 18:30");
  dlg.SendMessage(WM_CLOSE, 0, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(dlg.Handle(), 0);
  EXPECT_EQ(host_.mode, -1);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"ticker", "focus"}));
}

// The display options: "更新" follows the difference from what was applied;
// applying sends the word and fetches again in the mode shown; the applied
// options survive closing and reopening.
TEST_F(VicsDialogs, DispDialogAppliesOptionsAndKeepsThem) {
  auto dlg = std::make_unique<CVicsDispDlg>(0, host_);
  ASSERT_TRUE(dlg->Create(POINT{10, 10}));
  EXPECT_EQ(dlg->GetWindowText(), "渋滞情報表示設定"_sj);
  EXPECT_EQ(dlg->GetOptions(), kVicsDispDefault);
  EXPECT_EQ(dlg->Box(kEmphasis).GetCheck(), 1);
  EXPECT_FALSE(dlg->UpdateButton().IsEnabled());

  Click(dlg->Box(kSmooth));
  EXPECT_TRUE(dlg->UpdateButton().IsEnabled());
  Click(dlg->Box(kSmooth));  // back to what was applied
  EXPECT_FALSE(dlg->UpdateButton().IsEnabled());
  Click(dlg->Box(kEmphasis));
  EXPECT_TRUE(dlg->UpdateButton().IsEnabled());
  Click(dlg->Box(kEmphasis));

  // Smooth off under all roads, mode 0: the word without the smooth bits,
  // the files dropped and a new request.
  host_.mode = 0;
  Click(dlg->Box(kSmooth));
  Click(dlg->UpdateButton());
  EXPECT_EQ(host_.word, kVicsDispDefault & ~(0x40000 | 0x4040 | 0x400));
  EXPECT_EQ(host_.emphasis, 1);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"clear", "request 0"}));
  EXPECT_FALSE(dlg->UpdateButton().IsEnabled());

  // Mode 1: the time dialog's fetch is pressed again; only the emphasis
  // changed: the control hears of it, nothing is fetched.
  host_.calls.clear();
  host_.mode = 1;
  Click(dlg->Box(kEvents));
  Click(dlg->UpdateButton());
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"press"}));
  host_.calls.clear();
  Click(dlg->Box(kEmphasis));
  Click(dlg->UpdateButton());
  EXPECT_EQ(host_.emphasis, 0);
  EXPECT_TRUE(host_.calls.empty());

  dlg->EnableControls(false);
  EXPECT_FALSE(dlg->Box(kGeneral).IsEnabled());
  EXPECT_FALSE(dlg->GetDlgItemControl(IDCANCEL)->IsEnabled());
  dlg->EnableControls(true);
  EXPECT_FALSE(dlg->UpdateButton().IsEnabled());

  // Closed and reopened: events stay off, the emphasis stays off.
  const RECT placed = dlg->WindowRect();
  Click(*dlg->GetDlgItemControl(IDCANCEL));
  EXPECT_EQ(dlg->Handle(), 0);
  EXPECT_EQ(host_.savedDisp.x, placed.left);
  ASSERT_TRUE(dlg->Create(POINT{10, 10}));
  EXPECT_EQ(dlg->Box(kEvents).GetCheck(), 0);
  EXPECT_EQ(dlg->Box(kSmooth).GetCheck(), 0);
  EXPECT_EQ(dlg->Box(kEmphasis).GetCheck(), 0);
  EXPECT_EQ(dlg->GetOptions(), dlg->AppliedWord());
}

}  // namespace
