// The map control as its host sees it: registered into the registry,
// created by class id in a host window, started, pointed at the map
// service, moved and zoomed, and reporting through its events; the
// module's exports and its unregistration.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "app/common/folder_util.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "platform/component/host.h"
#include "platform/component/property_frame.h"
#include "platform/dialog/dialog_template.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/handles/handles.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/qt_window.h"
#include "platform/window/message_loop.h"
#include "tests/mapctrl/engine/control/vistrel_ctrl_fixture.h"
#include "tests/service/paint_watch.h"
#include "tests/service/map_data_service.h"
#include "tests/support/exported_functions.h"

using namespace vistreltest;
using plat::reg::Hive;
using plat::reg::RegKey;

using namespace plat::literals;

namespace {

// The dark pixels where the property page draws its line of text (a
// rectangle of dialog units of the page's font).
int DarkPixelsOfThePageText(const QImage& image) {
  const RECT text = plat::dlg::MapDialogRect(RECT{7, 25, 7 + 229, 25 + 16}, 9);
  int dark = 0;
  for (int y = text.top; y < text.bottom && y < image.height(); ++y)
    for (int x = text.left; x < text.right && x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 96) ++dark;
  return dark;
}

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new enginetest::GuiEnvironment);

TEST_F(VistrelTest, HostStartsTheControlPointsItAtTheMapServiceAndMovesIt) {
  EXPECT_EQ(Get(id::kHwnd), Value::Handle(hwnd_));
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataOptions options;
  options.cid = "C1", options.sid = "S1", options.aid = "A1";
  testservice::MapDataService maps(service, options);
  // The endpoint table reaches the control through the registry value the
  // main program writes (the control's key is the module's string 202).
  auto key = RegKey::Create(Hive::CurrentUser, "Software\\QUELMA\\XeltNet\\PC");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetBinary("ServiceInfo", maps.ServiceTableText()));

  EXPECT_EQ(CallLong(id::kInitalize), 0);
  // The local service speaks plain http.
  EXPECT_EQ(CallLong(id::kSetSecureRequests, {Value::Short(0)}), 0);
  char userData[1024] = {};
  ASSERT_GT(GetUserDataFolder(userData, sizeof userData), 0);
  EXPECT_EQ(Get(id::kCacheDir), Value::String(userData));
  EXPECT_EQ(Get(id::kCacheSize), Value::Long(52428800));

  EXPECT_EQ(CallLong(id::kUpdateServiceInfo), 0);
  EXPECT_EQ(CallLong(id::kSetAID, {Value::String("A1")}), 0);
  // The usable-map list comes from the service: success only with the table in place.
  EXPECT_EQ(CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")}), 0);
  Put(id::kCacheDir, Value::String(world_.cache()));
  EXPECT_EQ(Get(id::kCacheDir), Value::String(world_.cache()));
  Put(id::kCacheSize, Value::Long(0));
  EXPECT_EQ(Get(id::kCacheSize), Value::Long(52428800));

  // Moving and zooming through the properties and the view members.
  Put(id::kLongitude, Value::Long(pntest::kWorldCentreLon));
  Put(id::kLatitude, Value::Long(pntest::kWorldCentreLat));
  Put(id::kScale, Value::Double(100.0));
  EXPECT_EQ(Get(id::kScale), Value::Double(750.0));
  EXPECT_EQ(CallLong(id::kUpdateMap, {Value::Long(-5), Value::Long(pntest::kWorldCentreLat + 1000),
                                      Value::Double(25000.0), Value::Double(0.0)}),
            0);
  EXPECT_EQ(Get(id::kLongitude), Value::Long(pntest::kWorldCentreLon));
  EXPECT_EQ(Get(id::kLatitude), Value::Long(pntest::kWorldCentreLat + 1000));
  EXPECT_EQ(Get(id::kScale), Value::Double(25000.0));
  // The kind whose letter is given: 'j' covers 25,001 to 100,000 in the
  // world's scale table, whose typical scale is their integer mean.
  EXPECT_EQ(CallLong(id::kUpdateMap3, {Value::Long(0), Value::Long(0), Value::Short('j'), Value::Double(0.0)}), 0);
  EXPECT_EQ(Get(id::kScale), Value::Double(62500.0));
  EXPECT_EQ(CallLong(id::kGetMapType, {Value::Double(10000.0)}), 'h' - 'a');
  EXPECT_EQ(CallLong(id::kIsVicsEnable, {Value::Double(1.0e9)}), -1);

  // Offline and back: the host hears of each switch through ChangeNetMode.
  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Short(0)}), 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return sink_.Count(ev::kChangeNetMode) == 1; }, 60000));
  EXPECT_EQ(sink_.Last(ev::kChangeNetMode)->args, std::vector<Value>{Value::Short(0)});
  EXPECT_EQ(Call(id::kGetNetMode), Value::Short(0));
  // Recentred on the client centre: the view stays where it was.
  EXPECT_EQ(Get(id::kLongitude), Value::Long(pntest::kWorldCentreLon));
  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Short(1)}), 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return sink_.Count(ev::kChangeNetMode) == 2; }, 60000));
  EXPECT_EQ(sink_.Last(ev::kChangeNetMode)->args, std::vector<Value>{Value::Short(1)});
  EXPECT_EQ(Call(id::kGetNetMode), Value::Short(1));
}

