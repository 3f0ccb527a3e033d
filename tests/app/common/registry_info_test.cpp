/*
 * Tests how CRegistryInfo reads, corrects, keeps and writes the program's settings, using a
 * registry inside a sandbox. The settings lie under one key path in two hives, machine and user. A
 * test usually changes stored values through RegKey, calls Read() on a new CRegistryInfo and looks
 * at Values(), or calls a Save method and checks the registry directly. Values() shows what the
 * last Read() or setter left in the object, so a change made in the registry needs another Read()
 * to appear there.
 */
#include "app/common/registry_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "app/common/folder_util.h"
#include "app/common/registry_key.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

// Gives each test its own sandbox and a few helpers that reach the registry without going through
// CRegistryInfo, so that a fault in the class cannot hide itself.
class RegistryInfoTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps gtest from running the test body, so no test works on a sandbox
  // that was not set up.
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // Uses EXPECT because the ASSERT macros can only be used in functions that return void.
  static RegKey Key(Hive hive) {
    std::optional<RegKey> key = RegKey::Create(hive, kProgramRegistryKey);
    EXPECT_TRUE(key.has_value());
    return *key;
  }
  // Returns the stored bits as an int, so a caller that wants to compare a pattern with the high
  // bit set casts back to unsigned. A missing value records a failure and gives 0.
  static int StoredDword(Hive hive, const char* name) {
    std::uint32_t value = 0;
    EXPECT_TRUE(Key(hive).QueryDword(name, value)) << name;
    return static_cast<int>(value);
  }
  static bool HasValue(Hive hive, const char* name) {
    plat::reg::RegValue value;
    return Key(hive).QueryValue(name, value);
  }

  // gtest builds a new fixture object for each test, so this initialiser runs again each time and
  // a test does not start from the object another one used.
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

// Pins the whole result of one Read(). The fixture mixes stored, empty, absent and out-of-range
// values, so the expectations also show which default or correction applies to which setting.
TEST_F(RegistryInfoTest, FixtureGivesEveryValueItsSpecifiedValue) {
  CRegistryInfo info;
  ASSERT_EQ(info.Read(), 1);
  const RegistryValues& v = info.Values();
  EXPECT_EQ(v.installPath, "C:\\Program Files\\QUELMA\\XeltNet\\");  // a backslash appended
  EXPECT_EQ(v.secureFlag, 1);
  EXPECT_EQ(v.authServer, "auth.reg.example/navi");
  EXPECT_EQ(v.authSecureServer, kDefaultAuthSecureServer);  // stored empty: ignored
  EXPECT_EQ(v.envServer, "env.reg.example/navi/env");
  EXPECT_EQ(v.sysLayerVer, 600);
  EXPECT_EQ(v.sysScaleVer, 602);
  EXPECT_EQ(v.iconVer, 610);
  EXPECT_EQ(v.symbolVer, 550);
  EXPECT_EQ(v.bandIndex, 1);  // the machine value; no user value
  EXPECT_EQ(v.skinName, "Cool Black");
  EXPECT_EQ(v.searchArea, 13);
  // The expected path is computed at run time, since the folder depends on the environment the
  // test runs in.
  char userData[512];
  GetUserDataFolder(userData, sizeof userData);
  EXPECT_EQ(v.cachePath, userData);  // absent: the per-user data folder
  EXPECT_EQ(v.cacheSize, "40");
  EXPECT_EQ(v.settingFlag, 0x1e);  // derived: CenterFlag 0 and ToolBarFlag 0, then 0x18
  EXPECT_EQ(v.searchRouteFlag, 90727);
  EXPECT_EQ(v.searchRouteSpeed, 50);
  EXPECT_EQ(v.searchRouteCrossMeter, 300);
  EXPECT_EQ(v.searchRouteJCTMeter, 300);
  EXPECT_EQ(v.searchPRouteSpeed, 3);
  EXPECT_EQ(v.routeDLFlag, 6);
  EXPECT_EQ(v.routeDLDir, "/srv/地図"_sj);
  EXPECT_EQ(v.measureFlag, 7);
  EXPECT_EQ(v.measureSpeed, 30);
  EXPECT_EQ(v.layerIndex, 2);
  EXPECT_EQ(v.toolBarX, 120);
  EXPECT_EQ(v.toolBarY, 80);
  EXPECT_EQ(v.iconDlgX, 0);
  EXPECT_EQ(v.vicsDateDlgX, -1);
  EXPECT_EQ(v.vicsInfoY, -1);
  // Two signed 16-bit halves share one value: the low half 0x0010 is x = 16, the high half 0xFFFF
  // is y = -1.
  EXPECT_EQ(v.groupBoxDlgX, 16);  // 0xFFFF0010
  EXPECT_EQ(v.groupBoxDlgY, -1);
  EXPECT_EQ(v.longitude, -1);  // stored 0
  EXPECT_EQ(v.latitude, 128448000);
  EXPECT_EQ(v.homeLon, -1);  // 374,399,999 is outside the range
  EXPECT_EQ(v.homeLat, 128448000);
  EXPECT_EQ(v.homeName, "自宅"_sj);
  EXPECT_EQ(v.mapScale, 0);  // absent
  EXPECT_EQ(v.clientVersion, 614);
  EXPECT_EQ(v.maxMyBox, 200);
  EXPECT_EQ(v.maxMyFolder, 100);
  EXPECT_EQ(v.maxGroupBox, 5);
  EXPECT_EQ(v.maxGroupBoxMember, 20);
  EXPECT_EQ(v.maxGroupBoxObject, 100);
  EXPECT_EQ(v.readNewsTime, "2008-04-01-10-00-00");
  EXPECT_EQ(v.proxyUserName, "proxyuser");
  EXPECT_EQ(v.toolTip, "");
  EXPECT_EQ(v.startURL, "start.reg.example/top");
  EXPECT_EQ(v.bootupFlag, 1);
  EXPECT_EQ(v.printLayerIndex, -1);
  RECT rect{};
  ASSERT_EQ(info.GetDetailWindowRect(&rect), 1);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 200);
  EXPECT_EQ(rect.right, 740);
  EXPECT_EQ(rect.bottom, 680);
  // Both folders lie under the sandbox root although InstallPath was read as a C: path above, so
  // they are not taken from that value.
  EXPECT_EQ(info.GetProgramFolder(), sandbox_->root() + "/Bin/");
  EXPECT_EQ(info.GetInstallFolder(), sandbox_->root() + "/");
}

