// What kind of drive holds a folder: a fixed disk, a removable disk, a
// network share or an optical disc, from the mount table (the mount whose
// point is the longest prefix of the path), its file-system type and the
// block device's "removable" flag.
//
// Paths are native (UTF-8) absolute paths. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace plat::fs {

enum class DriveKind { Fixed, Removable, Remote, CdRom, Unknown };

// True for a block device whose disk the kernel marks removable.
bool IsRemovableBlockDevice(std::string_view device);
// A mount-table field with its octal escapes ("\040") undone.
std::string UnescapeMountField(std::string_view field);

// The kind of the drive of `path` in a mount table's text (the format of
// /proc/self/mounts); `removable` tells removable block devices (may be
// null: none). Unknown when no mount holds the path or it is not absolute.
DriveKind DriveKindInMountTable(std::string_view path, std::string_view table,
                                bool (*removable)(std::string_view device));
// The same over this machine's mount table.
DriveKind DriveKindOf(std::string_view path);

}  // namespace plat::fs
