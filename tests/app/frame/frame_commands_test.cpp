// The main frame's tool-bar commands: the button-state set, the click on
// every action id, the mode checks of the commands with their messages,
// and the layer buttons; modules still to come are the recording links.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/frame/tool_buttons.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"

using namespace plat::literals;

namespace frametest {
namespace {

std::shared_ptr<tagSSKINBUTTON> Button(int id, int state = 0, std::string addon = {}) {
  auto b = std::make_shared<tagSSKINBUTTON>();
  b->actionId = id;
  b->state = state;
  b->addon = std::move(addon);
  return b;
}

TEST(ToolButtonSet, EnableCheckAndStatesByActionId) {
  CToolButtonSet::Buttons buttons{Button(1, 2),       Button(1, 1),       Button(53, 0, ""), Button(54, 0, "http://a/"),
                                  Button(52, 0, "1"), Button(52, 0, "2"), Button(52, 0, "")};
  int repaints = 0;
  CToolButtonSet set(buttons, [&](const tagSSKINBUTTON&, bool) { ++repaints; });
  auto states = [&] {
    std::vector<int> s;
    for (const auto& b : buttons) s.push_back(b->state);
    return s;
  };
  EXPECT_EQ(set.Find(1), buttons[0].get());
  EXPECT_EQ(set.Find(99), nullptr);
  // Enable: every button of the id; other values change nothing; an empty
  // browser button stays disabled.
  set.Enable(1, 0);
  EXPECT_EQ(states(), (std::vector<int>{3, 3, 0, 0, 0, 0, 0}));
  set.Enable(1, 7);
  EXPECT_EQ(states()[0], 3);
  set.Enable(1, 1);
  set.Enable(53, 1);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 3, 0, 0, 0, 0}));
  // Check: the first button of id and address; null when already so.
  const struct {
    int id;
    const char* addon;
    int check;
    bool returned;
    int state;  // of the button afterwards
    std::size_t index;
  } checks[] = {
      {1, "", 1, true, 2, 0},  {1, "", 1, false, 2, 0},         {1, "", 0, true, 0, 0}, {1, "", 0, false, 0, 0},
      {1, "", 5, false, 0, 0}, {53, "", 1, true, 3, 2},         {54, "http://a/", 1, true, 2, 3},
      {54, "other", 1, false, 2, 3},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.addon + " " + std::to_string(c.check));
    EXPECT_EQ(set.Check(c.id, c.addon, c.check) != nullptr, c.returned);
    EXPECT_EQ(buttons[c.index]->state, c.state);
  }
  // States saved and restored over a skin change.
  EXPECT_EQ(set.IdsInState(2), (std::vector<int>{54}));
  set.SetStates(2, {1, 53});
  EXPECT_EQ(buttons[0]->state, 2);
  EXPECT_EQ(buttons[1]->state, 0);  // first button of the id only
  EXPECT_EQ(buttons[2]->state, 3);  // empty browser button
  set.SetStates(4, {1});
  EXPECT_EQ(buttons[0]->state, 2);
  // Layer buttons marked by address.
  set.MarkByAddon(52, "2");
  EXPECT_EQ(states()[4], 0);
  EXPECT_EQ(states()[5], 2);
  EXPECT_EQ(states()[6], 3);
  EXPECT_GT(repaints, 0);
}

TEST(ToolButtonSet, ToolTips) {
  ToolTipContext context{"ペルマロNAVI(PC)"_sj, "", "", false};
  EXPECT_EQ(ToolButtonToolTip(*Button(7), context), "ペルマロNAVI(PC) を終了します"_sj);
  EXPECT_EQ(ToolButtonToolTip(*Button(51), context), "ペルマロNAVI(PC) を最大化します"_sj);
  context.maximised = true;
  EXPECT_EQ(ToolButtonToolTip(*Button(51), context), "ペルマロNAVI(PC) を元に戻します"_sj);
  EXPECT_EQ(ToolButtonToolTip(*Button(6), context), "会員専用ページを表示します"_sj);
  EXPECT_EQ(ToolButtonToolTip(*Button(47), context), "Web ページを開きます"_sj);
  context.previewTitle = "地図"_sj;
  EXPECT_EQ(ToolButtonToolTip(*Button(47), context), "「地図」を開きます"_sj);
  EXPECT_EQ(ToolButtonToolTip(*Button(10), context), "");
}

