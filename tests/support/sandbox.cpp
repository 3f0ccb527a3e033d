#include "tests/support/sandbox.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace stdfs = std::filesystem;

namespace pntest {
namespace {

constexpr const char* kRedirects[] = {
    "PELMARO_PROGRAM_DIR", "PELMARO_OVERLAY_DIR",  "PELMARO_WINDOWS_DIR",  "PELMARO_TEMP_DIR",
    "PELMARO_APPDATA_DIR", "PELMARO_USERDATA_DIR", "PELMARO_REGISTRY_DIR", "PELMARO_RUNTIME_DIR",
    "PELMARO_DOCUMENTS_DIR", "PELMARO_MACHINE_HIVE", "PELMARO_SANDBOX", "HOME"};

// The values the variables had before the sandbox; absent ones are not kept.
std::map<std::string, std::string>& Saved() {
  static std::map<std::string, std::string> saved;
  return saved;
}

}  // namespace

std::string FixturePath(std::string_view relative) { return std::string(PN_FIXTURES_DIR) + "/" + std::string(relative); }

Sandbox::Sandbox(std::string_view fixture) {
  std::string pattern = (stdfs::temp_directory_path() / "pn_sandbox.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  root_ = pattern;
  Saved().clear();
  for (const char* name : kRedirects) {
    if (const char* value = getenv(name)) Saved()[name] = value;
    unsetenv(name);
  }
  setenv("PELMARO_SANDBOX", root_.c_str(), 1);
  // What the program finds in the person's home folder (the documents
  // folder, the print file) is the case's own too; the folder is made by
  // whoever writes into it.
  setenv("HOME", (root_ + "/home").c_str(), 1);
  std::error_code ec;
  if (!fixture.empty())
    stdfs::copy(FixturePath(fixture), root_, stdfs::copy_options::recursive, ec);
  ok_ = !ec;
}

Sandbox::~Sandbox() {
  for (const char* name : kRedirects) unsetenv(name);
  for (const auto& [name, value] : Saved()) setenv(name.c_str(), value.c_str(), 1);
  Saved().clear();
  if (root_.empty()) return;
  std::error_code ec;
  // Tests may leave read-only files or folders behind; make them writable first.
  for (auto it = stdfs::recursive_directory_iterator(root_, ec); !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink()) {
      std::error_code ignored;
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    }
  stdfs::remove_all(root_, ec);
}

std::string Sandbox::Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

bool Sandbox::WriteFile(std::string_view relative, std::string_view bytes) const {
  const stdfs::path path = Path(relative);
  std::error_code ec;
  stdfs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string Sandbox::ReadFile(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Sandbox> SandboxFromFixture(std::string_view name) { return std::make_unique<Sandbox>(name); }

}  // namespace pntest
