// The main frame and the map view in the program as it runs, in the orders
// of events a person makes: the line switched while answers are on their
// way, a palette closed by another one's button, the buttons' states after
// their work, the item menu's commands on the map. Every step is a click
// on the program's own controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/common/registered_messages.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/frame/memo_wnd.h"
#include "app/frame/zoom_window.h"
#include "app/route/route_search_page.h"
#include "app/search/dlp_dialogs.h"
#include "app/search/dlp_history.h"
#include "app/frame/links/tool_links.h"
#include "app/frame/links/traffic_links.h"
#include "app/tools/vics_dialogs.h"
#include "app/search/dlp_search.h"
#include "app/route/route_windows.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_palette.h"
#include "app/route/route_templates.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/search_palette.h"
#include "app/search/tp_tel_page.h"
#include "platform/controls/system_menu.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "platform/draw/bitmap.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/app/frame/program_fixture.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/menus/popup_menu_list.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"
#include "tests/service/dlp_service.h"
#include "tests/service/route_service.h"
#include "tests/service/search_service.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kRouteTool = 2;
constexpr int kOnlineHalf = 1, kOfflineHalf = 2;
constexpr int kEventsLon = pntest::kWorldCentreLon, kEventsLat = pntest::kWorldCentreLat;

// The frame's skin gets a button of the action below the layer button (the
// product skin carries it on the one-click bar only).
void AddFrameButton(CMainFrame& frame, CSkinData& skin, int actionId, int column) {
  const tagSSKINBUTTON* layer = frame.FindToolButton(52);
  if (layer == nullptr) return;
  auto button = std::make_shared<tagSSKINBUTTON>(*layer);
  button->actionId = actionId;
  button->addon.clear();
  button->y = layer->y + layer->height + 2;
  button->x = layer->x + column * (layer->width + 2);
  skin.buttons.push_back(button);
}

constexpr char kEventsPhone[] = "09012345678", kEventsPhonePassword[] = "1234";


// The program with the route and search services.
class ProgramEventsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    routes_ = std::make_unique<testservice::RouteService>(service_);
    search_ = std::make_unique<testservice::SearchService>(service_);
  }
  void TearDown() override {
    release_ = true;
    ProgramTest::TearDown();
    search_.reset();
    routes_.reset();
  }

  CMainFrame& StartOnline() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    return frame;
  }

  // Starts online; the main frame's one-click bar (null when none).
  COneClickBar* StartWithOneClickBar() { return StartOnline().OneClickBar(); }

  // The skin's first one-click button of an action (null when none).
  const tagSSKINTOOLBUTTON* FirstToolButton(int actionId) const {
    for (const auto& button : app_->Skin().toolButtons)
      if (button->actionId == actionId) return button.get();
    return nullptr;
  }

  CRouteSearchPage* RoutePage() {
    CRouteWindows* windows = links_.Route().Windows();
    return windows != nullptr ? windows->Search() : nullptr;
  }

  // The route tool opened with its button (unless open), two points clicked
  // on the map and the double click that searches.
  void SearchRoute(CMainFrame& frame) {
    if (!links_.Route().Visible()) ClickFrameButton(frame, kRouteTool);
    plat::Application::ProcessPendingEvents();
    ASSERT_NE(RoutePage(), nullptr);
    ClickMap(frame, MapPoint(frame, kEventsLon - 4000, kEventsLat));
    DoubleClickMap(frame, MapPoint(frame, kEventsLon + 4000, kEventsLat + 2000));
    ASSERT_TRUE(RoutePage()->IsSearching());
  }

  bool WaitForRouteAnswer() {
    return plat::Application::ProcessEventsUntil([&] { return !RoutePage()->IsSearching(); }, 60000);
  }

  // The route service holds its answers until released.
  void HoldRouteAnswers() {
    testservice::Fault hold;
    hold.afterHandler = [this] {
      arrived_ = true;
      for (int i = 0; i < 6000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    service_.SetFault(testservice::RouteService::kCarPath, hold);
  }

  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<testservice::SearchService> search_;
  std::atomic<bool> arrived_{false}, release_{false};
};

// Going offline while the route panes are open: an idle route (searched or
// not) is cleared, as its points can no longer be searched; a search on its
// way is left and its answer still shows the route.
TEST_F(ProgramEventsTest, GoingOfflineClearsAnIdleRouteAndLeavesARunningSearch) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  ASSERT_TRUE(RoutePage()->IsRoutePresent()) << testing::PrintToString(ShownTexts());

  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  EXPECT_FALSE(RoutePage()->IsRoutePresent());
  EXPECT_LE(frame.MapView().Vistrel().GetRubberPointNum(), 0);

  ClickSwitchHalf(frame, kOnlineHalf);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  HoldRouteAnswers();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return arrived_.load(); }, 60000));
  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  EXPECT_TRUE(RoutePage()->IsSearching());
  release_ = true;
  ASSERT_TRUE(WaitForRouteAnswer());
  EXPECT_TRUE(RoutePage()->IsRoutePresent());
}

// The session check before a route search waits a few seconds at most: with
// the service holding its answer (a taken session, had it come in time) the
// search goes on, the window serving again, with its 検索中止.
TEST_F(ProgramEventsTest, ARouteSearchDoesNotAwaitAHeldSessionCheck) {
  CMainFrame& frame = StartOnline();
  service_.Route("GET", "/cgi-bin/GetDetailInfo.cgi", [this](const testservice::RecordedRequest&) {
    if (release_) return testservice::Reply(200, "v4detail\a03000000\a");
    arrived_ = true;
    for (int i = 0; i < 3000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return testservice::Reply(200, release_ ? "v4detail\a03000000\a" : "v4detail\a03010001\a");
  });
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  EXPECT_TRUE(arrived_.load());
  release_ = true;
  EXPECT_EQ(frame.closeState, 0);
  const std::vector<std::string> shown = ShownTexts();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj), 0);
  ASSERT_TRUE(WaitForRouteAnswer());
  EXPECT_TRUE(RoutePage()->IsRoutePresent()) << testing::PrintToString(ShownTexts());
}

