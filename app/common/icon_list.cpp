#include "app/common/icon_list.h"

#include <charconv>
#include <fstream>

#include "platform/fs/fs.h"

namespace {

// A decimal number filling the whole field, as the writer writes it.
bool ParseInt(std::string_view field, std::int32_t& out) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "<id>,<width>,<path>"; the path is the rest of the line.
bool ParseLine(std::string_view line, std::int32_t& id, IconListEntry& entry) {
  const std::size_t c1 = line.find(',');
  if (c1 == std::string_view::npos) return false;
  const std::size_t c2 = line.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  if (!ParseInt(line.substr(0, c1), id) || !ParseInt(line.substr(c1 + 1, c2 - c1 - 1), entry.width)) return false;
  entry.path.assign(line.substr(c2 + 1));
  return true;
}

}  // namespace

std::string GetIconListFolder() { return plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Temp), "pelmaroIcon"); }

std::string GetIconListFile() { return plat::fs::Join(GetIconListFolder(), "IconMng.dat"); }

bool ReadIconList(std::string_view file, IconListMap& map) {
  std::string content;
  if (!plat::fs::ReadFile(file, content)) return false;
  std::string_view rest = content;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    // The line ends at its first CR or LF.
    if (const std::size_t cr = line.find('\r'); cr != std::string_view::npos) line = line.substr(0, cr);
    std::int32_t id = 0;
    IconListEntry entry;
    if (line.size() > kIconListLineMax || !ParseLine(line, id, entry)) continue;
    map[id] = std::move(entry);
  }
  return true;
}

std::string FormatIconListLine(std::int32_t id, std::int32_t width, std::string_view path) {
  std::string line = std::to_string(id) + "," + std::to_string(width) + ",";
  line.append(path);
  line += "\r\n";
  return line;
}

bool AppendIconList(std::string_view file, std::string_view lines) {
  std::string content;
  if (plat::fs::Exists(file) && !plat::fs::ReadFile(file, content)) return false;
  // A last line that lost its line end would run into the first new one,
  // losing that entry and spoiling the old one's path.
  if (!content.empty() && content.back() != '\n') content += content.back() == '\r' ? "\n" : "\r\n";
  content.append(lines);
  return plat::fs::WriteFileAtomic(file, content, 0600);
}

bool ReadBitmapWidth(std::string_view imagePath, std::int32_t& width) {
  std::ifstream in(plat::fs::ToNative(imagePath), std::ios::binary);
  unsigned char head[54];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  const std::uint32_t w = static_cast<std::uint32_t>(head[18]) | static_cast<std::uint32_t>(head[19]) << 8 |
                          static_cast<std::uint32_t>(head[20]) << 16 | static_cast<std::uint32_t>(head[21]) << 24;
  width = static_cast<std::int32_t>(w);
  return true;
}
