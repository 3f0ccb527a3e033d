#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/text/sjis_literal.h"
#include "tests/support/kill_loop.h"
#include "tests/support/u8_text.h"

using namespace plat::literals;
namespace fs = plat::fs;
namespace stdfs = std::filesystem;

namespace {

// A fresh folder for one test, removed afterwards.
struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "pn_fs_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    stdfs::permissions(path, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Clears every variable that moves a root and restores them at the end.
struct EnvGuard {
  std::map<std::string, std::string> saved;
  std::vector<std::string> unset;
  EnvGuard() {
    for (const char* n : {"PELMARO_SANDBOX", "PELMARO_PROGRAM_DIR", "PELMARO_OVERLAY_DIR", "PELMARO_WINDOWS_DIR",
                          "PELMARO_TEMP_DIR", "PELMARO_APPDATA_DIR", "PELMARO_USERDATA_DIR", "PELMARO_REGISTRY_DIR",
                          "PELMARO_RUNTIME_DIR", "PELMARO_DOCUMENTS_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                          "XDG_RUNTIME_DIR", "HOME"}) {
      if (const char* v = getenv(n)) saved[n] = v; else unset.push_back(n);
      unsetenv(n);
    }
  }
  ~EnvGuard() {
    for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
    for (auto& k : unset) unsetenv(k.c_str());
  }
};

unsigned ModeOf(const std::string& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

void Put(const std::string& native, const std::string& content) {
  FILE* f = fopen(native.c_str(), "wb");
  ASSERT_NE(f, nullptr) << native;
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

using pntest::U8;

}  // namespace

TEST(FsRoots, SandboxOwnVariablesAndPrivateModes) {
  EnvGuard env;
  TempDir tmp;
  setenv("PELMARO_SANDBOX", (tmp / "sb").c_str(), 1);
  EXPECT_EQ(fs::RootFolder(fs::Root::Program), tmp / "sb/Bin/");
  EXPECT_EQ(fs::RootFolder(fs::Root::Runtime), tmp / "sb/Run/");
  EXPECT_FALSE(stdfs::exists(tmp / "sb/Bin"));  // installed data is never created
  for (auto [root, sub] : {std::pair{fs::Root::Temp, "Temp"}, {fs::Root::AppData, "AppData"},
                           {fs::Root::UserData, "UserData"}, {fs::Root::Registry, "Registry"}}) {
    EXPECT_EQ(fs::RootFolder(root), tmp / "sb/" + sub + "/");
    EXPECT_EQ(ModeOf(tmp / "sb/" + sub), 0700u) << sub;
  }

  // A root's own variable wins over the sandbox; an existing loose folder
  // is tightened to 0700.
  ASSERT_EQ(mkdir((tmp / "own").c_str(), 0755), 0);
  chmod((tmp / "own").c_str(), 0755);
  setenv("PELMARO_TEMP_DIR", (tmp / "own/").c_str(), 1);
  EXPECT_EQ(fs::RootFolder(fs::Root::Temp), tmp / "own/");
  EXPECT_EQ(ModeOf(tmp / "own"), 0700u);
  EXPECT_EQ(fs::RootFolder(fs::Root::AppData), tmp / "sb/AppData/");  // the others stay in the sandbox
}

TEST(FsRoots, XdgDefaults) {
  EnvGuard env;
  TempDir tmp;
  setenv("HOME", (tmp / "home").c_str(), 1);
  EXPECT_EQ(fs::RootFolder(fs::Root::Temp), tmp / "home/.cache/PelmaroNavi/Temp/");
  EXPECT_EQ(fs::RootFolder(fs::Root::Runtime), tmp / "home/.cache/PelmaroNavi/Run/");
  EXPECT_EQ(fs::RootFolder(fs::Root::Registry), tmp / "home/.config/PelmaroNavi/Registry/");

  setenv("XDG_CACHE_HOME", (tmp / "c").c_str(), 1);
  setenv("XDG_DATA_HOME", (tmp / "d").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (tmp / "k").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (tmp / "r").c_str(), 1);
  const std::pair<fs::Root, std::string> table[] = {
      {fs::Root::Overlay, tmp / "d/PelmaroNavi/Overlay/"},   {fs::Root::Windows, tmp / "k/PelmaroNavi/Windows/"},
      {fs::Root::Temp, tmp / "c/PelmaroNavi/Temp/"},         {fs::Root::AppData, tmp / "d/PelmaroNavi/AppData/"},
      {fs::Root::UserData, tmp / "d/PelmaroNavi/UserData/"}, {fs::Root::Registry, tmp / "k/PelmaroNavi/Registry/"},
      {fs::Root::Runtime, tmp / "r/PelmaroNavi/"},
  };
  for (auto& [root, expect] : table) EXPECT_EQ(fs::RootFolder(root), expect) << expect;
  EXPECT_EQ(ModeOf(tmp / "r/PelmaroNavi"), 0700u);

  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(fs::RootFolder(fs::Root::Program), stdfs::path(exe).parent_path().string() + "/");
}

// The documents folder is the one the desktop's user folders name, in the
// configuration home; without a usable entry, "Documents" in the home folder.
TEST(FsRoots, TheDocumentsFolderIsTheDesktopsOwn) {
  EnvGuard env;
  TempDir tmp;
  setenv("HOME", (tmp / "home").c_str(), 1);
  ASSERT_TRUE(stdfs::create_directories(tmp / "home/.config"));
  EXPECT_EQ(fs::RootFolder(fs::Root::Documents), tmp / "home/Documents/");  // no user folders file
  const struct {
    std::string entries;
    std::string folder;
  } cases[] = {
      {"# user folders\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", tmp / "home/Papers/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Files\\\"\"\n", tmp / "home/My \"Files\"/"},
      {"XDG_DOCUMENTS_DIR=\"" + (tmp / "elsewhere") + "/\"\n", tmp / "elsewhere/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", tmp / "home/Documents/"},       // turned off
      {"XDG_DOCUMENTS_DIR=\"relative/Docs\"\n", tmp / "home/Documents/"},  // not a folder of the rules
      {"#XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n", tmp / "home/Documents/"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", tmp / "home/Documents/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    Put(tmp / "home/.config/user-dirs.dirs", c.entries);
    EXPECT_EQ(fs::RootFolder(fs::Root::Documents), c.folder);
  }
  // The configuration home of the variable holds the file.
  setenv("XDG_CONFIG_HOME", (tmp / "k").c_str(), 1);
  ASSERT_TRUE(stdfs::create_directories(tmp / "k"));
  Put(tmp / "k/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromK\"\n");
  EXPECT_EQ(fs::RootFolder(fs::Root::Documents), tmp / "home/FromK/");
  EXPECT_FALSE(stdfs::exists(tmp / "home/FromK"));  // never made
  // The program's own redirection comes first.
  setenv("PELMARO_DOCUMENTS_DIR", (tmp / "own").c_str(), 1);
  EXPECT_EQ(fs::RootFolder(fs::Root::Documents), tmp / "own/");
}

TEST(FsPaths, SeparatorsAndComponents) {
  // "表" is 0x95 0x5C: its trail byte looks like "\" but is not a separator.
  const std::string hyo = "表"_sj;
  struct Case { std::string path, base, dir; } cases[] = {
      {"a\\b/c.txt", "c.txt", "a\\b"},
      {"/x", "x", "/"},
      {"name", "name", ""},
      {"a/b/", "", "a/b"},
      {"d\\" + hyo, hyo, "d"},
      {hyo + "\\" + hyo + ".ini", hyo + ".ini", hyo},
  };
  for (auto& c : cases) {
    EXPECT_EQ(fs::BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(fs::DirName(c.path), c.dir) << c.path;
  }
  EXPECT_EQ(fs::Join("a\\", "\\b"), "a/b");
  EXPECT_EQ(fs::Join(hyo, "x"), hyo + "/x");  // the trail byte is not dropped as a separator
  EXPECT_EQ(fs::Join("", "x"), "x");
  EXPECT_EQ(fs::WithSlash("a"), "a/");
  EXPECT_EQ(fs::WithSlash("a\\"), "a\\");
  EXPECT_EQ(fs::WithSlash(hyo), hyo + "/");
  EXPECT_EQ(fs::WithSlash(""), "");
  EXPECT_TRUE(fs::IsAbsolutePath("/a"));
  EXPECT_TRUE(fs::IsAbsolutePath("\\a"));
  EXPECT_FALSE(fs::IsAbsolutePath("a/b"));
  EXPECT_FALSE(fs::IsAbsolutePath(""));
}

TEST(FsPaths, CurrentFolderIsTheWorkingFolderAsASystemPath) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const stdfs::path folder =
      stdfs::temp_directory_path() / (pntest::U8(u8"fs_cwd_表_") + std::to_string(getpid()));
  stdfs::create_directories(folder);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const std::string current = fs::CurrentFolder();
  ASSERT_EQ(chdir(before), 0);
  stdfs::remove(folder);
  EXPECT_EQ(current, fs::FromNative(folder.string()));
  EXPECT_NE(current.find("表"_sj), std::string::npos);
}

TEST(FsPaths, NativeNamesAcceptBothSeparatorsAndResolveCase) {
  EnvGuard env;
  TempDir tmp;
  setenv("PELMARO_PROGRAM_DIR", tmp.path.c_str(), 1);  // installed files: another case is found
  ASSERT_EQ(mkdir((tmp / "Dir").c_str(), 0755), 0);
  Put(tmp / "Dir/CACHEUPD.INF", "x");
  Put(tmp / "Dir/a.txt", "lower");
  Put(tmp / "Dir/A.TXT", "upper");
  ASSERT_EQ(mkdir((tmp / U8(u8"表示")).c_str(), 0755), 0);
  Put(tmp / U8(u8"表示/Symbol.ini"), "s");

  const std::string t = tmp.path;
  struct Case { std::string in, out; } cases[] = {
      {t + "\\dir\\cacheupd.inf", t + "/Dir/CACHEUPD.INF"},
      {t + "//Dir\\\\CACHEUPD.inf", t + "/Dir/CACHEUPD.INF"},
      {t + "/DIR/a.txt", t + "/Dir/a.txt"},  // the exact name wins over a case twin
      {t + "/DIR/A.TXT", t + "/Dir/A.TXT"},
      {t + "/dir/new/file.txt", t + "/Dir/new/file.txt"},  // missing tail kept as written
      {t + "\\" + "表示"_sj + "\\symbol.INI", t + "/" + U8(u8"表示/Symbol.ini")},
      {"rel\\x", "rel/x"},
  };
  for (auto& c : cases) EXPECT_EQ(fs::ToNative(c.in), c.out) << c.in;

  std::string content;
  EXPECT_TRUE(fs::ReadFile(t + "\\DIR\\cacheupd.inf", content));
  EXPECT_EQ(content, "x");
  EXPECT_TRUE(fs::IsFile(t + "/" + "表示"_sj + "/SYMBOL.INI"));
  EXPECT_TRUE(fs::IsDirectory(t + "\\dir"));
  EXPECT_EQ(fs::FileSize(t + "/dir/cacheupd.inf"), 1);
  EXPECT_EQ(fs::FileSize(t + "/dir/none"), -1);

  std::vector<fs::DirEntry> entries;
  ASSERT_TRUE(fs::ListDirectory(t, entries));
  std::map<std::string, bool> seen;
  for (auto& e : entries) seen[e.name] = e.isDirectory;
  EXPECT_EQ(seen, (std::map<std::string, bool>{{"Dir", true}, {"表示"_sj, true}}));

  EXPECT_TRUE(fs::MakeDirectories(t + "\\dir\\Sub\\Deep"));
  EXPECT_TRUE(stdfs::is_directory(t + "/Dir/Sub/Deep"));
  EXPECT_TRUE(fs::RenameFile(t + "/dir/sub/deep", t + "/Dir/Sub/Moved"));
  EXPECT_TRUE(fs::RemoveDirectory(t + "/DIR/SUB/moved"));
  EXPECT_TRUE(fs::RemoveFile(t + "/dir/CACHEUPD.inf"));
  EXPECT_FALSE(fs::Exists(t + "/Dir/CACHEUPD.INF"));
}

TEST(FsAtomicWrite, ReplacesWholeFileAndLeavesNoTemporary) {
  TempDir tmp;
  const std::string file = tmp / "data.ini";
  ASSERT_TRUE(fs::WriteFileAtomic(file, "first", 0600));
  EXPECT_EQ(ModeOf(file), 0600u);
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(fs::WriteFileAtomic(file, "second, longer"));
  std::string content;
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "second, longer");
  EXPECT_EQ(ModeOf(file), 0640u);  // a replaced file keeps its permissions
  ASSERT_TRUE(fs::WriteFileAtomic(file, ""));
  EXPECT_EQ(fs::FileSize(file), 0);
  EXPECT_EQ(std::distance(stdfs::directory_iterator(tmp.path), stdfs::directory_iterator()), 1);

  EXPECT_FALSE(fs::WriteFileAtomic(tmp / "missing/x.ini", "x"));
  EXPECT_FALSE(fs::WriteFileAtomic(tmp.path, "x"));  // a folder is never replaced
  chmod(file.c_str(), 0444);
  EXPECT_FALSE(fs::WriteFileAtomic(file, "over read-only"));
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "");
}

// The first half of an atomic write: the new content whole in a temporary
// file beside the target, named as an atomic write's temporaries are (so a
// dead writer's goes with theirs), with the target's permissions; the
// target untouched until the caller renames it. Refused where an atomic
// write would refuse, leaving nothing.
TEST(FsAtomicWrite, TemporaryBesideHoldsTheNewContentForALaterRename) {
  TempDir tmp;
  const std::string file = tmp / "data.dat";
  ASSERT_TRUE(fs::WriteFileAtomic(file, "old", 0640));
  for (bool flush : {false, true}) {
    const std::string name = fs::WriteTemporaryBeside(file, "new content", flush);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(fs::IsAtomicTemporaryName(name)) << name;
    const std::string temp = tmp / name;
    std::string content;
    ASSERT_TRUE(fs::ReadFile(temp, content));
    EXPECT_EQ(content, "new content");
    EXPECT_EQ(ModeOf(temp), 0640u);
    ASSERT_TRUE(fs::ReadFile(file, content));
    EXPECT_EQ(content, "old");
    ASSERT_TRUE(fs::RemoveFile(temp));
  }
  EXPECT_FALSE(fs::WriteTemporaryBeside(tmp / "new.dat", "x", false).empty());  // no target yet

  const std::size_t before = std::distance(stdfs::directory_iterator(tmp.path), stdfs::directory_iterator());
  chmod(file.c_str(), 0444);
  EXPECT_EQ(fs::WriteTemporaryBeside(file, "over read-only", true), "");
  EXPECT_EQ(fs::WriteTemporaryBeside(tmp.path, "x", false), "");  // a folder
  EXPECT_EQ(fs::WriteTemporaryBeside(tmp / "missing/x.dat", "x", false), "");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(tmp.path), stdfs::directory_iterator()),
            static_cast<std::ptrdiff_t>(before));
}

