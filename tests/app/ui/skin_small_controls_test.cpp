// Skinned radio buttons, statics and group boxes.
#include "app/common/registered_messages.h"
#include "app/ui/controls/skin_small_controls.h"

#include <string>

#include "platform/window/virtual_keys.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

class SmallControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    skin_.dialogBG = RGB(220, 230, 240);
    skin_.textDefault = RGB(10, 20, 30);
    skin_.textDisabled = RGB(150, 160, 170);
    skin_.buttonTextDefault = RGB(40, 50, 60);
    skin_.buttonDkShadow = RGB(1, 1, 1);
    skin_.buttonLight = RGB(2, 2, 2);
    skin_.buttonShadow = RGB(3, 3, 3);
    skin_.buttonHilight = RGB(4, 4, 4);
    skin_.dialogHilight = RGB(250, 250, 250);
    skin_.dialogShadow = RGB(90, 90, 90);
    ASSERT_TRUE(dlg_.Create());
  }
  void TearDown() override {
    dlg_.Destroy();
    UiTest::TearDown();
  }
  bool MakeRadio(CSkinRadioButton& b, int id, int top, int height = 16) {
    return b.CreateEx(0, "Radio", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, top, 120, top + height}, dlg_.Handle(), id);
  }
  int Changes() {
    plat::Application::ProcessPendingEvents();
    int n = 0;
    for (UINT m : dlg_.registered) n += m == VornNetForPC_SelChangeCheckBtn ? 1 : 0;
    dlg_.registered.clear();
    return n;
  }
  void ClickOn(CSkinRadioButton& b) {
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
    b.SendMessage(WM_LBUTTONUP, 0, MakeLParam(3, 3));
  }

  RecordingDlg dlg_;
};

TEST_F(SmallControlsTest, RadioGroupOfTwoPartnersChecksOneAndPostsOncePerChange) {
  CSkinRadioButton a, b;
  ASSERT_TRUE(MakeRadio(a, 201, 0));
  ASSERT_TRUE(MakeRadio(b, 202, 20));
  EXPECT_EQ(a.SetPartner(0, &b), 1);
  EXPECT_EQ(b.SetPartner(0, &a), 1);
  EXPECT_EQ(a.SetPartner(10, &b), 0);
  EXPECT_EQ(a.SetPartner(-1, &b), 0);

  ClickOn(a);
  EXPECT_EQ(a.GetCheckState(), 1);
  EXPECT_EQ(b.GetCheckState(), 0);
  EXPECT_EQ(Changes(), 1);
  ClickOn(b);
  EXPECT_EQ(a.GetCheckState(), 0);
  EXPECT_EQ(b.GetCheckState(), 1);
  EXPECT_EQ(Changes(), 1);

  // A click on the checked button posts nothing and unchecks its partners again.
  a.SetCheckState(1);
  EXPECT_EQ(Changes(), 1);
  ClickOn(b);
  EXPECT_EQ(Changes(), 0);
  EXPECT_EQ(a.GetCheckState(), 0);
}

TEST_F(SmallControlsTest, SetCheckMessageLeavesPartnersAlone) {
  CSkinRadioButton a, b;
  ASSERT_TRUE(MakeRadio(a, 201, 0));
  ASSERT_TRUE(MakeRadio(b, 202, 20));
  a.SetPartner(0, &b);
  b.SetCheckState(1);
  Changes();
  a.SendMessage(BM_SETCHECK, 1, 0);
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(b.GetCheckState(), 1);
  a.SendMessage(BM_SETCHECK, 1, 0);  // unchanged
  a.SendMessage(BM_SETCHECK, 0, 0);  // unchecking posts nothing
  EXPECT_EQ(Changes(), 0);
  EXPECT_EQ(a.SendMessage(BM_GETCHECK, 0, 0), 0);
}

