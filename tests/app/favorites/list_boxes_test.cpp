// The favourite, imported-point and group lists: row texts, frame
// geometry, measuring, and one offscreen render of each list checked at
// chosen pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/favorites/groups/group_list_box.h"
#include "app/favorites/rules/import_point_array.h"
#include "app/favorites/lists/mybox_list_box.h"
#include "app/service/group_records.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

tagSMYBOXDATA Favourite(const char* genre, const char* icon, const char* date, const char* title, const char* cmt) {
  tagSMYBOXDATA r{};
  std::strcpy(r.gnrcd, genre);
  std::strcpy(r.mkid, icon);
  std::strcpy(r.lstupdt, date);
  std::strcpy(r.title, title);
  std::strcpy(r.cmt, cmt);
  return r;
}

tagSIMPORTLISTDATA Imported(const char* genre, const char* icon, int noEdit, std::uint8_t kind2) {
  tagSIMPORTLISTDATA e{};
  e.item = Favourite(genre, icon, "2024-11-05-10-00-00", "Pt", "note");
  e.noEdit = noEdit;
  e.kind2 = kind2;
  return e;
}

TEST(FavouriteRows, RowTexts) {
  const tagSMYBOXDATA shop = Favourite("A0100", "12", "2024-03-07-12-00-00", "Shop", "nice");
  const tagSMYBOXDATA memo = Favourite("A0400", "40", "2024-12-25-00-00-00", "Memo", "hidden");
  const tagSMYBOXDATA undated = Favourite("A0100", "12", "", "Only", "hidden");
  EXPECT_EQ(fav::MyBoxRowText(&shop, true), "Shop  3/7\r\n  nice");
  EXPECT_EQ(fav::MyBoxRowText(&memo, true), "Memo  12/25\r\n ");
  EXPECT_EQ(fav::MyBoxRowText(&undated, true), "Only");
  EXPECT_EQ(fav::MyBoxRowText(nullptr, true), "該当するデータはありません。"_sj);
  EXPECT_EQ(fav::MyBoxRowText(nullptr, false), "");

  struct Case {
    const char* genre;
    int noEdit;
    std::string text;
  } cases[] = {
      {"A0100", 0, "Pt  11/5\r\n  note"},
      {"A0100", 2, "Pt  11/5    ( 編集不可 )\r\n  note"_sj},
      {"A0400", 0, "Pt  11/5 \r\n "},
      {"A0400", 1, "Pt  11/5    ( 編集不可 )\r\n "_sj},
  };
  for (const Case& c : cases) {
    const tagSIMPORTLISTDATA e = Imported(c.genre, "3", c.noEdit, 0);
    EXPECT_EQ(fav::ImportRowText(&e, true), c.text) << c.genre << c.noEdit;
  }
  EXPECT_EQ(fav::ImportRowText(nullptr, true), "該当するデータはありません。"_sj);
}

TEST(FavouriteRows, FrameFollowsTheScrolledEdge) {
  using P = std::vector<POINT>;
  auto same = [](const P& a, const P& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    }
    return true;
  };
  struct Case {
    RECT row;
    int widest, client;
    P light, dark;
  } cases[] = {
      // Rows no wider than the client area: a full frame.
      {{0, 0, 200, 30}, 150, 200, {{200, 1}, {1, 1}, {1, 29}}, {{0, 29}, {198, 29}, {198, 1}}},
      // Scrolled to the end (the row ends at the widest row): the right edge from T + 2.
      {{-50, 0, 300, 30}, 300, 250, {{-50, 1}, {298, 1}}, {{-50, 29}, {298, 29}, {298, 2}}},
      {{-50, 0, 299, 30}, 300, 250, {{-50, 1}, {297, 1}}, {{-50, 29}, {297, 29}, {297, 2}}},
      // A row ending inside the client area of a wider list.
      {{0, 0, 240, 30}, 300, 250, {{240, 1}, {1, 1}, {1, 29}}, {{2, 29}, {240, 29}}},
      // A row running on past the visible width: top and bottom only.
      {{0, 0, 280, 30}, 300, 250, {{0, 1}, {280, 1}}, {{0, 29}, {280, 29}}},
  };
  for (const Case& c : cases) {
    const fav::RowFrame f = fav::MyBoxRowFrame(c.row, c.widest, c.client);
    EXPECT_TRUE(same(f.light, c.light)) << c.row.right << "/" << c.widest;
    EXPECT_TRUE(same(f.dark, c.dark)) << c.row.right << "/" << c.widest;
  }
}

