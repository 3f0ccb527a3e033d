// The favourites palette's command buttons (change, delete, details, show on
// map, organise or add, import, export) and the operations on imported
// points they share with the map view and the register dialog.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/store/local_contents.h"
#include "platform/controls/control_messages.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace mybox_ids;

namespace {

constexpr unsigned kAskOkCancel = 0x21;  // OK and Cancel with the question icon
constexpr int kRouteTool = 2, kMeasureTool = 8, kRegistTool = 31, kRegistMode = 5;

std::string NothingSelected() { return "データが選択されていません。"_sj; }
std::string NoRecord() { return "選択されているデータは、情報が正常に取得できていません。"_sj; }


// The extension from the last "." (empty when none).
std::string_view Extension(std::string_view name) {
  // The last dot decides and stays in the result: "a.b.jpg" gives ".jpg", "photo" gives an empty
  // view. The result points into name, so the text behind name must outlive it.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The sizes are compared first, so std::equal cannot read past the end of b. The casts to unsigned
// char matter because std::tolower is undefined for negative values, which the bytes of Japanese
// text give where char is signed.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether registering a point of this file as a favourite may lose some of
// its information: its extension's first four characters (dot included)
// match none of ".jpg", ".jpeg", ".poix" and ".xml" in theirs.
bool MayLoseInformation(std::string_view file) {
  const std::string_view ext = Extension(file);
  // A name without an extension raises no warning, so the question in RegistImportAsMyBox is
  // skipped for it.
  if (ext.empty()) return false;
  // Both sides are cut to four characters, so ".jpeg" is compared as ".jpe" and ".poix" as ".poi",
  // while ".kml" matches nothing and gives true. substr shortens by itself when the extension has
  // fewer than four characters.
  const std::string_view head = ext.substr(0, 4);
  for (std::string_view known : {".jpg", ".jpeg", ".poix", ".xml"})
    if (SameIgnoringCase(head, known.substr(0, 4))) return false;
  return true;
}

// Puts a comma on both sides of each id: "12,15" becomes ",12,15,". An empty selection stays empty
// instead of becoming ",,", so it can still be told from a list with ids.
std::string Framed(const std::string& ids) { return ids.empty() ? std::string() : "," + ids + ","; }

}  // namespace

int RunImportDeleteDialog(HWND owner) {
  CImportDeleteDlg dialog(owner);
  dialog.SetSkinStyle(0, "インポートデータの削除"_sj, 0, 1, nullptr);
  const int answer = dialog.DoModal();
  // Whatever DoModal returns besides the two deleting answers, a failure code included, counts as
  // "delete nothing", so a deletion needs an explicit choice.
  return answer == kDeleteCheckedFile || answer == kDeleteSelectedPoints ? answer : kDeleteNothing;
}

// Null while the tab's page does not exist, so callers check before using the list. A tab that is
// none of the three named ones falls through to the folder page.
CMyBoxListBox* CMyBoxPalette::CurrentMyBoxList() {
  if (CurrentTab() == kDateTab) return date_ ? &date_->List() : nullptr;
  if (CurrentTab() == kGenreTab) return genre_ ? &genre_->List() : nullptr;
  if (CurrentTab() == kKeywordTab) return keyword_ ? &keyword_->List() : nullptr;
  return folder_ ? &folder_->List() : nullptr;
}

// Chooses the page as CurrentMyBoxList does, so the two must be changed together. The date and
// keyword pages keep their number in resultCount, the genre and folder pages in rowCount.
int CMyBoxPalette::CurrentMyBoxCount() {
  if (CurrentTab() == kDateTab) return date_ ? date_->resultCount : 0;
  if (CurrentTab() == kGenreTab) return genre_ ? genre_->rowCount : 0;
  if (CurrentTab() == kKeywordTab) return keyword_ ? keyword_->resultCount : 0;
  return folder_ ? folder_->rowCount : 0;
}

// Two results tell the caller what went wrong: an index of -1 means no row is current, while a
// valid index with a null return means the row carries no record. The callers answer these with
// NothingSelected and NoRecord. The record still belongs to the page, so copy what is needed
// before anything refills the list.
const tagSMYBOXDATA* CMyBoxPalette::GetSelectedMyBox(int* index) {
  CMyBoxListBox* list = CurrentMyBoxList();
  const int row = list != nullptr && list->GetCount() > 0 ? list->GetCurSel() : -1;
  if (index != nullptr) *index = row;
  if (row < 0) return nullptr;
  const std::uintptr_t data = list->GetItemData(row);
  return data == static_cast<std::uintptr_t>(LB_ERR) ? nullptr : reinterpret_cast<const tagSMYBOXDATA*>(data);
}

std::string CMyBoxPalette::GetSelectedMyBoxIds(int* tab) {
  if (tab != nullptr) *tab = CurrentTab();
  std::string ids;
  CMyBoxListBox* list = CurrentMyBoxList();
  if (list == nullptr) return ids;
  for (int row : list->GetSelItems()) {
    const std::uintptr_t data = list->GetItemData(row);
    // Rows without a record, such as the "nothing found" row with item data 0, are skipped.
    // Selecting just that row therefore gives an empty string, which OnDelete treats as no
    // selection.
    if (data == 0 || data == static_cast<std::uintptr_t>(LB_ERR)) continue;
    if (!ids.empty()) ids += ",";
    ids += std::to_string(reinterpret_cast<const tagSMYBOXDATA*>(data)->dtno);
  }
  return ids;
}

const tagSIMPORTLISTDATA* CMyBoxPalette::GetSelectedImport(int* index) {
  CImportListPage* page = CurrentImportPage();
  if (page == nullptr) {
    // Without a page the index must still be written, because callers test it before they look at
    // the record.
    if (index != nullptr) *index = -1;
    return nullptr;
  }
  return page->CurrentRecord(index);
}

std::string CMyBoxPalette::GetSelectedImportIds(int* count) {
  CImportListPage* page = CurrentImportPage();
  // Without a page, count is left as it was, so a caller that reads it has to preset it, as
  // OnDelete does with 0.
  return page != nullptr ? page->GetSelectedIds(count) : std::string();
}

void CMyBoxPalette::CloseMapTools() {
  if (host_.IsRouteToolVisible()) host_.RunToolButton(kRouteTool, 0);
  if (host_.IsMeasureToolVisible()) host_.RunToolButton(kMeasureTool, 0);
}

// Starts the editing of the current row. Imported points go through OnChangeImport. For a
// favourite the palette notes which record and row are being changed, then has the store search
// for that one record and moves the map to it.
void CMyBoxPalette::OnChange() {
  CloseMapTools();
  if (importShown_) return OnChangeImport();
  int index = -1;
  const tagSMYBOXDATA* record = GetSelectedMyBox(&index);
  if (index < 0) return void(host_.ShowMessage(NothingSelected(), MB_OK));
  if (record == nullptr) return void(host_.ShowMessage(NoRecord(), MB_OK));
  const tagSMYBOXDATA chosen = *record;  // the search below replaces the rows
  host_.SetPaletteChange(true);
  // The keyword tab remembers the row as well as the dtno in its own fields; the other tabs pass
  // the dtno and the tab number to RecordChange.
  if (CurrentTab() == kKeywordTab) {
    keywordChangeDtno_ = chosen.dtno;
    keywordChangeRow_ = index;
  } else {
    RecordChange(chosen.dtno, CurrentTab());
  }
  host_.ShowIconDialog();
  host_.LoadFavoriteGenres();
  if (CLocalContents* store = host_.Store()) store->SearchObjectByDtno(1, &chosen.dtno);
  host_.UpdateMap(chosen.lon, chosen.lat, -1.0, -1.0);
  // For this genre code a memo change is begun as well. It needs a window position, so it is
  // skipped when the coordinates cannot be converted and window would hold no usable point.
  if (fav::FieldView(chosen.gnrcd) == "A0400") {
    POINT window{};
    if (host_.CalcLonlatToWindow(chosen.lon, chosen.lat, &window)) host_.BeginMemoChange(window);
  }
  host_.ClearNewRegistration();
}

void CMyBoxPalette::OnChangeImport() {
  int index = -1;
  const tagSIMPORTLISTDATA* record = GetSelectedImport(&index);
  if (index < 0) return void(host_.ShowMessage(NothingSelected(), MB_OK));
  if (record == nullptr) return void(host_.ShowMessage(NoRecord(), MB_OK));
  // Copied because the record belongs to the page, and EditImportData processes pending events,
  // during which the page's rows may be replaced.
  const std::string id(fav::FieldView(record->pointId));
  host_.SetPaletteChange(true);
  importChangeTab_ = CurrentImportTab();
  importChangeId_ = id;
  // The row is kept for the keyword tab alone; -1 marks that the other tabs have none to go back
  // to.
  importChangeRow_ = importChangeTab_ == kImportKeywordTab ? index : -1;
  // The change flag goes up before the edit starts and is taken back when the edit could not
  // start. After a success it stays set, since the user is then still editing.
  if (EditImportData(id.c_str(), true) != 0) host_.SetPaletteChange(false);
}

void CMyBoxPalette::OnDelete() {
  CloseMapTools();
  if (!importShown_) {
    // Stored before the test for an empty selection, so pressing the button with nothing selected
    // also clears the ids of the previous deletion. lastImportSelection_ below is handled the same
    // way.
    lastDeletion_ = GetSelectedMyBoxIds(nullptr);
    if (lastDeletion_.empty()) return void(host_.ShowMessage(NothingSelected(), MB_OK));
    if (host_.ShowMessage("お気に入りデータを削除してもよろしいですか？"_sj, kAskOkCancel) == IDOK) {
      DeleteMyBoxList(lastDeletion_);
    } else if (CMyBoxListBox* list = CurrentMyBoxList()) {
      list->SetFocus();
    }
    return;
  }
  int n = 0;
  const std::string ids = GetSelectedImportIds(&n);
  lastImportSelection_ = ids;
  if (ids.empty()) return void(host_.ShowMessage(NothingSelected(), MB_OK));
  const int tab = CurrentImportTab();
  int answer = kDeleteNothing;
  // The file tab offers three answers: the whole file, the selected points or nothing. The other
  // tabs ask a plain OK or Cancel question, so they can never arrive at kDeleteCheckedFile.
  if (tab == kFileTab) {
    answer = host_.AskImportDelete(Handle());
  } else if (host_.ShowMessage("インポートデータを削除してもよろしいですか？"_sj, kAskOkCancel) == IDOK) {
    answer = kDeleteSelectedPoints;
  }
  // The focus goes back to the list whatever the answer was, before the deletion refills it.
  if (CImportListPage* page = CurrentImportPage()) page->List().SetFocus();
  // Selecting all the points of the opened file counts as deleting the file. ResultCount covers
  // all pages, not just the visible one: with 450 points, the 200 rows of a full page are not the
  // whole file, but 30 selected of 30 are. The tab test comes first so that file_ is used on the
  // file tab alone.
  const bool wholeFile = tab == kFileTab && n == file_->ResultCount();
  if (answer == kDeleteSelectedPoints && !wholeFile) {
    DeleteImportFile(n, ids.c_str(), tab == kImportKeywordTab);
    // The zero arguments move the map nowhere new in particular here; compare OnShowOnMap, which
    // passes a point's own coordinates.
    host_.UpdateMap(0, 0, 0.0, 0.0);
  } else if (answer == kDeleteCheckedFile || answer == kDeleteSelectedPoints) {
    DeleteOpenedFile();
    host_.UpdateMap(0, 0, 0.0, 0.0);
  }
}

void CMyBoxPalette::DeleteOpenedFile() {
  CImportManager* manager = host_.ImportManager();
  // Mode 1 just reads the name. The item is removed from the tree by the mode 0 call further down,
  // after the manager has succeeded, so a failed deletion leaves the file listed.
  const std::string name = file_->GetOpenedFile(1);
  // No opened file: nothing to delete (an empty name would name no file).
  if (manager == nullptr || name.empty()) return;
  int fromDate = 0;
  if (const long rc = manager->DeleteFilePoints(name.c_str(), &fromDate); rc == 0) {
    // fromDate is filled in by the manager and lowers the date page's count, since that page lists
    // the same points by date.
    importDate_->AfterDelete(fromDate, 0, nullptr);
    file_->GetOpenedFile(0);
  } else {
    host_.ShowMessage(importmgr::DeleteFailedText(rc), MB_OK);
  }
  SetButtonsForImportTab();
}

// Deletes points by id and brings the three pages up to date. ids is one id or several joined by
// commas, and n must be their number. If the manager fails, the pages are left untouched.
void CMyBoxPalette::DeleteImportFile(int n, const char* ids, bool keywordTab) {
  CImportManager* manager = host_.ImportManager();
  if (ids == nullptr || manager == nullptr) return;
  int fromDate = 0, fromFile = 0;
  if (const long rc = manager->DeletePoints(n, ids, &fromDate, &fromFile); rc != 0) {
    host_.ShowMessage(importmgr::DeleteFailedText(rc), MB_OK);
    return;
  }
  file_->RebuildTree();
  file_->AfterDelete(fromFile, 0, nullptr);
  // Events are handled between the refills, so other handlers can run here. Do not keep record
  // pointers or rows from before this point.
  plat::Application::ProcessPendingEvents();
  importDate_->AfterDelete(fromDate, 0, nullptr);
  plat::Application::ProcessPendingEvents();
  // The keyword page is updated by id and just when the deletion was made there, unlike the other
  // two, which are refilled from the counts the manager returned.
  if (keywordTab) importKeyword_->RemoveDeletedItems(ids);
}

void CMyBoxPalette::DeleteImportPoint(std::string_view pointId) {
  // The copy supplies the terminating zero that a string_view need not have. It also keeps the id
  // intact if the view points into a record that the refills below release.
  const std::string id(pointId);
  DeleteImportFile(1, id.c_str(), importShown_ && CurrentImportTab() == kImportKeywordTab);
}

void CMyBoxPalette::DeleteMyBoxByDtno(int dtno) { DeleteMyBoxList(std::to_string(dtno)); }

void CMyBoxPalette::DeleteMyBoxList(const std::string& dtnos) {
  if (CLocalContents* store = host_.Store()) store->DeleteObjects(dtnos);
  // The host is told even when there is no store, so its own handling of the deletion does not
  // depend on one.
  host_.OnFavouritesDeleted(dtnos);
}

void CMyBoxPalette::OnDetail() {
  int index = -1;
  if (importShown_) {
    const tagSIMPORTLISTDATA* record = GetSelectedImport(&index);
    if (index < 0) return void(host_.ShowMessage(NothingSelected(), MB_OK));
    if (record == nullptr) return void(host_.ShowMessage(NoRecord(), MB_OK));
    // The temporary string lives until the call returns, so the pointer stays valid throughout
    // ShowImportDetail.
    return ShowImportDetail(std::string(fav::FieldView(record->pointId)).c_str());
  }
  const tagSMYBOXDATA* record = GetSelectedMyBox(&index);
  if (index < 0) return void(host_.ShowMessage(NothingSelected(), MB_OK));
  if (record == nullptr) return void(host_.ShowMessage(NoRecord(), MB_OK));
  // Copied out of the page's record, because the search receives a pointer to it and the row may
  // be gone by the time it is used.
  const std::int32_t dtno = record->dtno;
  host_.ShowIconDialog();
  host_.LoadFavoriteGenres();
  // The request is marked before the search starts, so the mark is already there whenever the
  // result arrives.
  host_.SetDetailRequest(true);
  if (CLocalContents* store = host_.Store()) store->SearchObjectByDtno(1, &dtno);
}

void CMyBoxPalette::OnShowOnMap() {
  int index = -1;
  const tagSMYBOXDATA* item = nullptr;
  if (importShown_) {
    const tagSIMPORTLISTDATA* record = GetSelectedImport(&index);
    // An imported record contains a favourite record as its item, which lets both kinds share the
    // checks and the map call below.
    item = record != nullptr ? &record->item : nullptr;
  } else {
    item = GetSelectedMyBox(&index);
  }
  if (index < 0) return void(host_.ShowMessage(NothingSelected(), MB_OK));
  if (item == nullptr) return void(host_.ShowMessage(NoRecord(), MB_OK));
  host_.UpdateMap(item->lon, item->lat, -1.0, -1.0);
  host_.FocusMainFrame();
}

void CMyBoxPalette::OnOrganize() {
  // One button has two jobs, and its own caption tells which applies. Changing the caption text
  // elsewhere without changing it here would send the click to the registration branch.
  if (organize_.GetWindowText() == "お気に入りの整理"_sj) {
    host_.OpenOrganiser();
    // Stays disabled while the organiser is open; OnOrganizeClosed enables it again if the host is
    // online.
    EnableOrganize(false);
    return;
  }
  if (!host_.CanAddFavourite()) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "お気に入りのデータが %d件登録されました。\r\n新規登録モードを終了します。\r\n新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj,
                  host_.FavouriteLimit());
    host_.ShowMessage(text, MB_OK);
    return;
  }
  const std::string ids = GetSelectedImportIds(nullptr);
  // Exactly one point can be registered at a time. A comma means several ids, so "12,15" ends here
  // without a message, as does an empty selection.
  if (ids.empty() || ids.find(',') != std::string::npos) return;
  host_.SetPaletteChange(true);
  if (RegistImportAsMyBox(ids.c_str()) != 0) host_.SetPaletteChange(false);
}

