/*
 * Reads the route display settings into a CContentsInfo and answers lookups on the resulting
 * tables. Load runs the section readers in a fixed order and stops at the first one that fails, so
 * the sections after it keep what they held before. The row readers cut each value with
 * SplitFields, build a local table and move it into the member only when all rows are good; since
 * they clear the member at the start, a failed section leaves an empty table. The getters work on
 * these tables, and pointers they return last until the next Load.
 */
#include "app/common/contents_info.h"

#include "app/common/ini_values.h"
#include "platform/ini/ini.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr std::uint32_t kRowBuffer = 255;  // ScaleInfo and ColorInfo rows
// More size rows than this are refused like rows that do not fit in memory.
constexpr int kMaxSizeRows = 1000;

// Splits a value into count fields at ",". A field that holds a double
// quote before its comma is the text between that quote and the next one,
// and the next field begins after the comma that follows. The last field
// is the whole rest of the value.
std::vector<std::string> SplitFields(std::string_view value, std::size_t count) {
  // For a count of 1 or more the result has exactly count fields, padded with empty ones, so
  // callers can index it without checking. Byte searches are enough here, because the second byte
  // of a CP932 character is never a comma or a quote.
  std::vector<std::string> fields;
  std::size_t pos = 0;
  bool ended = false;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (ended) {
      fields.emplace_back();
      continue;
    }
    const std::string_view rest = value.substr(pos);
    const std::size_t comma = rest.find(',');
    const std::size_t quote = rest.find('"');
    std::size_t next = std::string_view::npos;  // offset in rest where the next field begins
    // For the rest "A,B",3 the quote is at 0 and the comma at 2, so the quoted branch takes A,B
    // and goes on at the 3. When there is no comma at all, npos is the largest value and the test
    // still holds.
    if (quote != std::string_view::npos && quote < comma) {
      const std::size_t close = rest.find('"', quote + 1);
      // An unclosed quote takes everything up to the end of the value, and the remaining fields
      // are then empty.
      fields.emplace_back(rest.substr(quote + 1, close == std::string_view::npos ? close : close - quote - 1));
      const std::size_t after = close == std::string_view::npos ? close : rest.find(',', close + 1);
      if (after != std::string_view::npos) next = after + 1;
    } else {
      fields.emplace_back(rest.substr(0, comma));
      if (comma != std::string_view::npos) next = comma + 1;
    }
    if (next == std::string_view::npos) ended = true; else pos += next;
  }
  fields.emplace_back(ended ? std::string() : std::string(value.substr(pos)));
  return fields;
}

// "R/G/B", each number at most nine characters (a missing one is 0), each
// cut to its low 8 bits.
std::uint32_t ParseColor(std::string_view text) {
  std::uint32_t color = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t slash = text.find('/');
    const std::string_view number = text.substr(0, slash);
    // The first number lands in the low byte: "255/128/0" gives 255 + 128 * 256 = 0x80FF. Nine
    // digits stay below the limit of a 32-bit int, and 300 is cut to 44.
    color |= (static_cast<std::uint32_t>(ParseDecimal(number.substr(0, 9))) & 0xFF) << (8 * part);
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return color;
}

}  // namespace

bool CContentsInfo::Load(std::string_view path) {
  messages_.clear();
  if (!ReadScaleRows(path)) return false;
  widthMin_ = ReadIniInt("ROUTEMAPSIZE", "WIDTH_MIN", path, 0);
  widthMax_ = ReadIniInt("ROUTEMAPSIZE", "WIDTH_MAX", path, 0);
  heightMin_ = ReadIniInt("ROUTEMAPSIZE", "HEIGHT_MIN", path, 0);
  heightMax_ = ReadIniInt("ROUTEMAPSIZE", "HEIGHT_MAX", path, 0);
  // Zero is also the default for a missing key, so a bound written as 0 is refused just like an
  // absent one.
  if (widthMin_ == 0 || widthMax_ == 0 || heightMin_ == 0 || heightMax_ == 0) return false;
  if (!ReadColorRows(path)) return false;
  // Testing the text, not the number, lets a written 0 count while an absent key keeps the
  // member's present value. On a repeated Load that is the value read before, not the initial
  // default.
  if (std::string v = ReadIniText("PROUTE_SEARCH", "SearchProuteLimit", path); !v.empty())
    searchProuteLimit = ParseDecimal(v);
  ReadRouteColors(path);
  if (std::string v = ReadIniText("SIMULATION", "CrossDistance", path); !v.empty()) crossDistance = ParseDecimal(v);
  if (std::string v = ReadIniText("SIMULATION", "JCTDistance", path); !v.empty()) jctDistance = ParseDecimal(v);
  if (std::string v = ReadIniText("VICS", "CacheSize", path); !v.empty()) vicsCacheSize = ParseDecimal(v);
  if (std::string v = ReadIniText("VICS", "ResultOffsetX", path); !v.empty()) resultOffsetX = ParseDecimal(v);
  if (std::string v = ReadIniText("VICS", "ResultOffsetY", path); !v.empty()) resultOffsetY = ParseDecimal(v);
  return ReadSizeRows(path);
}

