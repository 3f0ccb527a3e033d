// The favourites palette: its template, the search coordination with the
// progress text, the button states and the map centring.
#include "app/favorites/palette/mybox_palette.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <initializer_list>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/store/local_contents.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace mybox_ids;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;

// Each palette's constructor calls this, and call_once makes the later calls do nothing, so the
// five templates are registered a single time per process. It has to run ahead of Create, which
// builds the window from the template id.
void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate p;
    p.style = WS_CHILD;
    p.cx = 160;
    p.cy = 320;
    p.items = {
        Item("SysTabControl32", kTabs, "", kVisible | WS_TABSTOP, 3, 20, 154, 250),
        Item("SysTabControl32", kImportTabs, "", WS_TABSTOP, 3, 20, 154, 250),
        Item("Button", kOrganize, "お気に入りの整理"_sj, kPush, 3, 274, 70, 12),
        Item("Button", kChange, "変更"_sj, kPush, 76, 274, 24, 12),
        Item("Button", kDelete, "削除"_sj, kPush, 102, 274, 24, 12),
        Item("Button", kDetails, "詳細"_sj, kPush, 128, 274, 24, 12),
        Item("Button", kImport, "インポート"_sj, kPush, 3, 290, 44, 12),
        Item("Button", kExport, "エクスポート"_sj, kPush, 50, 290, 50, 12),
        Item("Button", kShowMap, "地図表示"_sj, kPush, 104, 290, 50, 12),
        Item("Button", IDOK, "×"_sj, kPush, 148, 1, 10, 8),
    };
    plat::dlg::RegisterDialogTemplate(kMyBoxPaletteTemplate, p);

    DialogTemplate f;
    f.style = WS_CHILD;
    f.cx = 150;
    f.cy = 240;
    f.items = {
        Item("Static", kFolderCaption, "Myフォルダで見る"_sj, kVisible, 3, 3, 120, 8),
        Item("Button", kSearch, "最新取得"_sj, 0, 110, 1, 36, 10),
        Item("SysTreeView32", kFolderTree, "",
             kVisible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                 TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
             3, 14, 144, 70),
        Item("Static", kSplitter, "すぷりった～。"_sj, kVisible, 0, 86, 150, 3),
        Item("ListBox", kFolderList, "",
             kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE,
             3, 92, 144, 132),
        Item("Static", kResultCaption, "検索結果："_sj, kVisible, 3, 228, 60, 8),
        Item("Static", kResultCount, "件数だジョ！！"_sj, kVisible, 70, 228, 76, 8),
    };
    plat::dlg::RegisterDialogTemplate(kMyBoxFolderPageTemplate, f);

    DialogTemplate d;
    d.style = WS_CHILD;
    d.cx = 150;
    d.cy = 240;
    d.items = {
        Item("Button", kDateRecent, "", BS_AUTORADIOBUTTON, 3, 3, 120, 10),
        Item("Button", kDateRange, "", BS_AUTORADIOBUTTON, 3, 15, 120, 10),
        Item("Static", 1407, "最近登録した順に見る"_sj, 0, 3, 3, 120, 10),
        Item("Static", 1408, "登録日時から探す"_sj, 0, 3, 15, 120, 10),
    };
    // The date range rows are appended here, after the radio buttons and before the result list,
    // so the item order is radios, rows, list. The list has to be inserted after this call to keep
    // that order.
    AddDateRangeRows(d.items);
    d.items.insert(d.items.end(), {
        Item("ListBox", kDateList, "",
             kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE,
             3, 74, 144, 150),
        Item("Static", kResultCaption, "検索結果："_sj, kVisible, 3, 228, 60, 8),
        Item("Static", kResultCount, "件数だジョ！！"_sj, kVisible, 70, 228, 76, 8),
    });
    plat::dlg::RegisterDialogTemplate(kMyBoxDatePageTemplate, d);

    DialogTemplate g;
    g.style = WS_CHILD;
    g.cx = 150;
    g.cy = 240;
    g.items = {
        Item("Static", kGenreCaption, "ジャンルごとに見る"_sj, kVisible, 3, 3, 120, 8),
        Item("Button", kGenreLatest, "最新取得"_sj, 0, 110, 1, 36, 10),
        Item("SysTreeView32", kGenreTree, "",
             kVisible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
             3, 14, 144, 70),
        Item("Static", kSplitter, "", kVisible, 0, 86, 150, 3),
        Item("ListBox", kGenreList, "",
             kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE,
             3, 92, 144, 132),
        Item("Static", kResultCaption, "検索結果："_sj, kVisible, 3, 228, 60, 8),
        Item("Static", kResultCount, "", kVisible, 70, 228, 76, 8),
    };
    plat::dlg::RegisterDialogTemplate(kMyBoxGenrePageTemplate, g);

    DialogTemplate k;
    k.style = WS_CHILD;
    k.cx = 150;
    k.cy = 240;
    k.items = {
        Item("Static", kKeywordCaption, "タイトル・コメント・アクセスで探す"_sj, kVisible, 3, 3, 144, 8),
        Item("ComboBox", kKeywordBox, "", kVisible | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 3, 14,
             104, 80),
        Item("Button", kSearch, "検索"_sj, kPush, 110, 14, 36, 12),
        Item("SysTreeView32", kKeywordTree, "",
             kVisible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
             3, 30, 144, 54),
        Item("Static", kSplitter, "", kVisible, 0, 86, 150, 3),
        Item("ListBox", kKeywordList, "",
             kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE,
             3, 92, 144, 132),
        Item("Static", kResultCaption, "検索結果："_sj, kVisible, 3, 228, 60, 8),
        Item("Static", kResultCount, "", kVisible, 70, 228, 76, 8),
    };
    plat::dlg::RegisterDialogTemplate(kMyBoxKeywordPageTemplate, k);
  });
}

