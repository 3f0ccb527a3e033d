// The pop-up menu and the choice dialog: item tables, enabling, choosing,
// dismissal, opening direction and layout.
#include <set>

#include "app/common/registered_messages.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/menus/menu_dlg.h"
#include "platform/draw/dc.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

// Drives the pop-up menu and the choice dialog with hand-made window messages and checks what
// reaches their owner, where the windows stand and which pixels they show. The fixture fills the
// shared skin with test colours and creates a visible owner window; Open() then builds a menu on
// that owner, and the mouse helper talks straight to the menu's list. Choices come back to the
// owner as registered messages, which it stores in arrival order, so the tests run the pending
// events first and read that record afterwards. The dialog tests reuse the same fixture but build
// their dialogs themselves.
struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The owner: records the registered messages it gets.
class OwnerWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Everything else is left out of the record, so a test may check the exact number of entries
    // without counting ordinary window traffic. Recorded messages still go on to the base class.
    if (msg == VornNetForPC_SelectMenu || msg == MenuDialog_MenuButton) got.push_back(Posted{msg, wParam, lParam});
    return Window::WindowProc(msg, wParam, lParam);
  }
  std::vector<Posted> got;
};

class PopupMenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The colours that the pixel checks compare differ from one another, so a frame drawn with the
    // button's highlight instead of the dialog's, for instance, cannot pass by chance.
    skin_.dialogBG = RGB(200, 210, 220);
    skin_.dialogHilight = RGB(250, 250, 250);
    skin_.dialogShadow = RGB(60, 70, 80);
    skin_.buttonHilight = RGB(255, 255, 200);
    skin_.buttonShadow = RGB(10, 20, 30);
    skin_.textDefault = RGB(0, 0, 0);
    skin_.buttonTextDisabled = RGB(128, 128, 128);
    ASSERT_TRUE(owner_.Create(0, RECT{100, 100, 900, 700}, WS_VISIBLE));
  }
  void TearDown() override {
    // Some tests end with the menu still open and its list holding the capture. Releasing it here
    // lets the next test start without one, whatever the end of the menu did.
    plat::ReleaseCapture();
    owner_.Destroy();
    UiTest::TearDown();
  }
  // The kind and list id are set before Create(), the item mode after it because it is set through
  // the list, and the position before showing. The point (300, 400) is in screen coordinates, not
  // relative to the owner at (100, 100). Pending events are run so that callers see the opened
  // state.
  std::unique_ptr<CPopupMenuDlg> Open(int kind, UINT listId, int itemMode = 0) {
    auto menu = std::make_unique<CPopupMenuDlg>(owner_.Handle());
    menu->SetMenuKind(kind, listId);
    EXPECT_TRUE(menu->Create());
    menu->GetList()->SetItemMode(itemMode);
    menu->SetPosition(300, 400);
    menu->ShowWindow(true);
    plat::Application::ProcessPendingEvents();
    return menu;
  }
  // Mouse message to the list at a point of its client area.
  static void Mouse(CPopupMenuList* list, UINT msg, int x, int y) { list->SendMessage(msg, 0, MakeLParam(x, y)); }
  // Two pixels below the top edge of the item, in the list's own coordinates; the dialog's frame
  // is not included. With items 20 high, item 2 gives y = 42.
  static int ItemY(CPopupMenuList* list, int index) { return index * list->GetItemHeight() + 2; }

  OwnerWindow owner_;
};

