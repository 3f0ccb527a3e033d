// Tables of the layer, scale and symbol definitions, read from the small
// files of tests/fixtures/mapdef (copied into a sandbox program folder) and
// from files the tests write. Expected values were read off those files by
// hand.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mapctrl/engine/definitions/definition_files.h"
#include "mapctrl/engine/definitions/definition_text.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::DC;

namespace {

// A sandbox with the fixture's program folder and a recorder of message boxes.
class Definitions : public ::testing::Test {
 protected:
  // The box must exist before a test writes or loads a file, and the responder must be in place
  // before a load fails, because a failed symbol load raises message boxes that the tests compare.
  void SetUp() override {
    box_ = pntest::SandboxFromFixture("mapdef");
    ASSERT_TRUE(box_->ok());
    // Each box is stored as "caption|text" and answered with OK, so a test can check both parts
    // with one string comparison.
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      messages_.push_back(std::string(r.caption) + "|" + std::string(r.text));
      return IDOK;
    });
  }
  // The responder holds a pointer to this fixture, so it has to be taken out before the fixture is
  // destroyed.
  void TearDown() override { plat::SetMessageBoxResponder(nullptr); }
  // Writes a file of the program folder and returns its path.
  std::string Program(const std::string& name, std::string_view content) {
    // An EXPECT is used because the ASSERT macros return without a value and would not compile in
    // a function that returns a string.
    EXPECT_TRUE(box_->WriteFile("Bin/" + name, content));
    return plat::fs::ProgramFile(name);
  }
  std::unique_ptr<pntest::Sandbox> box_;
  std::vector<std::string> messages_;
};

// GetDrawInfo returns 0 for a hit and for a miss alike, so its result cannot tell them apart. A
// caller recognises a miss by the code still being 0x77, with the other members zero.
tagSDRAWINFO Lookup(const CLayerInfo& layer, char kind, int type, int code) {
  tagSDRAWINFO out{};
  out.code = 0x77;  // left as it is when nothing is found
  EXPECT_EQ(layer.GetDrawInfo(kind, type, code, &out), 0);
  return out;
}

TEST(DefinitionText, CommaFieldsAndColours) {
  struct Field { const char* text; int n; const char* field; } fields[] = {
      {"a,b,,d", 0, "a"}, {"a,b,,d", 2, ""}, {"a,b,,d", 3, "d"}, {"a,b,,d", 4, ""},
      {"x", 0, "x"},      {" a , b", 1, " b"}, {"", 0, ""},
  };
  // Fields count from 0. A field past the end reads as empty, just like one between two commas,
  // and blanks around a field are kept.
  for (const Field& f : fields) EXPECT_EQ(GetCommaField(f.text, f.n), f.field) << f.text << " " << f.n;

  // Each part keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255. Missing or non-numeric
  // parts read as 0, and a fourth part is ignored.
  struct Colour { const char* text; COLORREF color; } colours[] = {
      {"255/128/0", RGB(255, 128, 0)}, {"255/128", RGB(255, 128, 0)}, {"", RGB(0, 0, 0)},
      {"256/-1/7", RGB(0, 255, 7)},    {"1/2/3/4", RGB(1, 2, 3)},     {" 9 / 8 /7", RGB(9, 8, 7)},
      {"x/5/y", RGB(0, 5, 0)},
  };
  for (const Colour& c : colours) EXPECT_EQ(CLayerInfo::ParseColor(c.text), c.color) << c.text;
  // A number too large for 32 bits stops at the largest int instead of wrapping round; parsing
  // ends at the first character that does not belong to the number.
  EXPECT_EQ(mapdef::ParseInt("99999999999"), 2147483647);
  EXPECT_EQ(mapdef::ParseInt("-12abc"), -12);
  EXPECT_DOUBLE_EQ(mapdef::ParseReal(" 2.5x"), 2.5);
}

