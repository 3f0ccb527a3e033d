// The rules of an export of chosen favourites and imported points.
#include "app/favorites/imports/export_rules.h"

#include <cstdio>
#include <utility>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_manager.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// The size test comes first because the subtraction would wrap for a tail longer than the text,
// and substr would then throw.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

// The order matters: the marker cut, then the length cut, then the widening, so replaced
// characters do not affect the count of 10. A title that begins with the marker gives an empty
// result, which the caller has to handle.
std::string MakeExportFileTitle(std::string_view title) {
  // The marker is looked for at character starts only.
  const std::string_view marker = "：："_sjv;
  for (std::size_t i = 0; i < title.size(); i += plat::text::CharLength(title, i)) {
    if (title.substr(i).starts_with(marker)) {
      title = title.substr(0, i);
      break;
    }
  }
  // At most 10 characters (a double-byte character counts as one).
  std::size_t end = 0;
  // Counts characters but adds up bytes: twelve double-byte characters stop at end = 20.
  for (int chars = 0; end < title.size() && chars < 10; ++chars) end += plat::text::CharLength(title, end);
  return fav::FullWidthFileChars(title.substr(0, end));
}

std::string WithExportExtension(std::string_view name, std::string_view ext) {
  std::string out(name);
  if (ext == ".poix") {
    // "a.poi" stays as it is under ".poix", while "a.txt" under ".csv" becomes "a.txt.csv".
    if (!EndsWith(name, ".poi") && !EndsWith(name, ".poix")) out += ext;
  } else if (!EndsWith(name, ext)) {
    out += ext;
  }
  return out;
}

EFILETYPE ExportTypeOfName(std::string_view name) {
  // Only the last dot counts, so "a.b.csv" is a CSV file. The comparison is case-sensitive: ".CSV"
  // gives FILETYPE_UNKNOWN.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return FILETYPE_UNKNOWN;
  const std::string_view ext = name.substr(dot);
  static const std::pair<std::string_view, EFILETYPE> kTypes[] = {
      {".txt", FILETYPE_MOBILELINK}, {".csv", FILETYPE_CSV}, {".poix", FILETYPE_POIX},
      {".poi", FILETYPE_POIX},       {".xml", FILETYPE_XML}, {".qpo", FILETYPE_QPO}};
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return FILETYPE_UNKNOWN;
}

// Appends to rows without emptying it. When the manager reports an error, the points gathered up
// to then stay in rows and the code is returned.
long CollectExportPoints(CImportManager& manager, std::vector<tagSIMPORTLISTDATA>* rows) {
  if (rows == nullptr) return stowen::kErrBadArg;
  const int files = manager.GetOrigFileList();
  for (int i = 0; i < files; ++i) {
    char name[260] = {};
    if (long rc = manager.GetOrigFileName(i, name); rc != 0) return rc;
    CImportPointArray points;
    if (long rc = manager.ListFilePoints(name, points); rc != 0) return rc;
    int n = 0;
    points.GetCount(&n);
    for (int j = 0; j < n; ++j) {
      tagSIMPORTLISTDATA e{};
      if (points.GetAt(j, &e) && e.noEdit == 0) rows->push_back(e);
    }
  }
  return 0;
}

ExportOutcome ExportChosen(CImportManager& manager, const ExportChoice& choice) {
  ExportOutcome out;
  manager.ClearExport();
  for (const tagSMYBOXDETAIL* favourite : choice.favourites) {
    // The first failure ends the loop with its code kept in out.code, which also skips the points
    // below.
    if ((out.code = manager.SetExportMyBox(favourite)) != 0) break;
  }
  if (out.code == 0) out.code = manager.SetExportPoints(choice.pointIds.c_str());
  if (out.code != 0) {
    out.selectionFailed = true;
    manager.ClearExport();
    return out;
  }
  // A failure here leaves selectionFailed false, so ExportFailureText speaks of the file and not
  // of the selection.
  out.code = manager.ExportFile(choice.path.c_str(), choice.type, 1, 0);
  manager.ClearExport();
  return out;
}

std::string ExportFailureText(const ExportOutcome& outcome) {
  char code[24];
  // The cast shows a negative code as its two's complement bits; code 26 gives "[1a]". The buffer
  // holds even 16 digits with brackets and terminator (19 bytes).
  std::snprintf(code, sizeof code, "[%lx]", static_cast<unsigned long>(outcome.code));
  return std::string(outcome.selectionFailed ? "エクスポートデータの選択に失敗しました。"_sj
                                              : "エクスポートファイルの作成に失敗しました。"_sj) +
         code;
}
