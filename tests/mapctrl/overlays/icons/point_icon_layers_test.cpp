// The point-icon layers over the engine: the local contents file, the
// favourites, members and imported points drawn at their positions, the
// scale limit, own icons, the line of a styled file, the hit test, the
// phone positions, and the layer's data used from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/common/service_table.h"
#include "importstore/stowen.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/overlays/icons/point_icon_layers.h"
#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

using vistrel::tools::GenreCellColour;

namespace {

// Fills a sandbox with icon sets, a contents file and registered points, has the engine draw them
// into a 400 x 300 picture and compares single pixels with the colours of the icon cells. The
// fixture's view_ serves both the drawing and the conversion of positions to pixels, so a test
// that changes it moves both alike. The record reader is also tested alone, and some tests look at
// the engine's copy of the data or ask the hit test. The last test draws and changes the data on
// two threads at once.
constexpr COLORREF kLayerGround = RGB(10, 20, 30);
constexpr int32_t kLon = pntest::kWorldCentreLon, kLat = pntest::kWorldCentreLat;
// Serves as the name part of the contents file, as the UID given to the engine and as the user
// field that marks a member record as the user's own, so the three must agree.
constexpr char kUser[] = "u1";

// The cell colour comes as 0xRRGGBB, while a COLORREF keeps red in the low byte. So 0x112233 is
// taken apart and becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
COLORREF Cell(int cell) {
  const uint32_t rgb = GenreCellColour(cell);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
// Genre cells of the demo sets.
constexpr int kFavouriteCell = 2;  // icon 1101
// The phone cells count up from the newest position: 21 for the newest, 22 for the one before it.
constexpr int kMemberCell = 11, kOwnMemberCell = 12, kPlainCell = 13, kStyledCell = 14, kNewestPhoneCell = 21;

// Empty fields inside a line keep their place, as in M, someone, nothing, 21. An empty first field
// would lose its separator and shift the rest, so a line must begin with a non-empty one, such as
// its record letter.
std::string Fields(std::initializer_list<std::string> f) {
  std::string line;
  for (const std::string& s : f) line += (line.empty() ? "" : "\x0B") + s;
  return line;
}

// An O line: id, genre, lon, lat, icon, title, deleted flag.
std::string Favourite(int id, const char* genre, int32_t lon, int32_t lat, int icon, const char* title, int deleted) {
  // The deleted flag has index 25, so 26 fields are needed; those not set below stay empty and
  // only hold their places.
  std::vector<std::string> f(26);
  f[0] = "O", f[1] = std::to_string(id), f[2] = genre, f[4] = std::to_string(lon), f[5] = std::to_string(lat);
  f[6] = std::to_string(icon), f[11] = title, f[25] = std::to_string(deleted);
  std::string line;
  for (const std::string& s : f) line += (line.empty() ? "" : "\x0B") + s;
  return line;
}

// The engine is built over table_ and its layer over store_. Both are declared before engine_, so
// they would outlive it even without the reset in TearDown.
class PointLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    // The icon sets must be on disk before LoadImages runs on the next line.
    ASSERT_TRUE(vistrel::tools::WriteIconSets(box_.Path("Bin"), nullptr));
    ASSERT_EQ(1, store_.LoadImages("XeltOnNet.exe"));
    ASSERT_TRUE(plat::fs::MakeDirectories(box_.Path("cache")));
    ASSERT_EQ(0, stowen_.Initialize());
    engine_ = std::make_unique<CMapEngine>(table_);
    engine_->SetCacheInfo(box_.Path("cache").c_str(), -1);
    engine_->NetAccess().SetUID(kUser);
    engine_->SetPointIconLayer(std::make_unique<CPointIconLayers>(store_));
  }
  void TearDown() override {
    // The engine goes first, so that its layer is gone before the point store is terminated.
    engine_.reset();
    stowen_.Terminate();
  }
  // Gives the pixel of a position under the current view_. A result is valid only until view_
  // changes, so the tests call it anew after setting another scale.
  POINT At(int32_t lon, int32_t lat) const {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(lon, lat, view_.lon, view_.lat, view_.client, view_.scale, &x, &y);
    return {x, y};
  }
  // Bit 0x8 of execMode shows the favourites and members, bit 0x10000 the imported points. The
  // status is checked with EXPECT because ASSERT can't be used in a function that returns a value.
  std::unique_ptr<plat::draw::DC> Draw(int execMode, int requery = 1) {
    auto dc = plat::draw::DC::CreateImage(400, 300, 96, 96);
    // The ground is painted first, so a pixel the layer leaves alone compares equal to
    // kLayerGround.
    dc->FillRect(view_.client, plat::draw::Brush::Solid(kLayerGround));
    EXPECT_EQ(0, engine_->DrawImportPoints(*dc, view_, execMode, 0, requery, 0, 1.0, 1.0));
    return dc;
  }
  // Writes both sections, each with an N line holding its record count: two favourites give N and
  // 2, then two O lines. A failed ASSERT leaves only this helper, not the test that called it.
  void WriteLocalContents(const std::vector<std::string>& obj, const std::vector<std::string>& mbr) {
    std::string t = "[OBJ]\r\n" + Fields({"N", std::to_string(obj.size())}) + "\r\n";
    for (const std::string& l : obj) t += l + "\r\n";
    t += "[MBR]\r\n" + Fields({"N", std::to_string(mbr.size())}) + "\r\n";
    for (const std::string& l : mbr) t += l + "\r\n";
    ASSERT_TRUE(box_.WriteFile(std::string("cache/VORN_LocalContents_") + kUser + ".dat", t));
  }
  // Registers points of one file (kind 2: styled, joined by a line).
  void Register(const char* file, int kind, std::vector<tagSREGPOINTDATA> points) {
    // The file's header is stored before its points. Callers pass the same file name here and to
    // Point, which ties the two together.
    tagSHEADERINFO h{};
    h.kind = kind;
    h.fileTime = 1;
    h.lineColor = RGB(200, 0, 200);
    h.lineWidth = 1;
    std::snprintf(h.fileName, sizeof h.fileName, "%s", file);
    ASSERT_EQ(0, stowen_.SetFileInfo(&h));
    int n = 0;
    ASSERT_EQ(0, stowen_.RegistData(points.data(), static_cast<int>(points.size()), &n));
  }
  static tagSREGPOINTDATA Point(int n, const char* file, int32_t lon, int32_t lat, int icon = 0) {
    tagSREGPOINTDATA p{};
    p.lon = lon, p.lat = lat, p.iconId = icon;
    p.frameColor = p.textColor = p.outlineColor = p.backColor = -1;
    // The number is padded to 32 hexadecimal digits, so point 1 has the id of 31 zeros and a 1
    // that the hit test is expected to return.
    std::snprintf(p.pointId, sizeof p.pointId, "%032X", n);
    std::snprintf(p.origFileName, sizeof p.origFileName, "%s", file);
    std::snprintf(p.name, sizeof p.name, "p%d", n);
    return p;
  }