// A press and a release of the left button in the middle of a pane's control.
void ClickPaneControl(plat::ctl::Control& control) {
  const RECT r = control.GetClientRect();
  const LPARAM at = MakeLParam(r.right / 2, r.bottom / 2);
  plat::SendMessage(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  plat::SendMessage(control.Handle(), WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
}

// The summary pane shows the end of a route search at once: a failed
// answer asks its question with the pane no longer searching (its decide
// button reads "ﾙｰﾄの決定", no busy line), and a search stopped with the
// decide button ends with the line "中断されました".
TEST_F(ProgramEventsTest, TheSummaryPaneShowsTheEndOfARouteSearch) {
  CMainFrame& frame = StartOnline();
  ClickFrameButton(frame, kRouteTool);
  plat::Application::ProcessPendingEvents();
  CRouteWindows* windows = links_.Route().Windows();
  ASSERT_NE(windows, nullptr);
  CRoutePalette& palette = *windows->Palette();
  plat::ctl::Control& decide = *palette.GetDlgItemControl(route_palette_ids::kDecide);
  std::string decideAsked, lineAsked;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CMessageDlg*>(&d) == nullptr) return IDCANCEL;
    decideAsked = decide.GetWindowText();
    lineAsked = palette.Line(1).GetWindowText();
    return IDNO;  // the points stay
  });
  routes_->SetCode(0x3010101);
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  EXPECT_EQ(decideAsked, "ﾙｰﾄの決定"_sj);
  EXPECT_EQ(lineAsked.find("検索中"_sj), std::string::npos) << lineAsked;
  EXPECT_EQ(palette.Line(1).GetWindowText(), "検索に失敗しました。"_sj);

  routes_->SetCode(0);
  HoldRouteAnswers();
  ClickPaneControl(decide);  // the points kept, searched again
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return arrived_.load(); }, 60000));
  ASSERT_EQ(decide.GetWindowText(), "検索中止"_sj);
  ClickPaneControl(decide);
  EXPECT_FALSE(RoutePage()->IsSearching());
  EXPECT_EQ(decide.GetWindowText(), "ﾙｰﾄの決定"_sj);
  EXPECT_EQ(palette.Line(1).GetWindowText(), "中断されました"_sj);
  release_ = true;
}

// Switching the travel mode of a route on display goes back to its points,
// whose list buttons follow at once: "全て逆順" for the two points.
TEST_F(ProgramEventsTest, TheOtherTravelModeReturnsToThePointsWithTheirButtons) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  ASSERT_TRUE(RoutePage()->IsRoutePresent()) << testing::PrintToString(ShownTexts());
  CRouteConditionPage& pane = *links_.Route().Windows()->Conditions();
  pane.ToggleFold(0);
  plat::ctl::Control& reverse = *pane.GetDlgItemControl(route_ids::kReverse);
  EXPECT_FALSE(reverse.IsEnabled());  // a route on display
  ClickPaneControl(*plat::ctl::ControlFromHandle(plat::ctl::FindChildById(pane, route_ids::kWalk)));
  EXPECT_FALSE(RoutePage()->IsRoutePresent());
  EXPECT_TRUE(reverse.IsEnabled());
  EXPECT_FALSE(pane.GetDlgItemControl(route_ids::kReEdit)->IsEnabled());
}

// Escape during a route search whose answer is already on its way: the
// search ends there, and the answer that arrives afterwards shows nothing.
TEST_F(ProgramEventsTest, AnAnswerOnItsWayAfterEscapeShowsNoRoute) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  // The answer is posted to the route pane, and not yet handed to it.
  const HWND page = RoutePage()->Handle();
  for (int i = 0; i < 6000 && !plat::HasQueuedMessage(page, VornNetForPC_GetRouteInfo); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(plat::HasQueuedMessage(page, VornNetForPC_GetRouteInfo));

  PressKey(frame.MapView().Vistrel().GetSafeHwnd(), VK_ESCAPE);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(RoutePage()->IsSearching());
  EXPECT_FALSE(RoutePage()->IsRoutePresent());
}

// The offline half, then the online half, clicked before the logout answer
// of the offline switch was handed over: that answer belongs to the session
// that ended, and the program goes on with the new one.
TEST_F(ProgramEventsTest, ALogoutAnswerOfTheLastSessionDoesNotEndTheProgram) {
  CMainFrame& frame = StartOnline();
  const HWND window = frame.Handle();
  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  ClickSwitchHalf(frame, kOnlineHalf);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(plat::IsWindow(window));
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.loggedIn, 1);
}


// A one-click command leaves its button as it found it: the bar's button
// is back to normal once the command ran, whether it opened something
// (a memo, the map-link panel, own-position publishing) or not (home).
TEST_F(ProgramEventsTest, OneClickButtonsAreNormalAfterTheirCommand) {
  CMainFrame& frame = StartOnline();
  ASSERT_NE(frame.OneClickBar(), nullptr);
  for (const int action : {11, 14, 23, 32}) {
    SCOPED_TRACE(action);
    ClickOneClickButton(frame, action);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(OneClickButtonState(frame, action), 0);
    PressKey(frame.MapView().Vistrel().GetSafeHwnd(), VK_ESCAPE);
  }
}

// The pointer moving onto a one-click button lights it: the bar's window
// shows the hover picture of the button's strip, and the normal one again
// once the pointer has moved off. The window system hands the bar mouse
// moves alone, without a hit test before each.
TEST_F(ProgramEventsTest, TheOneClickButtonUnderThePointerShowsItsHoverPicture) {
  COneClickBar* bar = StartWithOneClickBar();
  ASSERT_NE(bar, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  const tagSSKINTOOLBUTTON* weather = FirstToolButton(22);
  ASSERT_NE(weather, nullptr);
  const plat::draw::Bitmap strip = plat::draw::Bitmap::LoadBmp(weather->image);
  ASSERT_TRUE(strip);
  // A point of the button's face where its normal and hover pictures differ.
  POINT face{-1, -1};
  for (int y = 0; y < weather->height && face.x < 0; ++y)
    for (int x = 0; x < weather->width && face.x < 0; ++x)
      if (strip.GetPixel(x, y) != strip.GetPixel(weather->width + x, y)) face = POINT{x, y};
  ASSERT_GE(face.x, 0);
  const auto shown = [&] {
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(bar->Handle(), &image));
    const POINT at{weather->x + face.x, weather->y + face.y};
    return image.width > at.x && image.height > at.y ? image.Pixel(at.x, at.y) : COLORREF(-1);
  };
  const COLORREF normal = strip.GetPixel(face.x, face.y), hover = strip.GetPixel(weather->width + face.x, face.y);
  ASSERT_EQ(shown(), normal);

  const auto move = [&](int x, int y) {
    bar->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    plat::Application::ProcessPendingEvents();
  };
  move(weather->x + weather->width / 2, weather->y + weather->height / 2);
  EXPECT_EQ(OneClickButtonState(frame, 22), 1);
  EXPECT_EQ(shown(), hover);
  move(weather->x + weather->width / 2, weather->y - 3);  // above the row of buttons
  EXPECT_EQ(OneClickButtonState(frame, 22), 0);
  EXPECT_EQ(shown(), normal);
}