TEST_F(VistrelTest, EngineMessagesBecomeEvents) {
  struct Case {
    const char* what;
    unsigned msg;
    WPARAM wParam;
    short online;  // the network mode when the message arrives
    DispId event;  // 0: none
    std::vector<Value> args;
  };
  const Case cases[] = {
      {"begin, online", VORN_BEGINNETACCESS, 0, 1, ev::kBeginNetAccess, {}},
      {"end, online", VORN_ENDNETACCESS, 0, 1, ev::kEndNetAccess, {}},
      {"begin, offline", VORN_BEGINNETACCESS, 0, 0, 0, {}},
      {"end, offline", VORN_ENDNETACCESS, 0, 0, 0, {}},
      {"net mode", VORN_CHANGENETMODE, 1, 1, ev::kChangeNetMode, {Value::Short(1)}},
      {"certificate", VORN_CERTIFYERROR, 0, 1, ev::kCertifyError, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallLong(id::kSetNetMode, {Value::Short(c.online)});
    Pump();
    sink_.events.clear();
    ASSERT_TRUE(plat::PostMessage(hwnd_, c.msg, c.wParam, 0));
    Pump();
    if (c.event == 0) {
      EXPECT_TRUE(sink_.events.empty());
      continue;
    }
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].id, c.event);
    EXPECT_EQ(sink_.events[0].args, c.args);
  }
}

TEST_F(VistrelTest, ControlOutlivesItsWindowAndTakesANewOne) {
  EXPECT_EQ(CallLong(id::kInitalize), 0);
  host_.Destroy();  // the child goes with the host's window
  EXPECT_FALSE(plat::IsWindow(hwnd_));
  EXPECT_EQ(Get(id::kHwnd), Value::Handle(0));
  EXPECT_EQ(CallLong(id::kUpdateMap, {Value::Long(0), Value::Long(0), Value::Double(0.0), Value::Double(0.0)}), 0);
  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Short(0)}), 0);
  Pump();
  EXPECT_EQ(sink_.Count(ev::kChangeNetMode), 0);  // nowhere to post the engine's message to

  ASSERT_TRUE(host_.Create(0, RECT{0, 0, 320, 240}, 0));
  const HWND again = obj_->CreateControlWindow(host_.Handle(), RECT{0, 0, 320, 240});
  ASSERT_TRUE(plat::IsWindow(again));
  EXPECT_EQ(Get(id::kHwnd), Value::Handle(again));
  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Short(1)}), 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return sink_.Count(ev::kChangeNetMode) == 1; }, 60000));
}

