// The exported front object: every method forwards to the process's engine.
#include "exchange/parsora.h"

#include "exchange/parsora_engine.h"

namespace {

// Built when the library is loaded; its destructor deletes an attachment
// folder left behind when the library is unloaded.
CParsoraEngine g_engine;

}  // namespace

CParsora::CParsora() = default;
CParsora::CParsora(const CParsora&) {}
CParsora::~CParsora() = default;
CParsora& CParsora::operator=(const CParsora&) { return *this; }

// Clears as well, so a second call drops the records, header and style flag held.
long CParsora::Initialize() { return g_engine.Initialize(); }
long CParsora::Terminate() { return g_engine.Terminate(); }
long CParsora::Clear() { return g_engine.Clear(); }
long CParsora::ClearInfo() { return g_engine.ClearInfo(); }

// Clears before any check, so even a call refused for a null path or a missing file drops the
// previous import.
long CParsora::AnalysisFile(const char* path) { return g_engine.AnalysisFile(path); }
// With a keep limit of 100 and 150 valid points, valid is 150 but GetPointInfo answers kErrIndex
// from index 100 on.
long CParsora::GetPointInfoNum(int* valid, int* seen) { return g_engine.GetPointInfoNum(valid, seen); }
long CParsora::GetRouteInfoNum(int* valid, int* seen) { return g_engine.GetRouteInfoNum(valid, seen); }
long CParsora::GetHeaderInfo(tagSHEADERINFO* header) { return g_engine.GetHeaderInfo(header); }
long CParsora::GetPointInfo(int index, tagSREGPOINTDATA* point) { return g_engine.GetPointInfo(index, point); }
long CParsora::GetRouteInfo(int index, tagSREGROUTEDATA* route) { return g_engine.GetRouteInfo(index, route); }

// Appends whatever the keep limit is; that limit counts for imports.
long CParsora::SetPointInfo(tagSREGPOINTDATA* point) { return g_engine.SetPointInfo(point); }
long CParsora::SetRouteInfo(tagSREGROUTEDATA* route) { return g_engine.SetRouteInfo(route); }
// A CSV export with the points flag stores the points back as the writer left them, default genres
// emptied, so a later export starts from those.
long CParsora::ExportFile(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag) {
  return g_engine.ExportFile(path, kind, pointsFlag, routesFlag);
}

// A null argument leaves that setting as it was.
long CParsora::SetQpoExportInfo(const char* iconFolder, const char* templateFile) {
  return g_engine.SetQpoExportInfo(iconFolder, templateFile);
}
long CParsora::SetMSPoixExportInfo(const char* styleSheetPath) { return g_engine.SetMSPoixExportInfo(styleSheetPath); }
long CParsora::SetAnalysisStyleFlag(std::uint32_t flag) { return g_engine.SetAnalysisStyleFlag(flag); }
long CParsora::SetGeodeticConvertTable(const char* folder) { return g_engine.SetGeodeticConvertTable(folder); }
long CParsora::SetPointKeepLimit(int limit) { return g_engine.SetPointKeepLimit(limit); }
long CParsora::GetAnalysisProgress(int* permille) {
  if (permille == nullptr) return parsora::kErrBadArg;
  *permille = g_engine.AnalysisProgress();
  return parsora::kOk;
}
