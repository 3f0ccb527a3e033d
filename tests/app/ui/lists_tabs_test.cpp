// The grid list, the report list, the skinned tabs and the page switcher.
#include <cstring>

#include "app/common/token_splitter.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "platform/controls/static_control.h"
#include "platform/window/message_loop.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

// All three channels must be below 140. The skin's default text (10, 20, 30) and black grid lines
// count as dark, while the disabled text (200, 0, 0) and the light backgrounds do not.
bool Dark(COLORREF c) { return GetRValue(c) < 140 && GetGValue(c) < 140 && GetBValue(c) < 140; }

// Dark pixels of the image inside r.
int DarkPixels(const plat::WindowImage& img, const RECT& r) {
  int n = 0;
  // The rectangle is clipped to the image, so one that reaches outside never asks for a missing
  // pixel. Its right and bottom edges are exclusive.
  for (int y = std::max<int>(0, r.top); y < std::min<int>(img.height, r.bottom); ++y) {
    for (int x = std::max<int>(0, r.left); x < std::min<int>(img.width, r.right); ++x) n += Dark(img.Pixel(x, y)) ? 1 : 0;
  }
  return n;
}

// Passing a text starts a parse and passing nullopt continues it. The position lives in each
// splitter, so alternating calls on two of them do not disturb each other.
TEST(TokenSplitter, TwoParsesInterleaveAndTheTextStaysWhole) {
  const std::string a = "a,,c";
  const std::string b = "x,y";
  CTokenSplitter first, second;
  EXPECT_EQ(first.SplitToken(a, ","), "a");
  EXPECT_EQ(second.SplitToken(b, ","), "x");
  // The empty field between the two commas is a token of its own: "a,,c" gives "a", "", "c". Only
  // the call after the last field returns a result that tests false, which is how a caller tells
  // the end from an empty field.
  EXPECT_EQ(first.SplitToken(std::nullopt, ","), "");
  EXPECT_EQ(second.SplitToken(std::nullopt, ","), "y");
  EXPECT_EQ(first.SplitToken(std::nullopt, ","), "c");
  EXPECT_FALSE(first.SplitToken(std::nullopt, ","));
  EXPECT_FALSE(second.SplitToken(std::nullopt, ","));
  EXPECT_EQ(a, "a,,c");
}

class ListsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    // The skin colours differ clearly from one another, so the tests can tell from a pixel which
    // colour was used for a face or a text.
    skin_.dialogBG = RGB(220, 230, 240);
    skin_.dialogHilight = RGB(250, 250, 250);
    skin_.dialogShadow = RGB(90, 90, 90);
    skin_.textDefault = RGB(10, 20, 30);
    skin_.textDisabled = RGB(200, 0, 0);
    ASSERT_TRUE(dlg_.Create());
  }
  void TearDown() override {
    dlg_.Destroy();
    UiTest::TearDown();
  }
  plat::WindowImage Shot() { return Render(dlg_.Handle()); }
  static int TextHeight(int fontHeight) {
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    // Expected row heights are built from the metrics of the font the controls use, so the tests
    // do not fix a pixel height for the text.
    dc->SelectFont(SkinControlFont(fontHeight));
    return dc->GetTextMetrics().height;
  }

  RecordingDlg dlg_;
};