// Destroying the control while its area download waits for a stalled
// server: the download's thread is stopped before the client it fetches
// through goes, online (the download can be released) and offline (it
// cannot: the server is not usable), so nothing touches a dead client.
TEST_F(VistrelTest, DestroyedWhileItsAreaDownloadWaitsForTheServer) {
  for (const short online : {1, 0}) {
    SCOPED_TRACE(online ? "online" : "offline");
    if (obj_ == nullptr) {  // a second control in the same host
      plat::component::CreateResult created = plat::component::CreateComponent(vistrel::kControlClassId);
      ASSERT_TRUE(created.result.ok()) << created.result.message;
      obj_ = std::move(created.object);
      ASSERT_NE(obj_->CreateControlWindow(host_.Handle(), RECT{0, 0, 640, 480}), 0u);
    }
    testservice::TestService service;
    ASSERT_TRUE(service.Start());
    testservice::MapDataService maps(service);
    auto key = RegKey::Create(Hive::CurrentUser, "Software\\QUELMA\\XeltNet\\PC");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetBinary("ServiceInfo", maps.ServiceTableText()));
    ASSERT_EQ(CallLong(id::kInitalize), 0);
    ASSERT_EQ(CallLong(id::kSetSecureRequests, {Value::Short(0)}), 0);
    ASSERT_EQ(CallLong(id::kUpdateServiceInfo), 0);
    ASSERT_EQ(CallLong(id::kSetAID, {Value::String("A1")}), 0);
    ASSERT_EQ(CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")}), 0);
    Put(id::kCacheDir, Value::String(world_.cache()));
    const POINT sw = pntest::WorldPosition(-400, -400), ne = pntest::WorldPosition(400, 400);
    ASSERT_EQ(CallLong(id::kSetDownloadArea,
                       {Value::Long(sw.x), Value::Long(sw.y), Value::Long(ne.x), Value::Long(ne.y), Value::Long(4)}),
              0);
    testservice::Fault stall;
    stall.stall = std::chrono::milliseconds(20000);
    service.SetFault(testservice::kGetMapPath, stall);
    ASSERT_EQ(CallLong(id::kDownloadMap, {Value::Long(2)}), 1);
    auto fetching = [&] {
      for (const auto& r : service.Requests())
        if (r.path == testservice::kGetMapPath) return true;
      return false;
    };
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(fetching, 60000));
    if (online == 0) {
      ASSERT_EQ(CallLong(id::kSetNetMode, {Value::Short(0)}), 0);
    }
    obj_.reset();  // with ASan, a thread left with the dead client aborts here
  }
}

// A window that asks to be painted again every 20 ms and counts its
// paints: it goes on painting while the GUI thread is free.
class ProbeWindow : public testservice::PaintProbe {
 protected:
  void OnTimer(UINT_PTR) override { Invalidate(false); }
};

// Changing the cache folder while the map service holds back its answer to
// the usable-map list: the list is asked for aside, so the host's windows go
// on painting through the wait, the control stays online, and the list comes
// into the new folder once the service answers.
TEST_F(VistrelTest, ACacheFolderChangeLeavesTheWindowsPaintingWhileTheServiceIsSilent) {
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataService maps(service);
  auto key = RegKey::Create(Hive::CurrentUser, "Software\\QUELMA\\XeltNet\\PC");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetBinary("ServiceInfo", maps.ServiceTableText()));
  ASSERT_EQ(CallLong(id::kInitalize), 0);
  ASSERT_EQ(CallLong(id::kSetSecureRequests, {Value::Short(0)}), 0);
  ASSERT_EQ(CallLong(id::kUpdateServiceInfo), 0);
  ASSERT_EQ(CallLong(id::kSetAID, {Value::String("A1")}), 0);
  ASSERT_EQ(CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")}), 0);
  ASSERT_EQ(Call(id::kGetNetMode), Value::Short(1));

  ProbeWindow probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(probe.SetTimer(1, 20));
  testservice::HeldAnswer held;
  service.SetFault(testservice::kUsableMapPath, held.Hold());
  // Watched from aside: once the list's request has reached the service,
  // the probe must paint while its answer is held.
  std::atomic<int> paintsInWait{-1};
  std::thread watcher([&] {
    if (held.WaitReached(std::chrono::seconds(30))) {
      const int before = probe.paints.load();
      std::this_thread::sleep_for(std::chrono::seconds(2));
      paintsInWait = probe.paints.load() - before;
    } else {
      paintsInWait = 0;
    }
    held.Release();
  });
  Put(id::kCacheDir, Value::String(world_.cache()));
  plat::Application::ProcessEventsUntil([&] { return paintsInWait.load() >= 0; }, 60000);
  watcher.join();
  EXPECT_GT(paintsInWait.load(), 0);
  EXPECT_EQ(Call(id::kGetNetMode), Value::Short(1));
  const std::string usable = world_.cache() + "MapData_P2/Usable.dat";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return plat::fs::Exists(usable); }, 30000));
  probe.Destroy();
}

