// The control module: the module object, the string table, the class
// factory of the control, and the module's exports (the factory, self-
// registration; the geometry functions come from the geometry library).
#include "mapctrl/engine/control/vistrel_module.h"

#include <dlfcn.h>

#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_prop_page.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/component/registration.h"

namespace vistrel {

const char* LoadModuleString(int id) {
  switch (id) {
    case 1: return "Vistrel Control";
    case 2: return "Vistrel Property Page";
    case 200: return "General";
    case 201: return "PelmaroNavi.exe";
    case 202: return "Software\\QUELMA\\XeltNet\\PC";
    default: return nullptr;
  }
}

}  // namespace vistrel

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

// The control's property page as hosts make it by the page's class id.
class VistrelPropertyPage final : public plat::component::PropertyPage {
 public:
  std::string_view Caption() const override {
    const char* caption = vistrel::LoadModuleString(200);
    return caption != nullptr ? caption : "General";
  }
  HWND CreatePageWindow(HWND parent, POINT origin) override {
    return page_.Create(parent, origin) ? page_.Handle() : 0;
  }

 private:
  CVistrelPropPage page_;
};

plat::component::PropertyPage* CreatePropertyPage() { return new VistrelPropertyPage; }

}  // namespace

const plat::component::PropertyPageInfo& vistrel::PropertyPageClass() {
  static const plat::component::PropertyPageInfo page{kPageClassId, kPageProgId, LoadModuleString(2),
                                                      &CreatePropertyPage};
  return page;
}

namespace {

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
