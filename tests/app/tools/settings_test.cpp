// The settings palette's pages and the cache settings dialog over the real
// map control, with the program's side recorded by a host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "app/frame/vistrel.h"
#include "app/search/dlp_history.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/component/registration.h"
#include "platform/controls/control_messages.h"
#include "platform/fs/drive_kind.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/service/map_data_service.h"
#include "tests/service/test_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using namespace setting_ids;
namespace df = display_flags;

namespace {

// Works the settings pages and the cache dialog by pressing boxes, choosing combo items and
// sending WM_COMMAND, then checks what reached the map control, the registry, the disk and the
// host's records. The fixture builds a sandboxed world, a skin, a parent window and an offline map
// for each test, and gives the map to the host last, so pages and dialogs are made only in test
// bodies. A page is driven directly through its window, while a modal dialog is driven from a
// responder that acts during DoModal and is taken away afterwards. The two SettingRules tests need
// no fixture and check size, text and mount-table rules on plain values.
constexpr int32_t kCentreLon = pntest::kWorldCentreLon, kCentreLat = pntest::kWorldCentreLat;

// Answers each request of the pages and the dialog from a field the test sets beforehand, or
// records it for the test to read afterwards. Calls that no test here looks at have empty bodies
// or fixed answers.
struct SettingsHost : CSettingHost {
  // Not owned: it points at the fixture's map_ and stays null until the end of SetUp. Map()
  // dereferences it unchecked, so nothing may use the host's map before then.
  CVistrel* map = nullptr;
  CSettingInfo settings;
  CDLPHistory history;
  // Texts in the order shown. Tests compare the whole vector, so a second, unexpected box fails
  // them as surely as a wrong text.
  std::vector<std::string> messages;
  std::vector<std::string> skinsLoaded;
  int answer = IDOK;
  // The result of ChangeSkin. The name is recorded either way, so skinsLoaded counts attempts, not
  // successes.
  bool skinLoads = true;
  int dragMode = 0;
  // browsed is the test's input to BrowseFolder; the other two hold the last folder passed to
  // SetSavedRouteFolder and SavePhoneHistory.
  std::string browsed, savedRoutes, historyFolder;
  int contentsSaved = 0, redraws = 0, closes = 0;

