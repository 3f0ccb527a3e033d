// The table of numbered resources.
#include "platform/dialog/resources.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/window/cursor.h"

namespace plat::dlg {

namespace {

std::string Entry(const char* kind, int id) {
  return ini::GetPrivateProfileString(kind, std::to_string(id), "", ResourceTablePath());
}

std::string FileOf(const char* kind, int id) {
  const std::string name = Entry(kind, id);
  if (name.empty()) return {};
  return fs::ProgramFile(fs::Join("Res", name));
}

// Shared icons and cursors by table path and number, so a test that points
// the program folder elsewhere gets its own; a number the table lacks (or
// whose file cannot be read) is kept as none. The pointer asks for its
// cursor at every move of a drag.
template <typename T>
struct SharedCache {
  std::mutex m;
  std::map<std::pair<std::string, int>, T> items;
};

}  // namespace

std::string ResourceTablePath() { return fs::ProgramFile("Res\\Resource.ini"); }

draw::Bitmap LoadResourceBitmap(int id) {
  const std::string path = FileOf("Bitmap", id);
  return path.empty() ? draw::Bitmap() : draw::Bitmap::LoadBmp(path);
}

HICON LoadResourceIcon(int id) {
  static auto* cache = new SharedCache<HICON>;
  const auto key = std::make_pair(ResourceTablePath(), id);
  std::lock_guard lock(cache->m);
  if (auto it = cache->items.find(key); it != cache->items.end()) return it->second;
  const std::string path = FileOf("Icon", id);
  const HICON icon = path.empty() ? 0 : ctl::LoadIconFromFile(path, 32);
  cache->items[key] = icon;  // one the table lacks is not looked for again
  return icon;
}

HCURSOR LoadResourceCursor(int id) {
  static auto* cache = new SharedCache<HCURSOR>;
  const auto key = std::make_pair(ResourceTablePath(), id);
  std::lock_guard lock(cache->m);
  if (auto it = cache->items.find(key); it != cache->items.end()) return it->second;
  const std::string path = FileOf("Cursor", id);
  HCURSOR cursor = path.empty() ? 0 : LoadCursorFromFile(path);
  if (cursor == 0 && !path.empty()) cursor = LoadIconCursorFromFile(path);
  cache->items[key] = cursor;  // one the table lacks is not looked for again
  return cursor;
}

std::string LoadResourceString(int id) { return Entry("String", id); }

}  // namespace plat::dlg
