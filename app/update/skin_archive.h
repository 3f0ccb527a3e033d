// Skin packages: a POSIX tar archive ("ustar", uncompressed) that holds
// one skin folder, unpacked as data into the per-user skin folder.
//
// The archive comes from outside, so nothing in it is trusted: only plain
// files and folders are taken (links, devices and extended headers reject
// the archive); every name is relative, of bare components (no "..", no
// "\", no control byte) and lies under one top folder, the skin's name;
// the header checksums must match; the entry count, the size of each file
// and the total are capped. The whole archive is checked before anything
// is written.
//
// The skin is written into a staging folder beside its target and renamed
// into place only when every file was written; an existing skin of the
// same name is moved aside first and put back when the swap fails, so a
// failed unpack leaves the old skin as it was.
//
// Thread-safe as long as no two unpacks work on the same folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxSkinEntries = 4096;
inline constexpr std::int64_t kMaxSkinBytes = 64 * 1024 * 1024;  // all files together

struct SkinArchiveEntry {
  std::string path;  // relative, "/"-separated, first component the skin's name
  bool isFolder = false;
  std::string content;
};

// Reads and checks a whole archive; the entries and the skin's name (the
// top folder). False, with entries empty, when any rule above is broken.
bool ReadSkinArchive(std::string_view archive, std::vector<SkinArchiveEntry>& entries, std::string& skinName);

// Checks the archive and unpacks it into skinRoot (created when missing) as
// skinRoot/<skin name>. False when the archive is refused (nothing is
// written) or the unpack failed (the old skin stays).
bool UnpackSkinArchive(std::string_view archive, const std::string& skinRoot, std::string& skinName);
