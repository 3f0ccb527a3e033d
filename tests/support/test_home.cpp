/*
 * Guards the tests against touching the real user's files and prepares the folders they use
 * instead. RealHomeProblem compares HOME and the XDG variables with the home folder in the account
 * database and returns a message, or an empty string when nothing clashes. MakeHomeFolders works
 * from the same variables but compares nothing, so the check has to come first.
 */
#include "tests/support/test_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace stdfs = std::filesystem;

namespace pntest {
namespace {

constexpr const char* kXdgFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                       "XDG_RUNTIME_DIR"};

// A folder with "." and ".." and symbolic links resolved as far as it exists.
stdfs::path Resolved(const std::string& folder) {
  std::error_code ec;
  stdfs::path p = stdfs::weakly_canonical(stdfs::absolute(folder), ec);
  // When resolving fails, the path is only tidied as text, with its links left in place.
  return ec ? stdfs::path(folder).lexically_normal() : p;
}

// Compares whole path components, so /home/ab is not inside /home/a: the relative path is ../ab. A
// folder counts as inside itself, because its relative path is ".".
bool Inside(const stdfs::path& inner, const stdfs::path& outer) {
  const stdfs::path relative = inner.lexically_relative(outer);
  return !relative.empty() && *relative.begin() != "..";
}

std::string AccountHome() {
  passwd pw;
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

}  // namespace

std::string RealHomeProblem() {
  const std::string account = AccountHome();
  const char* home = std::getenv("HOME");
  const std::string hint = " Run the tests through ctest, which gives them a home of their own in the build folder.";
  if (home == nullptr || *home != '/') return "HOME is not set to an absolute folder." + hint;
  // Without an account entry there is no real home to compare with, so any absolute HOME passes.
  if (account.empty()) return {};
  const stdfs::path real = Resolved(account), own = Resolved(home);
  if (own == real) return "HOME is the account's own home folder " + account + "." + hint;
  for (const char* name : kXdgFolders) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') continue;
    const stdfs::path folder = Resolved(value);
    // The sandbox may itself lie in the account's home. With /home/u and HOME=/home/u/build/h,
    // /home/u/build/h/cache passes and /home/u/.cache is refused.
    if ((folder == real || Inside(folder, real)) && folder != own && !Inside(folder, own))
      return std::string(name) + " (" + value + ") lies in the account's home folder " + account + "." + hint;
  }
  return {};
}

void MakeHomeFolders() {
  std::error_code ec;
  if (const char* home = std::getenv("HOME")) stdfs::create_directories(home, ec);
  for (const char* name : kXdgFolders) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') continue;
    stdfs::create_directories(value, ec);
    // The mode is set separately because create_directories leaves an existing folder's mode
    // alone.
    if (std::string_view(name) == "XDG_RUNTIME_DIR") chmod(value, 0700);
  }
}

}  // namespace pntest