// Tries values on and just beyond the limits, and also stored zero and absent values. The limits
// themselves are accepted: 374400000 and 604800000 pass for HomeLon, one less or one more gives
// -1. Stored 0 and absent differ for Longitude: the first reads as -1, the second as 0.
TEST_F(RegistryInfoTest, RangeRulesAndDefaults) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> stored;
    // A pointer to member lets one loop check a different field in each row.
    int RegistryValues::*member;
    int expected;
  } cases[] = {
      {"HomeLon", 374399999u, &RegistryValues::homeLon, -1},
      {"HomeLon", 374400000u, &RegistryValues::homeLon, 374400000},
      {"HomeLon", 604800000u, &RegistryValues::homeLon, 604800000},
      {"HomeLon", 604800001u, &RegistryValues::homeLon, -1},
      {"HomeLat", 43200000u, &RegistryValues::homeLat, 43200000},
      {"HomeLat", 198000001u, &RegistryValues::homeLat, -1},
      {"HomeLat", std::nullopt, &RegistryValues::homeLat, -1},
      {"Longitude", 0u, &RegistryValues::longitude, -1},
      {"Longitude", std::nullopt, &RegistryValues::longitude, 0},
      {"MapScale", 0u, &RegistryValues::mapScale, -1},
      {"MapScale", 25000u, &RegistryValues::mapScale, 25000},
      {"PrintLayerIndex", std::nullopt, &RegistryValues::printLayerIndex, -1},
      {"HTMLDetailPosX", std::nullopt, &RegistryValues::htmlDetailPosX, kUnsetDetailPos},
  };
  for (const Case& c : cases) {
    RegKey user = Key(Hive::CurrentUser);
    // Values from earlier rows stay in the registry, which does no harm because each row sets or
    // deletes the one value it checks.
    if (c.stored) user.SetDword(c.name, *c.stored); else user.DeleteValue(c.name);
    // A new object for each row, so the result cannot be left over from the previous Read().
    CRegistryInfo info;
    info.Read();
    EXPECT_EQ(info.Values().*c.member, c.expected) << c.name << " " << (c.stored ? std::to_string(*c.stored) : "absent");
  }
}

