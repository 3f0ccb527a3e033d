#include "app/common/kana.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

struct Converted {
  std::string text;
  int count;
};

// Converts into a buffer of the documented worst-case size with a guard
// area behind it, and checks that nothing was written past the buffer.
Converted Convert(unsigned int mode, std::string_view source, std::size_t size = 0) {
  if (size == 0) size = source.size() * 2 + 1;
  std::vector<char> buffer(size + 16, '#');
  const int count = ConvertKana(mode, source, buffer.data(), size);
  for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
  return {std::string(buffer.data()), count};
}

TEST(ConvertKanaTest, HalfWidthVoicedPairAndSmallKana) {
  Converted kept = Convert(0x200, "ｶﾞｯｺｳ"_sjv);
  EXPECT_EQ(kept.text, "ガッコウ"_sj);
  EXPECT_EQ(kept.count, 4);

  Converted normal = Convert(0x210, "ｶﾞｯｺｳ"_sjv);
  EXPECT_EQ(normal.text, "ガツコウ"_sj);
  EXPECT_EQ(normal.count, 4);
}

TEST(ConvertKanaTest, ConversionTable) {
  struct Case {
    unsigned int mode;
    const char* source;
    const char* expected;
    int count;
  };
  const Case cases[] = {
      // hiragana -> half-width, voiced kana become pairs, small stays small
      {0x102, "がっこう"_sj, "ｶﾞｯｺｳ"_sj, 4},
      {0x102, "ぱぴぷぺぽ"_sj, "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_sj, 5},
      // half-width -> hiragana, the pair is matched before the plain kana
      {0x201, "ﾊﾟﾝｳﾞ"_sj, "ぱんヴ"_sj, 3},
      // hiragana <-> full-width katakana; "ヴ" is in both rows and counts
      {0x100, "ヴぁいおりん"_sj, "ヴァイオリン"_sj, 6},
      {0x001, "ガッコウ・ー"_sj, "がっこう・ー"_sj, 6},
      {0x001, "ヰヱヲ"_sj, "ゐゑを"_sj, 3},
      // full-width -> half-width symbols; letters are not in the tables
      {0x002, "（ＡＢ）！？＠”’"_sj, "(ＡＢ)!?@\"'"_sj, 7},
      {0x002, "ヰヱ"_sj, "ｲｴ"_sj, 2},
      // half-width -> full-width: "ｲ" and "ｴ" become "イ" and "エ", not "ヰ" "ヱ"
      {0x200, "ｲｴ"_sj, "イエ"_sj, 2},
      {0x200, "A-1/2"_sj, "A－1／2"_sj, 2},
      {0x200, "ｰ･､｡"_sj, "ー・、。"_sj, 4},
      // a lone voiced mark has no entry and is copied
      {0x200, "ﾞｱ"_sj, "ﾞア"_sj, 1},
      // small kana inside one kind: only with the 0x10 bit
      {0x111, "きゃっ"_sj, "きやつ"_sj, 2},
      {0x101, "きゃっ"_sj, "きゃっ"_sj, 0},
      {0x000, "ァィゥェォャュョッ"_sj, "ァィゥェォャュョッ"_sj, 0},
      {0x010, "ァィゥェォャュョッ"_sj, "アイウエオヤユヨツ"_sj, 9},
      {0x212, "ｧｨｩｪｫｬｭｮｯ"_sj, "ｱｲｳｴｵﾔﾕﾖﾂ"_sj, 9},
      // the second byte of a double-byte character never starts a match:
      // "宛" ends in the byte of "ｶ", "萎" in that of "ﾞ", "　" in "@"
      {0x200, "宛ﾞ萎　"_sj, "宛ﾞ萎　"_sj, 0},
      {0x201, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
    Converted got = Convert(c.mode, c.source);
    EXPECT_EQ(got.text, c.expected);
    EXPECT_EQ(got.count, c.count);
  }
}

TEST(ConvertKanaTest, SmallBufferCutsBeforeTheCharacterThatDoesNotFit) {
  // "////" needs the full 2 * 4 + 1 bytes.
  Converted exact = Convert(0x200, "////", 9);
  EXPECT_EQ(exact.text, "／／／／"_sj);
  EXPECT_EQ(exact.count, 4);

  Converted cut = Convert(0x200, "ｱｲｳ"_sjv, 4);  // room for one character
  EXPECT_EQ(cut.text, "ア"_sj);
  EXPECT_EQ(cut.count, 1);

  Converted copied = Convert(0x200, "ab地図"_sjv, 4);  // "地" would not fit
  EXPECT_EQ(copied.text, "ab");
  EXPECT_EQ(copied.count, 0);

  char untouched = '#';
  EXPECT_EQ(ConvertKana(0x200, "ｱ"_sjv, &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
}

TEST(ConvertKanaTest, LeadByteAtTheEndIsCopied) {
  std::string source = "ｱ"_sj;
  source += '\x82';
  std::string expected = "ア"_sj;
  expected += '\x82';
  Converted got = Convert(0x200, source);
  EXPECT_EQ(got.text, expected);
  EXPECT_EQ(got.count, 1);
}

TEST(HalfKanaToFullKanaTest, ReportsHowMuchWasConverted) {
  struct Case {
    const char* text;
    bool keepSmall;
    const char* expected;
    int result;
  };
  const Case cases[] = {
      {"abc", true, "abc", -1},
      {"ｱb"_sj, true, "アb"_sj, 1},
      {"ｶﾞｯｺｳ"_sj, true, "ガッコウ"_sj, 0},
      {"ｶﾞｯｺｳ"_sj, false, "ガツコウ"_sj, 0},
      {"ｶﾞ"_sj, true, "ガ"_sj, 0},  // both characters of the pair converted
      {"地図ｱ"_sj, true, "地図ア"_sj, 1},
      {"", true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::size_t size = std::strlen(c.text) * 2 + 1;
    std::vector<char> out(size);
    EXPECT_EQ(HalfKanaToFullKana(c.text, c.keepSmall, out.data(), size), c.result);
    EXPECT_STREQ(out.data(), c.expected);
  }
}

TEST(GetCharCountTest, DoubleByteCharactersCountOnce) {
  EXPECT_EQ(GetCharCount(""), 0);
  EXPECT_EQ(GetCharCount("abc"), 3);
  EXPECT_EQ(GetCharCount("地図abc"_sj), 5);
  EXPECT_EQ(GetCharCount("ｶﾞｯ"_sj), 3);
  EXPECT_EQ(GetCharCount("表示"_sj), 2);  // "表" ends in the byte of "\"
}

}  // namespace
