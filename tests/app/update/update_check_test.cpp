// The update check in the program's start-up: the environment service over
// https hands out the installer's digest, the package server (over https as
// well, the requests carrying the account's identities) the installer
// itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/common/app_ini_info.h"
#include "app/common/map_service_table.h"
#include "app/common/registry_info.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/update/update_check_dlg.h"
#include "app/frame/links/update_links.h"
#include "platform/controls/progress.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/service/package_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace {

using testservice::PackageService;

// Runs the program's start-up against a local https server that plays the account, environment and
// package services, and checks how the update dialog and the package update after it behave. The
// fixture writes an ini pointing at that server; a test then adjusts answers, digests or versions,
// sets update_.act to play the user, and calls InitInstance, inside which the dialog runs. So
// answers, ini and act must be in place before that call. Results are read from the texts in
// update_.seen, the calls in links_, the requests the server recorded and the files on disk.
constexpr char kInstaller[] = "installer bytes of version 620";
// Besides being an expected text, this is how the act callbacks tell where the dialog stands: any
// text other than kOffer is taken to mean that the offer has already been answered.
const std::string kOffer = "新しいバージョンのアプリケーションがあります。\n今すぐ更新しますか？"_sj;
const std::string kDone = "ダウンロードが完了しました。インストールしますか？"_sj;
const std::string kRefused = "ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sj;
const std::string kCancelled = "ダウンロードを中止しました。"_sj;

// Two servers are at hand: secure_ for https, added here, and the base fixture's service_ for
// plain http. The ordinary cases use only the first, so a request that reaches service_ shows that
// the program left https.
class UpdateCheckTest : public frametest::FrameTest {
 protected:
  // The server has to be started first, because the package host and the ini are built from its
  // port. The package answer and the announced digest both come from kInstaller, so a test that
  // changes neither gets a download that matches.
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(secure_.Start());
    packages_ = std::make_unique<PackageService>(secure_);
    packages_->SetAnswer("ap", PackageService::InstallerAnswer("VORNUPDATE.EXE", kInstaller));
    UseSecureEnvironment(PackageService::DigestLine("ap", kInstaller));
  }
  void TearDown() override {
    FrameTest::TearDown();
    secure_.Stop();
  }
  // Accounts and environment on the https service, whose CheckEnv answer
  // carries digestLines and whose package table points at the package server.
  // apEntry, when given, is the table's application entry in place of the
  // package server's.
  void UseSecureEnvironment(const std::string& digestLines, int supportFlag = 1, const std::string& moreApTable = {},
                            const std::string& apEntry = {}) {
    // By default the table offers version 620 while the ini below says 615, so an update is due. A
    // given apEntry replaces the whole <ap> section; moreApTable is appended in either case.
    testservice::AccountOptions options = testservice::ProgramAccountOptions();
    options.checkEnvData = digestLines;
    options.supportFlag = supportFlag;
    options.apTable = (apEntry.empty() ? "<ap>\r\nhost=" + PackageHost() + "\r\ncgi=" + PackageService::kPath +
                                             "\r\nver=620\r\n</ap>\r\n"
                                       : apEntry) +
                      moreApTable;
    secureAccounts_ = std::make_unique<testservice::AccountService>(secure_, options);
    secureAccounts_->AddAccount(frametest::kUser, frametest::kPassword);
    const std::string host = secureAccounts_->Host();
    // Accounts and environment share the one https host, and TrustedCAFile names the test server's
    // own CA file. Several tests patch ClientVersion=615 and inilog=0 by searching for exactly
    // that text. If the spelling changes here, find returns npos and replace throws
    // std::out_of_range.
    const std::string ini =
        "[NETINFO]\r\nAuth_CID=10001\r\nAuth_SID=20001\r\nVICSAuth_CID=0001000070\r\nVICSAuth_SID=00400\r\n"
        "Env_CID=10005\r\nEnv_SID=20005\r\nMyBox_CID=10004\r\nMyBox_SID=20004\r\n[SERVERINFO]\r\nSecureFlag=1\r\n"
        "Auth_Server=" + host + "\r\nAuth_SecureServer=" + host + "\r\nEnv_Server=" + host +
        "\r\nTrustedCAFile=" + secure_.CaFile() +
        "\r\n[VERSION]\r\nClientVersion=615\r\n[CGI]\r\nlogin=login_test\r\nlogout=user_logout\r\n[LOG]\r\ninilog=0\r\n";
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with the old ini.
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  }
  // The package server: the https service.
  std::string PackageHost() const { return "127.0.0.1:" + std::to_string(secure_.Port()); }
  // Account and environment requests arrive at the same server, so the path has to sort out the
  // package ones.
  std::vector<testservice::RecordedRequest> PackageRequests() const {
    std::vector<testservice::RecordedRequest> out;
    for (const auto& r : secure_.Requests())
      if (r.path == PackageService::kPath) out.push_back(r);
    return out;
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }
  // An accepted installer is expected here under the name the package answer gave it; the refusal
  // tests check that nothing is left at this path.
  std::string Installer() const {
    return plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), "VORNUPDATE.EXE");
  }
  // Presses OK at the offer and, once the download is through, `atEnd`.
  void AcceptOfferThen(int atEnd) {
    // The condition groups as (completed or text is not the offer) ? atEnd : IDOK. With IDOK as
    // atEnd, the first call sees kOffer and starts the download, and the second sees kDone and
    // agrees to install. With IDCANCEL, the second call closes the dialog at whatever text ended
    // the download. atEnd is captured by value because the callback runs after this method has
    // returned.
    update_.act = [atEnd](CUpdateCheckDlg& dialog) {
      dialog.SendMessage(WM_COMMAND, dialog.DownloadCompleted() || dialog.Text() != kOffer ? atEnd : IDOK, 0);
    };
  }

  // Declared before the two services built on it, so it is destroyed after them.
  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<testservice::AccountService> secureAccounts_;
  std::unique_ptr<PackageService> packages_;
};

