// The export selection dialog.
#include "app/favorites/imports/export_select_dlg.h"

#include <cstdio>
#include <mutex>

#include "app/favorites/imports/export_rules.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/file_dialogs.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/store/local_contents.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/list_box.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"

using namespace plat::literals;

namespace {

// The data number or point id between commas in a pre-selection: true and
// taken out when present.
bool TakeFromSelection(std::string& selection, std::string_view key) {
  if (key.empty()) return false;
  // The selection has to begin and end with a comma. Searching with both commas keeps key "12"
  // from matching inside ",112,".
  const std::string needle = "," + std::string(key) + ",";
  const std::size_t at = selection.find(needle);
  if (at == std::string::npos) return false;
  // Erases the key and the comma after it but keeps the one before, so the form holds for the next
  // search: taking "12" from ",12,34," leaves ",34,".
  selection.erase(at + 1, key.size() + 1);
  return true;
}

}  // namespace

void RegisterExportSelectTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 260;
    t.cy = 200;
    t.caption = "エクスポートデータの選択"_sj;
    constexpr std::uint32_t kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    t.items = {
        Item("Button", kExportShowFavourites, "「お気に入り」を表示"_sj, kCheck, 6, 4, 100, 10),
        Item("Button", kExportShowImported, "「インポートデータ」を表示"_sj, kCheck, 110, 4, 120, 10),
        Item("ListBox", kExportList, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL |
                 LBS_OWNERDRAWVARIABLE,
             6, 18, 248, 154),
        Item("Button", IDOK, "エクスポート"_sj, WS_VISIBLE | WS_TABSTOP, 140, 178, 56, 14),
        Item("Button", IDCANCEL, "キャンセル"_sj, WS_VISIBLE | WS_TABSTOP, 200, 178, 54, 14),
    };
    plat::dlg::RegisterDialogTemplate(kExportSelectTemplate, t);
  });
}

CExportSelectDlg::CExportSelectDlg(CExportSelectHost& host, HWND parent)
    : CSkinDlg(kExportSelectTemplate, parent), host_(host) {
  // Registration happens once per process however many dialogs are built, and has to precede the
  // creation of the window from this template.
  RegisterExportSelectTemplate();
  BindControl(kExportShowFavourites, &showFavourites_);
  BindControl(kExportShowImported, &showImported_);
  BindControl(kExportList, &list_);
  BindControl(IDOK, &export_);
  BindControl(IDCANCEL, &cancel_);
}

// The window goes first, while the bound controls and the records its rows point at still exist.
CExportSelectDlg::~CExportSelectDlg() { Destroy(); }

const tagSIMPORTLISTDATA* CExportSelectDlg::Row(int index) const {
  const std::uintptr_t data = list_.GetItemData(index);
  if (index < 0 || index >= list_.GetCount() || data == 0) return nullptr;
  return &reinterpret_cast<const Record*>(data)->data;
}

// The row stores the address of the record, not a copy, so records_ must keep its elements in
// place as long as rows exist. A negative result means that the list took no row.
int CExportSelectDlg::AddRow(const Record& record, bool selected) {
  const int row = list_.AddString(fav::ImportRowText(&record.data, true));
  if (row < 0) return row;
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&record));
  if (selected) list_.SetSel(row, true);
  return row;
}

void CExportSelectDlg::AddFavourites() {
  CLocalContents* store = host_.Store();
  if (store == nullptr) return;
  store->SearchObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  const int found = store->ResultCount();
  for (int i = 0; i < found; ++i) {
    Record record;
    // This flag is what ShowKind later goes by to tell favourites from imported points.
    record.favourite = true;
    if (store->GetListResult(i, &record.data.item) != 1) continue;
    const Record& kept = records_.emplace_back(record);
    // Matching takes the number out of the pre-selection, so one entry selects at most one row.
    AddRow(kept, TakeFromSelection(favouriteSelection_, std::to_string(kept.data.item.dtno)));
  }
  // The pre-selection is used up by one filling; entries that matched no row are dropped.
  favouriteSelection_.clear();
}

long CExportSelectDlg::AddImported() {
  CImportManager* manager = host_.Manager();
  if (manager == nullptr) return 0;
  std::vector<tagSIMPORTLISTDATA> points;
  // The points collected before an error are still listed; the code only goes back to the caller.
  const long rc = CollectExportPoints(*manager, &points);
  for (const tagSIMPORTLISTDATA& p : points) {
    Record record;
    record.data = p;
    const Record& kept = records_.emplace_back(record);
    AddRow(kept, TakeFromSelection(importSelection_, fav::FieldView(kept.data.pointId)));
  }
  importSelection_.clear();
  return rc;
}

// Only the kinds set in showMode_ are loaded. The wait cursor covers the whole filling, since both
// loads run on the GUI thread.
bool CExportSelectDlg::OnInitDialog() {
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  showFavourites_.SetCheck((showMode_ & kFavourites) != 0 ? BST_CHECKED : BST_UNCHECKED);
  showImported_.SetCheck((showMode_ & kImported) != 0 ? BST_CHECKED : BST_UNCHECKED);
  if ((showMode_ & kFavourites) != 0) AddFavourites();
  if ((showMode_ & kImported) != 0) AddImported();
  export_.Enable(false);
  UpdateButtons();
  plat::SetCursor(previous);
  return true;
}

// Export needs at least one selected row, so this has to run after every change to the rows or the
// selection.
void CExportSelectDlg::UpdateButtons() { export_.Enable(list_.GetCount() > 0 && !list_.GetSelItems().empty()); }

