// The icon sets of the Image folder: the index parser, cell geometry and
// bounds, drawing at scale 1.0 and scaled, the key colours, unknown codes,
// the program's genre lookups and label, route attributes, and the
// own-icon reader.
#include <gtest/gtest.h>

#include <cstring>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "mapctrl/overlays/icons/icon_file_reader.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/icons/own_icon_image.h"
#include "mapctrl/overlays/icons/sprite_sheet.h"
#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using vistrel::tools::GenreCellColour;
using vistrel::tools::GridCellColour;

namespace {

// COLORREF keeps red in its low byte, so the picture tools' 0xRRGGBB values must be reordered
// before they are compared with GetPixel: 0x3366CC becomes 0x00CC6633.
COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// A pixel that still has this colour after a draw was left unpainted or lay under a transparent
// part, which is how the tests detect both.
constexpr COLORREF kGround = RGB(10, 20, 30);

std::unique_ptr<plat::draw::DC> Canvas() {
  auto dc = plat::draw::DC::CreateImage(200, 200, 96, 96);
  dc->FillRect(RECT{0, 0, 200, 200}, plat::draw::Brush::Solid(kGround));
  return dc;
}

TEST(IconSetFiles, GenreIndexLines) {
  // The lines mix valid keys with ones in the wrong place: Genre9 stands before any section and
  // Genre0 has number 0, so neither may add a name. The second IconSizeX and Genre1 lines check
  // that the last value wins even after the section has changed.
  const std::string text =
      "; comment\r\nGenre9=before any section\r\n[BitmapInfo]\r\nGenre1=One\r\nGenre2=Two\r\nGenre0=zero\r\n"
      "IconSizeX=24\r\nIconSizeY=20\r\nTotalSizeX=240\r\nTotalSizeY=1234567890123456\r\nTotalIconNum=7\r\n"
      "Icon5=1,99\r\n[Other]\r\n\r\n[IconInfo]\r\nIcon3=1,1100\r\nIcon4=2\r\nIcon6=0,5\r\nIcon7 no equals\r\n"
      "IconSizeX=32\r\nGenre1=Again\r\n";
  const iconset::GenreIconInfo info = iconset::ParseGenreIconInfo(text);
  ASSERT_EQ(2u, info.names.size());
  EXPECT_EQ("Again", info.names[0].name);  // a later line replaces the name
  EXPECT_EQ(2, info.names[1].number);
  EXPECT_EQ(32, info.cellWidth);  // the size line after [IconInfo] is a bitmap key too
  EXPECT_EQ(20, info.cellHeight);
  EXPECT_EQ(240, info.totalWidth);
  EXPECT_EQ(0, info.totalHeight);  // a number longer than 15 characters reads 0
  EXPECT_EQ(7, info.iconCount);
  // Icon5 stands before [IconInfo]; Icon6 has genre 0; Icon7 has no "=".
  struct Want {
    int cell, genre, code;
  };
  // Icon4 has no code and reads 0. The last entry comes from "IconSizeX=32" inside [IconInfo]: it
  // also counts as an icon line, with "SizeX" read as cell 0 and 32 as the genre.
  const Want want[] = {{3, 1, 1100}, {4, 2, 0}, {0, 32, 0}};
  ASSERT_EQ(std::size(want), info.icons.size());
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(want[i].cell, info.icons[i].cell) << i;
    EXPECT_EQ(want[i].genre, info.icons[i].genre) << i;
    EXPECT_EQ(want[i].code, info.icons[i].code) << i;
  }
}

