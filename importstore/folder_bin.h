// The store's bin: point folders that a committed change removed are moved
// into it, one rename each, and deleted there on a thread of their own, so
// that a change does not wait for the file system to delete their files.
//
// The bin is the folder "import.del" in the save folder; each change that
// removes folders moves them into a folder of its own there. The bin holds
// only folders that no index line names any more: a process killed while
// its thread deletes them leaves them there, and the next opening of the
// store (under its change lock) deletes what is left.
#pragma once

#include <string>
#include <string_view>

namespace stowen {

// The bin of a save folder.
std::string BinFolderPath(std::string_view save);

// A folder of the bin for one change's removals, made on first use.
class BinFolder {
 public:
  explicit BinFolder(std::string save) : save_(std::move(save)) {}
  // Moves `folder` (a point's own folder in the store, `id` its name) into
  // the bin. False when it could not be moved: it stays where it was.
  bool MoveIn(const std::string& folder, std::string_view id);
  // Hands the folders moved in so far to the deleting thread.
  void Discard();

 private:
  std::string save_;
  std::string folder_;  // empty until the first move
  bool unusable_ = false;
};

// Deletes what earlier processes left in the bin, away from the caller.
void EmptyBin(const std::string& save);

// Waits until every deletion handed over so far is done.
void WaitForBinDeletions();

}  // namespace stowen