TEST_F(PopupMenuTest, ItemTablesFollowTheKind) {
  const auto help = PopupMenuItems(kMenuKindHelp, "");
  ASSERT_EQ(help.size(), 2u);
  EXPECT_STREQ(help[1], "バージョン情報"_sj);
  // With an address the online-help entry is inserted before the version entry, whose index moves
  // from 1 to 2. An index therefore has a meaning only together with the table it came from.
  const auto helpOnline = PopupMenuItems(kMenuKindHelp, "http://help.example/");
  ASSERT_EQ(helpOnline.size(), 3u);
  EXPECT_STREQ(helpOnline[1], "オンラインヘルプ"_sj);
  EXPECT_STREQ(helpOnline[2], "バージョン情報"_sj);
  const auto favorite = PopupMenuItems(kMenuKindFavoriteItem, "");
  ASSERT_EQ(favorite.size(), 8u);
  EXPECT_STREQ(favorite[0], "メモの編集"_sj);
  EXPECT_STREQ(favorite[7], "お気に入りへ登録する"_sj);
  const auto time = PopupMenuItems(kMenuKindTime, "");
  ASSERT_EQ(time.size(), 3u);
  EXPECT_STREQ(time[1], "日時指定で取得"_sj);
  EXPECT_STREQ(time[2], "渋滞情報表示設定"_sj);
  // A kind without a table gives an empty list rather than an error.
  EXPECT_TRUE(PopupMenuItems(7, "").empty());
}

TEST_F(PopupMenuTest, FavoriteItemModesEnableTheirItems) {
  // Modes 10 and -1 lie outside the range 0 to 9 that restricts items, and both enable everything.
  const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    int mode;
    std::set<int> enabled;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6}}, {1, {7}},          {2, {0, 1, 2, 4, 5, 6}}, {3, {1, 2, 3, 4, 5, 6, 7}},
      {4, {4, 6}},             {5, {6}},          {6, {1, 2, 4, 5, 6}},    {7, {1, 2, 4, 5, 6, 7}},
      {8, {2, 3, 7}},          {9, {2, 7}},       {10, all},               {-1, all},
  };
  for (const auto& c : cases) {
    for (int index = 0; index < 8; ++index) {
      // Compares in both directions: an item missing from the set must be disabled, not merely
      // left unmentioned. For mode 5 only index 6 expects true, and the other seven expect false.
      EXPECT_EQ(PopupMenuItemEnabled(kMenuKindFavoriteItem, c.mode, index), c.enabled.count(index) == 1)
          << "mode " << c.mode << " item " << index;
    }
  }
  // The other kinds never disable an item.
  EXPECT_TRUE(PopupMenuItemEnabled(kMenuKindTime, 1, 0));
  // Mode 5 would disable item 2 of the favorite menu, just as mode 1 would disable its item 0, so
  // in both calls it is the kind that makes the difference.
  EXPECT_TRUE(PopupMenuItemEnabled(kMenuKindHelp, 5, 2));
}

TEST_F(PopupMenuTest, MenuIsSizedToItsWidestItemAndOpensAtThePoint) {
  auto menu = Open(kMenuKindFavoriteItem, kFavoriteItemMenuListId);
  CPopupMenuList* list = menu->GetList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetDlgCtrlID(), static_cast<int>(kFavoriteItemMenuListId));
  ASSERT_EQ(list->GetCount(), 8);
  // Each item: its text extent in the 16-pixel face plus 14 by plus 6.
  const auto dc = plat::draw::DC::CreateMemory();
  // The expected sizes hold only if the text is measured in the same font that the menu uses.
  dc->SelectFont(SkinControlFont(16));
  int widest = 0, total = 0;
  for (const char* text : PopupMenuItems(kMenuKindFavoriteItem, "")) {
    const plat::draw::Size extent = dc->GetTextExtent(text);
    widest = std::max(widest, extent.cx + 14);
    total += extent.cy + 6;
  }
  // Short labels do not shrink the list below 80 pixels.
  EXPECT_EQ(list->MenuWidth(), std::max(80, widest));
  EXPECT_EQ(list->TotalHeight(), total);
  const RECT window = menu->WindowRect();
  EXPECT_EQ(window.left, 300);
  EXPECT_EQ(window.top, 400);
  // The extra 4 are a 2-pixel frame on each side, which is also why the list starts at 302 in a
  // menu placed at 300.
  EXPECT_EQ(RectWidth(window), list->MenuWidth() + 4);
  EXPECT_EQ(RectHeight(window), total + 4);
  EXPECT_EQ(list->WindowRect().left, 302);
  EXPECT_EQ(list->GetCurSel(), -1);
  // The list holds the capture from the moment it opens; this is how clicks outside the menu reach
  // it and can dismiss it.
  EXPECT_EQ(plat::GetCapture(), list->Handle());
}

