/*
 * Converts CP932 text by walking it character by character and replacing whatever matches an entry
 * of a source row with the entry at the same position in the target row. Convert does the work for
 * both public conversions: it decodes the mode into rows, picks the tables that apply and writes
 * through Output, which stops the walk when the buffer is full. ConvertKana reports the number of
 * replacements, while HalfKanaToFullKana compares the source characters replaced with the length
 * of the text.
 */
#include "app/common/kana.h"

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// Every table has three rows whose entries correspond by position:
// hiragana, full-width katakana, half-width katakana.
constexpr std::size_t kVoicedCount = 26;
// The counts must equal the number of entries in each row. A shorter row would be padded with
// empty views, and an empty source entry matches at every position without moving the walk
// forward, so Convert would never end.
constexpr std::size_t kPlainCount = 74;
constexpr std::size_t kSmallCount = 9;

// Voiced and semi-voiced kana; the half-width form is a pair of characters.
// The hiragana row carries the katakana "ヴ", which has no hiragana form.
constexpr std::string_view kVoiced[3][kVoicedCount] = {
    {  // hiragana
        "が"_sjv, "ぎ"_sjv, "ぐ"_sjv, "げ"_sjv, "ご"_sjv, "ざ"_sjv, "じ"_sjv, "ず"_sjv, "ぜ"_sjv, "ぞ"_sjv,
        "だ"_sjv, "ぢ"_sjv, "づ"_sjv, "で"_sjv, "ど"_sjv, "ば"_sjv, "び"_sjv, "ぶ"_sjv, "べ"_sjv, "ぼ"_sjv,
        "ぱ"_sjv, "ぴ"_sjv, "ぷ"_sjv, "ぺ"_sjv, "ぽ"_sjv, "ヴ"_sjv,
    },
    {  // full-width katakana
        "ガ"_sjv, "ギ"_sjv, "グ"_sjv, "ゲ"_sjv, "ゴ"_sjv, "ザ"_sjv, "ジ"_sjv, "ズ"_sjv, "ゼ"_sjv, "ゾ"_sjv,
        "ダ"_sjv, "ヂ"_sjv, "ヅ"_sjv, "デ"_sjv, "ド"_sjv, "バ"_sjv, "ビ"_sjv, "ブ"_sjv, "ベ"_sjv, "ボ"_sjv,
        "パ"_sjv, "ピ"_sjv, "プ"_sjv, "ペ"_sjv, "ポ"_sjv, "ヴ"_sjv,
    },
    {  // half-width katakana
        "ｶﾞ"_sjv, "ｷﾞ"_sjv, "ｸﾞ"_sjv, "ｹﾞ"_sjv, "ｺﾞ"_sjv, "ｻﾞ"_sjv, "ｼﾞ"_sjv, "ｽﾞ"_sjv, "ｾﾞ"_sjv, "ｿﾞ"_sjv,
        "ﾀﾞ"_sjv, "ﾁﾞ"_sjv, "ﾂﾞ"_sjv, "ﾃﾞ"_sjv, "ﾄﾞ"_sjv, "ﾊﾞ"_sjv, "ﾋﾞ"_sjv, "ﾌﾞ"_sjv, "ﾍﾞ"_sjv, "ﾎﾞ"_sjv,
        "ﾊﾟ"_sjv, "ﾋﾟ"_sjv, "ﾌﾟ"_sjv, "ﾍﾟ"_sjv, "ﾎﾟ"_sjv, "ｳﾞ"_sjv,
    },
};
// Plain kana and symbols; "ゐ" and "ゑ" have no half-width form of their
// own and are written as "ｲ" and "ｴ".
constexpr std::string_view kPlain[3][kPlainCount] = {
    {  // hiragana
        "あ"_sjv, "い"_sjv, "う"_sjv, "え"_sjv, "お"_sjv, "か"_sjv, "き"_sjv, "く"_sjv, "け"_sjv, "こ"_sjv,
        "さ"_sjv, "し"_sjv, "す"_sjv, "せ"_sjv, "そ"_sjv, "た"_sjv, "ち"_sjv, "つ"_sjv, "て"_sjv, "と"_sjv,
        "な"_sjv, "に"_sjv, "ぬ"_sjv, "ね"_sjv, "の"_sjv, "は"_sjv, "ひ"_sjv, "ふ"_sjv, "へ"_sjv, "ほ"_sjv,
        "ま"_sjv, "み"_sjv, "む"_sjv, "め"_sjv, "も"_sjv, "や"_sjv, "ゆ"_sjv, "よ"_sjv, "ら"_sjv, "り"_sjv,
        "る"_sjv, "れ"_sjv, "ろ"_sjv, "わ"_sjv, "ゐ"_sjv, "ゑ"_sjv, "を"_sjv, "ん"_sjv, "ー"_sjv, "・"_sjv,
        "、"_sjv, "。"_sjv, "／"_sjv, "（"_sjv, "）"_sjv, "！"_sjv, "”"_sjv, "＃"_sjv, "＄"_sjv, "％"_sjv,
        "＆"_sjv, "’"_sjv, "＊"_sjv, "＋"_sjv, "，"_sjv, "－"_sjv, "．"_sjv, "："_sjv, "；"_sjv, "＜"_sjv,
        "＝"_sjv, "＞"_sjv, "？"_sjv, "＠"_sjv,
    },
    {  // full-width katakana
        "ア"_sjv, "イ"_sjv, "ウ"_sjv, "エ"_sjv, "オ"_sjv, "カ"_sjv, "キ"_sjv, "ク"_sjv, "ケ"_sjv, "コ"_sjv,
        "サ"_sjv, "シ"_sjv, "ス"_sjv, "セ"_sjv, "ソ"_sjv, "タ"_sjv, "チ"_sjv, "ツ"_sjv, "テ"_sjv, "ト"_sjv,
        "ナ"_sjv, "ニ"_sjv, "ヌ"_sjv, "ネ"_sjv, "ノ"_sjv, "ハ"_sjv, "ヒ"_sjv, "フ"_sjv, "ヘ"_sjv, "ホ"_sjv,
        "マ"_sjv, "ミ"_sjv, "ム"_sjv, "メ"_sjv, "モ"_sjv, "ヤ"_sjv, "ユ"_sjv, "ヨ"_sjv, "ラ"_sjv, "リ"_sjv,
        "ル"_sjv, "レ"_sjv, "ロ"_sjv, "ワ"_sjv, "ヰ"_sjv, "ヱ"_sjv, "ヲ"_sjv, "ン"_sjv, "ー"_sjv, "・"_sjv,
        "、"_sjv, "。"_sjv, "／"_sjv, "（"_sjv, "）"_sjv, "！"_sjv, "”"_sjv, "＃"_sjv, "＄"_sjv, "％"_sjv,
        "＆"_sjv, "’"_sjv, "＊"_sjv, "＋"_sjv, "，"_sjv, "－"_sjv, "．"_sjv, "："_sjv, "；"_sjv, "＜"_sjv,
        "＝"_sjv, "＞"_sjv, "？"_sjv, "＠"_sjv,
    },
    {  // half-width katakana
        "ｱ"_sjv, "ｲ"_sjv, "ｳ"_sjv, "ｴ"_sjv, "ｵ"_sjv, "ｶ"_sjv, "ｷ"_sjv, "ｸ"_sjv, "ｹ"_sjv, "ｺ"_sjv,
        "ｻ"_sjv, "ｼ"_sjv, "ｽ"_sjv, "ｾ"_sjv, "ｿ"_sjv, "ﾀ"_sjv, "ﾁ"_sjv, "ﾂ"_sjv, "ﾃ"_sjv, "ﾄ"_sjv,
        "ﾅ"_sjv, "ﾆ"_sjv, "ﾇ"_sjv, "ﾈ"_sjv, "ﾉ"_sjv, "ﾊ"_sjv, "ﾋ"_sjv, "ﾌ"_sjv, "ﾍ"_sjv, "ﾎ"_sjv,
        "ﾏ"_sjv, "ﾐ"_sjv, "ﾑ"_sjv, "ﾒ"_sjv, "ﾓ"_sjv, "ﾔ"_sjv, "ﾕ"_sjv, "ﾖ"_sjv, "ﾗ"_sjv, "ﾘ"_sjv,
        "ﾙ"_sjv, "ﾚ"_sjv, "ﾛ"_sjv, "ﾜ"_sjv, "ｲ"_sjv, "ｴ"_sjv, "ｦ"_sjv, "ﾝ"_sjv, "ｰ"_sjv, "･"_sjv,
        "､"_sjv, "｡"_sjv, "/"_sjv, "("_sjv, ")"_sjv, "!"_sjv, "\""_sjv, "#"_sjv, "$"_sjv, "%"_sjv,
        "&"_sjv, "'"_sjv, "*"_sjv, "+"_sjv, ","_sjv, "-"_sjv, "."_sjv, ":"_sjv, ";"_sjv, "<"_sjv,
        "="_sjv, ">"_sjv, "?"_sjv, "@"_sjv,
    },
};
// Small kana and, below, their normal-size counterparts.
constexpr std::string_view kSmall[3][kSmallCount] = {
    {  // hiragana
        "ぁ"_sjv, "ぃ"_sjv, "ぅ"_sjv, "ぇ"_sjv, "ぉ"_sjv, "ゃ"_sjv, "ゅ"_sjv, "ょ"_sjv, "っ"_sjv,
    },
    {  // full-width katakana
        "ァ"_sjv, "ィ"_sjv, "ゥ"_sjv, "ェ"_sjv, "ォ"_sjv, "ャ"_sjv, "ュ"_sjv, "ョ"_sjv, "ッ"_sjv,
    },
    {  // half-width katakana
        "ｧ"_sjv, "ｨ"_sjv, "ｩ"_sjv, "ｪ"_sjv, "ｫ"_sjv, "ｬ"_sjv, "ｭ"_sjv, "ｮ"_sjv, "ｯ"_sjv,
    },
};
// Same order as kSmall, since Convert takes the source from kSmall and the replacement from here
// by one index: "ｯ" at position 8 becomes "ツ" in the full-width row.
constexpr std::string_view kSmallNormal[3][kSmallCount] = {
    {  // hiragana
        "あ"_sjv, "い"_sjv, "う"_sjv, "え"_sjv, "お"_sjv, "や"_sjv, "ゆ"_sjv, "よ"_sjv, "つ"_sjv,
    },
    {  // full-width katakana
        "ア"_sjv, "イ"_sjv, "ウ"_sjv, "エ"_sjv, "オ"_sjv, "ヤ"_sjv, "ユ"_sjv, "ヨ"_sjv, "ツ"_sjv,
    },
    {  // half-width katakana
        "ｱ"_sjv, "ｲ"_sjv, "ｳ"_sjv, "ｴ"_sjv, "ｵ"_sjv, "ﾔ"_sjv, "ﾕ"_sjv, "ﾖ"_sjv, "ﾂ"_sjv,
    },
};

