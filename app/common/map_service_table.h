// The main program's service endpoint table: the service half
// (service_table.h, program revision, 103 services) and the
// application-resource half, the downloadable packages with their newest
// versions and the flags of the packages newer than the installed ones.
//
// Ownership and threads: the application object owns one for the whole run
// and fills it on the GUI thread at start-up, before any service client
// runs; afterwards workers only read it (copies of hosts and paths). The
// registry store given to the constructor must outlive the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/service_table.h"

class CRegistryInfo;

struct ApPackage {
  std::string host, cgi;
  std::uint32_t number = 0;   // icon and symbol packages
  std::uint32_t version = 0;
};

struct ApSkinPackage {
  std::string host, cgi;
  std::uint32_t count = 0;  // skins announced by "num="
  std::vector<std::uint32_t> numbers, versions;  // count entries; 0 and 0 once installed
  std::vector<std::string> names;                // in order of the "ver=" lines
};

struct ApListPackage {  // system layers and system scales
  std::string host, cgi;
  std::uint32_t count = 0;             // numbers filled
  std::vector<std::uint32_t> numbers;  // room made by "num="
  std::uint32_t version = 0;           // the package version (the last line wins)
};

struct ApResourceInfo {
  ApPackage ap, icon, symbol;
  ApSkinPackage skin;
  ApListPackage syslay, sysscale;
  // Newer-package flags, set only by CheckApVersion.
  int iconNewer = 0, symbolNewer = 0, sysLayerNewer = 0, sysScaleNewer = 0, skinNotInstalled = 0;
};

class CMapServiceTable {
 public:
  explicit CMapServiceTable(const CRegistryInfo& registry);
  ~CMapServiceTable() { FreeApInfo(); }

  // The service half (see CServiceEndpoints).
  int Load(const char* text, std::size_t length) { return services_.Load(text, length); }
  std::string GetServiceURL(int n) const { return services_.GetServiceURL(n); }
  std::string GetServiceHost(int n) const { return services_.GetServiceHost(n); }
  std::string GetServiceCgi(int n) const { return services_.GetServiceCgi(n); }

  // Reads the application-resource text: length bytes of text when text is
  // non-null (length 0 reads nothing), else "Ap.dat" in the program folder.
  // Clears the five flags first; 1 and CheckApVersion after a successful
  // read, 0 when the file is missing or a list cannot be made.
  int LoadApInfo(const char* text, std::size_t length);
  // Sets the newer-package flags from the installed versions.
  void CheckApVersion();
  // Releases the four number lists (their counts become 0).
  void FreeApInfo();

  const ApResourceInfo& GetApInfo() const { return ap_; }

 private:
  void ParseApText(std::string_view text, bool& ok);

  CServiceEndpoints services_{ServiceTableRevision::Program};
  ApResourceInfo ap_;
  const CRegistryInfo& registry_;
};
