// libFuzzer target: the endpoint table's text in both revisions (the
// program's and the map control's) and the application-resource text, as
// the environment answer hands them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/common/map_service_table.h"
#include "app/common/registry_info.h"
#include "app/common/service_table.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pntest::Sandbox& box = pnfuzz::Box();  // the registry files live in the sandbox
  (void)box;
  if (size == 0) return 0;
  // Load takes a NUL-terminated text; an empty one names the installed file.
  const std::string text(pnfuzz::Text(data, size));
  for (ServiceTableRevision revision : {ServiceTableRevision::Program, ServiceTableRevision::Control}) {
    CServiceEndpoints table(revision);
    table.Load(text.c_str(), text.size());
    for (int n = 0; n <= table.ServiceCount() + 1; ++n) {
      const std::string url = table.GetServiceURL(n);
      if (!url.empty() && url.find('/') == std::string::npos) __builtin_trap();  // host, then the path
      pnfuzz::Keep(table.GetServiceHost(n));
      pnfuzz::Keep(table.GetServiceCgi(n));
    }
  }
  static CRegistryInfo registry;
  CMapServiceTable apTable(registry);
  apTable.LoadApInfo(text.c_str(), text.size());
  pnfuzz::Keep(apTable.GetApInfo());
  return 0;
}
