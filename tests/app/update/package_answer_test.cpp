#include "app/update/package_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/service/package_service.h"

namespace {

using testservice::PackageService;

std::string I32(int v) { return PackageService::Int32(v); }
// A record head with the given lengths, then the name and the content as given.
std::string RawRecord(int n, int a, int b, int c, const std::string& rest) {
  return I32(0) + I32(n) + I32(a) + I32(b) + I32(c) + rest;
}

std::vector<std::string> Names(const std::vector<PackageFile>& files) {
  std::vector<std::string> names;
  for (const PackageFile& f : files) names.push_back(f.name);
  return names;
}

// Whole answers: good ones split into their files; every broken one is
// rejected whole and yields no file.
TEST(PackageAnswerTest, AnswersAreSplitOrRejectedWhole) {
  const std::string layers = PackageService::Record("LayerName.inf", "names") + PackageService::Record("Layer01.inf", "L1");
  struct Case {
    const char* name;
    std::string answer;
    PackageKind kind;
    int records;
    int code;
    std::vector<std::string> files;
  } cases[] = {
      {"two layer records", PackageService::Answer(layers), PackageKind::SysLayer, 2, 0, {"LayerName.inf", "Layer01.inf"}},
      {"trailing bytes after the records", PackageService::Answer(layers + "pad"), PackageKind::SysLayer, 2, 0,
       {"LayerName.inf", "Layer01.inf"}},
      {"icon set: three fixed names", PackageService::Answer(PackageService::Record3("bmp", "mask", "ini")),
       PackageKind::Icon, 1, 0, {"GenreIconImage.bmp", "GenreIconImage_mask.bmp", "GenreIconInfo.ini"}},
      {"symbol set", PackageService::Answer(PackageService::Record3("b", "m", "i")), PackageKind::Symbol, 1, 0,
       {"symbol.bmp", "symbol_mask.bmp", "symbol.ini"}},
      {"scale record", PackageService::Answer(PackageService::Record("scale2.INF", "s")), PackageKind::SysScale, 1, 0,
       {"scale2.INF"}},
      {"bad status", PackageService::Answer(layers, 3), PackageKind::SysLayer, 2, kFetchBadStatus, {}},
      {"empty data", PackageService::Answer(""), PackageKind::SysLayer, 1, kFetchBadStatus, {}},
      {"head cut", I32(0) + "ab", PackageKind::SysLayer, 1, kFetchShort, {}},
      {"fewer bytes than announced", PackageService::Answer(layers).substr(0, 30), PackageKind::SysLayer, 2,
       kFetchShort, {}},
      {"negative data length", I32(0) + I32(-8) + layers, PackageKind::SysLayer, 2, kFetchRejected, {}},
      {"data length over the cap", I32(0) + I32(0x7FFFFFFF) + layers, PackageKind::SysLayer, 2, kFetchRejected, {}},
      {"fewer records than listed", PackageService::Answer(layers), PackageKind::SysLayer, 3, kFetchRejected, {}},
      {"record head cut", PackageService::Answer(layers + I32(0) + I32(5)), PackageKind::SysLayer, 3, kFetchRejected, {}},
      {"file longer than the rest", PackageService::Answer(RawRecord(10, 99, 0, 0, "Layer1.infabc")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"name longer than the rest", PackageService::Answer(RawRecord(40, 0, 0, 0, "Layer1.inf")), PackageKind::SysLayer,
       1, kFetchRejected, {}},
      {"negative name length", PackageService::Answer(RawRecord(-1, 1, 0, 0, "Layer1.inf")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"negative file length", PackageService::Answer(RawRecord(10, -5, 0, 0, "Layer1.infabcdef")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"huge file length", PackageService::Answer(RawRecord(10, 0x7FFFFFF0, 0, 0, "Layer1.inf")), PackageKind::SysLayer,
       1, kFetchRejected, {}},
      {"name over 259 bytes", PackageService::Answer(PackageService::Record("Layer" + std::string(260, 'a') + ".inf", "x")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"negative third length", PackageService::Answer(RawRecord(0, 1, 1, -1, "abc")), PackageKind::Icon, 1,
       kFetchRejected, {}},
      {"traversal", PackageService::Answer(PackageService::Record("Layer../../x.inf", "x")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"slash", PackageService::Answer(PackageService::Record("Layer/x.inf", "x")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"backslash", PackageService::Answer(PackageService::Record("Layer\\x.inf", "x")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"absolute", PackageService::Answer(PackageService::Record("/etc/Layer.inf", "x")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"a name of another kind", PackageService::Answer(PackageService::Record("Scale1.inf", "x")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"not an inf file", PackageService::Answer(PackageService::Record("Layer1.exe", "x")), PackageKind::SysLayer, 1,
       kFetchRejected, {}},
      {"control byte in the name", PackageService::Answer(PackageService::Record(std::string("Layer\n1.inf"), "x")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"one name twice", PackageService::Answer(PackageService::Record("Layer1.inf", "a") + PackageService::Record("LAYER1.INF", "b")),
       PackageKind::SysLayer, 2, kFetchRejected, {}},
      {"skin traversal", PackageService::Answer(PackageService::Record("..", "x")), PackageKind::Skin, 1,
       kFetchRejected, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PackageFile> files{PackageFile{"stale", "x"}};
    EXPECT_EQ(ReadPackageAnswer(c.answer, c.kind, c.records, files), c.code);
    EXPECT_EQ(Names(files), c.files);
  }
}

TEST(PackageAnswerTest, ContentsAndTheInstallerRecordHead) {
  std::vector<PackageFile> files;
  ASSERT_EQ(ReadPackageAnswer(PackageService::Answer(PackageService::Record3("B", std::string("M\0M", 3), "INI")),
                              PackageKind::Icon, 1, files),
            0);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].content, std::string("M\0M", 3));
  EXPECT_EQ(files[2].content, "INI");

  std::size_t n = 0;
  EXPECT_TRUE(ReadRecordNameLength(I32(0) + I32(14) + I32(9) + I32(0) + I32(0), n));
  EXPECT_EQ(n, 14u);
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(-1) + I32(9) + I32(0) + I32(0), n));
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(260) + I32(9) + I32(0) + I32(0), n));
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(3), n));
  EXPECT_TRUE(IsAllowedPackageName(PackageKind::Program, "VORNUPDATE.EXE"));
  EXPECT_FALSE(IsAllowedPackageName(PackageKind::Program, "../VORNUPDATE.EXE"));
  EXPECT_FALSE(IsAllowedPackageName(PackageKind::Program, "setup.sh"));
}

TEST(PackageAnswerTest, DigestLines) {
  const std::string hex(64, 'a');
  const PackageDigests digests =
      ReadPackageDigests("notice\r\nap=" + hex + "\r\nskin7=" + std::string(63, 'b') + "\nskin8=" + std::string(64, 'B') +
                         "\n=" + hex + "\nap2=" + std::string(63, 'c') + "g");
  EXPECT_EQ(digests.Find("ap"), hex);
  EXPECT_EQ(digests.Find("skin7"), "");  // too short
  EXPECT_EQ(digests.Find("skin8"), std::string(64, 'B'));
  EXPECT_EQ(digests.Find("ap2"), "");   // not hexadecimal
  EXPECT_EQ(digests.entries.size(), 2u);
}

}  // namespace