  pntest::Sandbox box_;
  CIconImageStore store_;
  CStowen stowen_;
  vistrel::CMapServiceTable table_;
  std::unique_ptr<CMapEngine> engine_;
  // The client rectangle has the size of the pictures drawn, so the window points from At are also
  // their pixel coordinates.
  OverlayView view_{kLon, kLat, 10000.0, RECT{0, 0, 400, 300}, 'h'};
};

TEST_F(PointLayersTest, LocalContentsFileRecords) {
  WriteLocalContents({Favourite(7, "B0100", kLon, kLat, 1101, "Cafe", 0), Favourite(8, "B0100", kLon, kLat, 1101, "Gone", 1),
                      Favourite(9, "A1000", kLon, kLat, 1101, "Own", 0), Favourite(10, "A1100", kLon, kLat, 1101, "Route", 0),
                      Favourite(11, "B0123456789", kLon + 5, kLat, 1101, "Far", 0),
                      Favourite(12, "B0100", kLon, kLat, 1101, "Beyond N", 0)},
                     {Fields({"M", "someone", "", "21", std::to_string(kLon), std::to_string(kLat)}),
                      Fields({"M", kUser, "", "22", std::to_string(kLon), std::to_string(kLat)})});
  CLocalContentsReader reader;
  reader.SetSource(box_.Path("cache") + "/", kUser);
  std::vector<tagSLOCALCONTENT> out;
  // The corners are west, north, east, south, one unit around the centre. Favourite 11 lies 5
  // units east and falls outside.
  ASSERT_EQ(0, reader.SelectArea(kLon - 1, kLat + 1, kLon + 1, kLat - 1, out));
  struct Want {
    int id, icon;
    const char* genre;
  };
  // The deleted favourite is not read; own-position and saved-route records
  // and the point outside the area are not selected.
  const Want want[] = {{7, 1101, "B0100"}, {12, 1101, "B0100"}, {21, 2000, ""}, {22, 2001, ""}};
  ASSERT_EQ(std::size(want), out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(want[i].id, out[i].id) << i;
    EXPECT_EQ(want[i].icon, out[i].iconNumber) << i;
    EXPECT_STREQ(want[i].genre, out[i].genre) << i;
  }
  EXPECT_EQ(7u, reader.Records().size());  // five favourites kept, two members
  // Index 3 is favourite 11: the deleted 8 is dropped, leaving 7, 9, 10, 11.
  EXPECT_STREQ("B01234567", reader.Records()[3].genre);  // cut to 9 bytes
  // A user name holding a path separator must give no file path, so the name can't lead out of the
  // cache folder.
  for (const char* bad : {"../u1", "a/b", ""}) {
    reader.SetSource(box_.Path("cache") + "/", bad);
    EXPECT_TRUE(reader.FilePath().empty()) << bad;
  }
  // Fields count from 0. The literals are split because b and c are hexadecimal digits and would
  // otherwise be read as part of the \x0B escape.
  EXPECT_EQ("c", CLocalContentsReader::GetField("a\x0B" "b\x0B" "c", 2));
  EXPECT_EQ("", CLocalContentsReader::GetField("a\x0B" "b", 2));
}