// Only a regular file opens for reading, in blocking mode; a FIFO (no
// writer) and a folder are refused at once, and a name that is not there
// says so.
TEST(FsOpenRegular, OnlyRegularFilesOpenAndNothingWaits) {
  TempDir tmp;
  ASSERT_TRUE(fs::WriteFileAtomic(tmp / "a.csv", "abc"));
  ASSERT_EQ(mkfifo((tmp / "pipe.csv").c_str(), 0600), 0);
  const int fd = fs::OpenRegularForRead(tmp / "a.csv");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  char bytes[4] = {};
  EXPECT_EQ(read(fd, bytes, sizeof bytes), 3);
  close(fd);
  const struct {
    std::string path;
    int error;
  } refused[] = {{tmp / "pipe.csv", EINVAL}, {tmp.path, EISDIR}, {tmp / "missing.csv", ENOENT}, {"", ENOENT}};
  for (const auto& r : refused) {
    errno = 0;
    EXPECT_EQ(fs::OpenRegularForRead(r.path), -1) << r.path;
    EXPECT_EQ(errno, r.error) << r.path;
  }
}

// Writes into a folder made for the writer: a new file under its own name,
// one that is there already replaced whole; a second name for a plain file
// only, never for a link or a folder, never over an existing name.
TEST(FsNewFiles, WritesNewFilesAndGivesPlainFilesSecondNames) {
  TempDir tmp;
  const std::string file = tmp / "a.xml";
  ASSERT_TRUE(fs::WriteNewFileUnflushed(file, "first", 0600));
  EXPECT_EQ(ModeOf(file), 0600u);
  ASSERT_TRUE(fs::WriteNewFileUnflushed(file, "second"));
  std::string content;
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "second");
  EXPECT_EQ(ModeOf(file), 0600u);  // replaced as an atomic write replaces it
  EXPECT_FALSE(fs::WriteNewFileUnflushed(tmp / "missing/x.xml", "x"));
  EXPECT_FALSE(fs::WriteNewFileUnflushed(tmp.path + "/", "x"));

  ASSERT_EQ(::symlink(file.c_str(), (tmp / "link").c_str()), 0);
  ASSERT_TRUE(fs::MakeDirectory(tmp / "dir"));
  struct Case {
    std::string from, to;
    bool linked;
  } cases[] = {{file, tmp / "b.xml", true},           {file, tmp / "b.xml", false},  // the name is taken
               {tmp / "link", tmp / "c.xml", false},  {tmp / "dir", tmp / "d", false},
               {tmp / "none", tmp / "e.xml", false},  {file, tmp / "missing/f.xml", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    EXPECT_EQ(fs::LinkFile(c.from, c.to), c.linked);
  }
  struct stat a {}, b {};
  ASSERT_EQ(::stat(file.c_str(), &a), 0);
  ASSERT_EQ(::stat((tmp / "b.xml").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_FALSE(fs::Exists(tmp / "c.xml"));
  EXPECT_FALSE(fs::Exists(tmp / "d"));
}

// A read is sized by the file's length; files larger than a read chunk,
// empty ones, and ones whose length the system does not report (/proc)
// still come back whole.
// Appends past the page cache land byte for byte after what the file held,
// whatever the old end and the length (on and off block edges, more than
// one chunk), on a disk folder and on a memory file system alike.
TEST(FsAppendDirect, AppendsExactlyTheBytesGiven) {
  struct Case {
    std::size_t before, added;
  };
  const Case cases[] = {{0, 10}, {100, 5000}, {4096, 4096}, {3784 * 3, 3784 * 300}, {5, (1u << 20) - 5}};
  TempDir disk;
  std::vector<std::string> folders{disk.path};
  char shm[] = "/dev/shm/pn_fs_XXXXXX";
  if (mkdtemp(shm)) folders.push_back(shm);
  for (const std::string& folder : folders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(folder + ": " + std::to_string(c.before) + " + " + std::to_string(c.added));
      std::string old(c.before, '\0'), added(c.added, '\0');
      for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + i % 23);
      for (std::size_t i = 0; i < added.size(); ++i) added[i] = static_cast<char>('A' + i % 19);
      const std::string path = folder + "/f.dat";
      ASSERT_TRUE(fs::WriteFileAtomic(path, old));
      {
        fs::OpenFile file;
        ASSERT_TRUE(file.OpenAppend(path));
        ASSERT_TRUE(file.AppendDirect(added.data(), added.size()));
        EXPECT_EQ(file.Size(), static_cast<std::int64_t>(old.size() + added.size()));
        ASSERT_TRUE(file.SyncData());
      }
      std::string back;
      ASSERT_TRUE(fs::ReadFile(path, back));
      EXPECT_TRUE(back == old + added);
    }
  }
  if (folders.size() > 1) stdfs::remove_all(folders[1]);
}

