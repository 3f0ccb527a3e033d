// Queries of the skin object on hand-made lists.
#include <memory>

#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Asks the query methods of CSkinData about lists filled by hand, so no skin is loaded. Button
// makes one record for the button list, and the other records are built where they are needed.
// Lookups return 0 and set the out pointer, or return 4 or 5 depending on the list; each test has
// its own skin, so nothing carries over.
std::shared_ptr<tagSSKINBUTTON> Button(int x, int y, int w, int h, int fixX, int fixY, int action) {
  auto b = std::make_shared<tagSSKINBUTTON>();
  b->x = x;
  b->y = y;
  b->width = w;
  b->height = h;
  b->fixX = fixX;
  b->fixY = fixY;
  b->actionId = action;
  return b;
}

TEST(SkinQueriesTest, IndexLookupsAnswerFourAndFiveAsTheirListsSay) {
  CSkinData skin;
  tagSSKINBUTTON* button = nullptr;
  tagSSKINACCESSORY* accessory = nullptr;
  const char* path = nullptr;
  EXPECT_EQ(skin.GetButton(0, &button), 4);
  EXPECT_EQ(skin.GetAccessory(0, &accessory), 4);  // empty list
  EXPECT_EQ(skin.GetBGImageFile(0, &path), 4);

  skin.buttons.push_back(Button(0, 0, 1, 1, 0, 0, 1));
  skin.accessories.push_back(std::make_shared<tagSSKINACCESSORY>());
  auto bg = std::make_shared<tagSSKINBGIMAGE>();
  // The index is valid but there is no path to give, hence 5 and not 4.
  skin.bgImages.push_back(bg);  // an entry without a path
  EXPECT_EQ(skin.GetButton(1, &button), 4);        // index == count
  EXPECT_EQ(skin.GetAccessory(1, &accessory), 5);  // index == count, list not empty
  EXPECT_EQ(skin.GetAccessory(7, &accessory), 5);
  EXPECT_EQ(skin.GetAccessory(-1, &accessory), 4);
  EXPECT_EQ(skin.GetBGImageFile(0, &path), 5);
  EXPECT_EQ(skin.GetBGImageFile(-1, &path), 4);
  EXPECT_EQ(path, nullptr);  // left unchanged on failure
  ASSERT_EQ(skin.GetButton(0, &button), 0);
  // The caller gets the skin's own record, not a copy.
  EXPECT_EQ(button, skin.buttons[0].get());
}

TEST(SkinQueriesTest, FrameRectNeedsAllEightParts) {
  CSkinData skin;
  for (int i = 0; i < 7; ++i) skin.frameParts.push_back(RECT{i, i, i + 10, i + 10});
  const RECT r = skin.GetFrameRect();
  // The OR is 0 only if all four sides are 0, so seven parts give an empty rectangle.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  skin.frameParts.push_back(RECT{50, 60, 70, 80});
  EXPECT_EQ(skin.GetFrameRect().right, 70);
  EXPECT_EQ(skin.GetFrameRect().bottom, 80);
}

TEST(SkinQueriesTest, HitTestTakesTheFirstButtonAndMovesFixedOnesWithTheGrowth) {
  CSkinData skin;
  EXPECT_EQ(skin.HitTestButton(POINT{0, 0}, 0, 0), nullptr);
  skin.buttons.push_back(Button(10, 10, 20, 20, 0, 0, 1));
  skin.buttons.push_back(Button(20, 20, 20, 20, 0, 0, 2));   // overlaps the first
  skin.buttons.push_back(Button(100, 50, 10, 10, 1, 0, 3));  // moves with the right edge
  skin.buttons.push_back(Button(0, 200, 10, 10, 0, 1, 4));   // moves with the bottom edge
  // The point lies in both buttons, 10 to 29 and 20 to 39, and the one added first wins.
  EXPECT_EQ(skin.HitTestButton(POINT{25, 25}, 0, 0)->actionId, 1);
  EXPECT_EQ(skin.HitTestButton(POINT{35, 35}, 0, 0)->actionId, 2);
  EXPECT_EQ(skin.HitTestButton(POINT{30, 30}, 0, 0)->actionId, 2);  // right and bottom edges are outside
  // With a growth of 100 the button covers x 200 to 209, so its old place no longer answers.
  EXPECT_EQ(skin.HitTestButton(POINT{105, 55}, 100, 0), nullptr);
  EXPECT_EQ(skin.HitTestButton(POINT{205, 55}, 100, 0)->actionId, 3);
  // The growth of 30 moves the top to 230. The 100 in width has no effect, as fixX is 0.
  EXPECT_EQ(skin.HitTestButton(POINT{5, 235}, 100, 30)->actionId, 4);
  EXPECT_EQ(skin.HasButtonAction(3), 1);
  EXPECT_EQ(skin.HasButtonAction(5), 0);
  EXPECT_EQ(skin.HasButtonAction(-1), 0);
}

TEST(SkinQueriesTest, PhoneDirectoryEntryNeedsBothColours) {
  CSkinData skin;
  tagSSKINTPIMAGE* entry = nullptr;
  EXPECT_EQ(skin.GetDodeZezeImage(0, &entry), 4);
  auto half = std::make_shared<tagSSKINTPIMAGE>();
  half->bgColor = RGB(1, 2, 3);
  skin.dodeZezeImages.push_back(half);
  EXPECT_EQ(skin.GetDodeZezeImage(0, &entry), 5);
  // Black is a real colour and counts as set, so an unset colour cannot be stored as 0.
  half->textColor = RGB(0, 0, 0);
  EXPECT_EQ(skin.GetDodeZezeImage(0, &entry), 0);
  EXPECT_EQ(entry, half.get());
  EXPECT_EQ(skin.GetDodeZezeImage(1, &entry), 5);
}

TEST(SkinQueriesTest, BitmapFileSizeIsZeroForWhatIsNoBitmap) {
  CSkinData skin;
  // Null and a missing file both give a zero size, so callers need no check beforehand.
  EXPECT_EQ(skin.GetBitmapFileSize(nullptr).cx, 0);
  EXPECT_EQ(skin.GetBitmapFileSize("/nonexistent/x.bmp").cy, 0);
}

}  // namespace
}  // namespace uitest