// The index is used unchecked, so tab must be 0 to 3. The strings are static, which keeps the
// returned pointer valid after the call.
const char* TabName(int tab) {
  static const std::string names[] = {" Myフォルダ "_sj, "  日付  "_sj, " ジャンル "_sj, "  コメント  "_sj};
  return names[tab].c_str();
}

const char* ImportTabName(int tab) {
  static const std::string names[] = {"  ファイル  "_sj, "  日付  "_sj, "  コメント  "_sj};
  return names[tab].c_str();
}

}  // namespace

int DaysInMonth(int year, int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return (year % 4 == 0 && year % 100 != 0) ? 29 : 28;
    // A month outside 1 to 12 has no days, so a caller can detect an invalid month by the 0.
    default: return 0;
  }
}

// Squeezes runs of spaces to one and drops those at both ends, so "  a   b " becomes "a b".
// Comparing single bytes is sound for Shift_JIS text because the second byte of a double-byte
// character is 0x40 or higher and can't be mistaken for a space. A full-width space is therefore
// kept as it is.
std::string ReduceKeyword(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    // The space is written only when another character follows, which is what drops trailing
    // spaces; the check for an empty result drops the leading ones.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Builds a two-line row: title and date, then the comment. An update time beginning 2004-05-09
// gives the title, two spaces and "5/9", a line break, two spaces and the comment. Numbers that
// can't be parsed stay 0, so an empty time shows as "0/0".
std::string MyBoxResultRowText(const tagSMYBOXDATA& record) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(record.lstupdt, "%4d-%2d-%2d-%2d-%2d-%2d", &y, &mo, &d, &h, &mi, &s);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "  %d/%d\r\n  ", mo, d);
  return std::string(FieldText(record.title)) + buffer + std::string(FieldText(record.cmt));
}

// Binding only ties each control id to its member; the windows themselves don't exist until
// Create, so nothing here may use a control's handle.
CMyBoxPalette::CMyBoxPalette(HWND parent, CMyBoxPaletteHost& host)
    : CSkinDlg(kMyBoxPaletteTemplate, parent), host_(host) {
  RegisterTemplates();
  BindControl(kTabs, &tabs_);
  BindControl(kImportTabs, &importTabs_);
  BindControl(kOrganize, &organize_);
  BindControl(kChange, &change_);
  BindControl(kDelete, &delete_);
  BindControl(kDetails, &details_);
  BindControl(kShowMap, &showMap_);
  BindControl(kImport, &import_);
  BindControl(kExport, &export_);
  BindControl(IDOK, &close_);
}

// The order matters. The timer goes while the window handle still exists, the switchers let go of
// their plain page pointers before the pages are deleted, and the pages go before the palette
// window that is their parent.
CMyBoxPalette::~CMyBoxPalette() {
  StopSearchTimer();
  switcher_.RemoveAllPages();
  importSwitcher_.RemoveAllPages();
  importKeyword_.reset();
  importDate_.reset();
  file_.reset();
  keyword_.reset();
  genre_.reset();
  date_.reset();
  folder_.reset();
  Destroy();
}

// Falls back to the import button for kImport and for an id it doesn't know, so the returned
// reference is valid for whatever id is passed.
plat::ctl::Button& CMyBoxPalette::Button(int id) {
  switch (id) {
    case kOrganize: return organize_;
    case kChange: return change_;
    case kDelete: return delete_;
    case kDetails: return details_;
    case kShowMap: return showMap_;
    case kExport: return export_;
    case IDOK: return close_;
    default: return import_;
  }
}

// Clicks a button by sending it a press and release of the space bar, so the usual click handling
// runs. The keys are posted, not sent: the click takes place after this returns, when the focus is
// already back on the calling control. A disabled button is left alone, focus included.
void CMyBoxPalette::PressButtonFor(int id, plat::ctl::Control& back) {
  plat::ctl::Button& button = Button(id);
  if (!button.IsEnabled()) return;
  button.SetFocus();
  plat::PostMessage(button.Handle(), WM_KEYDOWN, VK_SPACE, 0);
  plat::PostMessage(button.Handle(), WM_KEYUP, VK_SPACE, 0);
  back.SetFocus();
}

// The dialog window has to exist first because the pages take its handle as parent. On a failure
// part way, the pages made so far stay in their members until the destructor releases them.
bool CMyBoxPalette::Create() {
  if (!CSkinDlg::Create()) return false;
  tabs_.SetMinTabWidth(20);
  switcher_.SetTabCtrl(&tabs_);
  folder_ = std::make_unique<CMyBoxFolderPage>(Handle(), *this);
  date_ = std::make_unique<CMyBoxDatePage>(Handle(), *this);
  genre_ = std::make_unique<CMyBoxGenrePage>(Handle(), *this);
  keyword_ = std::make_unique<CMyBoxKeywordPage>(Handle(), *this);
  if (!folder_->Create() || !date_->Create() || !genre_->Create() || !keyword_->Create()) return false;
  // Pages are later shown by tab number, so they must be added in the order of the tab constants.
  // The switcher is handed plain pointers; the unique_ptr members keep the ownership.
  switcher_.AddPage(TabName(kFolderTab), folder_.get());
  switcher_.AddPage(TabName(kDateTab), date_.get());
  switcher_.AddPage(TabName(kGenreTab), genre_.get());
  switcher_.AddPage(TabName(kKeywordTab), keyword_.get());
  switcher_.ShowPage(0);
  EnableItemButtons(false);
  organize_.Enable(host_.IsOnline());
  // Dtno 0 with tab -1 stands for no remembered change: -1 equals no tab, so FillResultList finds
  // nothing to select again.
  changeDtno_ = 0;
  changeTab_ = -1;

  importTabs_.SetMinTabWidth(20);
  importSwitcher_.SetTabCtrl(&importTabs_);
  file_ = std::make_unique<CImportFilePage>(Handle(), *this);
  importDate_ = std::make_unique<CImportDatePage>(Handle(), *this);
  importKeyword_ = std::make_unique<CImportKeywordPage>(Handle(), *this);
  if (!file_->Create() || !importDate_->Create() || !importKeyword_->Create()) return false;
  importSwitcher_.AddPage(ImportTabName(kFileTab), file_.get());
  importSwitcher_.AddPage(ImportTabName(kImportDateTab), importDate_.get());
  importSwitcher_.AddPage(ImportTabName(kImportKeywordTab), importKeyword_.get());
  importTabs_.SetCurSel(0);
  importSwitcher_.ShowPage(0);

  favouritesRadio_.CreateEx(0, "お気に入り"_sj, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_OWNERDRAW,
                            RECT{5, 5, 105, 27}, Handle(), kFavouritesRadio);
  importRadio_.CreateEx(0, "インポートデータ"_sj, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{110, 5, 255, 27},
                        Handle(), kImportRadio);
  favouritesRadio_.SetCheckState(1);
  favouritesRadio_.SetPartner(0, &importRadio_);
  importRadio_.SetPartner(0, &favouritesRadio_);
  // The hidden set is handled first and the shown one last, since showing a set is what fixes
  // importShown_ and the button states.
  ShowImportSet(false);
  ShowFavouritesSet(true);
  export_.ShowWindow(true);
  file_->RebuildTree();
  // Runs after the controls and pages have been created, because it measures their windows and
  // places the others from the results.
  Layout();
  return true;
}