void CExportSelectDlg::ShowKind(bool favourites, bool show) {
  if (!show) {
    // Runs from the last row up, because deleting a row moves those after it down by one; a
    // forward loop would skip the row following each deleted one.
    for (int row = list_.GetCount() - 1; row >= 0; --row) {
      const auto* record = reinterpret_cast<const Record*>(list_.GetItemData(row));
      if (record != nullptr && record->favourite == favourites) list_.DeleteString(row);
    }
  } else {
    // Rows are rebuilt from the kept records without a new search. They come back unselected, and
    // below the rows still listed unless the list sorts them.
    for (const Record& record : records_)
      if (record.favourite == favourites) AddRow(record, false);
  }
  // A list box sends no LBN_SELCHANGE when rows are deleted by the program, so the button has to
  // be updated here.
  UpdateButtons();
}

HBRUSH CExportSelectDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // The show switches stand on the skin's dialog background.
  if (control != 0 && (control == showFavourites_.Handle() || control == showImported_.Handle())) {
    const CSkinData& skin = GetAppSkin();
    return AnswerColors(dc, skin.dialogBG, skin.textDefault, switchBrush_);
  }
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}

bool CExportSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kExportList && code == LBN_SELCHANGE) {
    UpdateButtons();
    return true;
  }
  if ((id == kExportShowFavourites || id == kExportShowImported) && code == BN_CLICKED) {
    // An automatic check box has already changed its state when BN_CLICKED arrives, so GetCheck
    // gives the new one.
    plat::ctl::Button& box = id == kExportShowFavourites ? showFavourites_ : showImported_;
    ShowKind(id == kExportShowFavourites, box.GetCheck() == BST_CHECKED);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

// Asks for a file, splits the selected rows into favourites and imported points, and exports both
// together. The dialog closes only after a successful export; on each other way out it stays open
// with its selection.
void CExportSelectDlg::OnOK() {
  CImportManager* manager = host_.Manager();
  const std::vector<int> chosen = list_.GetSelItems();
  if (manager == nullptr || chosen.empty()) return;
  const std::string filter = host_.ExportFilter();
  if (filter.empty()) {
    host_.ShowMessageBox("エクスポート可能なファイルの種別が指定されていません。"_sj, MB_OK);
    return;
  }
  const tagSIMPORTLISTDATA* first = Row(chosen.front());
  const std::string title = first != nullptr ? MakeExportFileTitle(fav::FieldView(first->item.title)) : std::string();
  const bool one = chosen.size() == 1;
  // A single row proposes its title as file name, or a default when the title is empty, for
  // instance because it began with the "：：" marker. Several rows propose no name.
  const std::string fileName = one ? (title.empty() ? "新規タイトル"_sj : title) : std::string();
  const unsigned flags = one ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT : OFN_HIDEREADONLY;
  CFileDialogExt dialog(false, ".csv", fileName.empty() ? nullptr : fileName.c_str(), flags, filter.c_str(), Handle());
  // The number of chosen rows goes to the file dialog as its title mode, along with the title of
  // the first row.
  dialog.SetTitleMode(static_cast<int>(chosen.size()));
  dialog.SetTitleText(title.c_str());
  // Filter indexes count from 1, so the second filter of the list is preselected.
  dialog.Spec().filterIndex = 2;
  if (dialog.DoModal() != IDOK) return;

  // The chosen file, in the folder chosen with it.
  const std::string path = WithExportExtension(dialog.GetPathName(), host_.ExportExt(dialog.GetFilterIndex()));
  ExportChoice choice;
  choice.path = path;
  // The kind follows the finished name, not the filter: "a.poi" typed under a ".poix" filter is
  // exported as FILETYPE_POIX.
  choice.type = ExportTypeOfName(path);
  // The choice holds pointers into this vector, so it has to outlive ExportChosen and must not be
  // resized once the pointers are taken.
  std::vector<tagSMYBOXDETAIL> details;
  std::vector<std::int32_t> numbers;
  for (const int row : chosen) {
    const tagSIMPORTLISTDATA* record = Row(row);
    if (record == nullptr) continue;
    // An empty point id marks a favourite. Favourites are collected by data number and looked up
    // in the store below; imported points go by id into a comma-separated string such as "p1,p2".
    if (record->pointId[0] == '\0') {
      numbers.push_back(record->item.dtno);
    } else {
      if (!choice.pointIds.empty()) choice.pointIds += ',';
      choice.pointIds += fav::FieldView(record->pointId);
    }
  }
  if (CLocalContents* store = host_.Store(); store != nullptr && !numbers.empty()) {
    store->SearchObjectByDtno(static_cast<int>(numbers.size()), numbers.data());
    const int found = store->ResultCount();
    // A negative count is treated as nothing found, since converting it to size_t would ask for a
    // huge vector.
    details.resize(static_cast<std::size_t>(found > 0 ? found : 0));
    for (int i = 0; i < found; ++i) store->GetDetailResult(i, &details[static_cast<std::size_t>(i)]);
  }
  // A chosen favourite the store no longer holds (a sync that ended while
  // the dialog was open took it) fails the selection: a file without it
  // would be told as a success.
  ExportOutcome outcome{parsora::kErrBadArg, true};
  // Three chosen favourites with two found leave the preset error in place, and nothing is
  // exported. With only imported points chosen both sizes are 0 and the export goes ahead.
  if (details.size() == numbers.size()) {
    for (const tagSMYBOXDETAIL& d : details) choice.favourites.push_back(&d);
    outcome = ExportChosen(*manager, choice);
  }
  if (outcome.code != 0) {
    host_.ShowMessageBox(ExportFailureText(outcome), MB_OK);
    // Returning without EndDialog lets the user change the selection or the file and try again.
    return;
  }
  // The next file dialog starts where this file went.
  plat::dlg::RememberFileFolder(path);
  EndDialog(IDOK);
}
