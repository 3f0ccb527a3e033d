// The keyboard alone in the program's palettes, pages and dialogs, on a
// real display (a private Xvfb managed by openbox): keys typed through the
// X server as a person types them, the window that has the focus read
// back. Tab and Shift+Tab run out of a page into its palette and back;
// Ctrl+Tab and Ctrl+PageDown change the tab; Return breaks the line in the
// multi-line boxes; the register dialog's field messages leave the keys in
// the field they name; Escape leaves the favourites sync running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/favorites/rules/field_rules.h"
#include "app/favorites/groups/group_edit_dlg.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/self_location_dlg.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/favorites/store/sync_worker.h"
#include "app/search/facility_search_page.h"
#include "app/search/search_palette.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/edit.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr unsigned kKeysLimitMs = 60000;
constexpr int kToolSearch = 1, kToolSettings = 4, kToolFavourites = 9, kToolRegist = 31, kButtonSync = 34;

class OnDisplayDialogKeysTest : public ProgramOnScreenTest {
 protected:
  // Online, the main window active on the screen; dialogs shown from now on.
  CMainFrame& StartOnScreen() {
    ServeSearches();  // the phone directory's kinds, which its pages load when first shown
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    EXPECT_TRUE(Until([&] { return IsActiveOnScreen(frame); })) << "the main window is not the active window";
    plat::dlg::SetModalDialogResponder(nullptr);
    return frame;
  }

  static bool Until(const std::function<bool()>& done) { return plat::Application::ProcessEventsUntil(done, kKeysLimitMs); }
  // A key (xdotool's name) typed at the window that has the focus.
  static void Type(const std::string& key) { ASSERT_TRUE(TypeOnScreen(key)); }
  static void TypeText(const std::string& text) {
    ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(), {"type", "--clearmodifiers", text}));
  }
  // The top-level window of a window made the active one on the screen.
  static void ActivateOnScreen(HWND hwnd) {
    QWidget* top = plat::WidgetOf(hwnd)->window();
    top->activateWindow();
    ASSERT_TRUE(Until([&] {
      return pntest::ActiveScreenWindow() == static_cast<std::uint32_t>(top->internalWinId());
    })) << "the window did not become active";
  }
  // A control named for a message: its class, id and text.
  static std::string Named(HWND hwnd) {
    plat::ctl::Control* c = plat::ctl::ControlFromHandle(hwnd);
    if (c == nullptr) return "window " + std::to_string(hwnd);
    return std::string(typeid(*c).name()) + " " + std::to_string(c->GetDlgCtrlID()) + " \"" +
           plat::text::ToUtf8(c->GetWindowText()) + "\"";
  }
  static std::string Named(const std::vector<HWND>& walk) {
    std::string out;
    for (HWND h : walk) out += Named(h) + "; ";
    return out;
  }
  // Gives a control the keys and waits until it has them.
  static void Focus(HWND hwnd) {
    plat::Window::FromHandle(hwnd)->SetFocus();
    ASSERT_TRUE(Until([&] { return plat::GetFocus() == hwnd; })) << "no focus for " << Named(hwnd);
  }
  // The controls the keys visit from `start`, one press of `key` at a
  // time, until they come back to it (at most `most` presses); a press
  // that moves them nowhere ends the walk.
  static std::vector<HWND> Walk(HWND start, const std::string& key, int most = 40) {
    std::vector<HWND> walk;
    Focus(start);
    for (int i = 0; i < most; ++i) {
      const HWND before = plat::GetFocus();
      Type(key);
      if (!Until([&] { return plat::GetFocus() != before && plat::GetFocus() != 0; })) break;
      const HWND now = plat::GetFocus();
      walk.push_back(now);
      if (now == start) break;
    }
    return walk;
  }
  // Whether a window lies inside another one.
  static bool Inside(HWND hwnd, HWND outer) {
    for (HWND h = hwnd; h != 0;) {
      if (h == outer) return true;
      plat::Window* w = plat::Window::FromHandle(h);
      if (w == nullptr) return false;
      h = w->Parent();
    }
    return false;
  }

  CMyBoxPalette& OpenFavourites(CMainFrame& frame) {
    frame.RunToolButton(kToolFavourites, 5);
    plat::Application::ProcessPendingEvents();
    CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
    EXPECT_NE(palette, nullptr);
    EXPECT_TRUE(Until([&] { return palette->Requester() == -1; }));
    return *palette;
  }
  CGroupDlg& OpenGroupWindow(CMainFrame& frame) {
    groups_->AddJoinedGroup(app_->Settings().GetAID(), "家族"_sj, "comment", {});
    frame.MapView().TogglePositionExchange();
    CGroupDlg* window = links_.Groups().Window();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(Until([&] { return window->GroupList().size() == 1; }));
    plat::Application::ProcessPendingEvents();
    return *window;
  }
  // The register dialog for a new favourite, its icon chosen and its place
  // set on the map.
  CMyBoxRegistDlg& OpenRegistration(CMainFrame& frame) {
    frame.RunToolButton(kToolRegist, 5);
    plat::Application::ProcessPendingEvents();
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    CIconSelectDlg* icon = links_.Regist().IconDialog();
    EXPECT_NE(regist, nullptr);
    EXPECT_NE(icon, nullptr);
    const RECT cell = icon->Grid().CellRect(1);
    icon->ClickAt(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    ClickMap(frame, MapPoint(frame, pntest::kWorldCentreLon, pntest::kWorldCentreLat));
    plat::Application::ProcessPendingEvents();
    ActivateOnScreen(frame.Handle());
    return *regist;
  }
};