// A frame button lit under the pointer goes back to its normal picture
// once the pointer moves on to the map, a child window of the frame that
// the frame hears no mouse move from.
TEST_F(ProgramEventsTest, TheFramesButtonIsNormalAgainOnceThePointerIsOnTheMap) {
  CMainFrame& frame = StartOnline();
  constexpr int kLayer = 52;
  const tagSSKINBUTTON* button = frame.FindToolButton(kLayer);
  ASSERT_NE(button, nullptr);
  const POINT centre = FrameButtonCentre(frame, kLayer);
  const plat::draw::Bitmap strip = plat::draw::Bitmap::LoadBmp(button->image);
  ASSERT_TRUE(strip);
  POINT face{-1, -1};  // a point where the normal and hover pictures differ
  for (int y = 0; y < button->height && face.x < 0; ++y)
    for (int x = 0; x < button->width && face.x < 0; ++x)
      if (strip.GetPixel(x, y) != strip.GetPixel(button->width + x, y)) face = POINT{x, y};
  ASSERT_GE(face.x, 0);
  const COLORREF normal = strip.GetPixel(face.x, face.y), hover = strip.GetPixel(button->width + face.x, face.y);
  const auto shown = [&] {
    plat::Application::ProcessPendingEvents();
    plat::WindowImage shot;
    EXPECT_TRUE(plat::RenderWindow(frame.Handle(), &shot));
    const POINT at{centre.x - button->width / 2 + face.x, centre.y - button->height / 2 + face.y};
    return shot.width > at.x && shot.height > at.y ? shot.Pixel(at.x, at.y) : COLORREF(-1);
  };
  frame.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(centre.x, centre.y));
  ASSERT_EQ(ButtonState(kLayer), 1);
  ASSERT_EQ(shown(), hover);

  QEnterEvent entered(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(plat::WidgetOf(frame.MapView().Vistrel().GetSafeHwnd()), &entered);
  EXPECT_EQ(ButtonState(kLayer), 0);
  EXPECT_EQ(shown(), normal);
}

// The frame's home and phone-directory buttons set the bar's buttons of the
// same commands back as well.
TEST_F(ProgramEventsTest, TheFramesHomeAndTelephoneButtonsResetTheBars) {
  CMainFrame& frame = StartOnline();
  ASSERT_NE(frame.OneClickBar(), nullptr);
  AddFrameButton(frame, app_->Skin(), 14, 0);
  AddFrameButton(frame, app_->Skin(), 46, 1);
  for (const int action : {14, 46}) {
    SCOPED_TRACE(action);
    frame.OneClickBar()->Buttons().SetButtonState(action, 2);
    ClickFrameButton(frame, action);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(OneClickButtonState(frame, action), 0);
    EXPECT_EQ(ButtonState(action), 0);
  }
}

// 同期 is normal again once the sync it ran has ended, the pointer having
// left it meanwhile.
TEST_F(ProgramEventsTest, TheSyncButtonIsNormalAfterTheSync) {
  CMainFrame& frame = StartOnline();
  ClickFrameButton(frame, 34);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(ButtonState(34), 0);
}

// 会員ページ needs the line as the other web pages do: disabled offline,
// enabled again online.
TEST_F(ProgramEventsTest, TheMemberPageButtonFollowsTheLine) {
  CMainFrame& frame = StartOnline();
  ASSERT_EQ(ButtonState(6), 0);
  ClickSwitchHalf(frame, kOfflineHalf);
  EXPECT_EQ(ButtonState(6), 3);
  ClickSwitchHalf(frame, kOnlineHalf);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(ButtonState(6), 0);
}

// The search palette open while the line goes and comes back: offline it
// turns to its MapCode page; online again that page's entry works.
TEST_F(ProgramEventsTest, TheSearchPaletteWorksAgainOnlineAfterItsOfflinePage) {
  CMainFrame& frame = Start(false);
  ClickFrameButton(frame, 1);
  plat::Application::ProcessPendingEvents();
  CSearchPalette* palette = links_.Search().Palette();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->CurrentKind(), 5);
  login_.cancel = false;
  ClickSwitchHalf(frame, kOnlineHalf);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(palette->GetLineState(), 0);
  EXPECT_TRUE(palette->IsEnabled());
  ASSERT_NE(palette->MapCodePage(), nullptr);
  EXPECT_TRUE(palette->MapCodePage()->IsEnabled());
  plat::ctl::Control* entry = palette->MapCodePage()->GetDlgItemControl(mapcode_ids::kEntry);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->IsEnabled());
  EXPECT_TRUE(entry->IsWindowVisible());
  // The address page's tab (the first) takes the person back to a search
  // that needs the server.
  shown_.clear();
  RECT tab{};
  ASSERT_TRUE(palette->Tabs().GetItemRect(0, &tab));
  const LPARAM at = MakeLParam((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  palette->Tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  palette->Tabs().SendMessage(WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(palette->CurrentKind(), 0);
  EXPECT_TRUE(shown_.empty()) << testing::PrintToString(ShownTexts());
}

// A command from a second start closes the route tool the way its button
// does: the button is normal again.
TEST_F(ProgramEventsTest, ACommandOfASecondStartTurnsTheRouteToolOff) {
  CMainFrame& frame = StartOnline();
  ClickFrameButton(frame, kRouteTool);
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(links_.Route().Visible());
  ASSERT_EQ(ButtonState(kRouteTool), 2);
  const char command[] = "1 tokyo second 502000.5/128442.0";
  const COPYDATASTRUCT data{0, sizeof command, const_cast<char*>(command)};
  frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(links_.Route().Visible());
  EXPECT_EQ(ButtonState(kRouteTool), 0);
}


// URLメール over the register mode ends it with its button: no register
// palette stays current over an empty column, 登録 is not left lit.
TEST_F(ProgramEventsTest, TheMapLinkMailEndsTheRegisterModeWithItsButton) {
  CMainFrame& frame = StartOnline();
  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  ClickOneClickButton(frame, 42);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(links_.IsMailLinkVisible());
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kNone);
  EXPECT_EQ(ButtonState(palette_code::kRegist), 0);
  EXPECT_FALSE(frame.MapView().IsCmdWindowShown());
}

// Printing over a searched route, closed by another tool's button: the
// route panes come back under the lit ルート.
TEST_F(ProgramEventsTest, PrintingClosedByAnotherButtonBringsTheRouteBack) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  ASSERT_TRUE(RoutePage()->IsRoutePresent());
  ClickFrameButton(frame, palette_code::kPrint);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kPrint) << testing::PrintToString(ShownTexts());
  ASSERT_FALSE(links_.Route().Visible());
  ClickFrameButton(frame, 48);  // 交通情報
  plat::Application::ProcessPendingEvents();
  EXPECT_NE(frame.MapView().GetCurrentPalette(), palette_code::kPrint);
  EXPECT_TRUE(links_.Route().Visible());
  EXPECT_EQ(ButtonState(kRouteTool), 2);
  EXPECT_TRUE(RoutePage()->IsRoutePresent());
}