// The rows show how the flag is built. Bit 0x1 follows CenterFlag and 0x8000 follows ToolBarFlag,
// ScaleFlag and PosFlag together give 0x6, an absent flag counts as set, and 0x18 is added. All
// absent gives 0x8000 + 0x18 + 0x6 + 0x1 = 0x801f; with ScaleFlag and PosFlag at 0 it is 0x8019.
TEST_F(RegistryInfoTest, SettingFlagIsDerivedOnlyWhenAbsent) {
  struct Case {
    std::optional<std::uint32_t> setting, center, scale, pos, toolBar;
    int expected;
  } cases[] = {
      {std::nullopt, 0u, std::nullopt, std::nullopt, 0u, 0x1e},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x801f},
      {std::nullopt, 1u, 0u, 0u, 1u, 0x8019},
      {0x4005u, 0u, 0u, 0u, 0u, 0x4005},  // a stored SettingFlag is taken as it is
  };
  // Must stay in the same order as the values array in the loop, since both are used with one
  // index.
  const char* names[] = {"SettingFlag", "CenterFlag", "ScaleFlag", "PosFlag", "ToolBarFlag"};
  for (const Case& c : cases) {
    RegKey user = Key(Hive::CurrentUser);
    const std::optional<std::uint32_t> values[] = {c.setting, c.center, c.scale, c.pos, c.toolBar};
    for (int i = 0; i < 5; ++i)
      if (values[i]) user.SetDword(names[i], *values[i]); else user.DeleteValue(names[i]);
    CRegistryInfo info;
    info.Read();
    EXPECT_EQ(info.Values().settingFlag, c.expected);
  }
}

// The result of Read() depends on the machine key and its InstallPath. A 0 does not mean that
// nothing was read: with only InstallPath gone, the other values are still filled in.
TEST_F(RegistryInfoTest, MachineKeyRules) {
  RegKey machine = Key(Hive::LocalMachine);
  machine.SetDword("SecureFlag", 2);  // only 0 or 1 are taken
  machine.DeleteValue("InstallPath");
  CRegistryInfo info;
  EXPECT_EQ(info.Read(), 0);  // InstallPath missing, but the rest is read
  // The refused 2 leaves the default -1; the fixture's own value of 1 has been overwritten.
  EXPECT_EQ(info.Values().secureFlag, -1);
  EXPECT_EQ(info.Values().iconVer, 610);
  EXPECT_EQ(info.GetProgramFolder(), sandbox_->root() + "/Bin/");

  // Now the whole machine key goes. A second object is used so that its values can only be the
  // defaults, such as 550 for sysLayerVer where the fixture stores 600.
  ASSERT_TRUE(plat::reg::DeleteKey(Hive::LocalMachine, kProgramRegistryKey));
  CRegistryInfo none;
  EXPECT_EQ(none.Read(), 0);
  EXPECT_EQ(none.Values().authServer, kDefaultAuthServer);
  EXPECT_EQ(none.Values().sysLayerVer, 550);
  EXPECT_EQ(none.Values().skinName, "");  // the user key is not read either
}

// A missing key is not the same as a key with missing values. With the key present, an absent
// cache path becomes the per-user data folder and the derived setting flag includes 0x18; without
// the key the path stays empty and the flag is 0x801f - 0x18 = 0x8007.
TEST_F(RegistryInfoTest, MissingUserKeyLeavesTheCachePathEmpty) {
  ASSERT_TRUE(plat::reg::DeleteKey(Hive::CurrentUser, kProgramRegistryKey));
  CRegistryInfo info;
  // Still 1, because a missing user key does not count as a failure.
  EXPECT_EQ(info.Read(), 1);
  EXPECT_EQ(info.Values().cachePath, "");
  EXPECT_EQ(info.Values().cacheSize, "30");
  EXPECT_EQ(info.Values().settingFlag, 0x8007);
  // The two writers report a missing key differently: the tool bar position returns false, the
  // tool tip returns true and still keeps its text in the object.
  EXPECT_FALSE(info.SaveToolBarPos(1, 2));
  EXPECT_TRUE(info.SaveToolTip("tip"));  // no key: nothing to report
  EXPECT_EQ(info.Values().toolTip, "tip");
}