TEST_F(Definitions, LayerFileGivesDefinitionsColoursAndLookups) {
  CLayerInfo layer;
  // Grey is the background before anything is loaded, and it also stays when a file gives no
  // usable BACKCOLOR.
  EXPECT_EQ(layer.GetBackColor(), RGB(128, 128, 128));
  // A layer load returns 1 for success and 0 for failure, unlike the scale table and the symbol
  // set, which return 0 for success.
  ASSERT_EQ(layer.LoadFile(LayerFilePath(0)), 1);
  EXPECT_EQ(layer.GetPath(), LayerFilePath(0));
  EXPECT_EQ(layer.GetBackColor(), RGB(10, 20, 30));
  // Lines before the first section, a line missing field 14 and a line with
  // an empty field 3 are dropped; the empty name and the unknown type stay.
  EXPECT_EQ(layer.GetCount(), 7);

  tagSDRAWINFO wild = Lookup(layer, 'k', kDrawLine, 5);  // no k line: the 'a' one
  EXPECT_EQ(wild.kind, 'a');
  EXPECT_STREQ(wild.name, "道路"_sj);
  EXPECT_EQ(wild.real1, 1.0);
  EXPECT_EQ(wild.real2, 2.5);
  EXPECT_STREQ(wild.text, "memo");
  EXPECT_EQ(wild.line.coreDouble, 0);
  EXPECT_EQ(wild.line.casingDouble, 1);
  EXPECT_EQ(wild.line.coreStyle, 1);
  EXPECT_EQ(wild.line.coreWidth, 2);
  EXPECT_EQ(wild.line.casingWidth, 4);
  EXPECT_EQ(wild.line.coreColor, RGB(255, 255, 255));
  EXPECT_EQ(wild.line.casingColor, RGB(100, 100, 100));
  // 0x105 & 0xFF is 5, the code asked for above. This time the kind has a line of its own, and
  // that one wins over the 'a' line.
  tagSDRAWINFO own = Lookup(layer, 'j', kDrawLine, 0x105);  // code compared by its low 8 bits
  EXPECT_EQ(own.kind, 'j');
  EXPECT_EQ(own.line.coreColor, RGB(255, 0, 0));

  tagSDRAWINFO area = Lookup(layer, 'j', kDrawArea, 7);
  EXPECT_EQ(area.kind, 'a');
  EXPECT_EQ(area.area.pattern, 2);
  EXPECT_EQ(area.area.shadow, 1);
  EXPECT_EQ(area.area.kept1, 9);
  EXPECT_EQ(area.area.fillColor, RGB(0, 0, 255));
  EXPECT_EQ(area.area.hatchBackColor, RGB(200, 200, 255));
  EXPECT_EQ(area.area.outlineWidth, 1);
  EXPECT_EQ(area.area.outlineColor, RGB(0, 0, 128));
  EXPECT_EQ(area.area.fillMode, 1);
  // The k lookup reaches a different definition from the j lookup above, which fell back to 'a'
  // and had fill mode 1.
  EXPECT_EQ(Lookup(layer, 'k', kDrawArea, 7).area.fillMode, 0);  // no field 16

  tagSDRAWINFO label = Lookup(layer, 'm', kDrawText, 12);  // 'A' serves every kind too
  EXPECT_STREQ(label.label.face, "ＭＳ ゴシック"_sj);
  EXPECT_EQ(label.label.size, 10);
  EXPECT_EQ(label.label.fontFlags, 0x20001);
  EXPECT_EQ(label.label.decoration, 3);
  EXPECT_EQ(label.label.boxColor, RGB(255, 255, 200));
  EXPECT_EQ(label.label.textColor, RGB(1, 2, 3));
  EXPECT_EQ(label.label.haloColor, RGB(255, 255, 255));

  EXPECT_EQ(Lookup(layer, 'a', kDrawLine, 20).name[0], '\0');
  EXPECT_EQ(Lookup(layer, 'a', 9, 40).drawType, 9);
  // A dropped line must look exactly like a code that was never defined: the preset 0x77 survives
  // the lookup.
  for (int dropped : {30, 31, 99}) EXPECT_EQ(Lookup(layer, 'a', kDrawLine, dropped).code, 0x77) << dropped;
  EXPECT_EQ(Lookup(layer, 'j', kDrawText, 5).code, 0x77);  // same code, other type

  EXPECT_EQ(layer.GetAreaColor(3), RGB(0, 255, 0));
  EXPECT_EQ(layer.GetAreaColor(1), RGB(255, 100, 100));
  EXPECT_EQ(layer.GetAreaColor(16), RGB(255, 250, 250));
}