// 印刷 over a searched route, then ルート: leaving the print brings the
// route back, which the press then closes; ルート is not left lit.
TEST_F(ProgramEventsTest, RouteAfterPrintingOverARouteClosesItWithItsButton) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  ClickFrameButton(frame, palette_code::kPrint);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kPrint) << testing::PrintToString(ShownTexts());
  ClickFrameButton(frame, kRouteTool);
  plat::Application::ProcessPendingEvents();
  EXPECT_NE(frame.MapView().GetCurrentPalette(), palette_code::kPrint);
  EXPECT_FALSE(links_.Route().Visible());
  EXPECT_NE(ButtonState(kRouteTool), 2);
}

// After a step of the zoom bar's buttons the keys go to the map again:
// Enter does not step once more, and an arrow moves the map.
TEST_F(ProgramEventsTest, TheZoomButtonsLeaveTheKeysWithTheMap) {
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  CVistrel& map = view.Vistrel();
  map.UpdateMap(map.GetLongitude(), map.GetLatitude(), 3000.0, 0.0);
  plat::Application::ProcessPendingEvents();
  for (CSkinButton* button : {&view.ZoomWindow().UpButton(), &view.ZoomWindow().DownButton()}) {
    QWidget* widget = plat::WidgetOf(button->Handle());
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
    const double scale = map.GetScale();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(map.GetScale(), scale) << "Enter stepped the scale again";
    const long lon = map.GetLongitude();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != lon; }, 60000))
        << "the arrow did not move the map";
  }
}

// TEL検索 of the one-click bar shows the phone-directory number page with
// the keys in its number entry: the digits typed at once are the number.
TEST_F(ProgramEventsTest, TheTelephoneButtonLeavesTheKeysInTheNumberEntry) {
  CMainFrame& frame = StartOnline();
  ClickOneClickButton(frame, 46);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  CSearchPalette* palette = links_.Search().Palette();
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(palette->TPTelPage(), nullptr);
  ASSERT_TRUE(palette->TPTelPage()->IsWindowVisible());
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), "0312345678");
  plat::Application::ProcessPendingEvents();
  const HWND focus = plat::GetFocus();
  bool inPage = false;
  for (HWND at = focus; at != 0; at = plat::ctl::GetParent(at)) inPage = inPage || at == palette->TPTelPage()->Handle();
  EXPECT_TRUE(inPage) << "the keys are not in the phone page";
  plat::ctl::Control* entry = plat::ctl::ControlFromHandle(focus);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetWindowText(), "0312345678");
}

// 位置交換 of the one-click bar offline is refused as the frame's button
// refuses it: no radar opens and the program goes on.
TEST_F(ProgramEventsTest, TheOneClickPositionExchangeIsRefusedOffline) {
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  shown_.clear();
  ClickOneClickButton(frame, 33);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"位置情報交換を行いたい場合には、オンラインモードにしてください。"_sj});
  EXPECT_FALSE(links_.IsGroupWindowVisible());
  EXPECT_EQ(frame.closeState, 0);
  EXPECT_EQ(OneClickButtonState(frame, 33), 0);
}

// A close online with the search palette in the column: the window waits
// for the logout answer, and a resize meanwhile still finds the palette
// the column shows.
TEST_F(ProgramEventsTest, AResizeWhileTheCloseWaitsForTheLogoutFindsTheSearchPalette) {
  CMainFrame& frame = StartOnline();
  frame.closeSettleMs = 0;
  ClickFrameButton(frame, 1);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kSearch);
  const HWND window = frame.Handle();
  frame.SendMessage(WM_CLOSE, 0, 0);
  if (!plat::IsWindow(window)) GTEST_SKIP() << "the logout answer came during the close's wait";
  const RECT r = frame.WindowRect();
  frame.MoveWindow(RECT{r.left, r.top, r.right + 40, r.bottom + 30});
  EXPECT_TRUE(frame.MapView().IsCmdWindowShown());
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(window); }, 60000));
}


// A press on the button of the palette shown, released over another button:
// nothing runs, and the button stays checked as its palette is still shown.
TEST_F(ProgramEventsTest, APressReleasedElsewhereLeavesTheCurrentPalettesButtonChecked) {
  CMainFrame& frame = Start(false);
  ClickFrameButton(frame, palette_code::kSearch);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kSearch);
  ASSERT_EQ(ButtonState(palette_code::kSearch), 2);
  const POINT down = FrameButtonCentre(frame, palette_code::kSearch);
  const POINT up = FrameButtonCentre(frame, palette_code::kSettings);
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(down.x, down.y));
  const POINT screen = frame.ClientToScreen(up);
  frame.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(up.x, up.y));
  frame.SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
  frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(up.x, up.y));
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kSearch);
  EXPECT_EQ(ButtonState(palette_code::kSearch), 2);
  EXPECT_NE(ButtonState(palette_code::kSettings), 2);
}

