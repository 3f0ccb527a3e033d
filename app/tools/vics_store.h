// The traffic data store: the traffic data files below "<cache>/VICSMap",
// written under a size limit with eviction of the oldest folders, the list
// of files for the map control, and their deletion at exit.
//
//   <cache>/VICSMap/vics.dat                          current traffic (mode 0)
//   <cache>/VICSMap/<stamp>/<mesh 4>/<mesh>.dat       statistics at a time (mode 1)
//
// A file is written to a temporary name beside its target and renamed over
// it only when it is complete (CloseDataFile), so a failed or cut download
// keeps the file stored before; the temporary files of writes that a crash
// cut off are removed the first time the folder is prepared in a run. Eviction deletes whole time-stamp or mesh
// folders, never the folder that holds the file being written; when nothing
// deletable is left and the limit is still exceeded the write fails. The
// oldest folder is the one last modified earliest, in whole seconds (the
// file systems keep no creation time everywhere); names break ties. A file
// that replaces a stored one counts only its new bytes against the limit.
//
// Threading: CanStore, OpenDataFile, WriteData, CloseDataFile and
// AbortDataFile run on the traffic request's worker while the GUI thread
// waits for it to end; everything else runs on the GUI thread. The wait
// keeps the two apart, so the store has no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/route_request_file.h"

class CVicsStore {
 public:
  static constexpr std::size_t kMaxListed = 128;
  static constexpr char kFolderName[] = "VICSMap";
  static constexpr char kCurrentFile[] = "vics.dat";

  CVicsStore() = default;
  CVicsStore(const CVicsStore&) = delete;
  CVicsStore& operator=(const CVicsStore&) = delete;

  // The map cache folder; the main frame sets it before each request.
  void SetCacheFolder(std::string_view folder) { cacheFolder_ = folder; }
  // 0 current traffic, 1 statistics at a time.
  void SetMode(int mode) { mode_ = mode; }
  int Mode() const { return mode_; }
  // The size limit in megabytes ("Contents.ini" [VICS] CacheSize).
  void SetLimitMegabytes(int megabytes);
  std::uint64_t Limit() const { return limit_; }
  // Twelve-digit stamp of the data shown now (empty when none).
  void SetDataTime(std::string_view stamp) { dataTime_ = stamp; }
  const std::string& DataTime() const { return dataTime_; }

  // "<cache>/VICSMap", registered in the folder list when new; empty when
  // no cache folder is set.
  std::string GetFolderPath();
  // The same, with every missing folder created; empty on failure.
  std::string PrepareFolder();
  // Whether an answer of size bytes can be kept.
  bool CanStore(std::uint32_t size);
  // Names the data file of the mesh and stamp for the current mode, lists
  // it and opens its temporary file. False when it cannot.
  bool OpenDataFile(std::string_view mesh, std::string_view stamp, std::string* path = nullptr);
  // Appends bytes, evicting old folders first while over the limit. False
  // when the bytes do not fit after eviction or cannot be written; the
  // temporary file is then dropped.
  bool WriteData(const char* bytes, std::size_t count);
  // Completes the file: renames it over the target. False when that fails.
  bool CloseDataFile();
  // Drops the file being written; the stored one stays.
  void AbortDataFile();

  // Mode 1: lists the stored file of the mesh and stamp when it exists.
  bool AddDataFile(std::string_view mesh, std::string_view stamp);
  void ClearDataFileList() { dataFiles_.clear(); }
  const std::vector<std::string>& DataFiles() const { return dataFiles_; }
  // "yyyy/mm/dd hh:mm" of the data time; false with fewer than 12 characters.
  bool GetDataTimeText(std::string* text) const;
  // Deletes every registered traffic folder with its contents.
  bool DeleteAllFiles();

  // Deletes the oldest deletable folder below the traffic folder. False
  // when nothing could be deleted.
  bool DeleteOldestFolder(const std::string& trafficFolder);
  // Bytes of all files below a folder (links are not followed).
  static std::uint64_t MeasureFolder(const std::string& folder);

  // Test hook: replaces the free-space query (nullopt-like: -1 = failed).
  void SetFreeSpaceForTest(std::function<std::int64_t(const std::string&)> query) { freeSpace_ = std::move(query); }

 private:
  std::int64_t FreeSpace(const std::string& folder) const;
  void ListDataFile(const std::string& path);

  std::string cacheFolder_;
  int mode_ = 0;
  std::uint64_t limit_ = 1u << 20;
  std::string dataTime_;
  std::vector<std::string> folders_;    // every traffic folder met, deleted at exit
  std::vector<std::string> repaired_;   // folders cleared of cut writes in this run
  std::vector<std::string> dataFiles_;  // the files for the map control
  CRouteResultWriter writer_;
  std::string writing_;        // target path of the file being written
  std::string activeFolder_;   // the folder that holds it
  std::uint64_t written_ = 0;
  std::uint64_t folderSize_ = 0;
  std::uint64_t replaced_ = 0;  // bytes of the stored file the new one replaces
  std::function<std::int64_t(const std::string&)> freeSpace_;
};