  CVistrel& Map() override { return *map; }
  CRegistryInfo& Registry() override { return settings.Registry(); }
  int ShowMessageBox(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  int BrowseFolder(const std::string&, plat::ctl::Control*, std::string* chosen) override {
    *chosen = browsed;
    // An empty browsed plays the user cancelling the folder box, so a test that wants a folder
    // chosen must set it first.
    return browsed.empty() ? IDCANCEL : IDOK;
  }
  void SetSavedRouteFolder(const std::string& folder) override { savedRoutes = folder; }
  void SaveLocalContents() override { ++contentsSaved; }
  void SavePhoneHistory(const std::string& folder) override { historyFolder = folder; }
  CSettingInfo& Settings() override { return settings; }
  void RedrawMainWindow() override { ++redraws; }
  void SelectLayer(int) override {}
  int DragMode() override { return dragMode; }
  void SetDragMode(int mode) override { dragMode = mode; }
  bool HasOneClickBar() override { return false; }
  void ShowOneClickBar(bool) override {}
  bool ChangeSkin(const std::string& name) override {
    skinsLoaded.push_back(name);
    return skinLoads;
  }
  void CloseSettings() override { ++closes; }
  // Keeps the scale in force and changes only the centre, which lets the home position test
  // compare longitude and latitude alone.
  void MoveMap(int lon, int lat) override { map->UpdateMap(lon, lat, map->GetScale(), 0.0); }
  CDLPHistory& PhoneHistory() override { return history; }
  std::string PhoneHistoryUser() override { return "user1"; }
  void Relogin() override {}
  HWND MainWindow() override { return 0; }
};

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked first, since every later step works inside this world. A fatal failure in SetUp
    // skips the test body, but TearDown still runs.
    ASSERT_TRUE(world_.ok());
    // Makes the program's key exist from the start, with no values written here, so a test can
    // open it and tell a value that was saved from one that was not.
    ASSERT_TRUE(plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey).has_value());
    // The map control is a registered component, so its registration has to come before
    // map_.Create.
    const auto reg = plat::component::RegisterServer(PN_VISTREL_PATH, plat::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.ok()) << reg.message;
    SetAppSkin(&skin_);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 400, 600}, 0));
    ASSERT_TRUE(map_.Create("map", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 600}, parent_.Handle(), 1))
        << map_.LastCreateMessage();
    ASSERT_EQ(map_.Initalize(), 0);
    // Points the map at the sandbox's cache. Tests that compare with world_.cache() or clear files
    // below it depend on this.
    map_.SetCacheDir(world_.cache());
    // Offline by default; the one test that needs the service goes online itself.
    map_.SetNetMode(0);
    map_.UpdateMap(kCentreLon, kCentreLat, 10000.0, 0.0);
    host_.map = &map_;
  }
  void TearDown() override {
    // The map is a child window of parent_, so it goes first, while its parent still exists.
    map_.Destroy();
    parent_.Destroy();
    // skin_ dies with the fixture, so the program-wide pointer to it must be dropped before that.
    SetAppSkin(nullptr);
  }
  static void Click(plat::ctl::Control& page, int id) {
    // Packs the control's id in the low word and BN_CLICKED in the high word, the form in which a
    // button reports a click to its parent. The button's own check state is not touched.
    page.SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), 0);
  }
  static void Toggle(CDisplaySettingPage& page, int id) {
    plat::ctl::Button& box = page.Check(id);
    // The box is flipped before the click is sent, as an automatic check box does, so that the
    // page's handler finds the new state.
    box.SetCheck(box.GetCheck() == 1 ? 0 : 1);
    Click(page, id);
  }
  // The cache dialog's キャッシュクリア pressed, then ｷｬﾝｾﾙ.
  void ClearAndCancel() {
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      static_cast<CCacheSettingDlg&>(d).ClearCache();
      // The answer for a dialog that is still open when the responder returns. An OK the dialog
      // has accepted outweighs it: the tests that move the cache also return IDCANCEL here, yet
      // DoModal gives IDOK.
      return IDCANCEL;
    });
    {
      CCacheSettingDlg dialog(parent_.Handle(), host_);
      dialog.DoModal();
    }
    plat::dlg::SetModalDialogResponder({});
  }
  // Puts a file below the cache folder, making its parent folders, and returns the full path. It
  // uses EXPECT because ASSERT can only be used in a function returning void.
  std::string Write(const std::string& relative, const std::string& text = "x") {
    const std::string path = plat::fs::Join(world_.cache(), relative);
    EXPECT_TRUE(plat::fs::MakeDirectories(std::string(plat::fs::DirName(path)), 0700));
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, text, 0600));
    return path;
  }

  // Declared first and so destroyed last: the windows, the map and the host are gone before the
  // sandbox they use.
  enginetest::WorldSandbox world_;
  CSkinData skin_;
  plat::Window parent_;
  CVistrel map_;
  SettingsHost host_;
};

TEST(SettingRules, SizesFoldersCoordinatesAndTheNewsItem) {
  const struct {
    long long bytes;
    // The size shown is whole megabytes held between 10 and 50. 0x3200000 bytes is exactly 50 MB;
    // 9 MB and 0 are raised to 10; 51 MB is lowered to 50, and one byte less than 51 MB gives 50
    // as well.
    int mb;
  } sizes[] = {{0x3200000, 50}, {9LL << 20, 10}, {51LL << 20, 50}, {30LL << 20, 30}, {(51LL << 20) - 1, 50}, {0, 10}};
  for (const auto& s : sizes) EXPECT_EQ(CacheMegabytesShown(s.bytes), s.mb) << s.bytes;
  EXPECT_EQ(SavedRouteFolder("/c/cache/"), "/c/cache/RouteResult/SaveData");
  // With or without a closing slash, the cache folder gives the same result, with a single slash
  // at the join.
  EXPECT_EQ(SavedRouteFolder("/c/cache"), "/c/cache/RouteResult/SaveData");
  const std::string network = "ネットワークドライブを設定することはできません。"_sj;
  EXPECT_EQ(RefusedCacheFolder("//server/share"), network);
  // A path with no root is refused with the same words as a network share.
  EXPECT_EQ(RefusedCacheFolder("cache"), network);
  // The value is in thousandths of a second of arc. 503500000 less 139 × 3600000 leaves 3100000;
  // less 51 × 60000 leaves 40000, which is 40 seconds.
  EXPECT_EQ(HomeCoordinateText(503500000), "139' 51\" 40");
  // Only the first comma splits, so later commas stay in the second part; without a comma the
  // second part is empty.
  EXPECT_EQ(SplitNewsItem("A,B,C"), (std::pair<std::string, std::string>{"A", "B,C"}));
  EXPECT_EQ(SplitNewsItem("A"), (std::pair<std::string, std::string>{"A", ""}));
}