// Draws every icon and mark as a solid square of a colour picked by its
// code, and records the calls.
class RecordingPainter : public CIconPainter {
 public:
  struct Call {
    int sheet;  // -1 for a genre icon
    unsigned code;
    int x, y;
  };
  static COLORREF ColorOf(unsigned code) { return RGB(code % 7 * 30, 200, 40 + code % 5 * 40); }
  int DrawIcon(HDC dc, int x, int y, unsigned code, double, double) override {
    calls.push_back({-1, code, x, y});
    dc->FillRect(RECT{x - 4, y - 4, x + 4, y + 4}, plat::draw::Brush::Solid(ColorOf(code)));
    return 1;
  }
  int DrawSprite(HDC dc, int sheet, int cell, int x, int y) override {
    calls.push_back({sheet, static_cast<unsigned>(cell), x, y});
    dc->FillRect(RECT{x, y, x + 6, y + 6}, plat::draw::Brush::Solid(ColorOf(static_cast<unsigned>(sheet + cell))));
    return 1;
  }
  const Call* Find(int sheet, unsigned code) const {
    for (const Call& c : calls) {
      if (c.sheet == sheet && c.code == code) return &c;
    }
    return nullptr;
  }
  std::vector<Call> calls;
};

bool Dark(COLORREF c) { return GetRValue(c) < 140 && GetGValue(c) < 140 && GetBValue(c) < 140; }

int DarkPixels(const plat::WindowImage& img, const RECT& r) {
  int n = 0;
  for (int y = std::max<int>(0, r.top); y < std::min<int>(img.height, r.bottom); ++y) {
    for (int x = std::max<int>(0, r.left); x < std::min<int>(img.width, r.right); ++x) n += Dark(img.Pixel(x, y)) ? 1 : 0;
  }
  return n;
}

int LineHeight(int fontHeight) {
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(CreateFixedFont("ＭＳ ゴシック"_sj, fontHeight));
  return dc->GetTextMetrics().height;
}

class ListBoxTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    uitest::RegisterTestTemplates();
    ASSERT_TRUE(dlg_.Create());
    SetIconPainter(&painter_);
  }
  void TearDown() override {
    SetIconPainter(nullptr);
    dlg_.Destroy();
    UiTest::TearDown();
  }
  // Adds a row the way the pages do: the text, then the record as item data.
  template <typename List>
  int AddRow(List& list, const char* text, const void* record) {
    const int i = static_cast<int>(list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    list.SetItemData(i, reinterpret_cast<std::uintptr_t>(record));
    return i;
  }
  plat::WindowImage Shot() { return uitest::Render(dlg_.Handle()); }

  uitest::RecordingDlg dlg_;
  RecordingPainter painter_;
};