// A right click on the skinned frame's surface (its caption) opens the
// window menu: its commands follow the window's state and work from it;
// 移動 moves the window with the pointer until the next click.
TEST_F(ProgramEventsTest, TheWindowMenuOpensOnTheFramesSurface) {
  CMainFrame& frame = Start(false);
  ASSERT_NE(app_->CustomFrame(), 0);
  std::vector<plat::ctl::SystemMenuItem> items;
  WPARAM answer = 0;
  int shown = 0;
  plat::ctl::SetSystemMenuResponder([&](const plat::ctl::SystemMenuRequest& r) {
    ++shown;
    items = *r.items;
    return answer;
  });
  auto enabled = [&](WPARAM command) {
    for (const auto& item : items)
      if (item.command == command) return item.enabled;
    ADD_FAILURE() << "no item " << command;
    return false;
  };
  auto rightClick = [&](WPARAM choice) {
    answer = choice;
    const POINT at{200, 12};  // the title row, off the buttons
    frame.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.x, at.y));
    plat::Application::ProcessPendingEvents();
  };
  if (frame.IsZoomed()) {
    rightClick(SC_RESTORE);
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(enabled(SC_RESTORE));
    EXPECT_FALSE(enabled(SC_MAXIMIZE));
    EXPECT_FALSE(enabled(SC_MOVE));
    ASSERT_FALSE(frame.IsZoomed());
    shown = 0;
  }
  rightClick(SC_MAXIMIZE);
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(items.size(), 7u);
  EXPECT_FALSE(enabled(SC_RESTORE));
  for (const WPARAM command : {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) EXPECT_TRUE(enabled(command));
  EXPECT_TRUE(frame.IsZoomed());
  rightClick(SC_RESTORE);
  ASSERT_FALSE(frame.IsZoomed());

  // 移動: the window follows the pointer until the next click.
  rightClick(SC_MOVE);
  plat::Window* outer = plat::Window::FromHandle(frame.FrameHandle());
  ASSERT_NE(outer, nullptr);
  POINT cursor{0, 0};
  plat::GetCursorPos(&cursor);
  const RECT before = frame.WindowRect();
  const POINT to = outer->ScreenToClient(POINT{cursor.x + 30, cursor.y + 20});
  outer->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(to.x, to.y));
  RECT after = frame.WindowRect();
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  outer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(to.x, to.y));
  outer->SendMessage(WM_LBUTTONUP, 0, MakeLParam(to.x, to.y));
  const POINT further = outer->ScreenToClient(POINT{cursor.x + 90, cursor.y + 90});
  outer->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(further.x, further.y));
  EXPECT_EQ(frame.WindowRect().left, after.left);

  // A skin of fixed size is neither maximised nor sized from the menu.
  app_->Skin().sizeFixed = 1;
  rightClick(SC_MAXIMIZE);
  EXPECT_FALSE(enabled(SC_MAXIMIZE));
  EXPECT_FALSE(enabled(SC_SIZE));
  EXPECT_FALSE(frame.IsZoomed());
  plat::ctl::SetSystemMenuResponder(nullptr);
}

// The one-click bar drawn as its skin's picture has no caption: a press on
// its picture off the buttons moves it with the pointer, as a caption would.
TEST_F(ProgramEventsTest, TheShapedOneClickBarMovesByItsPicture) {
  COneClickBar* bar = StartWithOneClickBar();
  ASSERT_NE(bar, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  ASSERT_TRUE(bar->Shape().HasBackground());
  const tagSSKINTOOLBUTTON* first = FirstToolButton(11);
  ASSERT_NE(first, nullptr);
  const POINT off{first->x + first->width + 1, first->y + first->height / 2};  // between two buttons
  ASSERT_EQ(OneClickButtonState(frame, 11), 0);
  plat::Window* outer = plat::Window::FromHandle(bar->FrameHandle());
  ASSERT_NE(outer, nullptr);

  const RECT before = bar->WindowRect();
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(off.x, off.y));
  const POINT screen = bar->ClientToScreen(off);
  const POINT to = outer->ScreenToClient(POINT{screen.x + 30, screen.y + 20});
  outer->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(to.x, to.y));
  outer->SendMessage(WM_LBUTTONUP, 0, MakeLParam(to.x, to.y));
  plat::Application::ProcessPendingEvents();
  const RECT after = bar->WindowRect();
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(OneClickButtonState(frame, 11), 0);
}

