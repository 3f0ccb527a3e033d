// The program's windows and the keyboard, through the real windows of the
// program as it runs: where the keys go after a search tab is clicked and
// as the search palette opens offline; the one-click bar under a message (it
// waits), after it (Enter and Escape end no bar) and its tips over the active
// main window; the register dialog's 登録 after the folder choice closes, by
// its pixels; Escape in a settings page.
#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include "app/favorites/rules/field_rules.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/frame/one_click_bar.h"
#include "app/search/dlp_dialogs.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/search_palette.h"
#include "app/tools/setting_pages.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/support/synthetic_world.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

namespace frametest {
namespace {

using namespace plat::literals;

constexpr int kKeysLimitMs = 60000;

class ProgramKeyboardTest : public ProgramTest {
 protected:
  // The search service answers the phone directory's kinds, which TEL検索
  // loads first.
  void SetUp() override {
    ProgramTest::SetUp();
    ServeSearches();
  }

  // The top-level window of a window, as the window system shows it.
  static QWindow* NativeOf(HWND hwnd) {
    QWidget* widget = plat::WidgetOf(hwnd);
    return widget != nullptr ? widget->window()->windowHandle() : nullptr;
  }
  // Makes the top-level window of `hwnd` the active one and waits for it
  // and for the focus it then hands on.
  static bool Activate(HWND hwnd) {
    QWidget* top = plat::WidgetOf(hwnd)->window();
    top->activateWindow();
    const bool active = QTest::qWaitForWindowActive(top, kKeysLimitMs);
    plat::Application::ProcessPendingEvents();
    return active;
  }
  // A point of a window's client area in the coordinates of its top-level
  // native window, where the window system delivers a click.
  static QPoint InNative(const plat::Window& window, POINT client) {
    const POINT screen = window.ClientToScreen(client);
    const QPoint origin = plat::WidgetOf(window.Handle())->window()->mapToGlobal(QPoint(0, 0));
    return QPoint(screen.x - origin.x(), screen.y - origin.y());
  }
  static COLORREF PixelOf(HWND hwnd, POINT at) {
    plat::WindowImage image;
    if (!plat::RenderWindow(hwnd, &image) || at.x >= image.width || at.y >= image.height) return CLR_INVALID;
    return image.Pixel(at.x, at.y);
  }
};

// A click on a search tab leaves the keyboard in the page's entry: a key
// typed at the main window lands there.
TEST_F(ProgramKeyboardTest, ASearchTabsClickLeavesTheKeysInItsEntry) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(1, 5);
  CSearchPalette* palette = links_.Search().Palette();
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(Activate(frame.Handle()));
  const struct {
    const char* name;
    int kind;
    std::function<plat::Window*()> page;
    int entry;
  } cases[] = {
      {"MapCode", kPageMapCode, [&] { return palette->MapCodePage(); }, mapcode_ids::kEntry},
      {"LatLon", kPageLatLon, [&] { return palette->LatLonPage(); }, latlon_ids::kBoxes[0]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT tab{};
    ASSERT_TRUE(palette->Tabs().GetItemRect(c.kind, &tab));
    QTest::mouseClick(NativeOf(frame.Handle()), Qt::LeftButton, {},
                      InNative(palette->Tabs(), POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
    plat::Application::ProcessPendingEvents();
    plat::Window* page = c.page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsVisible());
    plat::ctl::Control* entry = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(*page, c.entry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(plat::GetFocus(), entry->Handle());
    // (What the entry held is selected, as the dialog gave it the focus.)
    QTest::keyClick(NativeOf(frame.Handle()), Qt::Key_7);
    EXPECT_EQ(entry->GetWindowText(), "7") << "the typed key did not land in the entry";
  }
}

// Offline the search palette opens on its MapCode page, whose entry takes
// the keys; and again after the tool button closed and opened it.
TEST_F(ProgramKeyboardTest, TheSearchPaletteOpenedOfflineTakesTheKeysInTheMapCodeEntry) {
  CMainFrame& frame = Start(false);
  ASSERT_TRUE(Activate(frame.Handle()));
  const struct {
    const char* name;
    int clicks;  // on the search tool button
  } openings[] = {{"opened", 1}, {"closed and opened again", 2}};
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.name);
    for (int press = 0; press < opening.clicks; ++press) ClickFrameButton(frame, 1);
    plat::Application::ProcessPendingEvents();
    CSearchPalette* palette = links_.Search().Palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->IsVisible());
    ASSERT_EQ(palette->CurrentKind(), kPageMapCode);
    plat::ctl::Control* entry =
        plat::ctl::ControlFromHandle(plat::ctl::FindChildById(*palette->MapCodePage(), mapcode_ids::kEntry));
    ASSERT_NE(entry, nullptr);
    entry->SetWindowText("");
    EXPECT_EQ(plat::GetFocus(), entry->Handle());
    QTest::keyClick(NativeOf(frame.Handle()), Qt::Key_5);
    EXPECT_EQ(entry->GetWindowText(), "5") << "the typed key did not land in the entry";
  }
}

// The one-click bar is a part of the main window: while the phone locator
// holds the main window, a real click on its TEL検索 opens no search and
// lights no button; with the locator closed the same click works.
TEST_F(ProgramKeyboardTest, TheOneClickBarTakesNoClickWhileTheLocatorHoldsTheMainWindow) {
  constexpr int kTelephoneAction = 46;
  CMainFrame& frame = Start(true);
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  frame.ShowOneClickBar(true);
  const tagSSKINTOOLBUTTON* tel = nullptr;
  for (const auto& button : app_->Skin().toolButtons)
    if (button->actionId == kTelephoneAction && tel == nullptr) tel = button.get();
  ASSERT_NE(tel, nullptr);
  const QPoint telAt = InNative(*bar, POINT{tel->x + tel->width / 2, tel->y + tel->height / 2});
  const auto searchShown = [&] {
    CSearchPalette* palette = links_.Search().Palette();
    return palette != nullptr && palette->IsWindowVisible();
  };

  frame.MapView().ToggleDlpDialog();
  ASSERT_TRUE(links_.IsDlpDialogOpen());
  ASSERT_FALSE(frame.IsEnabled());
  CDLPEntryDlg* entry = links_.DlpLinks().Dialog();
  ASSERT_NE(entry, nullptr);
  plat::ctl::Control* phone = entry->GetDlgItemControl(dlp_ids::kPhoneEdit);
  ASSERT_NE(phone, nullptr);
  ASSERT_TRUE(Activate(phone->Handle()));
  phone->SetFocus();
  phone->SetWindowText("");
  QTest::mouseClick(NativeOf(bar->Handle()), Qt::LeftButton, {}, telAt);
  // (The window manager activates a clicked window that takes the focus.)
  NativeOf(bar->Handle())->requestActivate();
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(searchShown()) << "the bar opened a search behind the locator";
  EXPECT_EQ(OneClickButtonState(frame, kTelephoneAction), 0);
  // The keys stay with the locator.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
  EXPECT_EQ(phone->GetWindowText(), "7") << "the click on the bar took the keys from the locator";

  frame.MapView().ToggleDlpDialog();
  ASSERT_TRUE(frame.IsEnabled());
  QTest::mouseClick(NativeOf(bar->Handle()), Qt::LeftButton, {}, telAt);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(searchShown, kKeysLimitMs)) << "the bar stayed dead";
}

