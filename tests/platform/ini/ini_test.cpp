/*
 * Runs the Windows-style ini calls on real files and compares results byte for byte. Reads are
 * checked for name matching, quoting, defaults, integer parsing and truncation to small buffers.
 * Writes are checked by reading the whole file back, so that comments, order and line ends count
 * as well as the changed value. Refused and interrupted writes must leave the old content in
 * place.
 */
#include "platform/ini/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
namespace ini = plat::ini;
namespace stdfs = std::filesystem;

namespace {

// Gives each test its own new directory, removed afterwards, so tests can reuse file names without
// seeing each other's files.
class Ini : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, not a
    // literal.
    std::string tmpl = (stdfs::temp_directory_path() / "pn_ini_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ec;
    stdfs::remove_all(dir, ec);
  }
  // Writes in binary so that the line ends reach the disk as given. The temporary stream closes at
  // the end of its statement, so the content is on file before the path is returned. An existing
  // file of that name is replaced.
  std::string Put(const std::string& name, const std::string& content) {
    std::string p = dir + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  // A read through the Windows-shaped call with a 261-byte buffer.
  static std::string Read(const char* section, const char* key, const char* def, const std::string& path) {
    char buf[261];
    std::uint32_t n = ini::GetPrivateProfileString(section, key, def, buf, sizeof buf, path.c_str());
    // The returned count leaves out the closing NUL, so it must equal the string length.
    EXPECT_EQ(n, std::strlen(buf));
    return std::string(buf, n);
  }
};

// Odd spacing, quotes, comments, case, duplicates and CP932 names. CRLF.
std::string Fixture() {
  std::string s =
      "; leading comment\r\n"
      "orphan=before any section\r\n"
      "[General]\r\n"
      "  Name  =  Pelmaro Navi  \r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Single='x'\r\n"
      "Mismatch=\"abc'\r\n"
      "OneQuote=\"\r\n"
      "Empty=\r\n"
      ";Commented=1\r\n"
      "NoEquals\r\n"
      "Dup=first\r\n"
      "DUP=second\r\n"
      "Inline=1 ; not a comment\r\n";
  s += std::string("Jp=") + "地図データ"_sj + "\r\n";
  s += "\t[ Spaced Section ]  \r\nkey = v\r\n";
  s += std::string("[") + "ゾーン"_sj + "]\r\n";  // "ゾ" and "ー" have trail bytes 0x5D and 0x5B
  s += std::string("ソフト"_sj) + "=" + "表"_sj + "\r\n";
  s += "[general]\r\nLate=in duplicate section\r\n";
  return s;
}

}  // namespace

// Names match without regard to case or outer spaces. A value loses its outer spaces, then one
// matching pair of quotes, whose inner spaces stay. Mismatched quotes and a lone quote are kept,
// since they form no pair. A line without '=' is no key, and an empty section name does not reach
// the lines before the first header.
TEST_F(Ini, ReadsTable) {
  const std::string path = Put("fixture.ini", Fixture());
  struct Case { const char* section; const char* key; const char* def; std::string expect; } cases[] = {
      {"General", "Name", "d", "Pelmaro Navi"},
      {"GENERAL", "name", "d", "Pelmaro Navi"},
      {" general ", " NAME ", "d", "Pelmaro Navi"},
      {"General", "Quoted", "d", "  spaced  "},
      {"General", "Single", "d", "x"},
      {"General", "Mismatch", "d", "\"abc'"},
      {"General", "OneQuote", "d", "\""},
      {"General", "Empty", "d", ""},  // present but empty: not the default
      {"General", "Commented", "d", "d"},
      {"General", ";Commented", "d", "d"},
      {"General", "NoEquals", "d", "d"},
      {"General", "Dup", "d", "first"},
      {"General", "Inline", "d", "1 ; not a comment"},
      {"General", "Jp", "d", "地図データ"_sj},
      {"General", "Late", "d", "d"},  // only the first of two sections counts
      {"Spaced Section", "KEY", "d", "v"},
      {"ゾーン"_sj, "ソフト"_sj, "d", "表"_sj},
      {"", "orphan", "d", "d"},
      {"Missing", "Name", "def  ", "def"},  // trailing spaces of the default go
      {"Missing", "Name", "  lead", "  lead"},
      {"Missing", "Name", nullptr, ""},
  };
  for (auto& c : cases) EXPECT_EQ(Read(c.section, c.key, c.def, path), c.expect) << c.section << "/" << c.key;
  EXPECT_EQ(Read("General", "Name", "fallback ", dir + "/absent.ini"), "fallback");
  EXPECT_EQ(ini::GetPrivateProfileString("general", "JP", "", path), "地図データ"_sj);
  EXPECT_EQ(ini::GetPrivateProfileString("x", "y", "dflt  ", path), "dflt");
}

