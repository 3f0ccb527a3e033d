// The program as it runs, joined by its own links: the radar page's group
// mark drawn from the program's role pictures, the frame's hovered buttons
// reset by a move over the browser palette, and the search palette's tabs
// (the map centre on the latitude/longitude page, the nearby genre tree
// repainted with them), and the trees' check marks from the program's
// small image list, reloaded genre icons after a package update; the
// install's ini addresses, written without a scheme, opened as http ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/radar_page.h"
#include "app/data/program_canvas.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/frame/browser_palette.h"
#include "app/search/latlon_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/page_controls.h"
#include "app/search/search_palette.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/menus/popup_menu_list.h"
#include "app/ui/controls/small_images.h"
#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/controls/control.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kButtonNormal = 0, kButtonHover = 1;

tagSGROUPDATA RadarGroup(const char* gid, char role, int status) {
  tagSGROUPDATA g{};
  std::strncpy(g.gid, gid, sizeof g.gid - 1);
  std::strncpy(g.grnm, gid, sizeof g.grnm - 1);
  g.ulank = role;
  g.ustat = status;
  return g;
}

// The floating windows that have no place of their own yet (nothing saved:
// the registry's defaults) open at their default offset from the map's
// top-left corner, clear of the main window's caption and tool bar: the
// group window, which stands where the column would, from the map as it
// is; the icon window, the traffic time dialog and, at the first start, the
// one-click bar (PelmaroNavi.ini ToolBar=120) from the map as it lies
// beside the palette column, though they open while it is hidden: none
// covers the register panel's fields or a palette's tabs.
TEST_F(ProgramTest, FloatingWindowsWithoutAPlaceOpenOverTheMap) {
  {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key && key->SetDword("GroupBoxDlgPos", 0) && key->SetDword("FirstBoot", 1));
  }
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  const RECT map = plat::ctl::GetWindowRect(view.Vistrel().GetSafeHwnd());
  const RECT main = frame.WindowRect();
  ASSERT_GT(map.top, main.top + 40) << "the caption and tool bar lie above the map";
  ASSERT_FALSE(view.IsCmdWindowShown());
  auto expectAt = [](const plat::ctl::Control* w, POINT at, const char* what) {
    ASSERT_NE(w, nullptr) << what;
    EXPECT_EQ(w->WindowRect().left, at.x) << what;
    EXPECT_EQ(w->WindowRect().top, at.y) << what;
  };
  links_.Traffic().OpenVicsTimeDlg();
  frame.RunToolButton(31, 5);  // 登録: the register panel in the column, the icon window beside it
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(view.IsCmdWindowShown());
  const RECT column = view.CmdWindow().GetWindowRect();
  const RECT beside = plat::ctl::GetWindowRect(view.Vistrel().GetSafeHwnd());
  ASSERT_GT(beside.left, column.right);
  const POINT corner{beside.left, beside.top};
  expectAt(links_.Regist().IconDialog(), corner, "icon window");
  expectAt(links_.Traffic().TimeDialog(), corner, "traffic time dialog");
  expectAt(frame.OneClickBar(), POINT{beside.left + 120, beside.top}, "one-click bar");
  frame.RunToolButton(31, 0);
  plat::Application::ProcessPendingEvents();
  links_.OpenGroupWindow();
  expectAt(links_.GroupLinks().Window(), POINT{map.left, map.top}, "group window");
}