TEST_F(ListBoxTest, FavouriteRowsMeasureDrawAndScroll) {
  CMyBoxListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          RECT{0, 0, 280, 150}, dlg_.Handle(), 600));
  EXPECT_EQ(list.ClientWidth(), 280);
  const tagSMYBOXDATA shop = Favourite("A0100", "12", "2024-03-07-12-00-00", "Shop", "nice");
  const tagSMYBOXDATA undated = Favourite("A0100", "12", "", "Only", "");
  const tagSMYBOXDATA label = Favourite("00003", "2019", "2024-03-07-12-00-00", "Via", "x");
  AddRow(list, "Shop  3/7\r\n  nice", &shop);
  AddRow(list, "Only", &undated);
  AddRow(list, "x", nullptr);  // a message row measured by its added text
  AddRow(list, "Via  3/7\r\n  x", &label);
  const int h0 = 2 * LineHeight(10) + 6, h1 = LineHeight(13) + 6;
  EXPECT_EQ(list.GetItemHeightAt(0), h0);
  EXPECT_EQ(list.GetItemHeightAt(1), h1);
  EXPECT_EQ(list.GetItemHeightAt(2), h1);
  EXPECT_EQ(list.GetHorizontalExtent(), 0);  // every row fits the client area
  list.SetCurSel(1);

  const plat::WindowImage img = Shot();
  const int t1 = h0, t2 = h0 + h1, t3 = h0 + 2 * h1;
  // Icons: centred at (16, 14), 4 higher on the one-line row, none on the message row,
  // and the numbered route point with its number in the top byte.
  ASSERT_NE(painter_.Find(-1, 12), nullptr);
  EXPECT_EQ(painter_.Find(-1, 12)->x, 16);
  EXPECT_EQ(painter_.Find(-1, 12)->y, 14);
  EXPECT_EQ(painter_.calls[1].y, t1 + 10);
  EXPECT_NE(painter_.Find(-1, (3u << 24) + 2019), nullptr);
  EXPECT_EQ(painter_.calls.size(), 3u);
  EXPECT_EQ(img.Pixel(16, 14), RecordingPainter::ColorOf(12));
  // Row colours: even white, the selected row dark from one pixel right and below its corner.
  EXPECT_EQ(img.Pixel(270, 5), kGridRowEven);
  EXPECT_EQ(img.Pixel(270, t1 + 5), kGridSelBack);
  EXPECT_NE(img.Pixel(0, t1 + 5), kGridSelBack);
  EXPECT_EQ(img.Pixel(270, t2 + 5), kGridRowEven);
  EXPECT_EQ(img.Pixel(270, t3 + 5), kGridRowOdd);
  // Frame: light top line, black bottom line and right edge two pixels in.
  EXPECT_EQ(img.Pixel(100, 1), RGB(192, 192, 192));
  EXPECT_EQ(img.Pixel(100, h0 - 1), RGB(0, 0, 0));
  EXPECT_EQ(img.Pixel(278, 5), RGB(0, 0, 0));
  // Text: the title from x 29 in the upper half, the comment in the lower half;
  // the message row reads its own text far beyond the width of "x".
  EXPECT_GT(DarkPixels(img, RECT{29, 2, 120, h0 / 2}), 0);
  EXPECT_GT(DarkPixels(img, RECT{31, h0 / 2, 120, h0 - 1}), 0);
  EXPECT_GT(DarkPixels(img, RECT{60, t2 + 2, 200, t3 - 1}), 0);

  // A wide row sets the horizontal extent; resetting removes it; narrow rows
  // afterwards leave it alone.
  const std::string wide(60, 'W');
  AddRow(list, wide.c_str(), &undated);
  EXPECT_GT(list.GetHorizontalExtent(), 280);
  EXPECT_EQ(list.GetHorizontalExtent(), list.WidestRow());
  list.ResetItems();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHorizontalExtent(), 0);
  EXPECT_EQ(list.WidestRow(), 0);
  AddRow(list, "short", &undated);
  EXPECT_EQ(list.GetHorizontalExtent(), 0);
  AddRow(list, wide.c_str(), &undated);
  const int extent = list.GetHorizontalExtent();
  EXPECT_GT(extent, 280);
  // A width or height of 0 changes nothing.
  list.MoveWindow(RECT{0, 0, 0, 150});
  list.MoveWindow(RECT{0, 0, 200, 0});
  EXPECT_EQ(list.ClientWidth(), 280);
  EXPECT_EQ(list.GetHorizontalExtent(), extent);
  list.Destroy();
}

