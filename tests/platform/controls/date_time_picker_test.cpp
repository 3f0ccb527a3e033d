// The date and time picker: the value over Qt's date/time editor, its
// format and range, and what reaches the parent.
#include "platform/controls/date_time_picker.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>

#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

// Drives the picker from two sides: the program side through its methods and DTM_ messages, and
// the user side through key events sent to the Qt editor inside it. What the user side causes is
// read back from RecordingParent, which copies the picker's WM_NOTIFY records as they arrive. The
// tests create the parent first, because the pickers need its handle, and destroy the pickers
// before it. A value set by the program must leave the parent's list of values empty, so a later
// count of one belongs to the key press alone.
class DateTimePickerTest : public ControlsTest {
 protected:
  static QDateTimeEdit* Editor(const ctl::DateTimePicker& p) {
    return WidgetOf(p.Handle())->findChild<QDateTimeEdit*>();
  }
};

// Seconds are fixed at zero, so Equal also demands zero seconds of a picker's value.
LocalTime At(int y, int mo, int d, int h, int mi) { return LocalTime{y, mo, d, h, mi, 0}; }

bool Equal(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

// A parent that keeps each announced value (the record lives only during the call).
class RecordingParent : public ParentWindow {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The record is read as a plain NMHDR first; its code then tells whether the larger
    // NMDATETIMECHANGE stands behind the same pointer.
    if (msg == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      codes.push_back(hdr->code);
      if (hdr->code == DTN_DATETIMECHANGE) values.push_back(reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st);
    }
    return ParentWindow::WindowProc(msg, wParam, lParam);
  }
  std::vector<UINT> codes;
  std::vector<LocalTime> values;
};

TEST_F(DateTimePickerTest, TimeFieldShowsItsFormatAndTellsTheParentOfTheUsersSteps) {
  RecordingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  ctl::DateTimePicker time;
  ASSERT_TRUE(time.Create(WS_VISIBLE | DTS_TIMEFORMAT, RECT{10, 10, 120, 34}, parent.Handle(), 1699));
  ASSERT_NE(Editor(time), nullptr);
  EXPECT_FALSE(Editor(time)->calendarPopup());
  // The format hides the date, yet the value keeps it: the text is "13:45" while GetTime still
  // returns 7 March 2026.
  time.SetFormat("HH:mm");
  time.SetTime(At(2026, 3, 7, 13, 45));
  EXPECT_EQ(time.ShownText(), "13:45");
  EXPECT_TRUE(Equal(time.GetTime(), At(2026, 3, 7, 13, 45)));
  EXPECT_TRUE(parent.values.empty());  // a value set by the program is not announced

  // The user steps the minutes up with the arrow key.
  Editor(time)->setFocus();
  // The arrow key steps the current section, so the minutes are chosen first; 13:45 then becomes
  // 13:46.
  Editor(time)->setCurrentSection(QDateTimeEdit::MinuteSection);
  QTest::keyClick(Editor(time), Qt::Key_Up);
  ASSERT_EQ(parent.values.size(), 1u);
  EXPECT_TRUE(Equal(parent.values[0], At(2026, 3, 7, 13, 46)));  // the date stays
  EXPECT_TRUE(Equal(time.GetTime(), At(2026, 3, 7, 13, 46)));
  LocalTime asked{};
  EXPECT_EQ(time.SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&asked)), static_cast<LRESULT>(GDT_VALID));
  EXPECT_TRUE(Equal(asked, At(2026, 3, 7, 13, 46)));
  time.Destroy();
  parent.Destroy();
}

TEST_F(DateTimePickerTest, DateFieldDropsACalendarAndKeepsItsValueInTheRange) {
  RecordingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  ctl::DateTimePicker date;
  ASSERT_TRUE(date.Create(WS_VISIBLE | DTS_SHORTDATEFORMAT, RECT{10, 10, 160, 34}, parent.Handle(), 1266));
  EXPECT_TRUE(Editor(date)->calendarPopup());
  date.SetRange(At(1970, 1, 2, 0, 0), At(2038, 1, 18, 0, 0));
  date.SetTime(At(2026, 12, 31, 9, 30));
  EXPECT_EQ(date.ShownText(), "2026/12/31");
  date.SetTime(At(2040, 5, 1, 9, 30));  // past the range: its end
  // The whole end of the range is taken, time included: 09:30 gives way to 00:00.
  EXPECT_TRUE(Equal(date.GetTime(), At(2038, 1, 18, 0, 0)));
  date.SetRange(At(2026, 1, 1, 0, 0), At(2027, 1, 1, 0, 0));  // a narrower range pulls the value in
  EXPECT_TRUE(Equal(date.GetTime(), At(2027, 1, 1, 0, 0)));
  // Element 0 receives the lower end of the range and element 1 the upper.
  LocalTime range[2]{};
  date.SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
  EXPECT_TRUE(Equal(range[0], At(2026, 1, 1, 0, 0)));
  // Neither setting a value nor having it pulled into the range counts as a user's change.
  EXPECT_TRUE(parent.values.empty());

  // Typing a day is announced once it is finished (Enter), not per key.
  date.SetTime(At(2026, 6, 10, 8, 0));
  Editor(date)->setFocus();
  // With the day section selected the typed digits replace the 10 and leave year and month alone.
  Editor(date)->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(Editor(date), "12");
  EXPECT_TRUE(parent.values.empty());
  QTest::keyClick(Editor(date), Qt::Key_Return);
  ASSERT_EQ(parent.values.size(), 1u);
  // The time 08:00 survives although this field does not show it.
  EXPECT_TRUE(Equal(parent.values[0], At(2026, 6, 12, 8, 0)));
  date.Destroy();
  parent.Destroy();
}

TEST_F(DateTimePickerTest, FocusIsAnnouncedAndDisablingReachesTheEditor) {
  RecordingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  ctl::DateTimePicker date, time;
  ASSERT_TRUE(date.Create(WS_VISIBLE, RECT{10, 10, 160, 34}, parent.Handle(), 1266));
  ASSERT_TRUE(time.Create(WS_VISIBLE | DTS_TIMEFORMAT, RECT{10, 40, 160, 64}, parent.Handle(), 1699));
  QWidget* top = WidgetOf(parent.Handle())->window();
  top->activateWindow();
  // Focus events depend on an active window, so the test waits for it, up to 60 seconds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  date.SetFocus();
  QApplication::processEvents();
  time.SetFocus();
  QApplication::processEvents();
  // The date field gains the focus, then loses it before the time field gains it. The whole list
  // is compared, so an extra notification or a swapped order fails.
  const std::vector<UINT> expected = {NM_SETFOCUS, NM_KILLFOCUS, NM_SETFOCUS};
  EXPECT_EQ(parent.codes, expected);
  date.Enable(false);
  EXPECT_FALSE(Editor(date)->isEnabled());
  date.Enable(true);
  EXPECT_TRUE(Editor(date)->isEnabled());
  date.Destroy();
  time.Destroy();
  parent.Destroy();
}

}  // namespace
}  // namespace plat::testing
