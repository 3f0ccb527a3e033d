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

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "app/favorites/folder_ids.h"
#include "app/favorites/mybox_list_box.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/tree_view.h"
#include "platform/draw/bitmap.h"

class CLocalContents;

inline constexpr unsigned kMyBoxPaletteTemplate = 241;
inline constexpr unsigned kMyBoxFolderPageTemplate = 243;
inline constexpr unsigned kMyBoxDatePageTemplate = 244;

namespace mybox_ids {
// The palette.
inline constexpr int kTabs = 1394, kOrganize = 1398, kChange = 1017, kDelete = 1361, kDetails = 1397;
inline constexpr int kShowMap = 1384, kImport = 1304, kExport = 1305;
// The pages' shared controls.
inline constexpr int kSearch = 1304, kResultCaption = 1422, kResultCount = 1055;
// The folder page.
inline constexpr int kFolderCaption = 1403, kFolderTree = 1404, kSplitter = 1401, kFolderList = 1402;
// The date page.
inline constexpr int kDateRecent = 157, kDateRange = 1002, kDateList = 1402;
inline constexpr int kBeginYear = 1409, kBeginMonth = 1411, kBeginDay = 1412;
inline constexpr int kEndYear = 1415, kEndMonth = 1417, kEndDay = 1419;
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
  // The map control's UpdateMap through the map view's wrapper.
  virtual void UpdateMap(int lon, int lat, double scale, double angle) = 0;
  virtual void FocusMainFrame() = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  // The favourites tool button released: the palette closes.
  virtual void ClosePalette() = 0;
};

// Days of a month: 31, 30, or for February 29 in a year divisible by 4 and
// not by 100, else 28; 0 for a month outside 1-12.
int DaysInMonth(int year, int month);
// The row text of a result: "%s  %d/%d\r\n  %s" with the title, the month
// and day of the update stamp, and the comment.
std::string MyBoxResultRowText(const tagSMYBOXDATA& record);

class CMyBoxPalette;

// The tree of a favourites page: a press on a node's state image, a double
// click and Space or Right arrow on the selected node go to the page.
class CMyBoxStateTree : public plat::ctl::TreeView {
 public:
  std::function<void(HTREEITEM)> onStateClick;
  std::function<void()> onToggle;

 protected:
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};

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

  CMyBoxPalette& palette_;
  CMyBoxStateTree tree_;
  CMyBoxListBox list_;
  CSkinStatic caption_, splitter_, result_, count_;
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
  void FillDays(plat::ctl::ComboBox& days, int year, int month, int keep);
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

  int Requester() const { return requester_; }
  bool TimerRunning() const { return timerRunning_; }
  int CurrentTab();
  void ShowTab(int tab);
  CMyBoxDatePage* DatePage() { return date_.get(); }
  CMyBoxFolderPage* FolderPage() { return folder_.get(); }
  CSkinTabCtrl& Tabs() { return tabs_; }
  plat::ctl::Button& Button(int id);
  CMyBoxPaletteHost& Host() { return host_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnOK() override;
  void OnCancel() override {}
  void OnTimer(UINT_PTR id) override;

 private:
  void StartSearch(int requester);
  void SetButtonsForTab();
  void SetButtonsForCount(int count);
  void DistributeToDatePage(CLocalContents& store, int n);
  void DistributeToFolderPage(CLocalContents& store, int n);
  void Layout();
  CSkinStatic* ProgressLabel();

  CMyBoxPaletteHost& host_;
  CSkinTabCtrl tabs_;
  CTabPageSwitcher switcher_;
  plat::ctl::Button organize_, change_, delete_, details_, showMap_, import_, export_, close_;
  std::unique_ptr<CMyBoxFolderPage> folder_;
  std::unique_ptr<CMyBoxDatePage> date_;
  std::string keptFolderId_;
  bool folderResultsEmpty_ = false;
  int requester_ = kNone;
  bool timerRunning_ = false;
  int ticks_ = 0;
  std::int32_t changeDtno_ = 0;
  int changeTab_ = -1;
};