// Ranges of one file appended to another land byte for byte after what it
// held, within one file system and across two (where the kernel cannot
// copy from file to file); a range past the source's end fails.
TEST(FsAppendCopyOf, AppendsTheRangesOfAnotherFile) {
  TempDir disk;
  char shm[] = "/dev/shm/pn_fs_XXXXXX";
  const bool haveShm = mkdtemp(shm) != nullptr;
  std::string source(3 * (1u << 20) + 123, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  const std::string from = disk.path + "/source.dat";
  ASSERT_TRUE(fs::WriteFileAtomic(from, source));
  std::vector<std::string> targets{disk.path + "/target.dat"};
  if (haveShm) targets.push_back(std::string(shm) + "/target.dat");
  const std::pair<std::int64_t, std::int64_t> ranges[] = {{0, 1}, {3784, 3784 * 5}, {17, (1 << 20) + 5}, {0, 0},
                                                          {static_cast<std::int64_t>(source.size()) - 9, 9}};
  for (const std::string& to : targets) {
    SCOPED_TRACE(to);
    std::string expected = "held before";
    ASSERT_TRUE(fs::WriteFileAtomic(to, expected));
    fs::OpenFile in, out;
    ASSERT_TRUE(in.OpenRead(from));
    ASSERT_TRUE(out.OpenAppend(to));
    for (const auto& [offset, n] : ranges) {
      ASSERT_TRUE(out.AppendCopyOf(in, offset, n)) << offset << " + " << n;
      expected += source.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    }
    EXPECT_FALSE(out.AppendCopyOf(in, static_cast<std::int64_t>(source.size()) - 4, 8));
    ASSERT_TRUE(out.Truncate(static_cast<std::int64_t>(expected.size())));  // whatever the failed copy left
    std::string back;
    ASSERT_TRUE(fs::ReadFile(to, back));
    EXPECT_TRUE(back == expected);
  }
  if (haveShm) stdfs::remove_all(shm);
}

TEST(FsRead, WholeFileWhateverItsReportedLength) {
  TempDir tmp;
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  std::string content = "stale";
  for (const std::string& data : {big, std::string(), std::string("x")}) {
    ASSERT_TRUE(fs::WriteFileAtomic(tmp / "f.bin", data));
    ASSERT_TRUE(fs::ReadFile(tmp / "f.bin", content));
    EXPECT_EQ(content, data);
  }
  ASSERT_TRUE(fs::ReadFile("/proc/self/status", content));
  EXPECT_NE(content.find("Pid:"), std::string::npos);
  EXPECT_FALSE(fs::ReadFile(tmp / "none", content));
  EXPECT_EQ(content, "");
}

TEST(FsAtomicWrite, CrashBeforeRenameKeepsOldContent) {
  TempDir tmp;
  const std::string file = tmp / "user.reg";
  ASSERT_TRUE(fs::WriteFileAtomic(file, "old content"));
  fs::SetFailBeforeRenameForTest(true);
  EXPECT_FALSE(fs::WriteFileAtomic(file, "new content that never lands"));
  fs::SetFailBeforeRenameForTest(false);
  std::string content;
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "old content");
  // The crash left its temporary file beside the target; it neither hides
  // the target nor blocks the next write.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(tmp.path), stdfs::directory_iterator()), 2);
  ASSERT_TRUE(fs::WriteFileAtomic(file, "after"));
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "after");
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FsAtomicWrite, LeftoverTemporariesOfDeadWritersAreRemoved) {
  TempDir tmp;
  const std::string file = tmp / "user.reg";
  ASSERT_TRUE(fs::WriteFileAtomic(file, "old content"));
  // A writer killed between writing its temporary and the rename.
  const pid_t dead = pntest::SpawnChild([&] {
    fs::SetFailBeforeRenameForTest(true);
    fs::WriteFileAtomic(file, "new content that never lands");
  });
  ASSERT_EQ(pntest::WaitChild(dead), 0);
  std::vector<std::string> names = Names(tmp.path);
  ASSERT_EQ(names.size(), 2u);
  const std::string leftover = names[0];  // "." sorts first
  EXPECT_TRUE(fs::IsAtomicTemporaryName(leftover)) << leftover;
  EXPECT_EQ(leftover.find(".user.reg." + std::to_string(dead) + "-"), 0u) << leftover;

  // A write of this process that is still under way (as far as the folder shows).
  fs::SetFailBeforeRenameForTest(true);
  EXPECT_FALSE(fs::WriteFileAtomic(tmp / "other.ini", "in flight"));
  fs::SetFailBeforeRenameForTest(false);
  const std::string live = Names(tmp.path)[0] == leftover ? Names(tmp.path)[1] : Names(tmp.path)[0];
  ASSERT_TRUE(fs::IsAtomicTemporaryName(live)) << live;

  // A temporary of a running process that has lain there for hours.
  const std::string stale = "." + std::string("a.ini.") + std::to_string(getpid()) + "-7-0123abcd.tmp";
  ASSERT_TRUE(fs::WriteFileAtomic(tmp / stale, "old"));
  const stdfs::file_time_type longAgo = stdfs::file_time_type::clock::now() - std::chrono::hours(2);
  stdfs::last_write_time(tmp / stale, longAgo);

  // Names that only look alike, and a folder with a temporary's name, stay.
  const std::string dir = "." + std::string("d.ini.") + std::to_string(dead) + "-0-0123abcd.tmp";
  const std::vector<std::string> kept = {".533946.dat.1-2-3.tmp", "x." + std::to_string(dead) + "-0-0123abcd.tmp",
                                         ".x." + std::to_string(dead) + "-0-0123ABCD.tmp", ".x.tmp", "data.tmp",
                                         "." + std::to_string(dead) + "-0-0123abcd.tmp"};
  for (const std::string& name : kept) {
    EXPECT_FALSE(fs::IsAtomicTemporaryName(name)) << name;
    ASSERT_TRUE(fs::WriteFileAtomic(tmp / name, "data"));
  }
  ASSERT_TRUE(fs::MakeDirectory(tmp / dir));

  EXPECT_EQ(fs::RemoveLeftoverTemporaries(tmp.path), 2);
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"user.reg", live, dir});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(tmp.path), expected);
  std::string content;
  ASSERT_TRUE(fs::ReadFile(file, content));
  EXPECT_EQ(content, "old content");
  EXPECT_EQ(fs::RemoveLeftoverTemporaries(tmp / "missing"), 0);
}