TEST_F(UpdateCheckTest, EqualVersionStoresTheTablesAndCloses) {
  // The installed version is the newest: nothing is asked.
  std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
  // The 17 is the length of "ClientVersion=615". The new value equals the ver=620 of the package
  // table, so no update is due.
  ini.replace(ini.find("ClientVersion=615"), 17, "ClientVersion=620");
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  EXPECT_TRUE(update_.seen.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(app->MainFrame()->onlineFlag, 1);
  ASSERT_TRUE(app->Settings().GetServiceInfoCopy().has_value());
  // The stored copy has to equal the served table text in full, not just contain the entries the
  // program uses.
  EXPECT_EQ(*app->Settings().GetServiceInfoCopy(), secureAccounts_->ServiceTableText());
  ASSERT_TRUE(app->Settings().GetApInfoCopy().has_value());
  EXPECT_NE(app->Settings().GetApInfoCopy()->find("ver=620"), std::string::npos);
  EXPECT_TRUE(PackageRequests().empty());  // no download
  app->ExitInstance();
}

TEST_F(UpdateCheckTest, NewerVersionIsDownloadedCheckedConfirmedAndOpened) {
  AcceptOfferThen(IDOK);
  auto app = MakeApp();
  EXPECT_FALSE(app->InitInstance());  // the program ends for the installer
  // Comparing the whole list also proves the order and that no further text, such as an error, was
  // shown.
  EXPECT_EQ(update_.seen, (std::vector<std::string>{kOffer, kDone}));
  EXPECT_TRUE(Called("shell:" + Installer()));
  std::string bytes;
  ASSERT_TRUE(plat::fs::ReadFile(Installer(), bytes));
  EXPECT_EQ(bytes, kInstaller);
  EXPECT_EQ(service_.RequestCount(), 0u);  // nothing over plain http
  const auto requests = PackageRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, PackageService::kPath);
  // Both clver and no carry the offered 620, although the ini written for this start says 615.
  EXPECT_NE(requests[0].query.find("clver=620&type=ap&no=620&lver=0"), std::string::npos) << requests[0].query;
  EXPECT_EQ(requests[0].Header("User-Agent"), "VORN_DOWNLOAD");
}

