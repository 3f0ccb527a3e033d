// Where the point store keeps its files, and the data files themselves.
//
//   <save>/import.idx                     the text index (store_index.h)
//   <save>/import.tim                     the stored files' source times
//                                          (store_index.h, FileTime)
//   <save>/<primary %04d>/<mesh %06d>.dat  point records of one mesh, back to
//                                          back, no header
//   <save>/<primary %04d>/<point id>/      files attached to one point
//   <save>/<primary %04d>/<point id>.new/  a point's new files while the
//                                          change that brings them is written
//
// Stateless helpers; thread-safe as far as the file system is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importstore/stowen_records.h"

namespace stowen {

constexpr std::size_t kRecordSize = sizeof(tagSREGPOINTDATA);

// The six-digit regional mesh code (primary and secondary mesh of JIS X
// 0410) of a position in milliseconds of arc, by the store's own double
// arithmetic. -1 for a position outside 100-200 degrees east and 0-66.6
// degrees north, which has no six-digit code.
std::int32_t CalcStoreMeshCode(std::int32_t lon, std::int32_t lat);
constexpr std::int32_t PrimaryMesh(std::int32_t mesh) { return mesh / 100; }

// True for 32 hexadecimal digits: the only form a point id may take, since
// it names the point's attachment folder.
bool IsPointId(std::string_view id);
// The id field of a record (at most 32 bytes, up to its NUL).
std::string_view RecordId(const tagSREGPOINTDATA& rec);
// True when a byte is below 0x20: such a file name cannot stand in an
// index line.
bool HasControlChar(std::string_view s);
// True for a name the index cannot keep apart from others: one with a
// control character or a '/' (no file name without its folder has one,
// and the index writes '*' as '/').
bool IsUnfitFileName(std::string_view s);
// The length of a NUL-terminated argument, looking at most at max + 1 bytes.
std::size_t BoundedLength(const char* s, std::size_t max);

std::string SaveFolderPath(std::string_view appData);
std::string FileTimesPath(std::string_view save);
std::string MeshFolderPath(std::string_view save, std::int32_t primary);
std::string DataFilePath(std::string_view save, std::int32_t mesh);
// The attachment folder of a point, with its final separator.
std::string AttachFolderPath(std::string_view save, std::int32_t primary, std::string_view id);
// The folder where a change puts a point's new files until it is written,
// when the point's folder holds files already; and whether a folder name is
// such a folder's.
std::string StagingFolderPath(std::string_view attachFolder);
bool IsStagingFolderName(std::string_view name);
// The file that marks a staging folder as holding new files: the point's
// folder and it trade places whole, after which it holds the old files,
// without the mark. No attached file has this name (they all end in the
// extension of their kind).
inline constexpr std::string_view kStagedMark = "stowen.staged";
// True when `folder` is exactly the attachment folder of point `id` in one
// of the store's mesh folders: the only folders the store ever deletes.
bool IsOwnAttachFolder(std::string_view save, std::string_view folder, std::string_view id);
// True for a point's own folder as above, or for its staging folder.
bool IsPointFolderOrItsStaging(std::string_view save, std::string_view folder);
// Separators as "/", runs of them as one, no final one; by characters, so a
// trail byte 0x5C stays what it is.
std::string NormalizePath(std::string_view path);
// Both separators and a final separator ignored.
bool SamePath(std::string_view a, std::string_view b);
// The path without the separators at its end.
std::string_view WithoutFinalSeparators(std::string_view path);

// Reads the whole records of a data file (a trailing part record is left
// out): 0, 2 when it cannot be opened, 3 when it is empty.
long ReadDataFile(const std::string& path, std::vector<tagSREGPOINTDATA>& out);

// How CopyFolderFiles writes: into a folder that holds files already (each
// replaced atomically); into a folder made for the change (each written
// under its own name at once: a failed change removes the folder, and a
// killed one's note names it); or into such a folder, giving each file a
// second name where the file system can (files of the temporary folder,
// which only go away after the copy: no bytes are copied, and deleting the
// temporary files then frees no disk blocks).
enum class CopyInto { kExistingFolder, kNewFolder, kNewFolderByLink };

// Copies every plain file of `from` into `to` under its own name, replacing
// an existing one (a staging folder's mark is left out). The copies are not
// flushed: the change that makes them flushes them once before its commit
// (StoreTxn::NoteUnflushedFiles). False at the first failure (or when
// `from` cannot be listed).
bool CopyFolderFiles(std::string_view from, std::string_view to, CopyInto how);
// True when `path` lies below `folder` (both separators taken alike; a path
// with a ".." part never does).
bool LiesBelow(std::string_view path, std::string_view folder);

// The walk of the store: the data files "<save>/NNNN/NNNNNN.dat" whose mesh
// lies in the primary mesh of their folder, by ascending mesh code. Other
// names (attachment folders, temporary files, "x.dat.bak") are not taken.
// False when the save folder cannot be listed.
bool ListDataFiles(std::string_view save, std::vector<std::int32_t>& meshes);
// The two levels of that walk: the primary mesh folders of the save folder,
// and the data files of one of them (ascending). False when the folder
// cannot be listed.
bool ListPrimaryFolders(std::string_view save, std::vector<std::int32_t>& primaries);
bool ListMeshFolder(std::string_view save, std::int32_t primary, std::vector<std::int32_t>& meshes);

// Removes the temporary files that killed writes left in the store's
// folders: the save folder, the mesh folders and the attachment folders.
void RemoveStoreTemps(std::string_view save);

}  // namespace stowen