// Both sets share the organise button: hiding the favourites turns its caption into "add to
// favourites", showing them restores "organise". Hiding leaves importShown_ unchanged, so a switch
// must also show the other set.
void CMyBoxPalette::ShowFavouritesSet(bool show) {
  if (!show) {
    tabs_.ShowWindow(false);
    switcher_.ShowPages(SW_HIDE);
    organize_.SetWindowText("お気に入りに追加"_sj);
    return;
  }
  // Must be cleared before SetButtonsForTab, because the favourites' button methods return at once
  // while the imported data is shown.
  importShown_ = false;
  tabs_.ShowWindow(true);
  switcher_.ShowPages(SW_SHOW);
  organize_.SetWindowText("お気に入りの整理"_sj);
  SetButtonsForTab();
}

void CMyBoxPalette::ShowImportSet(bool show) {
  if (!show) {
    importTabs_.ShowWindow(false);
    importSwitcher_.ShowPages(SW_HIDE);
    return;
  }
  // Must be set before SetButtonsForImportTab, because EnableImportButtons does nothing while the
  // favourites are shown.
  importShown_ = true;
  importTabs_.ShowWindow(true);
  importSwitcher_.ShowPages(SW_SHOW);
  SetButtonsForImportTab();
}

// Hides one set before showing the other. The import pages are refreshed last, since
// RefreshImportPages returns early until ShowImportSet has set importShown_.
void CMyBoxPalette::OnSetChosen() {
  if (favouritesRadio_.GetCheckState() == 1) {
    ShowImportSet(false);
    ShowFavouritesSet(true);
    return;
  }
  ShowFavouritesSet(false);
  ShowImportSet(true);
  RefreshImportPages();
}

// Accepts codes 10 and 11 and answers -1 for others without touching anything. Both codes apply
// the set chosen by the radio buttons; 10 also goes to the file tab.
int CMyBoxPalette::ExecCommand(int code) {
  if (code != 10 && code != 11) return -1;
  OnSetChosen();
  if (code == 10) ShowImportTab(kFileTab);
  SetButtonsForImportTab();
  return 0;
}

// Yields a usable tab number in each case: before the control exists, or when GetCurSel reports no
// selection as -1, the answer is the file tab.
int CMyBoxPalette::CurrentImportTab() {
  const int tab = importTabs_.Handle() != 0 ? importTabs_.GetCurSel() : 0;
  return tab == kImportDateTab || tab == kImportKeywordTab ? tab : kFileTab;
}

CImportListPage* CMyBoxPalette::CurrentImportPage() {
  switch (CurrentImportTab()) {
    case kImportDateTab: return importDate_.get();
    case kImportKeywordTab: return importKeyword_.get();
    default: return file_.get();
  }
}

void CMyBoxPalette::ShowImportTab(int tab) {
  if (tab < kFileTab || tab > kImportKeywordTab) return;
  if (importTabs_.GetCurSel() != tab) importTabs_.SetCurSel(tab);
  // Selecting a tab from code sends no TCN_SELCHANGE, so the page switch that a user's click would
  // cause is made directly. It runs even if the tab was already selected.
  OnImportTabChange();
}

void CMyBoxPalette::OnImportTabChange() {
  const int tab = CurrentImportTab();
  importSwitcher_.ShowPage(tab);
  if (tab == kImportDateTab && importDate_) {
    // Lets the newly shown page paint before its pending data is loaded. Other messages are
    // handled here as well, so the handlers of this class can run in the middle of this method.
    plat::Application::ProcessPendingEvents();
    importDate_->ShowPending(nullptr);
    plat::Application::ProcessPendingEvents();
  }
  // A refresh of the file page can be left pending while another tab is in front; it is made up
  // for here when the file tab comes forward.
  if (tab == kFileTab && fileRefreshPending) RefreshImportPages();
  SetButtonsForImportTab();
}

void CMyBoxPalette::SetButtonsForImportTab() {
  if (!file_ || !importDate_ || !importKeyword_) return;
  switch (CurrentImportTab()) {
    case kImportDateTab:
      // The date page passes its number of selected rows as the state, or 0 when it has no
      // results. Three selected rows thus give state 3, which leaves just the delete button on.
      EnableImportButtons(importDate_->ResultCount() > 0
                              ? static_cast<int>(importDate_->List().GetSelItems().size())
                              : 0);
      break;
    case kImportKeywordTab:
      importKeyword_->List().SetFocus();
      EnableImportButtons(importKeyword_->GetSelectionState());
      break;
    default: EnableImportButtons(file_->GetSelectionState()); break;
  }
}