// A 32 x 32 icon file of one opaque colour (32-bit image with its AND mask).
std::string SolidIcon(COLORREF color) {
  std::string f;
  auto u8 = [&f](int v) { f += static_cast<char>(v & 0xFF); };
  auto u16 = [&](int v) { u8(v); u8(v >> 8); };
  auto u32 = [&](int v) { u16(v); u16(v >> 16); };
  const int image = 40 + 32 * 32 * 4 + 32 * 4;
  u16(0); u16(1); u16(1);                                     // directory: one icon
  u8(32); u8(32); u8(0); u8(0); u16(1); u16(32); u32(image); u32(22);
  u32(40); u32(32); u32(64); u16(1); u16(32); u32(0); u32(0); u32(0); u32(0); u32(0); u32(0);
  for (int i = 0; i < 32 * 32; ++i) {
    u8(GetBValue(color)); u8(GetGValue(color)); u8(GetRValue(color)); u8(255);
  }
  for (int i = 0; i < 32 * 4; ++i) u8(0);  // AND mask: every pixel opaque
  return f;
}

TEST_F(ListBoxTest, ImportedPointRowsPickTheirIcon) {
  CImportDataListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 280, 150}, dlg_.Handle(), 601));
  const std::string iconPath = sandbox_->Path("own.ico");
  {
    std::ofstream out(iconPath, std::ios::binary);
    out << SolidIcon(RGB(0, 0, 255));
  }
  tagSIMPORTLISTDATA genre = Imported("A0100", "7", 0, 0);
  tagSIMPORTLISTDATA own = Imported("A0100", "0", 1, 0);
  std::strcpy(own.iconFile, iconPath.c_str());
  tagSIMPORTLISTDATA expiring = Imported("A0100", "0", 0, 1);
  std::strcpy(expiring.iconFile, sandbox_->Path("missing.ico").c_str());
  tagSIMPORTLISTDATA plain = Imported("A0400", "-1", 0, 0);
  for (const tagSIMPORTLISTDATA* e : {&genre, &own, &expiring, &plain}) AddRow(list, "a\r\nb", e);
  const int h = list.GetItemHeightAt(0);

  const plat::WindowImage img = Shot();
  ASSERT_EQ(painter_.calls.size(), 3u);  // the own icon is drawn from its file
  EXPECT_EQ(painter_.calls[0].code, 7u);
  EXPECT_EQ(painter_.calls[1].code, 2015u);
  EXPECT_EQ(painter_.calls[1].y, 2 * h + 14);
  EXPECT_EQ(painter_.calls[2].code, 2014u);
  EXPECT_EQ(img.Pixel(16, 14), RecordingPainter::ColorOf(7));
  EXPECT_EQ(img.Pixel(16, h + 14), RGB(0, 0, 255));
  EXPECT_EQ(img.Pixel(16 + 12, h + 14), kGridRowOdd);  // scale 0.6: about 19 pixels across
  // The no-edit note runs on past the title on the first line.
  EXPECT_GT(DarkPixels(img, RECT{90, h + 2, 200, h + h / 2}), 0);
  EXPECT_EQ(DarkPixels(img, RECT{90, 2, 200, h / 2}), 0);
  list.Destroy();
}