// Setting the map server asks for its list of usable maps and returns that
// request's status: while the service holds back its answer the host's
// windows go on painting under the wait cursor (a window changed from
// another thread during the wait is painted), and the call returns the
// list's status once it comes, the cursor restored.
TEST_F(VistrelTest, SettingTheMapServerWaitsForItsListWithTheWindowsPainting) {
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataService maps(service);
  ASSERT_NO_FATAL_FAILURE(UseMapService(maps));

  ProbeWindow probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return probe.paints.load() > 0; }, 10000));  // on screen
  const HCURSOR wait = plat::LoadStandardCursor(IDC_WAIT);
  testservice::HeldAnswer held;
  service.SetFault(testservice::kUsableMapPath, held.Hold());
  testservice::PaintWatch watch(probe, held, std::chrono::seconds(2), true);
  const int32_t status =
      CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")});
  watch.Join();
  EXPECT_EQ(status, 0);
  EXPECT_GT(watch.paintsInWait.load(), 0);
  EXPECT_TRUE(watch.waitCursor.load());
  EXPECT_NE(plat::ShownCursorForTest(), wait);
  EXPECT_TRUE(plat::fs::IsFile(world_.cache() + "MapData_P2/Usable.dat"));
  // A refused list: its status is the call's.
  service.ClearFault(testservice::kUsableMapPath);
  testservice::Fault refused;
  refused.status = 503;
  service.SetFault(testservice::kUsableMapPath, refused);
  EXPECT_EQ(CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")}), 503);
  probe.Destroy();
}

// The frames of the default view written into the world's cache folder
// and recorded in its index.
void CacheTheViewFrames(enginetest::WorldSandbox& world, std::vector<tagSFRAMEREQ>& frames) {
  frames = enginetest::ViewFrames(enginetest::View{}, 'h');
  ASSERT_FALSE(frames.empty());
  world.WriteFrames(frames);
  CCacheUpdInfo index;
  index.SetFolder(world.cache());
  world.Record(index, frames);
  ASSERT_EQ(index.Save(), 0);
}

// Drawing into a caller's device context (printing, route images) while the
// map service holds back its list of the view's frames: the draw waits
// aside, so the host's windows go on painting through the wait, and the
// call still returns only when the map is drawn.
TEST_F(VistrelTest, ADrawIntoADeviceContextLeavesTheWindowsPaintingWhileTheServiceIsSilent) {
  std::vector<tagSFRAMEREQ> frames;
  ASSERT_NO_FATAL_FAILURE(CacheTheViewFrames(world_, frames));
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataService maps(service);
  ASSERT_NO_FATAL_FAILURE(UseMapService(maps));
  ASSERT_EQ(CallLong(id::kSetMapServerInfo, {Value::String("maps"), Value::String("C1"), Value::String("S1")}), 0);
  ASSERT_EQ(Call(id::kGetNetMode), Value::Short(1));

  ProbeWindow probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(probe.SetTimer(1, 20));
  testservice::HeldAnswer held;
  service.SetFault(testservice::kRectListPath, held.Hold());
  std::atomic<int> paintsInWait{-1};
  std::thread watcher([&] {
    if (held.WaitReached(std::chrono::seconds(30))) {
      const int before = probe.paints.load();
      std::this_thread::sleep_for(std::chrono::seconds(2));
      paintsInWait = probe.paints.load() - before;
    } else {
      paintsInWait = 0;
    }
    held.Release();
  });
  const std::shared_ptr<plat::draw::DC> image = plat::draw::DC::CreateImage(640, 480, 96, 96);
  ASSERT_TRUE(image);
  const plat::HandleId dc = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, image);
  const POINT centre = pntest::WorldPosition(0, 0);
  const int32_t status =
      CallLong(id::kDrawMapToDC, {Value::Handle(dc), Value::Long(centre.x), Value::Long(centre.y), Value::Double(10000.0),
                                  Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(640), Value::Long(480)});
  watcher.join();
  plat::HandleTable::Instance().Remove(dc);
  EXPECT_GT(paintsInWait.load(), 0);
  EXPECT_EQ(status, 0);
  probe.Destroy();
}