TEST_F(Definitions, FileInfoLinesAndLongNames) {
  struct Case { const char* content; COLORREF back; } cases[] = {
      {"[FILEINFO]\nBACKCOLOR=0/0/255\n", RGB(0, 0, 255)},
      {"[FILEINFO]\nBACKCOLOR=\n", RGB(128, 128, 128)},
      {"[FILEINFO]\nBACKCOLOR=   \n", RGB(128, 128, 128)},
      {"[FILEINFO]\nBACKCOLORX=1/2/3\n", RGB(1, 2, 3)},  // nine characters are compared
      {"[FILEINFO]\nbackcolor=1/2/3\n", RGB(128, 128, 128)},
      {"BACKCOLOR=1/2/3\n[DRAWINFO]\n", RGB(128, 128, 128)},  // before any section
      {"[DRAWINFO]\nBACKCOLOR=1/2/3\n", RGB(128, 128, 128)},
  };
  for (const Case& c : cases) {
    // A fresh object per case is needed because a load starts from the colours already held; with
    // a shared one, the blue of the first case would show up in those that expect grey.
    CLayerInfo layer;
    EXPECT_EQ(layer.LoadFile(Program("Layer09.inf", c.content)), 1) << c.content;
    EXPECT_EQ(layer.GetBackColor(), c.back) << c.content;
    EXPECT_EQ(layer.GetCount(), 0) << c.content;
  }
  // Names are cut to 128 bytes, a double-byte character never split.
  std::string kana;
  // Each character takes two bytes, so 65 of them pass the 128-byte limit by two.
  for (int i = 0; i < 65; ++i) kana += "あ"_sj;  // 130 bytes
  // The tail fills fields 2 to 14. Without field 14 the line would be dropped and the name lookups
  // below would miss.
  const std::string tail = ",a,0,1,0,0,0,0,0,0,1,1,1/1/1,2/2/2\n";
  CLayerInfo layer;
  ASSERT_EQ(layer.LoadFile(Program("Layer09.inf",
                                   "[DRAWINFO]\n1," + std::string(130, 'x') + tail + "2,x" + kana + tail)),
            1);
  EXPECT_EQ(std::string(Lookup(layer, 'a', kDrawLine, 1).name), std::string(128, 'x'));
  // After the one-byte x, 63 characters end at byte 127 and the next would need bytes 128 and 129.
  // The name therefore stops at 127 bytes, one short of the limit.
  EXPECT_EQ(std::string(Lookup(layer, 'a', kDrawLine, 2).name), "x" + kana.substr(0, 126));
}

