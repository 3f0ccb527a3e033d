// Registration of component libraries in the registry, as a library's
// self-registration writes it, under "Software\Classes" of a hive:
//
//   TypeLib\{lib}\<major>.<minor>     = library help text
//     0\linux = library path; FLAGS = "2" (control); HELPDIR = its folder
//   Interface\{dispatch id}, Interface\{events id}  = interface name
//     TypeLib = {lib}, with value Version = "<major>.<minor>"
//   CLSID\{class}                     = type name
//     InprocServer32 = library path, with ThreadingModel = "Apartment"
//     ProgID = ProgID; Control; ToolboxBitmap32 = "<path>, 1"
//     MiscStatus = "0", MiscStatus\1 = misc status (decimal)
//     TypeLib = {lib}; Version = "<major>.<minor>"
//   <ProgID> = type name; <ProgID>\CLSID = {class}
//   CLSID\{property page}            = page type name
//     InprocServer32 = library path, with ThreadingModel = "Apartment"
//
// Registering writes the type description first (failure: Type-
// LibraryRegistration, and nothing else is written), then the classes
// (failure: ClassRegistration); what was written stays. Unregistering
// removes every entry above (the type description's version key and, when
// nothing else is left in it, its class key) and succeeds when none of them
// remains afterwards, also when some were missing to begin with.
// Registration is for installers and tests; it is thread-safe as the
// registry is, and needs no GUI thread.
#pragma once

#include <string_view>

#include "platform/component/component.h"
#include "platform/component/host.h"
#include "platform/registry/registry.h"

namespace plat::component {

// Loads the library at libraryPath (made absolute) and registers it.
ComponentResult RegisterServer(std::string_view libraryPath, reg::Hive hive = reg::Hive::LocalMachine);
// Loads the library at libraryPath and removes its entries.
ComponentResult UnregisterServer(std::string_view libraryPath, reg::Hive hive = reg::Hive::LocalMachine);

// The same for a factory at hand; libraryPath is written as given.
ComponentStatus RegisterFactory(const ComponentFactory& factory, std::string_view libraryPath, reg::Hive hive);
ComponentStatus UnregisterFactory(const ComponentFactory& factory, reg::Hive hive);

}  // namespace plat::component
