// The exchange engine: the state behind CParsora (point and route arrays,
// the header of the last import, the attachment folder, export settings),
// the dispatch of imports by extension and of exports by kind.
//
// The library keeps one engine for the process; tests make their own.
// Threads: no lock; one thread at a time (the thread that imports), except
// AnalysisProgress, which any thread may read while an import runs.
// Every operation returns a result code of parsora_types.h and never
// throws: a failed allocation is code 16.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "exchange/attachments.h"
#include "exchange/import_source.h"
#include "exchange/packed_points.h"
#include "exchange/parsora_types.h"
#include "exchange/record_array.h"

class CParsoraEngine {
 public:
  CParsoraEngine();
  ~CParsoraEngine();  // Clear, then the export settings are emptied
  CParsoraEngine(const CParsoraEngine&) = delete;
  CParsoraEngine& operator=(const CParsoraEngine&) = delete;

  long Initialize();
  long Terminate();
  long Clear();
  long ClearInfo();

  long AnalysisFile(const char* path);
  // The part of AnalysisFile after the file has been opened: dispatch by
  // the extension of `path`, then the file time and the route names.
  // AnalyseContent reads a content held in memory.
  long AnalyseSource(std::string_view path, parsora::ImportSource& source, std::int64_t fileTime);
  long AnalyseContent(std::string_view path, std::string_view content, std::int64_t fileTime);

  long GetPointInfoNum(int* valid, int* seen) const;
  long GetRouteInfoNum(int* valid, int* seen) const;
  long GetHeaderInfo(tagSHEADERINFO* header) const;
  long GetPointInfo(int index, tagSREGPOINTDATA* point) const;
  long GetRouteInfo(int index, tagSREGROUTEDATA* route) const;
  long SetPointInfo(const tagSREGPOINTDATA* point);
  long SetRouteInfo(const tagSREGROUTEDATA* route);

  long ExportFile(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag);

  long SetQpoExportInfo(const char* iconFolder, const char* templateFile);
  long SetMSPoixExportInfo(const char* styleSheetPath);
  long SetAnalysisStyleFlag(std::uint32_t flag);
  long SetGeodeticConvertTable(const char* folder);
  // Imports keep at most `limit` valid points (0: every one). The records
  // past the limit are read on, counted and checked but never built or
  // copied (GetPointInfoNum gives the file's valid points and records), so
  // a file above the limit costs in memory what one at the limit costs. A
  // setting that Clear leaves as it is.
  long SetPointKeepLimit(int limit);
  // How far the running AnalysisFile has read its file, in thousandths (0
  // before it starts, 1000 once it has ended).
  int AnalysisProgress() const { return progress_.load(std::memory_order_relaxed); }

  // For the readers and writers.
  tagSHEADERINFO& Header() { return header_; }
  void CountPointSeen(int n = 1) { pointsSeen_ += n; }
  void CountRouteSeen(int n = 1) { routesSeen_ += n; }
  parsora::AttachmentFolder& Attachments() { return attachments_; }
  // A reader fills its records in place: the zeroed record after the last
  // one, null when not initialised or out of memory (as SetPointInfo and
  // SetRouteInfo fail); the array's Commit keeps it.
  tagSREGPOINTDATA* NextPointSlot() { return initialised_ ? points_.NextSlot() : nullptr; }
  // A reader's valid point: kept while the keep limit allows, else only
  // counted. 16 when it cannot be kept for want of memory.
  long KeepPoint(const tagSREGPOINTDATA* point);
  // Whether the next valid point is kept; CountPointDropped counts one
  // that is not.
  bool KeepsPoint() const { return initialised_ && (pointKeep_ <= 0 || points_.Count() < pointKeep_); }
  int PointKeepLimit() const { return pointKeep_; }
  void CountPointDropped() { ++pointsDropped_; }
  // A reader's progress through the content: `done` of `total` bytes.
  void NoteProgress(std::size_t done, std::size_t total);
  tagSREGROUTEDATA* NextRouteSlot() { return initialised_ ? routes_.NextSlot() : nullptr; }
  parsora::PackedPoints& Points() { return points_; }
  parsora::RecordArray<tagSREGROUTEDATA>& Routes() { return routes_; }
  int& UntitledCounter() { return untitled_; }
  bool Initialised() const { return initialised_; }
  const std::string& StyleSheetPath() const { return styleSheet_; }
  const std::string& QpoIconFolder() const { return qpoIconFolder_; }
  const std::string& QpoTemplateFile() const { return qpoTemplate_; }
  const std::string& GeodeticTablePath() const { return datumTable_; }
  std::uint32_t StyleFlag() const { return styleFlag_; }

  // What the last reader said about its result: a message and the line of
  // the file it concerns (0 when none).
  const std::string& LastMessage() const { return lastMessage_; }
  int LastLine() const { return lastLine_; }

 private:
  long RunReader(std::string_view extension, std::string_view path, std::string_view content);
  long Export(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag);

  bool initialised_ = false;
  int pointsSeen_ = 0;
  int routesSeen_ = 0;
  int pointsDropped_ = 0;  // valid points past the keep limit
  int pointKeep_ = 0;
  std::atomic<int> progress_{0};
  int untitled_ = 1;
  tagSHEADERINFO header_{};
  parsora::PackedPoints points_;  // packed: made whole when asked for
  parsora::RecordArray<tagSREGROUTEDATA> routes_;
  parsora::AttachmentFolder attachments_;
  std::string qpoIconFolder_;
  std::string qpoTemplate_;
  std::uint32_t styleFlag_ = 0;
  std::string datumTable_;
  std::string styleSheet_;
  std::string lastMessage_;
  int lastLine_ = 0;
};
