// The bitmap button: cells, commands and the mouse sequences.
#include <memory>
#include <string>

#include "app/ui/controls/skin_button.h"
#include "platform/fs/fs.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

constexpr int kId = 100;
constexpr int kLeft = 10, kTop = 10;  // the button in the dialog

// Strip pixel (x, y): red is the source column, green tells the cell.
COLORREF StripPixel(int x, int) { return RGB(x, 40 + 40 * (x / 50), 90); }

class SkinButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    strip_ = Folder("skin") + "/strip.bmp";
    ASSERT_TRUE(WriteBmp(strip_, 200, 24, StripPixel));
    ASSERT_TRUE(dlg_.Create());
  }
  void TearDown() override {
    button_.Destroy();
    dlg_.Destroy();
    UiTest::TearDown();
  }
  void MakeButton(bool strip, const char* text = "OK") {
    ASSERT_TRUE(button_.CreateEx(0, text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{kLeft, kTop, kLeft + 50, kTop + 24},
                                 dlg_.Handle(), kId));
    if (strip) button_.SetImageFile(strip_.c_str());
  }
  // The cell the button shows (-1 when its pixels are no cell), checking
  // that the whole cell is copied from its own columns.
  int ShownCell() {
    const plat::WindowImage image = Render(dlg_.Handle());
    const COLORREF first = image.Pixel(kLeft, kTop);
    const int cell = (static_cast<int>(GetGValue(first)) - 40) / 40;
    if (cell < 0 || cell > 3 || GetBValue(first) != 90) return -1;
    for (int x : {0, 17, 49}) {
      if (GetRValue(image.Pixel(kLeft + x, kTop + 12)) != cell * 50 + x) return -1;
    }
    return cell;
  }
  void Send(UINT msg, UINT flags, int x, int y) { button_.SendMessage(msg, flags, MakeLParam(x, y)); }
  void Click(int x = 5, int y = 5) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
  }

  std::string strip_;
  RecordingDlg dlg_;
  CSkinButton button_;
};

TEST_F(SkinButtonTest, StripCellsAreQuartersAndHoverShowsTheSecond) {
  MakeButton(true);
  EXPECT_EQ(button_.CellWidth(), 50);
  EXPECT_EQ(button_.CellHeight(), 24);
  EXPECT_EQ(ShownCell(), 0);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  EXPECT_TRUE(button_.IsHover());
  EXPECT_EQ(plat::GetCapture(), button_.Handle());  // taken to see the pointer leave
  EXPECT_EQ(ShownCell(), 1);
  Send(WM_MOUSEMOVE, 0, 80, 5);
  EXPECT_FALSE(button_.IsHover());
  EXPECT_EQ(plat::GetCapture(), 0u);
  EXPECT_EQ(ShownCell(), 0);
}

TEST_F(SkinButtonTest, ClickWithStripSendsOneCommandFromTheButtonItself) {
  MakeButton(true);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  EXPECT_TRUE(button_.IsPressed());
  EXPECT_EQ(ShownCell(), 2);
  Send(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  EXPECT_EQ(dlg_.Count(kId, true), 0);  // no standard click notification
  EXPECT_EQ(ShownCell(), 1);
  EXPECT_EQ(plat::GetCapture(), button_.Handle());  // keeps tracking the hover
}

TEST_F(SkinButtonTest, ClickWithoutStripIsTheStandardNotification) {
  MakeButton(false);
  Click();
  EXPECT_EQ(dlg_.Count(kId, false), 0);
  EXPECT_EQ(dlg_.Count(kId, true), 1);
  ASSERT_EQ(dlg_.commands.size(), 1u);
  EXPECT_EQ(dlg_.commands[0].lParam, static_cast<LPARAM>(button_.Handle()));
}

TEST_F(SkinButtonTest, PressOutInReleaseSendsOneCommand) {
  MakeButton(true);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 70, 5);
  EXPECT_EQ(ShownCell(), 0);  // pressed with the pointer outside
  Send(WM_MOUSEMOVE, MK_LBUTTON, 6, 6);
  EXPECT_EQ(ShownCell(), 2);
  Send(WM_LBUTTONUP, 0, 6, 6);
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  EXPECT_EQ(dlg_.Count(kId, true), 0);

  // Released outside: nothing.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 70, 5);
  Send(WM_LBUTTONUP, 0, 70, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  EXPECT_EQ(dlg_.Count(kId, true), 0);
}

TEST_F(SkinButtonTest, DoubleClickCountsAsASecondClick) {
  MakeButton(true);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Click();
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 5, 5);
  plat::Application::ProcessPendingEvents();
  Send(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 2);
  EXPECT_EQ(dlg_.Count(kId, true), 0);
}