TEST_F(Ini, ValuesAreCutToTheBufferOnCharacterBoundaries) {
  const std::string path = Put("fixture.ini", Fixture());
  // "地図データ" is five double-byte characters, 10 bytes.
  const std::string jp = "地図データ"_sj;
  // One byte goes to the NUL and the rest is rounded down to whole two-byte characters: size 10
  // leaves 9 bytes, of which 8 are used. Size 1 has room for the NUL alone.
  struct Case { std::uint32_t size, length; } cases[] = {{11, 10}, {12, 10}, {10, 8}, {9, 8}, {4, 2}, {3, 2}, {2, 0}, {1, 0}};
  for (auto c : cases) {
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(ini::GetPrivateProfileString("General", "Jp", "", buf, c.size, path.c_str()), c.length) << c.size;
    EXPECT_EQ(std::string(buf, c.length), jp.substr(0, c.length));
    EXPECT_EQ(buf[c.length], '\0');
    for (std::size_t i = c.size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 'X') << "wrote past the buffer, size " << c.size;
  }
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(ini::GetPrivateProfileString("General", "Name", "", buf, 5, path.c_str()), 4u);
  EXPECT_STREQ(buf, "Pelm");
  EXPECT_EQ(ini::GetPrivateProfileString("General", "Name", "", buf, 0, path.c_str()), 0u);
  // The 'P' is left from the call before, which stored "Pelm".
  EXPECT_EQ(buf[0], 'P');  // size 0 writes nothing
}

TEST_F(Ini, SectionAndKeyLists) {
  const std::string path = Put("fixture.ini", Fixture());
  // Fetches a list into a buffer with four guard bytes after the stated size. The default is
  // passed to show that it never appears in a list, not even for a missing section.
  auto list = [&](const char* section, std::uint32_t size, std::uint32_t& n) {
    std::string buf(size + 4, 'X');
    n = ini::GetPrivateProfileString(section, nullptr, "ignored", buf.data(), size, path.c_str());
    EXPECT_EQ(buf.substr(size), "XXXX") << "wrote past the buffer";
    return buf.substr(0, size);
  };
  using namespace std::string_literals;
  std::uint32_t n = 0;
  // The repeated [general] header adds no second entry. The list ends with the last name's NUL and
  // one more; the count includes the first of these but not the second, so 31 bytes here report
  // 30.
  const std::string sections = "General\0Spaced Section\0"s + "ゾーン"_sj + "\0\0"s;
  EXPECT_EQ(list(nullptr, 64, n).substr(0, sections.size()), sections);
  EXPECT_EQ(n, sections.size() - 1);
  // Cut lists end in two NULs and report size - 2.
  EXPECT_EQ(list(nullptr, 12, n), "General\0Sp\0\0"s);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(list(nullptr, 9, n), "General\0\0"s);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(list(nullptr, 2, n), "\0\0"s);
  EXPECT_EQ(n, 0u);
  // "ゾーン" is 6 bytes; room for 5 keeps two whole characters (4 bytes).
  EXPECT_EQ(list(nullptr, 8 + 15 + 7, n), "General\0Spaced Section\0"s + std::string("ゾーン"_sj).substr(0, 4) + "\0\0"s + "\0"s);
  // Size 30 leaves 28 bytes before the two NULs. The first two names take 8 and 15, leaving 5, and
  // half a character is not stored, so the count is 27 instead of 28. The spare byte is zeroed
  // too.
  EXPECT_EQ(n, 8u + 15 + 4);

  // Comments and lines without '=' are not listed, Dup appears once for both spellings, and Late
  // is absent because it stands in the second [general].
  const std::string keys = "Name\0Quoted\0Single\0Mismatch\0OneQuote\0Empty\0Dup\0Inline\0Jp\0\0"s;
  EXPECT_EQ(list("general", 128, n).substr(0, keys.size()), keys);
  EXPECT_EQ(n, keys.size() - 1);
  EXPECT_EQ(list("Missing", 8, n).substr(0, 2), "\0\0"s);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ini::GetPrivateProfileString(nullptr, nullptr, "", nullptr, 10, path.c_str()), 0u);
}