// A double click on a one-click button is two clicks, as on any dialog:
// the new memo's button starts memo writing and its second click ends it.
TEST_F(ProgramEventsTest, ADoubleClickOnAOneClickButtonIsTwoClicks) {
  COneClickBar* bar = StartWithOneClickBar();
  ASSERT_NE(bar, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  const tagSSKINTOOLBUTTON* memo = FirstToolButton(11);
  ASSERT_NE(memo, nullptr);
  const LPARAM at = MakeLParam(memo->x + memo->width / 2, memo->y + memo->height / 2);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  bar->SendMessage(WM_LBUTTONUP, 0, at);
  ASSERT_NE(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0);
  bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  bar->SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(frame.MapView().GetFavoriteMode(), 0);
}

// URLメール and 携帯送信 on the one-click bar open the map link panel where
// the whole panel shows: not under the bar, a window of its own over the map.
TEST_F(ProgramEventsTest, TheMapLinkPanelOpensClearOfTheOneClickBar) {
  COneClickBar* bar = StartWithOneClickBar();
  ASSERT_NE(bar, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  frame.ShowOneClickBar(true);  // 一発ボタン表示
  ASSERT_TRUE(bar->IsWindowVisible());
  for (const int action : {42, 23}) {
    SCOPED_TRACE(action);
    ASSERT_NE(FirstToolButton(action), nullptr);
    ClickOneClickButton(frame, action);
    plat::Application::ProcessPendingEvents();
    plat::Window* panel = links_.Tools().MailLinkWindow();
    ASSERT_NE(panel, nullptr);
    const RECT p = panel->GetWindowRect(), b = bar->WindowRect();
    EXPECT_TRUE(p.right <= b.left || p.left >= b.right || p.bottom <= b.top || p.top >= b.bottom)
        << "panel (" << p.left << ", " << p.top << ", " << p.right << ", " << p.bottom << ") under the bar ("
        << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
    const RECT map = frame.MapView().GetWindowRect();
    EXPECT_TRUE(p.left >= map.left && p.top >= map.top && p.right <= map.right && p.bottom <= map.bottom)
        << "the panel leaves the map";
    ClickOneClickButton(frame, action);
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(links_.Tools().MailLinkWindow(), nullptr);
  }
}

// The traffic time dialog open at the close: its place is saved, as those
// of the other windows are.
TEST_F(ProgramEventsTest, TheCloseSavesTheOpenTrafficTimeDialogsPlace) {
  CMainFrame& frame = StartOnline();
  frame.closeSettleMs = 0;
  // The traffic menu under 交通情報, and its item 1 (日時指定で取得).
  ClickFrameButton(frame, 48);
  CPopupMenuDlg* menu = frame.TimeMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsWindowVisible());
  CPopupMenuList& list = *menu->GetList();
  const int height = list.TotalHeight() / list.GetCount();
  const LPARAM at = MakeLParam(10, height + height / 2);
  list.SendMessage(WM_MOUSEMOVE, 0, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  CVicsTimeDlg* dialog = links_.Traffic().TimeDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsWindowVisible());
  const RECT r = dialog->WindowRect();
  dialog->MoveWindow(RECT{333, 222, 333 + (r.right - r.left), 222 + (r.bottom - r.top)});

  const HWND window = frame.Handle();
  plat::PostMessage(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(window); }, 60000));
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key);
  std::uint32_t x = 0, y = 0;
  ASSERT_TRUE(key->QueryDword("VICSDateDlgX", x));
  ASSERT_TRUE(key->QueryDword("VICSDateDlgY", y));
  EXPECT_EQ(x, 333u);
  EXPECT_EQ(y, 222u);
}

// The icon window and the one-click bar where the person put them at the
// close: their places are saved, the icon window's though it goes with the
// main window.
TEST_F(ProgramEventsTest, TheCloseSavesTheIconWindowsAndTheBarsPlaces) {
  CMainFrame& frame = StartOnline();
  frame.closeSettleMs = 0;
  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  CIconSelectDlg* icon = links_.Regist().IconDialog();
  ASSERT_TRUE(icon != nullptr && icon->IsWindowVisible());
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  bar->ShowWindow(true);
  const auto moveTo = [](plat::ctl::Control& w, int x, int y) {
    const RECT r = w.WindowRect();
    w.MoveWindow(RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
  };
  moveTo(*icon, 333, 222);
  moveTo(*bar, 444, 111);
  plat::Application::ProcessPendingEvents();

  const HWND window = frame.Handle();
  plat::PostMessage(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(window); }, 60000));
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key);
  for (const auto& [name, value] : {std::pair<const char*, std::uint32_t>{"IconDlgX", 333}, {"IconDlgY", 222},
                                    {"ToolBarX", 444}, {"ToolBarY", 111}}) {
    std::uint32_t saved = 0;
    EXPECT_TRUE(key->QueryDword(name, saved)) << name;
    EXPECT_EQ(saved, value) << name;
  }
}

// The one-click bar keeps its place on the main window as the window is
// moved: it covers nothing new of the map.
TEST_F(ProgramEventsTest, TheBarFollowsTheMovedMainWindow) {
  CMainFrame& frame = StartOnline();
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  bar->ShowWindow(true);
  if (frame.IsZoomed()) frame.ShowWindowAs(SW_RESTORE);
  plat::Application::ProcessPendingEvents();
  const RECT window = frame.WindowRect(), before = bar->WindowRect();
  frame.MoveWindow(RECT{window.left + 40, window.top + 30, window.right + 40, window.bottom + 30});
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.WindowRect().left == window.left + 40; }, 60000));
  plat::Application::ProcessPendingEvents();
  const RECT after = bar->WindowRect();
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);
}

// The one-click bar's place is kept only while it is on the screen: a
// hidden bar's close leaves the saved place, and a saved place off the
// screen is not used at the next start (the bar opens over the map).
TEST_F(ProgramEventsTest, TheBarsPlaceIsOneOnTheScreen) {
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("ToolBarX", 300));
  ASSERT_TRUE(key->SetDword("ToolBarY", static_cast<std::uint32_t>(-735)));
  CMainFrame& frame = StartOnline();
  frame.closeSettleMs = 0;
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  const RECT r = bar->WindowRect();
  const RECT map = plat::ctl::GetWindowRect(frame.MapView().Vistrel().GetSafeHwnd());
  EXPECT_GE(r.top, map.top) << "the bar opened off the screen";
  EXPECT_LT(r.top, map.bottom);
  ASSERT_TRUE(key->SetDword("ToolBarY", 50));
  bar->ShowWindow(false);
  const HWND window = frame.Handle();
  plat::PostMessage(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(window); }, 60000));
  std::uint32_t x = 0, y = 0;
  ASSERT_TRUE(key->QueryDword("ToolBarX", x));
  ASSERT_TRUE(key->QueryDword("ToolBarY", y));
  EXPECT_EQ(x, 300u);
  EXPECT_EQ(y, 50u);
}

// The click that opens the new memo's pop-up leaves the keys with it: the
// person types the memo at once.
TEST_F(ProgramEventsTest, TheNewMemosPopupTakesTheKeysAfterTheClick) {
  CMainFrame& frame = StartOnline();
  ClickOneClickButton(frame, 11);
  ASSERT_NE(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0);
  ClickMap(frame, MapPoint(frame, kEventsLon + 3000, kEventsLat));
  plat::Application::ProcessPendingEvents();
  CMemoDlg* memo = frame.MapView().NewMemo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(plat::GetFocus(), memo->Edit().Handle());
}

