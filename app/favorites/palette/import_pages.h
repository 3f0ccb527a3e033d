// The imported-data pages of the favourites palette: the file page
// (CImportFilePage), the date page (CImportDatePage) and the keyword page
// (CImportKeywordPage), which search the import manager themselves and list
// the points found 200 to a page, and the delete confirmation the palette
// asks on the file page (CImportDeleteDlg).
//
// The three pages share CImportListPage: the result list with its owned
// records, the paging row ("前へ", "次へ", the page number, "ｼﾞｬﾝﾌﾟ"), the
// count texts, the selection state the palette sets its buttons by, and the
// Delete key that presses the palette's delete button.
//
// GUI thread only. Each page owns the copies of the records its list shows.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/imports/import_manager.h"
#include "app/favorites/lists/mybox_list_box.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kImportDatePageTemplate = 306;
inline constexpr unsigned kImportFilePageTemplate = 307;
inline constexpr unsigned kImportKeywordPageTemplate = 308;
inline constexpr unsigned kImportDeleteDlgTemplate = 315;

namespace import_ids {
inline constexpr int kSearch = 1304, kCaption = 1422, kCount = 1055;
inline constexpr int kPrev = 1018, kNext = 1019, kPageEdit = 1579, kPageCount = 1580, kJump = 1581;
inline constexpr int kList = 1492, kKeywordList = 1423;
inline constexpr int kRecent = 157, kRange = 1002;
inline constexpr int kFromYear = 1409, kFromMonth = 1411, kFromDay = 1412;
inline constexpr int kToYear = 1415, kToMonth = 1417, kToDay = 1419;
inline constexpr int kFileTree = 1421, kSplitter = 1401, kFileTitle = 1565;
inline constexpr int kKeywordTitle = 1081, kKeyword = 1397, kGenreTree = 1400;
inline constexpr int kDeleteText = 1311, kDeleteFile = 1304;
}  // namespace import_ids

// The delete confirmation's answers.
inline constexpr int kDeleteCheckedFile = 6, kDeleteSelectedPoints = 1, kDeleteNothing = 2;

// The row text of an imported point: "%s  %d/%d\r\n  %s" with the title,
// the month and day of the registration, and the comment; a point that
// cannot be edited gets "    ( 編集不可 )" after the date.
std::string ImportResultRowText(const tagSIMPORTLISTDATA& record);
// The selection state of a set of selected records: 0 none; 1 one and 3
// several, all editable; 2 one and 4 several, one or more not editable.
int ImportSelectionState(const std::vector<const tagSIMPORTLISTDATA*>& selected);

class CImportListPage : public CSkinDlg {
 public:
  static constexpr int kPageSize = 200;

  CImportListPage(unsigned templateId, HWND parent, CMyBoxPalette& palette, int listId);
  ~CImportListPage() override;

  int GetSelectionState() const;
  // The point ids of the selected rows joined by ","; count (when given)
  // receives their number when rows are selected.
  std::string GetSelectedIds(int* count) const;
  // The record of the current row and its index (-1 and null when none).
  const tagSIMPORTLISTDATA* CurrentRecord(int* index) const;
  // Fills page p (below 1: 1) from the page's source.
  void FillPage(int page);
  // Page number from the page edit: the range message when it is outside.
  void OnJump();
  // After the palette deleted points: the count lowered by `removed`, the
  // page kept in range, `id` selected (mode 1) and the page filled again.
  void AfterDelete(int removed, int mode, const char* id);
  // The palette's buttons set by the selection (while the page is the
  // current one).
  void ReportSelection();
  // Whether this page's selection sets the palette's buttons.
  bool SetsButtons();

  int ResultCount() const { return count_; }
  int CurrentPage() const { return page_; }
  int PageCount() const { return count_ <= 0 ? 0 : (count_ - 1) / kPageSize + 1; }
  CImportDataListBox& List() { return list_; }
  plat::ctl::Button& PageButton(int id);
  plat::ctl::Edit& PageEdit() { return pageEdit_; }
  CSkinStatic& Caption() { return caption_; }
  CSkinStatic& CountLabel() { return countText_; }
  CSkinStatic& PageCountLabel() { return pageCount_; }

  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  // The entries start .. start + n - 1 of the page's list; *total may be
  // replaced by the list's number of entries. Reading stops at a failure.
  virtual void Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) = 0;
  // The count texts after a fill or a change of the count.
  virtual void UpdateCountTexts();
  // Called after a fill, before the page controls are set.
  virtual void AfterFill(int /*rows*/) {}
  // Lays the controls above the paging row out; `listBottom` is where the
  // list ends.
  virtual void LayoutTop(int /*cx*/, int /*listBottom*/) {}
  // Lays the list out, as wide as the page less 10 pixels and ending at
  // `listBottom`; the pages with a tree above the list lay both out with
  // their splitter bar (CPaneSplitterBar::LayoutPanes).
  virtual void LayoutList(int cx, int listBottom);

  void DropRows();
  // The record of a row (null for a message row or a bad index).
  tagSIMPORTLISTDATA* RowRecord(int row) const;
  void ClearCountTexts();
  void HideCountTexts();
  void UpdatePageControls();
  int AddRow(const tagSIMPORTLISTDATA& record);
  // Presses a palette button when it is enabled: focus to it, Space down
  // and up posted to it, the focus back to the list.
  void PressPaletteButton(int id);

  CMyBoxPalette& palette_;
  CImportManager* Manager() { return palette_.Host().ImportManager(); }
  int count_ = 0, page_ = 1;
  std::string pendingId_;
  CImportDataListBox list_;
  CSkinStatic caption_, countText_, pageCount_;

 private:
  void Layout(int cx, int cy);

  int listId_;
  std::list<tagSIMPORTLISTDATA> records_;
  plat::ctl::Button prev_, next_, jump_;
  plat::ctl::Edit pageEdit_;
};