TEST_F(PopupMenuTest, MenuOfABottomAnchoredButtonOpensUpwards) {
  auto helpButton = std::make_shared<tagSSKINBUTTON>();
  helpButton->actionId = 5;
  helpButton->height = 30;
  helpButton->fixY = 1;
  // The button has to be in the skin before the menu opens, since its height and anchoring decide
  // the direction.
  skin_.buttons.push_back(helpButton);
  auto help = Open(kMenuKindHelp, kHelpMenuListId);
  // Up by the button's height, the list and the 4-pixel frame.
  EXPECT_EQ(help->WindowRect().top, 400 - (30 + help->GetList()->TotalHeight() + 4));
  // The bottom edge meets the top of the button. If the list were 40 high, the window would start
  // at 400 - 74 = 326 and, being 44 high, end at 370 = 400 - 30.
  EXPECT_EQ(help->WindowRect().bottom, 400 - 30);
  // The time menu's button (48) is not in the skin: it opens downwards.
  auto time = Open(kMenuKindTime, kTimeMenuListId);
  EXPECT_EQ(time->WindowRect().top, 400);
}

TEST_F(PopupMenuTest, ReleaseOverAnEnabledItemReportsIt) {
  auto menu = Open(kMenuKindHelp, kHelpMenuListId);
  CPopupMenuList* list = menu->GetList();
  // A move without any button down already selects the item under the pointer.
  Mouse(list, WM_MOUSEMOVE, 10, ItemY(list, 1));
  EXPECT_EQ(list->GetCurSel(), 1);
  Mouse(list, WM_MOUSEMOVE, 10, -5);  // above the list: the first item
  EXPECT_EQ(list->GetCurSel(), 0);
  Mouse(list, WM_MOUSEMOVE, 10, list->TotalHeight() + 40);  // below: the last
  EXPECT_EQ(list->GetCurSel(), 1);
  // No press comes before this release: the release alone makes the choice.
  Mouse(list, WM_LBUTTONUP, 10, ItemY(list, 1));
  plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(menu->IsWindowVisible());
  EXPECT_EQ(plat::GetCapture(), HWND(0));
  ASSERT_EQ(owner_.got.size(), 1u);
  EXPECT_EQ(owner_.got[0].msg, VornNetForPC_SelectMenu);
  EXPECT_EQ(owner_.got[0].wParam, static_cast<WPARAM>(kMenuKindHelp));
  EXPECT_EQ(owner_.got[0].lParam, 1);  // "バージョン情報" without an online-help address
}

TEST_F(PopupMenuTest, ReleaseOverADisabledItemKeepsTheMenuOpen) {
  auto menu = Open(kMenuKindFavoriteItem, kFavoriteItemMenuListId, 5);  // mode 5: only item 6
  CPopupMenuList* list = menu->GetList();
  Mouse(list, WM_MOUSEMOVE, 10, ItemY(list, 2));
  Mouse(list, WM_LBUTTONUP, 10, ItemY(list, 2));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(menu->IsWindowVisible());
  EXPECT_EQ(plat::GetCapture(), list->Handle());
  EXPECT_TRUE(owner_.got.empty());
  // The refused release must leave the menu fully usable, so the same open menu now takes a valid
  // choice. The record holding one entry afterwards also shows that the first release was not
  // reported late.
  Mouse(list, WM_MOUSEMOVE, 10, ItemY(list, 6));
  Mouse(list, WM_LBUTTONUP, 10, ItemY(list, 6));
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(owner_.got.size(), 1u);
  EXPECT_EQ(owner_.got[0].wParam, static_cast<WPARAM>(kMenuKindFavoriteItem));
  EXPECT_EQ(owner_.got[0].lParam, 6);
}

