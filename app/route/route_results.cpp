// The result side of the route search page: the guidance and toll lists
// filled from the route the map control holds, the car and walking list
// layouts, and the export of the searched route.
#include <cstdio>

#include "app/common/format_text.h"
#include "app/common/setting_info.h"
#include "app/common/token_splitter.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/mapif/route_map.h"
#include "app/route/route_export.h"
#include "app/route/route_host.h"
#include "app/route/route_search_page.h"

#include "platform/dialog/file_dialog.h"
#include "exchange/parsora.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// UpdateGuideList stores this text as the title of its placeholder entry and ShowGuideItem
// recognises the entry by it, so both must use the same constant.
const std::string kNoGuidance = "［ 案内情報なし］"_sj;

}  // namespace

// A walking route leaves the toll list untouched; only the guidance list is refilled for it.
void CRouteSearchPage::ShowResults() {
  host_.ShowSummary();
  if (conditions_.mode == route_flags::Mode::Car) UpdateTollList();
  UpdateGuideList();
}

// Mode 1 shows the car lists and mode 2 the walking side; any other value is ignored and the
// current layout stays.
void CRouteSearchPage::SetListMode(int mode) {
  if (mode != 1 && mode != 2) return;
  listMode_ = mode;
  ApplyListVisibility();
}

// In walking mode the pedestrian setting picks what stands in place of the car lists: 1 the note,
// 2 the report list. Another value leaves both as they were. Before the window exists nothing is
// done.
void CRouteSearchPage::ApplyListVisibility() {
  if (Handle() == 0) return;
  const bool car = listMode_ == 1;
  const int pedestrian = settings_.AppIni().Values().pedestrianFlag;
  for (plat::Window* w : {static_cast<plat::Window*>(&guideLabel_), static_cast<plat::Window*>(&guideList_),
                          static_cast<plat::Window*>(&tollLabel_), static_cast<plat::Window*>(&tollList_)}) {
    w->Show(car);
    w->Enable(car);
  }
  if (car) {
    note_.Show(false);
    reportList_.Show(false);
    reportList_.Enable(false);
  } else if (pedestrian == 1) {
    reportList_.Show(false);
    note_.Show(true);
  } else if (pedestrian == 2) {
    reportList_.Show(true);
    note_.Show(false);
  }
}

// The handle tests let this run before the controls are created; the stored items and records are
// dropped either way.
void CRouteSearchPage::ClearGuideItems() {
  // The rows go before the records they point at.
  if (guideList_.Handle() != 0) guideList_.ResetItems();
  if (reportList_.Handle() != 0) reportList_.DeleteAllItems();
  guideItems_.clear();
  guideRecords_.clear();
}

void CRouteSearchPage::ClearLists() {
  ClearGuideItems();
  pointEntry_ = false;
  if (tollList_.Handle() != 0) tollList_.ResetContent();
  tollLines_.clear();
}

