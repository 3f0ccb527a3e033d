// The favourites palette of the palette column (CMyBoxPalette) and its date
// page (CMyBoxDatePage). The palette runs every search of its pages on the
// local contents store, shows a progress text in the asking page while the
// store's answer is outstanding, hands the answer's records to the page
// that asked, sets its command buttons by the selection and centres the map
// on a chosen favourite.
//
// The store answers by posting to the main frame, which calls the palette's
// answer operations (OnSearchMyBox) through the program's links.
//
// GUI thread only. The palette owns its pages; each page owns the copies of
// the records its list shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/palette/page_layout.h"
#include "app/favorites/rules/genre_list.h"
#include "app/favorites/rules/import_point_array.h"
#include "app/favorites/rules/folder_ids.h"
#include "app/favorites/lists/mybox_list_box.h"
#include "app/favorites/palette/pane_splitter_bar.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/icon_tree.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/tree_view.h"
#include "platform/draw/bitmap.h"

class CLocalContents;
class CImportManager;
class CImportFilePage;
class CImportDatePage;
class CImportKeywordPage;
class CImportListPage;
struct tagSREGPOINTDATA;

inline constexpr unsigned kMyBoxPaletteTemplate = 241;
inline constexpr unsigned kMyBoxFolderPageTemplate = 243;
inline constexpr unsigned kMyBoxDatePageTemplate = 244;
inline constexpr unsigned kMyBoxGenrePageTemplate = 242;
inline constexpr unsigned kMyBoxKeywordPageTemplate = 245;

namespace mybox_ids {
// The palette.
inline constexpr int kTabs = 1394, kOrganize = 1398, kChange = 1017, kDelete = 1361, kDetails = 1397;
inline constexpr int kShowMap = 1384, kImport = 1304, kExport = 1305;
inline constexpr int kImportTabs = 1395, kFavouritesRadio = 161, kImportRadio = 162;
// The pages' shared controls.
inline constexpr int kSearch = 1304, kResultCaption = 1422, kResultCount = 1055;
// The folder page.
inline constexpr int kFolderCaption = 1403, kFolderTree = 1404, kSplitter = 1401, kFolderList = 1402;
// The date page.
inline constexpr int kDateRecent = 157, kDateRange = 1002, kDateList = 1402;
inline constexpr int kBeginYear = 1409, kBeginMonth = 1411, kBeginDay = 1412;
inline constexpr int kEndYear = 1415, kEndMonth = 1417, kEndDay = 1419;
// The genre page.
inline constexpr int kGenreCaption = 1399, kGenreTree = 1400, kGenreList = 1402, kGenreLatest = 1459;
// The keyword page.
inline constexpr int kKeywordCaption = 1081, kKeywordBox = 1397, kKeywordTree = 1400, kKeywordList = 1423;
}  // namespace mybox_ids

// What the palette needs of the program (the main frame and the map).
class CMyBoxPaletteHost {
 public:
  virtual ~CMyBoxPaletteHost() = default;
  virtual CLocalContents* Store() = 0;
  // The main frame's online flag and its favourites session flag.
  virtual bool IsOnline() = 0;
  virtual bool IsSessionValid() = 0;
  // Whether the store's last answer succeeded (the main frame evaluated it).
  virtual bool LastAnswerOk() = 0;
  // A memo favourite is being changed on the map.
  virtual bool IsMemoChanging() = 0;
  // The organiser is open (its close gives the organise button back).
  virtual bool IsOrganiserOpen() = 0;
  // The map control's UpdateMap through the map view's wrapper.
  virtual void UpdateMap(int lon, int lat, double scale, double angle) = 0;
  virtual void FocusMainFrame() = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  // The favourites tool button released: the palette closes.
  virtual void ClosePalette() = 0;