TEST_F(PopupMenuTest, ClicksThatDismissReachNobody) {
  const struct {
    const char* name;
    UINT msg;
    bool outside;
  } cases[] = {
      {"left click outside", WM_LBUTTONDOWN, true},
      {"left release outside", WM_LBUTTONUP, true},
      {"right click on an item", WM_RBUTTONDOWN, false},
      {"middle click on an item", WM_MBUTTONDOWN, false},
      {"right click outside", WM_RBUTTONDOWN, true},
  };
  // Each round builds its own menu, but the owner's record is never cleared, so a message that
  // slips out in one round fails the later rounds as well.
  for (const auto& c : cases) {
    auto menu = Open(kMenuKindTime, kTimeMenuListId);
    CPopupMenuList* list = menu->GetList();
    // Item 0 is selected first, so the empty record later proves that dismissing drops an existing
    // selection instead of reporting it.
    Mouse(list, WM_MOUSEMOVE, 10, ItemY(list, 0));
    if (c.outside) {
      // Left of the list but level with its first item. Unlike a move above or below, which picks
      // the nearest item, this counts as outside.
      Mouse(list, c.msg, -40, 5);
    } else {
      Mouse(list, c.msg, 10, ItemY(list, 0));
    }
    plat::Application::ProcessPendingEvents();
    EXPECT_FALSE(menu->IsWindowVisible()) << c.name;
    EXPECT_EQ(plat::GetCapture(), HWND(0)) << c.name;
    EXPECT_TRUE(owner_.got.empty()) << c.name;
    // Shown again, the menu starts without a selection and works.
    menu->ShowWindow(true);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(list->GetCurSel(), -1) << c.name;
    EXPECT_EQ(plat::GetCapture(), list->Handle()) << c.name;
    menu->ShowWindow(false);
  }
}

TEST_F(PopupMenuTest, SelectedItemIsDrawnRaisedInsideTheMenuFrame) {
  auto menu = Open(kMenuKindTime, kTimeMenuListId);
  CPopupMenuList* list = menu->GetList();
  Mouse(list, WM_MOUSEMOVE, 10, ItemY(list, 1));
  const plat::WindowImage image = Render(menu->Handle());
  const int w = image.width, h = image.height;
  // Coordinates are those of the whole dialog. The middle of each edge is sampled, which keeps the
  // result independent of how the corners are joined.
  EXPECT_EQ(image.Pixel(w / 2, 0), skin_.dialogHilight);
  EXPECT_EQ(image.Pixel(0, h / 2), skin_.dialogHilight);
  EXPECT_EQ(image.Pixel(w - 1, h / 2), skin_.dialogShadow);
  EXPECT_EQ(image.Pixel(w / 2, h - 1), skin_.dialogShadow);
  // Item 1 lies at y = 2 + item height in the dialog; its raised frame is
  // one pixel in: highlight along its top and left, shadow at the right.
  const int top = 2 + list->GetItemHeight();
  EXPECT_EQ(image.Pixel(2 + 5, top + 1), skin_.buttonHilight);
  EXPECT_EQ(image.Pixel(2 + 1, top + 5), skin_.buttonHilight);
  // The list covers x = 2 to 2 + width - 1, so one pixel inside its right edge is 2 + width - 2;
  // for a width of 80 that is x = 80.
  EXPECT_EQ(image.Pixel(2 + list->MenuWidth() - 2, top + 5), skin_.buttonShadow);
  EXPECT_EQ(image.Pixel(2 + 5, 2 + 1), skin_.dialogBG);  // item 0 is not raised
}