// The first two cases fail on the digest itself. In the third the digest fits the installer, and
// the refusal is due only to its having come over plain http.
TEST_F(UpdateCheckTest, AnInstallerWithoutAMatchingDigestIsRefused) {
  struct Case {
    const char* name;
    std::string digests;
    bool secure;
  } cases[] = {
      {"wrong digest", PackageService::DigestLine("ap", "other bytes"), true},
      {"no digest", "notice", true},
      {"digest not over https", PackageService::DigestLine("ap", kInstaller), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the install, the recorded calls and the dialog script are
    // reset each time; otherwise a file or shell call from one case would count in the next.
    ResetInstall();
    links_ = frametest::RecordingLinks();
    update_ = {};
    UseSecureEnvironment(c.digests);
    // Declared outside the if so that it goes on answering until the end of the round, while the
    // program below is downloading.
    std::unique_ptr<PackageService> plainPackages;
    if (!c.secure) {
      // The same answers over plain http.
      plainPackages = std::make_unique<PackageService>(service_);
      plainPackages->SetAnswer("ap", PackageService::InstallerAnswer("VORNUPDATE.EXE", kInstaller));
      testservice::AccountOptions options = testservice::ProgramAccountOptions();
      options.checkEnvData = c.digests;
      // The host is read from the accounts_ still in place, since the table must be complete in
      // the options before the replacement service is built from them.
      options.apTable = "<ap>\r\nhost=" + accounts_->Host() + "\r\ncgi=" + PackageService::kPath + "\r\nver=620\r\n</ap>\r\n";
      accounts_ = std::make_unique<testservice::AccountService>(service_, options);
      accounts_->AddAccount(frametest::kUser, frametest::kPassword);
      UseServer(accounts_->Host());
    }
    AcceptOfferThen(IDCANCEL);
    auto app = MakeApp();
    // A refused installer does not stop the program: start-up goes on, whereas an opened installer
    // makes InitInstance return false.
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(update_.seen, (std::vector<std::string>{kOffer, kRefused}));
    EXPECT_FALSE(plat::fs::Exists(Installer()));
    // Looks for any call starting with "shell:" rather than for the expected path, so opening a
    // file under another name would be caught too.
    EXPECT_FALSE(std::any_of(links_.calls.begin(), links_.calls.end(),
                             [](const std::string& call) { return call.rfind("shell:", 0) == 0; }));
    app->ExitInstance();
  }
}

TEST_F(UpdateCheckTest, CancelDuringTheDownloadShowsTheCancelledText) {
  // The installer arrives slowly: one byte at a time.
  testservice::Fault slow;
  // At 50 ms a byte the 30 bytes of kInstaller alone take about 1.5 s, which leaves time to cancel
  // in the middle.
  slow.trickle = std::chrono::milliseconds(50);
  secure_.SetFault(PackageService::kPath, slow);
  update_.act = [](CUpdateCheckDlg& dialog) {
    // The comma with void() makes the returned expression void, so the call and the return fit in
    // one statement. This branch serves the second call, where it closes the dialog showing the
    // cancelled text.
    if (dialog.Text() != kOffer) return dialog.SendMessage(WM_COMMAND, IDCANCEL, 0), void();
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // A cancel sent before the download runs would decline the offer instead of stopping a
    // transfer, so events are processed until the dialog reports that it is downloading.
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return dialog.Downloading(); }, 60000));
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(update_.seen.size(), 2u);
  EXPECT_EQ(update_.seen[1], kCancelled);
  EXPECT_FALSE(std::any_of(links_.calls.begin(), links_.calls.end(),
                           [](const std::string& call) { return call.rfind("shell:", 0) == 0; }));
  // The version is still supported (supportFlag is 1 by default), so giving up the update does not
  // cost the online mode.
  EXPECT_EQ(app->MainFrame()->onlineFlag, 1);
  app->ExitInstance();
}