class FrameCommandTest : public FrameTest {
 protected:
  // Starts (offline unless asked) with one skin button for each action id
  // in a row at the top of the client area.
  CMainFrame& Start(bool online = false) {
    if (app_) TearApp();
    login_.cancel = !online;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    CMainFrame& frame = *app_->MainFrame();
    auto& buttons = app_->Skin().buttons;
    buttons.clear();
    int x = 0;
    for (const int id : kIds) {
      auto b = Button(id, 0, id == 52 ? "2" : (id == 47 || id == 53 || id == 54) ? "http://example.com/" : "");
      b->x = x, b->y = 0, b->width = 10, b->height = 10;
      x += 10;
      buttons.push_back(b);
    }
    shown_.clear();
    links_.calls.clear();
    links_.routeVisible = links_.routeSearching = links_.routeDone = links_.measureVisible = false;
    links_.mailLinkVisible = links_.groupVisible = links_.dlpOpen = false;
    return frame;
  }
  void TearApp() {
    app_->ExitInstance();
    app_.reset();
  }
  void TearDown() override {
    if (app_) TearApp();
    FrameTest::TearDown();
  }
  POINT Centre(int id) {
    const tagSSKINBUTTON* b = app_->MainFrame()->FindToolButton(id);
    return POINT{b->x + 5, b->y + 5};
  }
  void Click(int id, int releaseOn = 0) {
    CMainFrame& frame = *app_->MainFrame();
    const POINT down = Centre(id), up = Centre(releaseOn != 0 ? releaseOn : id);
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(down.x, down.y));
    frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(up.x, up.y));
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }

  static constexpr int kIds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14, 22, 23, 31, 32, 33,
                                 34, 36, 42, 43, 44, 45, 46, 47, 48, 49, 52, 53, 54};
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(FrameCommandTest, PressOnOneButtonAndReleaseOnAnotherRunsNothing) {
  CMainFrame& frame = Start();
  Click(1, 4);
  Click(9, 3);
  EXPECT_TRUE(links_.calls.empty()) << links_.calls.front();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_EQ(frame.FindToolButton(1)->state, 0);
  EXPECT_FALSE(frame.MapView().IsCmdWindowShown());
}

