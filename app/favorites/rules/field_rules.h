// The rules of the thirteen text fields of a favourite (or an imported
// point) in the register and edit dialog: which fields a genre offers, the
// character limits and their message, the cleaning of "<" and ">", how the
// texts move into the comment when the genre changes, the memo title made
// from the comment, and the copies into the favourite and imported-point
// records. Pure functions; the dialog calls them on the GUI thread.
//
// Character counts treat a CP932 double-byte character as one character;
// record widths are bytes and every copy is cut on a character boundary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/service/mybox_records.h"
#include "importstore/stowen_records.h"

namespace fav {

// The fields in the order of the length check.
enum Field {
  kTitle, kComment, kPostNo, kTel, kAddress, kUrl, kHours, kClosed, kParking, kAccess, kCustomer, kBudget, kSeats,
  kFieldCount
};

struct FieldRule {
  int editId;               // the field's edit box
  const char* label;        // CP932
  int limit;                // characters
  const char* messageName;  // CP932, as the limit message names the field
  const char* key;          // request key of the favourite records
  int bytes;                // width copied into the favourite records
};
const FieldRule& RuleOf(int field);

using FieldTexts = std::array<std::string, kFieldCount>;

// Genres with a fixed meaning.
inline constexpr std::string_view kGenreShop = "A0100";
inline constexpr std::string_view kGenreCustomer = "A0300";
inline constexpr std::string_view kGenreMemo = "A0400";
inline constexpr std::string_view kGenreBudget = "A0900";
inline constexpr std::string_view kGenreOwnPosition = "A1000";
inline constexpr std::string_view kGenreRoute = "A1100";

// The fields a genre shows, one bit (1 << field) each; title and comment always.
unsigned ShownFields(std::string_view genre);
// The title box is disabled for the memo genre (its title comes from the comment).
bool TitleEditable(std::string_view genre);

// Moves the texts of fields the new genre does not show into the comment.
// False (nothing changes) when either genre is empty; the same genre
// changes nothing.
bool ChangeGenre(FieldTexts& texts, std::string_view oldGenre, std::string_view newGenre);

// The title of a memo: the first ten characters of the first line of the
// comment's first 30 bytes (leading blanks gone, tabs as blanks), with
// "..." when more followed.
std::string MemoTitle(std::string_view comment);

// Removes every "<" and ">" (never the second byte of a double-byte character).
std::string RemoveAngles(std::string_view text);

// The presence check of title and icon before anything is stored. The
// title loses its "<" and ">" first.
enum TitleCheck { kTitleOk, kTitleEmpty, kTitleBlank, kNoIcon };
TitleCheck CheckTitle(std::string& title, std::string_view icon);
// The message of a failed check (CP932); empty for kTitleOk.
std::string TitleCheckMessage(TitleCheck check, bool memo);

// True when the icon text names an icon (neither empty nor "-1").
bool HasIcon(std::string_view icon);

// The length check with the detail filling: removes "<" and ">" from all
// texts and trailing white space from the comment, then checks the fields
// in order, copying each that passes into the detail record. On the first
// field over its limit: false with *failed set to it.
bool CheckLengths(FieldTexts& texts, tagSMYBOXDETAIL& detail, int* failed);
// "【name】 は 【limit文字】 までしか指定できません。" for the field.
std::string LimitMessage(int field);

// Where a favourite goes and what it shows besides its texts.
struct Placement {
  std::string_view gnrcd;   // of the chosen sub-genre entry
  std::string_view subgnr;
  std::int32_t lon = 0;
  std::int32_t lat = 0;
  std::string_view mkid;    // icon number text
  std::string_view fid;     // folder id
};

// The add record of a new favourite, zero-filled first.
void FillAddRecord(const tagSMYBOXDETAIL& detail, std::string_view title, const Placement& place, tagSMYBOXADD& out);
// The update record of an edited favourite: the icon only when it differs
// from the stored one.
void FillUpdateRecord(const tagSMYBOXDETAIL& detail, std::string_view title, const Placement& place,
                      std::int32_t dtno, std::string_view lstupdt, std::string_view storedIcon, tagSMYBOXUPD& out);

// Texts of an imported point besides the thirteen fields.
struct ImportTexts {
  std::string_view genre;
  std::string_view subGenre;
};
// Copies the dialog into a copy of the point's record: the texts (unless
// only the position changes) cut to the record's widths, the position, and
// the icon when one is chosen. No length check, no cleaning.
void FillImportRecord(const FieldTexts& texts, const ImportTexts& names, std::int32_t lon, std::int32_t lat,
                      std::string_view icon, bool positionOnly, tagSREGPOINTDATA& rec);
// The same copy for the detail preview, with the texts cut to the widths
// the preview page shows.
void FillImportPreview(const FieldTexts& texts, const ImportTexts& names, std::int32_t lon, std::int32_t lat,
                       std::string_view icon, tagSREGPOINTDATA& rec);

// A stored comment as the edit box shows it: every line break as CR LF.
std::string CommentForEdit(std::string_view stored);

}  // namespace fav
