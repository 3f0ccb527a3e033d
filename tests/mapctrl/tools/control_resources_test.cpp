// The control's resource pictures, written into a sandbox program folder
// and read back the way the control reads them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/simple_overlays_marks.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/controls/icon.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

constexpr COLORREF kKey = RGB(255, 153, 255);

struct Probe {
  int x, y;
  COLORREF colour;
};

TEST(ControlResources, WrittenPicturesLoadAsTheControlExpects) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  std::string error;
  ASSERT_TRUE(vistrel::tools::WriteControlResources(plat::fs::FromNative(sandbox.Path("Bin")), &error)) << error;

  struct Case {
    int id, width, height;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Icon strip: key colour in the corners, the cells' own colours inside.
      {203, 208, 16, {{0, 0, kKey}, {207, 15, kKey}, {8, 8, RGB(225, 40, 40)}, {24, 8, RGB(40, 90, 220)},
                      {200, 8, RGB(60, 60, 60)}, {200, 3, RGB(255, 255, 255)}}},
      // Pin mark: the needle's point at (4, 31), the red head at the top right.
      {212, 32, 32, {{4, 31, RGB(70, 70, 70)}, {0, 0, kKey}, {31, 31, kKey}, {16, 10, RGB(220, 30, 30)}}},
      // Centre mark: an open centre, dark arms edged in white.
      {223, 32, 32, {{16, 16, kKey}, {16, 14, kKey}, {16, 5, RGB(20, 20, 20)}, {15, 5, RGB(255, 255, 255)},
                     {27, 16, RGB(20, 20, 20)}, {0, 0, kKey}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const plat::draw::Bitmap bitmap = plat::dlg::LoadResourceBitmap(c.id);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    for (const Probe& p : c.probes) EXPECT_EQ(bitmap.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  }

  // The thirteen strip cells are thirteen different pictures.
  const plat::draw::Bitmap strip = plat::dlg::LoadResourceBitmap(203);
  std::set<std::vector<COLORREF>> cells;
  for (int cell = 0; cell < 13; ++cell) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixels.push_back(strip.GetPixel(cell * 16 + x, y));
    cells.insert(pixels);
  }
  EXPECT_EQ(cells.size(), 13u);

  CMapMarks marks;
  EXPECT_EQ(marks.LoadPinMark(), 1);
  EXPECT_EQ(marks.LoadCentreMark(), 1);

  for (int id : {204, 205, 206, 207}) {
    const HICON icon = plat::dlg::LoadResourceIcon(id);
    ASSERT_NE(icon, 0u) << id;
    int width = 0, height = 0;
    ASSERT_TRUE(plat::ctl::GetIconSize(icon, &width, &height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
  }
}

}  // namespace