void CMyBoxPalette::OnOrganizeClosed() {
  EnableOrganize(host_.IsOnline());
  // The buttons changed state while the main window was disabled under the
  // organiser, when no enable notice reaches them: each is drawn again from
  // its own state, or it keeps the face it had while the organiser was open.
  for (int id : {kOrganize, kChange, kDelete, kDetails, kShowMap, kImport, kExport}) Button(id).Invalidate(false);
  host_.FocusMainFrame();
}

void CMyBoxPalette::OnImport() {
  host_.StopRouteSimulation();
  const std::string filter = host_.ImportFilter();
  if (filter.empty()) {
    host_.ShowMessage("インポート可能なファイルの種別が指定されていません。"_sj, MB_OK);
    return;
  }
  std::vector<std::string> chosen;
  // Cancelling the file choice leaves the palette on the set it was showing; the switch to the
  // imported data comes after this.
  if (!host_.ChooseImportFiles(filter, &chosen)) return;
  favouritesRadio_.SetCheckState(0);
  importRadio_.SetCheckState(1);
  ShowFavouritesSet(false);
  ShowImportSet(true);
  std::vector<std::string> files;
  for (const std::string& path : chosen)
    if (!path.empty() && !plat::fs::IsDirectory(path)) files.push_back(path);
  host_.ImportFiles(files);
}

