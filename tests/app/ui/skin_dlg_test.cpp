// The skinned dialog base: own frame, colour schemes, caption, icon, page
// frames and the clipboard; the stacking dialog.
#include "app/ui/dialogs/stack_dlg.h"
#include "platform/controls/static_control.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/window/window_dc.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Draws skinned dialogs into images and reads single pixels, and moves or resizes stacking dialogs
// and reads back their rectangles. SetUp fills skin_ with distinct colours, so a pixel tells which
// skin field painted it; the dialogs are not handed the skin, yet the expected pixels follow
// skin_. Caption and colour scheme are set before Create, because the tests look at the window as
// creation leaves it. StackDlgTest builds on the same set-up and adds the parent window that holds
// the dialog and its panes.
class SkinDlgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    skin_.dialogBG = RGB(200, 210, 220);
    skin_.dialogHilight = RGB(250, 250, 250);
    skin_.dialogShadow = RGB(60, 70, 80);
    skin_.textDefault = RGB(5, 5, 5);
  }
  // Entries are appended, so the first has index 0 and is the one scheme 1 picks. Both colours are
  // set, as GetDodeZezeImage answers 5 for an entry without a text colour.
  void AddEntry(COLORREF background, COLORREF text) {
    auto entry = std::make_shared<tagSSKINTPIMAGE>();
    entry->bgColor = background;
    entry->textColor = text;
    skin_.dodeZezeImages.push_back(entry);
  }
};

TEST_F(SkinDlgTest, OwnFrameIsDrawnInTheDialogColours) {
  RecordingDlg dlg(kFramedTemplate);
  EXPECT_EQ(dlg.SetSkinStyle(skin_.dialogBG, "Caption", 0, 1, nullptr), 1);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetStyle() & WS_CAPTION, 0u);
  EXPECT_EQ(dlg.GetWindowText(), "Caption");
  const plat::WindowImage image = Render(dlg.FrameHandle());
  // The window keeps the size the template gives with its caption (306 x
  // 175); without the caption the frame is 3 pixels all round.
  ASSERT_EQ(image.width, 306);
  ASSERT_EQ(image.height, 175);
  // The 19 pixels of the missing caption go to the client area: 175 - 2 * 3 = 169 instead of 150.
  EXPECT_EQ(RectHeight(dlg.GetClientRect()), 169);
  EXPECT_EQ(dlg.FrameWidth(), 6);
  EXPECT_EQ(dlg.FrameHeight(), 6);
  // From the outside in, the left and top edges run background, hilight, background. On the right
  // and bottom the middle line is the shadow, one pixel inside the edge: x = 304 of 306, y = 173
  // of 175.
  EXPECT_EQ(image.Pixel(0, 78), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(1, 78), skin_.dialogHilight);
  EXPECT_EQ(image.Pixel(2, 78), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(304, 78), skin_.dialogShadow);
  EXPECT_EQ(image.Pixel(305, 78), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(153, 0), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(153, 1), skin_.dialogHilight);
  EXPECT_EQ(image.Pixel(153, 2), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(153, 173), skin_.dialogShadow);
  EXPECT_EQ(image.Pixel(153, 174), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(153, 80), skin_.dialogBG);  // the client area, scheme 0

  // A skin change shows after RedrawFrame.
  skin_.dialogHilight = RGB(1, 2, 3);
  dlg.RedrawFrame();
  EXPECT_EQ(Render(dlg.FrameHandle()).Pixel(1, 78), RGB(1, 2, 3));
}

TEST_F(SkinDlgTest, WithoutOwnFrameTheStandardCaptionStays) {
  RecordingDlg dlg(kFramedTemplate);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetStyle() & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(dlg.GetWindowText(), "");  // the caption given to SetSkinStyle (none)
  const RECT window = dlg.WindowRect();
  EXPECT_EQ(RectWidth(window), 306);
  EXPECT_EQ(RectHeight(window), 150 + 6 + 19);
  const COLORREF caption = Render(dlg.FrameHandle()).Pixel(150, 10);
  // The active and inactive title bar colours of the classic Windows scheme; either will do, since
  // the test does not fix which window is active.
  EXPECT_TRUE(caption == RGB(10, 36, 106) || caption == RGB(128, 128, 128));
}