// The one-click bar under a message of the program: it takes no click (its
// new memo button starts nothing) and comes back after; then Enter and
// Escape typed at it end no bar, and its tips show while the main window is
// the active one.
TEST_F(ProgramKeyboardTest, TheOneClickBarWaitsUnderAMessageAndStaysAfterItsKeys) {
  CMainFrame& frame = Start(true);
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  frame.ShowOneClickBar(true);  // as its display setting does
  ASSERT_TRUE(bar->IsWindowVisible());
  const tagSSKINTOOLBUTTON* memo = nullptr;
  for (const auto& button : app_->Skin().toolButtons)
    if (button->actionId == 11 && memo == nullptr) memo = button.get();
  ASSERT_NE(memo, nullptr);
  const QPoint memoAt = InNative(*bar, POINT{memo->x + memo->width / 2, memo->y + memo->height / 2});
  plat::Window* outer = plat::Window::FromHandle(bar->FrameHandle());
  ASSERT_NE(outer, nullptr);

  bool waited = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    waited = !outer->IsEnabled();
    QTest::mouseClick(NativeOf(bar->Handle()), Qt::LeftButton, {}, memoAt);
    plat::Application::ProcessPendingEvents();
    return IDOK;
  });
  frame.ShowMessageBox("お待ち下さい。"_sj, MB_OK, 0);
  plat::dlg::SetModalDialogResponder(nullptr);
  EXPECT_TRUE(waited) << "the bar took input under the message";
  EXPECT_EQ(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0) << "a click under the message ran";
  EXPECT_TRUE(outer->IsEnabled());

  ASSERT_TRUE(Activate(bar->Handle()));
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTest::keyClick(NativeOf(bar->Handle()), key);
    plat::Application::ProcessPendingEvents();
    EXPECT_TRUE(bar->IsWindowVisible()) << (key == Qt::Key_Return ? "Enter" : "Escape") << " hid the bar";
  }

  ASSERT_TRUE(Activate(frame.Handle()));
  // (A move to where the pointer already is moves nothing: it comes from aside.)
  QTest::mouseMove(NativeOf(bar->Handle()), memoAt + QPoint(2, 1));
  const QString tip = QString::fromStdString(plat::text::ToUtf8("新規メモを登録します"_sj));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return QToolTip::isVisible() && QToolTip::text() == tip; },
                                                    kKeysLimitMs))
      << "no tip over the bar while the main window is active";
  QToolTip::hideText();
}