// The steps share one registry and build on each other, so their order matters. New objects are
// made where a step needs to see what an earlier one stored.
TEST_F(RegistryInfoTest, WritersKeepAndWriteTheirGroup) {
  CRegistryInfo info;
  info.Read();

  // News time: only 19 characters; the later of kept and given is written.
  EXPECT_EQ(info.SaveReadNewsTime("2008-04-01-10-00-0"), 0);
  // An older time still counts as success; the later one stays. The fixed-width form, year first,
  // means that text order is also time order.
  EXPECT_EQ(info.SaveReadNewsTime("2008-03-01-00-00-00"), 1);
  EXPECT_EQ(info.Values().readNewsTime, "2008-04-01-10-00-00");
  EXPECT_EQ(info.SaveReadNewsTime("2009-01-01-00-00-00"), 1);
  std::string stored;
  Key(Hive::CurrentUser).QueryString("ReadNewsTime", stored);
  EXPECT_EQ(stored, "2009-01-01-00-00-00");

  // SettingFlag -1 is not written; the indexes are, unless -1.
  EXPECT_TRUE(info.SaveSettingFlag(-1, 3, -1));
  EXPECT_FALSE(HasValue(Hive::CurrentUser, "SettingFlag"));
  EXPECT_EQ(StoredDword(Hive::CurrentUser, "LayerIndex"), 3);
  EXPECT_EQ(info.Values().layerIndex, 3);
  // BandIndex still has no user value, so a later read keeps falling back to the machine's.
  EXPECT_FALSE(HasValue(Hive::CurrentUser, "BandIndex"));

  // Bit 0x4000 of the kept flags survives a save.
  Key(Hive::CurrentUser).SetDword("SettingFlag", 0x4000);
  // The first object was read before 0x4000 was stored and does not know the bit, so a new one has
  // to read it.
  CRegistryInfo kept;
  kept.Read();
  EXPECT_TRUE(kept.SaveSettingFlag(0x1, -1, -1));
  // The bit comes from the flags kept at Read() and is joined with the argument: 0x4000 | 0x1 =
  // 0x4001.
  EXPECT_EQ(StoredDword(Hive::CurrentUser, "SettingFlag"), 0x4001);
  EXPECT_EQ(kept.Values().settingFlag, 0x4000);  // the kept value does not change

  // The group window position packs y and x into one value.
  EXPECT_TRUE(info.SaveGroupBoxDlgPos(-2, 5));
  // x is -2, which is 0xFFFE in the low 16 bits, and y is 5 in the high 16 bits. The sign of x
  // must not spill into the upper half.
  EXPECT_EQ(static_cast<std::uint32_t>(StoredDword(Hive::CurrentUser, "GroupBoxDlgPos")), 0x0005FFFEu);
  CRegistryInfo reread;
  reread.Read();
  EXPECT_EQ(reread.Values().groupBoxDlgX, -2);
  EXPECT_EQ(reread.Values().groupBoxDlgY, 5);

  EXPECT_TRUE(info.SaveDetailWindowRect(RECT{10, 20, 110, 220}));
  RECT rect{};
  // Read() has to run again, because this object was last filled before the rectangle was saved.
  ASSERT_EQ(reread.Read(), 1);
  ASSERT_EQ(reread.GetDetailWindowRect(&rect), 1);
  EXPECT_EQ(rect.right, 110);
  EXPECT_EQ(rect.bottom, 220);
  EXPECT_EQ(reread.GetDetailWindowRect(nullptr), 0);

  // -1 is what an absent index reads as, so it is refused as a value to store.
  EXPECT_FALSE(info.SavePrintLayerIndex(-1));
  EXPECT_TRUE(info.SavePrintLayerIndex(4));
  EXPECT_EQ(StoredDword(Hive::CurrentUser, "PrintLayerIndex"), 4);
}

