/*
 * Prepares the texts of memos and favourites, places their popup and sorts out what lies under the
 * cursor. The functions share no state: each works on its arguments alone. Text is CP932, so cuts
 * are made by whole characters, while blanks and line ends can be looked for by bytes.
 */
#include "app/frame/memo_text.h"

#include <charconv>

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using plat::text::CharLength;

namespace {

constexpr int kCommentCharacters = 400;
// Enough for ten characters of two bytes, with 10 bytes to spare for leading blanks.
constexpr std::size_t kTitleBytes = 30;
constexpr int kTitleCharacters = 10;
constexpr int kPopupGap = 15;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trail bytes of CP932 are never blanks, so blanks can be trimmed bytewise.
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view FirstLine(std::string_view s) { return s.substr(0, s.find_first_of("\r\n")); }

// Turns CR LF and a lone CR into LF: "a\r\nb" and "a\rb" both become "a\nb".
std::string WithNewLines(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// Stops at the end of a shorter text; a count of 0 or less gives an empty string.
std::string LeftByCharacters(std::string_view text, int count) {
  std::size_t at = 0;
  for (int n = 0; n < count && at < text.size(); ++n) at += CharLength(text, at);
  return std::string(text.substr(0, at));
}

// The cut comes before the angle brackets are removed, so 400 characters with 3 brackets leave
// 397.
std::string MemoComment(std::string_view text, bool memoMode, bool registering) {
  std::string trimmed(TrimRight(text));
  if (trimmed.empty() && memoMode) trimmed = registering ? "新規メモ"_sj : "変更されたメモ"_sj;
  const std::string cut = LeftByCharacters(trimmed, kCommentCharacters);
  std::string out;
  for (std::size_t i = 0; i < cut.size();) {
    const std::size_t length = CharLength(cut, i);
    if (length != 1 || (cut[i] != '<' && cut[i] != '>')) out.append(cut, i, length);
    i += length;
  }
  return out;
}

std::string MemoTitle(std::string_view comment) {
  // Blanks at the start count towards the 30 bytes, as they are trimmed only afterwards.
  const std::string_view head = comment.substr(0, plat::text::SafeCutLength(comment, kTitleBytes));
  std::string line(FirstLine(TrimLeft(head)));
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  std::string title = LeftByCharacters(line, kTitleCharacters);
  if (title.size() < line.size()) title += "...";
  return title;
}

std::string MemoSummary(std::string_view text) { return std::string(FirstLine(TrimLeft(text))); }

bool SameMemoComment(std::string_view a, std::string_view b) { return WithNewLines(a) == WithNewLines(b); }

// Puts the popup right of the point, or left of it if there is no room. In an 800 wide view, a
// popup 200 wide at x 700 would need 715 + 200 + 15 = 930, so it goes to 500. If the left is too
// narrow as well, it starts at the view's edge, with its top at the point.
RECT PlaceMemoPopup(POINT point, int width, int height, const RECT& view) {
  int left = point.x + kPopupGap;
  int top = point.y - height / 2;
  if (left + width + kPopupGap >= view.right) {
    left = point.x - width;
    if (left < view.left + kPopupGap) {
      left = view.left + kPopupGap;
      top = point.y;
    }
  }
  if (top < view.top + kPopupGap) top = view.top + kPopupGap;
  // Tested last, so a popup higher than the view keeps its bottom visible and loses its top.
  if (top + height >= view.bottom) top = view.bottom - height;
  return RECT{left, top, left + width, top + height};
}

// An import wins over a favourite. Beyond the scale limit neither counts, and only an icon text
// can still give a mode; -1 means nothing.
int FavouriteItemMode(const ItemUnderCursor& item) {
  if (!item.overScaleLimit && item.import) {
    if (item.editable) return item.importUrl ? 3 : 7;
    return item.ownIcon ? 5 : 4;
  }
  if (!item.overScaleLimit && item.favourite) {
    if (item.memo) return 2;
    return item.favouriteUrl ? 0 : 6;
  }
  return item.iconText ? 1 : -1;
}

bool ReadIconText(std::string_view text, tagSMYBOXDETAIL* record) {
  if (record == nullptr) return false;
  *record = tagSMYBOXDETAIL{};
  std::string_view fields[7];
  std::size_t count = 0;
  while (count < 6) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) break;
    fields[count++] = text.substr(0, tab);
    text.remove_prefix(tab + 1);
  }
  // The seventh field takes the rest, further tabs included. Fields not reached stay empty.
  fields[count++] = text;
  const auto number = [](std::string_view s, std::int32_t* out) {
    // The number must fill the whole field: "12a" and an empty field both fail.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
  };
  std::int32_t lon = 0, lat = 0;
  if (count < 2 || !number(fields[0], &lon) || !number(fields[1], &lat)) return false;
  record->lon = lon;
  record->lat = lat;
  plat::text::CopyToField(record->title, sizeof record->title, fields[2]);
  plat::text::CopyToField(record->adr, sizeof record->adr, fields[3]);
  plat::text::CopyToField(record->postno, sizeof record->postno, fields[4]);
  plat::text::CopyToField(record->tel, sizeof record->tel, fields[5]);
  plat::text::CopyToField(record->cmt, sizeof record->cmt, fields[6]);
  return true;
}
