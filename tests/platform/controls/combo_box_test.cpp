// The combo box: CP932 items and edit text over the Qt combo box, the
// selection, and which changes tell the parent.
#include "platform/controls/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "platform/text/sjis_literal.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

class ComboBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  }
  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const Seen& s : parent_.Of(WM_COMMAND))
      if (LoWord(s.wParam) == id) out.push_back(HiWord(s.wParam));
    return out;
  }
  static QComboBox* Widget(const ctl::ComboBox& c) { return WidgetOf(c.Handle())->findChild<QComboBox*>(); }
  ParentWindow parent_;
};

TEST_F(ComboBoxTest, EditComboKeepsItemsTextAndSelection) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{10, 10, 200, 200}, parent_.Handle(), 7));
  ASSERT_NE(Widget(c), nullptr);
  EXPECT_LT(c.GetClientRect().bottom, 60);  // the closed face, not the list's height
  EXPECT_EQ(0, c.AddString("東京都"_sj));
  EXPECT_EQ(1, c.AddString("千代田"_sj));
  EXPECT_EQ(0, c.InsertString(0, "丸の内"_sj));
  ASSERT_EQ(3, c.GetCount());
  EXPECT_EQ(Widget(c)->itemText(0), QString::fromUtf8(reinterpret_cast<const char*>(u8"丸の内")));
  EXPECT_EQ("千代田"_sjv, c.GetLBText(2));
  EXPECT_EQ("", c.GetLBText(3));
  char buffer[32];
  EXPECT_EQ(6, c.SendMessage(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_STREQ("東京都"_sj, buffer);
  EXPECT_EQ(CB_ERR, c.SendMessage(CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(buffer)));

  // Selecting by message puts the item's text into the edit field, quietly.
  EXPECT_EQ(2, c.SetCurSel(2));
  EXPECT_EQ("千代田"_sjv, c.GetWindowText());
  EXPECT_EQ(Widget(c)->lineEdit()->text(), QString::fromUtf8(reinterpret_cast<const char*>(u8"千代田")));
  EXPECT_EQ(CB_ERR, c.SetCurSel(9));
  EXPECT_EQ(-1, c.GetCurSel());
  EXPECT_EQ("", c.GetWindowText());
  c.SetWindowText("中央"_sj);
  EXPECT_EQ("中央"_sjv, c.GetWindowText());
  EXPECT_TRUE(Codes(7).empty());

  // The user's typing and choosing notify.
  c.UserType("大手町"_sj);
  EXPECT_EQ("大手町"_sjv, c.GetWindowText());
  EXPECT_EQ(std::vector<int>{CBN_EDITCHANGE}, Codes(7));
  c.UserChoose(1);
  EXPECT_EQ(1, c.GetCurSel());
  EXPECT_EQ("東京都"_sjv, c.GetWindowText());
  EXPECT_EQ((std::vector<int>{CBN_EDITCHANGE, CBN_SELCHANGE}), Codes(7));
  c.UserType("x");
  EXPECT_EQ(-1, c.GetCurSel());

  // Deleting before the selection moves it; deleting it clears it.
  c.SetCurSel(2);
  EXPECT_EQ(2, c.DeleteString(0));
  EXPECT_EQ(1, c.GetCurSel());
  c.DeleteString(1);
  EXPECT_EQ(-1, c.GetCurSel());
  EXPECT_EQ(CB_ERR, c.DeleteString(4));
  c.SetItemData(0, 42);
  EXPECT_EQ(42u, c.GetItemData(0));
  c.ResetContent();
  EXPECT_EQ(0, c.GetCount());
  EXPECT_EQ(0, Widget(c)->count());
}

TEST_F(ComboBoxTest, DropDownListShowsTheSelectedItem) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 200, 200}, parent_.Handle(), 8));
  EXPECT_FALSE(c.HasEdit());
  EXPECT_FALSE(Widget(c)->isEditable());
  for (const char* t : {"全国"_sj, "北海道"_sj, "青森県"_sj}) c.AddString(t);
  c.SetCurSel(2);
  EXPECT_EQ("青森県"_sjv, c.GetWindowText());
  EXPECT_EQ(2, Widget(c)->currentIndex());
  c.UserChoose(0);
  EXPECT_EQ("全国"_sjv, c.GetWindowText());
  EXPECT_EQ(std::vector<int>{CBN_SELCHANGE}, Codes(8));
  c.ResetContent();
  EXPECT_EQ("", c.GetWindowText());
}

// A closed drop-down list steps its selection with the arrows (each step
// told as the user's choice) and opens only with Alt+Down or F4.
TEST_F(ComboBoxTest, AClosedDropDownListStepsWithTheArrows) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{10, 10, 200, 200}, parent_.Handle(), 9));
  for (const char* t : {"全国"_sj, "北海道"_sj, "青森県"_sj}) c.AddString(t);
  c.SetCurSel(0);
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  c.SetFocus();
  parent_.seen.clear();
  QComboBox* combo = Widget(c);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_FALSE(c.GetDroppedState()) << "Down opened the list";
  EXPECT_EQ(1, c.GetCurSel());
  EXPECT_EQ("北海道"_sjv, c.GetWindowText());
  EXPECT_EQ(std::vector<int>{CBN_SELCHANGE}, Codes(9));
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_FALSE(c.GetDroppedState()) << "Up opened the list";
  EXPECT_EQ(0, c.GetCurSel());
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } openers[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier}, {"F4", Qt::Key_F4, Qt::NoModifier}};
  for (const auto& o : openers) {
    QTest::keyClick(combo, o.key, o.modifiers);
    EXPECT_TRUE(c.GetDroppedState()) << o.name;
    c.ShowDropDown(false);
  }
}