bool CContentsInfo::ReadScaleRows(std::string_view path) {
  scales_.clear();
  const int count = ReadIniInt("ROUTEMAPSCALE", "ScaleNum", path, 0);
  std::vector<tagSROUTEMAPSCALE> rows;
  // Going down from the last row exposes a wrong count at once: with ScaleNum=5 and four rows,
  // ScaleInfo5 is empty and the load fails before any row is built.
  for (int k = count; k >= 1; --k) {
    const std::string key = "ScaleInfo" + std::to_string(k);
    const std::string value = ReadIniText("ROUTEMAPSCALE", key.c_str(), path, kRowBuffer);
    if (value.empty()) {
      messages_.emplace_back("縮尺情報の個数が一致しません"_sj);
      return false;
    }
    const std::vector<std::string> fields = SplitFields(value, 4);
    tagSROUTEMAPSCALE row;
    row.kind = ParseDecimal(fields[0]);
    row.name = fields[1];
    row.sizeFactor = ParseDecimal(fields[2]);
    const std::string_view scales = fields[3];
    const std::size_t slash = scales.find('/');
    bool ok = true;
    // A slash with something behind it marks a table of 16 values; otherwise the field is taken as
    // one value.
    if (slash != std::string_view::npos && slash + 1 < scales.size()) {
      std::size_t start = 0;
      int n = 0;
      for (; n < 16 && start != std::string_view::npos; ++n) {
        const std::size_t end = scales.find('/', start);
        row.scales[n] = ParseDecimal(scales.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? end : end + 1;
      }
      // A table that is too short runs out of text early: "1/2/3" leaves the loop with n at 3 and
      // is refused.
      ok = n == 16;
      row.is16 = 1;
    } else if (scales.empty()) {
      ok = false;
    } else {
      row.scales[0] = ParseDecimal(scales);
    }
    if (!ok) {
      messages_.emplace_back("縮尺テーブルの個数が1or16個ではありません"_sj);
      return false;
    }
    // Inserting at the front undoes the downward order, so ScaleInfo1 ends up at index 0.
    rows.insert(rows.begin(), std::move(row));
  }
  scales_ = std::move(rows);
  return true;
}

bool CContentsInfo::ReadColorRows(std::string_view path) {
  colors_.clear();
  const int count = ReadIniInt("PROUTE_COLOR", "ColorNum", path, 0);
  // Rows are read from the last one down, so a count larger than the rows
  // of the file fails before anything of that size is made.
  std::vector<tagSPROUTECOLOR> rows;
  for (int k = count; k >= 1; --k) {
    const std::string key = "ColorInfo" + std::to_string(k);
    const std::string value = ReadIniText("PROUTE_COLOR", key.c_str(), path, kRowBuffer);
    if (value.empty()) {
      messages_.emplace_back("歩行者用色情報の個数が一致しません"_sj);
      return false;
    }
    const std::vector<std::string> fields = SplitFields(value, 3);
    rows.insert(rows.begin(), {ParseDecimal(fields[0]), ParseDecimal(fields[1]), ParseColor(fields[2])});
  }
  colors_ = std::move(rows);
  return true;
}

void CContentsInfo::ReadRouteColors(std::string_view path) {
  const struct {
    const char* key;
    // A pointer to member lets one loop fill all the colours; a new colour needs only its field
    // and a line in this table.
    std::int32_t CContentsInfo::*member;
  } kColors[] = {
      {"Simulation", &CContentsInfo::crSimPath},
      {"Base", &CContentsInfo::crBase},
      {"BaseToll", &CContentsInfo::crBaseToll},
      {"Parallel1", &CContentsInfo::crParallel1},
      {"ParallelToll1", &CContentsInfo::crParallel1Toll},
      {"Parallel2", &CContentsInfo::crParallel2},
      {"ParallelToll2", &CContentsInfo::crParallel2Toll},
      {"BoxBaseEdge", &CContentsInfo::crBoxBaseEdge},
      {"BoxBaseBack", &CContentsInfo::crBoxBaseBk},
      {"BoxParallelEdge1", &CContentsInfo::crBoxParallel1Edge},
      {"BoxParallelBack1", &CContentsInfo::crBoxParallel1Bk},
      {"BoxParallelEdge2 ", &CContentsInfo::crBoxParallel2Edge},  // the key is written with a trailing blank
      {"BoxParallelBack2", &CContentsInfo::crBoxParallel2Bk},
  };
  for (const auto& entry : kColors) {
    const std::string value = ReadIniText("ROUTECOLOR", entry.key, path);
    // ParseColor fills only the low 24 bits, so a colour read from the file can never be mistaken
    // for -1, "not given".
    if (!value.empty()) this->*entry.member = static_cast<std::int32_t>(ParseColor(value));
  }
  // Unlike the colours, this is set on each load and returns to 1 when the key is absent.
  bResultBoxTrans = ReadIniInt("ROUTECOLOR", "ResultBoxTrans", path, 1);
}

bool CContentsInfo::ReadSizeRows(std::string_view path) {
  sizes_.clear();
  const int count = ReadIniInt("ROUTEMAPSIZE", "SizeNum", path, 0);
  // An empty size row is not an error here, so a wrong count would not end the loop early as in
  // the other tables; this limit bounds it instead.
  if (count > kMaxSizeRows) return false;
  std::vector<tagSROUTEMAPSIZE> rows;
  for (int k = count; k >= 1; --k) {
    const std::string key = "SizeInfo" + std::to_string(k);
    const std::vector<std::string> fields = SplitFields(ReadIniText("ROUTEMAPSIZE", key.c_str(), path), 3);
    rows.insert(rows.begin(), {fields[0], ParseDecimal(fields[1]), ParseDecimal(fields[2])});
  }
  sizes_ = std::move(rows);
  return true;
}

const tagSROUTEMAPSCALE* CContentsInfo::GetScaleInfo(int index) const {
  return (index >= 0 && index < GetScaleCount()) ? &scales_[index] : nullptr;
}

bool CContentsInfo::GetMapSize(int index, std::string* name, int* width, int* height) const {
  if (index < 0 || index >= GetMapSizeCount()) return false;
  const tagSROUTEMAPSIZE& row = sizes_[index];
  // For a row without a name the caller's text is left untouched, so it should hold a usable value
  // beforehand.
  if (name != nullptr && !row.name.empty()) *name = row.name;
  if (width != nullptr) *width = row.width;
  if (height != nullptr) *height = row.height;
  return true;
}

// Both minimums come before both maximums, which is easy to mix up because all four parameters
// have the same type.
void CContentsInfo::GetMapSizeRange(int* widthMin, int* heightMin, int* widthMax, int* heightMax) const {
  if (widthMin != nullptr) *widthMin = widthMin_;
  if (heightMin != nullptr) *heightMin = heightMin_;
  if (widthMax != nullptr) *widthMax = widthMax_;
  if (heightMax != nullptr) *heightMax = heightMax_;
}

std::uint32_t CContentsInfo::GetPRouteColor(int key1, int key2) const {
  // Rows are tried in file order, so the first of two rows with the same keys wins. The fallback 0
  // is also the value of a black row, and callers cannot tell the two apart.
  for (const tagSPROUTECOLOR& row : colors_)
    if (row.key1 == key1 && row.key2 == key2) return row.color;
  return 0;
}