// State 0 turns the five buttons off and 1 turns them on. State 2 leaves change and organise off,
// and other values leave only delete on.
void CMyBoxPalette::EnableImportButtons(int state) {
  if (!importShown_) return;
  change_.Enable(state == 1);
  organize_.Enable(state == 1);
  showMap_.Enable(state == 1 || state == 2);
  details_.Enable(state == 1 || state == 2);
  delete_.Enable(state != 0);
}

void CMyBoxPalette::RefreshImportPages() {
  if (!host_.IsPaletteShown() || !importShown_ || !file_ || !importDate_) return;
  const int tab = CurrentImportTab();
  if (tab == kFileTab && fileRefreshPending) {
    // Cleared before events are processed, because one of those events may lead back into this
    // method; the flag then keeps the file from being shown a second time.
    fileRefreshPending = false;
    plat::Application::ProcessPendingEvents();
    file_->ShowFile(importChangeId_.c_str());
    plat::Application::ProcessPendingEvents();
    // Emptied only after ShowFile, which is given a pointer into this string.
    importChangeId_.clear();
  } else if (tab == kImportDateTab) {
    importDate_->ShowPending(nullptr);
  }
  file_->Invalidate(true);
  TellStoreInUse();
}

// Another program that holds the store (one stopped in the middle of a
// change) keeps the imported data from being read: the lists and the map
// may lack it meanwhile, and the user hears why, once until the store is
// read again.
void CMyBoxPalette::TellStoreInUse() {
  CImportManager* manager = host_.ImportManager();
  if (manager == nullptr) return;
  // Once the store can be read, the flag is reset so that a later lock is reported anew.
  if (!manager->StoreInUse()) {
    storeInUseTold_ = false;
    return;
  }
  if (storeInUseTold_) return;
  // Set before the message is shown, so that a call arriving while it is up doesn't bring up a
  // second one.
  storeInUseTold_ = true;
  host_.ShowMessage(importmgr::StoreOpenText(stowen::kErrInUse), MB_OK);
}

// Answers -1 for a null path or when the file page doesn't exist yet. The 0 means that the path
// was handed on; what AddFile made of it is not reported.
int CMyBoxPalette::AddImportFile(const char* path, int value) {
  if (path == nullptr || !file_) return -1;
  file_->AddFile(path, value != 0);
  plat::Application::ProcessPendingEvents();
  return 0;
}

void CMyBoxPalette::RefreshEditedImport(std::string_view pointId) {
  // An empty id stands for the import changed last. The copy is needed because the pages take a C
  // string and a string_view need not end in a null character.
  const std::string id = pointId.empty() ? importChangeId_ : std::string(pointId);
  if (importDate_) importDate_->AfterDelete(0, 1, id.c_str());
  if (file_) file_->AfterDelete(0, 1, id.c_str());
}

// A remembered import change takes precedence and is used up here. Without one, the current
// favourites tab is recorded in changeTab_, which later lets FillResultList select the changed
// favourite again on that tab.
void CMyBoxPalette::RefreshCurrentSearch() {
  if (!importChangeId_.empty()) {
    importChangeTab_ = CurrentImportTab();
    if (importChangeTab_ == kImportKeywordTab && importKeyword_)
      importKeyword_->RefreshItem(importChangeId_.c_str(), importChangeRow_);
    importChangeId_.clear();
    return;
  }
  changeTab_ = CurrentTab();
  if (changeTab_ == kKeywordTab && keyword_) keyword_->RefreshItem(keywordChangeDtno_, keywordChangeRow_);
}

// As with the import tabs, a control that doesn't exist or has no selection counts as the first
// tab, so callers always get one of the four tab numbers.
int CMyBoxPalette::CurrentTab() {
  const int tab = tabs_.Handle() != 0 ? tabs_.GetCurSel() : 0;
  return tab == kDateTab || tab == kGenreTab || tab == kKeywordTab ? tab : kFolderTab;
}

void CMyBoxPalette::ShowTab(int tab) {
  if (tab < kFolderTab || tab > kKeywordTab) return;
  if (tabs_.GetCurSel() != tab) tabs_.SetCurSel(tab);
  switcher_.ShowPage(tab);
  SetButtonsForTab();
}

// The steps build on each other. With 3 of 10 rows selected, EnableItemButtons(false) first turns
// everything off, then delete comes back because it can take several rows, then organise comes
// back when online because it needs no selection. With no row selected and results present, the
// item buttons are on.
void CMyBoxPalette::SetButtonsForTab() {
  const int count = CurrentMyBoxCount();
  CMyBoxListBox* list = CurrentMyBoxList();
  if (CurrentTab() == kKeywordTab && keyword_) keyword_->Keyword().SetFocus();
  const int selected = list != nullptr ? static_cast<int>(list->GetSelItems().size()) : 0;
  EnableItemButtons(selected < 2 && count > 0);
  if (count > 0 && selected > 0) delete_.Enable(true);
  if (host_.IsOnline()) EnableOrganize(true);
}

void CMyBoxPalette::OnOK() { host_.ClosePalette(); }

// There is one timer and one requester for all searches, so a new search takes over from the
// previous one. Callers run this before they ask the store, so that requester_ already names the
// right page when the answer is handled.
void CMyBoxPalette::StartSearch(int requester) {
  StopSearchTimer();
  timerRunning_ = SetTimer(kProgressTimer, 500);
  ticks_ = 0;
  requester_ = requester;
}