// An empty cache folder stands for the default one, the per-user data
// folder, as a size of 0 stands for the default size: the property reads
// it back and the engine's cache index is that folder's, never the root's
// and never the old folder's.
TEST_F(VistrelTest, AnEmptyCacheFolderIsTheDefaultFolder) {
  std::vector<tagSFRAMEREQ> frames;
  ASSERT_NO_FATAL_FAILURE(CacheTheViewFrames(world_, frames));
  ASSERT_EQ(CallLong(id::kInitalize), 0);
  char userData[1024] = {};
  ASSERT_GT(GetUserDataFolder(userData, sizeof userData), 0);
  Put(id::kCacheDir, Value::String(world_.cache()));
  ASSERT_GT(CallLong(id::kGetMapTotalSize), 0);
  Put(id::kCacheDir, Value::String(""));
  EXPECT_EQ(Get(id::kCacheDir), Value::String(userData));
  EXPECT_EQ(CallLong(id::kGetMapTotalSize), 0);
  Put(id::kCacheDir, Value::String(world_.cache()));
  EXPECT_EQ(Get(id::kCacheDir), Value::String(world_.cache()));
  EXPECT_GT(CallLong(id::kGetMapTotalSize), 0);
}

TEST_F(VistrelTest, ClearCacheReportsWhetherTheEngineDeletedTheCache) {
  std::vector<tagSFRAMEREQ> frames;
  ASSERT_NO_FATAL_FAILURE(CacheTheViewFrames(world_, frames));
  const std::string framePath = CachedFramePath(world_.cache(), frames[0]);
  ASSERT_EQ(CallLong(id::kInitalize), 0);
  Put(id::kCacheDir, Value::String(world_.cache()));
  ASSERT_GT(CallLong(id::kGetMapTotalSize), 0);

  // A tree the engine cannot delete (a file where its folder belongs): the
  // host hears of the failure.
  ASSERT_TRUE(world_.box().WriteFile("cache/MapData", "not a folder"));
  EXPECT_NE(CallLong(id::kClearCache), 0);
  EXPECT_TRUE(plat::fs::IsFile(world_.cache() + "MapData"));

  // Nothing in the way: the frames go and the index is empty.
  ASSERT_TRUE(plat::fs::RemoveFile(world_.cache() + "MapData"));
  world_.WriteFrames(frames);
  EXPECT_EQ(CallLong(id::kClearCache), 0);
  EXPECT_FALSE(plat::fs::IsFile(framePath));
  EXPECT_EQ(CallLong(id::kGetMapTotalSize), 0);
}

// A host makes the control's property page by the page's class id, as the
// registration names it, and shows it: "General", 250 x 62 dialog units of a
// 9-point font, its one text drawn.
TEST_F(VistrelTest, AHostMakesThePropertyPageByItsClassIdAndShowsIt) {
  plat::component::PageResult made = plat::component::CreatePropertyPage(vistrel::kPageClassId);
  ASSERT_TRUE(made.result.ok()) << made.result.message;
  EXPECT_EQ(made.page->Caption(), "General");
  const HWND page = made.page->CreatePageWindow(host_.Handle(), POINT{4, 6});
  ASSERT_NE(page, 0u);
  plat::Window* window = plat::Window::FromHandle(page);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Parent(), host_.Handle());
  const RECT size = plat::dlg::MapDialogRect(RECT{0, 0, 250, 62}, 9);
  const RECT client = window->GetClientRect();
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  const QImage image = plat::RenderWindowImage(page);
  EXPECT_GT(DarkPixelsOfThePageText(image), 20) << "the page's text is not drawn";
  // The control's own class id makes no page, and the page's id no control.
  EXPECT_EQ(plat::component::CreatePropertyPage(vistrel::kControlClassId).result.status,
            plat::component::ComponentStatus::ClassNotAvailable);
  EXPECT_EQ(plat::component::CreateComponent(vistrel::kPageClassId).result.status,
            plat::component::ComponentStatus::ClassNotAvailable);
  made.page.reset();
  EXPECT_EQ(plat::Window::FromHandle(page), nullptr);  // the page took its window with it
}

