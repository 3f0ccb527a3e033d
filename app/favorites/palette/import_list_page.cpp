// The shared part of the imported-data pages: their templates, the result
// list with its records, paging, count texts, the selection state and the
// Delete key; and the delete confirmation.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/palette/page_layout.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace import_ids;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;
// The list allows extended selection, so the code works with GetSelItems and selection states for
// several rows.
constexpr std::uint32_t kListStyle =
    kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE;
constexpr std::uint32_t kTreeStyle =
    kVisible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
    TVS_DISABLEDRAGDROP;

// The paging row and the count texts every page ends with.
void AddPagingRow(DialogTemplate& t, int listId, int listTop) {
  // The list always ends at 196, above the paging row at 212: a top of 74 gives a height of 122, a
  // top of 92 gives 104.
  t.items.push_back(Item("ListBox", listId, "", kListStyle, 3, listTop, 144, 196 - listTop));
  t.items.push_back(Item("Button", kPrev, "前へ"_sj, kPush, 3, 212, 22, 12));
  t.items.push_back(Item("Button", kNext, "次へ"_sj, kPush, 27, 212, 22, 12));
  t.items.push_back(Item("Edit", kPageEdit, "", kVisible | WS_BORDER | WS_TABSTOP, 51, 212, 18, 12));
  t.items.push_back(Item("Static", kPageCount, "", kVisible, 71, 214, 44, 8));
  t.items.push_back(Item("Button", kJump, "ｼﾞｬﾝﾌﾟ"_sj, kPush, 117, 212, 29, 12));
  t.items.push_back(Item("Static", kCaption, "検索結果："_sj, kVisible, 3, 228, 60, 8));
  t.items.push_back(Item("Static", kCount, "", kVisible, 70, 228, 76, 8));
}

}  // namespace

// Builds and registers the templates of the three pages and the delete dialog. Both
// CImportListPage and CImportDeleteDlg call this from their constructors, and call_once makes
// every call after the first do nothing, also across threads.
void RegisterImportPageTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate d = plat::dlg::ChildTemplate(150, 240);
    d.items = {
        Item("Button", kRecent, "", BS_AUTORADIOBUTTON, 3, 3, 120, 10),
        Item("Button", kRange, "", BS_AUTORADIOBUTTON, 3, 15, 120, 10),
    };
    AddDateRangeRows(d.items);
    AddPagingRow(d, kList, 74);
    plat::dlg::RegisterDialogTemplate(kImportDatePageTemplate, d);

    // The tree ends at 84, the splitter covers 86 to 89 and the list starts at 92, so the panes do
    // not overlap before the first layout.
    DialogTemplate f = plat::dlg::ChildTemplate(150, 240);
    f.items = {
        Item("Static", kFileTitle, "ファイルで見る"_sj, kVisible, 3, 3, 120, 8),
        Item("SysTreeView32", kFileTree, "", kTreeStyle, 3, 14, 144, 70),
        Item("Static", kSplitter, "", kVisible, 0, 86, 150, 3),
    };
    AddPagingRow(f, kList, 92);
    plat::dlg::RegisterDialogTemplate(kImportFilePageTemplate, f);

    // This page's list has its own id, kKeywordList, which the page also passes to the
    // CImportListPage constructor so that binding and LBN_SELCHANGE match it. The combo box height
    // of 80 includes the drop-down part.
    DialogTemplate k = plat::dlg::ChildTemplate(150, 240);
    k.items = {
        Item("Static", kKeywordTitle, "タイトル・コメント・アクセスで探す"_sj, kVisible, 3, 3, 144, 8),
        Item("ComboBox", kKeyword, "", kVisible | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 3, 14,
             104, 80),
        Item("Button", kSearch, "検索"_sj, kPush, 110, 14, 36, 12),
        Item("SysTreeView32", kGenreTree, "", kTreeStyle, 3, 30, 144, 54),
        Item("Static", kSplitter, "", kVisible, 0, 86, 150, 3),
    };
    AddPagingRow(k, kKeywordList, 92);
    plat::dlg::RegisterDialogTemplate(kImportKeywordPageTemplate, k);

    // The default button has the id IDOK and stands for the selected points, so Enter chooses
    // those and not the whole file.
    DialogTemplate del;
    del.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    del.caption = "インポートデータの削除確認"_sj;
    del.cx = 200;
    del.cy = 56;
    del.items = {
        Item("Static", kDeleteText, "削除する対象を選択してください。"_sj, kVisible, 8, 8, 184, 10),
        Item("Button", kDeleteFile, "チェックしたファイル"_sj, kPush, 8, 32, 72, 14),
        Item("Button", IDOK, "選択した地点情報"_sj, kPush | BS_DEFPUSHBUTTON, 84, 32, 68, 14),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kPush, 156, 32, 36, 14),
    };
    plat::dlg::RegisterDialogTemplate(kImportDeleteDlgTemplate, del);
  });
}

