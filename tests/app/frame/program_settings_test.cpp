// The settings palette in the program as it runs: what its boxes show on
// the map at once, a skin change seen by every window shown before it, a
// refused skin that leaves the skin in use as it was, the saved drag mode in force from the start, and the print panel's "no
// automatic refresh" kept when the program closes with the panel open and
// its map colour taken afresh when it is shown again; the traffic menu by
// mouse and by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/common/registry_key.h"
#include "app/data/product_skin.h"
#include "app/frame/links/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/tools/tool_windows.h"
#include "app/frame/links/traffic_links.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/menus/popup_menu_list.h"
#include "app/ui/skin/skin_data.h"
#include "platform/text/sjis_literal.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

namespace frametest {
namespace {

using namespace plat::literals;

constexpr int kSettingsButton = 4, kSearchButton = 1, kAddonBrowserButton = 54, kPrintButtonAction = 3, kTrafficButtonAction = 48;

// The pixels of a rectangle of what a window shows.
std::vector<COLORREF> ShownPixels(HWND hwnd, const RECT& r) {
  plat::WindowImage image;
  std::vector<COLORREF> out;
  if (!plat::RenderWindow(hwnd, &image)) return out;
  for (int y = std::max(0L, static_cast<long>(r.top)); y < std::min<long>(r.bottom, image.height); ++y)
    for (int x = std::max(0L, static_cast<long>(r.left)); x < std::min<long>(r.right, image.width); ++x)
      out.push_back(image.Pixel(x, y));
  return out;
}

long CountOf(HWND hwnd, COLORREF colour) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image)) return -1;
  return static_cast<long>(std::count(image.pixels.begin(), image.pixels.end(), colour));
}

class ProgramSettingsTest : public ProgramTest {
 protected:
  // The map control's own pictures (its marks among them), as an install has them.
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    ASSERT_TRUE(vistrel::tools::WriteControlResources(sandbox_->Path("Bin"), &error)) << error;
  }
  CSettingPalette& OpenSettings(CMainFrame& frame) {
    frame.RunToolButton(kSettingsButton, 5);
    plat::Application::ProcessPendingEvents();
    CSettingPalette* palette = links_.SettingLinks().Palette();
    EXPECT_NE(palette, nullptr);
    return *palette;
  }
};

// Each of the three marks' boxes, clicked, takes its mark off the map (or
// puts it on) at once, and the next click undoes it: the map window's
// pixels where the mark stands change and come back, with nothing else
// moving the map.
TEST_F(ProgramSettingsTest, TheDisplayBoxesShowOnTheMapAtOnce) {
  CMainFrame& frame = Start(false);
  CSettingPalette& palette = OpenSettings(frame);
  const HWND map = frame.MapView().Vistrel().GetSafeHwnd();
  const RECT client = plat::Window::FromHandle(map)->GetClientRect();
  const POINT c{client.right / 2, client.bottom / 2};
  const struct {
    int box;
    RECT where;  // where the mark stands on the map
    const char* name;
  } marks[] = {
      {setting_ids::kCentreMark, RECT{c.x - 16, c.y - 16, c.x + 16, c.y + 16}, "centre mark"},
      {setting_ids::kBarScale, RECT{client.right - 130, client.bottom - 50, client.right - 10, client.bottom - 15},
       "bar scale"},
      {setting_ids::kReadout, RECT{client.right / 2, 20, client.right - 10, 70}, "readout"},
  };
  for (const auto& m : marks) {
    SCOPED_TRACE(m.name);
    plat::ctl::Button& box = palette.Display().Check(m.box);
    plat::Application::ProcessPendingEvents();
    const std::vector<COLORREF> shown = ShownPixels(map, m.where);
    ASSERT_FALSE(shown.empty());
    box.SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownPixels(map, m.where) != shown; }, 60000))
        << "the mark stays on the map after its box was unticked";
    box.SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownPixels(map, m.where) == shown; }, 60000))
        << "the mark does not come back when its box is ticked again";
  }
}

