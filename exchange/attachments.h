// Attachment files of an import (icons beside the imported file, the
// single-point copies of the XML reader).
//
// Every import copies its attachments into one folder of Parsora's own: a
// folder with a unique name in the private temporary folder, made when the
// first attachment needs it. Inside it each imported file gets a folder
// named after its base name. Deleting the import's attachments deletes
// that one folder and nothing else, whatever the imported file was called.
//
// Not thread-safe: the engine that owns the folder is used by one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fs/fs.h"

namespace parsora {

class AttachmentFolder {
 public:
  AttachmentFolder() = default;
  ~AttachmentFolder();  // waits for a deletion under way
  AttachmentFolder(const AttachmentFolder&) = delete;
  AttachmentFolder& operator=(const AttachmentFolder&) = delete;

  // The folder, ending in "/", made on first use. Empty when it cannot be
  // made (the temporary folder is missing or not writable).
  std::string Ensure();
  // The folder, or empty when none was made since the last Remove.
  const std::string& Path() const { return path_; }
  // Deletes the folder with everything in it and forgets it. The folder
  // leaves its name at once (it is moved aside in the temporary folder);
  // its entries, one or more for every point of an import, are deleted on
  // a thread of their own, so the next import does not wait for them (a
  // few deletions at most are under way at once). A file that cannot be
  // deleted stays.
  void Remove();
  // Waits until the folders removed are gone.
  void WaitForRemoval();
  // Remove for the library's unload: it works on the operating system's
  // name of the folder only, and waits for the deletion.
  void RemoveAtUnload();

 private:
  std::string path_;    // system path (CP932)
  std::string native_;  // the same folder as the operating system names it
  // The import names every entry of its folder itself.
  std::unique_ptr<plat::fs::ExactNames> exactNames_;
  std::vector<std::thread> removals_;  // each deletes a folder moved aside
};

// The folder for an imported file's attachments: the attachment folder
// followed by `base` and "/". A base that could leave the folder ("", "."
// or "..") gives the attachment folder itself. Empty when it cannot be made.
std::string CompanionFolder(AttachmentFolder& attachments, std::string_view base);

// The icons of a CSV file: every file of the same folder, the imported file
// itself aside, whose name begins with the file's name up to its first "."
// and whose extension is ".ico" in any case. copied is 1 when one was
// copied; folder is then their folder, else empty.
void CopyIconsBeside(std::string_view path, AttachmentFolder& attachments, int* copied, std::string* folder);

// The files beside `path` named like it with extension `ext` (compared
// without case). 0 for a path without a folder or an extension, or when the
// attachment folder cannot be made; else 1 with copied and folder (empty
// when nothing matched).
int CopyCompanionFiles(std::string_view path, std::string_view ext, AttachmentFolder& attachments, int* copied,
                       std::string* folder);

// As CopyCompanionFiles, into <base>/<index>/, which is made in any case.
// Gives that folder and the base name. A reader that calls it for many
// points of one file lists the files beside it once (FilesBeside) and
// hands the list over.
int CopyCompanionFilesIndexed(std::string_view path, int index, std::string_view ext, AttachmentFolder& attachments,
                              std::string* folder, std::string* base, const std::vector<std::string>* beside = nullptr);
// The names of the files (not folders) in the folder that holds `path`.
std::vector<std::string> FilesBeside(std::string_view path);

}  // namespace parsora