TEST_F(PointLayersTest, FavouritesMembersAndImportedPointsAtTheirPositions) {
  // The positions are spread around the centre so that no icon covers the pixel where another is
  // tested.
  const int32_t favLon = kLon - 6000, favLat = kLat + 3000, memLon = kLon + 6000, memLat = kLat - 3000;
  WriteLocalContents({Favourite(7, "B0100", favLon, favLat, 1101, "Cafe", 0)},
                     {Fields({"M", kUser, "", "22", std::to_string(memLon), std::to_string(memLat)})});
  const int32_t plainLon = kLon + 12000, styledLon = kLon - 12000;
  Register("plain.csv", 0, {Point(1, "plain.csv", plainLon, kLat)});
  Register("styled.kml", 2,
           {Point(2, "styled.kml", styledLon, kLat - 9000), Point(3, "styled.kml", styledLon + 240, kLat + 9000)});

  auto dc = Draw(0x8 | 0x10000);
  EXPECT_EQ(3, engine_->WithIconData([](const PointIconData& d) { return d.importedCount; }));
  EXPECT_EQ(Cell(kFavouriteCell), dc->GetPixel(At(favLon, favLat).x, At(favLon, favLat).y));
  EXPECT_EQ(Cell(kOwnMemberCell), dc->GetPixel(At(memLon, memLat).x, At(memLon, memLat).y));
  EXPECT_EQ(Cell(kPlainCell), dc->GetPixel(At(plainLon, kLat).x, At(plainLon, kLat).y));
  const POINT s1 = At(styledLon, kLat - 9000), s2 = At(styledLon + 240, kLat + 9000);
  EXPECT_EQ(Cell(kStyledCell), dc->GetPixel(s1.x, s1.y));
  int line = 0;  // the line between the two, 2 pixels wide
  // The second point lies 240 units further east, so at half height the line has moved a little to
  // the right of s1.x; the scan therefore reaches further to that side.
  for (int x = s1.x - 3; x <= s1.x + 5; ++x) line += dc->GetPixel(x, (s1.y + s2.y) / 2) == RGB(200, 0, 200);
  EXPECT_GE(line, 1);

  // The hit test: the id of the imported point under a window point.
  int editable = -1, exists = -1;
  // The hit area reaches 15 pixels to the right and 16 up from the position, while 16 to the right
  // already misses, as the last call of this group shows.
  EXPECT_EQ("00000000000000000000000000000001",
            engine_->GetImportPointIdAt(At(plainLon, kLat).x + 15, At(plainLon, kLat).y - 16, view_, &editable, &exists));
  EXPECT_EQ(1, editable);
  EXPECT_EQ(0, exists);
  EXPECT_EQ("", engine_->GetImportPointIdAt(At(plainLon, kLat).x + 16, At(plainLon, kLat).y, view_, &editable, &exists));

  // Without the bits nothing shows; at 1:700,000 only the members.
  auto none = Draw(0);
  EXPECT_EQ(kLayerGround, none->GetPixel(At(favLon, favLat).x, At(favLon, favLat).y));
  EXPECT_EQ(kLayerGround, none->GetPixel(At(plainLon, kLat).x, At(plainLon, kLat).y));
  // The scale is 70 times smaller, which brings the positions within a few pixels of each other.
  // The member's icon then covers the others' places, so counting coloured pixels has to show that
  // nothing else was drawn.
  view_.scale = 700000.0;
  auto far = Draw(0x8 | 0x10000);
  EXPECT_EQ(Cell(kOwnMemberCell), far->GetPixel(At(memLon, memLat).x, At(memLon, memLat).y));
  int coloured = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) coloured += far->GetPixel(x, y) != kLayerGround;
  EXPECT_LT(coloured, 300);  // one disc of 24 x 24 at most
}