// 適用 of another skin: every window shown before it shows the new
// skin's dialog colour at once and none the old one: the settings page with
// its check boxes, the traffic time dialog, and the search palette, closed
// before the change and opened again after it.
TEST_F(ProgramSettingsTest, ASkinChangeReachesEveryWindowShownBefore) {
  constexpr COLORREF kOld = RGB(228, 232, 238), kNew = RGB(200, 240, 200);
  const std::string other = plat::fs::Join(sandbox_->Path("Skin"), "Green");
  std::string error;
  ASSERT_TRUE(pndata::WriteProductSkin(other, &error, "http://127.0.0.1/")) << error;
  std::string xml;
  const std::string definition = plat::fs::Join(other, "Vn-XML.xml");
  ASSERT_TRUE(plat::fs::ReadFile(definition, xml));
  const std::size_t at = xml.find("E4E8EE");
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, 6, "C8F0C8");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(definition, xml));

  CMainFrame& frame = Start(false);
  ASSERT_EQ(app_->Skin().dialogBG, kOld);
  frame.RunToolButton(kSearchButton, 5);
  plat::Application::ProcessPendingEvents();
  const plat::Window* search = links_.PaletteWindow(kSearchButton);
  ASSERT_NE(search, nullptr);
  ASSERT_GT(CountOf(search->Handle(), kOld), 0);
  links_.Traffic().OpenVicsTimeDlg();
  ASSERT_NE(links_.Traffic().TimeDialog(), nullptr);
  const HWND time = links_.Traffic().TimeDialog()->Handle();
  CSettingPalette& palette = OpenSettings(frame);
  CDisplaySettingPage& page = palette.Display();
  ASSERT_GT(CountOf(page.Handle(), kOld), 0);
  ASSERT_GT(CountOf(time, kOld), 0);

  plat::ctl::ComboBox& skins = page.SkinCombo();
  int green = -1;
  for (int i = 0; i < skins.GetCount(); ++i)
    if (skins.GetLBText(i) == "Green") green = i;
  ASSERT_GE(green, 0);
  skins.SetCurSel(green);
  page.GetDlgItemControl(setting_ids::kApplySkin)->SendMessage(BM_CLICK, 0, 0);
  ASSERT_EQ(app_->Skin().dialogBG, kNew);

  const struct {
    HWND window;
    const char* name;
  } shown[] = {{page.Handle(), "settings page"},
               {page.Check(setting_ids::kDragGrab).Handle(), "check box"},
               {palette.Handle(), "settings palette"},
               {time, "traffic time dialog"}};
  for (const auto& w : shown) {
    EXPECT_EQ(CountOf(w.window, kOld), 0) << w.name;
    EXPECT_GT(CountOf(w.window, kNew), 0) << w.name;
  }
  // The general page, never shown before: inside its groups too.
  CGeneralSettingPage& general = palette.General();
  palette.Tabs().SetCurSel(1);
  NMHDR change{palette.Tabs().Handle(), static_cast<UINT_PTR>(setting_ids::kTabs), TCN_SELCHANGE};
  palette.SendMessage(WM_NOTIFY, setting_ids::kTabs, reinterpret_cast<LPARAM>(&change));
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(general.IsVisible());
  plat::WindowImage shownPage;
  ASSERT_TRUE(plat::RenderWindow(general.Handle(), &shownPage));
  const plat::ctl::Control* group = general.GetDlgItemControl(setting_ids::kHomeGroup);
  ASSERT_NE(group, nullptr);
  const RECT g = group->WindowRect();
  const POINT inside = general.ScreenToClient(POINT{g.right - 6, g.bottom - 6});
  EXPECT_EQ(shownPage.Pixel(inside.x, inside.y), kNew) << "inside a group of the general page";
  EXPECT_EQ(CountOf(general.Handle(), kOld), 0) << "general page";

  frame.RunToolButton(kSearchButton, 5);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(CountOf(search->Handle(), kOld), 0) << "search palette";
  EXPECT_GT(CountOf(search->Handle(), kNew), 0) << "search palette";
}