TEST_F(Definitions, FailedLayerLoadsKeepTheTable) {
  CLayerInfo layer;
  ASSERT_EQ(layer.LoadFile(LayerFilePath(0)), 1);
  const std::string path = layer.GetPath();
  EXPECT_EQ(layer.LoadFile(""), 0);
  EXPECT_EQ(layer.LoadFile(LayerFilePath(4)), 0);  // missing
  // A folder with the file's name gives a path that exists but cannot be opened for reading, which
  // is a different failure from a missing file.
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::RootFolder(plat::fs::Root::Program) + "Layer05.inf"));
  EXPECT_EQ(layer.LoadFile(LayerFilePath(5)), 0);  // there, but it cannot be read
  EXPECT_EQ(layer.GetCount(), 7);
  EXPECT_EQ(layer.GetPath(), path);
  EXPECT_EQ(layer.GetBackColor(), RGB(10, 20, 30));

  // A new load starts from the loaded colours and no definitions.
  ASSERT_EQ(layer.LoadFile(Program("Layer06.inf", "[ADMINPOLYINFO]\n1,9/9/9\n")), 1);
  // The definitions are replaced as a whole, while a colour the new file does not mention keeps
  // its earlier value: area 1 changes to 9/9/9, area 3 and the background do not.
  EXPECT_EQ(layer.GetCount(), 0);
  EXPECT_EQ(layer.GetBackColor(), RGB(10, 20, 30));
  EXPECT_EQ(layer.GetAreaColor(3), RGB(0, 255, 0));
  EXPECT_EQ(layer.GetAreaColor(1), RGB(9, 9, 9));

  // A definition added by hand joins the loaded table and is found by the same lookup as those
  // read from a file.
  tagSDRAWINFO added{};
  added.code = 8;
  added.kind = 'q';
  added.drawType = kDrawArea;
  EXPECT_EQ(layer.AddDrawInfo(added), 1);
  EXPECT_EQ(Lookup(layer, 'q', kDrawArea, 8).kind, 'q');
  // Release empties the definitions and the path but leaves the colours, so the background is
  // still that of the first file.
  layer.Release();
  EXPECT_EQ(layer.GetCount(), 0);
  EXPECT_EQ(layer.GetPath(), "");
  EXPECT_EQ(layer.GetBackColor(), RGB(10, 20, 30));
}

TEST_F(Definitions, LayerReloadWhileAnotherThreadLooksUp) {
  const std::string a = Program("Layer01.inf", "[DRAWINFO]\n5,a,j,0,1,0,0,0,0,0,0,1,1,1/1/1,1/1/1\n");
  std::string b = "[DRAWINFO]\n";
  // The 200 filler lines put the wanted definition last. A reader that saw a half-filled table
  // would miss it or count neither 1 nor 201 definitions.
  for (int i = 0; i < 200; ++i) b += "9,b,k,0,1,0,0,0,0,0,0,1,1,1/1/1,1/1/1\n";
  b += "5,b,j,0,1,0,0,0,0,0,0,1,1,2/2/2,2/2/2\n";
  const std::string pathB = Program("Layer02.inf", b);
  CLayerInfo layer;
  ASSERT_EQ(layer.LoadFile(a), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      tagSDRAWINFO out = Lookup(layer, 'j', kDrawLine, 5);
      // A miss leaves the colour at 0/0/0, which matches neither file, so it is counted as bad
      // too.
      if (out.line.coreColor != RGB(1, 1, 1) && out.line.coreColor != RGB(2, 2, 2)) ++bad;
      // The snapshot may belong to a later load than the lookup above, so its size is judged by
      // itself and not against the colour.
      auto snapshot = layer.Snapshot();
      if (snapshot->defs.size() != 1 && snapshot->defs.size() != 201) ++bad;
    }
  });
  // The loop begins with the long file because the short one is already loaded; from then on each
  // load swaps the contents.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(layer.LoadFile(i % 2 ? a : pathB), 1);
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

TEST_F(Definitions, ScaleTableItemsAndLookups) {
  CScaleTable table;
  ASSERT_EQ(table.LoadFile(ScaleInfoPath()), 0);
  ASSERT_EQ(table.Count(), 6);  // the three-field line adds nothing
  auto items = table.Snapshot();
  EXPECT_EQ((*items)[4].largest, 400000);
  EXPECT_EQ((*items)[4].smallest, 100001);
  EXPECT_EQ((*items)[4].kind, 'l');
  EXPECT_EQ((*items)[4].level, 5);

  // Both ends of a range belong to it. 25000.5 lies between the end of i at 25000 and the start of
  // j at 25001 and finds nothing, so the scale is not rounded first. Kind 0 marks an expected
  // miss.
  struct Find { double scale; char kind; int level; } finds[] = {
      {25000, 'i', 2}, {25000.5, 0, 0}, {25001, 'j', 3}, {60000, 'j', 3}, {1500, 'g', 1}, {400000, 'l', 5}, {0, 'g', 2},
      {400001, 0, 0},
  };
  for (const Find& f : finds) {
    auto item = table.FindByScale(f.scale);
    ASSERT_EQ(item.has_value(), f.kind != 0) << f.scale;
    if (item) {
      EXPECT_EQ(item->kind, f.kind) << f.scale;
      EXPECT_EQ(item->level, f.level) << f.scale;
    }
  }
  EXPECT_EQ(table.HasMapKind('k'), 1);
  EXPECT_EQ(table.HasMapKind('h'), 0);

  // With neighbours at 0 the kind itself must be in the table; with 1 a nearby kind may stand in.
  // The result is the middle of the range found, or -1 when there is none.
  struct Kind { char kind; int neighbours; double scale; } kinds[] = {
      {'j', 0, 62500},   // (100000 + 25001) / 2, halved as an integer
      {'g', 0, 1000},    // the last g line wins
      {'h', 0, -1},
      {'h', 1, 1000},    // the next finer kind
      {'m', 1, 250000},  // no m: the finer l, (400000 + 100001) / 2
      {'q', 1, -1},
      {'z', 1, -1},
  };
  for (const Kind& k : kinds) EXPECT_EQ(table.GetKindScale(k.kind, k.neighbours), k.scale) << k.kind;
}

