/*
 * Feeds hand-made bytes to the readers of the package server's answers, digest lines and skin
 * archives, without starting a server. PackageService builds the well-formed inputs; RawRecord and
 * edits of finished archives make the broken ones. The rule checked throughout is all or nothing:
 * an input is read completely, or the reader reports failure and leaves its output list empty. The
 * lists are filled beforehand in the refusal loops, so a reader that merely returns early is
 * caught.
 */
#include "app/update/package_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/update/skin_archive.h"
#include "tests/service/package_service.h"

namespace {

using testservice::PackageService;

std::string I32(int v) { return PackageService::Int32(v); }
// A record head with the given lengths, then the name and the content as given.
std::string RawRecord(int n, int a, int b, int c, const std::string& rest) {
  // n is the name length and a, b and c are content lengths, written unchecked so that they can
  // contradict rest. RawRecord(10, 99, 0, 0, "Layer1.infabc") has a correct 10-byte name but
  // announces 99 content bytes where 3 follow.
  return I32(0) + I32(n) + I32(a) + I32(b) + I32(c) + rest;
}

std::vector<std::string> Names(const std::vector<PackageFile>& files) {
  std::vector<std::string> names;
  // Keeps the order of the files, so the comparison also fails when records come out in another
  // order.
  for (const PackageFile& f : files) names.push_back(f.name);
  return names;
}

// Whole answers: good ones split into their files; every broken one is
// rejected whole and yields no file.
TEST(PackageAnswerTest, AnswersAreSplitOrRejectedWhole) {
  const std::string layers = PackageService::Record("LayerName.inf", "names") + PackageService::Record("Layer01.inf", "L1");
  // The rows show which check decides. An answer that ends early is kFetchShort, while one that is
  // complete but malformed inside is kFetchRejected. A data length of 0x7FFFFFFF is also more than
  // the bytes present, yet it must give kFetchRejected, so the cap has to be tested before the
  // length is compared with what arrived. Names are compared without regard to case: Layer1.inf
  // and LAYER1.INF count as one name twice.
  struct Case {
    const char* name;
    std::string answer;
    PackageKind kind;
    // The number of records the caller expects, passed apart from the answer. Too few records is
    // an error, but bytes left after the last one are ignored, as the "pad" row shows.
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
      // A lead byte without its trail byte: no file name the disk can hold
      // as named (it would land under a name with "?" in its place).
      {"broken CP932 in the name", PackageService::Answer(PackageService::Record("Layer\x97.inf", "x")),
       PackageKind::SysLayer, 1, kFetchRejected, {}},
      {"broken CP932 in a skin name", PackageService::Answer(PackageService::Record("Skin\x81", "x")), PackageKind::Skin,
       1, kFetchRejected, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stale entry must vanish in every row: a good answer replaces the list instead of adding
    // to it, and a refused one clears it.
    std::vector<PackageFile> files{PackageFile{"stale", "x"}};
    EXPECT_EQ(ReadPackageAnswer(c.answer, c.kind, c.records, files), c.code);
    EXPECT_EQ(Names(files), c.files);
  }
}

TEST(PackageAnswerTest, ContentsAndTheInstallerRecordHead) {
  std::vector<PackageFile> files;
  // The explicit length 3 keeps the zero byte inside the string; built from the literal alone it
  // would stop after the first M. The content must be cut by its announced length, never at a
  // zero.
  ASSERT_EQ(ReadPackageAnswer(PackageService::Answer(PackageService::Record3("B", std::string("M\0M", 3), "INI")),
                              PackageKind::Icon, 1, files),
            0);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].content, std::string("M\0M", 3));
  EXPECT_EQ(files[2].content, "INI");

  std::size_t n = 0;
  // 14 is the length of VORNUPDATE.EXE. The head alone is enough here: neither name nor content
  // has to follow it.
  EXPECT_TRUE(ReadRecordNameLength(I32(0) + I32(14) + I32(9) + I32(0) + I32(0), n));
  EXPECT_EQ(n, 14u);
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(-1) + I32(9) + I32(0) + I32(0), n));
  // One more than the longest name allowed, 259 bytes.
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(260) + I32(9) + I32(0) + I32(0), n));
  // Two of the five numbers: a head that is cut gives no length, although the name length itself
  // is there.
  EXPECT_FALSE(ReadRecordNameLength(I32(0) + I32(3), n));
  EXPECT_TRUE(IsAllowedPackageName(PackageKind::Program, "VORNUPDATE.EXE"));
  // The allowed name must be the whole string; a path that merely ends in it is refused.
  EXPECT_FALSE(IsAllowedPackageName(PackageKind::Program, "../VORNUPDATE.EXE"));
  EXPECT_FALSE(IsAllowedPackageName(PackageKind::Program, "setup.sh"));
}

TEST(PackageAnswerTest, DigestLines) {
  const std::string hex(64, 'a');
  // Only ap and skin8 are well formed. The notice has no equals sign, skin7 is one digit short,
  // one line has no name, and ap2 has 64 characters but ends in g. Lines may end in CR LF or LF,
  // and the last one needs no line end.
  const PackageDigests digests =
      ReadPackageDigests("notice\r\nap=" + hex + "\r\nskin7=" + std::string(63, 'b') + "\nskin8=" + std::string(64, 'B') +
                         "\n=" + hex + "\nap2=" + std::string(63, 'c') + "g");
  EXPECT_EQ(digests.Find("ap"), hex);
  EXPECT_EQ(digests.Find("skin7"), "");  // too short
  // Upper-case digits are accepted and returned as they came, so a comparison with a computed
  // digest has to allow for case.
  EXPECT_EQ(digests.Find("skin8"), std::string(64, 'B'));
  EXPECT_EQ(digests.Find("ap2"), "");   // not hexadecimal
  // Find cannot show whether the nameless line was stored; the count proves that it and the
  // malformed ones were dropped.
  EXPECT_EQ(digests.entries.size(), 2u);
}