TEST(SettingRules, DriveKindFromTheMountTable) {
  // Lines in the layout of /proc/mounts: device, mount point, type, options. That format writes a
  // space in a path as \040, so the reader has to decode it before comparing.
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "//host/share /mnt/smb cifs rw 0 0\n"
      "/dev/sr0 /media/cd iso9660 ro 0 0\n"
      "/dev/sdb1 /media/stick vfat rw 0 0\n"
      "/dev/sda2 /mnt/space\\040disk ext4 rw 0 0\n";
  // Stands in for asking the system whether a device is removable. The stick's vfat type alone
  // would not tell, so the answer depends on the device name passed here.
  auto removable = [](std::string_view device) { return device == "/dev/sdb1"; };
  const struct {
    const char* path;
    plat::fs::DriveKind kind;
  } cases[] = {
      {"/home/u/cache", plat::fs::DriveKind::Fixed},     {"/mnt/nfs/x", plat::fs::DriveKind::Remote},
      {"/mnt/nfsx/y", plat::fs::DriveKind::Fixed},       {"/mnt/smb", plat::fs::DriveKind::Remote},
      {"/media/cd/data", plat::fs::DriveKind::CdRom},    {"/media/stick/c", plat::fs::DriveKind::Removable},
      {"/mnt/space disk/c", plat::fs::DriveKind::Fixed}, {"relative", plat::fs::DriveKind::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::fs::DriveKindInMountTable(c.path, table, removable), c.kind) << c.path;
}

TEST_F(Settings, DisplayPageActsOnTheControlAndReportsTitlesOnlyWithTheirIcons) {
  // Favourites have both the icon and the title bit, while imports have the title bit without its
  // icon bit. The second pair shows that a title box follows its icon box and not its own bit
  // alone.
  map_.SetExecMode(df::kCentreMark | df::kFavouriteIcons | df::kFavouriteTitles | df::kImportTitles);
  CDisplaySettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(page.Check(kCentreMark).GetCheck(), 1);
  EXPECT_EQ(page.Check(kBarScale).GetCheck(), 0);
  EXPECT_TRUE(page.Check(kFavouriteTitles).IsEnabled());
  EXPECT_FALSE(page.Check(kImportTitles).IsEnabled());  // its icon box is off
  EXPECT_EQ(page.Check(kImportTitles).GetCheck(), 0);

  Toggle(page, kBarScale);
  EXPECT_EQ(map_.GetExecMode() & df::kBarScale, df::kBarScale);
  Toggle(page, kFavouriteIcons);  // off: its title box is disabled, the title bit stays
  EXPECT_FALSE(page.Check(kFavouriteTitles).IsEnabled());
  EXPECT_EQ(map_.GetExecMode() & (df::kFavouriteIcons | df::kFavouriteTitles), df::kFavouriteTitles);
  // The page's own report differs from the control here: the control still holds the title bit,
  // but GetDisplayFlags leaves a title out while its icons are off.
  EXPECT_EQ(page.GetDisplayFlags() & (df::kFavouriteIcons | df::kFavouriteTitles), 0);

  Toggle(page, kCopyResults);  // both the control and the kept SettingFlag
  EXPECT_NE(map_.GetExecMode() & df::kCopyResults, 0);
  EXPECT_NE(host_.settings.Registry().Values().settingFlag & df::kCopyResults, 0);
  // Three boxes were toggled, each asking for a redraw. It is a lower bound, so extra redraws are
  // allowed.
  EXPECT_GE(host_.redraws, 3);

  // The drag choice is set outright and not flipped, so Toggle is not used; the click then makes
  // the page pass the mode to the host.
  page.Check(kDragGrab).SetCheck(1);
  Click(page, kDragGrab);
  EXPECT_EQ(host_.dragMode, 1);
}

TEST_F(Settings, SkinIsAppliedOnlyWhenItChangesAndAFailedLoadIsReported) {
  host_.settings.SetSkinName("Blue");
  CDisplaySettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  // Drops whatever Create listed, so that index 0 is Blue and index 1 is Green whichever skins are
  // installed.
  page.SkinCombo().ResetContent();
  page.SkinCombo().AddString("Blue");
  page.SkinCombo().AddString("Green");
  page.SkinCombo().SetCurSel(0);
  page.ApplySkin();
  // Blue is already the stored name, so ApplySkin returns without asking the host to load
  // anything.
  EXPECT_TRUE(host_.skinsLoaded.empty());

  page.SkinCombo().SetCurSel(1);
  host_.skinLoads = false;
  page.ApplySkin();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"スキンファイルが正常にロードできませんでした。"_sj});
  // The name is stored only after a successful load, so a failed one leaves Blue in force and the
  // box is put back to it.
  EXPECT_EQ(host_.settings.GetSkinName(), "Blue");
  EXPECT_EQ(page.SkinCombo().GetCurSel(), 0) << "the box names the skin in use again";

  host_.skinLoads = true;
  page.SkinCombo().SetCurSel(1);
  page.ApplySkin();
  EXPECT_EQ(host_.settings.GetSkinName(), "Green");
  // The refused attempt and the successful one, both for Green; choosing Blue added none.
  EXPECT_EQ(host_.skinsLoaded.size(), 2u);
}