TEST_F(Definitions, ScaleKindNeighboursAndFailedLoads) {
  // The middles are (25000 + 10000) / 2 = 17500 and (800000 + 400000) / 2 = 600000, so the value
  // shows which neighbour was taken.
  struct Case { const char* content; double kScale; } cases[] = {
      {"25000,10000,j,2\n", 17500},                   // no k: the finer j
      {"800000,400000,l,5\n", 600000},                // neither j nor k: the coarser l
      {"25000,10000,j,2\n800000,400000,l,5\n", 17500},  // the finer kind first
  };
  for (const Case& c : cases) {
    CScaleTable table;
    ASSERT_EQ(table.LoadFile(Program("Scale01.inf", c.content)), 0);
    EXPECT_EQ(table.GetKindScale('k', 1), c.kScale) << c.content;
    EXPECT_EQ(table.GetKindScale('k', 0), -1) << c.content;
  }
  CScaleTable table;
  ASSERT_EQ(table.LoadFile(ScaleInfoPath()), 0);
  // A missing file gives 6 and a folder in the file's place gives 2. Neither touches the six items
  // loaded before.
  EXPECT_EQ(table.LoadFile(ScaleFilePath(7)), 6);
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::RootFolder(plat::fs::Root::Program) + "Scale08.inf"));
  EXPECT_EQ(table.LoadFile(ScaleFilePath(8)), 2);
  EXPECT_EQ(table.Count(), 6);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(table.FindByScale(25000).has_value());
}

TEST_F(Definitions, OverlayCopyIsReadFirst) {
  // The program folder's file would give six items. A count of one shows that the overlay copy
  // replaces it and that the two are not merged.
  ASSERT_TRUE(box_->WriteFile("Overlay/scaleinfo.ini", "9,1,h,4\n"));
  CScaleTable table;
  ASSERT_EQ(table.LoadFile(ScaleInfoPath()), 0);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.FindByScale(5)->kind, 'h');
}

// Pictures of 8 x 2 cells: cell 0 holds an 8 x 8 red square at (8..15,
// 8..15) whose corner (8, 8) has the key colour; cell 9 is blue and opaque
// all over. Elsewhere the mask is white and the colour picture black.
void WritePictures(const SymbolFilePaths& files) {
  // 192 x 48 pixels make 8 x 2 cells of 24 pixels each.
  Bitmap color = Bitmap::CreateDibSection(192, 48), mask = Bitmap::CreateDibSection(192, 48);
  auto put = [](Bitmap& b, int x, int y, COLORREF c) {
    // Rows are stored bottom-up with three bytes per pixel in blue, green, red order, so y counted
    // from the top has to be turned round.
    uint8_t* p = b.Bits() + (b.Height() - 1 - y) * b.Stride() + 3 * x;
    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
  };
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 192; ++x) put(mask, x, y, RGB(255, 255, 255));
  // Black in the mask clears the ground under the AND, and the OR then sets the colour. White mask
  // over black colour leaves the ground unchanged.
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) put(mask, x, y, 0), put(color, x, y, RGB(255, 0, 0));
  put(color, 8, 8, kSymbolKeyColor);
  // Cell 9 is the second cell of the second row (9 = 8 + 1), so it starts at (24, 24).
  for (int y = 24; y < 48; ++y)
    for (int x = 24; x < 48; ++x) put(mask, x, y, 0), put(color, x, y, RGB(0, 0, 255));
  ASSERT_TRUE(color.SaveBmp(files.color));
  ASSERT_TRUE(mask.SaveBmp(files.mask));
}