// A group of three answers the keys as the platform's radio group: the
// checked button is the one tab stop (all are while none is checked); an
// arrow moves the keys to the next shown and enabled partner, round the
// end, and checks it as a click; Space checks the focused button.
TEST_F(SmallControlsTest, RadioGroupTakesTabArrowsAndSpace) {
  CSkinRadioButton a, b, c;
  ASSERT_TRUE(MakeRadio(a, 201, 0));
  ASSERT_TRUE(MakeRadio(b, 202, 20));
  ASSERT_TRUE(MakeRadio(c, 203, 40));
  for (CSkinRadioButton* r : {&a, &b, &c}) {
    int slot = 0;
    for (CSkinRadioButton* other : {&a, &b, &c})
      if (other != r) r->SetPartner(slot++, other);
  }
  const auto stops = [&] {
    std::string out;
    for (CSkinRadioButton* r : {&a, &b, &c}) out += (r->GetStyle() & WS_TABSTOP) != 0 ? '1' : '0';
    return out;
  };
  EXPECT_EQ(stops(), "111");
  EXPECT_EQ(a.SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
  ClickOn(b);
  EXPECT_EQ(stops(), "010");
  Changes();
  const auto arrow = [](CSkinRadioButton& from, UINT vk) {
    plat::ctl::MSG msg{from.Handle(), WM_KEYDOWN, vk, 1};
    return from.PreTranslateMessage(msg);
  };
  const struct {
    CSkinRadioButton* from;
    UINT vk;
    CSkinRadioButton* chosen;
    const char* stops;
  } moves[] = {
      {&b, VK_DOWN, &c, "001"}, {&c, VK_RIGHT, &a, "100"}, {&a, VK_UP, &c, "001"}, {&c, VK_LEFT, &b, "010"},
  };
  for (const auto& m : moves) {
    EXPECT_TRUE(arrow(*m.from, m.vk));
    EXPECT_EQ(m.chosen->GetCheckState(), 1) << m.vk;
    EXPECT_EQ(a.GetCheckState() + b.GetCheckState() + c.GetCheckState(), 1);
    EXPECT_EQ(stops(), m.stops);
    EXPECT_EQ(Changes(), 1);
  }
  // A disabled partner is passed over.
  c.Enable(false);
  EXPECT_TRUE(arrow(b, VK_DOWN));
  EXPECT_EQ(a.GetCheckState(), 1);
  c.Enable(true);
  // Space pressed and let go on a button checks it.
  c.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  c.SendMessage(WM_KEYUP, VK_SPACE, 1);
  EXPECT_EQ(c.GetCheckState(), 1);
  EXPECT_EQ(a.GetCheckState(), 0);
  EXPECT_EQ(stops(), "001");
}

TEST_F(SmallControlsTest, RadioMarkSitsBetweenFourAndTwelveAndTheLabelAfterIt) {
  CSkinRadioButton r;
  ASSERT_TRUE(MakeRadio(r, 201, 0));
  r.SetCheckState(1);
  plat::WindowImage image = Render(dlg_.Handle());
  const COLORREF bg = skin_.dialogBG;
  EXPECT_EQ(image.Pixel(3, 8), bg);
  EXPECT_EQ(image.Pixel(12, 8), bg);
  EXPECT_EQ(image.Pixel(8, 3), bg);
  EXPECT_EQ(image.Pixel(8, 12), bg);
  EXPECT_EQ(image.Pixel(4, 8), RGB(1, 1, 1));   // outer upper-left: dark shadow
  EXPECT_EQ(image.Pixel(11, 8), RGB(2, 2, 2));  // outer lower-right: light
  EXPECT_EQ(image.Pixel(6, 8), RGB(255, 255, 255));  // well
  // The label starts at 19.
  int firstLabel = -1;
  for (int x = 13; x < 60 && firstLabel < 0; ++x) {
    for (int y = 0; y < 16; ++y) {
      if (image.Pixel(x, y) != bg) {
        firstLabel = x;
        break;
      }
    }
  }
  EXPECT_GE(firstLabel, 19);
  EXPECT_LE(firstLabel, 21);

  // A taller button shows the dot; disabled: a button-face well, a button-shadow dot, a doubled label.
  CSkinRadioButton big;
  ASSERT_TRUE(MakeRadio(big, 203, 40, 24));
  big.SetCheckState(1);
  image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(12, 40 + 12), RGB(0, 0, 0));
  EXPECT_EQ(image.Pixel(7, 40 + 12), RGB(255, 255, 255));
  big.Enable(false);
  image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(12, 40 + 12), RGB(128, 128, 128));
  EXPECT_EQ(image.Pixel(7, 40 + 12), RGB(212, 208, 200));
  bool shadowText = false;
  for (int x = 27; x < 100; ++x) {
    for (int y = 40; y < 64; ++y) shadowText = shadowText || image.Pixel(x, y) == skin_.textDisabled;
  }
  EXPECT_TRUE(shadowText);
}

// The checked dot shows at every height the pages use, the short search-page
// radios included, and stays inside the white well.
TEST_F(SmallControlsTest, CheckedRadioShowsItsDotAtEveryHeight) {
  for (int height : {15, 16, 17, 18, 20, 22}) {
    SCOPED_TRACE(height);
    CSkinRadioButton r;
    ASSERT_TRUE(MakeRadio(r, 201, 0, height));
    r.SetCheckState(1);
    plat::WindowImage image = Render(dlg_.Handle());
    int dark = 0;
    for (int y = 6; y < height - 6; ++y)
      for (int x = 6; x < height - 6; ++x) dark += image.Pixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GE(dark, 1);
    EXPECT_EQ(image.Pixel(6, height / 2), RGB(255, 255, 255));  // the well's left edge
    r.SetCheckState(0);
    image = Render(dlg_.Handle());
    EXPECT_EQ(image.Pixel((height - 1) / 2, (height - 1) / 2), RGB(255, 255, 255));
    r.Destroy();
  }
}