// The update the demo's service offers comes from that service itself,
// slowly: its progress moves, a cancel stops it, and the download let run
// ends in the question to install the very file the service offered.
TEST_F(UpdateCheckTest, TheServiceOffersAnUpdateOfItsOwnThatCanBeCancelledOrCompleted) {
  // Made once for both rounds. Its digest line and table entry belong to its own installer and
  // take the place of the ones built from kInstaller.
  const testservice::ProgramUpdateOffer offer =
      testservice::OfferProgramUpdate(secure_, *packages_, 620, std::chrono::milliseconds(1));
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    ResetInstall();
    UseSecureEnvironment(offer.digestLine, 1, {}, offer.tableEntry);
    links_ = frametest::RecordingLinks();
    update_ = {};
    int movedTo = 0;
    update_.act = [&](CUpdateCheckDlg& dialog) {
      // At kDone this declines the installation, so InitInstance returns true in the completed
      // round as well and the downloaded file can still be compared.
      if (dialog.Text() != kOffer) return dialog.SendMessage(WM_COMMAND, IDCANCEL, 0), void();
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      const auto* progress = dynamic_cast<const plat::ctl::Progress*>(dialog.GetDlgItemControl(kUpdateCheckProgress));
      ASSERT_NE(progress, nullptr);
      // Completion or a dialog waiting for the user also ends the wait, so a download that fails
      // or finishes at once is reported by the checks on movedTo instead of by a timeout.
      ASSERT_TRUE(plat::Application::ProcessEventsUntil(
          [&] { return progress->GetPos() > 0 || dialog.DownloadCompleted() || dialog.WaitsForUser(); }, 60000));
      // Read before the cancel is sent, so the value is that of the running download.
      movedTo = progress->GetPos();
      if (cancel) dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_GT(movedTo, 0);
    EXPECT_LT(movedTo, 100) << "the download was through before its progress was seen";
    EXPECT_EQ(update_.seen, (std::vector<std::string>{kOffer, cancel ? kCancelled : kDone}));
    if (!cancel) {
      std::string bytes;
      ASSERT_TRUE(plat::fs::ReadFile(Installer(), bytes));
      EXPECT_EQ(bytes, offer.installer);
    }
    app->ExitInstance();
  }
}

TEST_F(UpdateCheckTest, BrokenInstallerAnswersFailTheDownload) {
  const std::string error = "エラーが発生しました。"_sj;
  const std::string I = PackageService::Int32(0);
  // The digest announced is that of kInstaller throughout. The two bad-name cases carry those very
  // bytes, so a fitting digest must not make up for the name. In "longer than announced",
  // substr(8) drops the status and length, two Int32 values, and a new head announces 30 bytes;
  // the name and the 30 installer bytes that follow are more than that.
  struct Case {
    const char* name;
    std::string answer;
  } cases[] = {
      {"status 0, length 0", PackageService::Int32(0) + PackageService::Int32(0)},
      {"bad status", PackageService::Answer("x", 2)},
      {"traversal name", PackageService::InstallerAnswer("../../VORNUPDATE.EXE", kInstaller)},
      {"not a program name", PackageService::InstallerAnswer("setup.sh", kInstaller)},
      {"negative name length", I + PackageService::Int32(40) + I + PackageService::Int32(-3) + I + I + I + "x"},
      {"longer than announced", PackageService::Int32(0) + PackageService::Int32(30) +
                                     PackageService::InstallerAnswer("A.EXE", kInstaller).substr(8)},
      // Cut short where no length tells it: fewer bytes than the head announced.
      {"shorter than announced", [] {
         const std::string whole = PackageService::InstallerAnswer("VORNUPDATE.EXE", kInstaller);
         // Takes three bytes off the end while the head still announces the full length.
         return whole.substr(0, whole.size() - 3);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetInstall();
    UseSecureEnvironment(PackageService::DigestLine("ap", kInstaller));
    links_ = frametest::RecordingLinks();
    update_ = {};
    packages_->SetAnswer("ap", c.answer);
    AcceptOfferThen(IDCANCEL);
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    // A malformed answer ends in the general error text, not in kRefused, which is for installers
    // that fail the digest check.
    EXPECT_EQ(update_.seen, (std::vector<std::string>{kOffer, error}));
    EXPECT_FALSE(plat::fs::Exists(Installer()));
    // The temporary folder is checked too, so a partial or rejected download must not be left
    // there either.
    EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Temp), "VORNUPDATE.EXE")));
    app->ExitInstance();
  }
}

TEST_F(UpdateCheckTest, DecliningAnUnsupportedVersionGoesOfflineWithoutTables) {
  // The 0 is supportFlag: the environment declares the installed version unsupported, which
  // changes the text of the offer and what declining it means.
  UseSecureEnvironment(PackageService::DigestLine("ap", kInstaller), 0);
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(update_.seen.size(), 1u);
  EXPECT_EQ(update_.seen[0],
            "インストールされているバージョンはサポートされていません。\n更新しない場合、オンラインモードで起動することはできません。"_sj);
  EXPECT_EQ(app->MainFrame()->onlineFlag, 0);
  // After the refusal the program must not even ask for the tables, so no request for them may
  // appear on the server.
  for (const auto& request : secure_.Requests()) EXPECT_NE(request.path, "/getenv.cgi");
  app->ExitInstance();
}

