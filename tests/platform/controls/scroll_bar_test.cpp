// The scroll bars of the list box, the list view and the tree view: shown
// as their contents call for and drawn in the standard colours, scrolling
// by the mouse on the bars, and sideways by the keys and the wheels.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/tree_view.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

constexpr int kWidth = 150, kHeight = 120;

// Keeps the scroll messages a control gets (code of each).
template <class Base>
class Recording : public Base {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_VSCROLL) vertical.push_back(LoWord(wParam));
    if (msg == WM_HSCROLL) sideways.push_back(LoWord(wParam));
    return Base::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> vertical, sideways;
};

// One kind of control under test: made with `rows` rows of text (the last
// one `wide` pixels of text or so), and where its view stands.
struct Scrolled {
  virtual ~Scrolled() = default;
  virtual ctl::Control& control() = 0;
  virtual void Fill(int rows, bool wide) = 0;
  virtual int Top() const = 0;  // the first row shown
  std::vector<int>* vertical = nullptr;
  std::vector<int>* sideways = nullptr;
};

std::string RowText(int i, bool wide) {
  return wide ? "row " + std::to_string(i) + std::string(60, 'W') : "row " + std::to_string(i);
}

struct ListBoxCase : Scrolled {
  Recording<ctl::ListBox> list;
  explicit ListBoxCase(HWND parent) {
    EXPECT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS, RECT{10, 10, 10 + kWidth, 10 + kHeight}, parent, 5));
    vertical = &list.vertical;
    sideways = &list.sideways;
  }
  ctl::Control& control() override { return list; }
  void Fill(int rows, bool wide) override {
    list.ResetContent();
    for (int i = 0; i < rows; ++i) list.AddString(RowText(i, false));
    list.SetHorizontalExtent(wide ? 3 * kWidth : 0);  // as the favourites lists set it
  }
  int Top() const override { return list.GetTopIndex(); }
};

struct ListViewCase : Scrolled {
  Recording<ctl::ListView> view;
  explicit ListViewCase(HWND parent) {
    EXPECT_TRUE(view.Create(WS_VISIBLE, RECT{10, 10, 10 + kWidth, 10 + kHeight}, parent, 6));
    view.InsertColumn(0, "name", LVCFMT_LEFT, kWidth - 20);
    vertical = &view.vertical;
    sideways = &view.sideways;
  }
  ctl::Control& control() override { return view; }
  void Fill(int rows, bool wide) override {
    view.DeleteAllItems();
    for (int i = 0; i < rows; ++i) view.InsertItem(i, RowText(i, false));
    view.SetColumnWidth(0, wide ? 3 * kWidth : kWidth - 20);
  }
  int Top() const override { return view.GetTopIndex(); }
};

struct TreeViewCase : Scrolled {
  Recording<ctl::TreeView> tree;
  explicit TreeViewCase(HWND parent) {
    EXPECT_TRUE(tree.Create(WS_VISIBLE, RECT{10, 10, 10 + kWidth, 10 + kHeight}, parent, 7));
    vertical = &tree.vertical;
    sideways = &tree.sideways;
  }
  ctl::Control& control() override { return tree; }
  void Fill(int rows, bool wide) override {
    tree.DeleteAllItems();
    for (int i = 0; i < rows; ++i) tree.InsertItem(RowText(i, wide && i == rows - 1));
  }
  int Top() const override {
    const HTREEITEM first = tree.GetFirstVisibleItem();
    int row = 0;
    for (HTREEITEM i = tree.GetRootItem(); i != 0 && i != first; i = tree.GetNextSiblingItem(i)) ++row;
    return row;
  }
};

class ScrollBarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, 0, 0));
  }
  void TearDown() override {
    parent_.Destroy();
    ControlsTest::TearDown();
  }
  using Maker = std::function<std::unique_ptr<Scrolled>(HWND)>;
  std::vector<std::pair<const char*, Maker>> Kinds() {
    return {{"list box", [](HWND p) { return std::make_unique<ListBoxCase>(p); }},
            {"list view", [](HWND p) { return std::make_unique<ListViewCase>(p); }},
            {"tree view", [](HWND p) { return std::make_unique<TreeViewCase>(p); }}};
  }
  static QWidget* Widget(const ctl::Control& c) { return WidgetOf(c.Handle()); }
  // The centre of a part of a bar: `along` pixels from its start.
  static QPoint OnBar(const ctl::Control& c, int bar, int along) {
    SCROLLBARINFO info{};
    EXPECT_TRUE(c.GetScrollBarInfo(bar, &info));
    const POINT origin = c.ScreenToClient(POINT{info.rcScrollBar.left, info.rcScrollBar.top});
    const int across = ctl::GetSystemMetrics(SM_CXVSCROLL) / 2;
    return bar == SB_VERT ? QPoint(origin.x + across, origin.y + along) : QPoint(origin.x + along, origin.y + across);
  }
  static int BarLength(const ctl::Control& c, int bar) {
    SCROLLBARINFO info{};
    EXPECT_TRUE(c.GetScrollBarInfo(bar, &info));
    return bar == SB_VERT ? RectHeight(info.rcScrollBar) : RectWidth(info.rcScrollBar);
  }
  static int ThumbMiddle(const ctl::Control& c, int bar) {
    SCROLLBARINFO info{};
    EXPECT_TRUE(c.GetScrollBarInfo(bar, &info));
    return (info.xyThumbTop + info.xyThumbBottom) / 2;
  }
  static void Wheel(const ctl::Control& c, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWidget* w = Widget(c);
    const QPointF at(20, 20);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }

  ParentWindow parent_;
};

// A bar shows while the contents do not fit, and the client area gives
// way to it; it goes again with the contents.
TEST_F(ScrollBarTest, EachControlShowsTheBarsItsContentsCallFor) {
  const int bar = ctl::GetSystemMetrics(SM_CXVSCROLL);
  for (const auto& [name, make] : Kinds()) {
    SCOPED_TRACE(name);
    const std::unique_ptr<Scrolled> c = make(parent_.Handle());
    ctl::Control& control = c->control();
    const struct {
      int rows;
      bool wide;
      bool vertical, horizontal;
    } steps[] = {{3, false, false, false}, {40, false, true, false}, {40, true, true, true}, {3, true, false, true},
                 {3, false, false, false}};
    for (const auto& s : steps) {
      SCOPED_TRACE(std::to_string(s.rows) + (s.wide ? " wide" : ""));
      c->Fill(s.rows, s.wide);
      EXPECT_EQ(control.ScrollBarShown(SB_VERT), s.vertical);
      EXPECT_EQ(control.ScrollBarShown(SB_HORZ), s.horizontal);
      const RECT client = control.GetClientRect();
      EXPECT_EQ(client.right, kWidth - (s.vertical ? bar : 0));
      EXPECT_EQ(client.bottom, kHeight - (s.horizontal ? bar : 0));
      if (s.vertical) {
        SCROLLINFO si{};
        ASSERT_TRUE(control.GetScrollInfo(SB_VERT, &si));
        EXPECT_EQ(si.nMax, s.rows - 1);
        EXPECT_GT(si.nPage, 0u);
        EXPECT_LT(si.nPage, static_cast<UINT>(s.rows));
      }
    }
  }
}

// A click on an arrow scrolls a line, on the track a page, and the thumb
// follows a drag; each gesture ends with SB_ENDSCROLL.
TEST_F(ScrollBarTest, TheBarsScrollByClicksAndDrags) {
  for (const auto& [name, make] : Kinds()) {
    SCOPED_TRACE(name);
    const std::unique_ptr<Scrolled> c = make(parent_.Handle());
    ctl::Control& control = c->control();
    c->Fill(40, true);
    QWidget* w = Widget(control);
    const int arrow = ctl::GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int length = BarLength(control, SB_VERT);

    QTest::mouseClick(w, Qt::LeftButton, {}, OnBar(control, SB_VERT, length - arrow));  // the down arrow
    EXPECT_EQ(c->Top(), 1);
    EXPECT_EQ(*c->vertical, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    SCROLLINFO si{};
    control.GetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(si.nPos, 1);

    c->vertical->clear();
    QTest::mouseClick(w, Qt::LeftButton, {}, OnBar(control, SB_VERT, length - 3 * arrow));  // the track below the thumb
    EXPECT_EQ(c->Top(), 1 + static_cast<int>(si.nPage));
    EXPECT_EQ(*c->vertical, (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));

    c->vertical->clear();
    const QPoint thumb = OnBar(control, SB_VERT, ThumbMiddle(control, SB_VERT));
    QTest::mousePress(w, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(w, OnBar(control, SB_VERT, length));  // past the end
    QTest::mouseRelease(w, Qt::LeftButton, {}, OnBar(control, SB_VERT, length));
    EXPECT_EQ(c->Top(), 40 - static_cast<int>(si.nPage));
    ASSERT_GE(c->vertical->size(), 3u);
    EXPECT_EQ(c->vertical->front(), SB_THUMBTRACK);
    EXPECT_EQ(*(c->vertical->end() - 2), SB_THUMBPOSITION);
    EXPECT_EQ(c->vertical->back(), SB_ENDSCROLL);

    const int across = BarLength(control, SB_HORZ);
    QTest::mouseClick(w, Qt::LeftButton, {}, OnBar(control, SB_HORZ, across - arrow));  // the right arrow
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), 16);
    EXPECT_EQ(*c->sideways, (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
    QTest::mouseClick(w, Qt::LeftButton, {}, OnBar(control, SB_HORZ, arrow));  // the left arrow
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), 0);
  }
}