TEST_F(Settings, OptionalItemsMoveTheControlsBelowOnce) {
  CDisplaySettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  auto top = [&](int id) {
    const RECT r = plat::ctl::GetWindowRect(page.GetDlgItem(id));
    // Page coordinates, so the result does not depend on where the page's window lies.
    return page.ScreenToClient(POINT{r.left, r.top}).y;
  };
  const int before = top(kFavouriteIcons);
  EXPECT_TRUE(page.ShowOptionalItem(1, 0));
  const int hidden = top(kFavouriteIcons);
  EXPECT_LT(hidden, before);
  EXPECT_FALSE(page.Check(kOneClick).IsEnabled());
  // The return value says whether anything changed. Hiding an item already hidden must not move
  // the controls up a second time, or showing it once would not bring them back.
  EXPECT_FALSE(page.ShowOptionalItem(1, 0));
  EXPECT_TRUE(page.ShowOptionalItem(1, 1));
  EXPECT_FALSE(page.ShowOptionalItem(1, 1));
  EXPECT_EQ(top(kFavouriteIcons), before);
}

// Hiding an optional item and showing it again (a skin without the
// one-click bar, then one with it) puts every control back where it was:
// the frames round the icon boxes too, which lie just below the item.
TEST_F(Settings, HidingAndShowingAnOptionalItemRestoresTheLayout) {
  CDisplaySettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  auto layout = [&] {
    std::vector<std::pair<int, RECT>> rects;
    // Takes every child of the page, not just those with known ids, so a frame or label left
    // behind by a move is noticed too.
    for (HWND child : plat::ctl::ChildControls(page)) {
      const RECT r = plat::ctl::GetWindowRect(child);
      const POINT a = page.ScreenToClient(POINT{r.left, r.top}), b = page.ScreenToClient(POINT{r.right, r.bottom});
      rects.emplace_back(plat::ctl::ControlFromHandle(child)->GetDlgCtrlID(), RECT{a.x, a.y, b.x, b.y});
    }
    return rects;
  };
  const auto shown = layout();
  // Each item is hidden and shown in turn and compared with the first layout, so an offset left by
  // item 1 would also show up under item 2.
  for (const int item : {1, 2}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(page.ShowOptionalItem(item, 0));
    ASSERT_TRUE(page.ShowOptionalItem(item, 1));
    const auto again = layout();
    ASSERT_EQ(shown.size(), again.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const RECT& a = shown[i].second;
      const RECT& b = again[i].second;
      EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
          << "control " << shown[i].first << " at " << a.top << "-" << a.bottom << ", now " << b.top << "-" << b.bottom;
    }
  }
}