TEST_F(Ini, IntegerParsing) {
  const std::string path = Put("numbers.ini",
                               "[Numbers]\n"
                               "Plain=42\nNeg=-17\nPlus=+5\nTrail=12abc\nAlpha=abc\nSign=-\nEmpty=\n"
                               "Quoted=\"7\"\nSpaced=  8  \nBig=4294967295\nHex=0x10\nInner=1 2\nZero=0\n");
  // Parsing stops at the first character that is not a digit, so "12abc" gives 12 and "0x10" gives
  // 0. Text with no leading number gives 0, not the default. 4294967295 is 2^32 - 1, which wraps
  // to -1.
  struct Case { const char* key; int expect; } cases[] = {
      {"Plain", 42}, {"neg", -17}, {"Plus", 5},    {"Trail", 12}, {"Alpha", 0}, {"Sign", 0},
      {"Empty", 99},  // an empty value reads like a missing one
      {"Quoted", 7}, {"Spaced", 8}, {"Big", -1},  // 32-bit arithmetic
      {"Hex", 0},    {"Inner", 1},  {"Zero", 0},  {"Missing", 99},
  };
  for (auto& c : cases) EXPECT_EQ(ini::GetPrivateProfileInt("numbers", c.key, 99, path.c_str()), c.expect) << c.key;
  EXPECT_EQ(ini::GetPrivateProfileInt("Numbers", "Plain", -3, (dir + "/absent.ini").c_str()), -3);
}

TEST_F(Ini, WritesKeepCommentsOrderAndLineEnds) {
  const std::string path = Put("settings.ini", "; settings\n[A]\nx=1\n; keep me\n\n[B]\ny=2\n");
  EXPECT_TRUE(ini::WritePrivateProfileString("a", "X", "10", path.c_str()));
  EXPECT_TRUE(ini::WritePrivateProfileString("A", "new", "n", path.c_str()));
  EXPECT_TRUE(ini::WritePrivateProfileString("C", "z", "3", path.c_str()));
  // The updated key keeps the file's spelling, "x", though the call said "X". The new key goes
  // after the section's last non-blank line, ahead of the blank one, and the new section goes at
  // the end.
  EXPECT_EQ(Slurp(path), "; settings\n[A]\nx=10\n; keep me\nnew=n\n\n[B]\ny=2\n[C]\nz=3\n");
  EXPECT_EQ(Read("a", "x", "", path), "10");

  EXPECT_TRUE(ini::WritePrivateProfileString("B", "Y", nullptr, path.c_str()));  // delete a key
  // Deleting a key or section that isn't there counts as success.
  EXPECT_TRUE(ini::WritePrivateProfileString("B", "absent", nullptr, path.c_str()));
  EXPECT_TRUE(ini::WritePrivateProfileString("a", nullptr, nullptr, path.c_str()));  // delete a section
  EXPECT_TRUE(ini::WritePrivateProfileString("nothing", nullptr, nullptr, path.c_str()));
  // Removing section A took its comment and blank line along, while B keeps its header although
  // its last key is gone.
  EXPECT_EQ(Slurp(path), "; settings\n[B]\n[C]\nz=3\n");

  // CRLF is kept, and is what a new file gets.
  const std::string crlf = Put("crlf.ini", "[S]\r\na=1\r\n");
  EXPECT_TRUE(ini::WritePrivateProfileString("S", "b", "2", crlf.c_str()));
  EXPECT_EQ(Slurp(crlf), "[S]\r\na=1\r\nb=2\r\n");
  const std::string fresh = dir + "/new.ini";
  EXPECT_TRUE(ini::WritePrivateProfileString("Sec", "k", "表"_sj, fresh.c_str()));
  EXPECT_EQ(Slurp(fresh), std::string("[Sec]\r\nk=") + "表"_sj + "\r\n");

  // Duplicate keys: the first is the one updated; a delete removes them all.
  const std::string dup = Put("dup.ini", "[S]\nk=1\nK=2\n");
  EXPECT_TRUE(ini::WritePrivateProfileString("s", "K", "9", dup.c_str()));
  EXPECT_EQ(Slurp(dup), "[S]\nk=9\nK=2\n");
  EXPECT_TRUE(ini::WritePrivateProfileString("s", "k", nullptr, dup.c_str()));
  // If the delete had stopped at the first match, K=2 would now be found in place of the default.
  EXPECT_EQ(Read("S", "k", "gone", dup), "gone");
}