// A skin offered by the package table comes with its digest in the
// CheckEnv answer over https; the package update after the check installs
// it once the user agrees, and the settings' skin list shows it.
TEST_F(UpdateCheckTest, AnOfferedSkinIsCheckedAgainstTheDigestOverHttpsAndInstalled) {
  // The skin's digest is taken over this archive, not over the answer wrapped around it; the layer
  // package in the tests below has its digest taken over the whole answer. The digest's name joins
  // the type and the first number of the ver line: ver=7,70,Sky gives skin7.
  const std::string archive = PackageService::TarArchive({{"Sky/skin.xml", "<skin/>"}});
  packages_->SetAnswer("skin", PackageService::Answer(PackageService::Record("Sky.tar", archive)));
  const std::string skins = "<skin>\r\nhost=" + PackageHost() + "\r\ncgi=" + PackageService::kPath +
                            "\r\nnum=1\r\nver=7,70,Sky\r\n</skin>\r\n";
  UseSecureEnvironment(PackageService::DigestLine("ap", kInstaller) + PackageService::DigestLine("skin7", archive), 1,
                       skins);
  std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
  // With the program itself up to date, the installer offer does not come up and start-up goes
  // straight on to the skin.
  ini.replace(ini.find("ClientVersion=615"), 17, "ClientVersion=620");
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(app->ServiceTable().GetApInfo().skinNotInstalled, 1);

  std::vector<std::string> asked;
  // Answers yes to message boxes only and notes their first line; any other dialog is cancelled.
  // The count of one below therefore covers every message box of the package update.
  plat::dlg::SetModalDialogResponder([&asked](plat::dlg::Dialog& d) {
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box != nullptr) asked.push_back(box->Line(0));
    return box != nullptr ? IDYES : IDCANCEL;
  });
  RunPackageUpdateSilently(*app->MainFrame());
  // The responder refers to the local asked, so it has to be removed before the test ends.
  plat::dlg::SetModalDialogResponder(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Sky"), std::string::npos);
  std::string xml;
  EXPECT_TRUE(plat::fs::ReadFile(plat::fs::Join(app->Settings().GetUserSkinFolder(), "Sky/skin.xml"), xml));
  EXPECT_EQ(xml, "<skin/>");
  CAppIniInfo& list = app->Settings().AppIni();
  bool listed = false;
  // The list has no count here; a null name marks its end.
  for (int i = 0; list.GetSkinName(i) != nullptr; ++i) listed = listed || *list.GetSkinName(i) == "Sky";
  EXPECT_TRUE(listed);
  app->ExitInstance();
}

// A layer package offered by the package table installs after
// the update check only with its digest from the CheckEnv answer over
// https; without it the package is refused and its version not recorded.
TEST_F(UpdateCheckTest, ADataPackageInstallsOnlyWithItsDigestFromTheCheckOverHttps) {
  const std::string answer = PackageService::Answer(PackageService::Record("Layer77.inf", "layer of 601"));
  packages_->SetAnswer("syslay", answer);
  const std::string layers = "<syslay>\r\nhost=" + PackageHost() + "\r\ncgi=" + PackageService::kPath +
                             "\r\nnum=1\r\nver=5,601\r\n</syslay>\r\n";
  // The round without a digest comes first and nothing is reset between the two. The refusal must
  // leave 600 recorded, or 601 would no longer count as newer in the second round.
  for (const bool withDigest : {false, true}) {
    SCOPED_TRACE(withDigest ? "with its digest" : "without its digest");
    const std::string lines = PackageService::DigestLine("ap", kInstaller) +
                              (withDigest ? PackageService::DigestLine("syslay5", answer) : std::string());
    UseSecureEnvironment(lines, 1, layers);
    std::string current = sandbox_->ReadFile("Bin/Serverinfo.ini");
    // UseSecureEnvironment has just written the ini anew with 615, so the version must be raised
    // again in each round.
    current.replace(current.find("ClientVersion=615"), 17, "ClientVersion=620");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", current));
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->ServiceTable().GetApInfo().sysLayerNewer, 1);
    const PackageRenewal renewed = RunPackageUpdateSilently(*app->MainFrame());
    EXPECT_EQ(renewed.layers, withDigest);
    const std::string installed = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Overlay), "Layer77.inf");
    EXPECT_EQ(plat::fs::Exists(installed), withDigest);
    // ver=5,601 holds the package number and its version: 5 makes the digest name syslay5, and 601
    // is recorded once the package is installed.
    EXPECT_EQ(app->Settings().Registry().Values().sysLayerVer, withDigest ? 601 : 600);
    app->ExitInstance();
  }
}