TEST(FsSafeNames, HostileNamesStayInTheirFolder) {
  using namespace std::string_literals;
  struct Case { std::string name, safe; } cases[] = {
      {"../x", "x"},
      {"a\\..\\..\\b", "b"},
      {"/etc/passwd", "passwd"},
      {"", ""},
      {"..", ""},
      {".", ""},
      {"dir/..", ""},
      {"dir\\", ""},
      {"C:\\x\\y.txt", "y.txt"},
      {"ok.png", "ok.png"},
      {"a\0/../b"s, ""},
      {"表"_sj, "表"_sj},  // trail byte 0x5C is part of the name
      {std::string("x\\") + "ソフト"_sj + ".dat", std::string("ソフト"_sj) + ".dat"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(fs::SafeFileName(c.name), c.safe) << c.name;
    EXPECT_EQ(fs::SafeChild("/base/dir/", c.name), c.safe.empty() ? "" : "/base/dir/" + c.safe) << c.name;
  }
}

// A name outside the installed folders names exactly that entry: another
// case of an existing file or folder is a new one, never the old one.
TEST(FsPaths, NamesTheUserGivesAreTakenAsSpelt) {
  EnvGuard env;
  TempDir tmp;
  setenv("PELMARO_SANDBOX", (tmp / "install").c_str(), 1);
  ASSERT_TRUE(stdfs::create_directories(tmp / "install/Bin"));
  Put(tmp / "install/Bin/Scale01.inf", "installed");
  Put(tmp / "b.csv", "user's");
  ASSERT_TRUE(stdfs::create_directories(tmp / "x/Case"));
  ASSERT_TRUE(stdfs::create_directories(tmp / "x/case"));
  ASSERT_TRUE(stdfs::create_directories(tmp / "Plain"));
  Put(tmp / "new1.csv", "points");

  EXPECT_EQ(fs::ToNative(tmp / "B.csv"), tmp / "B.csv");
  EXPECT_FALSE(fs::Exists(tmp / "B.csv"));
  EXPECT_FALSE(fs::IsDirectory(tmp / "plain"));
  EXPECT_FALSE(fs::IsFile(tmp / "NEW1.CSV"));
  EXPECT_EQ(fs::FileSize(tmp / "NEW1.CSV"), -1);
  std::string content;
  EXPECT_FALSE(fs::ReadFile(tmp / "NEW1.CSV", content));

  ASSERT_TRUE(fs::WriteFileAtomic(tmp / "B.csv", "export"));
  ASSERT_TRUE(fs::ReadFile(tmp / "b.csv", content));
  EXPECT_EQ(content, "user's");
  ASSERT_TRUE(fs::MakeDirectories(tmp / "x/CASE/sub"));
  ASSERT_TRUE(fs::WriteFileAtomic(tmp / "x/CASE/sub/f", "new"));
  EXPECT_TRUE(stdfs::is_regular_file(tmp / "x/CASE/sub/f"));
  EXPECT_TRUE(stdfs::is_empty(tmp / "x/Case"));
  EXPECT_TRUE(stdfs::is_empty(tmp / "x/case"));

  // The program's own installed files are still found in another case.
  ASSERT_TRUE(fs::ReadFile(fs::RootFolder(fs::Root::Program) + "SCALE01.INF", content));
  EXPECT_EQ(content, "installed");
}

TEST(FsRoots, ProgramFileTakesTheOverlayCopyFirst) {
  EnvGuard env;
  TempDir tmp;
  setenv("PELMARO_SANDBOX", tmp.path.c_str(), 1);
  stdfs::create_directories(tmp / "Bin/Image");
  stdfs::create_directories(tmp / "Overlay/Image");
  Put(tmp / "Bin/Image/Symbol.ini", "program");
  Put(tmp / "Bin/Layer00.inf", "program");
  Put(tmp / "Overlay/Image/symbol.ini", "overlay");  // another case: still the overlay's copy
  stdfs::create_directories(tmp / "Overlay/Layer00.inf");  // a folder is no copy

  std::string content;
  ASSERT_TRUE(fs::ReadFile(fs::ProgramFile("Image\\Symbol.ini"), content));
  EXPECT_EQ(content, "overlay");
  ASSERT_TRUE(fs::ReadFile(fs::ProgramFile("Layer00.inf"), content));
  EXPECT_EQ(content, "program");
  // Missing everywhere: the program folder's path.
  EXPECT_EQ(fs::ProgramFile("Scale01.inf"), fs::RootFolder(fs::Root::Program) + "Scale01.inf");
}

namespace {

TEST(FsRemoveTree, RemovesEverythingButNeverFollowsALink) {
  TempDir tmp;
  const std::string outside = tmp / "outside";
  ASSERT_TRUE(fs::MakeDirectories(outside));
  ASSERT_TRUE(fs::WriteFileAtomic(outside + "/kept.txt", "kept"));
  const std::string tree = tmp / "tree";
  ASSERT_TRUE(fs::MakeDirectories(tree + "/a/b"));
  ASSERT_TRUE(fs::WriteFileAtomic(tree + "/a/b/file", "x"));
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/link").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/kept.txt").c_str(), (tree + "/file-link").c_str()), 0);
  EXPECT_TRUE(fs::RemoveTree(tree));
  EXPECT_FALSE(fs::Exists(tree));
  std::string content;
  EXPECT_TRUE(fs::ReadFile(outside + "/kept.txt", content));
  EXPECT_EQ(content, "kept");
  // Nothing there, or a plain file.
  EXPECT_TRUE(fs::RemoveTree(tree));
  ASSERT_TRUE(fs::WriteFileAtomic(tmp / "one", "1"));
  EXPECT_TRUE(fs::RemoveTree(tmp / "one"));
  EXPECT_FALSE(fs::Exists(tmp / "one"));
}