TEST_F(Settings, HomePositionIsStoredAndVisitedThereAndBack) {
  CGeneralSettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  EXPECT_FALSE(page.Button(kGoHome).IsEnabled());  // no home stored
  EXPECT_EQ(page.LabelText(kHomeLon), "経度： -' -\" -"_sj);

  // Moves off the starting centre in both directions, so that the stored home cannot be confused
  // with the place the map began at.
  map_.UpdateMap(kCentreLon + 20000, kCentreLat - 10000, 10000.0, 0.0);
  page.StoreHome();
  EXPECT_TRUE(page.Button(kGoHome).IsEnabled());
  EXPECT_EQ(host_.settings.Registry().Values().homeLon, kCentreLon + 20000);
  EXPECT_EQ(page.LabelText(kHomeLon), "経度："_sj + HomeCoordinateText(kCentreLon + 20000));

  map_.UpdateMap(kCentreLon, kCentreLat, 10000.0, 0.0);
  // One button serves both ways. The first press remembers the current centre and goes home, and
  // the label changes to offer the return; the second press goes back there and restores the
  // label.
  page.GoHomeOrBack();
  EXPECT_EQ(map_.GetLongitude(), kCentreLon + 20000);
  EXPECT_EQ(page.Button(kGoHome).GetWindowText(), "元に戻る"_sj);
  page.GoHomeOrBack();
  EXPECT_EQ(map_.GetLongitude(), kCentreLon);
  EXPECT_EQ(map_.GetLatitude(), kCentreLat);
  EXPECT_EQ(page.Button(kGoHome).GetWindowText(), "ﾎｰﾑﾎﾟｼﾞｼｮﾝへ"_sj);
}

// Choosing a display switch timing writes its band at once and no other
// setting (the flags wait for the close).
TEST_F(Settings, TheSwitchTimingWritesItsBandAlone) {
  CGeneralSettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  page.BandCombo().AddString("A");
  page.BandCombo().AddString("B");
  // The second band's scale table, as the install has it.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::ProgramFile("Scale01.inf"),
                                        "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n", 0600));
  // Acts as the user's choice, which the page answers by applying the band. Index 1 reads
  // Scale01.inf, so that file has to be written first.
  page.BandCombo().UserChoose(1);
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key.has_value());
  std::uint32_t band = 0, value = 0;
  EXPECT_TRUE(key->QueryDword("BandIndex", band));
  EXPECT_EQ(band, 1u);
  // SetUp made the key without values, so finding either of these would mean that choosing a band
  // had saved the other settings too.
  EXPECT_FALSE(key->QueryDword("SettingFlag", value));
  EXPECT_FALSE(key->QueryDword("LayerIndex", value));
}

// A band whose scale table cannot be read is told; the band in force stays
// chosen and nothing is saved.
TEST_F(Settings, ABandWithoutItsScaleTableIsToldAndNotChosen) {
  CGeneralSettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  page.BandCombo().ResetContent();
  for (const char* band : {"A", "B", "C", "D", "E", "F", "G", "H"}) page.BandCombo().AddString(band);
  page.BandCombo().SetCurSel(0);
  page.BandCombo().UserChoose(7);  // no Scale07.inf anywhere
  // The message names the very file that index 7 leads to, and it is the only one shown.
  EXPECT_EQ(host_.messages,
            std::vector<std::string>{host_.settings.GetScaleFilePath(7) + "の読み込みに失敗しました"_sj});
  EXPECT_EQ(page.BandCombo().GetCurSel(), 0);
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  std::uint32_t band = 0;
  // Passes if the value is absent or holds another band; only a stored 7 is a failure.
  EXPECT_FALSE(key.has_value() && key->QueryDword("BandIndex", band) && band == 7u) << "the refused band was saved";
}