TEST(IconSetFiles, PairsAttributesAndCells) {
  // The third field is ignored, the blank line adds no pair, and "x" reads as number 0 instead of
  // dropping its line.
  const auto pairs = iconset::ParseCellPairs("5,9,extra\r\n\r\nx,3\r\n");
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(5, pairs[0].number);
  EXPECT_EQ(0, pairs[1].number);
  // Grid indexes count from 0 with eight 32-pixel cells to a row, so index 9 is 1 * 8 + 1 and
  // starts at (32, 32).
  const auto symbol = iconset::GridCell(pairs[0].index);  // column 1 of row 1
  ASSERT_TRUE(symbol);
  EXPECT_EQ(32, symbol->x);
  EXPECT_EQ(32, symbol->y);

  iconset::RouteAttribute a;
  // The cell is written from 1 and stored from 0, so 7 becomes 6; the text from the semicolon on
  // does not disturb the number.
  ASSERT_TRUE(iconset::ParseRouteAttribute("2,4,text,7;note", &a));
  EXPECT_EQ(2, a.key1);
  EXPECT_EQ(4, a.key2);
  EXPECT_EQ("text", a.text);
  EXPECT_EQ(6, a.cell);
  EXPECT_FALSE(iconset::ParseRouteAttribute("", &a));

  struct Case {
    int cell, w, h, total;
    bool ok;
    int x, y;
  };
  // Numbered cells count from 1, unlike the grid indexes. With 240 / 24 = 10 cells to a row, cell
  // 11 has offset 10, which is column 0 of row 1 at (0, 24), and cell 10 ends the first row at x =
  // 9 * 24 = 216.
  const Case cases[] = {
      {11, 24, 24, 240, true, 0, 24},  // the first cell of the second row
      {10, 24, 24, 240, true, 216, 0},
      {0, 24, 24, 240, false, 0, 0},    // no picture
      {1, -1, 24, 240, false, 0, 0},    // size not read
      {1, 300, 24, 240, false, 0, 0},   // a row narrower than a cell
  };
  for (const Case& c : cases) {
    const auto r = iconset::NumberedCell(c.cell, c.w, c.h, c.total);
    EXPECT_EQ(c.ok, r.has_value()) << c.cell;
    // Both conditions are needed: a wrong result has already been reported above, and reading an
    // empty optional here would be undefined.
    if (r && c.ok) {
      EXPECT_EQ(c.x, r->x) << c.cell;
      EXPECT_EQ(c.y, r->y) << c.cell;
    }
  }
}

// Gives each test a sandbox with freshly written icon sets under Bin, and records message box
// texts instead of showing them, so a test can check what a failed load reports.
class IconStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The responder captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      messages_.emplace_back(r.text);
      return IDOK;
    });
    ASSERT_TRUE(box_.ok());
    ASSERT_TRUE(vistrel::tools::WriteIconSets(box_.Path("Bin"), nullptr));
    // The program's sets with a code listed twice and one without a picture.
    std::string index = vistrel::tools::GenreIconIndex();
    // After the replacement, code 1100 is listed twice and 1102 points at cell 0, which has no
    // picture. The lookup and drawing tests rely on both. The assertion comes first because
    // replace throws when the position is npos.
    const std::string once = "Icon3=1,1102\r\n";
    ASSERT_NE(index.find(once), std::string::npos);
    index.replace(index.find(once), once.size(), "Icon3=1,1100\r\nIcon0=1,1102\r\n");
    ASSERT_TRUE(box_.WriteFile("Bin/Image/GenreIconInfo.ini", index));
  }
  void TearDown() override { plat::SetMessageBoxResponder(nullptr); }
  pntest::Sandbox box_;
  std::vector<std::string> messages_;
};

