// The control module object: what every control of the loaded module
// shares (the icon image store, the service endpoint table, the main
// program's file name and registry key), the module's string table, and
// the identities under which the module registers its classes.
//
// Threading: the module object is made on first use (the factory's create,
// on the GUI thread) and lives until the process ends; its members are used
// on the GUI thread.
#pragma once

#include <string>

#include "app/common/service_table.h"
#include "platform/component/component.h"
#include "mapctrl/overlays/icons/icon_image_store.h"

namespace vistrel {

inline constexpr char kControlClassId[] = "{EF7C6FDA-988D-4DC5-B882-4F4B53AAFE07}";
inline constexpr char kControlProgId[] = "VISTREL.VistrelCtrl.1";
inline constexpr char kPageClassId[] = "{3351F35E-C8A2-419C-B2F6-7450C42F2689}";
inline constexpr char kPageProgId[] = "VISTREL.VistrelPropPage.1";
inline constexpr char kTypeLibraryId[] = "{AEF20766-B9C8-470D-B3E0-B342AABAA113}";
inline constexpr char kDispatchId[] = "{F7BA714F-073F-4714-BEBC-CB3DF54969D7}";
inline constexpr char kEventsId[] = "{F3136502-D967-4629-83F8-55476123D721}";
inline constexpr unsigned kMiscStatus = 0xA0191;
inline constexpr int kControlVersion = 0x10000;  // 1.0

// String resources of the module: 1 control type name, 2 property page
// type name, 200 property page caption, 201 main program file name, 202
// registry key. Null for any other id.
const char* LoadModuleString(int id);

// The control's property page class: the control's one page.
const plat::component::PropertyPageInfo& PropertyPageClass();

}  // namespace vistrel

class CVistrelApp {
 public:
  CVistrelApp();
  // The module start: the two names from the string table (with their
  // built-in fallbacks), then the icon images of the main program.
  int InitInstance();

  CIconImageStore& IconStore() { return icons_; }
  vistrel::CMapServiceTable& Services() { return services_; }
  const std::string& ProgramFileName() const { return programName_; }
  const std::string& RegistryKey() const { return registryKey_; }

 private:
  CIconImageStore icons_;
  vistrel::CMapServiceTable services_;
  std::string programName_;
  std::string registryKey_;
};

// The one module object, started on first use.
CVistrelApp& VistrelApp();
