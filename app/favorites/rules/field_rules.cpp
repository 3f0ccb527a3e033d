/*
 * Applies the text rules of a favourite's fields and fills the favourite and imported-point
 * records. The Field enum ties it together: it indexes the rule table, the width tables and
 * FieldTexts, and selects record members through FieldOf and PointField. For favourites,
 * CheckLengths cleans the texts and fills a detail record, from which FillAddRecord and
 * FillUpdateRecord then copy. Imported points take their texts directly from FieldTexts through
 * CopyPoint. The functions keep no state between calls.
 */
#include "app/favorites/rules/field_rules.h"

#include <cstdlib>
#include <cstring>

#include "app/favorites/rules/favorite_text.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace fav {

namespace {

// Rows must stay in the order of enum Field, because RuleOf uses the field as the index. In each
// row the byte width is twice the character limit, so a text of only double-byte characters at the
// limit still fits: 100 characters need 200 bytes.
const FieldRule kRules[kFieldCount] = {
    {1073, "タイトル"_sj, 100, "タイトル"_sj, "title", 200},
    {1083, "コメント"_sj, 500, "コメント"_sj, "cmt", 1000},
    {1351, "郵便番号"_sj, 10, "郵便番号"_sj, "postno", 20},
    {1350, "電話番号"_sj, 60, "電話番号"_sj, "tel", 120},
    {1348, "住所"_sj, 50, "住所"_sj, "adr", 100},
    {1402, "ＵＲＬ"_sj, 512, "ＵＲＬ"_sj, "url", 1024},
    {1274, "営業時間"_sj, 100, "営業時間"_sj, "ptm", 200},
    {1358, "定休日"_sj, 30, "定休日"_sj, "cl", 60},
    {1405, "駐車場"_sj, 30, "駐車場"_sj, "pkg", 60},
    {1406, "アクセス"_sj, 60, "アクセス"_sj, "acs", 120},
    {1445, "顧客名"_sj, 60, "顧客"_sj, "cstm", 120},
    {1360, "予算"_sj, 30, "予算"_sj, "price", 60},
    {1408, "席数"_sj, 30, "座席数"_sj, "snum", 60},
};

constexpr unsigned Bit(int field) { return 1u << field; }
constexpr unsigned kCommon = Bit(kPostNo) | Bit(kTel) | Bit(kAddress) | Bit(kUrl) | Bit(kHours) | Bit(kClosed) |
                             Bit(kParking) | Bit(kAccess);
constexpr unsigned kAlways = Bit(kTitle) | Bit(kComment);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Moves a text rather than copying it: the source is cleared, so the same words cannot be added
// again by a later genre change. The blank is added even when the comment is empty.
void AppendWithBlank(std::string& comment, std::string& moved) {
  if (moved.empty()) return;
  comment += ' ';
  comment += moved;
  moved.clear();
}

// The text fields of the favourite records by field (all three records
// name them alike).
template <typename Record>
char* FieldOf(Record& r, int field) {
  switch (field) {
    case kTitle: return r.title;
    case kComment: return r.cmt;
    case kPostNo: return r.postno;
    case kTel: return r.tel;
    case kAddress: return r.adr;
    case kUrl: return r.url;
    case kHours: return r.ptm;
    case kClosed: return r.cl;
    case kParking: return r.pkg;
    case kAccess: return r.acs;
    case kCustomer: return r.cstm;
    case kBudget: return r.price;
    case kSeats: return r.snum;
    default: return nullptr;
  }
}

std::string_view DetailText(const tagSMYBOXDETAIL& d, int field) {
  // FieldOf takes a non-const record; the cast only lets it be shared for reading, and nothing is
  // written through the pointer.
  const char* p = FieldOf(const_cast<tagSMYBOXDETAIL&>(d), field);
  // The scan stops after the field's width plus one byte, so it does not depend on finding a
  // terminator.
  return std::string_view(p, ::strnlen(p, static_cast<std::size_t>(RuleOf(field).bytes) + 1));
}

template <typename Record>
void CopyTexts(const tagSMYBOXDETAIL& detail, std::string_view title, const Placement& place, Record& out) {
  CopyTextBytes(out.gnrcd, sizeof out.gnrcd - 1, place.gnrcd);
  CopyTextBytes(out.subgnr, sizeof out.subgnr - 1, place.subgnr);
  out.lon = place.lon;
  out.lat = place.lat;
  CopyTextBytes(out.fid, sizeof out.fid - 1, place.fid);
  CopyTextBytes(out.title, static_cast<std::size_t>(RuleOf(kTitle).bytes), title);
  // Starts after kTitle because the title comes from the caller's argument, not from the detail
  // record.
  for (int f = kComment; f < kFieldCount; ++f) {
    CopyTextBytes(FieldOf(out, f), static_cast<std::size_t>(RuleOf(f).bytes), DetailText(detail, f));
  }
}

// Byte widths of the imported point's texts, in field order, for the record
// and for the preview.
struct PointWidths {
  std::size_t genre, subGenre;
  std::size_t field[kFieldCount];
};
constexpr PointWidths kRecordWidths = {40, 40, {200, 1000, 20, 120, 100, 1024, 200, 60, 60, 120, 60, 60, 60}};
// Each preview width is half the matching record width.
constexpr PointWidths kPreviewWidths = {20, 20, {100, 500, 10, 60, 50, 512, 100, 30, 30, 60, 30, 30, 30}};

char* PointField(tagSREGPOINTDATA& r, int field) {
  switch (field) {
    case kTitle: return r.name;
    case kComment: return r.comment;
    case kPostNo: return r.postalCode;
    case kTel: return r.phone;
    case kAddress: return r.address;
    case kUrl: return r.url;
    case kHours: return r.businessHours;
    case kClosed: return r.holidays;
    case kParking: return r.parking;
    case kAccess: return r.access;
    case kCustomer: return r.customers;
    case kBudget: return r.budget;
    case kSeats: return r.seats;
    default: return nullptr;
  }
}

void CopyPoint(const FieldTexts& texts, const ImportTexts& names, const PointWidths& widths, tagSREGPOINTDATA& rec) {
  // Each field is wider than its cut; the rest of the field is cleared.
  auto put = [](char* field, std::size_t fieldSize, std::size_t width, std::string_view text) {
    std::memset(field, 0, fieldSize);
    CopyTextBytes(field, width, text);
  };
  put(rec.genre, sizeof rec.genre, widths.genre, names.genre);
  put(rec.subGenre, sizeof rec.subGenre, widths.subGenre, names.subGenre);
  for (int f = 0; f < kFieldCount; ++f) {
    // PointField returns a bare pointer, so sizeof cannot give the array size; the record width
    // plus the terminator stands in for it. The preview also clears by the record width, so no
    // tail of a longer earlier text remains behind its shorter cut.
    put(PointField(rec, f), kRecordWidths.field[f] + 1, widths.field[f], texts[static_cast<std::size_t>(f)]);
  }
}

void PlacePoint(std::int32_t lon, std::int32_t lat, std::string_view icon, tagSREGPOINTDATA& rec) {
  rec.lon = lon;
  rec.lat = lat;
  // With no icon chosen the record keeps the iconId it already had. The std::string supplies the
  // terminator atoi needs, which a string_view does not promise.
  if (HasIcon(icon)) rec.iconId = std::atoi(std::string(icon).c_str());
}

}  // namespace

