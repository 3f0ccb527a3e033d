// CImportManager: the one object through which the program reads exchange
// files into the imported-point store, builds export files from favourites,
// imported points and routes, finds imported points (by file, by
// registration date, by genre keyword) and reads, updates, re-icons and
// deletes single imported points.
//
// It owns one CParsora and one CStowen front object; both reach the one
// engine of their library, which the map control shares. The genre names
// and codes come from the favourite genre table of the local contents
// store, reached through CImportGenreTable.
//
// Every operation returns 0 or a result code of the two libraries
// (exchange/parsora_types.h, importstore/stowen_records.h); the manager adds
// 1 (null path), 16 (out of memory), 0x200000b (points cut to the per-file
// limit), 0x1000006 (expired file), 0x1000004 / 0x2000002 / -1 (bad
// arguments). Threading: no lock; one thread at a time (an import run reads
// its files on a worker while the GUI thread waits, import_progress.h),
// except ReadProgress.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/favorites/rules/import_point_array.h"
#include "app/service/mybox_records.h"
#include "app/service/route_request_cond.h"
#include "exchange/parsora.h"
#include "importstore/stowen.h"

namespace importmgr {
inline constexpr long kNullPath = 1;
inline constexpr long kNoMemory = 16;
inline constexpr long kCutToFileLimit = 0x200000b;
inline constexpr int kDefaultLimit = 10000;
inline constexpr int kPhotoIcon = 2018;  // the icon of a point taken from a photo

// The registration time in local time as the lists show it.
void DateText(std::int32_t when, char (&out)[20]);
// What the user reads when the store refused to delete imported points
// (its lock stayed held by another program, a write failed): the points
// stay where they were.
std::string DeleteFailedText(long code);
// What the user reads when the store found its index or data files
// damaged: it wrote them again from what read and kept the damaged ones
// under the paths `kept` names (the index's copy, "import.idx.damaged…",
// the file times' copy, "import.tim.damaged…", and the data files'
// copies): one text of three lines to each copy, its path the last line.
std::vector<std::string> KeptFilesTexts(const std::vector<std::string>& kept);
// What the user reads when the store could not be opened, or not read
// (code 0x200000c: another program holds it).
std::string StoreOpenText(long code);
}  // namespace importmgr

// The favourite genre table the manager turns genre names into codes with
// and back. The genres stay valid while the manager uses them.
class CImportGenreTable {
 public:
  virtual ~CImportGenreTable() = default;
  virtual int GenreCount() const = 0;
  virtual const tagSMYBOXGENRE* Genre(int index) const = 0;
};

// One genre group of the keyword search: the entries first .. first + count
// - 1 of the keyword list.
struct tagSIMPORTGROUPDATA {
  char genre[41];
  char subGenre[41];
  std::int32_t first;
  std::int32_t count;
};

class CImportManager {
 public:
  CImportManager();
  ~CImportManager();
  CImportManager(const CImportManager&) = delete;
  CImportManager& operator=(const CImportManager&) = delete;

  // Set-up as the main frame does it once the map control exists: the
  // analysis log flag (logOutput above 0), the package export's image
  // folder and template, the datum tables and the store's total limit from
  // the program folder and the settings, and the position file's style sheet.
  void SetUp(int logOutput, int maxCount, int fileMaxCount);
  long SetAnalysisStyleFlag(unsigned long flag);
  long SetQpoExportInfo(const char* imageFolder, const char* templateFile);
  long SetGeodeticConvertTable(const char* folder);
  long SetMSPoixExportInfo(const char* styleSheet);
  long SetLimitNum(int limit);
  // At most this many points of one file are registered (0: the default);
  // the exchange library keeps no more of a file's points in memory.
  void SetFileMaxCount(int count);
  void SetGenreTable(const CImportGenreTable* table) { genres_ = table; }
  // Drops the files whose retention has ended (store's retention pass now).
  long DeleteExpired();
  // What the store answered when the manager opened it: 0, or the code of
  // a store that could not be opened (no save folder: every import and
  // change is refused) or not opened whole (its lock stayed held by
  // another program: changes wait for it again each time).
  long StoreOpenCode() const { return storeOpenCode_; }
  // The copies of damaged store files kept since the last call, each once.
  std::vector<std::string> TakeKeptFiles();
  // Called at the end of each change the manager makes to the store on the
  // calling thread (an edit, a new icon, a deletion, the retention pass),
  // refused or not, so that a copy such a change kept aside is told then;
  // an import's run is told by the one who started it, on its own thread.
  void SetKeptFilesNotice(std::function<void()> notice) { keptNotice_ = std::move(notice); }
  // Whether another program holds the store now, so that it cannot be read
  // (one try: a wait for that program ran out already, or does now).
  bool StoreInUse();