// The table of palettes and Tab walks: from a control of the page shown,
// Tab reaches every shown and enabled tab stop of the palette outside the
// page as well as those of the page, and comes back; Shift+Tab walks the
// same way back.
TEST_F(OnDisplayDialogKeysTest, TabRunsOutOfEachPageThroughItsPaletteAndBack) {
  CMainFrame& frame = StartOnScreen();
  struct Row {
    const char* name;
    std::function<plat::Window&()> open;     // the palette or window, its page shown
    std::function<plat::Window&()> page;     // the page shown
    std::function<HWND()> start;             // a control of the page
    std::vector<int> outside;                // tab stops of the palette outside the page, by id
    std::vector<int> inside = {};            // tab stops of the page the walk must reach, by id
  };
  CMyBoxPalette* myBox = nullptr;
  CGroupDlg* groups = nullptr;
  const std::vector<Row> rows = {
      {"favourites, folder page",
       [&]() -> plat::Window& { return *(myBox = &OpenFavourites(frame)); },
       [&]() -> plat::Window& { return *myBox->FolderPage(); },
       [&] { return myBox->FolderPage()->GetDlgItem(mybox_ids::kFolderTree); },
       {mybox_ids::kTabs, mybox_ids::kOrganize, mybox_ids::kImport, mybox_ids::kExport, IDOK,
        mybox_ids::kFavouritesRadio}},
      {"favourites, imported data, file page",
       [&]() -> plat::Window& {
         ClickControl(myBox->ImportRadio());
         return *myBox;
       },
       [&]() -> plat::Window& { return *myBox->FilePage(); },
       [&] { return myBox->FilePage()->GetNextDlgTabItem(0, false); },
       // The radio group's tab stop is its checked button.
       {mybox_ids::kImportTabs, mybox_ids::kImport, mybox_ids::kExport, IDOK, mybox_ids::kImportRadio}},
      {"search, address page",
       [&]() -> plat::Window& {
         frame.RunToolButton(kToolSearch, 5);
         plat::Application::ProcessPendingEvents();
         return *links_.Search().Palette();
       },
       [&]() -> plat::Window& { return *links_.Search().Palette()->AddressPage(); },
       [&] { return links_.Search().Palette()->AddressPage()->GetNextDlgTabItem(0, false); },
       {palette_ids::kClose, palette_ids::kTabCtrl}},
      {"search, facility page",
       [&]() -> plat::Window& {
         CSearchPalette& palette = *links_.Search().Palette();
         palette.ShowPage(kPageFacility);
         plat::Application::ProcessPendingEvents();
         return palette;
       },
       [&]() -> plat::Window& { return *links_.Search().Palette()->FacilityPage(); },
       [&] { return links_.Search().Palette()->FacilityPage()->GetNextDlgTabItem(0, false); },
       {palette_ids::kClose, palette_ids::kTabCtrl},
       // The mode group's tab stop is its checked radio (ジャンルから検索 at first).
       {facility_ids::kSkinGenreRadio}},
      {"settings, display page",
       [&]() -> plat::Window& {
         frame.RunToolButton(kToolSettings, 5);
         plat::Application::ProcessPendingEvents();
         return *links_.SettingLinks().Palette();
       },
       [&]() -> plat::Window& { return links_.SettingLinks().Palette()->Display(); },
       [&] { return links_.SettingLinks().Palette()->Display().GetDlgItem(setting_ids::kCentreMark); },
       {setting_ids::kTabs, IDOK, IDCANCEL}},
      {"group window, group list page",
       [&]() -> plat::Window& {
         groups = &OpenGroupWindow(frame);
         groups->SelectTab(1);
         ActivateOnScreen(groups->Handle());
         return *groups;
       },
       [&]() -> plat::Window& { return groups->ListPage(); },
       [&] { return groups->ListPage().GetDlgItem(group_ids::kGroupList); },
       {group_ids::kTabs, group_ids::kClose}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::Window& palette = row.open();
    plat::Window& page = row.page();
    ASSERT_TRUE(page.IsVisible());
    const HWND start = row.start();
    ASSERT_NE(start, 0u);
    ASSERT_TRUE(Inside(start, page.Handle()));
    const std::vector<HWND> forth = Walk(start, "Tab");
    ASSERT_FALSE(forth.empty());
    EXPECT_EQ(forth.back(), start) << "Tab did not come back: " << Named(forth);
    for (int id : row.outside) {
      const HWND control = plat::ctl::FindChildById(palette, id);
      ASSERT_NE(control, 0u) << id;
      auto* window = plat::Window::FromHandle(control);
      if (!window->IsVisible() || !window->IsEnabled()) continue;
      EXPECT_NE(std::find(forth.begin(), forth.end(), control), forth.end())
          << Named(control) << " never had the keys: " << Named(forth);
    }
    for (int id : row.inside) {
      const HWND control = plat::ctl::FindChildById(page, id);
      ASSERT_NE(control, 0u) << id;
      EXPECT_NE(std::find(forth.begin(), forth.end(), control), forth.end())
          << Named(control) << " never had the keys: " << Named(forth);
    }
    EXPECT_GE(std::count_if(forth.begin(), forth.end(), [&](HWND h) { return Inside(h, page.Handle()); }), 1);
    // Shift+Tab: the same controls in the other order.
    std::vector<HWND> back = Walk(start, "shift+Tab");
    std::vector<HWND> expected(forth.rbegin() + 1, forth.rend());
    expected.push_back(start);
    EXPECT_EQ(back, expected) << "Shift+Tab: " << Named(back) << " Tab: " << Named(forth);
  }
}

// The skinned radio groups answer the keys as the platform's radio groups:
// Tab lands on the checked button of a group and never on the others; an
// arrow moves the keys to the other button and chooses it (its page or its
// date lists follow); Space chooses the focused button; the button that
// has the keys shows a mark on the screen.
TEST_F(OnDisplayDialogKeysTest, SkinnedRadioGroupsAnswerTabArrowsAndSpace) {
  CMainFrame& frame = StartOnScreen();
  CMyBoxPalette& myBox = OpenFavourites(frame);
  ActivateOnScreen(myBox.Handle());
  struct Row {
    const char* name;
    std::function<void()> show;  // shows the group, its first button checked
    CSkinRadioButton& first;
    CSkinRadioButton& second;
    std::function<bool()> secondChosen;  // what choosing the second button shows
    std::function<HWND()> start;         // a control of the same walk to tab from
  };
  const std::vector<Row> rows = {
      {"favourites or imported data", [] {}, myBox.FavouritesRadio(), myBox.ImportRadio(),
       [&] { return myBox.FilePage()->IsVisible(); },
       [&] { return myBox.FolderPage()->GetDlgItem(mybox_ids::kFolderTree); }},
      {"imported data by date", [&] { myBox.ShowImportTab(CMyBoxPalette::kImportDateTab); },
       myBox.ImportDatePage()->RecentRadio(), myBox.ImportDatePage()->RangeRadio(),
       [&] { return myBox.ImportDatePage()->Combo(import_ids::kFromYear).IsEnabled(); },
       [&] { return myBox.ImportTabs().Handle(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.show();
    plat::Application::ProcessPendingEvents();
    ASSERT_TRUE(row.first.IsVisible());
    ASSERT_EQ(row.first.GetCheckState(), 1);
    ASSERT_EQ(row.second.GetCheckState(), 0);
    ASSERT_FALSE(row.secondChosen());
    // Tab: the checked button, never its partner.
    const std::vector<HWND> walk = Walk(row.start(), "Tab");
    EXPECT_NE(std::find(walk.begin(), walk.end(), row.first.Handle()), walk.end()) << Named(walk);
    EXPECT_EQ(std::find(walk.begin(), walk.end(), row.second.Handle()), walk.end()) << Named(walk);
    // The mark of the focused button: its pixels change when the keys leave it.
    Focus(row.first.Handle());
    plat::Application::ProcessPendingEvents();
    const RECT r = row.first.WindowRect();
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    QImage focused;
    ASSERT_TRUE(Until([&] {
      focused = pntest::GrabScreen(area);
      return !focused.isNull();
    }));
    Focus(row.start());
    EXPECT_TRUE(Until([&] { return pntest::GrabScreen(area) != focused; }))
        << "the button looks the same with the keys and without them";
    Focus(row.first.Handle());
    // Arrows: the keys and the choice move together.
    Type("Right");
    EXPECT_TRUE(Until([&] { return plat::GetFocus() == row.second.Handle() && row.second.GetCheckState() == 1; }))
        << "Right: the keys in " << Named(plat::GetFocus());
    EXPECT_EQ(row.first.GetCheckState(), 0);
    EXPECT_TRUE(Until([&] { return row.secondChosen(); }));
    Type("Left");
    EXPECT_TRUE(Until([&] { return plat::GetFocus() == row.first.Handle() && row.first.GetCheckState() == 1; }))
        << "Left: the keys in " << Named(plat::GetFocus());
    EXPECT_EQ(row.second.GetCheckState(), 0);
    EXPECT_TRUE(Until([&] { return !row.secondChosen(); }));
    // Space on the button that is not chosen chooses it.
    Focus(row.second.Handle());
    Type("space");
    EXPECT_TRUE(Until([&] { return row.second.GetCheckState() == 1 && row.secondChosen(); }));
    EXPECT_EQ(row.first.GetCheckState(), 0);
    EXPECT_EQ(plat::GetFocus(), row.second.Handle());
    // The first row's choice stays for the second: imported data shown.
  }
}

// Ctrl+Tab and Ctrl+PageDown choose the next tab, Ctrl+Shift+Tab and
// Ctrl+PageUp the one before, after the last the first; the page of the
// tab shows and the keys go to it.
TEST_F(OnDisplayDialogKeysTest, CtrlTabAndCtrlPageDownChangeTheTabOfEveryPalette) {
  CMainFrame& frame = StartOnScreen();
  struct Row {
    const char* name;
    std::function<plat::Window&()> open;  // the palette, its first page shown and holding the keys
    int tabsId;
  };
  const std::vector<Row> rows = {
      {"favourites",
       [&]() -> plat::Window& {
         CMyBoxPalette& palette = OpenFavourites(frame);
         Focus(palette.FolderPage()->GetDlgItem(mybox_ids::kFolderTree));
         return palette;
       },
       mybox_ids::kTabs},
      {"search",
       [&]() -> plat::Window& {
         frame.RunToolButton(kToolSearch, 5);
         plat::Application::ProcessPendingEvents();
         CSearchPalette& palette = *links_.Search().Palette();
         Focus(palette.AddressPage()->GetNextDlgTabItem(0, false));
         return palette;
       },
       palette_ids::kTabCtrl},
      {"settings",
       [&]() -> plat::Window& {
         frame.RunToolButton(kToolSettings, 5);
         plat::Application::ProcessPendingEvents();
         CSettingPalette& palette = *links_.SettingLinks().Palette();
         Focus(palette.Display().GetDlgItem(setting_ids::kCentreMark));
         return palette;
       },
       setting_ids::kTabs},
      {"group window",
       [&]() -> plat::Window& {
         CGroupDlg& window = OpenGroupWindow(frame);
         window.SelectTab(1);
         ActivateOnScreen(window.Handle());
         Focus(window.ListPage().GetDlgItem(group_ids::kGroupList));
         return window;
       },
       group_ids::kTabs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::Window& palette = row.open();
    auto* tabs = dynamic_cast<plat::ctl::TabCtrl*>(plat::ctl::ControlFromHandle(plat::ctl::FindChildById(palette, row.tabsId)));
    ASSERT_NE(tabs, nullptr);
    const int n = tabs->GetItemCount();
    ASSERT_GE(n, 2);
    // From the last tab on, Ctrl+Tab comes round to the first.
    const struct {
      const char* key;
      int step;
    } keys[] = {{"ctrl+Tab", 1}, {"ctrl+Next", 1}, {"ctrl+shift+Tab", -1}, {"ctrl+Prior", -1}, {"ctrl+Prior", -1},
                {"ctrl+Tab", 1}};
    for (const auto& k : keys) {
      SCOPED_TRACE(k.key);
      const int before = tabs->GetCurSel();
      const HWND focusBefore = plat::GetFocus();
      Type(k.key);
      const int want = (before + k.step + n) % n;
      ASSERT_TRUE(Until([&] { return tabs->GetCurSel() == want; })) << "the tab stayed at " << tabs->GetCurSel();
      ASSERT_TRUE(Until([&] {
        const HWND f = plat::GetFocus();
        plat::Window* w = plat::Window::FromHandle(f);
        return f != 0 && f != focusBefore && w != nullptr && w->IsVisible() && Inside(f, palette.Handle());
      })) << "the keys are in " << Named(plat::GetFocus());
      // The keys are in a page (a child dialog) of the palette that shows.
      bool inPage = false;
      for (HWND h = plat::GetFocus(); h != 0 && h != palette.Handle(); h = plat::Window::FromHandle(h)->Parent()) {
        auto* d = dynamic_cast<plat::dlg::Dialog*>(plat::Window::FromHandle(h));
        if (d != nullptr && plat::Window::FromHandle(h)->Parent() == palette.Handle()) inPage = d->IsVisible();
      }
      EXPECT_TRUE(inPage) << Named(plat::GetFocus());
    }
  }
}

// Return, Enter, Shift+Return and Ctrl+Return in a multi-line box made for
// them break the line; Ctrl+Return does it in every multi-line box.
TEST_F(OnDisplayDialogKeysTest, ALineBreakCanBeTypedIntoEveryMultiLineBox) {
  CMainFrame& frame = StartOnScreen();
  CMyBoxRegistDlg& regist = OpenRegistration(frame);
  struct Row {
    const char* name;
    std::function<plat::ctl::Edit&()> box;
    std::vector<const char*> keys;
  };
  CGroupDlg* groups = nullptr;
  const std::vector<Row> rows = {
      {"favourite's comment", [&]() -> plat::ctl::Edit& { return regist.FieldEdit(fav::kComment); },
       {"Return", "KP_Enter", "shift+Return", "ctrl+Return"}},
      {"group's comment",
       [&]() -> plat::ctl::Edit& {
         groups = &OpenGroupWindow(frame);
         groups->SelectTab(1);
         groups->ListPage().Create_();
         auto* editor = dynamic_cast<CGroupEditDlg*>(groups->ListPage().Editor()->Dialog());
         EXPECT_NE(editor, nullptr);
         ActivateOnScreen(editor->Handle());
         return editor->CommentEdit();
       },
       {"ctrl+Return"}},
      {"own-position message",
       [&]() -> plat::ctl::Edit& {
         if (groups != nullptr && groups->ListPage().Editor() != nullptr && groups->ListPage().Editor()->Dialog() != nullptr)
           groups->ListPage().Editor()->Dialog()->SendMessage(WM_CLOSE, 0, 0);
         plat::Application::ProcessPendingEvents();
         frame.MapView().ToggleSelfLocation();
         plat::Application::ProcessPendingEvents();
         ClickMap(frame, MapPoint(frame, pntest::kWorldCentreLon + 1000, pntest::kWorldCentreLat + 1000));
         plat::Application::ProcessPendingEvents();
         CSelfLocationDlg* publish = links_.Groups().PublishDialog();
         EXPECT_NE(publish, nullptr);
         ActivateOnScreen(publish->Handle());
         return publish->Message();
       },
       {"ctrl+Return"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::ctl::Edit& box = row.box();
    ASSERT_TRUE(box.IsVisible());
    for (const char* key : row.keys) {
      SCOPED_TRACE(key);
      box.SetWindowText("");
      Focus(box.Handle());
      TypeText("L1");
      Type(key);
      TypeText("L2");
      EXPECT_TRUE(Until([&] { return box.GetWindowText() == "L1\r\nL2"; }))
          << "the box holds \"" << box.GetWindowText() << "\"";
      EXPECT_EQ(plat::GetFocus(), box.Handle()) << "the key went to " << Named(plat::GetFocus());
    }
  }
}

// Each of the register dialog's field messages, answered by Enter, leaves
// the keys in the box it names, its whole text selected (a box of blanks
// only emptied first), whether 登録 or 詳細ﾌﾟﾚﾋﾞｭｰ was pressed.
TEST_F(OnDisplayDialogKeysTest, ARegisterFieldMessageLeavesTheKeysInItsField) {
  CMainFrame& frame = StartOnScreen();
  CMyBoxRegistDlg& regist = OpenRegistration(frame);
  struct Row {
    const char* name;
    int field;  // the box given a text
    std::string text;
    int button;
    std::string message;
    std::string left;  // the box's text after the message
  };
  const std::string longTitle(101, 't');
  std::string longComment;
  for (int i = 0; i < 40; ++i) longComment += "line " + std::to_string(i) + " of a comment too long for its box\r\n";
  longComment += std::string(501 - longComment.size() % 501, 'c');
  const std::vector<Row> rows = {
      {"title too long", fav::kTitle, longTitle, kRegistButton, fav::LimitMessage(fav::kTitle), longTitle},
      {"title of blanks", fav::kTitle, "   ", kRegistButton, "半角スペースのみのタイトルは扱えません。"_sj, ""},
      {"no title", fav::kTitle, "", kRegistButton, "タイトルは１文字以上で設定して下さい。"_sj, ""},
      {"comment too long", fav::kComment, longComment, kRegistButton, fav::LimitMessage(fav::kComment), longComment},
      {"postal code too long", fav::kPostNo, "12345678901", kRegistButton, fav::LimitMessage(fav::kPostNo), "12345678901"},
      {"URL too long, preview", fav::kUrl, std::string(513, 'u'), kRegistPreview, fav::LimitMessage(fav::kUrl),
       std::string(513, 'u')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int f = 0; f < fav::kFieldCount; ++f) regist.FieldEdit(f).SetWindowText("");
    regist.FieldEdit(fav::kTitle).SetWindowText("Shop");
    regist.FieldEdit(row.field).SetWindowText(row.text);
    plat::Window& button = *regist.GetDlgItemControl(row.button);
    Focus(button.Handle());
    MessageAnswers person;
    Type("Return");
    ASSERT_TRUE(Until([&] { return !person.Answered().empty() && CMessageDlg::TopOpenDialog() == 0; }));
    person.Stop();
    EXPECT_EQ(person.Answered(), std::vector<std::string>{row.message});
    plat::ctl::Edit& box = regist.FieldEdit(row.field);
    EXPECT_TRUE(Until([&] { return plat::GetFocus() == box.Handle(); })) << "the keys are in " << Named(plat::GetFocus());
    EXPECT_EQ(box.GetWindowText(), row.left);
    int start = -1, end = -1;
    box.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(row.left.size()));
  }
}

// Escape on the sync's progress dialog (it has no button) ends neither the
// dialog nor the sync: the sync runs to its end and the dialog ends with it.
TEST_F(OnDisplayDialogKeysTest, EscapeLeavesTheFavouritesSyncRunning) {
  CMainFrame& frame = StartOnScreen();
  // The sync waits for the service until the person has typed Escape.
  const std::string stalled = "/cgi-bin/synchrochk.cgi";
  service_.SetFault(stalled, testservice::Fault{.stall = std::chrono::milliseconds(10 * kKeysLimitMs)});
  // The progress dialog on the screen (a top-level window, or the control
  // inside its frame).
  const auto progress = [] {
    for (const HWND top : plat::TopLevelWindows()) {
      std::vector<HWND> candidates{top};
      if (plat::Window* w = plat::Window::FromHandle(top)) {
        const std::vector<HWND> children = plat::ctl::ChildControls(*w);
        candidates.insert(candidates.end(), children.begin(), children.end());
      }
      for (const HWND h : candidates)
        if (auto* d = dynamic_cast<CMyBoxSyncDlg*>(plat::ctl::ControlFromHandle(h)); d != nullptr && d->IsWindowVisible())
          return d;
    }
    return static_cast<CMyBoxSyncDlg*>(nullptr);
  };
  // Escape seen by the program: it has been handled by the next tick.
  struct EscapeSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) seen = true;
      return false;
    }
  } escape;
  QCoreApplication::instance()->installEventFilter(&escape);
  // The person acts from within the dialog's own loop: answers each message
  // by Enter, types Escape at the progress dialog, then looks again.
  bool typed = false, looked = false, dialogAfter = false, syncAfter = false;
  QElapsedTimer since;
  since.start();
  MessageAnswers person([&] {
    if (!typed && progress() != nullptr && IsActiveOnScreen(*progress())) {
      typed = true;
      Type("Escape");
    } else if (typed && escape.seen && !looked) {
      looked = true;
      dialogAfter = progress() != nullptr;
      syncAfter = frame.IsSyncRunning();
      service_.ClearFault(stalled);
    } else if (!looked && since.elapsed() > kKeysLimitMs) {
      looked = true;  // gives up: the sync may end
      service_.ClearFault(stalled);
    }
  });
  const POINT sync = frame.ClientToScreen(FrameButtonCentre(frame, kButtonSync));
  ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                              {"mousemove", std::to_string(sync.x), std::to_string(sync.y), "click", "1"}));
  EXPECT_TRUE(Until([&] { return looked && !frame.IsSyncRunning() && CMessageDlg::TopOpenDialog() == 0 && progress() == nullptr; }))
      << testing::PrintToString(person.Answered());
  person.Stop();
  QCoreApplication::instance()->removeEventFilter(&escape);
  const std::vector<std::string>& answered = person.Answered();
  ASSERT_TRUE(typed) << "the progress dialog was not the active window: " << testing::PrintToString(answered);
  EXPECT_TRUE(dialogAfter) << "Escape ended the progress dialog";
  EXPECT_TRUE(syncAfter) << "Escape ended the sync";
  const std::string failed = "お気に入りのデータの同期に失敗しました。"_sj;
  EXPECT_EQ(std::count(answered.begin(), answered.end(), failed), 0) << testing::PrintToString(answered);
}

}  // namespace
}  // namespace frametest
