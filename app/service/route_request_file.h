// Writes a route result file the safe way: the bytes go to a new temporary
// file (a unique name beside the target, mode 0600) and replace the target
// by a rename only when Commit is called, so a failed or cut download never
// leaves a torn file and keeps the previous one.
//
// One writer per download, used by one thread. The destructor removes a
// temporary file that was not committed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CRouteResultWriter {
 public:
  CRouteResultWriter() = default;
  ~CRouteResultWriter();
  CRouteResultWriter(const CRouteResultWriter&) = delete;
  CRouteResultWriter& operator=(const CRouteResultWriter&) = delete;

  // Creates the temporary file for the target path (a system path); the
  // target's folder must exist. False when it cannot be created.
  bool Open(const std::string& target);
  // False when the bytes could not all be written (a full disk).
  bool Write(std::string_view bytes);
  // Flushes the bytes to disk and closes the temporary file.
  bool Finish();
  // Finishes when that has not been done, then renames over the target.
  // False (and the target untouched) when any of that fails.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  int fd_ = -1;
  bool finished_ = false;
  std::string tempNative_, targetNative_;
};
