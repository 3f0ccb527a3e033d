// The map view with the real map control, created by its class identifier
// from a sandbox registration, over a sandbox program folder with map
// definitions, offline.
#include <gtest/gtest.h>

#include <memory>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/net/session.h"
#include "platform/registry/registry.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "tests/service/map_data_service.h"
#include "tests/support/gui_environment.h"
#include "tests/support/links/map_view_frame_double.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

using plat::reg::Hive;
using plat::reg::RegKey;

// The view, recording the net-mode events it receives.
class RecordingView : public CMapView {
 public:
  using CMapView::CMapView;
  // One entry for each net-mode event, in order of arrival. The test waits for the list to fill,
  // since the event comes through the message loop and not during creation.
  std::vector<int> netModes;
  // Records the mode first and then passes it to the base class, whose handling tells the frame.
  // Without the forward call frame.netStatuses would stay empty.
  void OnChangeNetModeVistrel(std::int16_t online) override {
    netModes.push_back(online);
    CMapView::OnChangeNetModeVistrel(online);
  }
};

TEST(MapViewWithVistrel, CreatesAndConfiguresTheRealControl) {
  auto sandbox = pntest::SandboxFromFixture("install");
  ASSERT_TRUE(sandbox && sandbox->ok());
  ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox->Path("Bin")));
  ASSERT_TRUE(sandbox->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox->Path("cache")));
  // Registration has to come before the view is created, because creation looks the control up by
  // its class identifier.
  const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
  ASSERT_TRUE(registered.ok()) << registered.message;
  std::vector<std::string> boxes;
  // Answers each message box with IDOK, so that none waits for a user during the run.
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.emplace_back(r.text);
    return IDOK;
  });

  RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
  const std::string cache = sandbox->Path("cache") + "/";
  ASSERT_TRUE(user.SetString("CachePath", cache));
  ASSERT_TRUE(user.SetString("CacheSize", "80"));
  ASSERT_TRUE(user.SetDword("BandIndex", 0));
  ASSERT_TRUE(user.SetDword("LayerIndex", 0));
  ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
  ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
  ASSERT_TRUE(user.SetDword("MapScale", 25000));
  CSettingInfo settings;
  // Load comes after the registry writes above, since the expectations below compare the control
  // with those values.
  ASSERT_EQ(settings.Load(), 1);
  linkstest::RecordingMapViewFrame frame(settings.Registry());
  // Offline start: the view then switches the control to offline mode, and that switch causes the
  // net-mode event awaited below.
  frame.online = 0;
  {
    RecordingView view(settings, frame);
    // Must be set before Create, which selects the stored layer through the frame. The lambda
    // holds the view by reference, so the frame may not select a layer once this block has ended.
    frame.selectLayer = [&view](int index) { view.Vistrel().SetLayerFileNum(static_cast<std::int16_t>(index)); };
    plat::Window parent;
    ASSERT_TRUE(parent.Create(0, RECT{0, 0, 1000, 700}, 0));
    ASSERT_TRUE(view.Create(parent.Handle(), RECT{0, 0, 1000, 700}, WS_CHILD | WS_VISIBLE));
    CVistrel& v = view.Vistrel();
    ASSERT_TRUE(v.IsCreated()) << v.LastCreateMessage();
    EXPECT_TRUE(plat::IsWindow(v.GetSafeHwnd()));

    EXPECT_EQ(v.GetLongitude(), pntest::kWorldCentreLon);
    EXPECT_EQ(v.GetLatitude(), pntest::kWorldCentreLat);
    EXPECT_DOUBLE_EQ(v.GetScale(), 25000.0);
    EXPECT_DOUBLE_EQ(view.GetZoomScale(), 25000.0);
    // SettingFlag, with the traffic emphasis bit that the last step switches on.
    EXPECT_EQ(v.GetExecMode(), settings.Registry().Values().settingFlag | 0x100000);
    // The stored CacheSize of 80 is above the upper limit, so the control gets 50 MB: 50 << 20 =
    // 52428800 bytes.
    EXPECT_EQ(v.GetCacheSize(), 50 << 20);
    EXPECT_EQ(v.GetCacheDir(), cache);
    EXPECT_EQ(v.LastCallStatus(), plat::component::DispStatus::Ok);

    // The offline switch comes back as the control's net-mode event.
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.netModes.empty(); }, 60000));
    // The two sides number the state differently: the control reports offline as mode 0, and the
    // frame receives it as status 1.
    EXPECT_EQ(view.netModes.front(), 0);
    // ... which the view hands to the frame as the offline net status.
    EXPECT_EQ(frame.netStatuses, std::vector<int>{1});
    // The child view goes before its parent window, and both go while the frame and the settings
    // still exist.
    view.Destroy();
    parent.Destroy();
  }
  // The responder refers to the local list of boxes, so it is removed before that list goes out of
  // scope.
  plat::SetMessageBoxResponder(nullptr);
}