TEST_F(SkinButtonTest, ToggleFlipsAtEachClickAndShowsThePressedCellWhileOn) {
  MakeButton(true);
  button_.toggleMode = 1;
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Click();
  EXPECT_EQ(button_.toggleOn, 1);
  EXPECT_EQ(ShownCell(), 2);  // hovered
  Send(WM_MOUSEMOVE, 0, 80, 5);
  EXPECT_EQ(ShownCell(), 2);  // not hovered
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Click();
  EXPECT_EQ(button_.toggleOn, 0);
  EXPECT_EQ(ShownCell(), 1);
  // A press that ends outside does not flip.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_LBUTTONUP, 0, 90, 5);
  EXPECT_EQ(button_.toggleOn, 0);
  EXPECT_EQ(dlg_.Count(kId, false), 2);
}

TEST_F(SkinButtonTest, DisablingUnderThePointerClearsHoverAndPressedAndShowsTheLastCell) {
  MakeButton(true);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  button_.Enable(false);
  EXPECT_FALSE(button_.IsHover());
  EXPECT_FALSE(button_.IsPressed());
  EXPECT_EQ(ShownCell(), 3);
  // The hover's capture goes with it: a disabled button hears no mouse, so
  // a capture it kept would take every click of the program.
  EXPECT_EQ(plat::GetCapture(), HWND(0));
  button_.toggleMode = 1;
  button_.toggleOn = 1;
  button_.Invalidate(false);
  EXPECT_EQ(ShownCell(), 2);  // a toggle button that is on keeps the pressed cell
}

TEST_F(SkinButtonTest, AutoRepeatSendsAtThePressAndAtEachTickWhileInside) {
  MakeButton(true);
  button_.SetAutoRepeat(1);
  Send(WM_MOUSEMOVE, 0, 5, 5);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  ASSERT_NE(button_.RepeatTimer(), 0u);
  // The test is the clock: one second held still is six ticks of 150 ms.
  for (int elapsed = 150; elapsed <= 1000 && button_.RepeatTimer() != 0; elapsed += 150) {
    button_.SendMessage(WM_TIMER, button_.RepeatTimer(), 0);
  }
  EXPECT_EQ(dlg_.Count(kId, false), 7);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 90, 5);  // moving out stops the repetition
  EXPECT_EQ(button_.RepeatTimer(), 0u);
  Send(WM_LBUTTONUP, 0, 90, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 7);
  // Held still inside to the release: no command at the release.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(dlg_.Count(kId, false), 8);
  EXPECT_EQ(button_.RepeatTimer(), 0u);
  EXPECT_EQ(dlg_.Count(kId, true), 0);
}

TEST_F(SkinButtonTest, TickWithThePointerOutsideStopsTheTimer) {
  MakeButton(true);
  button_.SetAutoRepeat(1);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(WM_MOUSEMOVE, 0, 90, 5);  // seen outside without the button flag
  button_.SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(button_.RepeatTimer(), 0u);
  EXPECT_EQ(dlg_.Count(kId, false), 1);
}

TEST_F(SkinButtonTest, EnterOnTheButtonClicksIt) {
  MakeButton(true);
  plat::ctl::DispatchKeyMessage(plat::ctl::MSG{button_.Handle(), WM_KEYDOWN, VK_RETURN, 1});
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  EXPECT_EQ(dlg_.Count(IDOK, true) + dlg_.Count(IDOK, false), 0);  // the dialog did not see the key
}