TEST_F(Settings, ErasingThePhoneOnTheMapKeepsItsNewestPosition) {
  host_.history.SetFolder(world_.cache().c_str());
  host_.history.AddPosition("09011112222", kCentreLon, kCentreLat, "200101010000");
  // The same phone an hour later by its time stamp, which gives it two positions to be cut down to
  // one.
  host_.history.AddPosition("09011112222", kCentreLon + 1, kCentreLat, "200101010100");
  host_.history.AddPosition("08033334444", kCentreLon, kCentreLat, "200101010000");
  CGeneralSettingPage page(parent_.Handle(), host_);
  ASSERT_TRUE(page.Create());
  // Three positions but two phones: the list has one entry for each number.
  ASSERT_EQ(page.PhoneCombo().GetCount(), 2);

  // Makes this phone the one the map is showing, which is what sets its erasure apart from that of
  // the other phone.
  map_.SetDLPTelNo("09011112222");
  for (int i = 0; i < page.PhoneCombo().GetCount(); ++i) {
    // Finds the entry by its text, so the test does not depend on the order of the list.
    if (page.PhoneCombo().GetLBText(i) == "09011112222") page.PhoneCombo().SetCurSel(i);
  }
  page.ErasePhone();
  EXPECT_EQ(host_.history.GetPositionCount("09011112222"), 1);
  for (int i = 0; i < page.PhoneCombo().GetCount(); ++i) {
    if (page.PhoneCombo().GetLBText(i) == "08033334444") page.PhoneCombo().SetCurSel(i);
  }
  page.ErasePhone();
  // A phone that is not on the map is removed altogether, and -1 marks a number the history does
  // not know, as distinct from one with a count of 0.
  EXPECT_EQ(host_.history.GetPositionCount("08033334444"), -1);
}

TEST_F(Settings, CacheDialogRefusesASizeOutOfRangeAndAppliesNothing) {
  map_.SetCacheSize(30 << 20);
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dialog = static_cast<CCacheSettingDlg&>(d);
    EXPECT_EQ(dialog.SizeEdit().GetWindowText(), "30");
    EXPECT_EQ(dialog.FolderEdit().GetWindowText(), map_.GetCacheDir());
    // One above the upper limit of 50.
    dialog.SizeEdit().SetWindowText("51");
    dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(host_.messages.empty());
    return IDCANCEL;
  });
  {
    CCacheSettingDlg dialog(parent_.Handle(), host_);
    // The refused OK left the dialog open, so the responder's IDCANCEL is the result; IDOK here
    // would mean that the size had been accepted.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  plat::dlg::SetModalDialogResponder({});
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "キャッシュサイズは 10MByte から 50MByte の間で指定してください。"_sj);
  EXPECT_EQ(map_.GetCacheSize(), 30 << 20);
  EXPECT_TRUE(host_.settings.Registry().GetCacheSize().empty() || host_.settings.Registry().GetCacheSize() != "51");
}

TEST_F(Settings, ClearingTheCacheKeepsTheUsersDataAndStaysAfterCancel) {
  const std::vector<std::string> kept = {
      Write("pelmaro_user1.dat"), Write("pelmaroBAK_user12401011200/pelmaro_user1.dat"),
      Write("RouteResult/SaveData/route1.dat"), Write("VICS/vics.dat")};
  const std::string mapData = plat::fs::Join(world_.cache(), "MapData");
  ASSERT_TRUE(plat::fs::MakeDirectories(mapData + "/14", 0700));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(mapData + "/14/frame.dat", "frame", 0600));
  ClearAndCancel();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"キャッシュを削除しました。"_sj});
  // The clear happens as soon as the button is pressed, so cancelling the dialog afterwards does
  // not bring the map data back.
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(world_.cache(), "MapData")));
  for (const std::string& path : kept) EXPECT_TRUE(plat::fs::IsFile(path)) << path;
  EXPECT_EQ(host_.contentsSaved, 0);
}

