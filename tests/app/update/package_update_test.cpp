// The silent package update against the package server of the local test
// service, installing into the per-user overlay of a sandbox install.
#include "app/update/env_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/common/app_ini_info.h"
#include "app/common/map_service_table.h"
#include "app/common/registry_info.h"
#include "app/common/setting_info.h"
#include "app/update/package_install.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/service/package_service.h"
#include "tests/service/test_service.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

using testservice::PackageService;

class PackageUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_->ok());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    ASSERT_TRUE(service_.Start());
    packages_ = std::make_unique<PackageService>(service_);
    // The package server here is plain http.
    std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
    ASSERT_NE(ini.find("SecureFlag=2"), std::string::npos);
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini.replace(ini.find("SecureFlag=2"), 12, "SecureFlag=0")));
    settings_.Load();  // installed: SysLayerVer 600, SysScaleVer 602, IconVer 610, SymbolVer 550
    overlay_ = plat::fs::RootFolder(plat::fs::Root::Overlay);
    OfferPackage("syslay", PackageService::Answer(PackageService::Record("LayerName.inf", kLayerNames) +
                                                  PackageService::Record("Layer09.inf", "new layer")));
    OfferPackage("icon", PackageService::Answer(PackageService::Record3("bmp", "mask", "ini")));
  }
  // A data package's answer on the package server.
  void OfferPackage(const std::string& type, const std::string& answer) {
    offered_[type] = answer;
    packages_->SetAnswer(type, answer);
  }
  // The CheckEnv digest lines of the offered data packages, under the
  // package numbers of LoadTable (layers 1, scales 2, icons 3, symbols 4).
  std::string DigestLines() const {
    const std::map<std::string, std::string> numbers = {{"syslay", "1"}, {"sysscale", "2"}, {"icon", "3"}, {"symbol", "4"}};
    std::string lines;
    for (const auto& [type, answer] : offered_) lines += PackageService::DigestLine(type + numbers.at(type), answer);
    return lines;
  }
  // An update with the offered packages' digests (and more lines).
  PackageUpdateResult UpdateWithDigests(const std::string& moreLines = {}) {
    CEnvUpdateDlg update(settings_, table_);
    update.SetDigests(ReadPackageDigests(DigestLines() + moreLines));
    return update.UpdateSilently();
  }

  // The offered packages: layers 601 (two records) and icons 611, on the
  // test service; the layers are newer than the installed ones.
  void LoadTable() {
    const std::string host = "host=127.0.0.1:" + std::to_string(service_.Port()) + "\ncgi=" + PackageService::kPath + "\n";
    const std::string text = "<syslay>\n" + host + "num=2\nver=1,601\nver=2,601\n</syslay>\n<icon>\n" + host +
                             "ver=3,611\n</icon>\n";
    ASSERT_EQ(table_.LoadApInfo(text.c_str(), text.size()), 1);
    ASSERT_EQ(table_.GetApInfo().sysLayerNewer, 1);
  }
  std::string Overlay(const std::string& relative) const { return plat::fs::Join(overlay_, relative); }
  std::string Read(const std::string& relative) const {
    std::string content;
    plat::fs::ReadFile(Overlay(relative), content);
    return content;
  }
  // The versions as stored on disk.
  RegistryValues Stored() const {
    CRegistryInfo registry;
    registry.Read();
    return registry.Values();
  }

  static constexpr char kLayerNames[] = "[LAYER]\r\nLayerIniNum=1\r\nLayerFile1=Layer09.inf\r\n";
  std::map<std::string, std::string> offered_;  // type -> answer
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService service_;
  std::unique_ptr<PackageService> packages_;
  CSettingInfo settings_;
  CMapServiceTable table_{settings_.Registry()};
  std::string overlay_;
};