// Builds the two lines of a row: title, month/day and the mark for points that cannot be edited,
// then the comment. The update time is split at its hyphens, so "2021-03-09-10-20-30" gives "3/9"
// without leading zeros; parts that do not parse stay 0.
std::string ImportResultRowText(const tagSIMPORTLISTDATA& record) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(record.item.lstupdt, "%4d-%2d-%2d-%2d-%2d-%2d", &y, &mo, &d, &h, &mi, &s);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "  %d/%d", mo, d);
  std::string text = std::string(fav::FieldView(record.item.title)) + buffer;
  if (record.noEdit != 0) text += "    ( 編集不可 )"_sj;
  return text + "\r\n  " + std::string(fav::FieldView(record.item.cmt));
}

// Turns a selection into one number for the palette's buttons: 0 for none, 1 for one editable
// point, 2 for one locked point, 3 for several editable ones, 4 for several with at least one
// locked. Null entries, such as those of message rows, are not counted, so a selected message row
// alone gives 0.
int ImportSelectionState(const std::vector<const tagSIMPORTLISTDATA*>& selected) {
  int n = 0;
  bool locked = false;
  for (const tagSIMPORTLISTDATA* r : selected) {
    if (r == nullptr) continue;
    ++n;
    if (r->noEdit != 0) locked = true;
  }
  if (n == 0) return 0;
  if (n == 1) return locked ? 2 : 1;
  return locked ? 4 : 3;
}

// The list id differs between pages, so it is passed in and kept for OnCommand; the paging
// controls have the same ids on all of them. The templates are registered after the CSkinDlg
// constructor has run, so only later steps can rely on them.
CImportListPage::CImportListPage(unsigned templateId, HWND parent, CMyBoxPalette& palette, int listId)
    : CSkinDlg(templateId, parent), palette_(palette), listId_(listId) {
  RegisterImportPageTemplates();
  BindControl(listId, &list_);
  BindControl(kCaption, &caption_);
  BindControl(kCount, &countText_);
  BindControl(kPageCount, &pageCount_);
  BindControl(kPrev, &prev_);
  BindControl(kNext, &next_);
  BindControl(kJump, &jump_);
  BindControl(kPageEdit, &pageEdit_);
}

// The rows go before the records whose addresses they hold, and both go before the window is
// destroyed.
CImportListPage::~CImportListPage() {
  list_.ResetItems();
  records_.clear();
  Destroy();
}

// Any id other than kPrev and kNext gives the jump button.
plat::ctl::Button& CImportListPage::PageButton(int id) {
  if (id == kPrev) return prev_;
  if (id == kNext) return next_;
  return jump_;
}

bool CImportListPage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  ClearCountTexts();
  page_ = 1;
  pageEdit_.SetWindowText("1");
  UpdatePageControls();
  return true;
}

// Rows and records are dropped together, rows first, because each row's item data is an address in
// records_. Pointers obtained from RowRecord are dead after this call.
void CImportListPage::DropRows() {
  list_.ResetItems();
  records_.clear();
}

// Returns null both for a row outside the list, where the control answers LB_ERR, and for a
// message row, whose data is 0. Callers have to check for it.
tagSIMPORTLISTDATA* CImportListPage::RowRecord(int row) const {
  const std::uintptr_t data = list_.GetItemData(row);
  return data == static_cast<std::uintptr_t>(LB_ERR) ? nullptr : reinterpret_cast<tagSIMPORTLISTDATA*>(data);
}

// Empties the texts but leaves their visibility alone, whereas HideCountTexts does the reverse.
// UpdateCountTexts sets both, so it works after either.
void CImportListPage::ClearCountTexts() {
  caption_.SetText("");
  countText_.SetText("");
  pageCount_.SetText("");
}

void CImportListPage::HideCountTexts() {
  caption_.ShowWindow(false);
  countText_.ShowWindow(false);
  pageCount_.ShowWindow(false);
}

void CImportListPage::UpdateCountTexts() {
  if (count_ <= 0) {
    HideCountTexts();
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, " %d ", count_);
  countText_.SetText((std::string(text) + "件"_sj).c_str());
  caption_.SetText("検索結果："_sj);
  std::snprintf(text, sizeof text, "/%d ", PageCount());
  pageCount_.SetText((std::string(text) + "ﾍﾟｰｼﾞ"_sj).c_str());
  for (CSkinStatic* s : {&caption_, &countText_, &pageCount_}) s->ShowWindow(true);
}