// 適用 of a skin whose folder holds no definition: the message, and the
// skin in use stays as it was. Its buttons keep their states (the pressed
// 設定, the disabled online buttons, the address-less browser button, which
// a click still does not open) on the frame and the one-click bar, and the
// box names the skin in use again.
TEST_F(ProgramSettingsTest, ARefusedSkinLeavesTheButtonsAndTheBoxAsTheyWere) {
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::Join(sandbox_->Path("Skin"), "Simple")));
  CMainFrame& frame = Start(false);
  CSettingPalette& palette = OpenSettings(frame);
  CDisplaySettingPage& page = palette.Display();
  const auto states = [&] {
    std::string s;
    for (const auto& b : app_->Skin().buttons) s += std::to_string(b->actionId) + ":" + std::to_string(b->state) + " ";
    s += "| one-click bar:";
    for (const auto& b : app_->Skin().toolButtons) s += " " + std::to_string(b->actionId) + ":" + std::to_string(b->state);
    return s;
  };
  ASSERT_EQ(ButtonState(kSettingsButton), 2);
  ASSERT_EQ(ButtonState(kAddonBrowserButton), 3);
  const std::string before = states();

  plat::ctl::ComboBox& skins = page.SkinCombo();
  int simple = -1;
  for (int i = 0; i < skins.GetCount(); ++i)
    if (skins.GetLBText(i) == "Simple") simple = i;
  ASSERT_GE(simple, 0);
  skins.SetCurSel(simple);
  shown_.clear();
  page.GetDlgItemControl(setting_ids::kApplySkin)->SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(ShownTexts(), std::vector<std::string>{"スキンファイルが正常にロードできませんでした。"_sj});

  EXPECT_EQ(states(), before);
  ASSERT_GE(skins.GetCurSel(), 0);
  EXPECT_EQ(skins.GetLBText(skins.GetCurSel()), pndata::kProductSkinName);
  EXPECT_EQ(app_->Settings().GetSkinName(), pndata::kProductSkinName);
  ClickFrameButton(frame, kAddonBrowserButton);
  plat::Application::ProcessPendingEvents();
  EXPECT_NE(frame.CommandInUse(), kAddonBrowserButton);
  EXPECT_EQ(ButtonState(kAddonBrowserButton), 3);
}

// つまんで移動する chosen and the program started again: a drag moves the
// map with the pointer from the start, before the settings are opened.
TEST_F(ProgramSettingsTest, TheSavedDragModeIsInForceFromTheStart) {
  CMainFrame& first = Start(false);
  CSettingPalette& palette = OpenSettings(first);
  palette.Display().Check(setting_ids::kDragGrab).SendMessage(BM_CLICK, 0, 0);
  CMainFrame& frame = Restart();
  ASSERT_EQ(nextLinks_->SettingLinks().Palette(), nullptr) << "the settings opened by themselves";
  CVistrel& map = frame.MapView().Vistrel();
  const HWND control = map.GetSafeHwnd();
  const RECT client = plat::Window::FromHandle(control)->GetClientRect();
  const int x = client.right / 2, y = client.bottom / 2;
  const CVistrel::L before = map.GetLongitude();
  // The pointer pressed, moved 100 pixels to the right and let go.
  plat::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  plat::SendMessage(control, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x + 100, y));
  plat::SendMessage(control, WM_LBUTTONUP, 0, MakeLParam(x + 100, y));
  EXPECT_LT(map.GetLongitude(), before) << "the map did not follow the pointer east";
}

// "自動更新を行わない" ticked and the program closed with the print panel
// still open: the next start finds it ticked.
TEST_F(ProgramSettingsTest, NoAutomaticRefreshIsKeptWhenTheProgramClosesWithThePanelOpen) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kPrintButtonAction, 5);
  plat::Application::ProcessPendingEvents();
  auto* panel = dynamic_cast<CPrintPanelWindow*>(links_.Tools().PrintWindow());
  ASSERT_NE(panel, nullptr);
  panel->Check(tool_ids::kNoAutoUpdate).SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(links_.Tools().PrintPanel().NoAutoUpdate());
  CloseProgram(app_.get());
  std::uint32_t flags = 0;
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->QueryDword("SettingFlag", flags));
  EXPECT_NE(flags & CPrintPanel::kNoAutoUpdateBit, 0u);
}