TEST_F(ComboBoxTest, AComboMadeAgainStartsEmpty) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 200, 200}, parent_.Handle(), 9));
  for (const char* t : {"飲食店"_sj, "顧客"_sj}) c.AddString(t);
  c.SetCurSel(1);
  c.Destroy();
  // A window made again holds what its own items say, as a new one does.
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 200, 200}, parent_.Handle(), 9));
  EXPECT_EQ(0, c.GetCount());
  EXPECT_EQ(-1, c.GetCurSel());
  EXPECT_EQ(0, Widget(c)->count());
  c.AddString("メモ"_sj);
  c.SetCurSel(0);
  EXPECT_EQ(1, Widget(c)->count());
  EXPECT_EQ(Widget(c)->currentText(), QString::fromUtf8(reinterpret_cast<const char*>(u8"メモ")));
}

// A parent that fills its combo box when the list opens, as lists read
// from disk do: the list that opens shows every item of the new content.
class FillingParent : public ParentWindow {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && HiWord(wParam) == CBN_DROPDOWN && combo != nullptr) {
      combo->ResetContent();
      for (int i = 0; i < count; ++i) combo->AddString(("item " + std::to_string(i)).c_str());
      combo->SetCurSel(0);
    }
    return ParentWindow::WindowProc(msg, wParam, lParam);
  }
  ctl::ComboBox* combo = nullptr;
  int count = 0;
};

TEST_F(ComboBoxTest, ItemsAddedWhenTheListOpensAreAllShown) {
  FillingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, 0, 0));
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 200, 250}, parent.Handle(), 10));
  parent.combo = &c;
  struct Case {
    int before, after;
  } cases[] = {{1, 5}, {0, 4}, {6, 3}};
  for (const Case& k : cases) {
    c.ResetContent();
    for (int i = 0; i < k.before; ++i) c.AddString("old");
    parent.count = k.after;
    Widget(c)->showPopup();
    QAbstractItemView* view = Widget(c)->view();
    ASSERT_TRUE(view->isVisible()) << k.before << " -> " << k.after;
    EXPECT_EQ(1, c.SendMessage(CB_GETDROPPEDSTATE, 0, 0));
    ASSERT_EQ(k.after, view->model()->rowCount());
    for (int i = 0; i < k.after; ++i) {
      const QRect row = view->visualRect(view->model()->index(i, 0));
      EXPECT_TRUE(row.top() >= 0 && row.bottom() < view->viewport()->height())
          << k.before << " -> " << k.after << ": row " << i << " at " << row.top() << " of "
          << view->viewport()->height();
    }
    Widget(c)->hidePopup();
    EXPECT_EQ(0, c.SendMessage(CB_GETDROPPEDSTATE, 0, 0));
  }
  // Nothing to show: the list stays closed and the parent hears it closed.
  parent.count = 0;
  parent.seen.clear();
  Widget(c)->showPopup();
  EXPECT_EQ(0, c.SendMessage(CB_GETDROPPEDSTATE, 0, 0));
  std::vector<int> codes;
  for (const Seen& s : parent.Of(WM_COMMAND)) codes.push_back(HiWord(s.wParam));
  EXPECT_EQ((std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP}), codes);
}

// A key typed while the list of an entry is open closes the list and goes
// into the entry; the list's own keys still move in it.
TEST_F(ComboBoxTest, AKeyTypedWithTheListOpenClosesItAndGoesIntoTheEntry) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{10, 10, 200, 200}, parent_.Handle(), 12));
  c.AddString("1000001");
  c.AddString("1000005");
  c.ShowDropDown(true);
  QAbstractItemView* view = Widget(c)->view();
  ASSERT_TRUE(view->isVisible());
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_TRUE(c.GetDroppedState());
  QTest::keyClick(view, '7');
  EXPECT_FALSE(c.GetDroppedState());
  EXPECT_NE(c.GetWindowText().find('7'), std::string::npos) << c.GetWindowText();
}

// A drop-down list that has the keys shows it, whether it took them by a
// click or by Tab, and shows it no more once they went elsewhere.
TEST_F(ComboBoxTest, ADropDownListWithTheKeysShowsIt) {
  ctl::ComboBox c;
  ASSERT_TRUE(c.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{10, 10, 120, 200}, parent_.Handle(), 9));
  ctl::ComboBox other;
  ASSERT_TRUE(other.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{10, 60, 120, 200}, parent_.Handle(), 10));
  for (ctl::ComboBox* box : {&c, &other}) {
    box->AddString("18");
    box->SetCurSel(0);
  }
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  other.SetFocus();
  const auto face = [&] {
    WindowImage image;
    EXPECT_TRUE(RenderWindow(c.Handle(), &image));
    return image.pixels;
  };
  const std::vector<COLORREF> without = face();
  c.SetFocus();
  ASSERT_TRUE(Widget(c)->hasFocus());
  EXPECT_TRUE(face() != without) << "the list with the keys looks as without them";
  other.SetFocus();
  EXPECT_TRUE(face() == without) << "the mark stayed after the keys went";
}

}  // namespace
}  // namespace plat::testing