TEST_F(IconStoreTest, DrawsCellsAtScaleOneScaledAndInGrey) {
  // The store gets its colour conversion as a function; the grey check below calls the same
  // function to work out the expected colour.
  CIconImageStore store(ConvColorMode);
  ASSERT_EQ(1, store.LoadImages("XeltOnNet.exe"));
  EXPECT_TRUE(messages_.empty());
  struct Case {
    const char* name;
    int code, grey;
    double m;
    POINT inside, outside;  // offsets from the point drawn at
    int result;
  };
  const COLORREF cell13 = Ref(GenreCellColour(13));  // icon 2014
  // Icons are centred on the point given. At scale 1.0 a 24-pixel cell reaches 12 pixels each way,
  // so offset (11, 11) is still inside the cell but in its transparent corner; at 2.0 the reach is
  // 24 and (22, 22) plays the same part. The refused cases probe the centre, where a wrongly drawn
  // icon would show.
  const Case cases[] = {
      {"blit", 2014, 0, 1.0, {8, 0}, {11, 11}, 1},        // the disc's edge; the cell's corner is key colour
      {"scaled", 2014, 0, 2.0, {17, 0}, {22, 22}, 1},     // each pixel a 2 x 2 rectangle
      {"reduced", 2014, 0, 0.9, {7, 0}, {10, 10}, 1},
      {"unknown code", 4242, 0, 1.0, {0, 0}, {0, 0}, 0},  // not drawn
      {"cell 0", 1102, 0, 1.0, {0, 0}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dc = Canvas();
    EXPECT_EQ(c.result, store.DrawGenreIcon(*dc, 100, 100, c.code, c.grey, c.m, c.m));
    EXPECT_EQ(c.result == 1 ? cell13 : kGround, dc->GetPixel(100 + c.inside.x, 100 + c.inside.y));
    EXPECT_EQ(kGround, dc->GetPixel(100 + c.outside.x, 100 + c.outside.y));
  }
  // Imported photos carry icon 2018: cell 20 of the set.
  auto photo = Canvas();
  EXPECT_EQ(1, store.DrawGenreIcon(*photo, 100, 100, 2018, 0, 1.0, 1.0));
  EXPECT_EQ(Ref(GenreCellColour(20)), photo->GetPixel(100 + 8, 100));
  auto dc = Canvas();
  EXPECT_EQ(1, store.DrawGenreIcon(*dc, 100, 100, 2014, 1, 1.0, 1.0));
  EXPECT_EQ(ConvColorMode(cell13, 1), dc->GetPixel(100, 100));
  // The 32 x 32 sets: symbol 5 sits in cell 9, point-list picture 2 in cell 1.
  EXPECT_EQ(1, store.DrawVicsSymbol(*dc, 50, 50, 5, 0, 1.0, 1.0));
  EXPECT_EQ(Ref(GridCellColour(9)), dc->GetPixel(50, 50));
  EXPECT_EQ(1, store.DrawPointListImage(*dc, 150, 50, 2, 0, 1.0, 1.0));
  EXPECT_EQ(Ref(GridCellColour(1)), dc->GetPixel(150, 50));
  // This point is inside the 32 x 32 cell, which reaches 16 pixels from its centre, so ground here
  // means that the key colour was left out.
  EXPECT_EQ(kGround, dc->GetPixel(150 - 10, 50 - 10));
  EXPECT_EQ(0, store.DrawPointListImage(*dc, 150, 50, 77, 0, 1.0, 1.0));
  std::string text;
  int cell = 0;
  // A hit returns the cell counted from 0. A miss sets the cell to -1, so a value left from an
  // earlier call cannot be taken for a result.
  EXPECT_TRUE(store.FindRouteAttribute(2, 4, &text, &cell));
  EXPECT_EQ(std::string("階段"_sjv), text);
  EXPECT_EQ(0, cell);
  EXPECT_FALSE(store.FindRouteAttribute(9, 9, &text, &cell));
  EXPECT_EQ(-1, cell);
}

TEST_F(IconStoreTest, BadCellsDrawNothingAndMissingFilesAreReported) {
  // Cells beyond the picture, and a cell size larger than the picture.
  ASSERT_TRUE(box_.WriteFile("Bin/Image/GenreIconInfo.ini",
                             "[BitmapInfo]\r\nIconSizeX=24\r\nIconSizeY=24\r\nTotalSizeX=240\r\n[IconInfo]\r\n"
                             "Icon31=1,500\r\nIcon1=1,501\r\nIcon2147483647=1,502\r\n"));
  ASSERT_TRUE(box_.WriteFile("Bin/Image/PointlistImage.ini", "1,8\r\n2,-1\r\n"));
  // The count promises two attributes but just one is given. The load then returns 0 and even the
  // well-formed first attribute cannot be found, though no message box appears.
  ASSERT_TRUE(box_.WriteFile("Bin/Image/PRouteAttr.ini", "[ATTRIBUTE_INFO]\r\nAttributeNum=2\r\nAttributeInfo1=1,1,a,1\r\n"));
  CIconImageStore store;
  EXPECT_EQ(0, store.LoadImages("XeltOnNet.exe"));  // the empty second attribute
  EXPECT_FALSE(store.FindRouteAttribute(1, 1, nullptr, nullptr));
  EXPECT_TRUE(messages_.empty());
  auto dc = Canvas();
  // Code 500 is in cell 31, the start of row 3 at y = 72. Code 502 is in the largest int: its row,
  // 214748364, times 24 is about 5.15 billion, which does not fit in 32 bits, so the bounds check
  // must hold for such values too. Both scales are tried, as scaled drawing must refuse them as
  // well.
  for (int code : {500, 502}) {
    for (double m : {1.0, 2.0}) {
      EXPECT_EQ(0, store.DrawGenreIcon(*dc, 100, 100, code, 0, m, m)) << code;
    }
  }
  // A valid cell from the same index still draws, so the refusals above come from the cells and
  // not from the load result of 0.
  EXPECT_EQ(1, store.DrawGenreIcon(*dc, 100, 100, 501, 0, 1.0, 1.0));
  EXPECT_EQ(0, store.DrawPointListImage(*dc, 50, 50, 1, 0, 1.0, 1.0));  // row 1 of a one-row picture
  // This entry has index -1, which must be refused rather than read from before the picture.
  EXPECT_EQ(0, store.DrawPointListImage(*dc, 50, 50, 2, 0, 1.0, 1.0));
  EXPECT_EQ(kGround, dc->GetPixel(50, 50));

  std::remove(box_.Path("Bin/Image/GenreIconImage_Mask.bmp").c_str());
  std::remove(box_.Path("Bin/Image/VICSSymbol.ini").c_str());
  EXPECT_EQ(0, store.LoadImages("XeltOnNet.exe"));
  ASSERT_EQ(1u, messages_.size());  // loading stops at the missing index
  EXPECT_NE(std::string::npos, messages_[0].find("VICSSymbol.ini"));
  EXPECT_NE(std::string::npos, messages_[0].find("の読み込みに失敗しました"_sjv));
  // This icon drew before the reload. With its mask file gone it must no longer draw, so the
  // reload has not kept the old pictures.
  EXPECT_EQ(0, store.DrawGenreIcon(*dc, 100, 100, 501, 0, 1.0, 1.0));
}

TEST_F(IconStoreTest, BitmapFilesWithTheirKeyColour) {
  vistrel::tools::Picture p(16, 16);
  // The left eight columns get the key colour and the right eight a visible one, so one row of
  // pixels tests both.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) p.At(x, y) = 0xFF000000u | (x < 8 ? 0xF8F8F8u : 0x3366CCu);
  ASSERT_TRUE(box_.WriteFile("icon.bmp", vistrel::tools::EncodeBmp(p)));
  CIconImageStore store;
  auto dc = Canvas();
  EXPECT_EQ(1, store.DrawBitmapFile(box_.Path("icon.bmp"), *dc, 100, 100, 16, 16, 0, 1.0, 1.0));
  // Centred on 100, the 16 pixels run from x = 92 to 107: x = 93 is column 1, in the key half, and
  // x = 103 is column 11, in the coloured half.
  EXPECT_EQ(kGround, dc->GetPixel(93, 100));  // key colour: transparent
  EXPECT_EQ(RGB(0x33, 0x66, 0xCC), dc->GetPixel(103, 100));
  EXPECT_EQ(0, store.DrawBitmapFile(box_.Path("missing.bmp"), *dc, 100, 100, 16, 16, 0, 1.0, 1.0));
  // A picture smaller than its listed size is not drawn and says so, so
  // that the built-in icon stands in.
  EXPECT_EQ(0, store.DrawBitmapFile(box_.Path("icon.bmp"), *dc, 150, 100, 24, 24, 0, 1.0, 1.0));
  EXPECT_EQ(0, store.DrawBitmapFile(box_.Path("icon.bmp"), *dc, 150, 100, 24, 24, 0, 2.0, 2.0));
  EXPECT_EQ(kGround, dc->GetPixel(153, 100));
  CGenreIconSet set;
  EXPECT_EQ(1, set.DrawBitmapFile(box_.Path("icon.bmp"), *dc, 20, 20, 16, 16, 2.0, 2.0));
  // At scale 2.0 the picture covers x = 4 to 35, so x = 22 falls in column 9, just inside the
  // coloured half.
  EXPECT_EQ(RGB(0x33, 0x66, 0xCC), dc->GetPixel(20 + 2, 20));
}

TEST_F(IconStoreTest, ProgramGenreSetLookupsAndLabel) {
  CGenreIconSet set;
  EXPECT_EQ(1, set.LoadImages());
  ASSERT_EQ(2, set.GetGenreCount());
  // Genres and positions are counted from 0 here, although the index file numbers genres from 1:
  // Genre1 is genre 0.
  EXPECT_EQ(std::string("施設"_sjv), set.GetGenreName(0));
  EXPECT_EQ(1100, set.GetIconCode(0, 0));
  EXPECT_EQ(-1, set.GetIconCode(0, 9));
  EXPECT_EQ(-1, set.GetIconCode(2, 0));  // no such genre
  int genre = 0, position = 0;
  // FindIcon returns 0 for success, not 1 as the drawing calls do. Code 1100 stands at positions 0
  // and 2, and the later one is reported.
  EXPECT_EQ(0, set.FindIcon(1100, &genre, &position));  // the second 1100
  EXPECT_EQ(0, genre);
  EXPECT_EQ(2, position);
  EXPECT_EQ(0, set.FindIcon(2001, &genre, &position));
  EXPECT_EQ(1, genre);
  EXPECT_EQ(1, position);
  EXPECT_EQ(-1, set.FindIcon(7, &genre, &position));
  EXPECT_EQ(-1, genre);

  // Counts nearly white pixels around an icon drawn at double size. The plain icon must have none,
  // so whatever is counted for the labelled one belongs to its label.
  auto whites = [&](uint32_t code) {
    auto dc = Canvas();
    EXPECT_EQ(1, set.DrawIcon(*dc, 100, 100, code, 2.0, 2.0));
    int n = 0;
    for (int y = 70; y < 120; ++y)
      for (int x = 75; x < 120; ++x) {
        const COLORREF c = dc->GetPixel(x, y);
        n += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
      }
    return n;
  };
  EXPECT_EQ(0, whites(2019));
  // The icon code stays in the low bits and the label comes from the top byte. The test asks for
  // more than a few pixels, not an exact count, because the glyph's shape depends on the font.
  EXPECT_GT(whites((3u << 24) | 2019), 5);  // the label "1"
  auto dc = Canvas();
  EXPECT_EQ(0, set.DrawIcon(*dc, 100, 100, 1102, 1.0, 1.0));
  EXPECT_EQ(1, set.DrawGenreIcon(*dc, 100, 100, 5, 0, 1.0, 1.0));

  // A reload keeps names the new index lacks.
  ASSERT_TRUE(box_.WriteFile("Bin/Image/GenreIconInfo.ini", "[BitmapInfo]\r\nGenre1=New\r\n"));
  set.LoadImages();
  EXPECT_EQ("New", set.GetGenreName(0));
  EXPECT_EQ(std::string("グループ"_sjv), set.GetGenreName(1));
}

TEST_F(IconStoreTest, SpriteSheetCells) {
  CSpriteSheet sheet;
  EXPECT_FALSE(sheet.LoadBitmaps(0, 271, 4));
  plat::draw::Bitmap image = plat::draw::Bitmap::CreateDibSection(32, 16), mask = plat::draw::Bitmap::CreateDibSection(32, 16);
  {
    auto m = plat::draw::DC::CreateMemory();
    m->SelectBitmap(mask);
    // White in the mask means transparent. The left half is not painted, so cell 0 shows the
    // image's red while cell 1 leaves the ground as it was.
    m->FillRect(RECT{16, 0, 32, 16}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    m->SelectBitmap(image);
    m->FillRect(RECT{0, 0, 16, 16}, plat::draw::Brush::Solid(RGB(200, 0, 0)));
    // Selecting an empty bitmap releases the image from this DC before the sheet uses it; under
    // GDI rules a bitmap can be selected into just one DC at a time.
    m->SelectBitmap(plat::draw::Bitmap());
  }
  sheet.SetBitmaps(image, mask);
  ASSERT_TRUE(sheet.AddCell(16, 16, 0, 0));
  ASSERT_TRUE(sheet.AddCell(16, 16, 16, 0));
  // AddCell accepts the cell although 30 + 16 = 46 passes the width of 32; the bounds are applied
  // by DrawCell, which refuses it below.
  ASSERT_TRUE(sheet.AddCell(16, 16, 30, 0));  // beyond the pictures
  auto dc = Canvas();
  EXPECT_TRUE(sheet.DrawCell(*dc, 10, 10, 0));
  EXPECT_EQ(RGB(200, 0, 0), dc->GetPixel(10, 10));
  EXPECT_TRUE(sheet.DrawCell(*dc, 40, 10, 1));
  EXPECT_EQ(kGround, dc->GetPixel(40, 10));
  EXPECT_FALSE(sheet.DrawCell(*dc, 60, 10, 2));
  // Three cells were added, so index 3 is the first one past the end.
  EXPECT_FALSE(sheet.DrawCell(*dc, 60, 10, 3));
}

// An .ico of the control's picture encoder: 16 x 16, left half opaque blue.
std::string HalfIcon(int side) {
  vistrel::tools::Picture p(side, side);
  // The right half keeps the picture's initial pixels, which the drawing checks below expect to be
  // transparent.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side / 2; ++x) p.At(x, y) = 0xFF0000FFu;
  return vistrel::tools::EncodeIco(p);
}

TEST_F(IconStoreTest, OwnIconFilesAreReadWithBoundsChecks) {
  const std::string good = HalfIcon(16);
  // The span only views the string's bytes, so the string must outlive the decode call.
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  ASSERT_EQ(1u, iconset::DecodeIconImages(bytes(good)).size());
  struct Case {
    const char* name;
    std::size_t offset;  // byte changed (or the length cut to it)
    int value;           // -1: cut
  };
  // Each case spoils one field of a valid file. The file header takes 6 bytes and the single
  // directory entry 16, so the image header starts at 22. Setting byte 22 + 5, the second byte of
  // the width, to 0x10 turns 16 into 4112. The height field counts picture and mask rows together,
  // so an odd 33 cannot be split in two.
  const Case cases[] = {
      {"truncated image", 100, -1},        {"no directory", 4, -1},       {"offset past the end", 18, 0x7F},
      {"size past the end", 14, 0x7F},    {"header size too large", 22 + 1, 0x70},
      {"width too large", 22 + 5, 0x10},  {"odd height", 22 + 8, 33},     {"bit depth", 22 + 14, 7},
      {"compressed", 22 + 16, 1},          {"200 images", 4, 200},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    if (c.value < 0)
      bad.resize(c.offset);
    else
      bad[c.offset] = static_cast<char>(c.value);
    EXPECT_TRUE(iconset::DecodeIconImages(bytes(bad)).empty()) << c.name;
  }
  // An executable is no icon source.
  EXPECT_TRUE(iconset::DecodeIconImages(bytes(std::string("MZ\x90\0\3\0\0\0", 8))).empty());

  ASSERT_TRUE(box_.WriteFile("own.ico", good));
  ASSERT_TRUE(box_.WriteFile("big.ico", HalfIcon(32)));
  CSmallIconImage small;
  auto dc = Canvas();
  // Drawing before a successful load gives -2, distinct from the -1 of a file that cannot be
  // loaded.
  EXPECT_EQ(-2, small.Draw(*dc, 50, 50, 1.0, 1.0, 0, nullptr));
  EXPECT_EQ(-1, small.Load(box_.Path("none.ico").c_str()));
  ASSERT_EQ(0, small.Load(box_.Path("own.ico").c_str()));
  EXPECT_EQ(0, small.Draw(*dc, 50, 50, 1.0, 1.0, 0, nullptr));
  // The icon covers 42 to 57 in both directions, so (42, 42) is its first pixel, in the blue half,
  // and x = 54 lies in the transparent half.
  EXPECT_EQ(RGB(0, 0, 255), dc->GetPixel(50 - 8, 50 - 8));
  EXPECT_EQ(kGround, dc->GetPixel(50 + 4, 50));
  EXPECT_EQ(-1, small.Load(box_.Path("none.ico").c_str()));  // keeps the picture
  EXPECT_EQ(box_.Path("own.ico"), small.Picture().Path());
  CIconImage large;  // a 16-pixel icon stretched to 32 x 32
  ASSERT_EQ(0, large.LoadFromFile(box_.Path("own.ico").c_str()));
  // Scale 0.5 brings the 32-pixel picture back to 16 on the canvas, so the same offsets as for the
  // small icon apply.
  EXPECT_EQ(0, large.Draw(*dc, 150, 150, 0.5, 0.5));
  EXPECT_EQ(RGB(0, 0, 255), dc->GetPixel(150 - 8, 150 - 8));
  EXPECT_EQ(kGround, dc->GetPixel(150 + 4, 150));
}

}  // namespace