// Entries whose names the system's text cannot hold are listed as such,
// with their names on disk: a path joined from the lossy name names another
// entry or none. A tree is copied and an entry removed by the names on disk.
TEST(FsNamesOnDisk, NamesTheSystemCannotHoldAreMarkedAndCarriedAsTheyAre) {
  TempDir tmp;
  const std::string from = tmp / "from";
  struct Case {
    std::string onDisk;
    bool held;
  };
  const std::vector<Case> cases = {{"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt", false},  // Korean
                                   {"Caf\xC3\xA9", false},                             // accented Latin
                                   {"\xF0\x9F\x98\x80.dat", false},                     // emoji
                                   {"\xE8\xA1\xA8\xE7\xA4\xBA.txt", true},               // Japanese
                                   {"plain.txt", true}};
  ASSERT_TRUE(stdfs::create_directories(from));
  for (const Case& c : cases) {
    std::FILE* f = std::fopen((from + "/" + c.onDisk).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.onDisk.c_str(), f);
    std::fclose(f);
  }
  // A file whose name is the lossy form of another: never taken for it.
  ASSERT_TRUE(fs::WriteFileAtomic(from + "/???.txt", "other"));
  ASSERT_TRUE(stdfs::create_directories(from + "/Caf\xC3\xA9" + "_dir/\xED\x95\x9C"));
  std::FILE* deep = std::fopen((from + "/Caf\xC3\xA9_dir/\xED\x95\x9C/x.dat").c_str(), "w");
  ASSERT_NE(deep, nullptr);
  std::fputs("deep", deep);
  std::fclose(deep);

  std::vector<fs::DirEntry> entries;
  ASSERT_TRUE(fs::ListDirectory(from, entries));
  std::map<std::string, fs::DirEntry> byNative;
  for (const fs::DirEntry& e : entries) byNative[e.native] = e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onDisk);
    ASSERT_EQ(byNative.count(c.onDisk), 1u);
    const fs::DirEntry& e = byNative[c.onDisk];
    EXPECT_EQ(e.held, c.held);
    if (c.held) EXPECT_EQ(e.name, fs::FromNative(c.onDisk));
    EXPECT_EQ(stdfs::path(fs::NativePath(from, e)), stdfs::path(from) / c.onDisk);
  }
  EXPECT_TRUE(byNative["???.txt"].held);

  const std::string to = tmp / "new/to";
  ASSERT_TRUE(fs::CopyTree(from, to));
  auto bytes = [](const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const Case& c : cases) EXPECT_EQ(bytes(to + "/" + c.onDisk), c.onDisk) << c.onDisk;
  EXPECT_EQ(bytes(to + "/???.txt"), "other");
  EXPECT_EQ(bytes(to + "/Caf\xC3\xA9_dir/\xED\x95\x9C/x.dat"), "deep");

  for (const fs::DirEntry& e : entries)
    if (!e.held) EXPECT_TRUE(fs::RemoveEntry(from, e)) << e.native;
  for (const Case& c : cases) EXPECT_EQ(stdfs::exists(from + "/" + c.onDisk), c.held) << c.onDisk;
  EXPECT_FALSE(stdfs::exists(from + "/Caf\xC3\xA9_dir"));
  EXPECT_TRUE(stdfs::exists(from + "/???.txt"));
}