TEST_F(PopupMenuTest, MenuMadeBeforeItsOwnerShowsIsPaintedOnTheScreen) {
  // As the main frame makes its menus: during its own creation, while it is
  // hidden, and opens them later. What the window system shows of the
  // menu's top-level window is checked, not a fresh rendering of the dialog.
  plat::Window owner;
  // Style 0 leaves out WS_VISIBLE, so the menu below is created while its owner is still hidden,
  // unlike the fixture's owner.
  ASSERT_TRUE(owner.Create(0, RECT{100, 100, 900, 700}, 0));
  auto menu = std::make_unique<CPopupMenuDlg>(owner.Handle());
  menu->SetMenuKind(kMenuKindHelp, kHelpMenuListId);
  ASSERT_TRUE(menu->Create());
  owner.Show(true);
  // The condition is never true, so this always runs events for the full 200 milliseconds.
  auto settle = [] { plat::Application::ProcessEventsUntil([] { return false; }, 200); };
  settle();
  // The second round checks that a menu hidden once is painted again when it is reopened.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    menu->SetPosition(300, 400);
    menu->ShowWindow(true);
    // Until the window system shows the menu's frame (a minute at most).
    plat::WindowImage shown;
    const RECT window = menu->WindowRect();
    plat::Application::ProcessEventsUntil(
        [&] {
          // The order matters: the picture is valid only after a successful grab, and its size is
          // checked before a pixel is read.
          return plat::GrabShownWindow(menu->FrameHandle(), &shown) && shown.width == RectWidth(window) &&
                 shown.height == RectHeight(window) && shown.Pixel(shown.width / 2, 0) == skin_.dialogHilight;
        },
        60000);
    // The wait may also end by running out of time, so the window is grabbed again and its size
    // asserted before the pixel checks.
    ASSERT_TRUE(plat::GrabShownWindow(menu->FrameHandle(), &shown));
    ASSERT_EQ(shown.width, RectWidth(window));
    ASSERT_EQ(shown.height, RectHeight(window));
    const int w = shown.width, h = shown.height;
    EXPECT_EQ(shown.Pixel(w / 2, 0), skin_.dialogHilight);
    EXPECT_EQ(shown.Pixel(0, h / 2), skin_.dialogHilight);
    EXPECT_EQ(shown.Pixel(w - 1, h / 2), skin_.dialogShadow);
    EXPECT_EQ(shown.Pixel(w / 2, h - 1), skin_.dialogShadow);
    EXPECT_EQ(shown.Pixel(2 + 1, 2 + 1), skin_.dialogBG);
    menu->ShowWindow(false);
    settle();
  }
}

// Gives the dialog tests their own suite name while keeping the owner window and skin of the menu
// tests.
class MenuDlgTest : public PopupMenuTest {};

TEST_F(MenuDlgTest, SetButtonRefusesBadArguments) {
  CMenuDlg dlg(owner_.Handle());
  EXPECT_EQ(dlg.SetButton(nullptr, 0, 1), 0);
  EXPECT_EQ(dlg.SetButton("A", -1, 1), 0);
  EXPECT_EQ(dlg.SetButton("A", 4, 1), 0);
  // Index 3 is the last valid one, and a third argument of 0 is no error: it makes a disabled
  // button.
  EXPECT_EQ(dlg.SetButton("A", 3, 0), 1);
}