TEST_F(FrameCommandTest, EveryActionIdOfflineRunsItsCommand) {
  const std::string searchOffline = "検索を行いたい場合には、オンラインモードにして下さい。"_sj;
  const std::string exchangeOffline = "位置情報交換を行いたい場合には、オンラインモードにしてください。"_sj;
  const struct {
    int id;
    std::vector<std::string> calls;  // expected among the recorded calls
    std::string message;             // the one message shown, if any
    int palette;                     // current palette afterwards
  } cases[] = {
      {1, {"search-page-5", "palette-1-on"}, "", 1},
      {2, {"route-open"}, "", -1},
      {3, {"traffic-off", "palette-3-on"}, "", 3},
      {4, {"palette-4-on"}, "", 4},
      {5, {}, "", -1},
      {7, {"stop-searches"}, "", -1},
      {8, {"measure-open"}, "", -1},
      {9, {"palette-9-on", "refresh-favourites"}, "", 9},
      {11, {}, "", -1},
      {12, {}, searchOffline, -1},
      {14, {}, "ホームポジションは設定されていません。"_sj, -1},
      {22, {}, "お天気情報を表示したい場合には、オンラインモードにして下さい。"_sj, -1},
      {23, {"mail-1"}, "", -1},
      {31, {"palette-31-on", "icon-dialog-on"}, "", 31},
      {32, {}, exchangeOffline, -1},
      {33, {}, exchangeOffline, -1},
      {34, {}, "お気に入りデータをサーバと同期したい場合には、オンラインモードにしてください。"_sj, -1},
      {36, {}, "GPS携帯電話の位置を検索したい場合には、オンラインモードにしてください。"_sj, -1},
      {42, {"mail-2"}, "", -1},
      {43, {"mail-4"}, "", -1},
      {44, {"mail-5"}, "", -1},
      {45, {"mail-3"}, "", -1},
      {46, {}, searchOffline, -1},
      {47, {}, "", -1},
      {48, {}, "オフラインモードでは渋滞情報は取得できません"_sj, -1},
      {49, {}, "", -1},
      {52, {"layer-item-1"}, "", -1},
      {53, {"browser-http://example.com/-5"}, "", -1},
      {54, {"browser-http://example.com/-5"}, "", -1},
  };
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetDword("HomeLon", 0xFFFFFFFF));
  key.reset();
  plat::shell::RecordingOpener opener;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CMainFrame& frame = Start();
    frame.MapView().SetWebPageEngine(plat::ctl::BrowserEngine::Simple);  // web pages to the desktop's browser
    const std::size_t opened = opener.Urls().size();
    Click(c.id);
    for (const auto& call : c.calls) EXPECT_TRUE(Called(call)) << call;
    EXPECT_EQ(ShownTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), c.palette);
    if (c.id == 5) {
      EXPECT_TRUE(frame.MapView().Tools().helpMenuOpen);
    } else if (c.id == 7) {
      EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
    } else if (c.id == 11) {
      EXPECT_EQ(frame.MapView().GetFavoriteMode(), 0x11);
    } else if (c.id == 47) {
      // The web page opens in a preview window, through the frame's message.
      EXPECT_FALSE(Called("browser-http://example.com/-5"));
      EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_ExecuteBrowser));
      plat::Application::ProcessPendingEvents();
      EXPECT_EQ(std::vector<std::string>(opener.Urls().begin() + opened, opener.Urls().end()),
                std::vector<std::string>{"http://example.com/"});
    }
    if (c.id == 47 || c.id == 49 || c.id == 12 || c.id == 14) {
      EXPECT_EQ(frame.FindToolButton(c.id)->state, 0);
    }
  }
  // A second press of a palette's button closes it and leaves none current.
  CMainFrame& frame = Start();
  Click(4);
  Click(4);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_TRUE(Called("palette-4-off"));
  EXPECT_FALSE(frame.MapView().IsCmdWindowShown());
}

TEST_F(FrameCommandTest, ClosingTheMainWindowSavesTheMeasuringSettings) {
  CMainFrame& frame = Start();
  const HWND handle = frame.Handle();
  EXPECT_FALSE(Called("measure-save"));
  frame.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(Called("measure-save"));
  EXPECT_FALSE(plat::IsWindow(handle));
}

// The tools' own close buttons post VornNetForPC_CloseWindow with their
// button's action to the main frame, which closes the tool.
TEST_F(FrameCommandTest, PostedCloseWindowClosesTheTool) {
  CMainFrame& frame = Start();
  frame.RunToolButton(8, 5);
  ASSERT_TRUE(Called("measure-open"));
  ASSERT_TRUE(plat::PostMessage(frame.Handle(), VornNetForPC_CloseWindow, 8, 0));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(Called("measure-close"));
}

TEST_F(FrameCommandTest, TheStaffRollMenuCommandShowsTheStaffRoll) {
  CMainFrame& frame = Start();
  frame.SendMessage(WM_COMMAND, 32772, 0);  // another menu command: no staff roll
  EXPECT_FALSE(Called("staff-roll"));
  frame.SendMessage(WM_COMMAND, 32771, 0);
  EXPECT_TRUE(Called("staff-roll"));
}