// The item searches share SearchObject and differ in which arguments they fill: genre pair, date
// pair, keyword or folder id, with null for the unused ones. Without useRange both dates are null
// too, even if the caller passed some.
bool CMyBoxPalette::SearchByDate(const char* begin, const char* end, bool useRange) {
  if (useRange && (begin == nullptr || end == nullptr)) return false;
  CLocalContents* store = host_.Store();
  if (store == nullptr) return false;
  StartSearch(kByDate);
  store->SearchObject(nullptr, nullptr, useRange ? begin : nullptr, useRange ? end : nullptr, nullptr, nullptr, 0);
  return true;
}

bool CMyBoxPalette::SearchGenreItems(const char* genre, const char* subGenre) {
  CLocalContents* store = host_.Store();
  if (genre == nullptr || subGenre == nullptr || store == nullptr) return false;
  StartSearch(kGenreItems);
  store->SearchObject(genre, subGenre, nullptr, nullptr, nullptr, nullptr, 0);
  return true;
}

bool CMyBoxPalette::SearchKeywordItems(const char* genre, const char* subGenre, const char* keyword) {
  CLocalContents* store = host_.Store();
  if (genre == nullptr || subGenre == nullptr || keyword == nullptr || store == nullptr) return false;
  StartSearch(kKeywordItems);
  store->SearchObject(genre, subGenre, nullptr, nullptr, keyword, nullptr, 0);
  return true;
}

bool CMyBoxPalette::SearchKeywordGenres(const char* keyword) {
  CLocalContents* store = host_.Store();
  if (keyword == nullptr || store == nullptr) return false;
  StartSearch(kKeywordGenres);
  store->SearchGenre(keyword);
  return true;
}

// Clears requester_ only if it still names this search, so that an item search started in the
// meantime gets its own answer. A failed answer leaves the tree unfilled but still resets the
// captions.
void CMyBoxPalette::OnSearchGenre(WPARAM, LPARAM) {
  StopSearchTimer();
  if (requester_ == kKeywordGenres) requester_ = kNone;
  if (!keyword_) return;
  CLocalContents* store = host_.Store();
  if (host_.LastAnswerOk() && store != nullptr) {
    keyword_->FillGenreTree(*store);
    if (host_.IsOnline()) EnableOrganize(true);
  }
  keyword_->ResetCaptions(false);
}

void CMyBoxPalette::ClearKeywordPage() {
  if (!keyword_) return;
  keyword_->ResetCaptions(false);
  keyword_->ClearGenreRecords();
  keyword_->ClearResults();
}

// Through the genre page's refresh, which opens again the sub-genre that
// was open (and lists it), so the list never shows what no node opened.
void CMyBoxPalette::ReloadGenreList() {
  if (genre_ && genre_->Handle() != 0) return genre_->Refresh();
  // LoadGenreList adds to genres_ without emptying it, so the old entries have to go first.
  genres_.Clear(true);
  LoadGenreList();
}

// Works in two passes: from the store into genres_, then from genres_ into the tree of the genre
// page. Without a page only the first pass runs, and the result is true in either case.
bool CMyBoxPalette::LoadGenreList() {
  CLocalContents* store = host_.Store();
  if (store != nullptr) {
    const int n = store->CountUsedGenres();
    for (int i = 0; i < n; ++i) {
      const std::optional<LocalGenre> genre = store->GetUsedGenre(i);
      if (!genre) continue;
      const std::string_view code = FieldText(genre->genre.gnrcd);
      // The genres for the own position and the saved routes are left out of the list, and so out
      // of the tree built from it.
      if (code == kOwnPositionGenre || code == kSavedRouteGenre) continue;
      genres_.AddGenre(genre->genre, true);
      // The text field of a sub-genre holds its number of items as digits; text that isn't a
      // number counts as 0.
      for (const tagSMYBOXSUBGENRE& sub : genre->subs) genres_.AddSubGenre(sub, std::atoi(std::string(FieldText(sub.text)).c_str()));
    }
  }
  if (!genre_) return true;
  CMyBoxGenreTree& tree = genre_->Tree();
  const int count = genres_.GetGenreCount(true);
  for (int g = 0; g < count; ++g) {
    const tagSMYBOXGENRE* genre = genres_.GetGenre(g, true);
    if (genre == nullptr) continue;
    // GetSubGenre takes only an index, so it depends on this call having picked the genre. The
    // returned number of sub-genres bounds both loops below.
    const int subs = genres_.FindGenre(genre->gnrcd, true);
    int total = 0;
    for (int k = 0; k < subs; ++k)
      if (const tagSSUBGENREITEM* sub = genres_.GetSubGenre(k, true)) total += sub->count;
    char text[96];
    // A genre shows the sum of its sub-genres: counts of 3 and 4 give "(7". The closing text is
    // appended outside the buffer, so a long name cut to fit can't cut it off as well.
    std::snprintf(text, sizeof text, "%s(%d", std::string(FieldText(genre->name)).c_str(), total);
    const HTREEITEM top = InsertGenreItem(tree, "　　"_sj + std::string(text) + "件)"_sj, IconCode(genre->mkid), nullptr, 0,
                                          TVI_ROOT);
    for (int k = 0; k < subs; ++k) {
      const tagSSUBGENREITEM* sub = genres_.GetSubGenre(k, true);
      if (sub == nullptr) continue;
      std::snprintf(text, sizeof text, "%s(%d", std::string(FieldText(sub->rec.name)).c_str(), sub->count);
      const HTREEITEM node = InsertGenreItem(tree, std::string(text) + "件)"_sj, IconCode(sub->rec.mkid), sub, 2, top);
      // The key is the genre code followed directly by the sub-genre code. When it matches, the
      // new node is noted in refound, so the genre page can find the same sub-genre in the rebuilt
      // tree. An empty key means nothing is looked for.
      if (!genre_->pendingKey.empty() &&
          genre_->pendingKey == std::string(FieldText(sub->rec.gnrcd)) + std::string(FieldText(sub->rec.subgnr)))
        genre_->refound = node;
    }
  }
  // With no genres the tree gets a single line saying that no data is registered.
  if (count == 0) tree.InsertItem("登録されているデータがありません。"_sj);
  return true;
}