// The host asks the control's Properties verb: the control's property page
// is shown for that control in a modal frame owned by the host's window.
TEST_F(VistrelTest, ThePropertiesVerbShowsThePropertyPageForTheControl) {
  int shown = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& dialog) {
    ++shown;
    auto* frame = dynamic_cast<plat::component::PropertyFrame*>(&dialog);
    EXPECT_NE(frame, nullptr) << "not the property frame";
    if (frame == nullptr) return IDCANCEL;
    plat::Window* outer = plat::Window::FromHandle(frame->FrameHandle());
    EXPECT_TRUE(outer != nullptr && outer->Owner() == host_.Handle());
    EXPECT_FALSE(host_.IsEnabled()) << "the frame is not modal over the host";
    EXPECT_EQ(frame->GetWindowText(), "Vistrel Control のプロパティ"_sj);
    EXPECT_EQ(frame->Tabs().GetItemCount(), 1);
    EXPECT_EQ(frame->Tabs().GetItemText(0), "General");
    EXPECT_EQ(frame->PageCount(), 1);
    if (frame->PageCount() != 1) return IDCANCEL;
    EXPECT_EQ(frame->Page(0).Object(), &obj_->component()) << "the page is not shown for this control";
    plat::Window* page = plat::Window::FromHandle(frame->PageWindow(0));
    EXPECT_TRUE(page != nullptr && page->IsShown());
    const QImage image = plat::RenderWindowImage(frame->PageWindow(0));
    EXPECT_GT(DarkPixelsOfThePageText(image), 20) << "the page's text is not drawn";
    return IDCANCEL;
  });
  const bool done = obj_->DoVerb(plat::component::Verb::Properties, hwnd_);
  plat::dlg::SetModalDialogResponder({});
  EXPECT_TRUE(done);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(host_.IsEnabled());
}

TEST_F(VistrelTest, ModuleExportsTheGeometryFunctionsAndRegistersItself) {
  void* module = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  // Resolved by name, and listed in the module's dynamic symbol table as
  // the program's test reads it.
  const std::set<std::string> exported = pntest::ExportedFunctions(kLibrary);
  for (const char* name : pntest::kGeometryFunctions) {
    EXPECT_NE(dlsym(module, name), nullptr) << name;
    EXPECT_EQ(exported.count(name), 1u) << name;
  }
  using Registration = std::uint32_t (*)();
  auto reg = reinterpret_cast<Registration>(dlsym(module, "DllRegisterServer"));
  auto unreg = reinterpret_cast<Registration>(dlsym(module, "DllUnregisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);

  const std::string classes = "Software\\Classes\\";
  const std::string keys[] = {
      classes + "CLSID\\" + vistrel::kControlClassId, classes + vistrel::kControlProgId,
      classes + "CLSID\\" + vistrel::kPageClassId,    classes + "TypeLib\\" + vistrel::kTypeLibraryId,
      classes + "Interface\\" + vistrel::kDispatchId, classes + "Interface\\" + vistrel::kEventsId};
  EXPECT_EQ(reg(), 0u);
  std::string path;
  auto server = RegKey::Open(Hive::LocalMachine, keys[0] + "\\InprocServer32");
  ASSERT_TRUE(server && server->QueryString("", path));
  EXPECT_EQ(path, kLibrary);
  auto misc = RegKey::Open(Hive::LocalMachine, keys[0] + "\\MiscStatus\\1");
  ASSERT_TRUE(misc && misc->QueryString("", path));
  EXPECT_EQ(path, std::to_string(0xA0191));
  for (const std::string& k : keys) EXPECT_TRUE(RegKey::Open(Hive::LocalMachine, k)) << k;

  // Unregistration leaves no entry of the module, in either hive.
  EXPECT_EQ(unreg(), 0u);
  ASSERT_TRUE(plat::component::UnregisterServer(kLibrary, Hive::CurrentUser).ok());
  for (const std::string& k : keys) {
    EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, k)) << k;
    EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, k)) << k;
  }
  EXPECT_EQ(plat::component::CreateComponent(vistrel::kControlClassId).result.status,
            plat::component::ComponentStatus::ClassNotRegistered);
}

}  // namespace