// Skin archives: only plain files and folders under one top folder, with
// relative bare names, sound headers and sizes in bounds.
TEST(SkinArchiveTest, ArchivesAreReadOrRefusedWhole) {
  using Tar = PackageService::TarEntry;
  const auto tar = [](std::vector<Tar> entries) { return PackageService::TarArchive(entries); };
  // 700 bytes need two 512-byte blocks, so reading them back checks that content runs across a
  // block border and that the padding after it is left out.
  const std::string good = tar({{"Night/", "", '5'}, {"Night/skin.xml", "<skin/>"}, {"Night/img/a.bmp", std::string(700, 'a')}});
  std::vector<SkinArchiveEntry> entries;
  std::string name;
  ASSERT_TRUE(ReadSkinArchive(good, entries, name));
  EXPECT_EQ(name, "Night");
  // Folders are entries too, in archive order: the folder itself, then its two files.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].isFolder);
  EXPECT_EQ(entries[1].path, "Night/skin.xml");
  EXPECT_EQ(entries[1].content, "<skin/>");
  EXPECT_EQ(entries[2].content, std::string(700, 'a'));
  // A long path travels in the prefix field.
  const std::string deep = "Night/" + std::string(60, 'd') + "/" + std::string(60, 'e') + "/f.bmp";
  // The path is 133 bytes, more than the 100 of a tar name field, so it must be joined again from
  // prefix and name. This archive also has no entry for the Night folder itself, which is
  // accepted.
  ASSERT_TRUE(ReadSkinArchive(tar({{deep, "x"}}), entries, name));
  EXPECT_EQ(entries[0].path, deep);

  std::string badSum = good;
  // "Night/" takes 6 bytes, so byte 10 lies behind the name's end and the path still reads the
  // same. Only the checksum, which covers the whole header, can reveal the change.
  badSum[10] = 'X';  // inside the first name field, after its end
  std::string hugeSize = tar({{"Night/a", "abc"}});
  hugeSize.replace(124, 11, "77777777777");  // announces 8 GiB
  std::string base256 = tar({{"Night/a", "abc"}});
  base256[124] = static_cast<char>(0x80);
  const std::string cut = good.substr(0, 512 + 100);
  // Three whole blocks (the folder's header, then header and content of skin.xml) and 200 bytes of
  // the next header.
  const std::string torn = good.substr(0, 512 * 3 + 200);
  // The one-character fields are tar type flags: '1' and '2' are links, '3' a device, '5' a
  // folder. Types 'x' and 'L' can carry a path for the entry after them, so they are refused
  // outright. As with package names, a and A clash, and a path cannot be both a file and a folder.
  const struct {
    const char* what;
    std::string archive;
  } refused[] = {
      {"empty", ""},
      {"only the end blocks", tar({})},
      {"parent step", tar({{"Night/../evil", "x"}})},
      {"parent step at the top", tar({{"../Night/a", "x"}})},
      {"absolute", tar({{"/Night/a", "x"}})},
      {"backslash", tar({{"Night/a\\..\\b", "x"}})},
      {"dot folder", tar({{"Night/./a", "x"}})},
      {"empty component", tar({{"Night//a", "x"}})},
      {"control byte", tar({{std::string("Night/a\x01"), "x"}})},
      {"two top folders", tar({{"Night/a", "x"}, {"Day/a", "x"}})},
      {"file at the top", tar({{"a.xml", "x"}})},
      {"symbolic link", tar({{"Night/a", "", '2', "/etc/passwd"}})},
      {"hard link", tar({{"Night/a", "", '1', "Night/b"}})},
      {"device", tar({{"Night/a", "", '3'}})},
      {"extended header", tar({{"Night/a", "path=/etc/x\n", 'x'}})},
      {"long-name header", tar({{"././@LongLink", "Night/../../x", 'L'}})},
      {"a file named twice", tar({{"Night/a", "x"}, {"Night/A", "y"}})},
      {"file and folder of one name", tar({{"Night/a", "x"}, {"Night/a/b", "y"}})},
      {"bad checksum", badSum},
      {"size beyond the archive", hugeSize},
      {"base-256 size", base256},
      {"cut content", cut},
      {"torn header", torn},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // One leftover entry, so that the check for an empty list proves that a refusal clears it.
    entries.assign(1, {});
    EXPECT_FALSE(ReadSkinArchive(c.archive, entries, name));
    EXPECT_TRUE(entries.empty());
  }
  // Caps: entry count and total size.
  std::vector<Tar> many;
  // The <= adds one entry more than the cap. Removing it below leaves exactly kMaxSkinEntries,
  // which must still be read, so both sides of the limit are covered.
  for (std::size_t i = 0; i <= kMaxSkinEntries; ++i) many.push_back({"Night/f" + std::to_string(i), ""});
  EXPECT_FALSE(ReadSkinArchive(tar(many), entries, name));
  many.pop_back();
  EXPECT_TRUE(ReadSkinArchive(tar(many), entries, name));
  // Each file is just over half the cap and would fit alone; together they exceed it, so the limit
  // must apply to the sum and not to single files.
  const std::string big(static_cast<std::size_t>(kMaxSkinBytes / 2) + 1, 'b');
  EXPECT_FALSE(ReadSkinArchive(tar({{"Night/a", big}, {"Night/b", big}}), entries, name));
}

}  // namespace