TEST_F(ListBoxTest, GroupRowsShowPublishRoleAndStateMarks) {
  CGroupListBox list;
  list.mode = CGroupListBox::kGroupMode;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 280, 150}, dlg_.Handle(), 602));
  tagSGROUPDATA published{};
  published.ulank = 'A';
  published.attr7 = 1;  // new
  published.attr9 = 1;  // full
  tagSGROUPDATA audited{};
  audited.ulank = 'A';
  audited.audit = 1;
  const int a = list.AddRow("\vAlpha\r\n  first group");
  const int b = list.AddRow("Beta\r\n  second");
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_NE(list.SetRowData(a, &published), -1);
  EXPECT_NE(list.SetRowData(b, &audited), -1);
  EXPECT_EQ(list.SetRowData(2, &audited), -1);
  EXPECT_EQ(list.GetRowData(a), &published);
  EXPECT_EQ(list.GetRowData(5), nullptr);
  const int h = list.GetItemHeightAt(0);
  EXPECT_EQ(h, 2 * LineHeight(10) + 6);

  const plat::WindowImage img = Shot();
  // Row 0: red publish mark at (3, 5), owner mark at (23, 7), new and full marks after the name.
  const RecordingPainter::Call* publish = painter_.Find(kPublishMarkSheet, 0);
  ASSERT_NE(publish, nullptr);
  EXPECT_EQ(publish->x, 3);
  EXPECT_EQ(publish->y, 5);
  const RecordingPainter::Call* owner = painter_.Find(kRoleMarkSheet, 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->x, 23);
  EXPECT_EQ(owner->y, 7);
  const RecordingPainter::Call* fresh = painter_.Find(kStateMarkSheet, 0);
  const RecordingPainter::Call* full = painter_.Find(kStateMarkSheet, 2);
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_GT(fresh->x, 59 + 10);
  EXPECT_EQ(full->x, fresh->x + 20);
  EXPECT_EQ(painter_.Find(kStateMarkSheet, 1), nullptr);
  // Row 1: grey publish mark, no role mark under audit, text still from 59.
  const RecordingPainter::Call* grey = painter_.Find(kPublishMarkSheet, 1);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->y, h + 5);
  int roleMarks = 0;
  for (const auto& c : painter_.calls) roleMarks += c.sheet == kRoleMarkSheet ? 1 : 0;
  EXPECT_EQ(roleMarks, 1);
  EXPECT_EQ(img.Pixel(3 + 2, 5 + 2), RecordingPainter::ColorOf(kPublishMarkSheet));
  EXPECT_EQ(DarkPixels(img, RECT{30, h + 2, 58, h + h / 2}), 0);
  EXPECT_GT(DarkPixels(img, RECT{59, h + 2, 100, h + h / 2}), 0);
  // The vertical tab is not drawn: the name starts at 59 on row 0 too.
  EXPECT_EQ(DarkPixels(img, RECT{30, 2, 58, h / 2}), 0);

  // One very wide row: the extent equals its width.
  const std::string wide = std::string(80, 'W') + "\r\n  x";
  list.AddRow(wide.c_str());
  EXPECT_EQ(list.GetHorizontalExtent(), list.WidestRow());
  EXPECT_GT(list.WidestRow(), 280);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHorizontalExtent(), 0);
  EXPECT_EQ(list.GetRowData(0), nullptr);
  list.Destroy();
}

TEST_F(ListBoxTest, MemberRowsShowTheirRole) {
  CGroupListBox list;
  list.mode = CGroupListBox::kMemberMode;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 280, 150}, dlg_.Handle(), 603));
  tagSGROUPMEMBER resting{};
  resting.ulank = 'U';
  resting.ustat = 31;
  tagSGROUPMEMBER unknown{};
  unknown.ulank = 'U';
  unknown.ustat = 20;
  list.SetRowData(list.AddRow("hanako"), &resting);
  list.SetRowData(list.AddRow("jiro"), &unknown);
  const int h = list.GetItemHeightAt(0);
  EXPECT_EQ(h, 2 * LineHeight(10) + 6);  // members always take two lines

  const plat::WindowImage img = Shot();
  ASSERT_EQ(painter_.calls.size(), 1u);
  EXPECT_EQ(painter_.calls[0].sheet, kRoleMarkSheet);
  EXPECT_EQ(painter_.calls[0].code, 3u);  // greyed member
  EXPECT_EQ(painter_.calls[0].x, 3);
  EXPECT_EQ(painter_.calls[0].y, 7);
  EXPECT_GT(DarkPixels(img, RECT{39, 6, 90, h - 1}), 0);
  EXPECT_GT(DarkPixels(img, RECT{3, h + 6, 20, 2 * h - 1}), 0);  // no mark: the name from 3
  list.Destroy();
}

}  // namespace
