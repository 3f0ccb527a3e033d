// A sandbox folder for a test: a fresh temporary folder that every root
// folder of plat::fs lies in, optionally filled with a copy of a fixture
// tree of tests/fixtures/.
//
// While a Sandbox lives, PELMARO_SANDBOX names its folder, HOME is its
// "home" folder (not made until something writes there) and the variables
// that redirect single roots (PELMARO_PROGRAM_DIR and the others,
// PELMARO_MACHINE_HIVE) are unset; the destructor restores them and removes
// the folder. One Sandbox at a time per process; not thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pntest {

class Sandbox {
 public:
  // An empty sandbox, or one holding a copy of tests/fixtures/<fixture>.
  explicit Sandbox(std::string_view fixture = {});
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // False when the folder could not be made or the fixture not copied.
  bool ok() const { return ok_; }
  // The folder (native path, no trailing "/").
  const std::string& root() const { return root_; }
  // root() + "/" + relative.
  std::string Path(std::string_view relative) const;
  // Creates or replaces a file below the root (parents made as needed).
  bool WriteFile(std::string_view relative, std::string_view bytes) const;
  // The whole content of a file below the root; empty when missing.
  std::string ReadFile(std::string_view relative) const;

 private:
  std::string root_;
  bool ok_ = false;
};

// A sandbox with a copy of tests/fixtures/<name>.
std::unique_ptr<Sandbox> SandboxFromFixture(std::string_view name);

// The path of a file or folder of tests/fixtures/.
std::string FixturePath(std::string_view relative);

}  // namespace pntest