// The secure flag of the settings decides the scheme of the control's map
// requests, which carry the account's identities: https unless it is 0.
TEST(MapViewWithVistrel, TheControlsMapRequestsFollowTheSecureFlag) {
  // Both spellings are set because network libraries differ in which one they read. Requests to
  // the local services then bypass a proxy configured in the environment.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  // Both services run through all the cases, so each case can check that requests reach one of
  // them and that the other gets none.
  testservice::TestService plain(testservice::TestService::Scheme::Http);
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  ASSERT_TRUE(plain.Start());
  ASSERT_TRUE(secure.Start());
  // Lets the https connections accept the test service's certificate; needed before the first
  // control is created.
  plat::net::SetExtraCaFile(secure.CaFile());
  testservice::MapDataService plainData(plain), secureData(secure);

  struct Case {
    const char* name;
    int flag;  // -1: no flag in the registry nor in the server settings
    bool overHttps;
  };
  // An unset flag expects the same result as 1; only an explicit 0 leads to plain http.
  for (const Case& c : {Case{"unset", -1, true}, Case{"1", 1, true}, Case{"0", 0, false}}) {
    SCOPED_TRACE(c.name);
    testservice::TestService& expected = c.overHttps ? secure : plain;
    testservice::TestService& other = c.overHttps ? plain : secure;
    // Each case has its own sandbox, so the registration, the registry values and the cache folder
    // are set up again inside the loop.
    auto sandbox = pntest::SandboxFromFixture("install");
    ASSERT_TRUE(sandbox && sandbox->ok());
    ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox->Path("Bin")));
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox->Path("cache")));
    // The fixture's server settings leave the flag to the registry.
    RegKey machine = *RegKey::Create(Hive::LocalMachine, kProgramRegistryKey);
    // A negative flag removes the value instead of storing -1, because the unset case needs it to
    // be absent.
    ASSERT_TRUE(c.flag < 0 ? machine.DeleteValue("SecureFlag") : machine.SetDword("SecureFlag", c.flag));
    const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("CachePath", sandbox->Path("cache") + "/"));
    ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
    ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
    // The endpoint table the program keeps names the map services' host.
    const std::string table = (c.overHttps ? secureData : plainData).ServiceTableText();
    // The table comes from the service that matches the expected scheme, and it is stored before
    // Load.
    ASSERT_TRUE(user.SetBinary("ServiceInfo", table));
    CSettingInfo settings;
    ASSERT_EQ(settings.Load(), 1);
    // An absent flag comes out of Load as -1, not as a default, so the choice of https for it is
    // made later.
    ASSERT_EQ(settings.GetSecureFlag(), c.flag);
    linkstest::RecordingMapViewFrame frame(settings.Registry());
    frame.online = 1;
    // The services outlive the cases. Requests left from the case before could end the wait too
    // early or spoil the zero count below.
    plain.ClearRequests();
    secure.ClearRequests();
    {
      CMapView view(settings, frame);
      frame.selectLayer = [&view](int index) { view.Vistrel().SetLayerFileNum(static_cast<std::int16_t>(index)); };
      plat::Window parent;
      ASSERT_TRUE(parent.Create(0, RECT{0, 0, 800, 600}, 0));
      ASSERT_TRUE(view.Create(parent.Handle(), RECT{0, 0, 800, 600}, WS_CHILD | WS_VISIBLE));
      ASSERT_TRUE(view.Vistrel().IsCreated()) << view.Vistrel().LastCreateMessage();
      // Configuring the control asks for the usable-map list.
      const bool asked = plat::Application::ProcessEventsUntil(
          [&] {
            for (const auto& r : expected.Requests())
              if (r.path == testservice::kUsableMapPath) return true;
            return false;
          },
          60000);
      // EXPECT rather than ASSERT, so the view and its parent are still destroyed when the request
      // never arrives.
      EXPECT_TRUE(asked) << "the usable-map list was not asked for over " << (c.overHttps ? "https" : "http");
      view.Destroy();
      parent.Destroy();
    }
    // Counts requests for any path, so even one sent over the wrong scheme fails the case.
    EXPECT_EQ(other.RequestCount(), 0u);
    // Checks every recorded request, not just the usable-map one, for the cid parameter in its
    // query.
    for (const auto& r : expected.Requests()) EXPECT_NE(r.query.find("cid="), std::string::npos) << r.path;
  }
  plat::net::SetExtraCaFile("");
}

}  // namespace