// tollLines_ is the master copy and the list box a view of it. UpdateTollList fills the lines even
// without a list box, so calling this once the box exists is enough to show them.
void CRouteSearchPage::FillTollList() {
  if (tollList_.Handle() == 0) return;
  tollList_.ResetContent();
  for (const std::string& line : tollLines_)
    tollList_.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void CRouteSearchPage::UpdateTollList() {
  if (tollList_.Handle() != 0) tollList_.ResetContent();
  tollLines_.clear();
  CRouteMap& map = host_.Map();
  std::string start, end;
  CRouteMap::L toll = 0, distance = 0, count = 0;
  // This first call is made for the count alone. count starts at 0, so a call that leaves it
  // untouched reads as a route without toll sections.
  map.GetRouteTollInfo(0, &start, &end, &toll, &distance, &count);
  if (count == 0) {
    tollLines_.push_back("［ 有料区間なし ］"_sj);
    FillTollList();
    return;
  }
  for (CRouteMap::L i = 0; i < count; ++i) {
    start.clear();
    end.clear();
    toll = distance = 0;
    // The call reports a count each time; it goes into a variable of its own so that the loop's
    // bound cannot change midway.
    CRouteMap::L sections = 0;
    if (map.GetRouteTollInfo(i, &start, &end, &toll, &distance, &sections) == 0) continue;
    // A section without either name is left out even if it has a toll. A toll of 0 with start name
    // X gives the line "  X", and a toll with only an end name gives the amount alone.
    if (start.empty() && end.empty()) continue;
    std::string line;
    if (toll != 0) line = FormatNumberText(static_cast<int>(toll)) + "円"_sj;
    if (!start.empty()) line += "  " + start;
    tollLines_.push_back(line);
  }
  FillTollList();
}

// The record starts zeroed, so fields not set here stay zero. Each text is limited to its field's
// size less one byte.
tagSMYBOXDATA GuideRecord(const RouteGuideItem& item) {
  tagSMYBOXDATA r{};
  r.lat = item.lat;
  r.lon = item.lon;
  // Each field keeps its terminator.
  const auto set = [](auto& field, const std::string& text) { fav::CopyTextBytes(field, sizeof field - 1, text); };
  set(r.gnrcd, item.genre);
  set(r.subgnr, item.subGenre);
  set(r.mkid, item.icon);
  set(r.title, item.title);
  set(r.cmt, item.comment);
  return r;
}

// Index -1 asks the map for the number of guidance points; an answer of -1 leads to the
// placeholder entry below. Each point becomes an item in guideItems_, a record in guideRecords_
// and, where the list exists, a row in the list of the route's mode.
void CRouteSearchPage::UpdateGuideList() {
  ClearGuideItems();
  CRouteMap& map = host_.Map();
  const bool car = conditions_.mode == route_flags::Mode::Car;
  const CRouteMap::L n = map.GetRouteGuideInfo(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Genre 1 is the start and 2 the destination, so via points count from 3: a route with two of
  // them gets "3" and "4".
  int via = 3, other = 0;
  // Each entry keeps its record; the list's row points at it.
  const auto add = [&](RouteGuideItem item, const std::string& text) {
    // Each record is allocated separately because rows keep its address: growing the vector moves
    // the pointers, not the records.
    guideRecords_.push_back(std::make_unique<tagSMYBOXDATA>(GuideRecord(item)));
    const auto data = reinterpret_cast<std::uintptr_t>(guideRecords_.back().get());
    if (car && guideList_.Handle() != 0) {
      const int row = guideList_.AddString(text);
      if (row >= 0) guideList_.SetItemData(row, data);
    } else if (!car && reportList_.Handle() != 0 && !item.comment.empty()) {
      const int row = reportList_.InsertItem(-1, text);
      reportList_.SetItemData(row, static_cast<LPARAM>(data));
      CTokenSplitter splitter;
      const std::string_view columns(item.comment);
      // The comment is split at commas into the row's columns. For "経由地点,A,B" the label is
      // dropped, A goes to column 1 and B to column 2; pieces beyond the last column are ignored.
      std::optional<std::string_view> piece = splitter.SplitToken(columns, ",");
      if (piece) piece = splitter.SplitToken(std::nullopt, ",");  // the label is the first column
      for (int column = 1; piece && column < reportList_.GetColumnCount(); ++column) {
        reportList_.SetItemText(row, column, *piece);
        piece = splitter.SplitToken(std::nullopt, ",");
      }
    }
    // The item is moved away last, since the record and the columns are made from it first.
    guideItems_.push_back(std::move(item));
  };
  for (CRouteMap::L i = 0; i < n; ++i) {
    CRouteMap::L kind = 0, lon = 0, lat = 0, distance = 0, icon = 0;
    std::string text;
    // A negative answer ends the list early; the points already added stay.
    if (map.GetRouteGuideInfo(i, &kind, &text, &lon, &lat, &distance, &icon) < 0) break;
    RouteGuideItem item;
    item.lon = static_cast<std::int32_t>(lon);
    item.lat = static_cast<std::int32_t>(lat);
    item.distance = static_cast<std::int32_t>(distance);
    if (car) {
      item.title = text;
      item.icon = std::to_string(icon);
      if (kind == 0) item.genre = "1";
      if (kind == 1) item.genre = "2";
      if (kind == 2) item.genre = std::to_string(via++);
      add(std::move(item), text);
    } else {
      std::string label;
      item.icon = "2019";
      if (kind == 0) {
        label = "開始地点,"_sj;
        item.genre = "1";
      } else if (kind == 1) {
        label = "目的地点,"_sj;
        item.genre = "2";
      } else if (kind == 2) {
        label = "経由地点,"_sj;
        item.genre = std::to_string(via++);
      } else {
        char buf[32];
        // Points of other kinds are numbered on their own from 1, so the first reads "(地点1),". The
        // comma ends the label as the comment's first column.
        std::snprintf(buf, sizeof buf, "(地点%d),"_sj, ++other);
        label = buf;
        item.icon = "2002";
      }
      item.comment = label + text;
      add(std::move(item), "______" + label);
    }
  }
  if (n == -1) {
    RouteGuideItem none;
    none.title = kNoGuidance;
    add(std::move(none), kNoGuidance);
  }
}

// An index out of range, such as the -1 of an empty selection, is ignored, and so is the
// placeholder. The map moves only when both coordinates are positive; otherwise the person is told
// that the entry has no position.
void CRouteSearchPage::ShowGuideItem(int index) {
  if (index < 0 || index >= static_cast<int>(guideItems_.size())) return;
  const RouteGuideItem& item = guideItems_[static_cast<std::size_t>(index)];
  if (item.lat == 0 && item.lon == 0 && item.title == kNoGuidance) return;
  if (item.lat > 0 && item.lon > 0) {
    host_.Map().UpdateMap(item.lon, item.lat, -1.0, -1.0);
    host_.Map().SetFocus();
  } else {
    host_.ShowMessageBox("選択されたデータには、経緯度情報がありません。"_sj, MB_OK);
  }
}

// The answer is a row of the list in use, or -1 when that list has no window yet.
int CRouteSearchPage::SelectedGuideIndex() const {
  if (listMode_ == 2) return reportList_.Handle() != 0 ? reportList_.GetSelectionMark() : -1;
  return guideList_.Handle() != 0 ? guideList_.GetCurSel() : -1;
}

void CRouteSearchPage::SelectGuideIndex(int index) {
  if (listMode_ == 2) {
    if (reportList_.Handle() != 0) reportList_.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (guideList_.Handle() != 0) {
    guideList_.SetCurSel(index);
  }
}

// Returns 0 on success, otherwise the code of the step that failed. Every failure is shown to the
// person here, so a caller need only test the result.
long CRouteSearchPage::ExportRoute(const std::string& path, const std::string& defaultExt) {
  tagSROUTECOND cond{};
  if (!GetShownConditions(&cond)) {
    host_.ShowMessageBox("ルート検索が正しく実行されていません。"_sj, MB_OK);
    return parsora::kErrBadArg;
  }
  const ExportTarget target = MakeExportTarget(path, routeName, defaultExt);
  const CRouteHost::ExportCodes codes = host_.ExportRoute(target.name, cond, target.file, target.kind);
  char text[160];
  // The record's code is looked at first: when setting the route information failed, only that is
  // reported and the file's code is ignored.
  if (codes.record != 0) {
    std::snprintf(text, sizeof text, "ルート情報設定に失敗しました。\r\n[%d]"_sj, static_cast<int>(codes.record));
    host_.ShowMessageBox(text, MB_OK);
    return codes.record;
  }
  if (codes.file != 0) {
    std::snprintf(text, sizeof text, "ルート情報の出力に失敗しました。\r\n[%d]"_sj, static_cast<int>(codes.file));
    host_.ShowMessageBox(text, MB_OK);
  }
  return codes.file;
}

void CRouteSearchPage::OnExport(HWND parent) {
  const std::string filter = host_.ExportFilter(0, 0);
  if (filter.empty()) {
    host_.ShowMessageBox("エクスポート可能なファイルの種別が指定されていません。"_sj, MB_OK);
    return;
  }
  tagSROUTECOND cond{};
  // Checked before the file dialog opens, so nobody chooses a file for a route that cannot be
  // exported; ExportRoute fetches the conditions again for itself.
  if (!GetShownConditions(&cond)) {
    host_.ShowMessageBox("ルート検索が正しく実行されていません。"_sj, MB_OK);
    return;
  }
  plat::dlg::FileDialogSpec spec;
  spec.open = false;
  spec.defaultExt = ".csv";
  spec.filters = plat::dlg::ParseFileFilter(filter);
  spec.overwritePrompt = true;
  spec.parent = parent;
  const plat::dlg::FileDialogResult chosen = plat::dlg::RunFileDialog(spec);
  if (!chosen.ok) return;
  // The next file dialog starts where the file went.
  if (ExportRoute(chosen.path, host_.ExportExt(chosen.filterIndex + 1, 1)) == 0)
    plat::dlg::RememberFileFolder(chosen.path);
}