// Escape typed while a settings page has the keyboard ends neither the page
// nor the palette: both stay shown and the page keeps the keyboard.
TEST_F(ProgramKeyboardTest, EscapeInASettingsPageEndsNoPage) {
  constexpr int kSettingsAction = 4;
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->IsVisible());
  ASSERT_TRUE(Activate(frame.Handle()));
  for (plat::Window* page : {static_cast<plat::Window*>(&settings->Display()), static_cast<plat::Window*>(&settings->General())}) {
    SCOPED_TRACE(page == &settings->Display() ? "display" : "general");
    if (!page->IsVisible()) {
      RECT tab{};
      ASSERT_TRUE(settings->Tabs().GetItemRect(1, &tab));
      QTest::mouseClick(NativeOf(frame.Handle()), Qt::LeftButton, {},
                        InNative(settings->Tabs(), POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
      plat::Application::ProcessPendingEvents();
    }
    ASSERT_TRUE(page->IsVisible());
    page->SetFocus();
    plat::Application::ProcessPendingEvents();
    const HWND focus = plat::GetFocus();
    ASSERT_NE(focus, page->Handle());
    QTest::keyClick(NativeOf(frame.Handle()), Qt::Key_Escape);
    plat::Application::ProcessPendingEvents();
    EXPECT_TRUE(page->IsVisible()) << "Escape hid the page";
    EXPECT_TRUE(settings->IsVisible()) << "Escape hid the palette";
    EXPECT_EQ(plat::GetFocus(), focus);
  }
}

// The register dialog's 登録 waits, grey, while the folder choice is open
// and shows its own face again once the choice closes, whether it was
// cancelled or answered: read by the pixels of the button's window.
TEST_F(ProgramKeyboardTest, TheRegisterButtonShowsItsStateAfterTheFolderChoice) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  CIconSelectDlg* icon = links_.Regist().IconDialog();
  ASSERT_NE(regist, nullptr);
  ASSERT_NE(icon, nullptr);
  const RECT cell = icon->Grid().CellRect(1);
  icon->ClickAt(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  frame.MapView().OnLButtonDownVistrel(20, 20, pntest::kWorldCentreLon, pntest::kWorldCentreLat);
  plat::ctl::Control& button = regist->RegistButton();
  const auto face = [&] {
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(button.Handle(), &image));
    return image.pixels;
  };
  for (const char* end : {"cancelled", "answered"}) {
    SCOPED_TRACE(end);
    regist->FieldEdit(fav::kTitle).SetWindowText("Shop");
    plat::Application::ProcessPendingEvents();
    ASSERT_TRUE(button.IsEnabled());
    const auto enabled = face();
    regist->OnRegistButton();
    CMyBoxFolderDlg* folders = regist->FolderDialog();
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(folders->IsWindowVisible());
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_NE(face(), enabled) << "the register button shows no grey face while the choice is open";
    const int id = std::string(end) == "cancelled" ? IDCANCEL : IDOK;
    folders->SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), static_cast<LPARAM>(folders->GetDlgItem(id)));
    plat::Application::ProcessPendingEvents();
    ASSERT_FALSE(folders->IsWindowVisible());
    ASSERT_TRUE(button.IsEnabled());
    EXPECT_EQ(face(), enabled) << "the register button kept its grey face";
  }
}

}  // namespace
}  // namespace frametest