TEST_F(MenuDlgTest, ShowsTheLabelsUpToTheFirstGapAndFitsItsHeight) {
  CMenuDlg dlg(owner_.Handle());
  ASSERT_EQ(dlg.SetButton("ルート検索"_sj, 0, 1), 1);
  ASSERT_EQ(dlg.SetButton("Second", 1, 0), 1);
  ASSERT_EQ(dlg.SetButton("Never", 3, 1), 1);  // index 2 unset: the list ends before it
  // The position is set before Create(), which places the window there.
  dlg.x = 250;
  dlg.y = 260;
  ASSERT_TRUE(dlg.Create());
  EXPECT_TRUE(dlg.ChoiceButton(0).IsWindowVisible());
  EXPECT_TRUE(dlg.ChoiceButton(0).IsEnabled());
  EXPECT_EQ(dlg.ChoiceButton(0).GetWindowText(), "ルート検索"_sj);
  EXPECT_TRUE(dlg.ChoiceButton(1).IsWindowVisible());
  EXPECT_FALSE(dlg.ChoiceButton(1).IsEnabled());
  EXPECT_FALSE(dlg.ChoiceButton(2).IsWindowVisible());
  EXPECT_FALSE(dlg.ChoiceButton(3).IsWindowVisible());
  // 9-point dialog units are 1.5 pixels: close button 12 high, choice
  // buttons 21; 5 + 12 + 21 + 6 + 21 + 15.
  EXPECT_EQ(RectHeight(dlg.GetClientRect()), 80);
  EXPECT_EQ(RectWidth(dlg.GetClientRect()), 141);
  EXPECT_EQ(dlg.WindowRect().left, 250);
  EXPECT_EQ(dlg.WindowRect().top, 260);
}

// Labels wider than the template's buttons show whole: the buttons, and the
// dialog with them, widen to the widest label (the route palette's save menu).
TEST_F(MenuDlgTest, ButtonsWidenToShowTheirLabelsWhole) {
  CMenuDlg dlg(owner_.Handle());
  const std::string labels[] = {"携帯端末用のﾙｰﾄ画像作成"_sj, "ﾙｰﾄ保存"_sj, "外部ﾃﾞｰﾀへ書き出す"_sj, "周辺地図保存"_sj};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(dlg.SetButton(labels[i].c_str(), i, 1), 1);
  ASSERT_TRUE(dlg.Create());
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  for (int i = 0; i < 4; ++i) {
    CSkinButton& button = dlg.ChoiceButton(i);
    // Measures in the button's own font when it has one; otherwise the memory context keeps its
    // default font.
    if (button.GetFont()) dc->SelectFont(button.GetFont());
    // The comparison is strict, so at least 5 pixels must remain beside the text.
    EXPECT_GT(RectWidth(button.GetClientRect()), dc->GetTextExtent(labels[i]).cx + 4) << i;
    // Inside the dialog, left of the close button's column.
    EXPECT_LE(button.WindowRect().right, dlg.WindowRect().right) << i;
  }
  EXPECT_LE(dlg.CloseButton().WindowRect().right, dlg.WindowRect().right);
}

TEST_F(MenuDlgTest, CommandsAndLosingActivationReachTheOwner) {
  CMenuDlg dlg(owner_.Handle());
  for (int i = 0; i < 4; ++i) dlg.SetButton("x", i, 1);
  // This number comes back as wParam in each message, so an owner can tell which dialog is
  // speaking.
  dlg.ownerId = 7;
  ASSERT_TRUE(dlg.Create());
  dlg.ChoiceButton(2).SendMessage(BM_CLICK, 0, 0);
  // Sends the command directly, without a click, and must give the same kind of report as the real
  // click on button 2 above.
  dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(kMenuDialogButtonIds[3]), 0);
  dlg.CloseButton().SendMessage(BM_CLICK, 0, 0);
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  // A wParam of 0 means that the window is being deactivated, which is reported like closing.
  dlg.SendMessage(WM_NCACTIVATE, 0, 0);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(owner_.got.size(), 5u);
  // Choices report their zero-based index; the close button, IDOK and the loss of activation all
  // report -1, so the owner cannot tell these three apart.
  const LPARAM expected[] = {2, 3, -1, -1, -1};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(owner_.got[i].msg, MenuDialog_MenuButton);
    EXPECT_EQ(owner_.got[i].wParam, 7u);
    EXPECT_EQ(owner_.got[i].lParam, expected[i]) << i;
  }
  EXPECT_NE(dlg.Handle(), HWND(0));  // the owner closes it, not the dialog
  EXPECT_TRUE(dlg.IsWindowVisible());
}

}  // namespace
}  // namespace uitest