TEST_F(PackageUpdateTest, InstallsEveryMarkedPackageThenRecordsItsVersion) {
  LoadTable();
  ASSERT_EQ(table_.GetApInfo().iconNewer, 1);
  const PackageUpdateResult result = UpdateWithDigests();
  EXPECT_EQ(result.fetchCode, 0);
  EXPECT_TRUE(result.layers && result.icons);
  EXPECT_FALSE(result.scales || result.symbols);
  EXPECT_EQ(Read("LayerName.inf"), kLayerNames);
  EXPECT_EQ(Read("Layer09.inf"), "new layer");
  EXPECT_EQ(Read("Image/GenreIconImage.bmp"), "bmp");
  EXPECT_EQ(Read("Image/GenreIconImage_mask.bmp"), "mask");
  EXPECT_EQ(Read("Image/GenreIconInfo.ini"), "ini");
  // The new layer list is read at once; the versions are stored.
  EXPECT_EQ(settings_.AppIni().Values().layerCount, 1);
  EXPECT_EQ(Stored().sysLayerVer, 601);
  EXPECT_EQ(Stored().iconVer, 611);
  EXPECT_EQ(Stored().sysScaleVer, 602);
  // The requests name the package, the installed client and the first number.
  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].query.find("type=syslay&no=1&lver=0"), std::string::npos) << requests[0].query;
  EXPECT_NE(requests[1].query.find("type=icon&no=3&lver=0"), std::string::npos);
  EXPECT_EQ(requests[0].Header("User-Agent"), "VORN_ENVDOWNLOAD");
  // Nothing is left beside the installed files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(overlay_)) {
    EXPECT_EQ(entry.path().string().find(".pn"), std::string::npos) << entry.path();
  }
}

TEST_F(PackageUpdateTest, AFailedOrRejectedDownloadInstallsNothing) {
  const std::string bad[] = {
      PackageService::Answer({}, 1),  // bad status
      PackageService::Answer(PackageService::Record3("bmp", "mask", "ini")).substr(0, 20),  // cut
      PackageService::Answer(PackageService::Record("../../GenreIconImage.bmp", "x")),  // traversal in a one-file kind
  };
  for (const std::string& icon : bad) {
    OfferPackage("icon", icon);
    // A traversal name is only meaningful where names are used: put it in the layers too.
    if (&icon == &bad[2]) OfferPackage("syslay", PackageService::Answer(PackageService::Record("../Layer1.inf", "x")));
    LoadTable();
    const PackageUpdateResult result = UpdateWithDigests();
    EXPECT_NE(result.fetchCode, 0);
    EXPECT_FALSE(result.layers || result.icons);
    EXPECT_FALSE(plat::fs::Exists(Overlay("LayerName.inf")));
    EXPECT_FALSE(plat::fs::Exists(Overlay("Image")));
    EXPECT_EQ(Stored().sysLayerVer, 600);
    EXPECT_EQ(Stored().iconVer, 610);
  }
}