// At most one of the two lists is filled, depending on the set being shown. With nothing selected
// both go out empty and the host still gets the call.
void CMyBoxPalette::OnExport() {
  std::string favourites, imported;
  if (importShown_) {
    imported = Framed(GetSelectedImportIds(nullptr));
  } else {
    favourites = Framed(GetSelectedMyBoxIds(nullptr));
  }
  host_.RunExport(favourites, imported);
}

// Returns 0 once the registration tool has been started, -1 without an id, a manager or the
// genres, and otherwise the manager's error code. OnChangeImport relies on any other value than 0
// meaning that no edit began.
int CMyBoxPalette::EditImportData(const char* id, bool centre) {
  CImportManager* manager = host_.ImportManager();
  if (id == nullptr || manager == nullptr) return -1;
  host_.ShowIconDialog();
  if (!host_.LoadFavoriteGenres()) return -1;
  tagSREGPOINTDATA point{};
  if (const long rc = manager->GetPointDetails(id, &point); rc != 0) {
    char text[256];
    std::snprintf(text, sizeof text, "インポートデータの詳細情報取得に失敗しました。\r\nError: [%lx]  DATA-ID: [%s]"_sj,
                  static_cast<unsigned long>(rc), id);
    host_.ShowMessage(text, MB_OK);
    host_.ClearNewRegistration();
    return static_cast<int>(rc);
  }
  host_.SetImportData(point, 1);
  if (!host_.EditStateFlag4()) {
    host_.SelectIcon(std::to_string(point.iconId));
    host_.SetIconPosition(point.lon, point.lat);
  }
  // Cleared before the tool is started, whereas RegistImportAsMyBox does it as its last step. Code
  // shared between the two would have to keep both orders.
  host_.ClearNewRegistration();
  host_.RunToolButton(kRegistTool, kRegistMode);
  plat::Application::ProcessPendingEvents();
  // Pending events are handled first, so what the tool has posted is processed before the map
  // moves. With centre false the map stays where it is.
  if (centre) host_.UpdateMap(point.lon, point.lat, -1.0, -1.0);
  return 0;
}