// Each refused name or value would read back as something else: a line feed would start new lines,
// ']' would end the section name early, '=' would split the key, and a leading '[' would look like
// a header. A null section and a path in a missing directory fail too.
TEST_F(Ini, RefusedWritesChangeNothing) {
  const std::string path = Put("settings.ini", "[A]\nx=1\n");
  EXPECT_FALSE(ini::WritePrivateProfileString(nullptr, "x", "1", path.c_str()));
  EXPECT_FALSE(ini::WritePrivateProfileString("A", "x", "1\n[Evil]\ny=2", path.c_str()));
  EXPECT_FALSE(ini::WritePrivateProfileString("A]", "x", "1", path.c_str()));
  EXPECT_FALSE(ini::WritePrivateProfileString("A", "x=y", "1", path.c_str()));
  EXPECT_FALSE(ini::WritePrivateProfileString("A", "[x", "1", path.c_str()));
  EXPECT_FALSE(ini::WritePrivateProfileString("A", "x", "1", (dir + "/missing/x.ini").c_str()));
  EXPECT_EQ(Slurp(path), "[A]\nx=1\n");
}

TEST_F(Ini, CrashBeforeRenameLeavesTheOldFile) {
  const std::string path = Put("settings.ini", "[A]\nx=1\n");
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_FALSE(ini::WritePrivateProfileString("A", "x", "2", path.c_str()));
  // Cleared again so that later writes in this process can complete.
  plat::fs::SetFailBeforeRenameForTest(false);
  EXPECT_EQ(Slurp(path), "[A]\nx=1\n");
  EXPECT_EQ(ini::GetPrivateProfileInt("A", "x", 0, path.c_str()), 1);
}

TEST_F(Ini, WholeSections) {
  using namespace std::string_literals;
  const std::string path = Put("s.ini", "[A]\nx = 1\n;c\n\n[B]\ny=2\n");
  char buf[32];
  // "x = 1" comes back as "x=1" without the comment or blank line. Its three characters and NUL
  // make 4; the NUL that ends the list is not counted.
  EXPECT_EQ(ini::GetPrivateProfileSection("a", buf, sizeof buf, path.c_str()), 4u);
  EXPECT_EQ(std::string(buf, 5), "x=1\0\0"s);
  // The literal's own closing NUL supplies the second one that ends the list. The write replaces
  // the section's lines, comment included, but the blank line before [B] stays.
  EXPECT_TRUE(ini::WritePrivateProfileSection("A", "p=1\0q=2\0", path.c_str()));
  EXPECT_TRUE(ini::WritePrivateProfileSection("C", "r=3\0", path.c_str()));
  EXPECT_EQ(Slurp(path), "[A]\np=1\nq=2\n\n[B]\ny=2\n[C]\nr=3\n");
  EXPECT_FALSE(ini::WritePrivateProfileSection("A", "bad\nline\0", path.c_str()));
}

// Stray CRs at a line's end belong to the line's end, not to its value, so
// a write elsewhere in the file (which ends every line with the file's line
// end) changes no value.
TEST_F(Ini, StrayCarriageReturnsAtLineEndsAreNoPartOfTheValue) {
  const struct {
    const char* content;
    const char* value;
  } cases[] = {
      {"[L]\ng=\r\r", ""},          // at the end of the file
      {"[L]\ng=v\r\r\n", "v"},      // before a line feed
      {"[L]\r\ng=v\r\r\r\n", "v"},  // in a CRLF file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string path = Put("cr.ini", c.content);
    // The default "?" tells a key that is present but empty from one that was not found.
    EXPECT_EQ(Read("L", "g", "?", path), c.value);
    // Writing to another section rewrites the file, so the second read shows whether the stray CRs
    // turned into part of the value.
    ASSERT_TRUE(ini::WritePrivateProfileString("Other", "k", "1", path.c_str()));
    EXPECT_EQ(Read("L", "g", "?", path), c.value);
  }
}