  // The imported-data pages: the import manager (null: none) and the
  // keyword history of their searches, newest first.
  virtual CImportManager* ImportManager() = 0;
  // kind 5: the favourites' keyword page; 6: the imported-data keyword page.
  virtual std::vector<std::string> KeywordHistory(int kind) = 0;
  virtual void AddKeywordHistory(int kind, std::string_view keyword) = 0;
  // Whether the favourites palette is the palette shown in the column.
  virtual bool IsPaletteShown() = 0;

  // What the command buttons ask of the main frame and the map view. The
  // map tools a change or deletion closes first: the route search panel
  // (tool button 2) and the measuring tool (tool button 8).
  virtual bool IsRouteToolVisible() = 0;
  virtual bool IsMeasureToolVisible() = 0;
  virtual void RunToolButton(int type, int mode) = 0;
  // The main frame's markers: a change from the palette, a details request,
  // a new registration, and a memo changed in place at a window point.
  virtual void SetPaletteChange(bool on) = 0;
  virtual void SetDetailRequest(bool on) = 0;
  virtual void ClearNewRegistration() = 0;
  virtual void BeginMemoChange(POINT window) = 0;
  // The favourite edit state's flag 0x04 (the imported change reads it).
  virtual bool EditStateFlag4() = 0;
  virtual bool CalcLonlatToWindow(int lon, int lat, POINT* window) = 0;
  // The icon dialog made when missing; the frame's favourite genre list
  // loaded (false on failure).
  virtual void ShowIconDialog() = 0;
  virtual bool LoadFavoriteGenres() = 0;
  // The register and edit dialog with an imported point (mode 1: edit the
  // point; 0: register it as a favourite), and its deletion notice.
  virtual void SetImportData(const tagSREGPOINTDATA& point, int mode) = 0;
  virtual void OnFavouritesDeleted(std::string_view dtnos) = 0;
  // The icon dialog: the icon selected (empty: none), the position taken,
  // and the registration from imported data marked (one control hidden).
  virtual void SelectIcon(std::string_view icon) = 0;
  virtual void SetIconPosition(int lon, int lat) = 0;
  virtual void MarkImportRegistration() = 0;
  // The detail page of an imported point written and shown (picture: the
  // photograph it was imported from, or empty).
  virtual void ShowImportDetailPage(const tagSREGPOINTDATA& point, const std::string& picture) = 0;
  // Import: a running route simulation stopped; the file filter of the
  // enabled formats (empty: none); the open dialog (false: cancelled); the
  // parsed command line cleared and the files imported.
  virtual void StopRouteSimulation() = 0;
  virtual std::string ImportFilter() = 0;
  virtual bool ChooseImportFiles(const std::string& filter, std::vector<std::string>* paths) = 0;
  virtual void ImportFiles(const std::vector<std::string>& paths) = 0;
  // The export selection dialog with the favourites and imported points
  // chosen beforehand (",a,b," framed; empty: none).
  virtual void RunExport(const std::string& favourites, const std::string& imported) = 0;
  // The organiser: synchronised with the service, then shown over the
  // disabled main frame.
  virtual void OpenOrganiser() = 0;
  // Whether the store takes one more favourite, and the user's limit.
  virtual bool CanAddFavourite() = 0;
  virtual int FavouriteLimit() = 0;
  // The delete confirmation of the imported file tab (6, 1 or 2).
  virtual int AskImportDelete(HWND owner) = 0;
};

// The delete confirmation dialog of the imported file tab, run modally
// over the owner: 6 the checked file, 1 the selected points, 2 nothing.
int RunImportDeleteDialog(HWND owner);

// Days of a month: 31, 30, or for February 29 in a year divisible by 4 and
// not by 100, else 28; 0 for a month outside 1-12.
int DaysInMonth(int year, int month);
// A date row of year (2001 to this year), month and day boxes set to the
// day `now`.
void InitDateRow(plat::ctl::ComboBox& years, plat::ctl::ComboBox& months, plat::ctl::ComboBox& days, int year,
                 int month, int day);