// A tree is never copied into itself: a target inside the source (spelt
// through a link as well) is refused before any folder is made, where the
// walk would otherwise list its own copies for ever.
TEST(FsCopyTree, ATargetInsideTheSourceIsRefusedAndNothingIsMade) {
  TempDir tmp;
  const std::string from = tmp / "X";
  ASSERT_TRUE(stdfs::create_directories(from + "/RouteResult/SaveData"));
  Put(from + "/RouteResult/SaveData/route1.dat", "route");
  ASSERT_EQ(symlink(from.c_str(), (tmp / "linkX").c_str()), 0);
  const std::string saved = from + "/RouteResult/SaveData";
  for (const std::string& to : {saved + "/RouteResult/SaveData", saved, tmp / "linkX/RouteResult/SaveData/new",
                                tmp / "linkX/RouteResult/SaveData"}) {
    SCOPED_TRACE(to);
    EXPECT_FALSE(fs::CopyTree(saved, to));
    EXPECT_FALSE(stdfs::exists(saved + "/RouteResult"));
    EXPECT_FALSE(stdfs::exists(saved + "/new"));
  }
  std::string content;
  ASSERT_TRUE(fs::ReadFile(saved + "/route1.dat", content));
  EXPECT_EQ(content, "route");
  // A tree deeper than a stack of 64 KB buffers would hold is copied.
  std::string deep = tmp / "deep";
  std::string rest;
  for (int i = 0; i < 200; ++i) rest += "/d";
  ASSERT_TRUE(stdfs::create_directories(deep + rest));
  Put(deep + rest + "/f", "end");
  ASSERT_TRUE(fs::CopyTree(deep, tmp / "copy"));
  ASSERT_TRUE(fs::ReadFile(tmp / "copy" + rest + "/f", content));
  EXPECT_EQ(content, "end");
}