// The chosen group's mark, at the place of the page's hidden control 1803:
// the owner's mark (orange) for a group the user owns, the member's (blue)
// for one he takes part in, none for one he is only invited to.
TEST_F(ProgramTest, TheRadarPaintsTheChosenGroupsMark) {
  Start(false);
  links_.OpenGroupWindow();
  CGroupDlg* window = links_.GroupLinks().Window();
  ASSERT_NE(window, nullptr);
  CGroupRadar& radar = window->Radar();
  auto* page = dynamic_cast<CRadarPage*>(radar.Page());
  ASSERT_NE(page, nullptr);
  const tagSGROUPDATA groups[] = {RadarGroup("G1", 'A', 30), RadarGroup("G2", 'U', 30), RadarGroup("G3", 'U', 10)};
  radar.ClearChoice();
  for (const tagSGROUPDATA& g : groups) radar.AddChoice(g);
  const plat::ctl::Control* place = page->GetDlgItemControl(radar_ids::kMarkPlace);
  ASSERT_NE(place, nullptr);
  const RECT r = place->WindowRect();
  const POINT mark = page->ScreenToClient(POINT{r.left, r.top});
  const struct {
    int choice;
    COLORREF colour;
    bool drawn;
  } cases[] = {{0, RGB(230, 120, 30), true}, {1, RGB(40, 140, 220), true}, {2, RGB(40, 140, 220), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    radar.SelectChoice(c.choice);
    radar.RepaintMark();
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(page->Handle(), &image));
    ASSERT_GT(image.width, mark.x + 24);
    const COLORREF pixel = image.Pixel(mark.x + 24, mark.y + 8);
    if (c.drawn) EXPECT_EQ(pixel, c.colour);
    else EXPECT_TRUE(pixel != RGB(230, 120, 30) && pixel != RGB(40, 140, 220));
  }
}

// A skin button of the frame shown hovered goes back to normal when the
// mouse moves on over the browser palette's page (the frame hears of no
// move there).
TEST_F(ProgramTest, AMoveOverTheBrowserPaletteEndsTheFramesHover) {
  CMainFrame& frame = Start(false);
  CBrowserPalette* palette = links_.Browser().Palette(frame);
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(palette->View(), nullptr);
  tagSSKINBUTTON* hovered = nullptr;
  for (const auto& button : app_->Skin().buttons)
    if (button->state == kButtonNormal && hovered == nullptr) hovered = button.get();
  ASSERT_NE(hovered, nullptr);
  for (HWND over : {palette->View()->Handle(), palette->Handle()}) {
    hovered->state = kButtonHover;
    plat::ctl::MSG move{over, WM_MOUSEMOVE, 0, MakeLParam(5, 5)};
    if (over == palette->Handle()) palette->SendMessage(WM_MOUSEMOVE, 0, move.lParam);
    else plat::ctl::PreTranslate(move);
    EXPECT_EQ(hovered->state, kButtonNormal) << (over == palette->Handle() ? "palette" : "page");
  }
}

// Choosing the latitude/longitude tab fills its boxes with the map's centre
// as it is then, not as it was when the palette opened; and the palette's
// tabs repaint the nearby page's genre tree.
TEST_F(ProgramTest, TheLatitudeLongitudeTabTakesTheMapCentre) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(1, 0);
  CSearchPalette* palette = links_.Search().Palette();
  ASSERT_NE(palette, nullptr);
  CLatLonSearchPage* page = palette->LatLonPage();
  ASSERT_NE(page, nullptr);
  CVistrel& map = frame.MapView().Vistrel();
  const long lon = map.GetLongitude() + 123456, lat = map.GetLatitude() - 65432;
  map.UpdateMap(lon, lat, map.GetScale(), 0.0);
  ASSERT_EQ(map.GetLongitude(), lon);
  const auto before = page->GetView().fields;
  palette->SelectTab(kPageLatLon);
  NMHDR selected{palette->Tabs().Handle(), static_cast<UINT_PTR>(palette_ids::kTabCtrl), TCN_SELCHANGE};
  palette->SendMessage(WM_NOTIFY, palette_ids::kTabCtrl, reinterpret_cast<LPARAM>(&selected));
  const auto shown = page->GetView().fields;
  EXPECT_NE(shown, before);
  page->SetLonLat(lon, lat);
  EXPECT_EQ(shown, page->GetView().fields);

  ASSERT_NE(palette->NearPage(), nullptr);
  EXPECT_EQ(palette->Tabs().repaintPartner, 1);
  ASSERT_TRUE(palette->Tabs().partner);
  EXPECT_EQ(palette->Tabs().partner(), &palette->NearPage()->GenreTreeControl());
}