TEST_F(PointLayersTest, OwnIconsOfImportedPoints) {
  vistrel::tools::Picture p(16, 16);
  // The opaque green 0xFF00C000 is the RGB(0, 0xC0, 0) looked for below.
  for (auto& px : p.pixels) px = 0xFF00C000u;
  // The icon has the name of the source file with its extension changed, so trip.ico belongs to
  // trip.gpx.
  ASSERT_TRUE(box_.WriteFile("attach/trip.ico", vistrel::tools::EncodeIco(p)));
  tagSREGPOINTDATA withIcon = Point(1, "trip.gpx", kLon, kLat);
  std::snprintf(withIcon.attachFolder, sizeof withIcon.attachFolder, "%s/", box_.Path("attach").c_str());
  withIcon.attachFlag = 1;
  Register("trip.gpx", 0, {withIcon});
  tagSREGPOINTDATA noIcon = Point(2, "walk.gpx", kLon + 6000, kLat);
  // The folder is the same, but it holds no walk.ico and the flag stays 0, so this point must get
  // the plain cell and not the icon of trip.gpx.
  std::snprintf(noIcon.attachFolder, sizeof noIcon.attachFolder, "%s/", box_.Path("attach").c_str());
  Register("walk.gpx", 0, {noIcon});
  auto dc = Draw(0x10000);
  EXPECT_EQ(RGB(0, 0xC0, 0), dc->GetPixel(At(kLon, kLat).x, At(kLon, kLat).y));
  EXPECT_EQ(Cell(kPlainCell), dc->GetPixel(At(kLon + 6000, kLat).x, At(kLon + 6000, kLat).y));
  int editable = 0, exists = 0;
  engine_->GetImportPointIdAt(At(kLon, kLat).x, At(kLon, kLat).y, view_, &editable, &exists);
  EXPECT_EQ(1, exists);
  // A source name cannot steer the icon file out of the attachment folder.
  tagSREGRECTDATA r{};
  std::snprintf(r.attachFolder, sizeof r.attachFolder, "/a/");
  std::snprintf(r.origFileName, sizeof r.origFileName, "../../etc/x.csv");
  // Only the last part of the source name is used: x.csv becomes x.ico and is joined to the folder
  // as it stands, which is why the folders here end in a slash.
  EXPECT_EQ("/a/x.ico", CPointIconLayers::OwnIconFile(r));
}