// The print panel shown again after the settings palette took its place:
// its map colour is chosen afresh as at every opening, so it names the
// colour scheme chosen meanwhile on the display page (no print colour of
// its own kept), the one the preview is drawn in.
TEST_F(ProgramSettingsTest, ThePrintPanelShownAgainNamesTheColourChosenMeanwhile) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kPrintButtonAction, 5);
  plat::Application::ProcessPendingEvents();
  auto* panel = dynamic_cast<CPrintPanelWindow*>(links_.Tools().PrintWindow());
  ASSERT_NE(panel, nullptr);
  ASSERT_GE(panel->ColourCombo().GetCount(), 2);
  ASSERT_EQ(app_->Settings().Registry().Values().printLayerIndex, -1);
  const int before = panel->ColourCombo().GetCurSel();
  const int other = before == 0 ? 1 : 0;

  CSettingPalette& settings = OpenSettings(frame);
  settings.Display().MapColourCombo().UserChoose(other);
  ASSERT_EQ(app_->Settings().Registry().Values().layerIndex, other);
  frame.RunToolButton(kPrintButtonAction, 5);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(links_.Tools().PrintWindow(), panel);  // the same panel, never closed
  ASSERT_TRUE(panel->IsWindowVisible());
  EXPECT_EQ(panel->ColourCombo().GetCurSel(), other);
}

// The traffic button's menu leads to the traffic display settings too: its
// third item, clicked, opens the dialog "渋滞情報表示設定".
TEST_F(ProgramSettingsTest, TheTrafficMenuOpensTheDisplaySettings) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  const tagSSKINBUTTON* traffic = frame.FindToolButton(kTrafficButtonAction);
  ASSERT_NE(traffic, nullptr);
  const LPARAM at = MakeLParam(traffic->x + traffic->width / 2, traffic->y + traffic->height / 2);
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  frame.SendMessage(WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
  CPopupMenuDlg* menu = frame.TimeMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsWindowVisible());
  CPopupMenuList* list = menu->GetList();
  ASSERT_EQ(list->GetCount(), 3);
  const LPARAM third = MakeLParam(10, 2 * list->GetItemHeight() + 2);
  list->SendMessage(WM_MOUSEMOVE, 0, third);
  list->SendMessage(WM_LBUTTONUP, 0, third);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return links_.Traffic().DispDialog() != nullptr && links_.Traffic().DispDialog()->IsWindowVisible(); },
      60000));
  EXPECT_EQ(links_.Traffic().DispDialog()->GetWindowText(), "渋滞情報表示設定"_sj);
}

// The traffic button's menu by the keyboard, keys typed where the keyboard
// really is: the menu takes them, Down and Up move its selection and Enter
// runs the selected item.
TEST_F(ProgramSettingsTest, TheTrafficMenuAnswersTheKeys) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  const tagSSKINBUTTON* traffic = frame.FindToolButton(kTrafficButtonAction);
  ASSERT_NE(traffic, nullptr);
  const auto open = [&]() -> CPopupMenuDlg* {
    const LPARAM at = MakeLParam(traffic->x + traffic->width / 2, traffic->y + traffic->height / 2);
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    frame.SendMessage(WM_LBUTTONUP, 0, at);
    plat::Application::ProcessPendingEvents();
    CPopupMenuDlg* menu = frame.TimeMenu();
    if (menu == nullptr || !menu->IsWindowVisible()) return nullptr;
    QWidget* list = plat::WidgetOf(menu->GetList()->Handle());
    if (!plat::Application::ProcessEventsUntil([&] { return QApplication::focusWidget() == list; }, 60000)) return nullptr;
    return menu;
  };
  const auto press = [](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    plat::Application::ProcessPendingEvents();
  };

  CPopupMenuDlg* menu = open();
  ASSERT_NE(menu, nullptr) << "the menu did not take the keyboard";
  // Escape closes the menu; the button's next press shows it again.
  press(Qt::Key_Escape);
  EXPECT_FALSE(menu->IsWindowVisible());
  const LPARAM at = MakeLParam(traffic->x + traffic->width / 2, traffic->y + traffic->height / 2);
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  frame.SendMessage(WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(menu->IsWindowVisible()) << "the button's press after Escape showed no menu";
  press(Qt::Key_Escape);
  ASSERT_EQ(open(), menu) << "the menu did not take the keyboard again";
  CPopupMenuList* list = menu->GetList();
  const std::vector<std::pair<Qt::Key, int>> steps = {
      {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Down, 2}};
  for (const auto& [key, selected] : steps) {
    press(key);
    EXPECT_EQ(list->GetCurSel(), selected);
  }
  press(Qt::Key_Return);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return links_.Traffic().DispDialog() != nullptr && links_.Traffic().DispDialog()->IsWindowVisible(); },
      60000));
  EXPECT_FALSE(menu->IsWindowVisible());
}

}  // namespace
}  // namespace frametest