constexpr int kHiraganaRow = 0;
constexpr int kFullWidthRow = 1;
constexpr int kHalfWidthRow = 2;

// Maps a four-bit kind from the mode to a table row. The numbering differs from the row order:
// kind 2 is row 2, but full-width katakana, row 1, is what 0, 3 and all higher kinds give.
int RowOfKind(unsigned int kind) {
  if (kind == 1) return kHiraganaRow;
  if (kind == 2) return kHalfWidthRow;
  return kFullWidthRow;
}

// One table as used by a conversion: what to look for and what replaces it.
struct Table {
  const std::string_view* from;
  const std::string_view* to;
  std::size_t size;
};

// The NUL-terminated output buffer; refuses a piece that would not fit.
class Output {
 public:
  // Needs a size of at least 1, as it writes the terminator at once; Convert returns before
  // building an Output for a null or empty buffer.
  Output(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }
  bool Append(std::string_view piece) {
    // The extra 1 keeps room for the terminator. With size 4 and 2 bytes written, a two-byte piece
    // needs 2 + 2 + 1 = 5 and is refused whole, so the buffer stays terminated and no character is
    // split.
    if (length_ + piece.size() + 1 > size_) return false;
    for (char c : piece) buffer_[length_++] = c;
    buffer_[length_] = '\0';
    return true;
  }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// The two counts differ for half-width voiced pairs: "ｶﾞ" turned into "ガ" is one conversion but
// two converted characters.
struct ConvertResult {
  int conversions = 0;       // table entries written
  int convertedChars = 0;    // source characters those entries replaced
};

// At each position the first matching table entry wins; text without a match is copied one whole
// character at a time. A null or zero-sized output gives zero counts and nothing is written.
ConvertResult Convert(unsigned int mode, std::string_view source, char* output, std::size_t outputSize) {
  ConvertResult result;
  if (output == nullptr || outputSize == 0) return result;
  // For mode 0x210 the source kind is 2 (half-width), the result kind is 0 (full-width) and bit
  // 0x10 asks for normal-size kana.
  const int from = RowOfKind((mode >> 8) & 0xF);
  const int to = RowOfKind(mode & 0xF);
  const bool smallToNormal = (mode & 0x10) != 0;

  // A table takes part only when it changes something: its source row and
  // its target row differ.
  Table tables[3];
  int tableCount = 0;
  if (from != to) {
    // The voiced table must come before the plain one. In half-width text "ｶﾞ" begins with "ｶ", so
    // a plain search first would give "カ" and leave the mark "ﾞ" behind as a character of its own.
    tables[tableCount++] = {kVoiced[from], kVoiced[to], kVoicedCount};
    tables[tableCount++] = {kPlain[from], kPlain[to], kPlainCount};
  }
  // With equal rows and bit 0x10 set this is the sole table, so small kana are enlarged within
  // their own kind and the rest is copied.
  if (from != to || smallToNormal)
    tables[tableCount++] = {kSmall[from], smallToNormal ? kSmallNormal[to] : kSmall[to], kSmallCount};

  Output out(output, outputSize);
  std::size_t pos = 0;
  while (pos < source.size()) {
    const std::string_view rest = source.substr(pos);
    const std::string_view* match = nullptr;
    std::string_view replacement;
    for (int t = 0; t < tableCount && match == nullptr; ++t) {
      // The lowest index wins where a source row repeats an entry. Half-width "ｲ" stands at
      // positions 1 and 44 of the plain table, so it becomes "イ" or "い" and not "ヰ" or "ゐ".
      for (std::size_t i = 0; i < tables[t].size; ++i) {
        if (rest.starts_with(tables[t].from[i])) {
          match = &tables[t].from[i];
          replacement = tables[t].to[i];
          break;
        }
      }
    }
    if (match != nullptr) {
      // The walk ends at the first refused piece instead of skipping it, so the output is an
      // unbroken beginning of the converted text. The counters come after the write and so leave
      // out a piece that did not fit.
      if (!out.Append(replacement)) break;
      ++result.conversions;
      result.convertedChars += static_cast<int>(plat::text::CharCount(*match));
      pos += match->size();
    } else {
      // Copying the whole character keeps the next search on a character boundary. The second byte
      // of a double-byte character can have the value of a half-width kana or of "@", and would
      // otherwise be converted by itself.
      const std::size_t length = plat::text::CharLength(source, pos);
      if (!out.Append(source.substr(pos, length))) break;
      pos += length;
    }
  }
  return result;
}

}  // namespace

int ConvertKana(unsigned int mode, std::string_view source, char* output, std::size_t outputSize) {
  return Convert(mode, source, output, outputSize).conversions;
}

int HalfKanaToFullKana(std::string_view text, bool keepSmall, char* output, std::size_t outputSize) {
  // Both modes read half-width and write full-width; 0x210 adds the bit that enlarges small kana.
  const ConvertResult result = Convert(keepSmall ? 0x200 : 0x210, text, output, outputSize);
  // This test comes first so that an empty text, with 0 of 0 characters converted, gives 0 and not
  // -1. "ｶﾞA" has two of three characters converted and gives 1. Text cut off by a small buffer
  // cannot give 0, because its tail was not counted.
  if (result.convertedChars == GetCharCount(text)) return 0;
  if (result.conversions == 0) return -1;
  return 1;
}

int GetCharCount(std::string_view text) { return static_cast<int>(plat::text::CharCount(text)); }