// The trees' check marks come from the program's own bitmap 159, its mid
// grey shown as the trees' window colour: a program whose ticked cell holds
// a red square shows that square in the state images of the search pages'
// trees (cells from 0) and of the favourites palette's (state image 1).
TEST_F(ProgramTest, TheTreesCheckMarksComeFromTheProgramsBitmap) {
  pndata::Canvas checks(4 * kSmallImageSize, kSmallImageSize, kSmallImageTransparent);
  DrawSmallImageCells(checks.dc(), kSmallImageTransparent);
  checks.Fill(RECT{kSmallImageSize + 5, 5, kSmallImageSize + 11, 11}, RGB(200, 0, 0));
  std::string error;
  ASSERT_TRUE(pndata::WriteCanvasBitmap(sandbox_->Path("Bin"), kSmallImageBitmap, "CheckMarks.bmp", checks, &error))
      << error;
  Start(false);
  const auto pixel = [](const plat::draw::Bitmap& strip, int x, int y) {
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    dc->SelectBitmap(strip);
    const COLORREF c = dc->GetPixel(x, y);
    dc->SelectBitmap(plat::draw::Bitmap());
    return c;
  };
  EXPECT_EQ(pixel(searchpage::CheckBoxStrip(), kSmallImageSize + 8, 8), RGB(200, 0, 0));
  EXPECT_EQ(pixel(MyBoxStateImages(), 8, 8), RGB(200, 0, 0));
  EXPECT_EQ(pixel(MyBoxStateImages(), 0, 0), plat::ctl::GetSysColor(COLOR_WINDOW));
}

// A package update that brought new genre icons: the program reads its
// icon set again, so the lists draw the new icons (code 1101 is gone from
// the new set) and the icon window's kind choice lists the new genres.
TEST_F(ProgramTest, APackageUpdateReloadsTheGenreIconsAndTheIconWindowsKinds) {
  CMainFrame& frame = Start(false);
  links_.CreateIconDialog();
  CIconSelectDlg* icons = links_.Regist().IconDialog();
  ASSERT_NE(icons, nullptr);
  plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(40, 40);
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(bitmap);
  ASSERT_EQ(GetIconPainter().DrawIcon(dc.get(), 20, 20, 1101, 1.0, 1.0), 1);
  ASSERT_EQ(icons->KindCombo().GetLBText(1), "グループ"_sj);

  std::string index = vistrel::tools::GenreIconIndex();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Icon2=1,1101", "Icon2=1,1199"},
                                 {"グループ"_sj, "メンバー"_sj}})
    index.replace(index.find(from), from.size(), to);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(sandbox_->Path("Bin"), "Image/GenreIconInfo.ini"), index));
  frame.ApplyEnvUpdate(false, false, true, false);
  EXPECT_EQ(GetIconPainter().DrawIcon(dc.get(), 20, 20, 1101, 1.0, 1.0), 0);
  EXPECT_EQ(GetIconPainter().DrawIcon(dc.get(), 20, 20, 1199, 1.0, 1.0), 1);
  EXPECT_EQ(icons->KindCombo().GetLBText(1), "メンバー"_sj);
}

// The install's ini writes its addresses without a scheme: each opens as
// an http address. With no start page of its own in the registry, the
// ini's is taken and opened at an online start; the help menu's online
// help opens the ini's address.
TEST_F(ProgramTest, TheInisAddressesOpenAsHttpAddresses) {
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetString("StartURL", ""));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  const auto opened = [&](const std::string& url) {
    const std::vector<std::string>& urls = opener_.Urls();
    return std::find(urls.begin(), urls.end(), url) != urls.end();
  };
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return opened("http://start.ini.example/top"); }, 60000))
      << testing::PrintToString(opener_.Urls()) << testing::PrintToString(ShownTexts());

  ClickFrameButton(frame, 5);
  CPopupMenuDlg* menu = frame.HelpMenu();
  ASSERT_TRUE(menu != nullptr && menu->IsWindowVisible());
  CPopupMenuList& list = *menu->GetList();
  const int height = list.TotalHeight() / list.GetCount();
  const LPARAM at = MakeLParam(10, height + height / 2);  // item 1: the online help
  list.SendMessage(WM_MOUSEMOVE, 0, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(opened("http://help.ini.example/online")) << testing::PrintToString(opener_.Urls());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace frametest
