// The application-resource half of the program's endpoint table.
#include "app/common/map_service_table.h"

#include <gtest/gtest.h>

#include "app/common/registry_info.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

class MapServiceTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_->ok());
    registry_.Read();  // IconVer 610, SymbolVer 550, SysLayerVer 600, SysScaleVer 602, "skin701"
  }
  int LoadText(CMapServiceTable& table, std::string_view text) { return table.LoadApInfo(std::string(text).c_str(), text.size()); }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  CRegistryInfo registry_;
};

TEST_F(MapServiceTableTest, ApDatPackagesAndNewerFlags) {
  CMapServiceTable table(registry_);
  ASSERT_EQ(table.LoadApInfo(nullptr, 0), 1);
  const ApResourceInfo& ap = table.GetApInfo();
  EXPECT_EQ(ap.ap.host, "ap.test.example");
  EXPECT_EQ(ap.ap.cgi, "/cgi-bin/ap.cgi");
  EXPECT_EQ(ap.ap.version, 615u);
  EXPECT_EQ(ap.icon.host, "pkg.test.example");
  EXPECT_EQ(ap.icon.cgi, "/cgi-bin/icon.cgi");
  EXPECT_EQ(ap.icon.number, 3u);
  EXPECT_EQ(ap.icon.version, 620u);
  EXPECT_EQ(ap.iconNewer, 1);    // 610 < 620
  EXPECT_EQ(ap.symbolNewer, 0);  // 550, not below 550
  ASSERT_EQ(ap.skin.count, 2u);
  EXPECT_EQ(ap.skin.numbers, (std::vector<std::uint32_t>{0, 12}));  // version 701 is installed
  EXPECT_EQ(ap.skin.versions, (std::vector<std::uint32_t>{0, 702}));
  EXPECT_EQ(ap.skin.names, (std::vector<std::string>{"Blue Sky", "スキン（名称不明）"_sj}));
  EXPECT_EQ(ap.skinNotInstalled, 1);
  EXPECT_EQ(ap.syslay.count, 2u);
  EXPECT_EQ(ap.syslay.numbers, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(ap.syslay.version, 599u);  // the last line wins
  EXPECT_EQ(ap.sysLayerNewer, 0);      // 600 is not below 599
  EXPECT_EQ(ap.sysscale.numbers, (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(ap.sysScaleNewer, 1);  // 602 < 700

  // The service half reads Service.dat through the same object.
  ASSERT_EQ(table.Load(nullptr, 0), 1);
  EXPECT_EQ(table.GetServiceURL(101), "svc.test.example/cgi-bin/SrchVICS.cgi");
  EXPECT_EQ(table.GetServiceHost(104), "");

  table.FreeApInfo();
  EXPECT_TRUE(table.GetApInfo().skin.numbers.empty());
  EXPECT_EQ(table.GetApInfo().syslay.count, 0u);
}

TEST_F(MapServiceTableTest, FlagRules) {
  struct Case {
    const char* text;
    int ApResourceInfo::*flag;
    int expected;
  } cases[] = {
      // An empty host leaves a flag 0 whatever the versions.
      {"<icon>\ncgi=/c\nver=1,9999\n</icon>\n", &ApResourceInfo::iconNewer, 0},
      {"<symbol>\nhost=h\nver=1,551\n</symbol>\n", &ApResourceInfo::symbolNewer, 1},
      {"<syslay>\nhost=h\nnum=1\nver=1,599\n</syslay>\n", &ApResourceInfo::sysLayerNewer, 0},
      {"<syslay>\nnum=1\nver=1,9999\n</syslay>\n", &ApResourceInfo::sysLayerNewer, 0},
      {"<sysscale>\nhost=h\nnum=1\nver=1,603\n</sysscale>\n", &ApResourceInfo::sysScaleNewer, 1},
      // Every skin installed: no skin flag.
      {"<skin>\nhost=h\nnum=1\nver=7,701,A\n</skin>\n", &ApResourceInfo::skinNotInstalled, 0},
      {"<skin>\nhost=h\nnum=0\n</skin>\n", &ApResourceInfo::skinNotInstalled, 0},
      // Keys of the list blocks count only at the start of a line.
      {"<icon>\n host=h\nver=1,9999\n</icon>\n", &ApResourceInfo::iconNewer, 0},
      // A line with both markers leaves the block off.
      {"<icon>\nhost=h\n<icon></icon>ver=1,9999\n", &ApResourceInfo::iconNewer, 0},
  };
  for (const Case& c : cases) {
    CMapServiceTable table(registry_);
    ASSERT_EQ(LoadText(table, c.text), 1) << c.text;
    EXPECT_EQ(table.GetApInfo().*c.flag, c.expected) << c.text;
  }
}

TEST_F(MapServiceTableTest, ListLinesBeforeNumOrBeyondTheRoomAreIgnored) {
  CMapServiceTable table(registry_);
  ASSERT_EQ(LoadText(table,
                     "<skin>\r\nver=1,1,early\r\nnum=2\r\nver=3,4,a\r\nver= 5 ,6x,b\r\nver=7,8,c\r\n</skin>\r\n"
                     "<syslay>\r\nver=9,9\r\nnum=1\r\nver=1,10\r\nver=2,20\r\n</syslay>\r\n"),
            1);
  const ApResourceInfo& ap = table.GetApInfo();
  EXPECT_EQ(ap.skin.numbers, (std::vector<std::uint32_t>{3, 5}));
  EXPECT_EQ(ap.skin.versions, (std::vector<std::uint32_t>{4, 6}));
  EXPECT_EQ(ap.skin.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ap.syslay.numbers, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ap.syslay.count, 1u);
  EXPECT_EQ(ap.syslay.version, 10u);

  // The ap block finds its keys anywhere but takes the value from a fixed place.
  ASSERT_EQ(LoadText(table, "<ap>\nver=616,x\nhost=a.example\n</ap>\n"), 1);
  EXPECT_EQ(table.GetApInfo().ap.version, 616u);
  EXPECT_EQ(table.GetApInfo().ap.host, "a.example");
}

TEST_F(MapServiceTableTest, SourcesAndFailures) {
  CMapServiceTable table(registry_);
  ASSERT_EQ(table.LoadApInfo(nullptr, 0), 1);
  ASSERT_EQ(table.GetApInfo().iconNewer, 1);
  // A text of length 0 reads nothing; the fields stay and the check runs again.
  EXPECT_EQ(table.LoadApInfo("", 0), 1);
  EXPECT_EQ(table.GetApInfo().icon.version, 620u);
  EXPECT_EQ(table.GetApInfo().iconNewer, 1);

  ASSERT_EQ(table.LoadApInfo(nullptr, 0), 1);
  EXPECT_EQ(LoadText(table, "<syslay>\nnum=4000000000\n</syslay>\n"), 0);  // the list cannot be made
  EXPECT_EQ(table.GetApInfo().iconNewer, 0);  // cleared, and no check ran

  std::remove(sandbox_->Path("Bin/Ap.dat").c_str());
  EXPECT_EQ(table.LoadApInfo(nullptr, 0), 0);
}

}  // namespace