// While the new memo is written, a click on the map (the map takes the keys
// at the press) leaves the keys with the memo: what the person types goes
// on into it.
TEST_F(ProgramEventsTest, AClickOnTheMapWhileWritingAMemoLeavesTheKeysWithIt) {
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  ClickOneClickButton(frame, 11);
  ClickMap(frame, MapPoint(frame, kEventsLon + 3000, kEventsLat));
  plat::Application::ProcessPendingEvents();
  ASSERT_NE(view.NewMemo(), nullptr);
  QWidget* map = plat::WidgetOf(view.Vistrel().GetSafeHwnd());
  ASSERT_NE(map, nullptr);
  // The press on the main window makes it the active one, as the window
  // system does.
  map->window()->activateWindow();
  plat::Application::ProcessPendingEvents();
  const POINT at = MapPoint(frame, kEventsLon - 3000, kEventsLat + 2000);
  QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
  ASSERT_EQ(plat::GetFocus(), view.Vistrel().GetSafeHwnd()) << "the press gave the map no keys";
  QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(plat::GetFocus(), view.NewMemo()->Edit().Handle());
}

// A new memo ended by its confirm button, its cancel button or Escape
// leaves the memo writing and releases a memo button of the frame's skin,
// which the writing checked.
TEST_F(ProgramEventsTest, EveryEndOfANewMemoReleasesTheFramesMemoButton) {
  CMainFrame& frame = StartOnline();
  // A skin with a memo button on the frame, beside the one-click bar's.
  auto memoButton = std::make_shared<tagSSKINBUTTON>(*app_->Skin().buttons.front());
  memoButton->actionId = 11;
  memoButton->state = toolbutton::kNormal;
  app_->Skin().buttons.push_back(memoButton);
  const auto click = [](CMemoDlg& memo, const RECT& r) {
    const LPARAM at = MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    memo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    memo.SendMessage(WM_LBUTTONUP, 0, at);
  };
  enum End { kConfirm, kCancel, kEscape };
  const struct {
    const char* name;
    End end;
  } cases[] = {{"confirm", kConfirm}, {"cancel", kCancel}, {"Escape", kEscape}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickOneClickButton(frame, 11);
    ASSERT_NE(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0);
    ASSERT_EQ(memoButton->state, toolbutton::kChecked);
    ClickMap(frame, MapPoint(frame, kEventsLon + 3000 * ++n, kEventsLat));
    plat::Application::ProcessPendingEvents();
    CMemoDlg* memo = frame.MapView().NewMemo();
    ASSERT_NE(memo, nullptr);
    memo->Edit().SetWindowText("memo " + std::to_string(n));
    memo->LayOutButtons(memo->GetClientRect().right);
    if (c.end == kConfirm) click(*memo, memo->ConfirmRect());
    if (c.end == kCancel) click(*memo, memo->CancelRect());
    if (c.end == kEscape) plat::ctl::DispatchKeyMessage(plat::ctl::MSG{memo->Edit().Handle(), WM_KEYDOWN, VK_ESCAPE, 0});
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.MapView().NewMemo() == nullptr; }, 60000));
    EXPECT_EQ(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0);
    EXPECT_EQ(memoButton->state, toolbutton::kNormal);
  }
}

// 登録 over the favourites palette while it searches: its search's
// progress timer stops with it.
TEST_F(ProgramEventsTest, RegisteringOverTheFavouritesPaletteStopsItsSearchTimer) {
  CMainFrame& frame = Start(false);
  ClickFrameButton(frame, palette_code::kFavourites);
  plat::Application::ProcessPendingEvents();
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kFavourites);
  palette->ShowTab(CMyBoxPalette::kDateTab);
  palette->DatePage()->OnSearch();
  ASSERT_TRUE(palette->TimerRunning());
  ClickFrameButton(frame, palette_code::kRegist);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  EXPECT_FALSE(palette->TimerRunning());
}

// The phone position search with its locator service (HTTPS), which holds
// its answers until released.
class ProgramPhoneTest : public ProgramEventsTest {
 protected:
  void SetUp() override {
    ProgramEventsTest::SetUp();
    ASSERT_TRUE(secure_.Start());
    plat::net::SetExtraCaFile(secure_.CaFile());
    testservice::AccountOptions options = testservice::ProgramAccountOptions();
    options.newestVersion = 0;
    options.dlpHost = "127.0.0.1:" + std::to_string(secure_.Port());
    accounts_.reset();
    accounts_ = std::make_unique<testservice::AccountService>(service_, options);
    accounts_->AddAccount(kUser, kPassword);
    testservice::DlpOptions dlp;
    dlp.userId = kUser;
    dlp.password = kPassword;
    dlp.dlpId = kEventsPhone;
    dlp.dlpPassword = kEventsPhonePassword;
    dlp_ = std::make_unique<testservice::DlpService>(secure_, dlp);
    testservice::Fault hold;
    hold.afterHandler = [this] {
      arrived_ = true;
      for (int i = 0; i < 6000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    secure_.SetFault(testservice::DlpService::kPath, hold);
  }
  void TearDown() override {
    release_ = true;
    ProgramEventsTest::TearDown();
    dlp_.reset();
    secure_.Stop();
  }

  // Locates the phone as the user does (the one-click button, the number
  // and password typed, OK) with the locator answering at once, the waits
  // of the search dialog run out tick by tick; the search has found it.
  void LocatePhone(CMainFrame& frame, CNaviLinks& links) {
    release_ = true;
    ASSERT_NE(frame.OneClickBar(), nullptr);
    ClickOneClickButton(frame, 36);
    CDLPEntryDlg* entry = links.DlpLinks().Dialog();
    ASSERT_NE(entry, nullptr);
    entry->GetDlgItemControl(dlp_ids::kPhoneEdit)->SetWindowText(kEventsPhone);
    entry->GetDlgItemControl(dlp_ids::kPasswordEdit)->SetWindowText(kEventsPhonePassword);
    entry->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    CDLPSearchDlg& search = entry->SearchDialog();
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return search.Search().GetState() == CDLPSearch::State::Waiting; }, 60000));
    for (int i = 0; i < 90 && search.Search().GetState() == CDLPSearch::State::Waiting; ++i)
      plat::SendMessage(search.Handle(), WM_TIMER, CDLPSearch::kWaitTimer, 0);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return search.Search().GetState() == CDLPSearch::State::Found; }, 60000));
    for (int i = 0; i < 10 && links.IsDlpDialogOpen(); ++i)
      plat::SendMessage(search.Handle(), WM_TIMER, CDLPSearch::kCloseTimer, 0);
    plat::Application::ProcessPendingEvents();
    ASSERT_FALSE(links.IsDlpDialogOpen());
  }

  // The map control's picture once two renders a moment apart agree.
  static plat::WindowImage SteadyMap(CVistrel& map) {
    plat::WindowImage last, now;
    EXPECT_TRUE(plat::RenderWindow(map.GetSafeHwnd(), &last));
    const bool steady = plat::Application::ProcessEventsUntil(
        [&] {
          plat::Application::ProcessEventsUntil([] { return false; }, 100);
          EXPECT_TRUE(plat::RenderWindow(map.GetSafeHwnd(), &now));
          const bool same = now.pixels == last.pixels;
          last = now;
          return same;
        },
        60000);
    EXPECT_TRUE(steady) << "the map did not settle";
    return last;
  }
  // Pixels of the map control around its centre that change when the
  // control draws no phone: the located phone's marks.
  static int PhoneMarkPixels(CMainFrame& frame) {
    CVistrel& map = frame.MapView().Vistrel();
    const std::string phone = map.GetDLPTelNo();
    map.UpdateMap(-1, -1, -1.0, -1.0);
    const plat::WindowImage marked = SteadyMap(map);
    map.SetDLPTelNo("99999999999");
    map.UpdateMap(-1, -1, -1.0, -1.0);
    const plat::WindowImage plain = SteadyMap(map);
    map.SetDLPTelNo(phone);
    map.UpdateMap(-1, -1, -1.0, -1.0);
    int changed = 0;
    for (int y = marked.height / 2 - 16; y < marked.height / 2 + 16; ++y)
      for (int x = marked.width / 2 - 16; x < marked.width / 2 + 16; ++x) changed += marked.Pixel(x, y) != plain.Pixel(x, y);
    return changed;
  }

  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<testservice::DlpService> dlp_;
  std::unique_ptr<CNaviLinks> nextLinks_;  // a second start's links (outlive its application)
};