// The row stores the address of the copy in records_, not of the argument, so the caller's record
// may go away. It also means records_ must keep its elements in place as more are added.
int CImportListPage::AddRow(const tagSIMPORTLISTDATA& record) {
  records_.push_back(record);
  const int row = list_.AddString(ImportResultRowText(record));
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&records_.back()));
  return row;
}

// Central step of paging: drops the old rows, lets the page's own Fetch supply the entries, adds
// them and brings page number, buttons and selection state up to date. Pages count from 1 and
// smaller numbers become 1; page 3 starts at entry 2 * kPageSize.
void CImportListPage::FillPage(int page) {
  if (page < 1) page = 1;
  page_ = page;
  DropRows();
  std::vector<tagSIMPORTLISTDATA> entries;
  // The total goes in as the known count and may come back changed: the keyword page sets it anew,
  // the file page only reads it as a limit.
  int total = count_;
  Fetch((page - 1) * kPageSize, kPageSize, &entries, &total);
  count_ = total;
  bool selected = false;
  for (const tagSIMPORTLISTDATA& e : entries) {
    const int row = AddRow(e);
    if (!pendingId_.empty() && fav::FieldView(e.pointId) == pendingId_) {
      list_.SetSel(row, true);
      // The id is used up by its first match, so turning pages later does not select by it again.
      pendingId_.clear();
      selected = true;
    }
  }
  if (!entries.empty() && !selected) list_.SetSel(0, true);
  // Runs after count_ has its new value and before the buttons are set, so a page can add its
  // message row or count texts here.
  AfterFill(static_cast<int>(entries.size()));
  pageEdit_.SetWindowText(std::to_string(page_));
  UpdatePageControls();
  ReportSelection();
}

// With one page or none, all four controls are off. Otherwise only the ends are blocked: on page 1
// of 3 the previous button is off and the next one on.
void CImportListPage::UpdatePageControls() {
  const int pages = PageCount();
  const bool several = pages > 1;
  jump_.Enable(several);
  pageEdit_.Enable(several);
  prev_.Enable(several && page_ > 1);
  next_.Enable(several && page_ < pages);
}

void CImportListPage::OnJump() {
  const int pages = PageCount();
  const std::string text = pageEdit_.GetWindowText();
  char* end = nullptr;
  const long wanted = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12a" fails because the parse stops at the "a". A number too
  // large for long is clamped by strtol and fails the upper limit.
  if (text.empty() || *end != '\0' || wanted < 1 || wanted > pages) {
    char message[128];
    std::snprintf(message, sizeof message, "1 から %d の数値で指定してください。"_sj, pages);
    palette_.Host().ShowMessage(message, MB_OK | MB_ICONWARNING);
    pageEdit_.SetFocus();
    pageEdit_.SetSel(0, -1);
    return;
  }
  if (wanted != page_) FillPage(static_cast<int>(wanted));
}

// Brings the page up to date after points were deleted. The count is lowered but not below 0, and
// a page that no longer exists becomes the last one: page 3 with two pages left turns into 2. If
// nothing was removed, mode 0 returns without a refill while other modes still load the page
// again.
void CImportListPage::AfterDelete(int removed, int mode, const char* id) {
  if (removed > 0) {
    count_ = count_ > removed ? count_ - removed : 0;
    const int pages = PageCount();
    if (page_ > pages) page_ = pages > 0 ? pages : 1;
  } else if (mode == 0) {
    return;
  }
  // FillPage selects the row with this id if it is on the page being filled.
  if (mode == 1 && id != nullptr) pendingId_ = id;
  UpdateCountTexts();
  // Fetch starts from count_, so the lowered count must be in place before this call.
  FillPage(page_);
}

// The current page's selection sets the buttons even while the palette is
// out of sight (a point registered from the register panel): they are
// right when it comes back.
bool CImportListPage::SetsButtons() { return IsVisible() || palette_.CurrentImportPage() == this; }

void CImportListPage::ReportSelection() {
  if (SetsButtons()) palette_.EnableImportButtons(GetSelectionState());
}

int CImportListPage::GetSelectionState() const {
  std::vector<const tagSIMPORTLISTDATA*> selected;
  for (int row : list_.GetSelItems()) selected.push_back(RowRecord(row));
  return ImportSelectionState(selected);
}