// A field outside the range gets the title's rule instead of reading past the table.
const FieldRule& RuleOf(int field) { return kRules[field >= 0 && field < kFieldCount ? field : 0]; }

unsigned ShownFields(std::string_view genre) {
  if (genre == kGenreMemo) return kAlways;
  if (genre == kGenreShop) return kAlways | kCommon | Bit(kBudget) | Bit(kSeats);
  if (genre == kGenreCustomer) return kAlways | kCommon | Bit(kCustomer);
  if (genre == kGenreBudget) return kAlways | kCommon | Bit(kBudget);
  // Any other genre, including an unknown code, gets the common fields without customer, budget
  // and seats.
  return kAlways | kCommon;
}

bool TitleEditable(std::string_view genre) { return genre != kGenreMemo; }

// Texts are changed in place. Entering the memo genre folds every field into the comment; between
// other genres only the budget, seats and customer texts may move, as the remaining fields are
// common to them all.
bool ChangeGenre(FieldTexts& t, std::string_view oldGenre, std::string_view newGenre) {
  if (oldGenre.empty() || newGenre.empty()) return false;
  if (oldGenre == newGenre) return true;
  auto clearOthers = [&t] {
    for (int f = kPostNo; f < kFieldCount; ++f) t[static_cast<std::size_t>(f)].clear();
  };
  // A memo shows only title and comment, so leaving it drops whatever the other fields hold; title
  // and comment stay as they are.
  if (oldGenre == kGenreMemo) clearOthers();
  if (newGenre == kGenreMemo) {
    std::string all;
    // This order differs from enum Field: address comes before telephone, and customer comes last.
    // The texts are joined with no separator, the old title first.
    for (int f : {kTitle, kComment, kPostNo, kAddress, kTel, kUrl, kHours, kClosed, kParking, kAccess, kBudget, kSeats,
                  kCustomer}) {
      all += t[static_cast<std::size_t>(f)];
    }
    t[kComment] = std::move(all);
    // Clearing starts at kPostNo, so the comment just built survives. The title must be made after
    // the comment, since it is derived from it.
    clearOthers();
    t[kTitle] = MemoTitle(t[kComment]);
    return true;
  }
  if (oldGenre == kGenreShop) {
    // The budget genre also shows the budget, so that text stays in its field; the seats are shown
    // by the shop genre alone and always move.
    if (newGenre != kGenreBudget) AppendWithBlank(t[kComment], t[kBudget]);
    AppendWithBlank(t[kComment], t[kSeats]);
  } else if (oldGenre == kGenreBudget && newGenre != kGenreShop) {
    AppendWithBlank(t[kComment], t[kBudget]);
  } else if (oldGenre == kGenreCustomer) {
    AppendWithBlank(t[kComment], t[kCustomer]);
  }
  return true;
}

