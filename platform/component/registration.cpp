/*
 * Writes and removes the registry entries by which a component library is found. RegisterServer
 * and UnregisterServer make the path absolute, load the library to get its factory and pass that
 * on to RegisterFactory or UnregisterFactory, which handle the type description first and the
 * classes second. Writes are chained so that the first failure stops the rest, without undoing
 * earlier ones. Within each of the two removal steps, a failure is remembered while the remaining
 * keys are still tried.
 */
#include "platform/component/registration.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/fs/fs.h"

namespace plat::component {

namespace {

const std::string kClasses = "Software\\Classes\\";

std::string Version(const TypeDescription& t) {
  char buf[16];
  // Both parts are hexadecimal: major 1 and minor 16 give "1.10", not "1.16". The text is part of
  // a key name, so registering and unregistering must both build it here.
  std::snprintf(buf, sizeof buf, "%x.%x", t.versionMajor, t.versionMinor);
  return buf;
}

// One key below Software\Classes with string values (name, value).
bool WriteKey(reg::Hive hive, std::string_view key,
              std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  auto k = reg::RegKey::Create(hive, kClasses + std::string(key));
  if (!k) return false;
  // With an empty list only the key itself is made, as for Control.
  for (const auto& [name, value] : values)
    if (!k->SetString(name, value)) return false;
  return true;
}

// Removes a key below Software\Classes; true when it is gone afterwards.
bool RemoveKey(reg::Hive hive, std::string_view key) {
  const std::string path = kClasses + std::string(key);
  // The outcome of the deletion is not looked at; what counts is whether the key can still be
  // opened. A key that was missing from the start therefore counts as removed.
  reg::DeleteKey(hive, path);
  return !reg::RegKey::Open(hive, path).has_value();
}

bool RegisterTypeDescription(const TypeDescription& t, std::string_view path, reg::Hive hive) {
  const std::string lib = "TypeLib\\" + std::string(t.libraryId) + "\\" + Version(t);
  const std::string folder(fs::DirName(path));
  bool ok = WriteKey(hive, lib, {{"", t.libraryHelp}}) && WriteKey(hive, lib + "\\0\\linux", {{"", path}}) &&
            WriteKey(hive, lib + "\\FLAGS", {{"", "2"}}) && WriteKey(hive, lib + "\\HELPDIR", {{"", folder}});
  const std::string version = Version(t);
  for (const auto& [iid, name] : {std::pair{t.dispatchId, t.dispatchName}, std::pair{t.eventsId, t.eventsName}}) {
    // An empty id means the description has no such interface. After a failure the remaining
    // rounds are skipped and ok stays false.
    if (!ok || iid.empty()) continue;
    const std::string key = "Interface\\" + std::string(iid);
    ok = WriteKey(hive, key, {{"", name}}) && WriteKey(hive, key + "\\TypeLib", {{"", t.libraryId}, {"Version", version}});
  }
  return ok;
}

bool UnregisterTypeDescription(const TypeDescription& t, reg::Hive hive) {
  const std::string libKey = "TypeLib\\" + std::string(t.libraryId);
  bool ok = RemoveKey(hive, libKey + "\\" + Version(t));
  // Other versions may be registered under the same library id. With 1.0 and 1.1 present, removing
  // 1.0 leaves the parent key because 1.1 is still in it; removing 1.1 as well takes the parent
  // too.
  if (auto k = reg::RegKey::Open(hive, kClasses + libKey); k && k->EnumSubKeys().empty() && k->EnumValueNames().empty())
    ok = RemoveKey(hive, libKey) && ok;
  for (std::string_view iid : {t.dispatchId, t.eventsId})
    if (!iid.empty()) ok = RemoveKey(hive, "Interface\\" + std::string(iid)) && ok;
  return ok;
}

bool RegisterClasses(const ComponentFactory& f, std::string_view path, reg::Hive hive) {
  const std::string cls = "CLSID\\" + std::string(f.classId);
  const std::string version = Version(*f.type);
  const std::string toolbox = std::string(path) + ", 1";
  const std::string misc = std::to_string(f.miscStatus);
  // The default value of InprocServer32 is what CreateComponent later reads to find the library,
  // so path has to be usable from any working folder.
  bool ok = WriteKey(hive, cls, {{"", f.typeName}}) &&
            WriteKey(hive, cls + "\\InprocServer32", {{"", path}, {"ThreadingModel", "Apartment"}}) &&
            WriteKey(hive, cls + "\\ProgID", {{"", f.progId}}) && WriteKey(hive, cls + "\\Control", {}) &&
            WriteKey(hive, cls + "\\ToolboxBitmap32", {{"", toolbox}}) &&
            WriteKey(hive, cls + "\\MiscStatus", {{"", "0"}}) && WriteKey(hive, cls + "\\MiscStatus\\1", {{"", misc}}) &&
            WriteKey(hive, cls + "\\TypeLib", {{"", f.type->libraryId}}) &&
            WriteKey(hive, cls + "\\Version", {{"", version}});
  // The class key names its ProgID and the ProgID's key leads back to the class id, so either can
  // be found from the other.
  if (ok && !f.progId.empty())
    ok = WriteKey(hive, f.progId, {{"", f.typeName}}) && WriteKey(hive, std::string(f.progId) + "\\CLSID", {{"", f.classId}});
  const PropertyPageInfo& page = f.propertyPage;
  if (ok && !page.classId.empty()) {
    const std::string pageKey = "CLSID\\" + std::string(page.classId);
    // The page gets its own InprocServer32 entry with the same library, which is how
    // CreatePropertyPage finds it by the page's id alone.
    ok = WriteKey(hive, pageKey, {{"", page.typeName}}) &&
         WriteKey(hive, pageKey + "\\InprocServer32", {{"", path}, {"ThreadingModel", "Apartment"}});
  }
  return ok;
}

bool UnregisterClasses(const ComponentFactory& f, reg::Hive hive) {
  bool ok = RemoveKey(hive, "CLSID\\" + std::string(f.classId));
  if (!f.progId.empty()) ok = RemoveKey(hive, f.progId) && ok;
  const PropertyPageInfo& page = f.propertyPage;
  if (!page.classId.empty()) ok = RemoveKey(hive, "CLSID\\" + std::string(page.classId)) && ok;
  // A key that was never written counts as removed, so this succeeds for a page without a ProgID
  // key.
  if (!page.progId.empty()) ok = RemoveKey(hive, page.progId) && ok;
  return ok;
}

// The whole path of a library named relative to the working folder; the
// path as given when the working folder's name cannot be held by the
// system's text (its lossy form names another folder).
std::string AbsolutePath(std::string_view path) {
  std::error_code ec;
  // The overload with ec reports failure without throwing.
  const auto abs = std::filesystem::absolute(fs::ToNative(path), ec);
  std::string held;
  // lexically_normal works on the text alone: "/opt/app/../lib/x.so" becomes "/opt/lib/x.so". A
  // relative path that comes back unchanged is then refused by LoadComponentLibrary.
  return ec || !fs::HeldName(abs.lexically_normal().string(), &held) ? std::string(path) : held;
}

}  // namespace

ComponentStatus RegisterFactory(const ComponentFactory& factory, std::string_view libraryPath, reg::Hive hive) {
  // factory.type must not be null. LoadComponentLibrary has checked that for RegisterServer; a
  // direct caller has to see to it.
  if (!RegisterTypeDescription(*factory.type, libraryPath, hive)) return ComponentStatus::TypeLibraryRegistration;
  if (!RegisterClasses(factory, libraryPath, hive)) return ComponentStatus::ClassRegistration;
  return ComponentStatus::Ok;
}

ComponentStatus UnregisterFactory(const ComponentFactory& factory, reg::Hive hive) {
  if (!UnregisterTypeDescription(*factory.type, hive)) return ComponentStatus::TypeLibraryRegistration;
  if (!UnregisterClasses(factory, hive)) return ComponentStatus::ClassRegistration;
  return ComponentStatus::Ok;
}

ComponentResult RegisterServer(std::string_view libraryPath, reg::Hive hive) {
  const std::string path = AbsolutePath(libraryPath);
  const ComponentFactory* factory = nullptr;
  // The loader's own status and message are returned as they are, and nothing is written when the
  // library does not load.
  ComponentResult r = LoadComponentLibrary(path, factory);
  if (!r.ok()) return r;
  r.status = RegisterFactory(*factory, path, hive);
  if (!r.ok()) r.message = std::string(ComponentStatusText(r.status)) + ": " + path;
  return r;
}

ComponentResult UnregisterServer(std::string_view libraryPath, reg::Hive hive) {
  const std::string path = AbsolutePath(libraryPath);
  const ComponentFactory* factory = nullptr;
  // The ids to remove come from the factory, so the library must still load when it is
  // unregistered; run this before deleting the file.
  ComponentResult r = LoadComponentLibrary(path, factory);
  if (!r.ok()) return r;
  r.status = UnregisterFactory(*factory, hive);
  if (!r.ok()) r.message = std::string(ComponentStatusText(r.status)) + ": " + path;
  return r;
}

}  // namespace plat::component