// The packages come over plain http: one whose digest from the CheckEnv
// answer over https is missing or another is refused like a failed
// download, and nothing of the run is installed or recorded.
TEST_F(PackageUpdateTest, APackageWithoutItsAnnouncedDigestIsRefused) {
  const std::string icons = offered_.at("icon");
  const std::string layers = offered_.at("syslay");
  const struct {
    const char* what;
    std::string lines;
  } cases[] = {
      {"no digests (CheckEnv not over https)", ""},
      {"icon digest missing", PackageService::DigestLine("syslay1", layers)},
      {"icon digest of other bytes", PackageService::DigestLine("syslay1", layers) + PackageService::DigestLine("icon3", icons + "x")},
      {"icon digest under another number", PackageService::DigestLine("syslay1", layers) + PackageService::DigestLine("icon4", icons)},
      {"layer digest of the icons", PackageService::DigestLine("syslay1", icons) + PackageService::DigestLine("icon3", icons)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTable();
    CEnvUpdateDlg update(settings_, table_);
    update.SetDigests(ReadPackageDigests(c.lines));
    const PackageUpdateResult result = update.UpdateSilently();
    EXPECT_EQ(result.fetchCode, kFetchUnverified);
    EXPECT_FALSE(result.layers || result.icons);
    EXPECT_FALSE(plat::fs::Exists(Overlay("LayerName.inf")));
    EXPECT_FALSE(plat::fs::Exists(Overlay("Layer09.inf")));
    EXPECT_FALSE(plat::fs::Exists(Overlay("Image")));
    EXPECT_EQ(Stored().sysLayerVer, 600);
    EXPECT_EQ(Stored().iconVer, 610);
    EXPECT_EQ(settings_.Registry().Values().sysLayerVer, 600);
  }
  // With both digests the same answers install.
  LoadTable();
  const PackageUpdateResult result = UpdateWithDigests();
  EXPECT_EQ(result.fetchCode, 0);
  EXPECT_TRUE(result.layers && result.icons);
  EXPECT_EQ(Stored().sysLayerVer, 601);
}

TEST_F(PackageUpdateTest, AFailedFileInstallsNothingOfItsPackageAndIsRetriedNextTime) {
  ASSERT_TRUE(plat::fs::MakeDirectories(overlay_));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(Overlay("LayerName.inf"), "old names"));
  // A folder where a layer file is to go: that file cannot be installed.
  ASSERT_TRUE(plat::fs::MakeDirectories(Overlay("Layer09.inf/inside")));
  LoadTable();
  PackageUpdateResult result = UpdateWithDigests();
  EXPECT_EQ(result.fetchCode, 0);
  EXPECT_FALSE(result.layers);
  EXPECT_TRUE(result.icons);  // another package is not held back
  EXPECT_EQ(Read("LayerName.inf"), "old names");
  EXPECT_FALSE(plat::fs::Exists(Overlay("LayerName.inf.pnnew")));
  EXPECT_EQ(Stored().sysLayerVer, 600);
  EXPECT_EQ(Stored().iconVer, 611);

  // The next run offers the layers again and installs them.
  std::filesystem::remove_all(plat::fs::ToNative(Overlay("Layer09.inf")));
  LoadTable();
  ASSERT_EQ(table_.GetApInfo().iconNewer, 0);
  result = UpdateWithDigests();
  EXPECT_TRUE(result.layers);
  EXPECT_EQ(Read("LayerName.inf"), kLayerNames);
  EXPECT_EQ(Read("Layer09.inf"), "new layer");
  EXPECT_EQ(Stored().sysLayerVer, 601);
}

// The install step alone: a file that cannot be staged stops the install
// before anything moves; one that cannot be swapped in puts back the files
// already moved.
TEST_F(PackageUpdateTest, InstallIsAllOrNothing) {
  const std::string folder = Overlay("t");
  const auto path = [&](const char* name) { return plat::fs::Join(folder, name); };
  const auto read = [&](const char* name) {
    std::string content;
    plat::fs::ReadFile(path(name), content);
    return content;
  };
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path("a.inf"), "old a"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path("b.inf"), "old b"));
  ASSERT_TRUE(plat::fs::MakeDirectories(path("c.inf")));
  EXPECT_FALSE(InstallPackageFiles(folder, {{"a.inf", "new a"}, {"n.inf", "new n"}, {"c.inf", "new c"}}));
  EXPECT_EQ(read("a.inf"), "old a");
  EXPECT_FALSE(plat::fs::Exists(path("n.inf")));
  // b cannot be moved aside (a folder holds its backup name).
  ASSERT_TRUE(plat::fs::MakeDirectories(path("b.inf.pnold/x")));
  EXPECT_FALSE(InstallPackageFiles(folder, {{"a.inf", "new a"}, {"n.inf", "new n"}, {"b.inf", "new b"}}));
  EXPECT_EQ(read("a.inf"), "old a");
  EXPECT_EQ(read("b.inf"), "old b");
  EXPECT_FALSE(plat::fs::Exists(path("n.inf")));
  EXPECT_FALSE(plat::fs::Exists(path("a.inf.pnold")));
  EXPECT_FALSE(plat::fs::Exists(path("a.inf.pnnew")));
  EXPECT_FALSE(InstallPackageFiles(folder, {{"../x.inf", "x"}}));
  EXPECT_TRUE(InstallPackageFiles(folder, {{"a.inf", "new a"}, {"n.inf", "new n"}}));
  EXPECT_EQ(read("a.inf"), "new a");
  EXPECT_EQ(read("n.inf"), "new n");
}

}  // namespace

