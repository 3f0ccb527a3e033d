// Parsora: reading and writing the point and route exchange files. The
// library's whole interface is the class CParsora.
//
// CParsora holds no data: every method forwards to the one exchange engine
// of the process, so all objects see the same arrays, header and settings.
// Copying or assigning an object copies nothing.
//
// Threads: the engine has no lock. All calls come from one thread at a
// time (the main program's import runs them off its GUI thread); two
// threads must never call at once, except that GetAnalysisProgress may be
// called from any thread while an AnalysisFile runs.
//
// Every method returns 0 or a result code of parsora_types.h. Paths and
// texts are NUL-terminated CP932; paths are at most 260 bytes.
//
// Order of calls: Initialize once, Terminate before the end. An import is
// Clear, AnalysisFile, the Get calls, and Clear again once the records and
// their attachments have been stored (that Clear deletes the attachment
// folder: it leaves its name at once, its files go on a thread of the
// library's own, which Terminate waits for). An export is ClearInfo,
// SetPointInfo / SetRouteInfo per record, the settings the kind needs, then
// ExportFile.
#pragma once

#include "exchange/parsora_types.h"

#define PARSORA_API __attribute__((visibility("default")))

class PARSORA_API CParsora {
 public:
  CParsora();
  CParsora(const CParsora& other);
  ~CParsora();
  CParsora& operator=(const CParsora& other);

  long Initialize();
  long Terminate();
  long Clear();      // arrays, attachment folder, header and style flag
  long ClearInfo();  // arrays only

  long AnalysisFile(const char* path);
  long GetPointInfoNum(int* valid, int* seen);
  long GetRouteInfoNum(int* valid, int* seen);
  long GetHeaderInfo(tagSHEADERINFO* header);
  long GetPointInfo(int index, tagSREGPOINTDATA* point);
  long GetRouteInfo(int index, tagSREGROUTEDATA* route);

  long SetPointInfo(tagSREGPOINTDATA* point);
  long SetRouteInfo(tagSREGROUTEDATA* route);
  // pointsFlag / routesFlag: 1 to write the points / the routes.
  long ExportFile(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag);

  long SetQpoExportInfo(const char* iconFolder, const char* templateFile);
  long SetMSPoixExportInfo(const char* styleSheetPath);
  long SetAnalysisStyleFlag(std::uint32_t flag);
  long SetGeodeticConvertTable(const char* folder);
  // Imports keep at most `limit` valid points (0: every one): the points
  // past it are counted by GetPointInfoNum as valid but not kept, so an
  // import costs the memory of what can be stored. Kept until set again.
  long SetPointKeepLimit(int limit);
  // How far the running AnalysisFile has read its file: 0 to 1000.
  long GetAnalysisProgress(int* permille);
};