// Space clicks the button as Enter does, a toggle button flips with it; a
// held Space clicks once; the focused button that is a tab stop shows a
// dotted frame over its cell.
TEST_F(SkinButtonTest, SpaceOnTheButtonClicksItAndTheFocusShows) {
  MakeButton(true);
  button_.toggleMode = 1;
  button_.ModifyStyle(0, WS_TABSTOP);
  const auto key = [&](UINT msg, LPARAM lParam) {
    plat::ctl::DispatchKeyMessage(plat::ctl::MSG{button_.Handle(), msg, VK_SPACE, lParam});
    plat::Application::ProcessPendingEvents();
  };
  key(WM_KEYDOWN, 1);
  key(WM_KEYDOWN, 1 | (1 << 30));  // held
  key(WM_KEYUP, 1 | (1 << 30) | (1u << 31));
  EXPECT_EQ(dlg_.Count(kId, false), 1);
  EXPECT_EQ(button_.toggleOn, 1);
  EXPECT_EQ(dlg_.Count(IDOK, true) + dlg_.Count(IDOK, false), 0);
  key(WM_KEYDOWN, 1);
  key(WM_KEYUP, 1 | (1 << 30) | (1u << 31));
  EXPECT_EQ(dlg_.Count(kId, false), 2);
  EXPECT_EQ(button_.toggleOn, 0);
  // The focus frame: the corner dot of the frame 3 pixels inside.
  Send(WM_MOUSEMOVE, 0, 80, 5);  // no hover: the normal cell
  ASSERT_TRUE(button_.HasFocus());  // the click by the key gave it the keys
  const COLORREF focused = Render(dlg_.Handle()).Pixel(kLeft + 3, kTop + 3);
  plat::ctl::Button other;
  ASSERT_TRUE(other.Create("x", WS_VISIBLE | BS_PUSHBUTTON, RECT{100, 10, 140, 30}, dlg_.Handle(), kId + 1));
  other.SetFocus();
  plat::Application::ProcessPendingEvents();
  ASSERT_FALSE(button_.HasFocus());
  EXPECT_EQ(Render(dlg_.Handle()).Pixel(kLeft + 3, kTop + 3), StripPixel(3, 0));
  EXPECT_NE(focused, StripPixel(3, 0));
}

// A command may destroy the button that sends it (a dialog made anew with
// its window): the button touches nothing of itself afterwards (the
// address sanitizer sees any read of the freed button).
TEST_F(SkinButtonTest, AButtonDestroyedByItsOwnCommandIsNotTouchedAgain) {
  class DestroyingDlg : public RecordingDlg {
   public:
    std::unique_ptr<CSkinButton> button;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_COMMAND && LoWord(wParam) == kId) button.reset();
      return RecordingDlg::WindowProc(msg, wParam, lParam);
    }
  };
  const struct {
    bool strip, repeat;
  } cases[] = {{true, false}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.strip) + std::to_string(c.repeat));
    DestroyingDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.button = std::make_unique<CSkinButton>();
    ASSERT_TRUE(dlg.button->CreateEx(0, "OK", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                     RECT{kLeft, kTop, kLeft + 50, kTop + 24}, dlg.Handle(), kId));
    if (c.strip) dlg.button->SetImageFile(strip_.c_str());
    dlg.button->SetAutoRepeat(c.repeat ? 1 : 0);
    const HWND button = dlg.button->Handle();
    plat::SendMessage(button, WM_MOUSEMOVE, 0, MakeLParam(5, 5));
    plat::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    if (dlg.button != nullptr) plat::SendMessage(button, WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(dlg.button, nullptr);
    EXPECT_FALSE(plat::IsWindow(button));
    EXPECT_NE(plat::GetCapture(), button);
    dlg.Destroy();
  }
}

TEST_F(SkinButtonTest, FlatFaceUsesTheSkinButtonColours) {
  skin_.buttonFace = RGB(200, 210, 220);
  skin_.buttonLight = RGB(1, 1, 1);
  skin_.buttonHilight = RGB(2, 2, 2);
  skin_.buttonShadow = RGB(3, 3, 3);
  skin_.buttonDkShadow = RGB(4, 4, 4);
  MakeButton(false, "");
  plat::WindowImage image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 0), RGB(1, 1, 1));
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 1), RGB(2, 2, 2));
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 23), RGB(4, 4, 4));
  EXPECT_EQ(image.Pixel(kLeft + 48, kTop + 12), RGB(3, 3, 3));
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 12), RGB(200, 210, 220));
  button_.toggleMode = 1;
  button_.toggleOn = 1;  // sunken
  button_.Invalidate(false);
  image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 0), RGB(3, 3, 3));
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 1), RGB(4, 4, 4));
  EXPECT_EQ(image.Pixel(kLeft + 20, kTop + 23), RGB(2, 2, 2));
}

}  // namespace
}  // namespace uitest
