// The program with the real map control over the synthetic world, against
// the local test service: the control registered in the sandbox, its cache
// folder, and the world's centre as the saved map position.
#pragma once

#include "app/common/registry_key.h"
#include "app/frame/main_frame.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/support/synthetic_world.h"

namespace frametest {

class NaviMapTest : public FrameTest {
 protected:
  // The real control registered in the sandbox, with its cache folder and
  // the world's centre as the saved map position.
  void InstallControlAndWorld() {
    using plat::reg::Hive;
    using plat::reg::RegKey;
    ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox_->Path("Bin")));
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("cache")));
    const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("CachePath", sandbox_->Path("cache") + "/"));
    ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
    ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
    ASSERT_TRUE(user.SetDword("MapScale", 10000));
  }
};

// Closes the program's main window as the user would, waits until it is
// gone and ends the application (nothing when it has no main window).
inline void CloseProgram(CNaviApp* app) {
  if (app == nullptr || app->MainFrame() == nullptr) return;
  const HWND handle = app->MainFrame()->Handle();
  plat::PostMessage(handle, WM_CLOSE, 0, 0);
  plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000);
  app->ExitInstance();
}

inline int CountPixels(HWND hwnd, COLORREF colour) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image)) return 0;
  int n = 0;
  for (COLORREF c : image.pixels) n += c == colour;
  return n;
}

}  // namespace frametest
