// Columns, file lines and registry lines.
#include "supporttool/report_lines.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace debrix {

// Formats in two passes, the first measuring the length and the second writing. An error or an
// empty result gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    // One byte more than the text, since vsnprintf also writes a terminating zero; the second
    // resize drops it again.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

// The result has exactly width bytes, not characters. The cut may come out shorter than width, and
// the resize then fills the gap with spaces so the next column still lines up.
std::string Column(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, plat::text::SafeCutLength(text, width)));
  out.resize(width, ' ');
  return out;
}

// Longer text is kept whole and widens the line, because cutting a number would falsify it. "1234"
// at width 15 gets 11 leading spaces.
std::string RightColumn(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

// The day is padded with a space, the other fields with zeros: "2024/03/ 5 09:07:02". The 19
// characters fill the time column of FileTableHead.
std::string FileTimeText(int year, int month, int day, int hour, int minute, int second) {
  return Format("%04d/%02d/%2d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

std::string FileVersionOf(std::string_view path) {
  const std::string native = plat::fs::ToNative(path);
  char resolved[PATH_MAX];
  // Symbolic links are followed first, as the full version is usually in the name of the link's
  // target: libx.so leading to libx.so.1.2.3 gives "1.2.3".
  if (realpath(native.c_str(), resolved) != nullptr) {
    const std::string_view real(resolved);
    const std::size_t so = real.rfind(".so.");
    // A '/' after the match means ".so." was part of a folder name, not of the file name.
    if (so != std::string_view::npos && real.find('/', so) == std::string_view::npos) {
      const std::string_view version = real.substr(so + 4);
      bool numeric = !version.empty();
      // One character other than a digit or a dot rejects the suffix, and the function falls
      // through to the fallback text.
      for (char c : version) numeric = numeric && ((c >= '0' && c <= '9') || c == '.');
      if (numeric) return std::string(version);
    }
  }
  return "要調査"_sj;
}

namespace {

// The value of a "*Key: value" line: the text between its quotes (or the
// rest of the line without them), printable ASCII only, at most 64 bytes.
std::string DescriptionValue(std::string_view rest) {
  constexpr std::size_t kLimit = 64;
  const std::size_t open = rest.find('"');
  if (open != std::string_view::npos) {
    rest.remove_prefix(open + 1);
    // Without a closing quote find returns npos, and the rest of the line is taken.
    rest = rest.substr(0, rest.find('"'));
  }
  std::string value;
  for (char c : rest) {
    if (value.size() >= kLimit) break;
    // Other bytes, such as a carriage return or a tab, are dropped without a replacement and do
    // not count towards the limit.
    if (c >= 0x20 && c <= 0x7e) value += c;
  }
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

// Looks for two keys at the start of a line in the first 64 KB and takes the first occurrence of
// each. *FileVersion wins wherever it stands; *PCFileName is the substitute. An unreadable or
// empty file gives an empty string.
std::string DriverFileVersion(std::string_view path) {
  constexpr std::int64_t kReadLimit = 64 * 1024;
  plat::fs::OpenFile file;
  if (!plat::fs::IsFile(path) || !file.OpenRead(path)) return {};
  const std::int64_t size = file.Size();
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(std::min(size, kReadLimit)), '\0');
  if (!file.ReadAt(0, text.data(), text.size())) return {};
  std::string fileVersion, pcFileName;
  bool haveVersion = false, haveName = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a line end, or be cut by the read limit; it then runs to the end of
    // the buffer.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    constexpr std::string_view kVersion = "*FileVersion:", kName = "*PCFileName:";
    if (!haveVersion && line.substr(0, kVersion.size()) == kVersion) {
      fileVersion = DescriptionValue(line.substr(kVersion.size()));
      haveVersion = true;
    } else if (!haveName && line.substr(0, kName.size()) == kName) {
      pcFileName = DescriptionValue(line.substr(kName.size()));
      haveName = true;
    }
  }
  // The flag decides, not the text: a *FileVersion line with an empty value returns empty and does
  // not fall back to the name.
  return haveVersion ? fileVersion : pcFileName;
}

// For a missing file only the name is filled in and exists stays false, which FileLine turns into
// its "not there" text.
FileFacts ReadFileFacts(std::string_view folder, std::string_view name) {
  FileFacts facts;
  facts.name = name;
  const std::string path = plat::fs::Join(folder, name);
  if (!plat::fs::IsFile(path)) return facts;
  facts.exists = true;
  facts.version = FileVersionOf(path);
  plat::fs::FileStamp stamp;
  if (plat::fs::StampOf(path, stamp)) {
    // The stamp is in nanoseconds; the division drops the fraction of a second.
    const std::time_t seconds = static_cast<std::time_t>(stamp.mtimeNs / 1000000000);
    std::tm local{};
    if (localtime_r(&seconds, &local) != nullptr) {
      facts.time = FileTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                local.tm_sec);
    }
    facts.size = stamp.size;
  }
  if (facts.time.empty()) facts.time = "要調査"_sj;
  return facts;
}

std::string FileTableHead() {
  return " ファイル名             バージョン       更新日時            サイズ\n"_sj +
         std::string(" ---------------------- ---------------- ------------------- ---------------\n");
}

// The name column is 23 wide: the 22 dashes of the head plus the gap before the version. Changes
// to these widths must be made in FileTableHead too.
std::string FileLine(const FileFacts& facts) {
  std::string line = " " + Column(facts.name, 23);
  if (!facts.exists) return line + Column("存在しません。"_sj, 16) + "\n";
  return line + Column(facts.version, 16) + " " + facts.time + " " +
         RightColumn(std::to_string(facts.size), 15) + "\n";
}

std::string RegistryBlockHead(std::string_view keyName) {
  return " [ " + std::string(keyName) + " ]\n" + " 名前                    データ\n"_sj +
         " ----------------------  -----------------------------------------------\n";
}

// The same 32 bits are shown as hexadecimal and as a signed number: 0xffffffff gives "0xffffffff
// (-1)".
std::string DwordData(std::uint32_t value) {
  return Format("0x%08x (%d)", value, static_cast<int>(value)) + "\n";
}

std::string TextData(std::string_view text) { return "\"" + std::string(text) + "\"\n"; }

// Output ends at the first zero byte, so the bytes 41 42 00 43 print as "41 42 ".
std::string BinaryData(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
    // After each 16 bytes a new line starts, indented by 25 to stand under the data: one space,
    // the 22 of the name column and the two-byte colon of RegistryLine.
    if (i > 0 && i % 16 == 0) out += "\n" + std::string(25, ' ');
    out += Format("%02X ", static_cast<unsigned char>(bytes[i]));
  }
  return out + "\n";
}

std::string SecretData(bool stored) { return std::string(stored ? "(設定あり)"_sj : "(設定なし)"_sj) + "\n"; }

// A null key stands for a registry key that is not there. The line is still printed, with 0, empty
// quotes, no bytes or the "not set" text according to kind, so the report keeps its layout.
std::string RegistryLine(const plat::reg::RegKey* key, std::string_view name, ValueKind kind) {
  std::string line = " " + Column(name, 22) + "："_sj;
  std::string data;
  switch (kind) {
    case ValueKind::Dword: {
      std::uint32_t value = 0;
      // A failed query sets the value back to 0, whatever the call may have left in it.
      if (key != nullptr && !key->QueryDword(name, value)) value = 0;
      return line + DwordData(value);
    }
    case ValueKind::Text:
      if (key != nullptr) key->QueryString(name, data);
      return line + TextData(data);
    case ValueKind::Binary:
      if (key != nullptr) key->QueryBinary(name, data);
      return line + BinaryData(data);
    case ValueKind::SecretText:
    case ValueKind::SecretBinary:
      // Stored bytes up to the first zero byte decide; they are not shown.
      if (key != nullptr) key->QueryBinary(name, data);
      // A value that is empty or begins with a zero byte counts as not set, the same end rule as
      // in BinaryData.
      return line + SecretData(!data.empty() && data[0] != '\0');
  }
  return line + "\n";
}

}  // namespace debrix
