// The package server's answers: an 8-byte head {status, length L} and L
// bytes of records, all integers int32 little-endian. A record is a 20-byte
// head {reserved, name length n, lengths a, b, c} followed by n bytes of
// file name and the content: one file of a bytes (layer and scale
// definitions, skins, the program installer) or three files of a, b and c
// bytes (icon and symbol sets, whose names are fixed).
//
// Answers come from outside, so the reader trusts nothing in them: every
// name must be a bare file name of the pattern its kind allows (no
// separator, no "..", no control byte), every length must be non-negative
// and fit in what remains of the answer, the total is capped, and any
// violation rejects the whole answer. Thread-safe (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class PackageKind { SysLayer = 1, SysScale = 2, Icon = 3, Symbol = 4, Skin = 5, Program = 6 };

// The type word of the package server's requests ("syslay", ... "ap").
const char* PackageTypeWord(PackageKind kind);

// Fetch codes: 0 success, 1 no connection or URL (or an HTTP status other
// than 200), 2 bad status or empty answer, 4 short answer, 6 an answer that
// breaks the rules above, 7 an answer whose digest is not the one the
// environment service announced over https. (The answers are kept in
// memory and installed from there, so the memory and file-creation codes
// 3 and 5 do not occur.)
inline constexpr int kFetchNoConnection = 1, kFetchBadStatus = 2, kFetchShort = 4, kFetchRejected = 6,
                     kFetchUnverified = 7;

// The largest data length L an answer may announce.
inline constexpr std::int64_t kMaxPackageBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kPackageHeadBytes = 8, kRecordHeadBytes = 20, kMaxRecordName = 259;

struct PackageFile {
  std::string name;     // the bare file name to install it as
  std::string content;
};

struct PackageHead {
  std::int32_t status = 0, length = 0;
};
// The 8-byte head; false when fewer than 8 bytes are given.
bool ReadPackageHead(std::string_view bytes, PackageHead& head);

// Splits the data part (the L bytes after the head) of an answer of kind
// (not Program) into its files: recordCount records for the layer and
// scale kinds, one record otherwise. 0 or kFetchRejected.
int ReadPackageData(std::string_view data, PackageKind kind, int recordCount, std::vector<PackageFile>& files);

// A whole answer (head and data): kFetchBadStatus for a non-zero status or
// L = 0, kFetchRejected for L beyond the cap or negative, kFetchShort when
// fewer than L bytes follow the head, else ReadPackageData.
int ReadPackageAnswer(std::string_view answer, PackageKind kind, int recordCount, std::vector<PackageFile>& files);

// The name length of a record head (the first 20 bytes given); false when
// it is negative or longer than a file name may be.
bool ReadRecordNameLength(std::string_view recordHead, std::size_t& nameLength);

// True when name is a bare file name that kind allows: "Layer*.inf" and
// "Scale*.inf" (letter case ignored) for the definition kinds, "*.exe" for
// the program, any bare name for a skin.
bool IsAllowedPackageName(PackageKind kind, std::string_view name);

// The fixed file names of an icon or symbol set: bitmap, mask, ini file.
const char* const* FixedPackageNames(PackageKind kind);

// The SHA-256 digests the environment service hands out with its CheckEnv
// answer (its data block, when the request went over https): text lines
// "<name>=<64 hex digits>", "ap" for the newest program installer,
// "skin<number>" for a skin package's archive, and "<type word><number>"
// ("syslay1", "sysscale2", "icon3", "symbol4") for the whole answer of a
// data package. Lines of another form are skipped.
struct PackageDigests {
  std::vector<std::pair<std::string, std::string>> entries;
  // The digest named name; "" when none.
  std::string Find(std::string_view name) const;
};
PackageDigests ReadPackageDigests(std::string_view block);