bool CMyBoxPalette::SearchFolderTree(const char* folderId) {
  CLocalContents* store = host_.Store();
  if (folderId == nullptr || store == nullptr) return false;
  StartSearch(kFolderTree);
  folderResultsEmpty_ = false;
  // The answer lists the favourites of the folder whose children it brings.
  keptFolderId_ = folderId;
  store->SearchFolder(folderId);
  return true;
}

// With keep set, keptFolderId_ is left alone; OnSearchMyFolder calls it that way, passing that
// very string as folderId.
bool CMyBoxPalette::SearchFolderItems(const char* folderId, bool keep) {
  CLocalContents* store = host_.Store();
  if (folderId == nullptr || store == nullptr) return false;
  StartSearch(kFolderItems);
  if (!keep) keptFolderId_ = folderId;
  store->SearchObject(nullptr, nullptr, nullptr, nullptr, nullptr, folderId, 0);
  return true;
}

// Second step of opening a folder: SearchFolderTree asks for the child folders, this adds them to
// the tree, then SearchFolderItems asks for the favourites, whose answer reaches OnSearchMyBox.
// During a refresh of the folder page the last step is left out.
void CMyBoxPalette::OnSearchMyFolder(WPARAM, LPARAM) {
  CLocalContents* store = host_.Store();
  if (!host_.LastAnswerOk() || store == nullptr || !folder_) {
    StopSearchTimer();
    requester_ = kNone;
    return;
  }
  const int n = store->ResultCount();
  // Having no child folders doesn't end the work, since the folder may still hold favourites; the
  // search below then starts the timer again.
  if (n == 0) {
    folderResultsEmpty_ = true;
    StopSearchTimer();
  }
  tagSMYFOLDER record{};
  for (int i = 0; i < n && store->GetFolderResult(i, &record) == 1; ++i) folder_->AddFolderNode(record);
  folder_->ExpandCurrentNode();
  // Must come before SearchFolderItems, which sets requester_ to its own value; clearing it
  // afterwards would make OnSearchMyBox drop the answer.
  requester_ = kNone;
  if (!folder_->refreshing) SearchFolderItems(keptFolderId_.c_str(), true);
}

// May be called with no timer running. The flag is cleared even when the window is already gone.
void CMyBoxPalette::StopSearchTimer() {
  if (timerRunning_ && Handle() != 0) KillTimer(kProgressTimer);
  timerRunning_ = false;
}

// Only the date and folder searches have a label for the progress text. The genre and keyword
// searches get null, and OnTimer then writes nothing.
CSkinStatic* CMyBoxPalette::ProgressLabel() {
  if (requester_ == kByDate && date_) return &date_->Caption();
  if ((requester_ == kFolderTree || requester_ == kFolderItems) && folder_) return &folder_->Caption();
  return nullptr;
}

void CMyBoxPalette::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) return CSkinDlg::OnTimer(id);
  ++ticks_;
  std::string text = "検索中"_sj;
  // The dots go 1, 2, 3, 0 and start again, since StartSearch sets ticks_ to 0 and it is raised
  // before use. At 500 ms a tick, one round takes two seconds.
  text.append(static_cast<std::size_t>(ticks_ % 4), '.');
  if (CSkinStatic* label = ProgressLabel()) label->SetText(text.c_str());
}

// 1 turns the organise button off, 0 turns it on when online, and other values change nothing.
// While the imports are shown that button has another role and is left alone.
void CMyBoxPalette::SetSearching(int busy) {
  if (importShown_) return;
  if (busy == 1) {
    organize_.Enable(false);
  } else if (busy == 0 && host_.IsOnline()) {
    EnableOrganize(true);
  }
}

// While the organiser is open its button stays off: the organiser's own
// answers pass through the palette's rules too.
void CMyBoxPalette::EnableOrganize(bool enable) {
  if (!importShown_) organize_.Enable(enable && !host_.IsOrganiserOpen());
}

// While a memo is being changed, details and map stay available but change, delete and organise
// are held off.
void CMyBoxPalette::EnableItemButtons(bool on) {
  if (importShown_) return;
  details_.Enable(on);
  showMap_.Enable(on);
  const bool change = on && !host_.IsMemoChanging();
  change_.Enable(change);
  delete_.Enable(change);
  EnableOrganize(host_.IsOnline() && change);
  // Turning the buttons off also ends the progress timer, so a call with false right after
  // StartSearch would stop the progress text of the new search.
  if (!change) StopSearchTimer();
}

void CMyBoxPalette::EnableSingleItemButtons(bool on) {
  if (importShown_) return;
  change_.Enable(on);
  details_.Enable(on);
  showMap_.Enable(on);
  EnableOrganize(host_.IsOnline());
}

// Change, details and map need exactly one row, while delete takes one or more. Two selected rows
// therefore leave delete on and those three off, unless a memo is being changed, which holds
// delete off too.
void CMyBoxPalette::OnListSelection(std::size_t selected, bool results) {
  if (importShown_) return;
  EnableSingleItemButtons(selected == 1 && results);
  delete_.Enable(selected > 0 && results && !host_.IsMemoChanging());
}