class CImportDatePage : public CImportListPage {
 public:
  CImportDatePage(HWND parent, CMyBoxPalette& palette);

  void OnSearch();
  // Keeps the id to select; the first showing searches once without messages.
  void ShowPending(const char* id);
  void SetMessages(bool on) { messages_ = on; }

  CSkinRadioButton& RecentRadio() { return recent_; }
  CSkinRadioButton& RangeRadio() { return range_; }
  plat::ctl::ComboBox& Combo(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) override;
  void UpdateCountTexts() override;
  void AfterFill(int rows) override;
  void LayoutTop(int cx, int listBottom) override;

 private:
  void EnableDateLists();

  plat::ctl::Control hiddenRecent_, hiddenRange_;
  CSkinRadioButton recent_, range_;
  plat::ctl::ComboBox fromYear_, fromMonth_, fromDay_, toYear_, toMonth_, toDay_;
  plat::ctl::Button search_;
  bool firstSearch_ = true;
  bool messages_ = true;
};

class CImportFilePage : public CImportListPage {
 public:
  CImportFilePage(HWND parent, CMyBoxPalette& palette);

  // A root item for the file (named without its folder); open: it becomes
  // the opened file. A file the tree holds already keeps its item.
  void AddFile(const char* path, bool open);
  void RebuildTree();
  // Keeps the id to select, re-lists the files and opens the opened one again.
  void ShowFile(const char* id);
  // Mode 1: the opened file's name; mode 0: the same, and its item is
  // deleted and the list emptied. Empty (and the list emptied) when none.
  std::string GetOpenedFile(int mode);
  // Toggles an item: opens it (closing the others) or closes it.
  void ToggleItem(HTREEITEM item);
  HTREEITEM FindFile(std::string_view name) const;
  bool IsOpened(HTREEITEM item) const;

  const std::string& OpenedFile() const { return openedFile_; }
  CMyBoxStateTree& Tree() { return tree_; }

 protected:
  bool OnInitDialog() override;
  void Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) override;
  void LayoutList(int cx, int listBottom) override;

 private:
  void SetOpened(HTREEITEM item, bool opened);
  void CloseAllItems();
  void OpenItem(HTREEITEM item);
  void CloseItem(HTREEITEM item);
  void ListFileNames();

  CMyBoxStateTree tree_;
  CSkinStatic title_;
  CPaneSplitterBar splitter_;
  std::string openedFile_;
};

// The keyword page's genre groups: the sub-genre items carry their group.
class CImportKeywordPage : public CImportListPage {
 public:
  CImportKeywordPage(HWND parent, CMyBoxPalette& palette);
  ~CImportKeywordPage() override;

  void OnSearch();
  // Checks (or for a click on a checked item unchecks) a sub-genre item.
  void CheckGroup(HTREEITEM item, bool byClick);
  void ShowPage() { FillPage(page_); }
  void RemoveDeletedItems(const char* ids);
  int RefreshItem(const char* id, int row);
  // Empties the tree, the list and the records, and resets the captions.
  void Clear();

  const tagSIMPORTGROUPDATA* CurrentGroup() const { return group_; }
  CMyBoxGenreTree& Tree() { return tree_; }
  plat::ctl::ComboBox& Keyword() { return keyword_; }
  plat::ctl::Button& SearchButton() { return search_; }
  bool IsChecked(HTREEITEM item) const;

  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) override;
  void UpdateCountTexts() override;
  void AfterFill(int rows) override;
  void LayoutList(int cx, int listBottom) override;

 private:
  void FillGenreTree(int groups);
  void ResetCaptions();
  void UncheckAll();
  void EnableSearchForText(bool trimBoth);

  CSkinStatic title_;
  CPaneSplitterBar splitter_;
  plat::ctl::ComboBox keyword_;
  plat::ctl::Button search_;
  CMyBoxGenreTree tree_;
  std::list<tagSIMPORTGROUPDATA> groups_;
  const tagSIMPORTGROUPDATA* group_ = nullptr;
  std::string lastKeyword_;
};

class CImportDeleteDlg : public CSkinDlg {
 public:
  explicit CImportDeleteDlg(HWND parent);

 protected:
  // The keyboard starts on the default button, "選択した地点情報": Enter
  // does what its frame shows, never the deletion of the whole file.
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override { EndDialog(kDeleteSelectedPoints); }
  void OnCancel() override { EndDialog(kDeleteNothing); }
};

// Registers the templates of the imported-data pages and the delete confirmation.
void RegisterImportPageTemplates();