int CMyBoxPalette::RegistImportAsMyBox(const char* id) {
  CImportManager* manager = host_.ImportManager();
  if (id == nullptr || manager == nullptr) return -1;
  tagSREGPOINTDATA point{};
  // Returns the error code without a message, unlike EditImportData, which shows the code and the
  // id.
  if (const long rc = manager->GetPointDetails(id, &point); rc != 0) return static_cast<int>(rc);
  if (MayLoseInformation(fav::FieldView(point.origFileName)) &&
      host_.ShowMessage("お気に入りに追加すると一部の情報が欠落\nする可能性があります。よろしいですか？"_sj,
                        kAskOkCancel) != IDOK)
    return 0;
  host_.ShowIconDialog();
  if (!host_.LoadFavoriteGenres()) return -1;
  const std::string_view name = fav::FieldView(point.name);
  // The name ends at the first double full-width colon: "A：：B" becomes "A". The view looks into
  // point.name itself, so the position found is also the index in that field.
  if (const std::size_t cut = name.find("：："_sj); cut != std::string_view::npos) point.name[cut] = '\0';
  host_.SetImportData(point, 0);
  host_.SelectIcon("");
  host_.MarkImportRegistration();
  host_.SetIconPosition(point.lon, point.lat);
  host_.RunToolButton(kRegistTool, kRegistMode);
  plat::Application::ProcessPendingEvents();
  host_.UpdateMap(point.lon, point.lat, -1.0, -1.0);
  host_.ClearNewRegistration();
  return 0;
}

