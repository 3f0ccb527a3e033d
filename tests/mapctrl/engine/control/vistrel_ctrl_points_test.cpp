// The map control's point layers and icon pictures in the real control:
// imported points registered in Stowen, favourites of the local contents
// file, the point list, temporary icon 1 and the cursor-mode-4 icon appear
// at their positions, and a click on a point hits it.
#include <cstdio>
#include <cstring>

#include "importstore/stowen.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/component/global_memory.h"
#include "tests/mapctrl/engine/control/vistrel_view_fixture.h"

using namespace viewtest;

namespace {

COLORREF Cell(int cell) {
  const uint32_t rgb = vistrel::tools::GenreCellColour(cell);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
COLORREF Grid(int index) {
  const uint32_t rgb = vistrel::tools::GridCellColour(index);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// At 1:10,000 a pixel is 120 ms of longitude and 100 ms of latitude.
POINT Pixel(int32_t lon, int32_t lat) {
  return {512 + (lon - pntest::kWorldCentreLon) / 120, 384 - (lat - pntest::kWorldCentreLat) / 100};
}

void Put32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

class PointViewTest : public ViewTest {
 protected:
  void WriteFavourite(int id, int32_t lon, int32_t lat, int icon) {
    std::vector<std::string> f(26);
    f[0] = "O", f[1] = std::to_string(id), f[2] = "B0100", f[4] = std::to_string(lon), f[5] = std::to_string(lat);
    f[6] = std::to_string(icon), f[11] = "Cafe", f[25] = "0";
    std::string line;
    for (const std::string& s : f) line += (line.empty() ? "" : "\x0B") + s;
    const std::string text = "[OBJ]\r\nN\x0B" "1\r\n" + line + "\r\n";
    ASSERT_TRUE(world_.box().WriteFile("cache/VORN_LocalContents_u1.dat", text));
  }
  void RegisterPoint(int32_t lon, int32_t lat) {
    tagSHEADERINFO h{};
    h.fileTime = 1;
    std::snprintf(h.fileName, sizeof h.fileName, "shops.csv");
    ASSERT_EQ(0, stowen_.SetFileInfo(&h));
    tagSREGPOINTDATA p{};
    p.lon = lon, p.lat = lat;
    p.frameColor = p.textColor = p.outlineColor = p.backColor = -1;
    std::snprintf(p.pointId, sizeof p.pointId, "%032X", 77);
    std::snprintf(p.origFileName, sizeof p.origFileName, "shops.csv");
    int n = 0;
    ASSERT_EQ(0, stowen_.RegistData(&p, 1, &n));
  }
  CStowen stowen_;
};

TEST_F(PointViewTest, ImportedPointsAndFavouritesShowAndAreHit) {
  Start();
  const int32_t favLon = kLon - 12000, favLat = kLat + 6000;  // 100 pixels left, 60 up
  const int32_t impLon = kLon + 12000, impLat = kLat - 6000;
  WriteFavourite(5, favLon, favLat, 1101);
  RegisterPoint(impLon, impLat);
  ASSERT_TRUE(obj_->Call(id::kSetUID, {Value::String("u1")}).ok());
  SetExecMode(0x47 | 0x8 | 0x10000);
  ShowMap();
  const plat::WindowImage image = Render();
  const POINT fav = Pixel(favLon, favLat), imp = Pixel(impLon, impLat);
  EXPECT_EQ(Cell(2), image.Pixel(fav.x, fav.y));   // icon 1101
  EXPECT_EQ(Cell(13), image.Pixel(imp.x, imp.y));  // icon 2014, a plain imported point

  // A click on each hits it.
  bool editable = false, exists = true;
  EXPECT_EQ(Value::String("0000000000000000000000000000004D"),
            Call(id::kSearchFigureID3, {Value::Long(impLon + 600), Value::Long(impLat), Value::Ref(&editable), Value::Ref(&exists)}));
  EXPECT_TRUE(editable);
  EXPECT_FALSE(exists);
  int32_t figure = 0, mark = 0, figLon = 0, figLat = 0;
  bool memo = true;
  EXPECT_EQ(0, Long(id::kSearchFigureID2, {Value::Long(favLon), Value::Long(favLat - 500), Value::Ref(&figure),
                                           Value::Ref(&mark), Value::Ref(&memo), Value::Ref(&figLon), Value::Ref(&figLat)}));
  EXPECT_EQ(5, figure);
  EXPECT_EQ(1101, mark);
  EXPECT_FALSE(memo);
  EXPECT_EQ(favLon, figLon);
}

TEST_F(PointViewTest, PointListTemporaryIconAndCursorIconShow) {
  Start();
  // Point list: id 9 with picture 3 (cell 2), 50 pixels right of the centre.
  std::string rec;
  for (int32_t v : {9, kLon + 6000, kLat, 3, 1}) Put32(rec, v);
  rec += "P";
  std::string block;
  Put32(block, static_cast<int32_t>(rec.size() + 4));
  block += rec;
  const HGLOBAL h = plat::GlobalAlloc(GHND, block.size());
  std::memcpy(plat::GlobalLock(h), block.data(), block.size());
  plat::GlobalUnlock(h);
  EXPECT_EQ(0, Long(id::kSetPointList, {Value::Handle(h)}));
  plat::GlobalFree(h);
  EXPECT_EQ(0, Long(id::kSetTempIcon, {Value::Short(2000), Value::Long(kLon), Value::Long(kLat + 6000)}));
  ShowMap();
  Invalidate();
  plat::WindowImage image = Render();
  EXPECT_EQ(Grid(2), image.Pixel(512 + 50, 384));
  EXPECT_EQ(Cell(11), image.Pixel(512, 384 - 60));  // genre icon 2000
  EXPECT_EQ(9, Long(id::kGetPointList, {Value::Long(kLon + 6000), Value::Long(kLat)}));
  // In a print preview, where the map is drawn at twice the scale, the
  // temporary icon stands half as far from the centre.
  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(2.0)}));
  ShowMap();
  Invalidate();
  EXPECT_EQ(Cell(11), Render().Pixel(512, 384 - 30));
  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(1.0)}));

  // Cursor mode 4 with icon 2001 in its high word, at the mouse.
  EXPECT_EQ(0, Long(id::kSetCursorMode, {Value::Long((2001 << 16) | 4)}));
  Mouse(WM_MOUSEMOVE, 300, 200);
  Invalidate();
  image = Render();
  EXPECT_EQ(Cell(12), image.Pixel(300, 200));
}

}  // namespace
