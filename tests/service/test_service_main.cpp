// Runs the test service until SIGINT or SIGTERM. Prints the port on the
// first line, and with --https the file of its certificate on the next.
// With --map it prints on the next line the certificate file of a second
// service over HTTPS that runs the phone locator (the login's service table
// points the locator there; account "taro" / "secret", phone 09012345678
// with the password "demo"), and it serves the map data of the synthetic world (services 2, 3,
// 4, 80 and 89) and then prints the "Service.dat" text that points the map
// control at it; it also serves the account routes (the fixture install's
// saved login "taro" / "secret", and "demo" / "demo") with the identities
// scripts/run-navi.sh writes, so that the program can log in and go online,
// the car and pedestrian route searches over the world's streets, the
// traffic CGI with the world's traffic, the search CGIs over the places
// around the world's centre, the favourites CGIs, and the weather and
// area-address CGIs. Every run serves the web pages of the browser
// palette (/navi/start.html, /navi/bootup.html); with --https and --map
// they are served over plain http by a service of their own (a browser
// trusts no test certificate), whose port follows the certificate lines.
// With --map the group service answers two news items and an announcement.
// With --map the environment check offers no update (the newest version is
// the client's own) unless --offer-update is given: then the package server
// of this service serves the newer program's installer (a plain text that
// installs nothing, slowly enough to watch its progress and to cancel it),
// and the check carries its digest; with --offer-packages it
// announces a newer genre icon set (version 611, one above the test
// install's) with its digest, and the package server serves it: the demo's
// icons drawn as squares; and --data DIR keeps the
// accounts' favourites, folders and groups in DIR from one run to the next.
// A new service (no groups kept yet) starts with a group of "taro" that
// the user "hanako" has joined with her position published.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/text/sjis_literal.h"
#include "tests/service/account_service.h"
#include "tests/service/dlp_service.h"
#include "tests/service/group_service.h"
#include "tests/service/map_data_service.h"
#include "tests/service/mybox_service.h"
#include "tests/service/package_service.h"
#include "tests/service/route_service.h"
#include "tests/service/search_service.h"
#include "tests/service/test_service.h"
#include "tests/service/traffic_service.h"
#include "tests/service/weather_service.h"
#include "tests/service/web_page_service.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

