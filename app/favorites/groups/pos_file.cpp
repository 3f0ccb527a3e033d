#include "app/favorites/groups/pos_file.h"

#include <algorithm>

#include "platform/fs/fs.h"

namespace {

// Calls each(piece) for every piece of a comma-separated text, each cut to
// the id length. Returns the number of pieces.
template <typename Each>
std::size_t ForEachPiece(std::string_view text, Each each) {
  std::size_t count = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    ++count;
    each(piece.substr(0, CPosFile::kIdBytes));
    if (comma == std::string_view::npos) return count;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

bool CPosFile::Load(std::string_view folder, std::string_view userId) {
  if (folder.empty()) return false;
  ids_.clear();
  path_ = std::string(folder) + "PosFile_" + std::string(userId) + ".ini";
  if (path_.size() >= kMaxPath) path_.resize(kMaxPath - 1);
  std::string text;
  if (plat::fs::ReadFile(path_, text)) {
    // The first line; a NUL byte ends the text as a line end does.
    const std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    if (end != std::string::npos) text.resize(end);
    Add(text);
  }
  return true;
}

bool CPosFile::Save() const {
  if (path_.empty()) return true;  // never loaded: nothing to store
  const std::string text = Joined();
  if (text.empty()) return !plat::fs::Exists(path_) || plat::fs::RemoveFile(path_);
  return plat::fs::WriteFileAtomic(path_, text, 0600);
}

void CPosFile::Add(std::string_view text) {
  if (text.empty()) return;
  // More than the allowed number of ids: the flags are dropped as a whole.
  std::size_t pieces = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  if (pieces > kMaxIds) {
    ids_.clear();
    return;
  }
  ForEachPiece(text, [this](std::string_view id) {
    if (!id.empty() && !Contains(id)) ids_.emplace_back(id);
  });
}

void CPosFile::Remove(std::string_view text) {
  ForEachPiece(text, [this](std::string_view id) { RemoveId(id); });
}

void CPosFile::RemoveId(std::string_view id) {
  const auto it = std::find(ids_.begin(), ids_.end(), id);
  if (it != ids_.end()) ids_.erase(it);
}

bool CPosFile::Contains(std::string_view id) const {
  if (id.empty()) return false;
  id = id.substr(0, kIdBytes);
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

const char* CPosFile::GetAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= ids_.size()) return nullptr;
  return ids_[static_cast<std::size_t>(index)].c_str();
}

std::string CPosFile::Joined() const {
  std::string text;
  for (const std::string& id : ids_) {
    if (!text.empty()) text += ',';
    text += id;
  }
  return text;
}