TEST_F(SkinDlgTest, ColourSchemesPaintTheBackground) {
  AddEntry(RGB(255, 240, 200), RGB(90, 0, 0));
  // Scheme 0 is dialogBG and scheme n takes entry n - 1. With one entry, scheme 1 finds index 0,
  // while schemes 2 and 3 point past the end and fall back to dialogBG.
  struct Case {
    int scheme;
    COLORREF background;
  } cases[] = {{0, RGB(200, 210, 220)}, {1, RGB(255, 240, 200)}, {2, RGB(200, 210, 220)}, {3, RGB(200, 210, 220)}};
  for (const Case& c : cases) {
    RecordingDlg dlg;
    dlg.colorScheme = c.scheme;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(Render(dlg.Handle()).Pixel(150, 75), c.background) << c.scheme;
  }
  // A plain static in a scheme-1 dialog keeps the framework's colours.
  RecordingDlg dlg;
  dlg.colorScheme = 1;
  ASSERT_TRUE(dlg.Create());
  plat::ctl::Static label;
  ASSERT_TRUE(label.Create("", WS_VISIBLE, RECT{10, 10, 60, 30}, dlg.Handle()));
  const plat::WindowImage image = Render(dlg.Handle());
  EXPECT_EQ(image.Pixel(20, 20), RGB(212, 208, 200));
  EXPECT_EQ(image.Pixel(100, 100), RGB(255, 240, 200));
}

TEST_F(SkinDlgTest, PageFrameOnlyWhenTheUpdateTouchesAnEdge) {
  plat::Window parent;
  ASSERT_TRUE(parent.Create(0, RECT{0, 0, 400, 300}, WS_POPUP | WS_VISIBLE));
  RecordingDlg page(kChildTemplate, parent.Handle());
  ASSERT_TRUE(page.Create());
  Render(page.Handle());
  {
    plat::WindowDC dc(page.Handle());
    // The four numbers are the corners of the update area. This one stays 10 pixels inside the 300
    // x 150 page, so the outermost pixels keep the background.
    page.DrawPageFrame(dc.get(), 10, 10, 290, 140);
  }
  plat::WindowImage image = Render(page.Handle());
  EXPECT_EQ(image.Pixel(0, 50), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(299, 50), skin_.dialogBG);
  {
    plat::WindowDC dc(page.Handle());
    // Touching the left edge alone brings the whole frame: the right and bottom lines are drawn
    // although they lie outside this area.
    page.DrawPageFrame(dc.get(), 0, 10, 100, 100);
  }
  image = Render(page.Handle());
  EXPECT_EQ(image.Pixel(0, 50), skin_.dialogHilight);
  EXPECT_EQ(image.Pixel(299, 50), skin_.dialogShadow);
  EXPECT_EQ(image.Pixel(150, 149), skin_.dialogShadow);
}

// A 2 x 2 icon file (32-bit image with an AND mask).
std::string TinyIcon() {
  // The explicit length is needed: without it the string would end at the first zero byte.
  std::string ico("\0\0\1\0\1\0", 6);
  // Header 40, four pixels of 4 bytes, and two mask rows each padded to 4 bytes: 40 + 16 + 8 = 64.
  const int imageBytes = 40 + 2 * 2 * 4 + 2 * 4;
  auto le = [](std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  ico += std::string("\2\2\0\0", 4);
  le(ico, 1, 2);
  le(ico, 32, 2);
  le(ico, imageBytes, 4);
  // Offset of the image data: 6 bytes of file header plus one 16-byte directory entry.
  le(ico, 22, 4);
  le(ico, 40, 4);
  le(ico, 2, 4);
  // Twice the icon's height, because the colour rows and the mask rows are counted together.
  le(ico, 4, 4);
  le(ico, 1, 2);
  le(ico, 32, 2);
  for (int i = 0; i < 6; ++i) le(ico, 0, 4);
  for (int i = 0; i < 4; ++i) le(ico, 0xFF2040A0u, 4);
  for (int i = 0; i < 2; ++i) le(ico, 0, 4);
  return ico;
}

TEST_F(SkinDlgTest, CreationSetsTheCaptionAndTheProgramIcon) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Res/Resource.ini", "[Icon]\r\n164=program.ico\r\n"));
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Res/program.ico", TinyIcon()));
  const HICON program = plat::dlg::LoadResourceIcon(kProgramIconId);
  ASSERT_NE(program, 0u);
  RecordingDlg dlg;
  dlg.SetSkinStyle(0, "Title", 0, 0, nullptr);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetWindowText(), "Title");
  // Handles are compared, so the dialog must hold the very icon loaded above and not a second copy
  // of it.
  EXPECT_EQ(dlg.GetIcon(true), program);
}