int main(int argc, char** argv) {
  bool https = false;
  bool map = false;
  bool offerUpdate = false;
  bool offerPackages = false;
  std::string dataFolder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--https") == 0) {
      https = true;
    } else if (std::strcmp(argv[i], "--map") == 0) {
      map = true;
    } else if (std::strcmp(argv[i], "--offer-update") == 0) {
      offerUpdate = true;
    } else if (std::strcmp(argv[i], "--offer-packages") == 0) {
      offerPackages = true;
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataFolder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--https] [--map [--offer-update] [--offer-packages] [--data DIR]]\n", argv[0]);
      return 2;
    }
  }
  // Block the stop signals before the server's threads start, so that only
  // sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  testservice::TestService service(https ? testservice::TestService::Scheme::Https
                                         : testservice::TestService::Scheme::Http);
  std::unique_ptr<testservice::MapDataService> mapData;
  std::unique_ptr<testservice::TrafficService> traffic;
  if (map) {
    mapData = std::make_unique<testservice::MapDataService>(service);
    traffic = std::make_unique<testservice::TrafficService>(service);
  }
  if (!service.Start()) {
    std::fprintf(stderr, "cannot start the test service\n");
    return 1;
  }
  // The browser palette's pages: over plain http, on a service of their own
  // when the others speak https.
  std::unique_ptr<testservice::TestService> pages;
  if (https && map) {
    pages = std::make_unique<testservice::TestService>(testservice::TestService::Scheme::Http);
    if (!pages->Start()) {
      std::fprintf(stderr, "cannot start the web page service\n");
      return 1;
    }
  }
  testservice::WebPageService webPages(pages ? *pages : service);
  // The phone locator requires HTTPS: it runs on a service of its own.
  std::unique_ptr<testservice::TestService> secure;
  std::unique_ptr<testservice::DlpService> locator;
  if (map) {
    secure = std::make_unique<testservice::TestService>(testservice::TestService::Scheme::Https);
    if (!secure->Start()) {
      std::fprintf(stderr, "cannot start the locator service\n");
      return 1;
    }
    testservice::DlpOptions options;
    options.userId = "taro";
    options.password = "secret";
    options.dlpId = "09012345678";
    options.dlpPassword = "demo";
    locator = std::make_unique<testservice::DlpService>(*secure, options);
  }
  std::unique_ptr<testservice::AccountService> accounts;
  std::unique_ptr<testservice::RouteService> routes;
  std::unique_ptr<testservice::SearchService> search;
  std::unique_ptr<testservice::MyBoxService> myBox;
  std::unique_ptr<testservice::WeatherService> weather;
  std::unique_ptr<testservice::GroupService> groups;
  std::unique_ptr<testservice::PackageService> packages;
  if (map) {
    // The map identities scripts/run-navi.sh writes.
    weather = std::make_unique<testservice::WeatherService>(service, testservice::ServiceIds{"10002", "20002"});
    weather->SetTexts("晴れ時々くもり　最高気温18度　最低気温9度"_sj, "東京都千代田区"_sj);
    routes = std::make_unique<testservice::RouteService>(service, true);  // the guide pictures too
    search = std::make_unique<testservice::SearchService>(service);
    // The genre trees list the genres the world has facilities of.
    search->UseWorldGenres();
    testservice::AccountOptions accountOptions = testservice::ProgramAccountOptions();
    accountOptions.dlpHost = "127.0.0.1:" + std::to_string(secure->Port());
    if (!offerUpdate) accountOptions.newestVersion = 0;
    using testservice::PackageService;
    if (offerUpdate || offerPackages) {
      // The package server is this service (the program asks for packages
      // over https when its other requests go so); the environment check's
      // data block carries the digest of each package offered, without
      // which the program refuses it.
      packages = std::make_unique<PackageService>(service);
      std::string apEntry = "<ap>\r\nhost=ap.test.example\r\ncgi=/cgi-bin/ap.cgi\r\nver=620\r\n</ap>\r\n";
      std::string iconEntry = "<icon>\r\nhost=icon.test.example\r\ncgi=/cgi-bin/icon.cgi\r\nver=3,12\r\n</icon>\r\n";
      std::string digests;
      if (offerUpdate) {
        // The newer program's installer, a plain text that installs
        // nothing, served slowly enough that its progress can be watched
        // and the download cancelled.
        const testservice::ProgramUpdateOffer offer = testservice::OfferProgramUpdate(
            service, *packages, accountOptions.newestVersion, std::chrono::milliseconds(4));
        apEntry = offer.tableEntry;
        digests += offer.digestLine;
      }
      if (offerPackages) {
        // The revised icon set as package 3 of the icon kind.
        const vistrel::tools::GenreIconFiles icons = vistrel::tools::GenreIconSet(true);
        const std::string answer = PackageService::Answer(PackageService::Record3(icons.image, icons.mask, icons.index));
        packages->SetAnswer("icon", answer);
        digests += PackageService::DigestLine("icon3", answer);
        iconEntry = "<icon>\r\nhost=127.0.0.1:" + std::to_string(service.Port()) + "\r\ncgi=" + PackageService::kPath +
                    "\r\nver=3,611\r\n</icon>\r\n";
      }
      accountOptions.checkEnvData = digests;
      accountOptions.apTable = apEntry + iconEntry;
    }
    accounts = std::make_unique<testservice::AccountService>(service, accountOptions);
    accounts->AddAccount("taro", "secret");
    accounts->AddAccount("demo", "demo");
    // The signed-in user of a session: the favourites and groups are the
    // account's, whichever session asks.
    const auto userOf = [accounts = accounts.get()](const std::string& aid) -> std::optional<std::string> {
      for (const char* user : {"taro", "demo"})
        if (!aid.empty() && accounts->MapSessionOf(user) == aid) return std::string(user);
      return std::nullopt;
    };
    myBox = std::make_unique<testservice::MyBoxService>(service, userOf);
    myBox->UseRealClock();  // the demo's favourites are dated as they are made
    // The weather service serves a live session only, as the real one.
    weather->SetSessions([userOf](const std::string& aid) { return userOf(aid).has_value(); });
    // The groups of the signed-in users (the favourites identities of run-navi.sh).
    testservice::GroupOptions groupOptions;
    groupOptions.ids = {"10004", "20004"};
    groupOptions.userOf = userOf;
    groupOptions.positionPublished = [box = myBox.get()](const std::string& user, int lon, int lat,
                                                         const std::string& title, const std::string& message) {
      box->PublishOwnPosition(user, lon, lat, title, message);
    };
    groups = std::make_unique<testservice::GroupService>(service, groupOptions);
    groups->UseRealClock();  // a position published now is dated now
    const bool freshGroups = dataFolder.empty() || !std::filesystem::exists(dataFolder + "/groups.txt");
    if (!dataFolder.empty()) {
      myBox->KeepIn(dataFolder + "/favourites.txt");
      groups->KeepIn(dataFolder + "/groups.txt");
    }
    // A new service's other users: "hanako", who has joined a group of the
    // saved login "taro" and published where she is (a few hundred metres
    // from the world's centre), so that the radar shows a member; "hanako"
    // and "demo" can be found and invited by their ids or mail addresses.
    if (freshGroups) {
      groups->AddAccount("", "taro", "taro", "taro@example.jp");
      groups->AddAccount("", "demo", "demo", "demo@example.jp");
      groups->AddAccount("", "hanako", "山田花子"_sj, "hanako@example.jp");
      testservice::GroupService::JoinedMember hanako;
      hanako.userId = "hanako";
      hanako.positioned = true;
      hanako.lon = pntest::kWorldCentreLon + 12000;
      hanako.lat = pntest::kWorldCentreLat + 6000;
      hanako.message = "駅の近くにいます"_sj;
      groups->AddJoinedGroup("taro", "家族"_sj, "デモのグループ"_sj, {hanako});
    }
    // The service's news (the second one with its web page, the start
    // page) and an announcement, as the news list shows them.
    const std::string page = "http://127.0.0.1:" + std::to_string(service.Port()) + "/navi/start.html";
    groups->SetAnswer("SrchNews", testservice::V4Text("v4newssrch", "03000000", 2,
                                                      {{"2026-12-01-09-00-00", "1", "地図を更新しました"_sj,
                                                        "新しい道路と施設を地図に加えました。"_sj, ""},
                                                       {"2026-12-10-09-00-00", "2", "メンテナンスのお知らせ"_sj,
                                                        "12月20日 2時から4時までサービスを休止します。<URL>"_sj + page +
                                                            "</URL>",
                                                        ""}}));
    groups->SetAnswer("SrchAnnounce",
                      testservice::V4Text("v4annsrch", "03000000", 1,
                                          {{"2026-12-12-10-00-00", "3", "グループ機能のご案内"_sj,
                                            "グループでメンバーの位置を見ることができます。"_sj, "", ""}}));
  }
  std::printf("%d\n", service.Port());
  if (https) std::printf("%s\n", service.CaFile().c_str());
  if (secure) std::printf("%s\n", secure->CaFile().c_str());
  if (pages) std::printf("%d\n", pages->Port());
  if (mapData) std::printf("%s", mapData->ServiceTableText().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.Stop();
  if (secure) secure->Stop();
  if (pages) pages->Stop();
  return 0;
}
