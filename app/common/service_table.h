// The service half of the endpoint table: fixed service numbers mapped to
// a host and a CGI path, read from the service-table text of the
// environment answer or from "Service.dat" in the program folder.
//
// The main program and the map control each keep one table. They read the
// same text format in two revisions: the program knows 103 services and
// ends a value at ";" on a line that follows an ordinary line; the control
// knows 100 entries (tags of services 1 to 96) and cuts only at line ends.
// This library holds both, so the program (CMapServiceTable in
// map_service_table.h) and the control (vistrel::CMapServiceTable below)
// link the same code.
//
// Threads: a table is filled on one thread before others read it; after
// that any thread may call the const members. It takes no lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The file name the main program passes to GetModuleFolder.
inline constexpr char kProgramModuleName[] = "PelmaroNavi.exe";

// Writes the program folder (plat::fs Root::Program, ending in a
// separator) into buffer, NUL-terminated. Every module of the system lives
// in that folder, so moduleName (which may be null) does not change the
// answer. Returns 1, or 0 when buffer is null, size is 0 or the folder does
// not fit (then an empty text is written when size allows).
int GetModuleFolder(const char* moduleName, char* buffer, std::size_t size);

enum class ServiceTableRevision { Program, Control };

class CServiceEndpoints {
 public:
  explicit CServiceEndpoints(ServiceTableRevision revision);

  // Reads a service table. text non-empty and length > 0: the first length
  // bytes of text (up to a NUL); text non-empty and length 0: text is the
  // path of a file; text null or empty: "Service.dat" in the program
  // folder. Entries the text names are replaced, the others stay. Returns
  // 1, or 0 when the file is missing or unreadable (the table unchanged).
  int Load(const char* text, std::size_t length);

  // The host, "/" unless the path begins with one, and the path of service
  // n; empty when n is outside 1..ServiceCount() or host or path is empty.
  std::string GetServiceURL(int n) const;
  // Copies of entry n (1-based); empty outside 1..ServiceCount().
  std::string GetServiceHost(int n) const;
  std::string GetServiceCgi(int n) const;

  // 103 in the program's revision, 100 in the control's.
  int ServiceCount() const { return static_cast<int>(hosts_.size()); }

 private:
  void Parse(std::string_view text);
  void ApplyToken(std::string_view token, int& current);

  ServiceTableRevision revision_;
  std::vector<std::string> hosts_;
  std::vector<std::string> cgis_;
};

namespace vistrel {

// The map control's own endpoint table (the control's revision).
class CMapServiceTable : public CServiceEndpoints {
 public:
  CMapServiceTable() : CServiceEndpoints(ServiceTableRevision::Control) {}
};

}  // namespace vistrel
