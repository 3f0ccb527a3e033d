// The root folders: where each one lies and how the private ones are made.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>
#include <mutex>

#include "platform/fs/fs.h"
#include "platform/fs/installed_folders.h"

namespace plat::fs {
namespace {

struct RootInfo {
  const char* env;         // its own redirection variable
  const char* sandboxSub;  // its folder under PELMARO_SANDBOX
  bool isPrivate;          // created and kept with mode 0700
};

const RootInfo& Info(Root root) {
  static const RootInfo kInfo[] = {
      {"PELMARO_PROGRAM_DIR", "Bin", false},       {"PELMARO_OVERLAY_DIR", "Overlay", false},
      {"PELMARO_WINDOWS_DIR", "Windows", false},   {"PELMARO_TEMP_DIR", "Temp", true},
      {"PELMARO_APPDATA_DIR", "AppData", true},    {"PELMARO_USERDATA_DIR", "UserData", true},
      {"PELMARO_REGISTRY_DIR", "Registry", true},  {"PELMARO_RUNTIME_DIR", "Run", true},
      {"PELMARO_DOCUMENTS_DIR", "Documents", false},
  };
  return kInfo[static_cast<int>(root)];
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  passwd pw;
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return "/";
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules ignore relative ones), else the default under the home folder.
std::string XdgDir(const char* var, const char* homeRelative) {
  std::string v = Env(var);
  if (!v.empty() && v[0] == '/') return StripTrailingSlashes(v);
  return StripTrailingSlashes(Home()) + "/" + homeRelative;
}

// The user's documents folder as the desktop names it: XDG_DOCUMENTS_DIR
// of "user-dirs.dirs" in the XDG configuration home ("$HOME/..." or an
// absolute path, in double quotes), else "Documents" in the home folder. A
// value that names the home folder itself turns the folder off, and the
// default is taken as well.
std::string DocumentsDir() {
  const std::string home = StripTrailingSlashes(Home());
  const std::string fallback = home + "/Documents";
  FILE* file = std::fopen((XdgDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs").c_str(), "r");
  if (file == nullptr) return fallback;
  std::string found;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    if (text.substr(0, kKey.size()) != kKey) continue;
    text.remove_prefix(kKey.size());
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        value += text[++i];
      } else if (text[i] == '"') {
        closed = true;
        break;
      } else {
        value += text[i];
      }
    }
    if (!closed) continue;
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/'))
      found = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      found = value;
  }
  std::fclose(file);
  found = StripTrailingSlashes(found);
  return found.empty() || found == home ? fallback : found;
}

// The folder of the running executable; it does not change while the
// process runs, so it is read once.
std::string ExecutableFolder() {
  static const std::string folder = [] {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string(".");
    buf.resize(static_cast<std::size_t>(n));
    std::size_t slash = buf.rfind('/');
    return slash == 0 ? std::string("/") : buf.substr(0, slash);
  }();
  return folder;
}

// The native (UTF-8) folder of a root, without a trailing "/".
std::string NativeRoot(Root root) {
  const RootInfo& info = Info(root);
  std::string own = Env(info.env);
  if (!own.empty()) return StripTrailingSlashes(own);
  std::string sandbox = Env("PELMARO_SANDBOX");
  if (!sandbox.empty()) return StripTrailingSlashes(sandbox) + "/" + info.sandboxSub;
  switch (root) {
    case Root::Program: return ExecutableFolder();
    case Root::Overlay: return XdgDir("XDG_DATA_HOME", ".local/share") + "/PelmaroNavi/Overlay";
    case Root::Windows: return XdgDir("XDG_CONFIG_HOME", ".config") + "/PelmaroNavi/Windows";
    case Root::Temp: return XdgDir("XDG_CACHE_HOME", ".cache") + "/PelmaroNavi/Temp";
    case Root::AppData: return XdgDir("XDG_DATA_HOME", ".local/share") + "/PelmaroNavi/AppData";
    case Root::UserData: return XdgDir("XDG_DATA_HOME", ".local/share") + "/PelmaroNavi/UserData";
    case Root::Registry: return XdgDir("XDG_CONFIG_HOME", ".config") + "/PelmaroNavi/Registry";
    case Root::Runtime: {
      std::string run = Env("XDG_RUNTIME_DIR");
      if (!run.empty() && run[0] == '/') return StripTrailingSlashes(run) + "/PelmaroNavi";
      return XdgDir("XDG_CACHE_HOME", ".cache") + "/PelmaroNavi/Run";
    }
    case Root::Documents: return DocumentsDir();
  }
  return ".";
}

// Makes sure a private folder exists with mode 0700. One stat when it is
// already right; parents that are missing are created with 0700 as well.
void EnsurePrivate(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if ((st.st_mode & 07777) != 0700) chmod(native.c_str(), 0700);
    return;
  }
  static std::mutex creating;  // two threads may race for the same folder
  std::lock_guard<std::mutex> lock(creating);
  for (std::size_t i = 1; i <= native.size(); ++i)
    if (i == native.size() || native[i] == '/') mkdir(native.substr(0, i).c_str(), 0700);
  chmod(native.c_str(), 0700);  // mkdir's mode was narrowed by the umask only
}

// A native folder as an absolute path ending in "/".
std::string AbsoluteFolder(std::string native) {
  if (native.empty() || native[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    native = StripTrailingSlashes(cwd) + "/" + native;
  }
  if (native.back() != '/') native += '/';
  return native;
}

}  // namespace

std::vector<std::string> InstalledNativeFolders() {
  std::vector<std::string> out;
  for (Root root : {Root::Program, Root::Overlay, Root::Windows}) {
    std::string folder = AbsoluteFolder(NativeRoot(root));
    if (!folder.empty() && folder != "/") out.push_back(std::move(folder));
  }
  // The skins lie beside the program folder, in the install folder.
  if (!out.empty() && out[0].size() > 1) {
    const std::string program = out[0].substr(0, out[0].size() - 1);
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos && slash > 0) out.push_back(program.substr(0, slash) + "/Skin/");
  }
  return out;
}

std::string RootFolder(Root root) {
  std::string native = NativeRoot(root);
  if (Info(root).isPrivate) EnsurePrivate(native);
  return WithSlash(FromNative(native));
}

std::string RootFolderAsIs(Root root) { return WithSlash(FromNative(NativeRoot(root))); }

std::vector<std::string> UnheldRootFolders() {
  std::vector<std::string> out;
  for (Root root : {Root::Program, Root::Overlay, Root::Windows, Root::Temp, Root::AppData, Root::UserData,
                    Root::Registry, Root::Runtime, Root::Documents}) {
    const std::string native = NativeRoot(root);
    std::string held;
    if (!HeldName(native, &held) && std::find(out.begin(), out.end(), native) == out.end()) out.push_back(native);
  }
  return out;
}

std::string ProgramFile(std::string_view relative) {
  std::string overlay = Join(RootFolder(Root::Overlay), relative);
  if (IsFile(overlay)) return overlay;
  return Join(RootFolder(Root::Program), relative);
}

}  // namespace plat::fs
