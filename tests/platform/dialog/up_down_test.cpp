// Spin buttons in a dialog: the buddy made just before them, the place
// against its right edge, clicks and arrow keys that step the buddy's
// number within the range, and a disabled spin that steps nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <stdlib.h>

#include <memory>

#include "platform/controls/edit.h"
#include "platform/controls/up_down.h"
#include "platform/dialog/dialog.h"
#include "platform/window/qt_window.h"

namespace plat::testing {
namespace {

constexpr unsigned kSpinTemplate = 7301;
constexpr int kNumber = 40, kSpin = 41;

class SpinDialog : public dlg::Dialog {
 public:
  SpinDialog() : dlg::Dialog(kSpinTemplate, 0) { BindControl(kNumber, &number); }
  ctl::Edit number;
  std::vector<std::string> changes;  // the edit's text at each EN_CHANGE
  int scrolls = 0;
  ctl::UpDown* Spin() { return dynamic_cast<ctl::UpDown*>(GetDlgItemControl(kSpin)); }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && LoWord(wParam) == kNumber && HiWord(wParam) == EN_CHANGE)
      changes.push_back(number.GetWindowText());
    if (msg == WM_VSCROLL) ++scrolls;
    return dlg::Dialog::WindowProc(msg, wParam, lParam);
  }
};

class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<Application>();
    dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 120;
    t.cy = 40;
    t.items = {
        {"Edit", kNumber, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4, 4, 40, 12, 0},
        {"msctls_updown32", kSpin, "",
         WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 44, 4, 10, 12,
         0},
    };
    dlg::RegisterDialogTemplate(kSpinTemplate, t);
  }
  void TearDown() override { app_.reset(); }
  std::unique_ptr<Application> app_;
};

TEST_F(UpDownTest, TheSpinStepsItsBuddysNumberWithinTheRange) {
  SpinDialog d;
  ASSERT_TRUE(d.Create());
  ctl::UpDown* spin = d.Spin();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetBuddy(), d.number.Handle());
  // Against the edit's right edge, which gave up the room.
  const RECT edit = d.number.GetWindowRect(), mine = spin->GetWindowRect();
  EXPECT_EQ(mine.left, edit.right);
  EXPECT_EQ(mine.top, edit.top);
  EXPECT_EQ(mine.bottom, edit.bottom);

  spin->SetRange32(120, 122);
  d.number.SetWindowText("121");
  d.changes.clear();
  QWidget* widget = WidgetOf(spin->Handle());
  ASSERT_NE(widget, nullptr);
  const RECT upper = spin->UpperRect(), lower = spin->LowerRect();
  const QPoint up((upper.left + upper.right) / 2, (upper.top + upper.bottom) / 2);
  const QPoint down((lower.left + lower.right) / 2, (lower.top + lower.bottom) / 2);
  QTest::mouseClick(widget, Qt::LeftButton, {}, up);
  EXPECT_EQ(d.number.GetWindowText(), "122");
  QTest::mouseClick(widget, Qt::LeftButton, {}, up);  // at the top of the range
  EXPECT_EQ(d.number.GetWindowText(), "122");
  // A number typed past the range comes back into it at the next step.
  d.number.SetWindowText("900");
  QTest::mouseClick(widget, Qt::LeftButton, {}, down);
  EXPECT_EQ(d.number.GetWindowText(), "122");
  QTest::mouseClick(widget, Qt::LeftButton, {}, down);
  EXPECT_EQ(d.number.GetWindowText(), "121");
  EXPECT_GE(d.scrolls, 3);
  ASSERT_FALSE(d.changes.empty());
  EXPECT_EQ(d.changes.back(), "121");  // the dialog hears every step as a change of the text

  // Up and Down typed into the edit step it too.
  QWidget* editor = WidgetOf(d.number.Handle())->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(d.number.GetWindowText(), "122");
  QTest::keyClick(editor, Qt::Key_Down);
  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(d.number.GetWindowText(), "120");

  // Disabled, it steps nothing.
  spin->Enable(false);
  QTest::mouseClick(widget, Qt::LeftButton, {}, up);
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(d.number.GetWindowText(), "120");
}

}  // namespace
}  // namespace plat::testing