// The ground differs from the red, the blue and the key colour, so a painted pixel can be told
// from an untouched one.
constexpr COLORREF kGround = RGB(10, 200, 30);

struct Canvas {
  std::unique_ptr<DC> dc = DC::CreateMemory();
  Bitmap bitmap = Bitmap::CreateDibSection(120, 120);
  Canvas() {
    dc->SelectBitmap(bitmap);
    dc->FillRect(RECT{0, 0, 120, 120}, plat::draw::Brush::Solid(kGround));
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  // Counting changed pixels over the whole canvas also catches drawing outside the spots a test
  // samples.
  int Changed() const {
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) n += At(x, y) != kGround;
    return n;
  }
};

TEST_F(Definitions, SymbolIndexAndDrawing) {
  const SymbolFilePaths files = SymbolFiles();
  WritePictures(files);
  CSymbolSet set;
  ASSERT_EQ(set.LoadFile(files.index, files.color, files.mask), 0);
  EXPECT_TRUE(messages_.empty());
  auto data = set.Snapshot();
  ASSERT_EQ(set.Count(), 4);  // CR LF lines; the empty one vanishes, short ones read 0
  const int pairs[4][2] = {{100, 0}, {101, 9}, {102, 0}, {0, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(data->pairs[i].id, pairs[i][0]);
    EXPECT_EQ(data->pairs[i].cell, pairs[i][1]);
  }
  EXPECT_EQ(data->folder, plat::fs::WithSlash(plat::fs::DirName(files.index)));

  {  // On screen: mask by AND, colour by OR, the cell's corner at (x - 12, y - 12).
    Canvas c;
    plat::draw::Size size{};
    // The cell's corner lands at (38, 38), so the square covers 46 to 53 both ways: 64 pixels less
    // the transparent one at (46, 46) gives 63. The size reported is 18 per unit of multiplier,
    // not the 24 of the cell.
    set.DrawSymbol(*c.dc, 100, 50, 50, 0, 1.0, &size);
    EXPECT_EQ(size.cx, 18);
    EXPECT_EQ(size.cy, 18);
    EXPECT_EQ(c.At(47, 46), RGB(255, 0, 0));
    EXPECT_EQ(c.At(53, 53), RGB(255, 0, 0));
    EXPECT_EQ(c.At(46, 46), kGround);  // the key colour is transparent
    EXPECT_EQ(c.At(45, 50), kGround);
    EXPECT_EQ(c.At(54, 50), kGround);
    EXPECT_EQ(c.Changed(), 63);
    // 65636 keeps 100 in its low 16 bits. Drawing 40 pixels lower puts the square clear of the
    // first one, so the red at (50, 90) can come from this call alone.
    set.DrawSymbol(*c.dc, 100 + 65536, 50, 90, 0, 1.0);  // ids compare by 16 bits
    EXPECT_EQ(c.At(50, 90), RGB(255, 0, 0));
  }
  {  // Multiplier 2: every opaque pixel becomes a 2 x 2 block.
    Canvas c;
    plat::draw::Size size{};
    // The 24-pixel cell doubles to 48 and stays centred on (60, 60), so it runs from 36 to 83.
    set.DrawSymbol(*c.dc, 101, 60, 60, 0, 2.0, &size);
    EXPECT_EQ(size.cx, 36);
    EXPECT_EQ(size.cy, 36);
    EXPECT_EQ(c.At(36, 36), RGB(0, 0, 255));
    EXPECT_EQ(c.At(83, 83), RGB(0, 0, 255));
    EXPECT_EQ(c.At(35, 60), kGround);
    EXPECT_EQ(c.At(84, 60), kGround);
    EXPECT_EQ(c.Changed(), 48 * 48);
  }
  {  // Grey mode takes the pixel-by-pixel path at multiplier 1 too.
    Canvas c;
    set.DrawSymbol(*c.dc, 101, 60, 60, 1, 1.0);
    EXPECT_EQ(c.At(48, 48), ConvColorMode(RGB(0, 0, 255), 1));
    EXPECT_EQ(c.At(71, 71), ConvColorMode(RGB(0, 0, 255), 1));
    EXPECT_EQ(c.Changed(), 24 * 24);
  }
  {
    Canvas c;
    // The size starts as 5 x 5 to prove that an unknown id writes zeros into it instead of leaving
    // it alone.
    plat::draw::Size size{5, 5};
    set.DrawSymbol(*c.dc, 555, 60, 60, 0, 1.0, &size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_EQ(c.Changed(), 0);
  }
}

TEST_F(Definitions, SymbolLoadFailures) {
  const SymbolFilePaths files = SymbolFiles();
  CSymbolSet set;
  // An empty index path gives 5 and a missing index 6, and neither raises a message box; an index
  // that exists but cannot be read does raise one.
  EXPECT_EQ(set.LoadFile("", files.color, files.mask), 5);
  EXPECT_EQ(set.LoadFile(plat::fs::ProgramFile("Image\\None.ini"), files.color, files.mask), 6);
  EXPECT_TRUE(messages_.empty());
  // The pictures are missing: each one is reported, the index is still taken.
  EXPECT_EQ(set.LoadFile(files.index, files.color, files.mask), 0);
  EXPECT_EQ(set.Count(), 4);
  ASSERT_EQ(messages_.size(), 2u);
  // The colour picture is reported before the mask, and the failure of the first does not stop the
  // second from being tried.
  EXPECT_EQ(messages_[0], "Error Message|" + files.color + "の読み込みに失敗しました"_sj);
  EXPECT_EQ(messages_[1], "Error Message|" + files.mask + "の読み込みに失敗しました"_sj);
  Canvas c;
  // Id 100 is in the index, but without pictures there is nothing to copy, so the canvas must stay
  // untouched.
  set.DrawSymbol(*c.dc, 100, 50, 50, 0, 1.0);
  EXPECT_EQ(c.Changed(), 0);
  // An index that cannot be read keeps the loaded set.
  const std::string folder = plat::fs::RootFolder(plat::fs::Root::Program) + "Image/Broken.ini";
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  // The two earlier messages are cleared so that the count covers the next load alone. The
  // pictures are still missing, so a single message also shows that the load ended at the index.
  messages_.clear();
  EXPECT_EQ(set.LoadFile(folder, files.color, files.mask), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Error Message|" + folder + "の読み込みに失敗しました"_sj);
  EXPECT_EQ(set.Count(), 4);
}

TEST_F(Definitions, SymbolReloadWhileAnotherThreadDraws) {
  const SymbolFilePaths files = SymbolFiles();
  WritePictures(files);
  CSymbolSet set;
  ASSERT_EQ(set.LoadFile(files.index, files.color, files.mask), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread drawer([&] {
    Canvas c;
    while (!stop) {
      set.DrawSymbol(*c.dc, 101, 60, 60, 0, 1.0);
      set.DrawSymbol(*c.dc, 101, 60, 60, 1, 1.5);
      // The first draw paints the centre plain blue, so a second draw that found no picture would
      // leave blue there instead of the converted colour. At 1.5 the cell is 36 pixels wide and
      // still covers the centre.
      if (c.At(60, 60) != ConvColorMode(RGB(0, 0, 255), 1)) ++bad;
    }
  });
  // The same files are loaded each time, so whichever set the drawing thread meets, the picture
  // has to come out the same.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(set.LoadFile(files.index, files.color, files.mask), 0);
  stop = true;
  // The counter is read after the join, when the drawing thread can no longer add to it.
  drawer.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
