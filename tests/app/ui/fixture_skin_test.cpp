// The fixture skin that the gallery draws with loads completely.
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

TEST(FixtureSkinTest, LoadsWithItsFrameButtonsAndEntries) {
  CSkinData skin;
  ASSERT_EQ(skin.LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
  const RECT frame = skin.GetFrameRect();
  EXPECT_EQ(frame.right, 64);   // 12 + 40 + 12
  EXPECT_EQ(frame.bottom, 70);  // 28 + 30 + 12
  EXPECT_EQ(skin.buttons.size(), 1u);
  EXPECT_EQ(skin.buttons[0]->addon, "http://127.0.0.1/help");
  EXPECT_EQ(skin.switchWidth, 48);
  EXPECT_EQ(skin.toolBarWidth, 120);
  tagSSKINTPIMAGE* entry = nullptr;
  EXPECT_EQ(skin.GetDodeZezeImage(1, &entry), 0);
  EXPECT_EQ(skin.GetDodeZezeImage(2, &entry), 5);  // its text colour is not set
}

}  // namespace
}  // namespace uitest