void CMyBoxPalette::OnSearchMyBox(WPARAM, LPARAM) {
  StopSearchTimer();
  SetSearching(0);
  CLocalContents* store = host_.Store();
  // Copied and cleared before the results are handed out, so a search started while a page is
  // being filled keeps its own entry in requester_.
  const int requester = requester_;
  requester_ = kNone;
  if (store == nullptr || !date_ || !folder_ || !genre_ || !keyword_ ||
      (requester != kByDate && requester != kFolderItems && requester != kGenreItems &&
       requester != kKeywordItems))
    return;
  // A failed answer only resets the captions or counts of the page that asked; the button states
  // are not recalculated.
  if (!host_.LastAnswerOk()) {
    if (requester == kByDate) date_->ResetCaption();
    if (requester == kFolderItems) folder_->ClearCountLabels(true);
    if (requester == kGenreItems) genre_->ClearCountLabels(true);
    if (requester == kKeywordItems) keyword_->ResetCaptions(true);
    return;
  }
  const int n = store->ResultCount();
  if (requester == kByDate) DistributeToDatePage(*store, n);
  if (requester == kFolderItems) DistributeToFolderPage(*store, n);
  if (requester == kGenreItems) DistributeToGenrePage(*store, n);
  if (requester == kKeywordItems) DistributeToKeywordPage(*store, n);
  // The buttons follow the tab in front, which need not be the page that was just filled.
  SetButtonsForCount(CurrentMyBoxCount());
}

void CMyBoxPalette::SetButtonsForCount(int count) {
  if (count > 0) {
    EnableItemButtons(true);
  } else {
    EnableItemButtons(false);
    if (host_.IsOnline()) EnableOrganize(true);
  }
}

// Fills a page's result list with the store's n records and shows their
// count. The row of the favourite last changed on that page is selected
// again when reselectChanged (the first row otherwise); the list takes the
// focus when its tab is shown, and the remembered change is used up.
template <class Page, class AddRow, class ShowCount>
void CMyBoxPalette::FillResultList(Page& page, int tab, CLocalContents& store, int n, bool reselectChanged,
                                   AddRow addRow, ShowCount showCount) {
  int remembered = -1;
  tagSMYBOXDATA record{};
  // Stops at the first record that can't be fetched, so fewer than n rows may be added while the
  // count shown is still based on n.
  for (int i = 0; i < n && store.GetListResult(i, &record) == 1; ++i) {
    const int row = addRow(record);
    // Uses the row number returned by addRow rather than i, so the right row is found even if a
    // page places its rows in another order.
    if (reselectChanged && changeTab_ == tab && record.dtno == changeDtno_) remembered = row;
  }
  showCount();
  if (n > 0) {
    page.List().SetSel(remembered >= 0 ? remembered : 0, true);
    if (CurrentTab() == tab) page.List().SetFocus();
  }
  if (changeTab_ == tab) {
    changeTab_ = -1;
    changeDtno_ = 0;
  }
}

// An answer that the page no longer waits for is dropped, leaving its list as it is. The folder,
// genre and keyword pages make the same check with their own flags.
void CMyBoxPalette::DistributeToDatePage(CLocalContents& store, int n) {
  if (!date_->Waiting()) return;
  FillResultList(
      *date_, kDateTab, store, n, true, [&](const tagSMYBOXDATA& r) { return date_->AddResultItem(r); },
      [&] {
        int routes = 0, positions = 0;
        store.CountRoutesAndPositions(&routes, &positions);
        date_->ShowResultCount(n, routes, positions);
      });
  date_->resultCount = n;
}

void CMyBoxPalette::DistributeToFolderPage(CLocalContents& store, int n) {
  if (!folder_->folderOpen) return;
  FillResultList(
      *folder_, kFolderTab, store, n, true, [&](const tagSMYBOXDATA& r) { return folder_->AddRow(r); },
      [&] { folder_->ShowResultCount(n); });
  folder_->rowCount = n;
}

void CMyBoxPalette::DistributeToGenrePage(CLocalContents& store, int n) {
  if (!genre_->subGenreOpen) return;
  FillResultList(
      *genre_, kGenreTab, store, n, true, [&](const tagSMYBOXDATA& r) { return genre_->AddRow(r); },
      [&] { genre_->ShowResultCount(n); });
  genre_->rowCount = n;
}

// Passes false for reselectChanged, so the first row is selected. A changed favourite is dealt
// with on this page by RefreshCurrentSearch, which refreshes the single row.
void CMyBoxPalette::DistributeToKeywordPage(CLocalContents& store, int n) {
  if (!keyword_->waiting) return;
  FillResultList(
      *keyword_, kKeywordTab, store, n, false, [&](const tagSMYBOXDATA& r) { return keyword_->AddResultItem(r); },
      [&] { keyword_->ShowResultCount(n); });
  keyword_->resultCount = n;
}

// A position counts as present only when both coordinates are above zero. A missing record gets
// the same message as one without a position.
void CMyBoxPalette::CenterMapOnItem(const tagSMYBOXDATA* record) {
  if (record != nullptr && record->lon > 0 && record->lat > 0) {
    host_.UpdateMap(record->lon, record->lat, -1.0, -1.0);
    host_.FocusMainFrame();
    return;
  }
  host_.ShowMessage("選択されたデータには、経緯度情報がありません。"_sj, MB_OK | MB_ICONINFORMATION);
}

void CMyBoxPalette::RefreshAll() {
  if (date_) {
    // The date search is run with its error messages off, so that a general refresh doesn't
    // interrupt the user, and they are switched on again straight after.
    date_->SetErrorMessages(false);
    date_->OnSearch();
    date_->SetErrorMessages(true);
    // The pages share one requester and one timer. Handling waiting events between the refreshes
    // gives an answer the chance to reach its page before the next search takes over.
    plat::Application::ProcessPendingEvents();
  }
  if (folder_) {
    folder_->Refresh();
    plat::Application::ProcessPendingEvents();
  }
  if (genre_) {
    genre_->Refresh();
    plat::Application::ProcessPendingEvents();
  }
  // The keyword page isn't searched again here; the favourites deleted last are just taken out of
  // its list.
  if (CurrentTab() == kKeywordTab && keyword_ && !lastDeletion_.empty()) keyword_->RemoveDeletedItems(lastDeletion_);
  SetButtonsForCount(CurrentMyBoxCount());
  host_.UpdateMap(0, 0, 0.0, 0.0);
  if (CLocalContents* store = host_.Store()) store->SaveFile(1);
}