// Sideways: the right and left arrow keys of the lists, the horizontal
// wheel and the wheel with Shift, each typed or turned at the real window.
TEST_F(ScrollBarTest, ContentsWiderThanTheControlScrollSideways) {
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  for (const auto& [name, make] : Kinds()) {
    SCOPED_TRACE(name);
    const std::unique_ptr<Scrolled> c = make(parent_.Handle());
    ctl::Control& control = c->control();
    c->Fill(40, true);
    control.SetFocus();
    ASSERT_EQ(GetFocus(), control.Handle());
    const int line = 16, notch = 3 * line;
    Wheel(control, QPoint(-120, 0), Qt::NoModifier);  // the wheel tilted right
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), notch);
    Wheel(control, QPoint(0, -120), Qt::ShiftModifier);  // towards the user with Shift: right
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), 2 * notch);
    Wheel(control, QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), notch);
    EXPECT_EQ(c->Top(), 0);  // the vertical position stayed
    if (name == std::string("tree view")) continue;  // its arrow keys open and close items
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), notch + line);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(control.GetScrollPos(SB_HORZ), notch);
  }
}

// The bars in the standard colours: raised arrow buttons in the face colour
// with dark arrows, a dithered track and a raised thumb; the rows drawn
// across a wide extent stop at the bar.
TEST_F(ScrollBarTest, TheBarsAreDrawnInTheStandardColours) {
  ListBoxCase c(parent_.Handle());
  c.Fill(40, true);
  const QImage image = RenderWindowImage(c.list.Handle());
  ASSERT_FALSE(image.isNull());
  SCROLLBARINFO info{};
  ASSERT_TRUE(c.list.GetScrollBarInfo(SB_VERT, &info));
  const POINT origin = c.list.ScreenToClient(POINT{info.rcScrollBar.left, info.rcScrollBar.top});
  const auto at = [&](int x, int y) {
    const QRgb p = image.pixel(origin.x + x, origin.y + y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  const int t = ctl::GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(at(3, 3), ctl::GetSysColor(COLOR_BTNFACE));  // the up arrow's face
  EXPECT_EQ(at(1, 1), ctl::GetSysColor(COLOR_BTNHIGHLIGHT));  // its raised edge
  EXPECT_EQ(at(t / 2, t / 2 - 1), ctl::GetSysColor(COLOR_BTNTEXT));  // the arrow
  const int thumbMiddle = (info.xyThumbTop + info.xyThumbBottom) / 2;
  EXPECT_EQ(at(t / 2, thumbMiddle), ctl::GetSysColor(COLOR_BTNFACE));
  const int trackY = info.xyThumbBottom + 4;
  ASSERT_LT(trackY + 1, RectHeight(info.rcScrollBar) - t);
  const COLORREF a = at(5, trackY), b = at(6, trackY), below = at(5, trackY + 1);
  EXPECT_NE(a, b);  // a dither of the highlight and the face
  EXPECT_EQ(a, at(6, trackY + 1));
  EXPECT_EQ(b, below);
  for (const COLORREF colour : {a, b}) {
    EXPECT_TRUE(colour == ctl::GetSysColor(COLOR_BTNHIGHLIGHT) || colour == ctl::GetSysColor(COLOR_BTNFACE));
  }
  // The corner between the two bars is the face colour.
  EXPECT_EQ(at(t / 2, RectHeight(info.rcScrollBar) + t / 2), ctl::GetSysColor(COLOR_BTNFACE));
}

}  // namespace
}  // namespace plat::testing
