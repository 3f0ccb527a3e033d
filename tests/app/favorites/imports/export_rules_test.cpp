// The export's file title, extension and kind rules.
#include "app/favorites/imports/export_rules.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Each row pins one rule: characters a file name can't hold become full-width ones, a double
// full-width colon cuts the rest off, and the length stops at 10 characters, not bytes. The 14
// kana keep 10 characters, which are 20 bytes.
TEST(ExportRules, FileTitleFromTheRowTitle) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a/b:c", "a／b：c"_sj},
      {"x.y<>|*?\"\\", "x．y＜＞｜＊？”￥"_sj},
      {"東京駅：：とうきょう"_sj, "東京駅"_sj},
      {"あいうえおかきくけこさしすせ"_sj, "あいうえおかきくけこ"_sj},  // 14 double-byte characters
      {"abcdefghijkl", "abcdefghij"},
      // A trail byte 0x5C ("表") is no backslash.
      {"表示"_sj, "表示"_sj},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeExportFileTitle(c.in), c.out) << c.in;
}

// The extension is appended unless the name already ends in it; ".poi" also passes for ".poix".
// The comparison minds case, so "a.CSV" becomes "a.CSV.csv".
TEST(ExportRules, ExtensionAndKindOfTheChosenName) {
  const struct {
    const char *name, *ext, *out;
    EFILETYPE type;
  } cases[] = {
      {"a", ".poix", "a.poix", FILETYPE_POIX},
      {"a.poi", ".poix", "a.poi", FILETYPE_POIX},
      {"a.poix", ".poix", "a.poix", FILETYPE_POIX},
      {"a.CSV", ".csv", "a.CSV.csv", FILETYPE_CSV},
      {"a.csv", ".csv", "a.csv", FILETYPE_CSV},
      {"a", ".qpo", "a.qpo", FILETYPE_QPO},
      {"a", ".txt", "a.txt", FILETYPE_MOBILELINK},
      {"a", ".xml", "a.xml", FILETYPE_XML},
      {"a", ".gpx", "a.gpx", FILETYPE_UNKNOWN},
  };
  for (const auto& c : cases) {
    const std::string name = WithExportExtension(c.name, c.ext);
    EXPECT_EQ(name, c.out);
    // The kind is read from the finished name, so both functions must agree.
    EXPECT_EQ(ExportTypeOfName(name), c.type) << name;
  }
  EXPECT_EQ(ExportTypeOfName("noext"), FILETYPE_UNKNOWN);
}

}  // namespace