// Refills the day box for the chosen year and month, keeping the chosen
// day (the last day when the month is shorter).
void RefillDays(plat::ctl::ComboBox& years, plat::ctl::ComboBox& months, plat::ctl::ComboBox& days);
// The chosen number of a box of numbers (0 when none is chosen).
int ChosenNumber(plat::ctl::ComboBox& box);
// A keyword as the keyword pages search it: blanks trimmed on both sides
// and every run of ASCII blanks reduced to one.
std::string ReduceKeyword(std::string_view text);
// The row text of a result: "%s  %d/%d\r\n  %s" with the title, the month
// and day of the update stamp, and the comment.
std::string MyBoxResultRowText(const tagSMYBOXDATA& record);

class CMyBoxPalette;

// The tree of a favourites page: a press on a node's state image, a double
// click and Space or Right arrow on the selected node go to the page. The
// folder trees are plain trees; the genre trees are icon trees, whose items
// carry their genre icons (and the page's pointer as the item's user data).
template <class Tree>
class CStateClickTree : public Tree {
 public:
  std::function<void(HTREEITEM)> onStateClick;
  std::function<void()> onToggle;
  // Whether the last onToggle came from Space or Right arrow (not a double click).
  bool toggledByKey = false;

 protected:
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};

using CMyBoxStateTree = CStateClickTree<plat::ctl::TreeView>;
using CMyBoxGenreTree = CStateClickTree<CIconTree>;
extern template class CStateClickTree<plat::ctl::TreeView>;
extern template class CStateClickTree<CIconTree>;

// A genre tree's item: `text` under `parent` (TVI_ROOT: a top-level genre)
// with the genre icon of `icon` (an icon code, the mark id of a record; 0:
// none) and `data` as its user data; sub-genre items take the unchecked or
// closed state image `stateImage` (0: none). The icon is drawn over the
// start of the label: the genre items' texts begin with two ideographic
// spaces for it, and a sub-genre item with an icon is given the same room.
HTREEITEM InsertGenreItem(CMyBoxGenreTree& tree, std::string_view text, int icon, const void* data,
                          int stateImage, HTREEITEM parent);
// The icon code of a genre record's mark id (0: none).
template <std::size_t N>
int IconCode(const char (&mark)[N]) {
  return std::atoi(std::string(FieldText(mark)).c_str());
}

// The palette's state images: 1 the chosen (open) item, 2 an item not chosen.
const plat::draw::Bitmap& MyBoxStateImages();

class CMyBoxFolderPage : public CSkinDlg {
 public:
  CMyBoxFolderPage(HWND parent, CMyBoxPalette& palette);
  ~CMyBoxFolderPage() override;

  // A child folder of the current node, with a placeholder under it when
  // it has child folders of its own.
  bool AddFolderNode(const tagSMYFOLDER& folder);
  void ExpandCurrentNode();
  int AddRow(const tagSMYBOXDATA& record);
  void ShowResultCount(int count);
  void ClearCountLabels(bool leaveOpenMark);
  void ClearAll(bool rebuildRoot);
  // Rebuilds the tree from the store and opens the folder that was open.
  void Refresh();
  void FreeRows();
  // A click on a node's folder image: opens it, or closes the open one.
  void ClickFolderImage(HTREEITEM node);
  // A double click, Space or Right arrow on the selected node.
  void ToggleSelectedFolder(bool force);
  // The first expansion of a node that still has its placeholder.
  void OnItemExpanding(HTREEITEM node);
  // The open node, marked closed; 0 when none is open.
  HTREEITEM CloseOpenFolder();
  // Whether a node is the placeholder of children not loaded yet.
  bool IsPlaceholder(HTREEITEM node) const;
  // The node's folder id (the root's for the root node).
  std::string FolderIdOf(HTREEITEM node) const;

  bool folderOpen = false;
  bool refreshing = false;
  int rowCount = 0;

