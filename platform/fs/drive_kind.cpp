/*
 * Classifies the drive behind a path by scanning mount-table text for the mount that holds it,
 * then judging that mount's type and device name. DriveKindOf passes the live table and the sysfs
 * check to DriveKindInMountTable, which opens no file itself. Nothing is cached, so a new mount
 * shows at the next DriveKindOf call.
 */
#include "platform/fs/drive_kind.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace plat::fs {

namespace {

std::string ReadSmallText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  // Reads to the end of the stream instead of asking for a size, because files under /proc report
  // a length of 0.
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text;
}

bool IsRemoteType(std::string_view type) {
  static constexpr std::string_view kRemote[] = {"nfs", "nfs4", "cifs", "smbfs", "smb3", "ncpfs", "afs", "ceph",
                                                 "9p", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "glusterfs"};
  for (std::string_view r : kRemote) {
    if (type == r) return true;
  }
  return false;
}

// True when `mountPoint` holds `path`: equal, or a prefix ending at a '/'.
bool Holds(std::string_view mountPoint, std::string_view path) {
  // The root already ends in '/', so the boundary test below would fail for it: with "/home" it
  // would look at 'h'.
  if (mountPoint == "/") return true;
  if (path.substr(0, mountPoint.size()) != mountPoint) return false;
  // "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab"; the size test comes first so the index stays in
  // range.
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

bool IsRemovableBlockDevice(std::string_view device) {
  // Without a '/', rfind gives npos and adding 1 wraps to 0, which keeps the whole name.
  const std::string name(device.substr(device.rfind('/') + 1));
  if (name.empty() || name == "." || name == "..") return false;
  // A partition's own folder has no "removable"; its disk's has.
  for (const std::string& path : {"/sys/class/block/" + name + "/removable", "/sys/class/block/" + name + "/../removable"}) {
    const std::string value = ReadSmallText(path);
    if (!value.empty()) return value[0] == '1';
  }
  return false;
}

std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A first digit of at most 3 keeps the value within a byte; an incomplete escape is copied as
    // it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

DriveKind DriveKindInMountTable(std::string_view path, std::string_view table,
                                bool (*removable)(std::string_view device)) {
  if (path.empty() || path[0] != '/') return DriveKind::Unknown;
  std::istringstream lines{std::string(table)};
  std::string line, bestDevice, bestType;
  std::size_t bestLength = 0;
  bool found = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    if (!(fields >> device >> mountPoint >> type)) continue;
    // Unescaped only after the split, since a decoded space would break the field in two.
    mountPoint = UnescapeMountField(mountPoint);
    if (!Holds(mountPoint, path)) continue;
    // The longest mount point wins; a later mount over the same point hides
    // the earlier one.
    if (!found || mountPoint.size() >= bestLength) {
      found = true;
      bestLength = mountPoint.size();
      bestDevice = device;
      bestType = type;
    }
  }
  if (!found) return DriveKind::Unknown;
  // A device such as "//server/share" counts as remote even when its type is not listed.
  if (IsRemoteType(bestType) || bestDevice.rfind("//", 0) == 0) return DriveKind::Remote;
  if (bestType == "iso9660" || bestType == "udf") return DriveKind::CdRom;
  if (removable != nullptr && bestDevice.rfind("/dev/", 0) == 0 && removable(bestDevice)) return DriveKind::Removable;
  return DriveKind::Fixed;
}

DriveKind DriveKindOf(std::string_view path) {
  return DriveKindInMountTable(path, ReadSmallText("/proc/self/mounts"), IsRemovableBlockDevice);
}

}  // namespace plat::fs
