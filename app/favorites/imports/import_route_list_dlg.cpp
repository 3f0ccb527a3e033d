// The imported route list dialog.
#include "app/favorites/imports/import_route_list_dlg.h"

#include <cstdio>
#include <mutex>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_route_rules.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Limit given to fav::CutText when a route enters the list. The cut name is the one shown and also
// the one a save starts from.
constexpr std::size_t kMaxName = 100;

// Builds the template in code and registers it once per process, however many dialogs are
// constructed. The base constructor gets only the template's number, so registering in the
// constructor body is early enough.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 240;
    t.cy = 170;
    t.caption = "インポートルート一覧"_sj;
    constexpr std::uint32_t kPush = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        Item("Static", kRouteListPrompt, "表示したいルートを選択してください。"_sj, WS_VISIBLE, 6, 4, 228, 9),
        Item("SysListView32", kRouteList, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 6,
             16, 228, 118),
        // The status starts where the list's texts do, in from the list's
        // border: a first character on the edge loses its first stroke.
        Item("Static", kRouteListStatus, "", WS_VISIBLE, 8, 138, 226, 9),
        Item("Button", kRouteListSearch, "ルート検索"_sj, kPush, 6, 152, 56, 14),
        Item("Button", kRouteListSave, "ルート保存"_sj, kPush, 66, 152, 56, 14),
        Item("Button", IDOK, "閉じる"_sj, kPush, 178, 152, 56, 14),
    };
    plat::dlg::RegisterDialogTemplate(kImportRouteListTemplate, t);
  });
}

}  // namespace

CImportRouteListDlg::CImportRouteListDlg(CImportRouteListHost& host, HWND parent)
    : CSkinDlg(kImportRouteListTemplate, parent), host_(host) {
  RegisterTemplate();
  BindControl(kRouteListPrompt, &prompt_);
  BindControl(kRouteList, &list_);
  BindControl(kRouteListStatus, &status_);
  BindControl(kRouteListSearch, &search_);
  BindControl(kRouteListSave, &save_);
  BindControl(IDOK, &close_);
}

// Destroys the window while the control members and entries_ still exist; they are gone once this
// body has ended.
CImportRouteListDlg::~CImportRouteListDlg() { Destroy(); }

bool CImportRouteListDlg::MakeRouteCond(const tagSREGROUTEDATA* route, tagSROUTECOND* cond) {
  return ::MakeRouteCond(route, cond);
}

// Copies the name and the conditions, so the caller may drop its own. Rows are made only by
// FillList, so routes are to be added before the dialog opens.
int CImportRouteListDlg::AddRoute(const char* name, const tagSROUTECOND* cond, int saveState) {
  if (name == nullptr || cond == nullptr) return -1;
  entries_.push_back({fav::CutText(name, kMaxName), saveState, *cond});
  return 0;
}

bool CImportRouteListDlg::OnInitDialog() {
  list_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  list_.SetMultipleSelection(true);
  // Leaves room for a vertical scroll bar, so that both columns fit beside it. With a client width
  // of 400 and a bar of 17, 383 remains and the columns get 268 and 114.
  const int width = list_.GetClientRect().right - plat::ctl::GetSystemMetrics(SM_CXVSCROLL);
  list_.InsertColumn(0, "タイトル"_sj, LVCFMT_LEFT, static_cast<int>(width * 0.7));
  list_.InsertColumn(1, "ルート保存"_sj, LVCFMT_LEFT, static_cast<int>(width * 0.3));
  FillList();
  UpdateStatus();
  // A single route is searched at once. This has to follow FillList, because SearchSelected works
  // on the selection FillList makes. The false returned below keeps the focus set here on the
  // list.
  if (entries_.size() == 1) {
    list_.SetFocus();
    SearchSelected();
  }
  UpdateButtons();
  return entries_.size() != 1;
}

// Rows are appended in the order of entries_, so a row number is also the index of its entry; the
// other methods rely on this. Rebuilding drops the user's selection and selects the first row
// again.
void CImportRouteListDlg::FillList() {
  list_.DeleteAllItems();
  for (const Entry& e : entries_) {
    const int row = list_.InsertItem(-1, e.name);
    list_.SetItemText(row, 1, RouteSaveStateText(e.state));
  }
  if (!entries_.empty()) list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CImportRouteListDlg::UpdateStatus() {
  int favourites = 0, routes = 0, positions = 0;
  host_.StoreCounts(&favourites, &routes, &positions);
  status_.SetWindowText(RouteListStatusText(favourites, routes, positions));
}

int CImportRouteListDlg::Selected() const {
  const std::vector<int> rows = SelectedRows();
  return rows.size() == 1 ? rows.front() : -1;
}

// The bound check keeps each returned row usable as an index into entries_, even when the list
// still has rows after a close has cleared the entries.
std::vector<int> CImportRouteListDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED))
    if (row < static_cast<int>(entries_.size())) rows.push_back(row);
  return rows;
}