namespace {

// Skins: the table offers two; the last one is fetched, checked against the
// digest of the CheckEnv answer, confirmed and unpacked into the per-user
// skin folder.
class SkinUpdateTest : public PackageUpdateTest {
 protected:
  void LoadSkinTable() {
    const std::string text = "<skin>\nhost=127.0.0.1:" + std::to_string(service_.Port()) + "\ncgi=" +
                             PackageService::kPath + "\nnum=2\nver=4,40,Blue\nver=5,50,Night\n</skin>\n";
    ASSERT_EQ(table_.LoadApInfo(text.c_str(), text.size()), 1);
    ASSERT_EQ(table_.GetApInfo().skinNotInstalled, 1);
  }
  // Runs the update with the digest lines as the CheckEnv answer's data
  // block and the user answering `yes`.
  PackageUpdateResult Update(const std::string& digestLines, bool yes = true) {
    CEnvUpdateDlg update(settings_, table_);
    update.SetDigests(ReadPackageDigests(DigestLines() + digestLines));
    SkinApproval approval;
    approval.confirm = [this, yes](std::string_view name) {
      asked_.emplace_back(name);
      return yes;
    };
    approval.refuse = [this](std::string_view message) { refused_.emplace_back(message); };
    update.SetSkinApproval(std::move(approval));
    return update.UpdateSilently();
  }
  void Offer(const std::string& archive) { packages_->SetAnswer("skin", PackageService::Answer(PackageService::Record("Night.tar", archive))); }
  bool Listed(const std::string& name) {
    for (int i = 0; settings_.AppIni().GetSkinName(i) != nullptr; ++i)
      if (*settings_.AppIni().GetSkinName(i) == name) return true;
    return false;
  }