  CMyBoxStateTree& Tree() { return tree_; }
  CMyBoxListBox& List() { return list_; }
  CSkinStatic& Caption() { return result_; }
  CSkinStatic& CountLabel() { return count_; }
  HTREEITEM Root() const { return root_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildRoot();
  void AddPlaceholder(HTREEITEM parent);
  bool FirstChildIsPlaceholder(HTREEITEM node) const;
  void SetOpenMark(HTREEITEM node, bool open);
  bool IsOpen(HTREEITEM node) const;
  void CloseNode(HTREEITEM node);
  void OpenNode(HTREEITEM node);
  void ReloadSubtree(HTREEITEM node);
  void ResetList();
  void Layout(int cx, int cy);

  CMyBoxPalette& palette_;
  CMyBoxStateTree tree_;
  CMyBoxListBox list_;
  CSkinStatic caption_, result_, count_;
  CPaneSplitterBar splitter_;
  plat::ctl::Button latest_;
  std::list<tagSMYFOLDER> folders_;
  std::list<tagSMYBOXDATA> rows_;
  std::string pendingId_;
  HTREEITEM root_ = 0, current_ = 0, refound_ = 0;
};

class CMyBoxDatePage : public CSkinDlg {
 public:
  CMyBoxDatePage(HWND parent, CMyBoxPalette& palette);
  ~CMyBoxDatePage() override;

  // The search with the current settings.
  void OnSearch();
  int AddResultItem(const tagSMYBOXDATA& record);
  void ShowResultCount(int n, int routes, int ownPositions);
  void ResetCaption();
  void ClearResults();

  bool Waiting() const { return waiting_; }
  void SetErrorMessages(bool on) { errorMessages_ = on; }
  int resultCount = 0;

  CMyBoxListBox& List() { return list_; }
  CSkinRadioButton& RecentRadio() { return recent_; }
  CSkinRadioButton& RangeRadio() { return range_; }
  plat::ctl::ComboBox& Combo(int id);
  CSkinStatic& Caption() { return caption_; }
  CSkinStatic& CountLabel() { return count_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FreeRecords();
  void OnMonthChosen(bool begin);
  void EnableDateLists();
  std::string DateText(int yearId, int monthId, int dayId);
  void Layout(int cx, int cy);

  CMyBoxPalette& palette_;
  plat::ctl::Control hiddenRecent_, hiddenRange_;
  CSkinRadioButton recent_, range_;
  plat::ctl::ComboBox beginYear_, beginMonth_, beginDay_, endYear_, endMonth_, endDay_;
  plat::ctl::Button search_;
  CMyBoxListBox list_;
  CSkinStatic caption_, count_;
  std::list<tagSMYBOXDATA> records_;
  bool waiting_ = false;
  bool errorMessages_ = true;
};

// The genre page: the genres and sub-genres that hold favourites, with
// their counts, and the favourites of the one sub-genre opened. The palette
// fills the tree (LoadGenreList) and the list (its search answers).
class CMyBoxGenrePage : public CSkinDlg {
 public:
  CMyBoxGenrePage(HWND parent, CMyBoxPalette& palette);
  ~CMyBoxGenrePage() override;

  // "%s %d/%d\r\n %s": title, month and day of the update, comment.
  static std::string RowText(const tagSMYBOXDATA& record);
  int AddRow(const tagSMYBOXDATA& record);
  void ShowResultCount(int count);
  void ClearCountLabels(bool leaveOpenMark);
  void FreeRows();
  void ClearTree() { tree_.DeleteAllItems(); }
  // Rebuilds the tree from the store and opens the sub-genre that was open.
  void Refresh();
  // A press on a node's state image; a double click, Space or Right arrow
  // on the selected node.
  void OnTreeClick(HTREEITEM node);
  void ToggleSelectedSubGenre();
  // The open sub-genre node, marked closed; 0 when none is open.
  HTREEITEM CloseOpenSubGenre();
  bool IsOpen(HTREEITEM node) const;

  std::string pendingKey;
  HTREEITEM refound = 0;
  int rowCount = 0;
  bool subGenreOpen = false;