// A refused data package is told once and written to the runtime log with
// its name and why. One refused for its content is not fetched again while
// the same version and digest are offered; a cut answer is fetched again at
// the next start, without telling the user again. Once it installs, its
// refusal is forgotten.
TEST_F(UpdateCheckTest, ARefusedDataPackageIsToldOnceAndLoggedWithWhy) {
  const std::string answer = PackageService::Answer(PackageService::Record("Layer77.inf", "layer of 601"));
  const std::string layers = "<syslay>\r\nhost=" + PackageHost() + "\r\ncgi=" + PackageService::kPath +
                             "\r\nnum=1\r\nver=5,601\r\n</syslay>\r\n";
  // Counts layer requests only. The total covers the earlier starts as well, so callers compare it
  // before and after a run.
  const auto layerRequests = [this] {
    std::size_t n = 0;
    for (const auto& r : PackageRequests()) n += r.query.find("type=syslay") != std::string::npos ? 1 : 0;
    return n;
  };
  // Only prepares a start: it sets the served answer, the announced digest and the ini. What is
  // served and what the digest is made from are separate, so they can disagree. inilog=1 turns on
  // the log that the checks below read.
  const auto start = [&](const std::string& served, const std::string& digestOf) {
    packages_->SetAnswer("syslay", served);
    UseSecureEnvironment(PackageService::DigestLine("ap", kInstaller) + PackageService::DigestLine("syslay5", digestOf),
                         1, layers);
    std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
    ini.replace(ini.find("ClientVersion=615"), 17, "ClientVersion=620");
    ini.replace(ini.find("inilog=0"), 8, "inilog=1");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  };
  const std::string logPath = LogFilePath(kRuntimeLogFileName);
  // The first case serves the complete answer under the digest of other bytes; the second
  // announces the right digest but serves only the first 20 bytes. Both run on the same install
  // and offer version 601, but with different digests, so the second counts as a new refusal and
  // is told again.
  const struct {
    const char* what;
    std::string served, digestOf;
    bool fetchedAgain;
    std::string why;
  } cases[] = {
      {"wrong digest", answer, answer + "x", false, "応答が通知されたダイジェストと一致しませんでした"_sj},
      {"cut answer", answer.substr(0, 20), answer, true, "応答が途中で切れていました"_sj},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "first start" : "next start");
      start(c.served, c.digestOf);
      auto app = MakeApp();
      ASSERT_TRUE(app->InitInstance());
      ASSERT_EQ(app->ServiceTable().GetApInfo().sysLayerNewer, 1);
      // Drops whatever start-up showed, so that only texts of the package update are counted.
      shown_.clear();
      const std::size_t before = layerRequests();
      RunPackageUpdateSilently(*app->MainFrame());
      // For the wrong digest this expects one request at the first start and none at the next; for
      // the cut answer, one each time.
      EXPECT_EQ(layerRequests() - before, run == 0 || c.fetchedAgain ? 1u : 0u);
      const std::vector<std::string> told = ShownTexts();
      EXPECT_EQ(std::count(told.begin(), told.end(), kRefused), run == 0 ? 1 : 0) << testing::PrintToString(told);
      std::string log;
      plat::fs::ReadFile(logPath, log);
      const std::string line = "syslay5 (version 601) ";
      if (run == 0 || c.fetchedAgain)
        EXPECT_NE(log.find(line + "を拒否しました: "_sj + c.why), std::string::npos) << log;
      else
        EXPECT_NE(log.find(line + "は以前に拒否したため取得しません"_sj), std::string::npos) << log;
      // The recorded version stays at 600 after a refusal, which is why the next start finds the
      // package newer again.
      EXPECT_EQ(app->Settings().Registry().Values().sysLayerVer, 600);
      app->ExitInstance();
    }
  }
  // The package as announced: installed, and its refusal forgotten.
  start(answer, answer);
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  shown_.clear();
  EXPECT_TRUE(RunPackageUpdateSilently(*app->MainFrame()).layers);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(app->Settings().Registry().ReadRefusedPackage("syslay5"), "");
  app->ExitInstance();
}

}  // namespace