// The byte cut comes first, so leading blanks use up part of the 30 bytes. For a tab followed by
// "abcdefghijkl" the tab is dropped, ten characters are kept and the result is "abcdefghij...".
std::string MemoTitle(std::string_view comment) {
  std::string text = CutText(comment, 30);
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.erase(0, start);
  for (char& c : text) {
    if (c == '\t') c = ' ';
  }
  // Cutting at the line break before counting means later lines do not cause the dots: "abc", a
  // break and "def" give plain "abc". A comment that begins with a line break gives an empty
  // title.
  const std::size_t br = text.find_first_of("\r\n");
  if (br != std::string::npos) text.resize(br);
  std::size_t i = 0;
  for (int n = 0; n < 10 && i < text.size(); ++n) i += plat::text::CharLength(text, i);
  const bool more = i < text.size();
  text.resize(i);
  if (more) text += "...";
  return text;
}

std::string RemoveAngles(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = plat::text::CharLength(text, i);
    if (!(n == 1 && (text[i] == '<' || text[i] == '>'))) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

bool HasIcon(std::string_view icon) { return !icon.empty() && icon != "-1"; }

// The first failure decides the result, and the caller's title stays cleaned even then: "<>"
// becomes empty and gives kTitleEmpty. Only single-byte white space counts as blank.
TitleCheck CheckTitle(std::string& title, std::string_view icon) {
  title = RemoveAngles(title);
  if (title.empty()) return kTitleEmpty;
  bool blank = true;
  for (char c : title) blank = blank && IsSpace(c);
  if (blank) return kTitleBlank;
  if (!HasIcon(icon)) return kNoIcon;
  return kTitleOk;
}

std::string TitleCheckMessage(TitleCheck check, bool memo) {
  switch (check) {
    case kTitleEmpty:
      return memo ? "コメントは１文字以上で設定して下さい。"_sj : "タイトルは１文字以上で設定して下さい。"_sj;
    case kTitleBlank:
      return memo ? "半角スペースのみのコメントは扱えません。"_sj : "半角スペースのみのタイトルは扱えません。"_sj;
    case kNoIcon: return "アイコンが設定されていません。"_sj;
    default: return std::string();
  }
}

// All texts are cleaned before the first count, so removed characters do not count toward a limit.
// On failure the detail record already holds the fields before the failing one, while that field
// and later ones keep their old contents.
bool CheckLengths(FieldTexts& texts, tagSMYBOXDETAIL& detail, int* failed) {
  for (std::string& t : texts) t = RemoveAngles(t);
  std::string& comment = texts[kComment];
  while (!comment.empty() && IsSpace(comment.back())) comment.pop_back();
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string& text = texts[static_cast<std::size_t>(f)];
    if (plat::text::CharCount(text) > static_cast<std::size_t>(RuleOf(f).limit)) {
      if (failed != nullptr) *failed = f;
      return false;
    }
    CopyTextBytes(FieldOf(detail, f), static_cast<std::size_t>(RuleOf(f).bytes), text);
  }
  return true;
}