// A file that cannot be deleted while the object lives: a read-only folder
// for a user, the immutable flag for root (whom permissions do not stop).
class UndeletableFile {
 public:
  explicit UndeletableFile(std::string path) : path_(std::move(path)) {
    // Deleting a file needs write permission on its folder, not on the file, so 0500 on the folder
    // is enough for an ordinary user. The path must therefore name a file in a folder of the
    // test's own.
    if (geteuid() != 0) {
      folder_ = std::string(plat::fs::DirName(path_));
      made_ = chmod(folder_.c_str(), 0500) == 0;
      return;
    }
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return;
    int flags = 0;
    // Not every file system or container allows these flags. A failure leaves made_ false, and the
    // destructor then has nothing to undo.
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      made_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
  }
  ~UndeletableFile() {
    if (!made_) return;
    // folder_ is filled only when the folder's mode was changed, so it tells which of the two ways
    // has to be undone. The lock must be lifted before the sandbox is cleared away; a local in the
    // test body dies early enough.
    if (!folder_.empty()) {
      chmod(folder_.c_str(), 0700);
      return;
    }
    const int fd = open(path_.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // The flags are read again and only this bit is cleared, so others set on the file are kept.
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  }
  bool made() const { return made_; }

 private:
  std::string path_, folder_;
  bool made_ = false;
};

// A clear that leaves part of the cache behind says so and names what is left.
TEST_F(Settings, AClearThatLeavesAFolderSaysWhichOne) {
  const std::string mapData = plat::fs::Join(world_.cache(), "MapData");
  const std::string frame = Write("MapData/14/frame.dat", "frame");
  // A second map folder with nothing holding it, to show that the clear goes on after a failure
  // and that only the folder left behind is named.
  Write("MapData_P2/14/frame.dat", "frame");
  UndeletableFile stays(frame);
  if (!stays.made()) GTEST_SKIP() << "no file can be made undeletable here";
  ClearAndCancel();
  // The message names the top folder MapData, although the file that cannot go lies two levels
  // further down.
  EXPECT_EQ(host_.messages,
            std::vector<std::string>{"キャッシュを削除できませんでした。次のフォルダが残っています。\n"_sj + mapData});
  EXPECT_TRUE(plat::fs::IsFile(frame));
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(world_.cache(), "MapData_P2")));
}

TEST_F(Settings, ANewCacheFolderTakesTheSavedRoutesAndBackupsWithIt) {
  Write("RouteResult/SaveData/route1.dat", "route one");
  // A file in a subfolder, so that a move taking only the top level of the saved routes would
  // fail.
  Write("RouteResult/SaveData/sub/route2.dat", "route two");
  Write("pelmaroBAK_user12401011200/pelmaro_user1.dat", "backup");
  const std::string target = world_.box().root() + "/newcache";
  ASSERT_TRUE(plat::fs::MakeDirectories(target, 0700));
  host_.browsed = target;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dialog = static_cast<CCacheSettingDlg&>(d);
    dialog.ChangeFolder();
    EXPECT_EQ(dialog.FolderEdit().GetWindowText(), target);
    dialog.SizeEdit().SetWindowText("20");
    dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    return IDCANCEL;
  });
  // Kept because world_.cache() is where the data came from, while the map's own cache folder
  // changes when OK is accepted.
  const std::string old = world_.cache();
  {
    CCacheSettingDlg dialog(parent_.Handle(), host_);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  plat::dlg::SetModalDialogResponder({});
  EXPECT_TRUE(host_.messages.empty());
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(target + "/RouteResult/SaveData/sub/route2.dat", text));
  EXPECT_EQ(text, "route two");
  ASSERT_TRUE(plat::fs::ReadFile(target + "/pelmaroBAK_user12401011200/pelmaro_user1.dat", text));
  EXPECT_EQ(text, "backup");
  // The data is moved, not copied: the old folders must be gone once their contents are in the new
  // place.
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(old, "RouteResult/SaveData")));
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(old, "pelmaroBAK_user12401011200")));
  // Both sides are given a closing slash, since the map may keep one that the target lacks. The
  // registry value below is compared exactly as chosen.
  EXPECT_EQ(plat::fs::WithSlash(map_.GetCacheDir()), plat::fs::WithSlash(target));
  EXPECT_EQ(map_.GetCacheSize(), 20 << 20);
  EXPECT_EQ(host_.settings.Registry().GetCachePath(), target);
  EXPECT_EQ(host_.savedRoutes, target + "/RouteResult/SaveData");
  EXPECT_EQ(host_.contentsSaved, 1);
  EXPECT_EQ(host_.historyFolder, target);
}