TEST_F(FrameCommandTest, RunToolButtonAndOneClickCommands) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.RunToolButton(99, 5), 0);  // no such button: nothing changes
  EXPECT_EQ(frame.RunToolButton(9, 5), 1);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 9);
  EXPECT_EQ(frame.FindToolButton(9)->state, 2);
  EXPECT_TRUE(frame.MapView().IsCmdWindowShown());
  // Opening another palette unchecks the previous one's button.
  frame.RunToolButton(4, 5);
  EXPECT_EQ(frame.FindToolButton(9)->state, 0);
  frame.RunToolButton(4, 0);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_FALSE(frame.MapView().IsCmdWindowShown());
  // One-click commands: offline answers and the genre search.
  EXPECT_EQ(frame.RunOneClickButton(37, "A01", "B02"), 0);
  EXPECT_EQ(frame.RunOneClickButton(22, nullptr, nullptr), 0);
  EXPECT_EQ(frame.RunOneClickButton(33, nullptr, nullptr), 0);
  EXPECT_FALSE(Called("group-open"));  // offline: refused, as the frame's button refuses it
  EXPECT_EQ(frame.RunOneClickButton(42, nullptr, nullptr), 0);
  EXPECT_EQ(frame.FindToolButton(42)->state, 2);
  EXPECT_EQ(frame.RunOneClickButton(99, nullptr, nullptr), 1);
  // The window-closing message turns the command off.
  frame.OnCloseWindow(23, 3);
  EXPECT_TRUE(Called("mail-close"));
}

TEST_F(FrameCommandTest, GatingRefusesInTheModesThatForbidTheCommand) {
  // Printing: the phone-position search is refused.
  {
    CMainFrame& frame = Start(true);
    Click(3);
    ASSERT_EQ(frame.MapView().GetCurrentPalette(), 3);
    shown_.clear();
    frame.RunToolButton(36, 5);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{
        "印刷コマンドを実行中は、位置検索サービスは利用できません。\n印刷コマンドを終了し、再度実行してください。"_sj});
    EXPECT_FALSE(Called("dlp-open"));
  }
  // No printer: the layer button stays usable.
  {
    CMainFrame& frame = Start();
    links_.printer = false;
    Click(3);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"プリンタがインストールされていません。"_sj});
    EXPECT_FALSE(Called("palette-3-on"));
    EXPECT_NE(frame.FindToolButton(52)->state, 3);
    EXPECT_NE(frame.FindToolButton(3)->state, 2);  // refused: not left lit
    links_.printer = true;
  }
  // A route search running: printing and favourite editing are refused.
  {
    CMainFrame& frame = Start(true);
    links_.routeVisible = true;
    links_.routeSearching = true;
    Click(3);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{
        "ルート検索中は印刷画面を表示出来ません。\nルート検索を終了してから再度実行してください。"_sj});
    EXPECT_NE(frame.MapView().GetCurrentPalette(), 3);
    EXPECT_NE(frame.FindToolButton(52)->state, 3);
    shown_.clear();
    frame.MapView().ToggleRegistMode();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{
        "ルート検索中は編集を使用できません。\nルート検索を終了してから再度実行してください。"_sj});
    EXPECT_NE(frame.MapView().GetCurrentPalette(), 31);
    links_.routeVisible = links_.routeSearching = false;
  }
  // Closing (the session check ends the program): opening is refused
  // quietly; closing an open palette needs no check.
  {
    CMainFrame& frame = Start(true);
    Click(4);
    ASSERT_EQ(frame.MapView().GetCurrentPalette(), 4);
    accounts_->SetCheckAidAnswer(std::string("1"));
    Click(4);
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
    EXPECT_EQ(frame.closeState, 0);
    Click(1);
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
    EXPECT_EQ(frame.closeState, 2);
    EXPECT_FALSE(Called("palette-1-on"));
    accounts_->SetCheckAidAnswer(std::nullopt);
  }
}

TEST_F(FrameCommandTest, AMenuDismissedLeavesNoMenuForTheNextButton) {
  // The traffic time menu (48) and the help menu (5), each closed by the
  // menu itself (dismissed, as after a choice); the next button pressed
  // shows no menu under it.
  for (const int id : {48, 5}) {
    SCOPED_TRACE(id);
    CMainFrame& frame = Start(true);
    CPopupMenuDlg* menu = id == 48 ? frame.TimeMenu() : frame.HelpMenu();
    ASSERT_NE(menu, nullptr);
    Click(id);
    ASSERT_TRUE(menu->IsVisible());
    menu->SendMessage(VornNetForPC_SelectMenu, id == 48 ? 8 : 5, -1);
    ASSERT_FALSE(menu->IsVisible());
    Click(4);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), 4);
  }
}