TEST_F(SkinDlgTest, CopyToClipboardPutsTheText) {
  RecordingDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.CopyToClipboard("copied");
  EXPECT_EQ(plat::ctl::GetClipboardText(), "copied");
  // Null leaves the clipboard as it was instead of emptying it.
  dlg.CopyToClipboard(nullptr);
  EXPECT_EQ(plat::ctl::GetClipboardText(), "copied");
}

class HeightRecordingStack : public CStackDlg {
 public:
  explicit HeightRecordingStack(HWND parent) : CStackDlg(kChildTemplate, parent) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // WM_SIZE carries the new client height in the high word of lParam. It is noted before the
    // base class handles the message, so the list follows the order of the size changes.
    if (msg == WM_SIZE) heights.push_back(HiWord(static_cast<WPARAM>(lParam)));
    return CStackDlg::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> heights;
};

class StackDlgTest : public SkinDlgTest {
 protected:
  void SetUp() override {
    SkinDlgTest::SetUp();
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 500, 600}, WS_POPUP | WS_VISIBLE));
  }
  plat::Window parent_;
};

TEST_F(StackDlgTest, PanesFollowBelowTheDialog) {
  HeightRecordingStack dlg(parent_.Handle());
  ASSERT_TRUE(dlg.Create());
  plat::Window first, second, gone;
  ASSERT_TRUE(first.Create(parent_.Handle(), RECT{5, 400, 305, 440}, WS_CHILD | WS_VISIBLE));
  ASSERT_TRUE(second.Create(parent_.Handle(), RECT{7, 0, 107, 60}, WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(dlg.AddPane(&first), 0);
  EXPECT_EQ(dlg.AddPane(&gone), 1);  // no window: skipped
  EXPECT_EQ(dlg.AddPane(&second), 2);
  // The dialog's bottom edge is now 170, so the first pane starts there and the second at 170 + 40
  // = 210. The pane without a window keeps its index but takes no space; left edges and heights
  // stay.
  dlg.MoveWindow(RECT{10, 20, 310, 170}, true);
  const RECT a = first.GetWindowRect(), b = second.GetWindowRect();
  const POINT origin = parent_.ClientToScreen(POINT{0, 0});
  EXPECT_EQ(a.top - origin.y, 170);
  EXPECT_EQ(a.left - origin.x, 5);
  EXPECT_EQ(RectHeight(a), 40);
  EXPECT_EQ(b.top - origin.y, 210);
  EXPECT_EQ(b.left - origin.x, 7);
  EXPECT_EQ(RectHeight(b), 60);
}

TEST_F(StackDlgTest, AnimationMovesInStepsAndKeepsQueuedMessages) {
  HeightRecordingStack dlg(parent_.Handle());
  ASSERT_TRUE(dlg.Create());
  dlg.MoveWindow(RECT{0, 0, 300, 300}, true);
  // MoveWindow sends WM_SIZE as well, so the list is emptied to leave just the animation's own
  // steps.
  dlg.heights.clear();
  // Posted before the animation starts, to show that it does not swallow messages meant for later.
  ASSERT_TRUE(plat::PostMessage(dlg.Handle(), WM_APP + 7, 0, 0));

  dlg.AnimateHeight(100, 20);
  // From 300 down to 100 in steps of 20: 280, 260 and so on to 100, the start height not included.
  ASSERT_EQ(dlg.heights.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(dlg.heights[i], 280 - 20 * static_cast<int>(i));
  EXPECT_TRUE(plat::HasQueuedMessage(dlg.Handle(), WM_APP + 7));

  dlg.MoveWindow(RECT{0, 0, 300, 300}, true);
  dlg.heights.clear();
  // A full step would overshoot to 280, so the single step stops at the target.
  dlg.AnimateHeight(290, 20);
  EXPECT_EQ(dlg.heights, std::vector<int>{290});

  dlg.MoveWindow(RECT{0, 0, 300, 100}, true);
  dlg.heights.clear();
  // Growing from 100 with a negative step is one jump to 300, with no 120 or 140 on the way.
  dlg.AnimateHeight(300, -20);
  EXPECT_EQ(dlg.heights, std::vector<int>{300});

  dlg.heights.clear();
  dlg.AnimateHeight(200, 0);  // would never arrive: ends at once
  EXPECT_TRUE(dlg.heights.empty());
  EXPECT_EQ(RectHeight(dlg.WindowRect()), 300);
}

}  // namespace
}  // namespace uitest