// Online, a new cache folder takes the map service's list of usable maps
// before the dialog closes: while the service answers nothing is said and
// the program stays online; once it cannot be reached the program is left
// offline and the user is told so.
TEST_F(Settings, ANewCacheFolderWhoseMapListCannotBeFetchedIsTold) {
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataService maps(service);
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, "Software\\QUELMA\\XeltNet\\PC");
  ASSERT_TRUE(key);
  // The table of the local test service, written before UpdateServiceInfo so that the map's
  // requests go to this service.
  ASSERT_TRUE(key->SetBinary("ServiceInfo", maps.ServiceTableText()));
  ASSERT_EQ(map_.SetSecureRequests(0), 0);
  ASSERT_EQ(map_.UpdateServiceInfo(), 0);
  map_.SetAID("A1");
  map_.SetNetMode(1);
  ASSERT_EQ(map_.SetMapServerInfo("maps", "C1", "S1"), 0);
  ASSERT_EQ(map_.GetNetMode(), 1);
  // Moves the cache through the dialog as a user would and expects OK to be accepted. An ASSERT
  // that fails in here leaves only the lambda; the test itself goes on.
  auto moveTo = [&](const std::string& target) {
    ASSERT_TRUE(plat::fs::MakeDirectories(target, 0700));
    host_.browsed = target;
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      auto& dialog = static_cast<CCacheSettingDlg&>(d);
      dialog.ChangeFolder();
      dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
      return IDCANCEL;
    });
    {
      CCacheSettingDlg dialog(parent_.Handle(), host_);
      EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    plat::dlg::SetModalDialogResponder({});
  };
  const std::string first = world_.box().root() + "/cache1", second = world_.box().root() + "/cache2";
  moveTo(first);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(map_.GetNetMode(), 1);
  // The list was fetched into the new folder before DoModal returned.
  EXPECT_TRUE(plat::fs::IsFile(first + "/MapData_P2/Usable.dat"));
  service.Stop();
  moveTo(second);
  EXPECT_EQ(host_.messages, std::vector<std::string>{"サーバにアクセスできませんでした。"_sj});
  EXPECT_EQ(map_.GetNetMode(), 0);
  // Failing to fetch the list does not undo the move: the new folder is in force, only offline.
  EXPECT_EQ(plat::fs::WithSlash(map_.GetCacheDir()), plat::fs::WithSlash(second));
}


// A new folder inside the saved routes (the copy would walk into itself),
// or another spelling of the cache folder itself (a link to it): the first
// is refused with a message naming it and nothing is applied; the second
// moves nothing and removes nothing.
TEST_F(Settings, ANewFolderInsideTheMovedDataIsRefusedAndALinkToTheOldOneLosesNothing) {
  Write("RouteResult/SaveData/route1.dat", "route one");
  Write("pelmaroBAK_user12401011200/pelmaro_user1.dat", "backup");
  const std::string old = world_.cache();
  const std::string link = world_.box().root() + "/cachelink";
  ASSERT_EQ(symlink(plat::fs::ToNative(old).c_str(), plat::fs::ToNative(link).c_str()), 0);
  struct Case {
    std::string folder;
    bool refused;
  } cases[] = {{old + "/RouteResult/SaveData", true},
               {old + "/pelmaroBAK_user12401011200", true},
               {link + "/RouteResult/SaveData", true},
               {link, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    host_.messages.clear();
    // Each case starts from the old folder again, so an earlier result cannot influence the next.
    map_.SetCacheDir(old);
    host_.settings.Registry().SetCachePath(old);
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      auto& dialog = static_cast<CCacheSettingDlg&>(d);
      // Typed straight into the edit without ChangeFolder, so the refusal has to come from OK
      // itself.
      dialog.FolderEdit().SetWindowText(c.folder);
      dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
      return IDCANCEL;
    });
    int result = 0;
    {
      CCacheSettingDlg dialog(parent_.Handle(), host_);
      result = dialog.DoModal();
    }
    plat::dlg::SetModalDialogResponder({});
    std::string text;
    // Read for all cases. With the link, source and target are one folder, so removing the old
    // data after a copy would destroy the only one.
    EXPECT_TRUE(plat::fs::ReadFile(old + "/RouteResult/SaveData/route1.dat", text));
    EXPECT_EQ(text, "route one");
    EXPECT_TRUE(plat::fs::ReadFile(old + "/pelmaroBAK_user12401011200/pelmaro_user1.dat", text));
    // The first folder a copy into itself would create, so its absence shows that copying never
    // began.
    EXPECT_FALSE(plat::fs::Exists(old + "/RouteResult/SaveData/RouteResult"));
    if (c.refused) {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(host_.messages.size(), 1u);
      EXPECT_NE(host_.messages[0].find(c.folder), std::string::npos) << host_.messages[0];
      EXPECT_EQ(plat::fs::WithSlash(map_.GetCacheDir()), plat::fs::WithSlash(old));
      EXPECT_EQ(host_.settings.Registry().GetCachePath(), old);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(host_.messages.empty());
    }
  }
}

}  // namespace
