/*
 * Turns the raw data of a service area into an HTML page. Facility codes become names through a
 * table indexed by the code modulo 1000, and the comma-separated text is split into features,
 * recommendations and souvenirs. The caller gathers these in SaPaValues, and WriteSaPaPage fills
 * the template with them and saves the result.
 */
#include "app/route/route_guide_page.h"


#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

constexpr char kDummy[] = "dummy";

// The position in this list is the facility's index, so an entry inserted or removed in the middle
// renames the ones after it. The dummies hold index 0 and index 39.
std::vector<std::string> BuiltInNames() {
  return {kDummy,
          "ＳＡ"_sj,
          "ＰＡ"_sj,
          "ジャパンエナジー"_sj,
          "ゼネラル石油"_sj,
          "キグナス石油"_sj,
          "コスモ石油"_sj,
          "昭和シェル石油"_sj,
          "モービル石油"_sj,
          "日石三菱"_sj,
          "出光興産"_sj,
          "ＥＳＳＯ石油"_sj,
          "太陽石油"_sj,
          "九州石油"_sj,
          "温泉"_sj,
          "ＦＡＸ"_sj,
          "インフォメーション"_sj,
          "風呂"_sj,
          "コインシャワー"_sj,
          "コインランドリー"_sj,
          "コイン洗車機"_sj,
          "コーヒー"_sj,
          "ドラッグ"_sj,
          "ハイウェイ情報ターミナル"_sj,
          "宿泊施設"_sj,
          "郵便ポスト"_sj,
          "レストラン"_sj,
          "休憩所"_sj,
          "軽食"_sj,
          "身障者用トイレ"_sj,
          "ベビーベッド、授乳室"_sj,
          "宝くじ"_sj,
          "名産"_sj,
          "キャッシュコーナー"_sj,
          "トイレ"_sj,
          "公衆電話"_sj,
          "銀行"_sj,
          "郵便局"_sj,
          "カーエネクス"_sj,
          kDummy};
}


// A code of digits only, blanks around it allowed (no sign); very long
// ones are kept by their last digits, which give the same index.
bool NonNegativeCode(std::string_view text, long* code) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Cutting to six digits keeps value from overflowing and leaves the last three digits, the
    // index, intact: 1234567 becomes 234567, and both give 567.
    value = (value * 10 + (c - '0')) % 1000000;
  }
  *code = value;
  return true;
}

}  // namespace

CServiceCodeTable::CServiceCodeTable() : names_(BuiltInNames()) {}

bool CServiceCodeTable::Load(const std::string& path) {
  std::string data;
  if (!plat::fs::ReadFile(path, data)) return false;
  std::vector<std::pair<long, std::string>> entries;
  long largest = 0;
  for (std::string_view line : NonEmptyLines(data)) {
    if (line.front() == '/' || line.front() == ';') continue;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    long code = 0;
    if (!NonNegativeCode(line.substr(0, comma), &code)) continue;
    // The index is at most 999, which bounds the table at 1000 names however large the codes in
    // the file are.
    const long index = code % 1000;
    entries.emplace_back(index, std::string(line.substr(comma + 1)));
    if (index > largest) largest = index;
  }
  // The table is sized only now, when the largest index is known; gaps stay "dummy". A readable
  // file without a usable line still replaces the table, by a single dummy.
  std::vector<std::string> names(static_cast<std::size_t>(largest) + 1, kDummy);
  // Entries are applied in file order, so the last line of an index wins.
  for (auto& [index, name] : entries) names[static_cast<std::size_t>(index)] = std::move(name);
  names_ = std::move(names);
  return true;
}

std::string CServiceCodeTable::Facilities(const std::vector<std::int32_t>& codes) const {
  std::string out;
  for (std::int32_t code : codes) {
    // Codes 1001, 0 and 1002 give "ＳＡ、ＰＡ". A negative code leaves a remainder of 0 or less and is
    // skipped by the same test as index 0.
    const std::int32_t index = code % 1000;
    if (index < 1 || static_cast<std::size_t>(index) >= names_.size() || names_[static_cast<std::size_t>(index)] == kDummy)
      continue;
    if (!out.empty()) out += "、"_sj;
    out += names_[static_cast<std::size_t>(index)];
  }
  return out;
}

void SplitSaPaText(std::string_view text, SaPaValues& values) {
  std::size_t start = 0;
  while (start <= text.size()) {
    // A byte search is enough in CP932, as the second byte of a double-byte character is never a
    // comma.
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    // The second character is dropped unread: "10abc" sets the features to "abc", while "1" alone
    // sets them to an empty text.
    const std::string rest(item.size() > 2 ? item.substr(2) : std::string_view());
    if (!item.empty()) {
      if (item[0] == '1') values.features = rest;
      if (item[0] == '2') values.recommendations = rest;
      if (item[0] == '3') values.souvenirs = rest;
    }
    start = end + 1;
  }
}

std::string FillSaPaTemplate(std::string_view tpl, const SaPaValues& values) {
  const std::pair<std::string_view, const std::string*> parts[] = {{"$$TOKUCHOU$$", &values.features},
                                                                   {"$$OSUSUME$$", &values.recommendations},
                                                                   {"$$OMIYAGE$$", &values.souvenirs},
                                                                   {"$$SERVICE$$", &values.facilities}};
  // Tells FillHtmlTemplate whether the line received a value. The title counts even when empty;
  // the other placeholders count only with a text, so a row whose value is empty can be dropped.
  const auto fill = [&](std::string& line) {
    bool filled = false;
    if (line.find("$$TITLE$$") != std::string::npos) {
      ReplaceAll(line, "$$TITLE$$", HtmlEscape(values.title));
      filled = true;
    }
    for (const auto& [name, value] : parts) {
      if (value->empty() || line.find(name) == std::string::npos) continue;
      ReplaceAll(line, name, HtmlText(*value));
      filled = true;
    }
    return filled;
  };
  return FillHtmlTemplate(tpl, fill, NestedRow::Keep);
}

bool WriteSaPaPage(const std::string& templatePath, const std::string& pagePath, const SaPaValues& values) {
  std::string tpl;
  if (!plat::fs::ReadFile(templatePath, tpl) || tpl.empty()) return false;
  const std::string page = FillSaPaTemplate(tpl, values);
  if (plat::fs::WriteFileAtomic(pagePath, page, 0600)) return true;
  // Keeps the page of an earlier service area from remaining after a failed write.
  plat::fs::RemoveFile(pagePath);
  return false;
}