void CMyBoxPalette::ClearAll() {
  // Stopped first, so that a timer tick can't write progress text over the captions reset below.
  StopSearchTimer();
  if (date_) {
    date_->ClearResults();
    date_->ResetCaption();
  }
  if (folder_) {
    folder_->ClearAll(true);
    folder_->ClearCountLabels(false);
  }
  genres_.Clear(true);
  if (genre_) {
    genre_->ClearTree();
    genre_->List().ResetItems();
    genre_->rowCount = 0;
    genre_->FreeRows();
  }
  if (keyword_) {
    keyword_->ClearResults();
    keyword_->ClearGenreRecords();
    keyword_->ResetCaptions(false);
  }
}

// Keeps both panes at 10 or more by taking the missing height from the other: 4 and 100 become 10
// and 94. When the two don't add up to 20, both end at 10 and the sum grows, so 4 and 8 become 10
// and 10.
void CMyBoxPalette::BalancePaneHeights(int* upper, int* lower) {
  if (upper == nullptr || lower == nullptr) return;
  if (*upper < 10) {
    *lower -= 10 - *upper;
    *upper = 10;
    if (*lower < 10) *lower = 10;
  } else if (*lower < 10) {
    *upper -= 10 - *lower;
    *lower = 10;
    if (*upper < 10) *upper = 10;
  }
}

int CMyBoxPalette::CountFolderItems(const char* folderId) const {
  CLocalContents* store = host_.Store();
  return store == nullptr || folderId == nullptr ? 0 : store->CountFolderObjects(folderId);
}

void CMyBoxPalette::Layout() {
  // WM_SIZE can arrive while the window is still being built, before there are controls to place.
  if (tabs_.Handle() == 0) return;
  const RECT client = GetClientRect();
  if (client.right <= 0 || client.bottom <= 0) return;
  // Moves a control so that its lower edge is at bottom, keeping its left edge and size, and
  // returns its new upper edge for the row above.
  auto place = [&](plat::ctl::Control& c, int bottom) {
    const RECT r = c.GetWindowRect();
    const POINT p = ScreenToClient(POINT{r.left, r.top});
    const int h = r.bottom - r.top;
    c.MoveWindow(RECT{p.x, bottom - h, p.x + (r.right - r.left), bottom});
    return bottom - h;
  };
  // The palette is laid out from the bottom up. With a client height of 400 and buttons 20 high,
  // the lower row spans 375 to 395, the upper row 345 to 365, and the tabs end at 340. Each row's
  // edge is taken from its last button, which relies on the buttons of a row being equally high.
  int top = 0;
  for (plat::ctl::Control* c : std::initializer_list<plat::ctl::Control*>{&import_, &export_, &showMap_})
    top = place(*c, client.bottom - 5);
  int upper = top;
  for (plat::ctl::Control* c : std::initializer_list<plat::ctl::Control*>{&organize_, &change_, &delete_, &details_})
    upper = place(*c, top - 10);
  const RECT t = tabs_.GetWindowRect();
  const POINT tp = ScreenToClient(POINT{t.left, t.top});
  tabs_.MoveWindow(RECT{tp.x, tp.y, client.right - 5, upper - 5});
  // Both tab controls get the same rectangle, as only one set is shown at a time. The pages are
  // laid out after this, once the tab controls have their new size.
  importTabs_.MoveWindow(RECT{tp.x, tp.y, client.right - 5, upper - 5});
  switcher_.LayoutPages();
  importSwitcher_.LayoutPages();
  close_.MoveWindow(RECT{client.right - 21, 5, client.right - 5, 21});
}

bool CMyBoxPalette::PreTranslateMessage(plat::ctl::MSG& msg) {
  // Only a Delete in the result list deletes favourites: in the keyword box
  // it edits the text.
  CMyBoxListBox* list = CurrentMyBoxList();
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && !importShown_ && CurrentMyBoxCount() > 0 &&
      list != nullptr && msg.hwnd == list->Handle() && delete_.IsEnabled()) {
    // Delete is turned into a posted space bar press on the delete button, so the deletion goes
    // through WM_COMMAND like a mouse click. Unlike in PressButtonFor, the focus stays on the
    // button. The original key message still goes on to the base class.
    delete_.SetFocus();
    plat::PostMessage(delete_.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    plat::PostMessage(delete_.Handle(), WM_KEYUP, VK_SPACE, 0);
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CMyBoxPalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    OnSetChosen();
    return 0;
  }
  switch (msg) {
    case WM_SIZE: {
      // The base class handles the new size first; the controls are placed afterwards.
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      Layout();
      return r;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kTabs)) {
        // Leaving a tab turns the organise button on again if a search had switched it off. The 0
        // returned below also tells the tab control that the change is allowed.
        if (hdr->code == TCN_SELCHANGING) SetSearching(0);
        if (hdr->code == TCN_SELCHANGE) ShowTab(CurrentTab());
        return 0;
      }
      if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kImportTabs)) {
        if (hdr->code == TCN_SELCHANGE) OnImportTabChange();
        return 0;
      }
      break;
    }
    case WM_COMMAND:
      if (HiWord(wParam) == BN_CLICKED) {
        switch (LoWord(wParam)) {
          case IDOK: OnOK(); return 0;
          case kChange: OnChange(); return 0;
          case kDelete: OnDelete(); return 0;
          case kDetails: OnDetail(); return 0;
          case kShowMap: OnShowOnMap(); return 0;
          case kOrganize: OnOrganize(); return 0;
          case kImport: OnImport(); return 0;
          case kExport: OnExport(); return 0;
          // Clicks from other ids, such as the two radio buttons, go on to the base class.
          default: break;
        }
      }
      break;
    default: break;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