// The phone positions are kept in one file of the user, which the search
// writes and the main window, the settings' phone list and the map control
// read: a located phone is marked on the map, is there again after a
// restart, and the next location adds to what was kept.
TEST_F(ProgramPhoneTest, ALocatedPhoneIsKeptForTheUserAcrossARestart) {
  CMainFrame& first = StartOnline();
  ASSERT_NO_FATAL_FAILURE(LocatePhone(first, links_));
  const std::string user = app_->Settings().GetUniqueID();
  ASSERT_FALSE(user.empty());
  const std::string file = first.PhoneHistory().FilePath(user.c_str());
  ASSERT_TRUE(plat::fs::Exists(file)) << file;
  EXPECT_EQ(first.MapView().Vistrel().GetDLPTelNo(), kEventsPhone);
  EXPECT_GT(PhoneMarkPixels(first), 16) << "the located phone is not marked on the map";

  CloseProgram(app_.get());
  app_.reset();
  nextLinks_ = std::make_unique<CNaviLinks>();
  login_.cancel = false;
  app_ = std::make_unique<CNaviApp>(std::string(), *nextLinks_);
  nextLinks_->Attach(*app_);
  ASSERT_TRUE(app_->InitInstance());
  plat::Application::ProcessPendingEvents();
  CMainFrame& next = *app_->MainFrame();
  // The phone list of the settings reads the main window's history.
  ASSERT_EQ(next.PhoneHistory().GetCount(), 1);
  EXPECT_STREQ(next.PhoneHistory().GetAt(0)->phone, kEventsPhone);
  EXPECT_EQ(next.PhoneHistory().GetPositionCount(kEventsPhone), 1);

  CDLPHistory again;
  again.SetFolder(sandbox_->Path("cache").c_str());
  ASSERT_EQ(again.Load(user.c_str()), 1);
  EXPECT_EQ(again.GetPositionCount(kEventsPhone), 1);
  // Located again: the file keeps the first position behind the new one.
  ASSERT_NO_FATAL_FAILURE(LocatePhone(next, *nextLinks_));
  ASSERT_EQ(again.Load(user.c_str()), 1);
  EXPECT_EQ(again.GetPositionCount(kEventsPhone), 2);
}

// A command of a second start while a phone is being located (opened from
// the one-click bar): the search ends with its dialogs as their toggle ends
// them, the main window and the frame's location button work again.
TEST_F(ProgramPhoneTest, ACommandOfASecondStartEndsAPhoneSearch) {
  CMainFrame& frame = StartOnline();
  AddFrameButton(frame, app_->Skin(), 36, 0);
  ClickOneClickButton(frame, 36);
  CDLPEntryDlg* entry = links_.DlpLinks().Dialog();
  ASSERT_NE(entry, nullptr);
  ASSERT_FALSE(frame.IsEnabled());
  ASSERT_EQ(ButtonState(36), 3);
  entry->GetDlgItemControl(dlp_ids::kPhoneEdit)->SetWindowText(kEventsPhone);
  entry->GetDlgItemControl(dlp_ids::kPasswordEdit)->SetWindowText(kEventsPhonePassword);
  entry->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return arrived_.load(); }, 60000));
  CDLPSearchDlg& search = entry->SearchDialog();
  ASSERT_TRUE(search.IsWindowVisible());

  const char command[] = "1 tokyo second 502000.5/128442.0";
  const COPYDATASTRUCT data{0, sizeof command, const_cast<char*>(command)};
  frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(links_.IsDlpDialogOpen());
  EXPECT_FALSE(search.IsWindowVisible());
  EXPECT_TRUE(frame.IsEnabled());
  EXPECT_EQ(ButtonState(36), 0);
  // The search's timers are gone with it.
  for (const UINT_PTR timer : {CDLPSearch::kLocateTimer, CDLPSearch::kFetchTimer, CDLPSearch::kWaitTimer,
                               CDLPSearch::kRetryTimer, CDLPSearch::kCloseTimer})
    EXPECT_FALSE(search.KillTimer(timer)) << timer;
}

}  // namespace
}  // namespace frametest