  CMyBoxGenreTree& Tree() { return tree_; }
  CMyBoxListBox& List() { return list_; }
  CSkinStatic& Caption() { return result_; }
  CSkinStatic& CountLabel() { return count_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 private:
  void ResetList();
  void Open(HTREEITEM node);
  void Close(HTREEITEM node);
  void Layout(int cx, int cy);

  CMyBoxPalette& palette_;
  CMyBoxGenreTree tree_;
  CMyBoxListBox list_;
  CSkinStatic caption_, result_, count_;
  CPaneSplitterBar splitter_;
  plat::ctl::Button latest_;
  std::list<tagSMYBOXDATA> rows_;
};

// The keyword page: the genres holding favourites that match one or two
// keywords, as a tree with check marks, and the matching favourites of the
// checked sub-genre. The palette runs both searches and hands the answers over.
class CMyBoxKeywordPage : public CSkinDlg {
 public:
  CMyBoxKeywordPage(HWND parent, CMyBoxPalette& palette);
  ~CMyBoxKeywordPage() override;

  void OnSearch();
  // The store's genre results into the tree.
  void FillGenreTree(CLocalContents& store);
  int AddResultItem(const tagSMYBOXDATA& record);
  void ShowResultCount(int count);
  void ResetCaptions(bool keepChecks);
  void RemoveDeletedItems(const std::string& dtnos);
  void RefreshItem(std::int32_t dtno, int row);
  void ClearResults();
  void ClearGenreRecords();
  // A click on a check mark or a double click (byClick), or Space / Right.
  void ChooseSubGenre(HTREEITEM item, bool byClick);
  bool IsChecked(HTREEITEM item) const;

  bool waiting = false;
  int resultCount = 0;

  CMyBoxGenreTree& Tree() { return tree_; }
  CMyBoxListBox& List() { return list_; }
  plat::ctl::ComboBox& Keyword() { return keyword_; }
  plat::ctl::Button& SearchButton() { return search_; }
  CSkinStatic& Caption() { return result_; }
  CSkinStatic& CountLabel() { return count_; }
  const std::string& LastKeyword() const { return lastKeyword_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void UncheckAll();
  void FillHistory();
  void Layout(int cx, int cy);

  CMyBoxPalette& palette_;
  CSkinStatic caption_, result_, count_;
  CPaneSplitterBar splitter_;
  plat::ctl::ComboBox keyword_;
  plat::ctl::Button search_;
  CMyBoxGenreTree tree_;
  CMyBoxListBox list_;
  std::list<tagSMYBOXDATA> rows_;
  std::list<tagSMYBOXSUBGENRE> genres_;
  std::string lastKeyword_;
};

class CMyBoxPalette : public CSkinDlg {
 public:
  // The requesters of a search.
  static constexpr int kNone = -1, kFolderTree = 1, kFolderItems = 2, kGenreItems = 3, kKeywordItems = 4;
  static constexpr int kByDate = 5, kKeywordGenres = 6;
  static constexpr UINT_PTR kProgressTimer = 100;
  // The favourites tabs.
  static constexpr int kFolderTab = 0, kDateTab = 1, kGenreTab = 2, kKeywordTab = 3;

  CMyBoxPalette(HWND parent, CMyBoxPaletteHost& host);
  ~CMyBoxPalette() override;

  bool Create();