  static std::string Skin(const std::string& xml) {
    return PackageService::TarArchive({{"Night/", "", '5'}, {"Night/skin.xml", xml}, {"Night/img/back.bmp", "BM"}});
  }
  std::vector<std::string> asked_, refused_;
};

TEST_F(SkinUpdateTest, ADownloadedSkinIsCheckedConfirmedUnpackedAndListed) {
  LoadSkinTable();
  const std::string archive = Skin("<skin/>");
  Offer(archive);
  const PackageUpdateResult result = Update(PackageService::DigestLine("skin5", archive));
  EXPECT_TRUE(result.skin);
  EXPECT_EQ(result.skinName, "Night");
  EXPECT_EQ(asked_, std::vector<std::string>{"Night"});
  EXPECT_TRUE(refused_.empty());
  EXPECT_EQ(Read("Skin/Night/skin.xml"), "<skin/>");
  EXPECT_EQ(Read("Skin/Night/img/back.bmp"), "BM");
  // Listed beside the installed skins, loaded from the per-user folder, not offered again.
  EXPECT_TRUE(Listed("Night"));
  EXPECT_EQ(settings_.AppIni().ReadSkinList(), 3);
  EXPECT_EQ(settings_.GetSkinPath("Night"), Overlay("Skin/Night"));
  EXPECT_NE(settings_.GetSkinPath("Simple"), Overlay("Skin/Simple"));
  EXPECT_EQ(settings_.Registry().HasMachineValue("skin50"), 1);
  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].query.find("type=skin&no=5&lver=50"), std::string::npos) << requests[0].query;
  LoadSkinTable();  // Night is installed now: only Blue stays marked
  EXPECT_EQ(table_.GetApInfo().skin.numbers[1], 0u);
  EXPECT_EQ(table_.GetApInfo().skin.numbers[0], 4u);

  // A newer version of it replaces the old folder whole; nothing is left beside it.
  const std::string newer = PackageService::TarArchive({{"Night/skin.xml", "<skin v2/>"}});
  Offer(newer);
  const std::string text = "<skin>\nhost=127.0.0.1:" + std::to_string(service_.Port()) + "\ncgi=" +
                           PackageService::kPath + "\nnum=1\nver=5,51,Night\n</skin>\n";
  ASSERT_EQ(table_.LoadApInfo(text.c_str(), text.size()), 1);
  EXPECT_TRUE(Update(PackageService::DigestLine("skin5", newer)).skin);
  EXPECT_EQ(Read("Skin/Night/skin.xml"), "<skin v2/>");
  EXPECT_FALSE(plat::fs::Exists(Overlay("Skin/Night/img")));
  std::vector<plat::fs::DirEntry> entries;
  ASSERT_TRUE(plat::fs::ListDirectory(Overlay("Skin"), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Night");
}

TEST_F(SkinUpdateTest, ARefusedSkinWritesNothing) {
  const std::string good = Skin("<skin/>");
  struct Case {
    const char* what;
    std::string archive, digests;
    bool asked, yes;
  };
  const auto digest = [](const std::string& a) { return PackageService::DigestLine("skin5", a); };
  const std::string escaping = PackageService::TarArchive({{"Night/", "", '5'}, {"Night/../../evil.txt", "x"}});
  const std::string absolute = PackageService::TarArchive({{"/tmp/Night/skin.xml", "x"}});
  const std::string linked = PackageService::TarArchive({{"Night/skin.xml", "", '2', "/etc/passwd"}});
  const Case cases[] = {
      {"wrong digest", good, digest(good + "x"), false, true},
      {"digest of another skin", good, PackageService::DigestLine("skin4", good), false, true},
      {"no digest (not over https)", good, "", false, true},
      {"user declines", good, digest(good), true, false},
      {"path leaving the folder", escaping, digest(escaping), true, true},
      {"absolute path", absolute, digest(absolute), true, true},
      {"link", linked, digest(linked), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked_.clear();
    refused_.clear();
    LoadSkinTable();
    Offer(c.archive);
    const PackageUpdateResult result = Update(c.digests, c.yes);
    EXPECT_FALSE(result.skin);
    EXPECT_EQ(asked_.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(refused_.size(), c.yes ? 1u : 0u);
    if (!refused_.empty()) {
      EXPECT_EQ(refused_[0], "ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sj);
    }
    EXPECT_FALSE(plat::fs::Exists(Overlay("Skin")));
    EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(sandbox_->root(), "evil.txt")));
    EXPECT_EQ(settings_.Registry().HasMachineValue("skin50"), 0);
    EXPECT_FALSE(Listed("Night"));
  }
}

TEST_F(SkinUpdateTest, AFailedSkinDownloadLeavesTheOtherPackagesAlone) {
  // The skin answer is missing (status 1); the layers still install.
  const std::string text = "<syslay>\nhost=127.0.0.1:" + std::to_string(service_.Port()) + "\ncgi=" +
                           PackageService::kPath + "\nnum=2\nver=1,601\nver=2,601\n</syslay>\n<skin>\nhost=127.0.0.1:" +
                           std::to_string(service_.Port()) + "\ncgi=" + PackageService::kPath +
                           "\nnum=1\nver=5,50,Night\n</skin>\n";
  ASSERT_EQ(table_.LoadApInfo(text.c_str(), text.size()), 1);
  const PackageUpdateResult result = Update(PackageService::DigestLine("skin5", "x"));
  EXPECT_EQ(result.fetchCode, 0);
  EXPECT_TRUE(result.layers);
  EXPECT_FALSE(result.skin);
  EXPECT_TRUE(asked_.empty() && refused_.empty());
}

}  // namespace
