// The program as it runs: the application object and the main frame with
// the program's own links (CNaviLinks, every module as the program joins
// it), the program's own skin, icons and templates and the real map
// control over the synthetic world, against the local test service's
// accounts, favourites, groups and news. Behaviour that crosses modules is
// tested here.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/registry_key.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/store/local_contents.h"
#include "app/data/detail_templates.h"
#include "app/data/product_skin.h"
#include "app/data/program_icons.h"
#include "app/data/route_image_pictures.h"
#include "app/data/sprite_strips.h"
#include "app/data/telop_marks.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/import_progress.h"
#include "app/frame/navi_links.h"
#include "app/ui/dialogs/message_dlg.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/component/registration.h"
#include "platform/controls/control.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/group_service.h"
#include "tests/service/map_data_service.h"
#include "tests/service/mybox_service.h"
#include "tests/service/search_service.h"
#include "tests/support/links/local_contents_owner_double.h"
#include "tests/support/synthetic_world.h"

namespace frametest {

class ProgramTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The service offers no program update, as the demo's does: an online
    // start's update check ends at once.
    testservice::AccountOptions options = testservice::ProgramAccountOptions();
    options.newestVersion = 0;
    accounts_ = std::make_unique<testservice::AccountService>(service_, options);
    accounts_->AddAccount(kUser, kPassword);
    ASSERT_NO_FATAL_FAILURE(InstallProgram());
    myBox_ = std::make_unique<testservice::MyBoxService>(service_, testservice::MyBoxService::EachAidItsOwnUser());
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    // The group service with its news, which an online start asks for;
    // each session is a user of its own, as for the favourites.
    testservice::GroupOptions groupOptions{{"10004", "20004"}, "", {}, {}};
    groupOptions.userOf = testservice::MyBoxService::EachAidItsOwnUser();
    // A position published becomes the publisher's own-position favourite.
    groupOptions.positionPublished = [this](const std::string& user, int lon, int lat, const std::string& title,
                                            const std::string& message) {
      if (myBox_) myBox_->PublishOwnPosition(user, lon, lat, title, message);
    };
    groups_ = std::make_unique<testservice::GroupService>(service_, groupOptions);
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    nextLinks_.reset();
    searches_.reset();
    groups_.reset();
    mapData_.reset();
    myBox_.reset();
    InstallTest::TearDown();
  }

  // The search service too, for tests whose pages load what it answers
  // (the phone directory's kinds when its pages are first shown).
  void ServeSearches() { searches_ = std::make_unique<testservice::SearchService>(service_); }

  // Starts the program: online with the stored account, or offline with
  // the login cancelled. The messages shown during the start are kept.
  CMainFrame& Start(bool online) {
    login_.cancel = !online;
    app_ = std::make_unique<CNaviApp>(std::string(), links_);
    links_.Attach(*app_);
    EXPECT_TRUE(app_->InitInstance());
    plat::Application::ProcessPendingEvents();
    return *app_->MainFrame();
  }

  // Closes the program as the user does and starts it again, offline, as
  // a new process would: with links of its own (nextLinks_); `between`
  // runs while no program runs.
  CMainFrame& Restart(const std::function<void()>& between = {}) {
    CloseProgram(app_.get());
    app_.reset();
    if (between) between();
    nextLinks_ = std::make_unique<CNaviLinks>();
    login_.cancel = true;
    app_ = std::make_unique<CNaviApp>(std::string(), *nextLinks_);
    nextLinks_->Attach(*app_);
    EXPECT_TRUE(app_->InitInstance());
    plat::Application::ProcessPendingEvents();
    return *app_->MainFrame();
  }

  // The state of the main frame's first skin button of an action (-1: the
  // skin has none).
  int ButtonState(int actionId) const {
    for (const auto& button : app_->Skin().buttons) {
      if (button->actionId == actionId) return button->state;
    }
    return -1;
  }

  // The names of the imported files the store holds.
  std::vector<std::string> ImportedFileNames() {
    CImportManager& manager = *links_.ImportManager();
    std::vector<std::string> names;
    const int n = manager.GetOrigFileList();
    for (int i = 0; i < n; ++i) {
      char name[260] = {};
      if (manager.GetOrigFileName(i, name) == 0) names.emplace_back(name);
    }
    return names;
  }

  // A favourite in the user's local contents file before the program
  // starts, as the favourites store writes it.
  void StoreFavouriteBeforeStart(const tagSMYBOXADD& add) {
    linkstest::RecordingLocalContentsOwner owner;
    owner.userId = kUser;
    owner.cacheFolder = sandbox_->Path("cache");
    CLocalContents store;
    store.SetOwner(&owner);
    store.ReadFile(kUser, owner.CacheFolder());
    ASSERT_EQ(store.AddObject(add), 1);
  }

  // The favourites service keeps the favourites under the signed-in
  // account's name.
  void ServeFavouritesOfTheSignedInUser() {
    myBox_ = std::make_unique<testservice::MyBoxService>(
        service_, [accounts = accounts_.get()](const std::string& aid) -> std::optional<std::string> {
          if (!aid.empty() && accounts->MapSessionOf(kUser) == aid) return std::string(kUser);
          return std::nullopt;
        });
  }

  // A favourite at the synthetic world's centre.
  static tagSMYBOXADD FavouriteAtCentre(const char* title) {
    tagSMYBOXADD add{};
    plat::text::CopyToField(add.gnrcd, "A0100");
    plat::text::CopyToField(add.subgnr, "01");
    plat::text::CopyToField(add.mkid, "1100");
    plat::text::CopyToField(add.title, title);
    add.lon = pntest::kWorldCentreLon;
    add.lat = pntest::kWorldCentreLat;
    return add;
  }

  // A person who imports without syncing: the start's dialogs answered,
  // an import's progress waited for to its end, messages kept in `told`
  // and questions answered no. Empty for any other dialog.
  std::optional<int> RespondAsImporter(plat::dlg::Dialog& d, std::vector<std::string>& told) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
      told.push_back(box->Line(0) + box->Line(1));
      return (box->Type() & MB_YESNO) != 0 ? IDNO : IDOK;
    }
    return std::nullopt;
  }

  // A message box's lines and type kept in shown_; null for any other
  // dialog.
  CMessageDlg* KeepMessage(plat::dlg::Dialog& d) {
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box != nullptr) shown_.push_back(Shown{box->Line(0) + box->Line(1) + box->Line(2), box->Type()});
    return box;
  }

  // A sync's progress answered once the sync has ended and the result it
  // posted was handled.
  int AnswerWhenTheSyncEnded() {
    CMainFrame& frame = *app_->MainFrame();
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !frame.IsSyncRunning(); }, 60000));
    plat::Application::ProcessPendingEvents();
    return IDOK;
  }

  // Whether the map control comes to show the synthetic world's park (a
  // map drawn from the map data), within a generous limit.
  static bool MapShowsThePark(HWND control) {
    return plat::Application::ProcessEventsUntil(
        [&] {
          plat::WindowImage image;
          return plat::RenderWindow(control, &image) &&
                 std::count(image.pixels.begin(), image.pixels.end(), pntest::kWorldParkColor) > 1000;
        },
        60000);
  }

  // Answers the program's dialogs from now on as RespondAsImporter does,
  // the imported data's delete question through `whileAsking` (Cancel
  // while it is empty); the members named live as long as the test.
  void AnswerAsImporter(std::function<int(CImportDeleteDlg&)>& whileAsking, std::vector<std::string>& told) {
    plat::dlg::SetModalDialogResponder([this, &whileAsking, &told](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondAsImporter(d, told)) return *answer;
      if (auto* asking = dynamic_cast<CImportDeleteDlg*>(&d); asking != nullptr && whileAsking) return whileAsking(*asking);
      return IDCANCEL;
    });
  }

  // A key pressed in a window, as the message loop hands it over.
  void PressKey(HWND window, WPARAM key) {
    plat::ctl::DispatchKeyMessage(plat::ctl::MSG{window, WM_KEYDOWN, key, 0});
    plat::Application::ProcessPendingEvents();
  }

  CNaviLinks links_;
  std::unique_ptr<testservice::MyBoxService> myBox_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  std::unique_ptr<testservice::GroupService> groups_;
  std::unique_ptr<testservice::SearchService> searches_;
  std::unique_ptr<CNaviApp> app_;
  std::unique_ptr<CNaviLinks> nextLinks_;  // the links of a program started again

 private:
  // The program's own data as its install has it (the product skin with
  // the service's start page on its web buttons), the map control
  // registered in the sandbox with its cache folder, and the synthetic
  // world's centre as the saved map position.
  void InstallProgram() {
    using plat::reg::Hive;
    using plat::reg::RegKey;
    std::string error;
    const std::string bin = sandbox_->Path("Bin");
    const std::string skin = plat::fs::Join(sandbox_->Path("Skin"), pndata::kProductSkinName);
    ASSERT_TRUE(pndata::WriteProductSkin(skin, &error, webPages_->StartUrl() + "?uid=&lon=&lat=")) << error;
    ASSERT_TRUE(pndata::WriteProgramIcons(bin, &error)) << error;
    ASSERT_TRUE(pndata::WriteTelopMarks(bin, &error)) << error;
    ASSERT_TRUE(pndata::WriteSpriteStrips(bin, &error)) << error;
    ASSERT_TRUE(pndata::WriteRouteImagePictures(bin, &error)) << error;
    ASSERT_TRUE(vistrel::tools::WriteIconSets(bin, &error)) << error;
    ASSERT_TRUE(pndata::WriteDetailTemplates(bin, &error)) << error;
    ASSERT_TRUE(pntest::WriteWorldDefinitions(bin));
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("cache")));
    const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("SkinName", pndata::kProductSkinName));
    ASSERT_TRUE(user.SetString("CachePath", sandbox_->Path("cache") + "/"));
    ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
    ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
    ASSERT_TRUE(user.SetDword("MapScale", 10000));
  }
};

}  // namespace frametest