TEST_F(SmallControlsTest, RadioSchemesTakePhoneDirectoryColoursOrFallBack) {
  auto entry = std::make_shared<tagSSKINTPIMAGE>();
  entry->bgColor = RGB(255, 240, 200);
  entry->textColor = RGB(0, 0, 0);
  skin_.dodeZezeImages.push_back(entry);
  CSkinRadioButton one, two, grey;
  ASSERT_TRUE(MakeRadio(one, 201, 0));
  ASSERT_TRUE(MakeRadio(two, 202, 20));
  ASSERT_TRUE(MakeRadio(grey, 203, 40));
  one.colorScheme = 1;
  two.colorScheme = 2;  // no second entry
  grey.colorScheme = 4;
  const plat::WindowImage image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(1, 1), RGB(255, 240, 200));
  EXPECT_EQ(image.Pixel(1, 21), skin_.dialogBG);
  EXPECT_EQ(image.Pixel(1, 41), RGB(128, 128, 128));
}

TEST_F(SmallControlsTest, StaticFontHeightFollowsTheClientAndSchemesPickColours) {
  CSkinStatic s;
  ASSERT_TRUE(s.CreateEx(0, "Text", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, dlg_.Handle(), 301));
  s.fontHeight = 40;
  s.colorScheme = 1;  // no phone-directory entries: like scheme 0
  plat::WindowImage image = Render(dlg_.Handle());
  EXPECT_EQ(s.fontHeight, 20);
  EXPECT_EQ(image.Pixel(99, 0), skin_.dialogBG);
  // The text is drawn in the button text colour (dark on the light background).
  bool buttonText = false;
  for (int x = 0; x < 60; ++x) {
    for (int y = 0; y < 20; ++y) {
      const COLORREF c = image.Pixel(x, y);
      buttonText = buttonText || (GetRValue(c) < 80 && GetGValue(c) < 90 && GetBValue(c) < 100);
    }
  }
  EXPECT_TRUE(buttonText);
  s.fontHeight = 0;
  EXPECT_TRUE(s.SetText("Wider text"));
  EXPECT_EQ(s.fontHeight, 20);
  EXPECT_GT(s.GetTextWidth(), 40);

  const struct {
    int scheme;
    COLORREF background;
  } schemes[] = {{4, RGB(128, 128, 128)}, {5, skin_.buttonFace}, {6, RGB(255, 255, 255)}, {0, skin_.dialogBG}};
  for (const auto& c : schemes) {
    s.colorScheme = c.scheme;
    s.Invalidate(true);
    EXPECT_EQ(Render(dlg_.Handle()).Pixel(99, 19), c.background) << c.scheme;
  }
}

TEST_F(SmallControlsTest, SeparatorShowsLightAndDarkLines) {
  CSkinStatic s;
  ASSERT_TRUE(s.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{50, 10, 54, 60}, dlg_.Handle(), 302));
  s.separatorMode = 1;
  const plat::WindowImage image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(51, 30), skin_.buttonHilight);
  EXPECT_EQ(image.Pixel(52, 30), skin_.buttonDkShadow);
  EXPECT_EQ(image.Pixel(50, 30), skin_.dialogBG);  // the dialog shows through
}

TEST_F(SmallControlsTest, GroupBoxLeavesAGapOnlyForACaption) {
  CSkinGroupBox empty, titled;
  ASSERT_TRUE(empty.CreateEx(0, "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, RECT{0, 0, 120, 60}, dlg_.Handle(), 401));
  ASSERT_TRUE(titled.CreateEx(0, "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, RECT{0, 70, 120, 130}, dlg_.Handle(), 402));
  const plat::WindowImage image = Render(dlg_.Handle());
  EXPECT_EQ(image.Pixel(14, 9), skin_.dialogShadow);   // no gap
  EXPECT_EQ(image.Pixel(60, 9), skin_.dialogShadow);
  EXPECT_NE(image.Pixel(14, 70 + 9), skin_.dialogShadow);  // gap for the caption
  EXPECT_EQ(image.Pixel(0, 30), skin_.dialogShadow);       // left side
  EXPECT_EQ(image.Pixel(118, 30), skin_.dialogShadow);     // right side
  EXPECT_EQ(image.Pixel(60, 30), skin_.dialogBG);          // the dialog shows through
}

}  // namespace
}  // namespace uitest