TEST_F(FrameCommandTest, TheRouteToolFloatsBesideTheColumnsPalette) {
  // The route panes float over the map: a palette of the column stays
  // current and lit under the route tool's opening, and its closing leaves
  // the route tool as it was.
  for (const int id : {1, 4, 9}) {
    SCOPED_TRACE(id);
    CMainFrame& frame = Start(true);
    Click(id);
    ASSERT_EQ(frame.FindToolButton(id)->state, 2);
    Click(2);
    ASSERT_TRUE(Called("route-open"));
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), id);
    EXPECT_EQ(frame.FindToolButton(id)->state, 2);
    EXPECT_TRUE(frame.MapView().IsCmdWindowShown());
    links_.calls.clear();
    Click(id);
    EXPECT_TRUE(Called("palette-" + std::to_string(id) + "-off"));
    EXPECT_FALSE(Called("route-open"));
    EXPECT_FALSE(Called("route-close"));
    EXPECT_TRUE(links_.routeVisible);
    EXPECT_FALSE(frame.MapView().IsCmdWindowShown());
  }
}

TEST_F(FrameCommandTest, LayerButtonsRefuseNumbersOutsideTheIniFile) {
  // The install's ini has three layers; the stored layer is 2.
  const std::string refused = "指定されたレイヤの番号はiniファイルに設定されていません。"_sj;
  const struct {
    const char* addon;
    bool accepted;
    int layer;
  } cases[] = {{"1", true, 0}, {"2", true, 1}, {"0", false, 2}, {"4", false, 2}, {"", false, 2},
               {"-1", false, 2}, {"abc", false, 2}, {"99999999999", false, 2}, {"2x", false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addon);
    if (app_) TearApp();
    ResetInstall();
    CMainFrame& frame = Start();
    auto extra = Button(52, 0, "3");
    extra->x = 400, extra->y = 0, extra->width = 10, extra->height = 10;
    app_->Skin().buttons.push_back(extra);
    frame.FindToolButton(52)->addon = c.addon;
    Click(52);
    EXPECT_EQ(ShownTexts(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{refused});
    EXPECT_EQ(app_->Settings().Registry().Values().layerIndex, c.layer);
    // Re-marked either way: the button of the layer in use is checked.
    EXPECT_EQ(extra->state, c.layer == 2 ? 2 : 0);
    EXPECT_TRUE(Called("layer-item-" + std::to_string(c.layer)));
  }
}


// The map view's commands that open the search palette run its gating
// first, as its button does: what the map was doing ends, the offline
// page shows, and a login found invalid refuses the command. A search of
// page 0 with a kind only runs the search.
TEST_F(FrameCommandTest, MapCommandsRunTheSearchPalettesGating) {
  const struct {
    const char* name;
    std::function<void(CMapView&)> run;
    const char* reached;  // the palette's call the command comes to
    bool gated;
  } cases[] = {
      {"the one-click nearby search", [](CMapView& v) { v.SearchNearGenre("01000", "01002"); }, "near-01000-01002",
       true},
      {"a palette command", [](CMapView& v) { v.ExecSearchCommand(3, 0, ""); }, "search-3-0-", true},
      {"page 0 with a search kind", [](CMapView& v) { v.ExecSearchCommand(0, 1, "x"); }, "search-0-1-x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame& frame = Start();
    CMapView& view = frame.MapView();
    Click(1);
    ASSERT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
    view.SetFavoriteMode(favourite_mode::kMoving);
    view.Tools().iconPlacing = true;
    links_.calls.clear();
    c.run(view);
    EXPECT_EQ(Called("search-page-5"), c.gated);
    EXPECT_EQ(view.GetFavoriteMode(), c.gated ? 0 : favourite_mode::kMoving);
    EXPECT_EQ(view.Tools().iconPlacing, !c.gated);
    EXPECT_TRUE(Called(c.reached));
  }
  // The palette closed and the login taken over elsewhere: the nearby
  // search and the palette command end the program instead.
  for (const auto& c : cases) {
    if (!c.gated) continue;
    SCOPED_TRACE(std::string(c.name) + ", login invalid");
    CMainFrame& frame = Start(true);
    accounts_->SetCheckAidAnswer(std::string("1"));
    links_.calls.clear();
    c.run(frame.MapView());
    EXPECT_FALSE(Called(c.reached));
    EXPECT_NE(frame.MapView().GetCurrentPalette(), palette_code::kSearch);
    EXPECT_EQ(frame.closeState, 2);
    accounts_->SetCheckAidAnswer(std::nullopt);
  }
}

// A memo start while a favourite mode runs: registering (a new memo too)
// is ended by an Escape handed to the main frame; a change, a move or a
// store request still running refuses it with its message.
TEST_F(FrameCommandTest, AMemoStartAnswersTheFavouriteModeThatRuns) {
  const struct {
    const char* name;
    int bits, palette;
    std::string message;
    int bitsAfter;
  } cases[] = {
      {"a memo changed from the favourites palette", 0x12, 9,
       "ただいまお気に入り変更中です。\n変更が完了してから再度実行してください。"_sj, 0x12},
      {"a favourite moved", 0x04, -1, "ただいまお気に入り移動中です。\n移動が完了してから再度実行してください。"_sj, 0x04},
      {"a store request", 0x08, -1, "ただいまお気に入り処理中です。\n処理が完了してから再度実行してください。"_sj, 0x08},
      {"a favourite placed", 0x21, -1, "", 0},
      {"a new memo", 0x11, -1, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame& frame = Start();
    CMapView& view = frame.MapView();
    view.SetFavoriteMode(c.bits);
    view.SetCurrentPalette(c.palette);
    view.StartMemo();
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(ShownTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(view.GetFavoriteMode(), c.bitsAfter);
  }
}

// The register mode from its button gives the register panel the focus;
// the icon change from the item menu, which leaves the column out, makes
// the favourite genre lists ready itself. Both show the icon window.
TEST_F(FrameCommandTest, TheRegisterModeFocusesItsPanelAndReadiesTheGenres) {
  for (const bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "icon change from the item menu" : "register button");
    CMainFrame& frame = Start();
    CMapView& view = frame.MapView();
    plat::Window panel;
    ASSERT_TRUE(panel.Create(view.Handle(), RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE));
    links_.palettes[31] = &panel;
    links_.genreListEmpty = true;
    frame.BringToFront();
    view.SetIconChangeFromMenu(fromMenu);
    view.ToggleRegistMode();
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(view.GetCurrentPalette(), 31);
    EXPECT_TRUE(Called("icon-dialog-on"));
    EXPECT_TRUE(Called("load-favourite-genres"));
    EXPECT_EQ(panel.HasFocus(), !fromMenu);
    view.SetIconChangeFromMenu(false);
    links_.palettes.erase(31);
    links_.genreListEmpty = false;
  }
}


// The group window stands where the column would: the column is not shown
// for it while no palette is current, the end of a column drag gives it
// the focus (the icon window during an icon change from the item menu),
// and a column that is shown keeps its width beside it.
TEST_F(FrameCommandTest, TheColumnMakesWayForTheGroupWindow) {
  CMainFrame& frame = Start();
  CMapView& view = frame.MapView();
  links_.groupVisible = true;
  view.ShowCmdWindow(5);
  EXPECT_FALSE(view.IsCmdWindowShown());
  const auto drag = [&] {
    links_.calls.clear();
    view.RelayoutColumn(0);
    plat::Application::ProcessPendingEvents();
  };
  drag();
  EXPECT_TRUE(Called("focus-group-window"));
  view.SetIconChangeFromMenu(true);
  drag();
  EXPECT_TRUE(Called("focus-icon-dialog"));
  EXPECT_FALSE(Called("focus-group-window"));
  view.SetIconChangeFromMenu(false);

  view.SetCurrentPalette(palette_code::kSearch);
  view.ShowCmdWindow(5);
  ASSERT_TRUE(view.IsCmdWindowShown());
  view.SetCurrentPalette(palette_code::kNone);
  drag();
  EXPECT_GE(view.GetColumnWidth(), 280);
  links_.groupVisible = false;
  drag();
  EXPECT_EQ(view.GetColumnWidth(), 0);
}

}  // namespace
}  // namespace frametest
