// The rules of memos on the map as pure functions: the texts a saved memo
// gets (its comment and its title), the summary line of a memo pop-up, the
// comparison that decides whether a changed memo is saved, where a memo
// pop-up is placed next to its point, and the mode of the favourite-item
// menu for what lies under the cursor.
//
// Texts are CP932; a double-byte character counts as one character and is
// never split. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "app/service/mybox_records.h"
#include "platform/draw/geometry_types.h"

// The genre of memos; the sub-genre and icon a new memo gets by default.
inline constexpr char kMemoGenre[] = "A0400";
inline constexpr char kMemoSubGenre[] = "99";
inline constexpr char kMemoDefaultIcon[] = "1100";

// The first count characters of a text.
std::string LeftByCharacters(std::string_view text, int count);

// What a memo is saved as, from the pop-up's text: trailing blanks removed;
// an empty text in memo mode becomes "新規メモ" (registering) or
// "変更されたメモ" (changing); cut to 400 characters; '<' and '>' removed.
std::string MemoComment(std::string_view text, bool memoMode, bool registering);
// The title of a comment: its first 30 bytes, leading blanks removed, tabs
// as blanks, up to the first line break, at most 10 characters with "..."
// after a cut.
std::string MemoTitle(std::string_view comment);
// The summary of a memo pop-up: the first line of the memo's text, without
// leading blanks.
std::string MemoSummary(std::string_view text);
// Whether two comments are the same when every line break is read as "\n".
bool SameMemoComment(std::string_view a, std::string_view b);

// The screen rectangle of a memo pop-up of the given size for a point, in
// the view's screen rectangle: 15 pixels right of the point and vertically
// centred on it; left of the point when it would reach the right edge (then
// at the left edge + 15 and lowered to the point when that is too far);
// kept 15 pixels below the top and above the bottom.
RECT PlaceMemoPopup(POINT point, int width, int height, const RECT& view);

// What lies under the cursor at a right click, for the item menu.
struct ItemUnderCursor {
  bool import = false;         // an imported point's id was found
  bool editable = false;       // the imported point can be edited
  bool ownIcon = false;        // the imported point has an icon of its own
  bool importUrl = false;      // its details were read and carry a URL
  bool favourite = false;      // a favourite was found
  bool memo = false;           // the favourite is a memo
  bool favouriteUrl = false;   // the store returned its record with a URL
  bool iconText = false;       // a search-result icon lies there
  bool overScaleLimit = false; // the scale denominator is above 600,000
};
// The menu's item mode (0-7), or -1 when no menu opens.
int FavouriteItemMode(const ItemUnderCursor& item);

// A search-result icon's text (tab-separated: longitude, latitude, name,
// address, postal code, phone, the rest) read into a zeroed favourite
// record, each text cut to its field on a character boundary. False, with
// the record zeroed, when the text lacks a whole-number position.
bool ReadIconText(std::string_view text, tagSMYBOXDETAIL* record);