// Joins the ids of the selected rows with commas and skips rows without a record. The count is the
// number of selected rows and is written only if there are some, so callers should set it
// beforehand.
std::string CImportListPage::GetSelectedIds(int* count) const {
  std::string ids;
  const std::vector<int> rows = list_.GetSelItems();
  for (int row : rows) {
    const tagSIMPORTLISTDATA* r = RowRecord(row);
    if (r == nullptr) continue;
    if (!ids.empty()) ids += ",";
    ids += fav::FieldView(r->pointId);
  }
  if (!rows.empty() && count != nullptr) *count = static_cast<int>(rows.size());
  return ids;
}

// In a list with extended selection the current row is the one with the focus, which need not be
// selected. An empty list gives index -1 and null; a message row gives its index, but null as the
// record.
const tagSIMPORTLISTDATA* CImportListPage::CurrentRecord(int* index) const {
  const int row = list_.GetCount() > 0 ? list_.GetCurSel() : -1;
  if (index != nullptr) *index = row;
  return row < 0 ? nullptr : RowRecord(row);
}

void CImportListPage::PressPaletteButton(int id) { palette_.PressButtonFor(id, list_); }

// Delete in the list and Enter in the page number field are taken here, before the dialog's own
// key handling sees them. All other keys pass on.
bool CImportListPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    if (msg.hwnd == list_.Handle() && msg.wParam == VK_DELETE) {
      PressPaletteButton(mybox_ids::kDelete);
      return true;
    }
    if (msg.hwnd == pageEdit_.Handle() && msg.wParam == VK_RETURN) {
      OnJump();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CImportListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (code == BN_CLICKED && (id == kPrev || id == kNext)) {
    // There is no check against the last page here; UpdatePageControls keeps the next button off
    // on that page.
    FillPage(page_ + (id == kNext ? 1 : -1));
    return true;
  }
  if (code == BN_CLICKED && id == kJump) {
    OnJump();
    return true;
  }
  if (id == listId_ && code == LBN_SELCHANGE) {
    ReportSelection();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CImportListPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) return SizePage(*this, wParam, lParam, [this](int cx, int cy) { Layout(cx, cy); });
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// Default for a page without a splitter: the list keeps its top edge, and only its width and
// bottom follow the page. Its position is read in screen coordinates, so it is converted to client
// ones first.
void CImportListPage::LayoutList(int cx, int listBottom) {
  const RECT lr = list_.GetWindowRect();
  const POINT lp = ScreenToClient(POINT{lr.left, lr.top});
  list_.MoveWindow(RECT{5, lp.y, cx - 5, listBottom});
}

// Works from the bottom up: count texts, the paging row 10 pixels above them, then the list down
// to 5 pixels above that row. With labelTop at 300 and buttons 20 high, the row starts at 270 and
// the list ends at 265.
void CImportListPage::Layout(int cx, int cy) {
  // A size message may arrive before the controls exist.
  if (list_.Handle() == 0) return;
  auto height = [](plat::ctl::Control& c) {
    const RECT r = c.GetWindowRect();
    return r.bottom - r.top;
  };
  auto width = [](plat::ctl::Control& c) {
    const RECT r = c.GetWindowRect();
    return r.right - r.left;
  };
  const int labelTop = LayoutResultTexts(caption_, countText_, cx, cy);
  const int rowH = height(prev_);
  const int rowTop = labelTop - 10 - rowH;
  int x = 5;
  for (plat::ctl::Control* c : std::initializer_list<plat::ctl::Control*>{&prev_, &next_, &pageEdit_, &pageCount_, &jump_}) {
    // Each keeps its own height, centred on the row: the page count text is
    // drawn in a face as high as its label.
    const int w = width(*c), h = height(*c), top = rowTop + (rowH - h) / 2;
    c->MoveWindow(RECT{x, top, x + w, top + h});
    // Each control starts 3 pixels after the one before, so the order in the loop's list is the
    // order on screen.
    x += w + 3;
  }
  LayoutList(cx, rowTop - 5);
  LayoutTop(cx, rowTop - 5);
}

CImportDeleteDlg::CImportDeleteDlg(HWND parent) : CSkinDlg(kImportDeleteDlgTemplate, parent) {
  RegisterImportPageTemplates();
}

bool CImportDeleteDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  GotoDlgCtrl(GetDlgItem(IDOK));
  // False tells the dialog manager that the focus has been set here; with true it would move it to
  // the first tab stop.
  return false;
}

// Only the button for the checked file needs its own result code; the other commands, IDOK and
// IDCANCEL among them, go to the base dialog.
bool CImportDeleteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LoWord(wParam) == kDeleteFile && HiWord(wParam) == BN_CLICKED) {
    EndDialog(kDeleteCheckedFile);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}