  // Import.
  long ImportFile(const char* path);
  void GetImportCount(int* registered, int* pointsRead, int* routes, int* routesRead) const;
  // How far the file being imported has been read, 0 to 1000. Unlike every
  // other member, any thread may ask while ImportFile runs on another.
  int ReadProgress();
  long GetFirstPosition(int* lonLat) const;
  long GetRouteCount(int* count) const;
  long GetRoute(int index, tagSREGROUTEDATA* out) const;
  void ClearRoutes();

  // Export. An export list is built after ClearExport; ExportFile empties
  // the list again when it fails, so a later attempt never writes a point twice.
  long ClearExport();
  long SetExportMyBox(const tagSMYBOXDETAIL* favourite);
  long SetExportPoints(const char* ids);
  // Refused (0x1000004) when the start, the via points and the goal do not
  // fit the route record.
  long SetExportRoute(const char* name, const tagSROUTECOND* cond);
  long ExportFile(const char* path, EFILETYPE kind, int points, int routes);

  // Single points.
  long GetPointDetails(const char* id, tagSREGPOINTDATA* out);
  long GetListItem(const char* id, tagSIMPORTLISTDATA* out);
  long MakeListItem(const tagSREGPOINTDATA* point, tagSIMPORTLISTDATA* out);
  long UpdatePoint(tagSREGPOINTDATA point);
  long ChangeIcon(const char* id, int icon);
  long DeletePoints(int n, const char* ids, int* fromDate, int* fromFile);
  long DeleteFilePoints(const char* fileName, int* fromDate);
  long GetGenreCodes(const char* genreName, const char* subName, char* genreCode, char* subCode) const;
  long GetGenreNames(const char* genreCode, const char* subCode, char* genreName, char* subName) const;
  long GetGenreIconNoByName(const char* genreName, int* icon) const;

  // Searches.
  // Frees the store's results of the last search (the lists stay).
  long ClearStoreResults() { return store_.ClearInfo(); }
  int GetOrigFileList();
  long GetOrigFileName(int index, char* out) const;
  long SearchByOrigFileName(const char* fileName, int* count);
  long GetSearchResult(int index, tagSIMPORTLISTDATA* out);
  // The points of one file into a list of the caller's (the file list stays).
  long ListFilePoints(const char* fileName, CImportPointArray& out);
  long GetFileListItem(int index, tagSIMPORTLISTDATA* out) const;
  long ClearFileList();
  // from / to: "yyyymmdd" both, or both null for every point.
  long SearchByDate(const char* from, const char* to, int* count);
  long GetDateListItem(int index, tagSIMPORTLISTDATA* out) const;
  long SearchGenreByKeyword(const char* keyword, int* groups);
  long GetKeywordGroup(int group, tagSIMPORTGROUPDATA* out) const;
  // The non-deleted entries start .. start + n - 1 of the group into page;
  // *total (when given) is the group's number of non-deleted entries.
  long GetKeywordPage(const tagSIMPORTGROUPDATA* group, int start, int n, int* total, int* copied,
                      std::vector<tagSIMPORTLISTDATA>* page) const;

 private:
  long MakeKeywordListItem(const tagSREGGENREDATA* result, tagSIMPORTLISTDATA* out) const;
  long ReadSearchResults(int count, CImportPointArray& list);
  void ZeroCounts();

  CParsora parser_;
  CStowen store_;
  std::function<void()> keptNotice_;
  long storeOpenCode_ = 0;
  const CImportGenreTable* genres_ = nullptr;
  int fileMaxCount_ = importmgr::kDefaultLimit;

  std::vector<std::unique_ptr<tagSREGROUTEDATA>> routes_;
  std::vector<tagSIMPORTGROUPDATA> groups_;  // group k is the map's "%04d" of k
  std::vector<std::string> fileNames_;
  // Counts of the last imported file.
  int pointRecords_ = 0, registered_ = 0, routeRecords_ = 0, routesRead_ = 0;
  int firstLon_ = 0, firstLat_ = 0;
  CImportPointArray fileList_, dateList_, keywordList_;
  std::string cachedFile_;
  tagSHEADERINFO cachedHeader_{};
};
