#include "importstore/store_txn.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "importstore/folder_helpers.h"
#include "importstore/store_files.h"
#include "platform/fs/fs.h"

namespace stowen {
namespace {

std::string_view Bytes(const std::vector<tagSREGPOINTDATA>& records) {
  return {reinterpret_cast<const char*>(records.data()), records.size() * kRecordSize};
}

}  // namespace

long StoreTxn::Records(std::int32_t mesh, std::vector<tagSREGPOINTDATA>*& out) {
  auto it = files_.find(mesh);
  if (it == files_.end()) {
    Staged s;
    s.path = DataFilePath(save_, mesh);
    s.existed = plat::fs::Exists(s.path);
    if (s.existed) {
      if (!plat::fs::ReadFile(s.path, s.original)) return kErrOpen;
      // Whole records only: a part record at the end is not carried on.
      s.records.resize(s.original.size() / kRecordSize);
      if (!s.records.empty()) std::memcpy(s.records.data(), s.original.data(), s.records.size() * kRecordSize);
    }
    it = files_.emplace(mesh, std::move(s)).first;
  }
  out = &it->second.records;
  return kOk;
}

long StoreTxn::RemoveRecords(std::int32_t mesh, const IdSet& ids, bool noteFolders) {
  std::vector<tagSREGPOINTDATA>* records = nullptr;
  if (long rc = Records(mesh, records); rc != kOk) return rc;
  auto kept = records->begin();
  for (auto it = records->begin(); it != records->end(); ++it) {
    std::string_view id = RecordId(*it);
    if (!ids.contains(id)) {
      if (kept != it) *kept = *it;
      ++kept;
      continue;
    }
    std::string_view folder(it->attachFolder, ::strnlen(it->attachFolder, sizeof it->attachFolder));
    if (noteFolders && !folder.empty() && IsOwnAttachFolder(save_, folder, id)) toDelete_.emplace_back(folder);
  }
  records->erase(kept, records->end());
  return kOk;
}

void StoreTxn::KeepFolder(const std::string& folder) {
  std::erase_if(toDelete_, [&](const std::string& f) { return SamePath(f, folder); });
}

StoreTxn::~StoreTxn() {
  if (!committed_) Abandon();
}

long StoreTxn::Commit(const std::string& indexPath, const std::string* indexText) {
  std::vector<const Staged*> written;
  written.reserve(files_.size());
  try {
    long rc = CommitFiles(indexPath, indexText, written);
    committed_ = rc == kOk;
    return rc;
  } catch (...) {  // out of memory half-way: undo what was written, then report it
    Restore(written);
    throw;
  }
}

long StoreTxn::CommitFiles(const std::string& indexPath, const std::string* indexText,
                           std::vector<const Staged*>& written) {
  long result = kOk;
  // New content first, emptied files after it: a failing write then finds
  // nothing deleted that it would have to write back.
  for (int pass = 0; pass < 2 && result == kOk; ++pass) {
    for (auto& [mesh, s] : files_) {
      std::string_view bytes = Bytes(s.records);
      if ((s.existed && bytes == std::string_view(s.original)) || s.records.empty() != (pass == 1)) continue;
      if (s.records.empty()) {
        if (!s.existed) continue;
        if (!plat::fs::RemoveFile(s.path)) result = kErrDelete;
      } else if (!plat::fs::WriteFileAtomic(s.path, bytes)) {
        result = kErrWrite;
      }
      if (result != kOk) break;
      written.push_back(&s);
    }
  }
  if (result == kOk && indexText && !plat::fs::WriteFileAtomic(indexPath, *indexText)) result = kErrWrite;
  if (result != kOk) Restore(written);
  return result;
}

void StoreTxn::Restore(const std::vector<const Staged*>& written) {
  for (const Staged* s : written) {
    if (s->existed)
      plat::fs::WriteFileAtomic(s->path, s->original);
    else
      plat::fs::RemoveFile(s->path);
  }
}

void StoreTxn::Abandon() {
  for (const std::string& folder : created_) pn::folders::RemoveFolderTree(folder);
  created_.clear();
  toDelete_.clear();
}

bool StoreTxn::DeleteNotedFolders() {
  bool ok = true;
  for (const std::string& folder : toDelete_) {
    if (!pn::folders::PathExists(folder)) continue;
    pn::folders::RemoveFolderTree(folder);
    if (pn::folders::PathExists(folder)) ok = false;
  }
  toDelete_.clear();
  return ok;
}

}  // namespace stowen