void CMyBoxPalette::ShowImportDetail(const char* id) {
  CImportManager* manager = host_.ImportManager();
  tagSREGPOINTDATA point{};
  // The order of the tests matters: the manager is called after both pointers are known to be set.
  // All three failures share one message.
  if (id == nullptr || manager == nullptr || manager->GetPointDetails(id, &point) != 0) {
    host_.ShowMessage("インポートデータの詳細情報取得に失敗しました。"_sj, MB_OK);
    return;
  }
  WriteImportDetailPage(point);
}

void CMyBoxPalette::WriteImportDetailPage(const tagSREGPOINTDATA& point) {
  host_.ShowIconDialog();
  host_.LoadFavoriteGenres();
  // Stays empty unless the point has an attachment whose file is a JPEG, and the detail page then
  // receives no picture path.
  std::string picture;
  if (point.attachFlag != 0) {
    // Only the file's last component joins the folder (the name comes from
    // the imported file).
    std::string folder(fav::FieldView(point.attachFolder));
    std::string_view file = fav::FieldView(point.origFileName);
    if (const std::size_t cut = file.find_last_of("\\/"); cut != std::string_view::npos) file.remove_prefix(cut + 1);
    // A separator is added when the folder lacks one: "pics" and "a.jpg" give "pics\a.jpg". An
    // empty folder gets none, which would otherwise turn the name into a path from the root.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    // Taken after the folder part is cut off, because a dot in a folder name would otherwise be
    // found for a file without an extension.
    const std::string_view ext = Extension(file);
    if (!file.empty() && (SameIgnoringCase(ext, ".jpg") || SameIgnoringCase(ext, ".jpeg"))) picture = folder + std::string(file);
  }
  host_.ShowImportDetailPage(point, picture);
  // The page has been shown directly from the point, with no search to wait for, so the mark that
  // OnDetail sets for favourites is lowered here.
  host_.SetDetailRequest(false);
}