// The user's value, else the machine's, else 0; the map knows the modes 0
// and 1 only, and any other stored value reads as 0.
TEST_F(RegistryInfoTest, MapScrollModeFallsBackToTheMachineValue) {
  // Read() is never called here, yet each row sees its own values, so GetMapScrollMode() looks in
  // the registry on every call.
  CRegistryInfo info;
  const struct {
    int machine, user;  // -1: no value
    int read;
  } cases[] = {{2, -1, 0}, {1, -1, 1}, {1, 0, 0}, {0, 1, 1}, {0, 5, 0}, {1, -7, 0}, {-1, -1, 0}};
  // In the row {1, -7, 0} the user value is stored as 0xFFFFFFF9. The result is 0 although the
  // machine says 1: a bad user value still hides the machine's.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " " << c.user);
    for (const auto& [hive, value] : {std::pair{Hive::LocalMachine, c.machine}, std::pair{Hive::CurrentUser, c.user}}) {
      RegKey key = Key(hive);
      // Deleting first clears what the previous row wrote, so -1 really leaves the value absent.
      key.DeleteValue("MapScrollMode");
      if (value != -1) ASSERT_TRUE(key.SetDword("MapScrollMode", static_cast<std::uint32_t>(value)));
    }
    EXPECT_EQ(info.GetMapScrollMode(), c.read);
  }
  EXPECT_TRUE(info.SaveMapScrollMode(1));
  EXPECT_EQ(StoredDword(Hive::CurrentUser, "MapScrollMode"), 1);
}

// The caller sets kind before reading, and it selects which detail cut mode is looked up. The size
// is shared: the car's read finds the height that the walk saved.
TEST_F(RegistryInfoTest, RouteMapSettingRoundTripsByKind) {
  CRegistryInfo info;
  RouteMapSetting read;
  EXPECT_EQ(info.ReadRouteMapSetting(read), 0);  // nothing stored yet
  RouteMapSetting walk{1, 1, 2, 300, 400, "/home/u/routes", 0, 7};
  EXPECT_TRUE(info.SaveRouteMapSetting(walk));
  // Reset so that the fields checked next can only come from the registry; kind has to be set
  // again after it.
  read = RouteMapSetting{};
  read.kind = 1;
  EXPECT_EQ(info.ReadRouteMapSetting(read), 1);
  EXPECT_EQ(read.width, 300);
  EXPECT_EQ(read.detailCutMode, 7);
  EXPECT_EQ(read.path, "/home/u/routes");
  RouteMapSetting car;
  car.kind = 0;  // the car's detail cut mode was never written
  EXPECT_EQ(info.ReadRouteMapSetting(car), 0);
  EXPECT_EQ(car.height, 400);  // the values present are still filled in
}

TEST_F(RegistryInfoTest, SaveWritesChangedValuesAndFailsQuietlyOnAReadOnlyMachineHive) {
  // Takes write permission from the file behind the machine hive, as for a user who may not change
  // machine settings.
  ASSERT_EQ(chmod(sandbox_->Path("Registry/machine.reg").c_str(), 0444), 0);
  CRegistryInfo info;
  info.Read();
  info.SetSkinName("Simple");
  info.SetIconVer(999);
  info.SetCacheSize(25);
  // The machine write fails without stopping the user half: IconVer stays 610 while the skin name
  // and cache size below are stored.
  info.Save();
  EXPECT_EQ(StoredDword(Hive::LocalMachine, "IconVer"), 610);  // unchanged, no failure shown
  std::string text;
  Key(Hive::CurrentUser).QueryString("SkinName", text);
  EXPECT_EQ(text, "Simple");
  Key(Hive::CurrentUser).QueryString("CacheSize", text);
  // The cache size is given as a number but stored as text.
  EXPECT_EQ(text, "25");

  // Write permission has to come back before the second info.Save() below.
  ASSERT_EQ(chmod(sandbox_->Path("Registry/machine.reg").c_str(), 0644), 0);
  CRegistryInfo unchanged;
  unchanged.Read();
  unchanged.SetSkinName("Cool Black");
  unchanged.Save();  // nothing marked changed: the versions are not written
  EXPECT_FALSE(unchanged.IsChanged());
  // The object still holds 999 from before, so saving again writes the version that could not be
  // written the first time.
  info.Save();
  EXPECT_EQ(StoredDword(Hive::LocalMachine, "IconVer"), 999);
  EXPECT_EQ(info.HasMachineValue("skin701"), 1);
  EXPECT_EQ(info.HasMachineValue("skin702"), 0);
}

}  // namespace