TEST_F(ListsTest, GridRowsMeasureByLinesAndDrawTheSecondLineHalfWayDown) {
  CGridListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 280, 140}, dlg_.Handle(), 500));
  const std::string two = std::string("東京タワー"_sj) + "\r\n" + "港区芝公園"_sj;
  list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(two.c_str()));
  list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("abc"));
  // A row with a line break uses the font of height 10 for both lines, a one-line row the font of
  // height 13. Either way 6 pixels are added to the text.
  EXPECT_EQ(list.GetItemHeightAt(0), 2 * TextHeight(10) + 6);
  EXPECT_EQ(list.GetItemHeightAt(1), TextHeight(13) + 6);
  EXPECT_EQ(list.GetHorizontalExtent(), list.WidestRow());
  EXPECT_GT(list.WidestRow(), 14);

  const plat::WindowImage img = Shot();
  const int h0 = list.GetItemHeightAt(0), mid = h0 / 2;
  EXPECT_GT(DarkPixels(img, RECT{3, 3, 120, mid}), 0);    // the name in the upper half
  // The rectangle stops before h0 - 1, because that pixel row is the black grid line and would
  // count as dark even without any address text.
  EXPECT_GT(DarkPixels(img, RECT{5, mid, 120, h0 - 1}), 0);  // the address from half-way down
  // Grid lines: grey along the top, black along the bottom; the odd row is cream.
  EXPECT_EQ(img.Pixel(100, 1), kGridLine);
  EXPECT_EQ(img.Pixel(100, h0 - 1), RGB(0, 0, 0));
  // x = 270 lies to the right of the texts, so the pixel shows the bare row colour. Rows count
  // from 0, which makes the second row, starting at h0, the odd one.
  EXPECT_EQ(img.Pixel(270, h0 + 3), kGridRowOdd);
  EXPECT_EQ(img.Pixel(270, 3), kGridRowEven);

  // A list exactly as wide as its widest row: the black line turns up the right side.
  list.MoveWindow(RECT{0, 0, list.WidestRow(), 140});
  const plat::WindowImage narrow = Shot();
  EXPECT_EQ(narrow.Pixel(list.WidestRow() - 2, h0 + 5), RGB(0, 0, 0));
  list.Destroy();
}

// A one-line row wider than the list is shown on two lines, whole: it
// leaves as much ink in a narrow list as on one line in a wide one.
TEST_F(ListsTest, AGridRowTooWideForTheListShowsOnTwoLines) {
  const std::string line = "指定された情報では、該当するデータがありませんでした。"_sj;
  CGridListBox wide;
  ASSERT_TRUE(wide.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 700, 60}, dlg_.Handle(), 502));
  wide.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  ASSERT_EQ(wide.GetItemHeightAt(0), TextHeight(13) + 6);
  // The bottom grid line is left out: it is black and as long as the list is wide, so 700 against
  // 200 pixels of line would distort the comparison of ink.
  const long long whole = DarkPixels(Shot(), RECT{0, 0, 700, wide.GetItemHeightAt(0) - 1});
  // Both lists sit at the dialog's top-left corner, so the wide one has to go before the narrow
  // one is rendered.
  wide.Destroy();

  CGridListBox narrow;
  ASSERT_TRUE(narrow.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 200, 100}, dlg_.Handle(), 503));
  narrow.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // A row that wraps keeps the font of height 13 on both lines, unlike a row with its own line
  // break, which uses height 10.
  EXPECT_EQ(narrow.GetItemHeightAt(0), 2 * TextHeight(13) + 6);
  EXPECT_LE(narrow.WidestRow(), 200);
  const long long shown = DarkPixels(Shot(), RECT{0, 0, 200, narrow.GetItemHeightAt(0) - 1});
  // Five percent may be lost: with 1000 dark pixels on one line, the wrapped row must show at
  // least 950. A row cut off at the right edge would fall well short.
  EXPECT_GE(shown, whole * 95 / 100) << shown << " of " << whole;
  narrow.Destroy();
}

TEST_F(ListsTest, PictureRowsAreAtLeast26High) {
  CGridListBox list;
  // The mode is set before the row is added, so that the row is measured and drawn as a picture
  // row.
  list.pictureMode = 1;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 280, 140}, dlg_.Handle(), 501));
  // In picture mode a row is a raw record rather than a plain string: zero-terminated text at the
  // start and a 32-bit picture number at kGridPictureOffset, hence the 4 extra bytes. memcpy
  // writes the number because the offset in a char array need not be aligned for an integer.
  char record[kGridPictureOffset + 4] = {};
  std::strcpy(record, "history");
  const std::int32_t picture = 3;
  std::memcpy(record + kGridPictureOffset, &picture, sizeof picture);
  list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(list.GetItemHeightAt(0), 26);
  const plat::WindowImage img = Shot();
  // Picture 3 at (3, 5): its tile colour differs from the row.
  EXPECT_NE(img.Pixel(3 + 8, 5 + 2), kGridRowEven);
  list.Destroy();
}