// Two spellings of one folder (a link to it, a ".." through another) are
// the same folder; a folder is within itself and its parents, a new path
// below it as well.
TEST(FsPaths, FoldersAreComparedByWhatTheyAreOnDisk) {
  TempDir tmp;
  ASSERT_TRUE(stdfs::create_directories(tmp / "a/b"));
  ASSERT_TRUE(stdfs::create_directories(tmp / "c"));
  ASSERT_EQ(symlink((tmp / "a").c_str(), (tmp / "link").c_str()), 0);
  EXPECT_TRUE(fs::SameEntry(tmp / "a", tmp / "link"));
  EXPECT_TRUE(fs::SameEntry(tmp / "a", tmp / "c/../a/"));
  EXPECT_FALSE(fs::SameEntry(tmp / "a", tmp / "c"));
  EXPECT_FALSE(fs::SameEntry(tmp / "a", tmp / "none"));
  struct Case {
    std::string path, folder;
    bool within;
  } cases[] = {
      {tmp / "a", tmp / "link", true},           {tmp / "link/b", tmp / "a", true},
      {tmp / "link/b/new/deeper", tmp / "a", true}, {tmp / "a/b", tmp / "link/b", true},
      {tmp / "a", tmp / "a/b", false},           {tmp / "c/new", tmp / "a", false},
      {tmp / "ab", tmp / "a", false},            {tmp / "a", tmp / "none", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::IsWithinFolder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

}  // namespace