TEST_F(PointLayersTest, PhonePositionsNewestLast) {
  CDLPHistory history;
  history.SetFolder((box_.Path("cache") + "/").c_str());
  history.AddPosition("09012345678", kLon - 3000, kLat, "20240101000000");
  history.AddPosition("09012345678", kLon + 3000, kLat, "20240101000100");
  // The history object is never handed to the engine; the positions reach it through the saved
  // file, so this comes before the number is set.
  history.Save(kUser);
  ASSERT_EQ(0, engine_->SetDLPTelNo("09012345678"));
  auto dc = plat::draw::DC::CreateImage(400, 300, 96, 96);
  dc->FillRect(view_.client, plat::draw::Brush::Solid(kLayerGround));
  engine_->DrawPhonePositions(*dc, view_, 3, 1.0, 1.0);
  EXPECT_EQ(Cell(kNewestPhoneCell), dc->GetPixel(At(kLon + 3000, kLat).x, At(kLon + 3000, kLat).y));
  EXPECT_EQ(Cell(kNewestPhoneCell + 1), dc->GetPixel(At(kLon - 3000, kLat).x, At(kLon - 3000, kLat).y));
  // A number without stored positions is accepted too, but draws nothing. The ground is repainted
  // because the same picture is used again.
  ASSERT_EQ(0, engine_->SetDLPTelNo("99999999999"));
  dc->FillRect(view_.client, plat::draw::Brush::Solid(kLayerGround));
  engine_->DrawPhonePositions(*dc, view_, 3, 1.0, 1.0);
  EXPECT_EQ(kLayerGround, dc->GetPixel(At(kLon + 3000, kLat).x, At(kLon + 3000, kLat).y));
}

TEST_F(PointLayersTest, ReadLocalContentsBeforeAnyPictureReadsNothing) {
  WriteLocalContents({Favourite(7, "B0100", kLon, kLat, 1101, "Cafe", 0)}, {});
  // With no picture drawn yet the call succeeds but leaves the list empty, although the file
  // already holds a record.
  EXPECT_EQ(0, engine_->ReadLocalContents());
  EXPECT_EQ(0u, engine_->WithIconData([](const PointIconData& d) { return d.local.size(); }));
  Draw(0x8);
  WriteLocalContents({Favourite(7, "B0100", kLon, kLat, 1101, "Cafe", 0), Favourite(8, "B0100", kLon, kLat, 1101, "Two", 0)}, {});
  // The picture above was drawn while the file held one favourite, so a count of 2 can only come
  // from this re-read.
  EXPECT_EQ(0, engine_->ReadLocalContents());
  EXPECT_EQ(2u, engine_->WithIconData([](const PointIconData& d) { return d.local.size(); }));
}

// A thread draws into its own device context (as DrawMapToDC does for a
// caller) while the GUI thread re-reads, hit-tests and frees the layer's
// data: the point-layer lock keeps them apart (the sanitizers watch).
TEST_F(PointLayersTest, DrawingOnAnotherThreadWhileTheGuiThreadChangesTheData) {
  std::vector<std::string> favourites;
  for (int i = 0; i < 50; ++i) favourites.push_back(Favourite(i + 1, "B0100", kLon + i * 300, kLat, 1101, "F", 0));
  WriteLocalContents(favourites, {});
  std::vector<tagSREGPOINTDATA> points;
  for (int i = 0; i < 50; ++i) points.push_back(Point(i + 1, "many.csv", kLon - i * 300, kLat + 2000));
  Register("many.csv", 0, points);

  std::atomic<bool> stop{false};
  std::atomic<int> draws{0};
  std::thread drawer([&] {
    auto dc = plat::draw::DC::CreateImage(400, 300, 96, 96);
    while (!stop.load()) {
      // The thread moves a copy, since the GUI thread uses view_ at the same time.
      OverlayView v = view_;
      v.lon += (draws.load() % 2) * 1200;  // a new area each time: the blocks are replaced
      engine_->DrawImportPoints(*dc, v, 0x8 | 0x10000, 0, 1, 0, 1.0, 1.0);
      ++draws;
    }
  });
  // Runs at least 200 rounds and goes on until 20 pictures are done, so the two threads really
  // overlap.
  for (int i = 0; i < 200 || draws.load() < 20; ++i) {
    engine_->ReadLocalContents();
    int e = 0, x = 0;
    engine_->GetImportPointIdAt(200, 150, view_, &e, &x);
    // Reads every record inside the callback, where the lock is held. The pointers must not be
    // kept after it, as the next draw may replace the blocks.
    engine_->WithIconData([](const PointIconData& d) {
      int n = 0;
      for (const tagSLOCALCONTENT& r : d.local) n += r.id;
      for (int k = 0; k < d.importedCount; ++k) n += d.imported.get()[k].lon & 1;
      return n;
    });
    if (i % 10 == 0) engine_->FreeIconData();
  }
  // The flag must be set before join, or the thread would draw for ever; the join must come before
  // TearDown destroys the engine.
  stop = true;
  drawer.join();
  EXPECT_GE(draws.load(), 20);
}

}  // namespace
