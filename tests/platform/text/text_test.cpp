#include "platform/text/text.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;
namespace text = plat::text;

TEST(SjisLiteral, EncodesAtCompileTime) {
  // Bytes checked against the published CP932 code chart.
  static_assert(std::string_view("地図"_sj) == "\x92\x6E\x90\x7D");
  static_assert("ｶﾞ"_sjv == "\xB6\xDE");  // half-width katakana: one byte each
  EXPECT_EQ(std::string_view("新規メモ"_sj), "\x90\x56\x8B\x4B\x83\x81\x83\x82");
  EXPECT_EQ("abc"_sjv, "abc");
  EXPECT_EQ(std::string_view("℡"_sj), "\x87\x84");
  EXPECT_EQ(std::string_view("～"_sj), "\x81\x60");
  EXPECT_EQ(std::string_view("①"_sj), "\x87\x40");
}

TEST(Text, RoundTripThroughUtf8) {
  const char8_t* samples[] = {u8"東京都千代田区", u8"℡", u8"～", u8"ｱｲｳｴｵ", u8"Ｍｙフォルダ", u8"①②", u8"abc 123", u8"髙"};
  for (const char8_t* s8 : samples) {
    std::string utf8(reinterpret_cast<const char*>(s8));
    bool lossless = false;
    std::string sj = text::FromUtf8(utf8, &lossless);
    EXPECT_TRUE(lossless) << utf8;
    EXPECT_EQ(text::ToUtf8(sj), utf8);
  }
  EXPECT_EQ(text::FromUtf8("\xEF\xBD\x9E"), "\x81\x60");  // U+FF5E FULLWIDTH TILDE
  EXPECT_EQ(text::FromUtf8("\xE2\x84\xA1"), "\x87\x84");  // U+2121 TELEPHONE SIGN
}

TEST(Text, BadInputIsReplacedNotDropped) {
  bool lossless = true;
  EXPECT_EQ(text::FromUtf8("a\xF0\x9F\x98\x80" "b", &lossless), "a?b");  // emoji is not in CP932
  EXPECT_FALSE(lossless);
  EXPECT_EQ(text::ToUtf8("a\x81"), "a\xEF\xBF\xBD");       // truncated double-byte character
  EXPECT_EQ(text::ToUtf8("\xA0z"), "\xEF\xBF\xBDz");       // byte not used by CP932
  EXPECT_EQ(text::ToUtf8(""), "");
}

TEST(Text, LeadBytesAndCharacterSafeCuts) {
  EXPECT_TRUE(text::IsLeadByte(0x81));
  EXPECT_TRUE(text::IsLeadByte(0x9F));
  EXPECT_TRUE(text::IsLeadByte(0xE0));
  EXPECT_TRUE(text::IsLeadByte(0xFC));
  EXPECT_FALSE(text::IsLeadByte(0x80));
  EXPECT_FALSE(text::IsLeadByte(0xA1));  // half-width katakana
  EXPECT_FALSE(text::IsLeadByte(0xDF));
  EXPECT_FALSE(text::IsLeadByte('A'));

  std::string s = std::string("A") + "地図"_sj;  // 1 + 2 + 2 bytes
  struct Case { size_t max, expect; } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
  for (auto c : cases) EXPECT_EQ(text::SafeCutLength(s, c.max), c.expect) << c.max;

  char field[5];
  text::CopyToField(field, sizeof field, s);
  EXPECT_STREQ(field, (std::string("A") + "地"_sj).c_str());  // 4 bytes fit, the next char does not
  EXPECT_EQ(text::CharCount(s), 3u);
  EXPECT_EQ(text::CharCount("ｶﾞｯｺｳ"_sj), 5u);
}

TEST(Text, CaseFoldingNeverTouchesTrailBytes) {
  EXPECT_TRUE(text::EqualsNoCase("Symbol.ini", "SYMBOL.INI"));
  EXPECT_FALSE(text::EqualsNoCase("abc", "abd"));
  // "ア" is 0x83 0x41 and "チ" is 0x83 0x60: folding 'A'/'a' in the trail
  // byte position would wrongly match 0x83 0x61 ("ヂ").
  EXPECT_FALSE(text::EqualsNoCase("\x83\x41", "\x83\x61"));
  EXPECT_EQ(text::ToUpperAscii("a\x83\x61z"), "A\x83\x61Z");
}

TEST(Text, FindCharsMatchesAtCharacterStartsOnly) {
  // "ア" is 0x83 0x41: its trail byte is an ASCII "A".
  EXPECT_EQ(text::FindChars("\x83\x41", "A"), std::string_view::npos);
  EXPECT_EQ(text::FindChars("\x83\x41" "A", "A"), 2u);
  EXPECT_EQ(text::FindChars("x\x83\x41y", "\x83\x41"), 1u);
  EXPECT_EQ(text::FindChars("abc", ""), 0u);
  EXPECT_EQ(text::FindChars("ab", "abc"), std::string_view::npos);
}