// "ルート検索" for exactly one row while online; "ルート保存" while every
// selected route may still be saved.
void CImportRouteListDlg::UpdateButtons() {
  const std::vector<int> rows = SelectedRows();
  search_.Enable(rows.size() == 1 && host_.IsOnline());
  // An empty selection cannot be saved, and one route with a state other than 0 disables the
  // button for the whole selection.
  bool savable = !rows.empty();
  for (int row : rows) savable = savable && entries_[static_cast<std::size_t>(row)].state == 0;
  save_.Enable(savable);
}

// The button is enabled for a single row only, but a double click gets here with any non-empty
// selection, hence the message for several rows.
void CImportRouteListDlg::SearchSelected() {
  if (SelectedRows().size() >= 2) {
    host_.ShowMessageBox("ルート検索は１件ずつしか実行できません。"_sj, MB_OK);
    return;
  }
  const int row = Selected();
  if (row < 0) return;
  const tagSROUTECOND& c = entries_[static_cast<std::size_t>(row)].cond;
  // Overwritten by every search, so the last one counts. Any non-zero state gives 1, including the
  // -1 set by a save in this dialog.
  keptRouteShown_ = entries_[static_cast<std::size_t>(row)].state != 0 ? 1 : 0;
  std::vector<tagSROUTEPOINT> points{{c.stx, c.sty}};
  // Order is start, via points, goal: one via point gives a list of three. The loop ends at
  // kRouteMaxVia even if viaCount is larger.
  for (int i = 0; i < c.viaCount && i < kRouteMaxVia; ++i) points.push_back(c.via[i]);
  points.push_back({c.edx, c.edy});
  host_.SearchRouteByPoints(points);
  Enable(true);
}

void CImportRouteListDlg::LimitMessage() {
  char text[256];
  std::snprintf(text, sizeof text,
                "お気に入りのデータが %d件登録されました。\r\n新規登録モードを終了します。\r\n新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj,
                host_.MaxFavourites());
  host_.ShowMessageBox(text, MB_OK);
}

// The room in the store is checked before the current route results are dropped, so a full store
// leaves them in place. It is checked again before each route, since every save may take the last
// place.
void CImportRouteListDlg::SaveSelected() {
  if (!host_.CanAddFavourite()) {
    LimitMessage();
    return;
  }
  host_.DeleteRouteResults();
  int saved = 0;
  // The selected routes from the last to the first, while the store takes them.
  const std::vector<int> rows = SelectedRows();
  // With rows 0, 2 and 5 selected and room for two, rows 5 and 2 are saved and row 0 stays
  // savable. The limit message then comes first and the count of saved routes after it.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (!host_.CanAddFavourite()) {
      LimitMessage();
      break;
    }
    Entry& e = entries_[static_cast<std::size_t>(*it)];
    // Worked out inside the loop, after the earlier saves, so that two selected routes of the same
    // name can get different names once the host reports the first as used.
    const std::string name = SavedRouteName(e.name, [this](const std::string& n) { return host_.IsRouteNameUsed(n); });
    // The state is tested first, so a route that may not be saved never reaches the host. Success
    // sets -1, which shows the row as saved and bars a second save.
    if (e.state == 0 && host_.SaveRoute(name, e.cond) == 1) {
      e.state = -1;
      ++saved;
    }
  }
  if (saved == 0) {
    host_.ShowMessageBox("ルート情報を登録できませんでした。"_sj, MB_OK);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "ルート情報を %d 件登録しました。"_sj, saved);
    host_.ShowMessageBox(text, MB_OK);
  }
  // The buttons come last because FillList changes both the selection and the states they depend
  // on.
  FillList();
  UpdateStatus();
  UpdateButtons();
}

bool CImportRouteListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == kRouteListSearch) {
    SearchSelected();
    return true;
  }
  if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == kRouteListSave) {
    SaveSelected();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CImportRouteListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first; the buttons are then set from the list's selection.
  // Every notification of the list does this, so selection changes by mouse, keyboard or code are
  // all covered.
  const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_NOTIFY && LoWord(wParam) == kRouteList) {
    UpdateButtons();
    // A double click on a row searches its route while online.
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->code == NM_DBLCLK && host_.IsOnline() && !SelectedRows().empty()) SearchSelected();
  }
  return r;
}

// Empties the dialog's routes and the manager's before ending. keptRouteShown_ is left alone,
// since it is read after the dialog has closed.
void CImportRouteListDlg::OnOK() {
  entries_.clear();
  host_.ClearImportedRoutes();
  EndDialog(IDOK);
}

// Same clean-up as OnOK; only the dialog result differs.
void CImportRouteListDlg::OnCancel() {
  entries_.clear();
  host_.ClearImportedRoutes();
  EndDialog(IDCANCEL);
}