class ReportTest : public ListsTest {
 protected:
  // Makes a list 40 pixels high at the given top with three columns of 80 pixels. The column edges
  // at 0, 80, 160 and 240 are what the pixel rectangles in the tests are built on.
  void Make(CReportListCtrl& list, int id, int top) {
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER, RECT{0, top, 280, top + 40}, dlg_.Handle(), id));
    list.SetImageList(list.RowHeightImages(), LVSIL_SMALL);
    list.genreIcon = 0;
    list.InsertColumn(0, "a", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "b", LVCFMT_LEFT, 80);
    list.InsertColumn(2, "c", LVCFMT_LEFT, 80);
  }
};

TEST_F(ReportTest, EmptyMiddleFieldLeavesItsColumnBlankAndTheRecordWhole) {
  CReportListCtrl list;
  Make(list, 510, 0);
  tagSMYBOXDATA record{};
  std::strcpy(record.cmt, "AAA,,CCC");
  // The item's own text stays empty; what is painted comes from the record behind the item data.
  // Only a pointer is stored, so the record must live as long as the row can be painted.
  list.SetItemData(list.InsertItem(0, ""), reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(list.GetRowHeight(), 16);
  const plat::WindowImage img = Shot();
  EXPECT_GT(DarkPixels(img, RECT{4, 2, 78, 14}), 0);
  // The middle column runs from x = 80 to 160. Ink here would mean that the empty field was
  // skipped and "CCC" had moved one column to the left.
  EXPECT_EQ(DarkPixels(img, RECT{81, 2, 158, 14}), 0);
  EXPECT_GT(DarkPixels(img, RECT{161, 2, 238, 14}), 0);
  EXPECT_STREQ(record.cmt, "AAA,,CCC");  // painting never cuts the stored text
  list.Destroy();
}

TEST_F(ReportTest, RowWithoutRecordShowsTheNoDataText) {
  CReportListCtrl none, same;
  Make(none, 511, 0);
  Make(same, 512, 50);
  // This row gets no item data. It must look exactly like a row whose record holds the no-data
  // text.
  none.InsertItem(0, "");
  tagSMYBOXDATA record{};
  std::strcpy(record.cmt, CReportListCtrl::NoDataText());
  same.SetItemData(same.InsertItem(0, ""), reinterpret_cast<LPARAM>(&record));
  const plat::WindowImage img = Shot();
  // Without this check two blank rows would also pass the comparison below.
  EXPECT_GT(DarkPixels(img, RECT{0, 2, 240, 14}), 0);
  for (int y = 0; y < 16; ++y) {
    // The lists stand 50 pixels apart, so each pixel is compared with the one 50 lower, over one
    // row of 16 pixels and the full width of the three columns.
    for (int x = 0; x < 240; ++x) ASSERT_EQ(img.Pixel(x, y), img.Pixel(x, 50 + y)) << x << "," << y;
  }
  none.Destroy();
  same.Destroy();
}

TEST_F(ListsTest, TabsPagesAndFaces) {
  CSkinTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, RECT{10, 10, 290, 140}, dlg_.Handle(), 520));
  CTabPageSwitcher pages;
  plat::ctl::Static one, two;
  ASSERT_TRUE(one.Create("one", WS_VISIBLE, RECT{0, 0, 10, 10}, dlg_.Handle(), 521));
  ASSERT_TRUE(two.Create("two", WS_VISIBLE, RECT{0, 0, 10, 10}, dlg_.Handle(), 522));
  EXPECT_FALSE(pages.AddPage("x", &one));  // no tab control yet
  pages.SetTabCtrl(&tabs);
  EXPECT_FALSE(pages.AddPage(nullptr, &one));
  // A refused page must not leave a tab behind, or tabs and pages would no longer match by index.
  EXPECT_EQ(tabs.GetItemCount(), 0);
  ASSERT_TRUE(pages.AddPage("地図"_sj, &one));
  ASSERT_TRUE(pages.AddPage("検索"_sj, &two));
  EXPECT_EQ(tabs.Items().size(), 2u);
  RECT first{};
  ASSERT_TRUE(tabs.GetItemRect(0, &first));
  // The strip is the height of a tab plus 4 pixels; the pages are laid out below it.
  EXPECT_EQ(tabs.stripHeight, first.bottom - first.top + 4);

  pages.LayoutPages();
  const RECT r = one.GetWindowRect();
  const POINT tl = dlg_.ScreenToClient(POINT{r.left, r.top});
  EXPECT_EQ(tl.x, 10);
  // The page starts directly under the strip of the tab control, whose corner is at (10, 10), and
  // takes its width of 290 - 10 = 280 in place of the 10 pixels it was created with.
  EXPECT_EQ(tl.y, 10 + tabs.stripHeight);
  EXPECT_EQ(r.right - r.left, 280);
  pages.ShowPage(1);
  EXPECT_FALSE(one.IsWindowVisible());
  EXPECT_TRUE(two.IsWindowVisible());
  tabs.SetCurSel(0);
  // SW_SHOW follows the tab control's selection: with tab 0 selected, page one comes back and page
  // two is hidden.
  pages.ShowPages(SW_SHOW);
  EXPECT_TRUE(one.IsWindowVisible());
  EXPECT_FALSE(two.IsWindowVisible());
  pages.ShowPages(SW_HIDE);
  EXPECT_FALSE(one.IsWindowVisible());

  // A tab added disabled draws its name in the disabled colour; the selected
  // tab's bottom edge has its face colour.
  tabs.InsertItem(2, "off");
  // InsertItem made the tab in the control; this call adds the entry that the drawing uses, with 0
  // marking it disabled.
  tabs.AddItem("off", 0);
  RECT off{}, sel{};
  tabs.GetItemRect(2, &off);
  tabs.GetItemRect(0, &sel);
  const plat::WindowImage img = Shot();
  auto reddish = [&](const RECT& t) {
    int n = 0;
    // Tab rectangles are relative to the tab control, which stands at (10, 10) in the dialog's
    // image, hence the offset of 10 here and below.
    for (int y = t.top + 10; y < t.bottom + 10; ++y) {
      for (int x = t.left + 10; x < t.right + 10; ++x) {
        const COLORREF c = img.Pixel(x, y);
        // Matches the disabled colour (200, 0, 0). The dialog background (220, 230, 240) has
        // enough red but fails on green, and the default text (10, 20, 30) fails on red.
        n += GetRValue(c) > 150 && GetGValue(c) < 100 ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_GT(reddish(off), 0);
  EXPECT_EQ(reddish(sel), 0);
  EXPECT_EQ(img.Pixel(10 + (sel.left + sel.right) / 2, 10 + sel.bottom), skin_.dialogBG);
  EXPECT_EQ(img.Pixel(10 + (off.left + off.right) / 2, 10 + off.bottom), skin_.dialogHilight);
  one.Destroy();
  two.Destroy();
  tabs.Destroy();
}

// A window that counts its paints.
class PaintCounter : public plat::ctl::Control {
 public:
  int paints = 0;

 protected:
  void OnPaint(plat::PaintContext&) override { ++paints; }
};

// With its repaint partner set, the tabs' painting invalidates the same
// area of the partner window while that window has the focus; without the
// focus, or without the flag, the partner is left alone.
TEST_F(ListsTest, TabsRepaintTheirPartnerWhileItHasTheFocus) {
  CSkinTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, RECT{10, 10, 290, 140}, dlg_.Handle(), 523));
  tabs.InsertItem(0, "one");
  tabs.AddItem("one", 1);
  tabs.stripHeight = 30;
  PaintCounter partner;
  // The partner overlaps the tabs from y = 20 down, so the area the tabs paint also covers part of
  // it.
  ASSERT_TRUE(partner.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{10, 20, 200, 200}, dlg_.Handle(), 524));
  tabs.partner = [&partner]() -> plat::Window* { return &partner; };
  const struct {
    unsigned char flag;
    bool focus;
    bool repainted;
  } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flag) << c.focus);
    tabs.repaintPartner = c.flag;
    if (c.focus) partner.SetFocus();
    else tabs.SetFocus();
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(partner.HasFocus(), c.focus);
    // Paints left over from creation and the focus change are worked off first, so that a higher
    // count afterwards can only come from the tabs' painting.
    partner.Update();
    const int before = partner.paints;
    tabs.Invalidate(false);
    // The order matters: painting the tabs is what invalidates the partner, and the partner's
    // Update then carries out that paint. The other way round, the count would be read too early.
    tabs.Update();
    partner.Update();
    EXPECT_EQ(partner.paints > before, c.repainted);
  }
  partner.Destroy();
  tabs.Destroy();
}

}  // namespace
}  // namespace uitest