  // Search starters: false for a missing text, else the request is sent.
  bool SearchByDate(const char* begin, const char* end, bool useRange);
  bool SearchFolderTree(const char* folderId);
  bool SearchFolderItems(const char* folderId, bool keep);
  bool SearchGenreItems(const char* genre, const char* subGenre);
  bool SearchKeywordItems(const char* genre, const char* subGenre, const char* keyword);
  bool SearchKeywordGenres(const char* keyword);
  // The store's answer to a keyword genre search.
  void OnSearchGenre(WPARAM wParam, LPARAM lParam);
  void ClearKeywordPage();
  // Rebuilds the counted genre set from the store and fills the genre
  // page's tree with it.
  bool LoadGenreList();
  // The counted set and the genre page's tree built afresh.
  void ReloadGenreList();
  CGenreList& Genres() { return genres_; }
  // The store's answer to a folder search.
  void OnSearchMyFolder(WPARAM wParam, LPARAM lParam);
  // The store's answer to a favourites search.
  void OnSearchMyBox(WPARAM wParam, LPARAM lParam);
  void StopSearchTimer();
  void SetSearching(int busy);
  void EndSearch() { SetSearching(0); }
  void EnableOrganize(bool enable);
  void EnableItemButtons(bool enable);
  void EnableSingleItemButtons(bool enable);
  // The row buttons for a change of a favourites list's selection:
  // 変更, 詳細 and 地図表示 for exactly one row, 削除 for any, given
  // that the list has results.
  void OnListSelection(std::size_t selected, bool results);
  // Whether that favourites tab is the one shown.
  bool IsShownTab(int tab) { return !importShown_ && CurrentTab() == tab; }
  // Centres the map on the record's position when it has one.
  void CenterMapOnItem(const tagSMYBOXDATA* record);
  // Re-runs the date search after a change of the favourites, sets the
  // buttons, redraws the map and saves the store.
  void RefreshAll();
  void ClearAll();
  // Keeps two panes that share a height at least 10 pixels each.
  static void BalancePaneHeights(int* upper, int* lower);
  int CountFolderItems(const char* folderId) const;

  // The change bookkeeping (set when a change starts from the palette).
  void RecordChange(std::int32_t dtno, int tab) {
    changeDtno_ = dtno;
    changeTab_ = tab;
  }

  // The imported-data set: its tabs, shown instead of the favourites set
  // while the radio button "インポートデータ" is checked.
  static constexpr int kFileTab = 0, kImportDateTab = 1, kImportKeywordTab = 2;
  bool ImportSetShown() const { return importShown_; }
  // 10: the imported-data set with its file page; 11: the set as the radio
  // buttons choose it. -1 for another code.
  int ExecCommand(int code);
  // States 0-4 of the imported pages' selections (see the pages).
  void EnableImportButtons(int state);
  void RefreshImportPages();
  // Hands an imported file to the file page: -1 for a null path.
  int AddImportFile(const char* path, int value);
  // After a change from the palette has ended: the changed row refreshed.
  void RefreshCurrentSearch();
  // After an imported point was edited: its rows on the date and file pages
  // (the point given, else the one being changed from the palette).
  void RefreshEditedImport(std::string_view pointId = {});
  int CurrentImportTab();
  void ShowImportTab(int tab);
  CImportFilePage* FilePage() { return file_.get(); }
  CImportDatePage* ImportDatePage() { return importDate_.get(); }
  CImportKeywordPage* ImportKeywordPage() { return importKeyword_.get(); }
  CImportListPage* CurrentImportPage();
  CSkinRadioButton& FavouritesRadio() { return favouritesRadio_; }
  CSkinRadioButton& ImportRadio() { return importRadio_; }
  CSkinTabCtrl& ImportTabs() { return importTabs_; }
  // Set by the main frame's import after points were registered.
  bool fileRefreshPending = false;

  // The command buttons.
  void OnChange();
  void OnChangeImport();
  void OnDelete();
  void OnDetail();
  void OnShowOnMap();
  void OnOrganize();
  void OnImport();
  void OnExport();
  // Operations the map view, the register dialog and the organiser call.
  void DeleteMyBoxByDtno(int dtno);
  void DeleteMyBoxList(const std::string& dtnos);
  int EditImportData(const char* id, bool centre);
  int RegistImportAsMyBox(const char* id);
  void ShowImportDetail(const char* id);
  void WriteImportDetailPage(const tagSREGPOINTDATA& point);
  void DeleteImportFile(int n, const char* ids, bool keywordTab);
  // One imported point deleted from outside the palette (the register
  // panel): its rows go from every imported-data page that shows it.
  void DeleteImportPoint(std::string_view pointId);
  void OnOrganizeClosed();
  // The selections the commands act on.
  const tagSMYBOXDATA* GetSelectedMyBox(int* index);
  std::string GetSelectedMyBoxIds(int* tab);
  const tagSIMPORTLISTDATA* GetSelectedImport(int* index);
  std::string GetSelectedImportIds(int* count);
  const std::string& LastDeletionList() const { return lastDeletion_; }

  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