std::string LimitMessage(int field) {
  const FieldRule& rule = RuleOf(field);
  return std::string("【"_sj) + rule.messageName + "】 は 【"_sj + std::to_string(rule.limit) +
         "文字】 までしか指定できません。"_sj;
}

void FillAddRecord(const tagSMYBOXDETAIL& detail, std::string_view title, const Placement& place, tagSMYBOXADD& out) {
  // Clearing the whole record first gives each field its terminator, as the copies stop one byte
  // short of the field's end.
  out = tagSMYBOXADD{};
  CopyTexts(detail, title, place, out);
  CopyTextBytes(out.mkid, sizeof out.mkid - 1, place.mkid);
}

void FillUpdateRecord(const tagSMYBOXDETAIL& detail, std::string_view title, const Placement& place,
                      std::int32_t dtno, std::string_view lstupdt, std::string_view storedIcon, tagSMYBOXUPD& out) {
  out = tagSMYBOXUPD{};
  out.dtno = dtno;
  CopyTextBytes(out.lstupdt, sizeof out.lstupdt - 1, lstupdt);
  CopyTexts(detail, title, place, out);
  // An unchanged icon leaves mkid as zeros from the reset above, so the field is empty rather than
  // repeating the stored number.
  if (place.mkid != storedIcon) CopyTextBytes(out.mkid, sizeof out.mkid - 1, place.mkid);
}

void FillImportRecord(const FieldTexts& texts, const ImportTexts& names, std::int32_t lon, std::int32_t lat,
                      std::string_view icon, bool positionOnly, tagSREGPOINTDATA& rec) {
  // A position-only change leaves the texts already in the record untouched, so the caller must
  // pass a record that holds them.
  if (!positionOnly) CopyPoint(texts, names, kRecordWidths, rec);
  PlacePoint(lon, lat, icon, rec);
}

void FillImportPreview(const FieldTexts& texts, const ImportTexts& names, std::int32_t lon, std::int32_t lat,
                       std::string_view icon, tagSREGPOINTDATA& rec) {
  CopyPoint(texts, names, kPreviewWidths, rec);
  PlacePoint(lon, lat, icon, rec);
}

// Works in two passes: CR LF pairs shrink to LF, then each LF grows to CR LF. Expanding directly
// would turn an existing pair into CR CR LF. A CR without an LF is kept as it is. Working by bytes
// is enough because CP932 trail bytes are never CR or LF.
std::string CommentForEdit(std::string_view stored) {
  std::string lf;
  lf.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    lf += stored[i];
  }
  std::string out;
  out.reserve(lf.size() + lf.size() / 8);
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace fav
