// The layout of the user's local contents file "VORN_LocalContents_<user
// id>.dat", shared by its writer (the program's favourites store) and its
// reader in the map control: the name, the sections, the separators and
// the field numbers that both sides use.
//
// Lines end with CR LF; the fields of a line are separated by 0x0B; a line
// break inside a favourite's text is the single byte 0x1B. None of these
// bytes occurs inside a CP932 double-byte character. Header only.
#pragma once

#include <string>
#include <string_view>

namespace localcontents {

inline constexpr char kFieldSeparator = '\x0B';
inline constexpr char kEscapedBreak = '\x1B';
inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr std::string_view kGenreSection = "[GNR]";
inline constexpr std::string_view kFolderSection = "[FLD]";
inline constexpr std::string_view kObjectSection = "[OBJ]";
inline constexpr std::string_view kMemberSection = "[MBR]";

// Fields of an "O" line (field 0 is the tag). In "[OBJ]" an "A" line with
// the same fields may follow an "O" line: the favourite as its add was sent
// to the service while the answer is not known (the program's store reads
// it; the control's reader skips every line but "N" and "O").
enum ObjectField {
  kObjDtno = 1, kObjGenre, kObjSubGenre, kObjLon, kObjLat, kObjIcon, kObjFolder,
  kObjComment, kObjAddress, kObjAccess, kObjTitle, kObjPostNo, kObjTel, kObjUrl, kObjHours,
  kObjClosed, kObjParking, kObjSeats, kObjPrice, kObjCustomer, kObjRoute,
  kObjTime, kObjLastUpdate, kObjChangeTime, kObjDeleted, kObjAdded, kObjUpdated,
  kObjFieldCount  // 28: the tag, 27 fields; a fixed trailing text follows
};
// Fields of an "M" line.
enum MemberField { kMbrUser = 1, kMbrName, kMbrNumber, kMbrLon, kMbrLat };

// A user id names a file of the cache folder only when it is not empty and
// holds no separator and no "..".
inline bool IsSafeUserId(std::string_view id) {
  return !id.empty() && id.find('/') == std::string_view::npos && id.find('\\') == std::string_view::npos &&
         id.find("..") == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

// The file's name (no folder) for a user id; "" for an unsafe id.
inline std::string FileName(std::string_view userId) {
  if (!IsSafeUserId(userId)) return {};
  std::string name = "VORN_LocalContents_";
  name.append(userId);
  name += ".dat";
  return name;
}

// Field index of a line (0 the tag); "" beyond the last field.
inline std::string_view GetField(std::string_view line, int index) {
  for (int i = 0; i < index; ++i) {
    const std::size_t sep = line.find(kFieldSeparator);
    if (sep == std::string_view::npos) return {};
    line.remove_prefix(sep + 1);
  }
  return line.substr(0, line.find(kFieldSeparator));
}

}  // namespace localcontents