  int Requester() const { return requester_; }
  bool TimerRunning() const { return timerRunning_; }
  int CurrentTab();
  void ShowTab(int tab);
  CMyBoxDatePage* DatePage() { return date_.get(); }
  CMyBoxFolderPage* FolderPage() { return folder_.get(); }
  CMyBoxGenrePage* GenrePage() { return genre_.get(); }
  CMyBoxKeywordPage* KeywordPage() { return keyword_.get(); }
  CSkinTabCtrl& Tabs() { return tabs_; }
  plat::ctl::Button& Button(int id);
  // Presses button id as the Space key does when it is enabled, then gives
  // the focus back to `back`: the Delete key of the result lists.
  void PressButtonFor(int id, plat::ctl::Control& back);
  CMyBoxPaletteHost& Host() { return host_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnOK() override;
  void OnCancel() override {}
  void OnTimer(UINT_PTR id) override;

 private:
  void StartSearch(int requester);
  void SetButtonsForTab();
  void SetButtonsForImportTab();
  void SetButtonsForCount(int count);
  void OnSetChosen();
  void TellStoreInUse();
  void ShowFavouritesSet(bool show);
  void ShowImportSet(bool show);
  void OnImportTabChange();
  void CloseMapTools();
  void DeleteOpenedFile();
  CMyBoxListBox* CurrentMyBoxList();
  int CurrentMyBoxCount();
  void DistributeToDatePage(CLocalContents& store, int n);
  void DistributeToFolderPage(CLocalContents& store, int n);
  void DistributeToGenrePage(CLocalContents& store, int n);
  void DistributeToKeywordPage(CLocalContents& store, int n);
  template <class Page, class AddRow, class ShowCount>
  void FillResultList(Page& page, int tab, CLocalContents& store, int n, bool reselectChanged, AddRow addRow,
                      ShowCount showCount);
  void Layout();
  CSkinStatic* ProgressLabel();

  CMyBoxPaletteHost& host_;
  CSkinTabCtrl tabs_;
  CTabPageSwitcher switcher_;
  plat::ctl::Button organize_, change_, delete_, details_, showMap_, import_, export_, close_;
  std::unique_ptr<CMyBoxFolderPage> folder_;
  std::unique_ptr<CMyBoxDatePage> date_;
  std::unique_ptr<CMyBoxGenrePage> genre_;
  std::unique_ptr<CMyBoxKeywordPage> keyword_;
  // The favourite being changed from the keyword page: its dtno and row.
  std::int32_t keywordChangeDtno_ = 0;
  int keywordChangeRow_ = -1;
  CGenreList genres_;
  CSkinTabCtrl importTabs_;
  CTabPageSwitcher importSwitcher_;
  std::unique_ptr<CImportFilePage> file_;
  std::unique_ptr<CImportDatePage> importDate_;
  std::unique_ptr<CImportKeywordPage> importKeyword_;
  CSkinRadioButton favouritesRadio_, importRadio_;
  bool importShown_ = false;
  bool storeInUseTold_ = false;  // the store held by another program was told since it was last read
  // The imported point being changed: its id, tab and keyword-page row.
  std::string importChangeId_;
  int importChangeTab_ = -1, importChangeRow_ = -1;
  std::string lastDeletion_, lastImportSelection_;
  std::string keptFolderId_;
  bool folderResultsEmpty_ = false;
  int requester_ = kNone;
  bool timerRunning_ = false;
  int ticks_ = 0;
  std::int32_t changeDtno_ = 0;
  int changeTab_ = -1;
};
