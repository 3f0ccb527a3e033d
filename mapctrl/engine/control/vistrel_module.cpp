// The control module: the module object, the class factory of the
// control, and the module's exports (the factory, self-registration; the
// geometry functions come from the geometry library). The string table and
// the property page class are in vistrel_prop_page.cpp, with the control.
#include "mapctrl/engine/control/vistrel_module.h"

#include <dlfcn.h>

#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/component/registration.h"

CVistrelApp::CVistrelApp() : icons_(ConvColorMode) {}

int CVistrelApp::InitInstance() {
  const char* program = vistrel::LoadModuleString(201);
  const char* key = vistrel::LoadModuleString(202);
  programName_ = program != nullptr ? program : "XeltOnNet.exe";
  registryKey_ = key != nullptr ? key : "Software\\QUELMA\\XeltNet\\PC";
  icons_.LoadImages(programName_.c_str());
  return 1;
}

CVistrelApp& VistrelApp() {
  static CVistrelApp* app = [] {
    auto* a = new CVistrelApp;  // lives until the process ends, as the loaded module does
    a->InitInstance();
    return a;
  }();
  return *app;
}

namespace {

plat::component::Component* CreateControl() { return new CVistrelCtrl(VistrelApp()); }

const plat::component::ComponentFactory& Factory() {
  static const plat::component::ComponentFactory factory{
      plat::component::kComponentAbiVersion,
      vistrel::kControlClassId,
      vistrel::kControlProgId,
      vistrel::LoadModuleString(1),
      vistrel::kMiscStatus,
      &VistrelType(),
      vistrel::PropertyPageClass(),
      &CreateControl};
  return factory;
}

// The path of this module, for its registration entries.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace

extern "C" {

PN_COMPONENT_EXPORT const plat::component::ComponentFactory* PnGetComponentFactory() { return &Factory(); }

// Self-registration under HKEY_LOCAL_MACHINE: 0, or the two self-
// registration error codes of the type description and the class.
PN_COMPONENT_EXPORT std::uint32_t DllRegisterServer() {
  return static_cast<std::uint32_t>(
      plat::component::RegisterFactory(Factory(), ModulePath(), plat::reg::Hive::LocalMachine));
}

PN_COMPONENT_EXPORT std::uint32_t DllUnregisterServer() {
  return static_cast<std::uint32_t>(plat::component::UnregisterFactory(Factory(), plat::reg::Hive::LocalMachine));
}

// Tests only: the drawing threads' probe (see EngineDrawProbe).
PN_COMPONENT_EXPORT void PnVistrelDrawCounts(long long* asked, long long* requested, long long* ended) {
  if (asked != nullptr) *asked = DrawProbe().asked.load();
  if (requested != nullptr) *requested = DrawProbe().requested.load();
  if (ended != nullptr) *ended = DrawProbe().ended.load();
}

PN_COMPONENT_EXPORT void PnVistrelHoldDraws(int hold) { DrawProbe().hold.store(hold != 0); }

}  // extern "C"
