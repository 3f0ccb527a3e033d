/*
 * Fills a report list with the records of CSavedRouteList and turns button clicks, double clicks
 * and the Delete key into actions on the selected rows. Rows hold the addresses of those records,
 * which the next LoadList makes invalid, so renaming and deleting refill the list, and copies or
 * favourite numbers are what survive a reload. OnOK is the way out with a result: it copies the
 * record into chosen, asks through the host about a route already on display, and ends with IDOK.
 * The button states follow from the selection and are worked out again after list notifications.
 */
#include "app/route/saved_route_list_dlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/route/route_name_dlg.h"
#include "platform/draw/dc.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

// The once flag lets later dialogs reuse the first registration.
void RegisterSavedRouteListTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 300;
    t.cy = 170;
    t.caption = "保存ルート一覧"_sj;
    constexpr std::uint32_t kPush = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    t.items = {
        Item("SysListView32", kSavedRouteList, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
             6, 6, 288, 136),
        Item("Button", IDOK, "ルート表示"_sj, kPush, 6, 150, 50, 14),
        Item("Button", kSavedRouteRename, "名称変更"_sj, kPush, 60, 150, 46, 14),
        Item("Button", kSavedRouteExport, "外部ﾃﾞｰﾀへ書き出す"_sj, kPush, 110, 150, 82, 14),
        Item("Button", kSavedRouteDelete, "削除"_sj, kPush, 196, 150, 40, 14),
        Item("Button", IDCANCEL, "閉じる"_sj, kPush, 250, 150, 44, 14),
    };
    plat::dlg::RegisterDialogTemplate(kSavedRouteListTemplate, t);
  });
}

}  // namespace

CSavedRouteListDlg::CSavedRouteListDlg(HWND parent, CSavedRouteList& list, CSavedRouteListHost& host)
    : CSkinDlg(kSavedRouteListTemplate, parent), saved_(list), host_(host) {
  // Registered after the base has taken the template id but before a caller can run the dialog.
  RegisterSavedRouteListTemplate();
  BindControl(kSavedRouteList, &list_);
  BindControl(IDOK, &show_);
  BindControl(kSavedRouteRename, &rename_);
  BindControl(kSavedRouteExport, &export_);
  BindControl(kSavedRouteDelete, &delete_);
  BindControl(IDCANCEL, &close_);
}

// The window goes while the bound controls and this class's WindowProc still exist; in the base's
// destructor both would already be gone.
CSavedRouteListDlg::~CSavedRouteListDlg() { Destroy(); }

// An id that is none of the four named ones, IDCANCEL included, gets the close button, so the
// reference is valid for any number.
CSkinButton& CSavedRouteListDlg::Button(int id) {
  switch (id) {
    case IDOK: return show_;
    case kSavedRouteRename: return rename_;
    case kSavedRouteExport: return export_;
    case kSavedRouteDelete: return delete_;
    default: return close_;
  }
}

// The order matters: the columns must exist before FillList writes into column 1, and the rows
// before the dates are measured and sorted.
bool CSavedRouteListDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const RECT r = list_.GetClientRect();
  const int w = r.right - r.left;
  list_.InsertColumn(0, "ルート名称"_sj, LVCFMT_LEFT, static_cast<int>(0.7 * w) - 18);
  list_.InsertColumn(1, "更新日付"_sj, LVCFMT_LEFT, static_cast<int>(0.3 * w));
  list_.SetMultipleSelection(true);
  for (CSkinButton* b : {&show_, &rename_, &delete_, &export_}) b->Enable(false);
  FillList();
  if (list_.GetItemCount() == 0) {
    host_.ShowMessageBox("保存ルートはありません。"_sj, MB_OK);
    // With no routes the dialog ends before sizing and sorting, and the caller gets IDCANCEL as if
    // the user had closed it.
    EndDialog(IDCANCEL);
    return true;
  }
  // False is descending, so SortBy(1) puts the newest route on top, and the first press on either
  // title turns that column ascending.
  ascending_[0] = ascending_[1] = false;
  FitDateColumn();
  SortBy(1);
  // Hidden, not just disabled, when the host has no export; UpdateButtons changes only the enabled
  // state and never shows it again.
  export_.Show(host_.ExportEnabled());
  UpdateButtons();
  return true;
}

// The date column takes what the names leave, and at least the room of its
// widest date: the names give way to the dates.
void CSavedRouteListDlg::FitDateColumn() {
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  // Measured in the list's own font; the memory DC's default font would give other widths.
  if (list_.GetFont()) dc->SelectFont(list_.GetFont());
  int widest = dc->GetTextExtent("更新日付"_sj).cx;
  for (int row = 0; row < list_.GetItemCount(); ++row)
    widest = std::max(widest, static_cast<int>(dc->GetTextExtent(list_.GetItemText(row, 1)).cx));
  const int room = static_cast<int>(RectWidth(list_.GetClientRect()));
  // With 500 pixels of room, names at 332 and a widest date of 180, the date column gets max(168,
  // 196) = 196; 332 + 196 exceeds 500, so the names shrink to 304. The names keep at least 40
  // pixels, even if the columns then overflow the room.
  const int date = std::max(room - list_.GetColumnWidth(0), widest + 16);
  list_.SetColumnWidth(1, date);
  if (list_.GetColumnWidth(0) + date > room) list_.SetColumnWidth(0, std::max(40, room - date));
}

// The routes in the list's order; the caller sorts.
void CSavedRouteListDlg::FillList() {
  // Each row's item data is the address of its record in saved_, so the rows have to be rebuilt
  // whenever LoadList has run. The flags in ascending_ are left alone, so a later SortBy restores
  // the order in use.
  list_.DeleteAllItems();
  saved_.LoadList();
  for (const tagSSAVEDROUTE& r : saved_.Routes()) {
    const int row = list_.InsertItem(-1, r.name);
    list_.SetItemText(row, 1, SavedRouteDateText(r.updated));
    list_.SetItemData(row, reinterpret_cast<LPARAM>(&r));
  }
}

// The column's texts (at most 255 bytes each) compared byte by byte; the
// date text "%04d/%02d/%02d %02d:%02d:%02d" sorts chronologically.
// Descending reverses the order; rows that compare equal keep theirs.
void CSavedRouteListDlg::SortBy(int column) {
  if (column < 0 || column > 1) return;
  const bool ascending = ascending_[column];
  list_.SortItems([this, column, ascending](int a, int b) {
    const std::string x = list_.GetItemText(a, column).substr(0, 255), y = list_.GetItemText(b, column).substr(0, 255);
    const int order = x.compare(y);
    return ascending ? order : -order;
  });
}

// The pointers lead into saved_ and follow the row order. Take what is needed from them before
// anything that reloads the list.
std::vector<const tagSSAVEDROUTE*> CSavedRouteListDlg::Selected() const {
  std::vector<const tagSSAVEDROUTE*> out;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED))
    out.push_back(reinterpret_cast<const tagSSAVEDROUTE*>(list_.GetItemData(row)));
  return out;
}

// Works by favourite number because record addresses and row positions can both change over a
// refill. Rows not named lose their selection, and a number that is no longer listed is passed
// over.
void CSavedRouteListDlg::Reselect(const std::vector<int>& dtnos) {
  bool first = true;
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const auto* r = reinterpret_cast<const tagSSAVEDROUTE*>(list_.GetItemData(row));
    const bool chosen = r != nullptr && std::find(dtnos.begin(), dtnos.end(), r->dtno) != dtnos.end();
    const UINT state = chosen ? (first ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED) : 0;
    list_.SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
    if (chosen && first) {
      list_.EnsureVisible(row);
      first = false;
    }
  }
  list_.SetFocus();
}

void CSavedRouteListDlg::UpdateButtons() {
  const std::vector<const tagSSAVEDROUTE*> routes = Selected();
  // Only car routes go to an exchange file.
  const bool cars = std::none_of(routes.begin(), routes.end(), [](const tagSSAVEDROUTE* r) { return r->cond.kind == 2; });
  show_.Enable(routes.size() == 1);
  rename_.Enable(routes.size() == 1);
  delete_.Enable(!routes.empty());
  // none_of is true for an empty selection, so emptiness needs its own test here.
  export_.Enable(!routes.empty() && cars);
  for (CSkinButton* b : {&show_, &rename_, &delete_, &export_}) b->Invalidate();
}

void CSavedRouteListDlg::OnOK() {
  const std::vector<const tagSSAVEDROUTE*> routes = Selected();
  // A double click also ends up here, possibly with no row or several rows selected, whatever
  // state the button is in.
  if (routes.size() != 1) {
    show_.Enable(false);
    return;
  }
  // Copied before the questions: saving the shown route through CSavedRouteList::SaveRoute
  // rebuilds the records and would leave the pointer dangling. It is filled even if the user then
  // backs out, so it counts only after IDOK.
  chosen = *routes.front();
  if (host_.RouteShown()) {
    const tagSROUTECOND shown = host_.ShownConditions();
    // Nonzero coordinates mean the shown route is already saved, so only its removal from the map
    // is confirmed; otherwise the user is offered to save it first.
    if (shown.stx != 0 && shown.sty != 0) {
      if (host_.ShowMessageBox("表示中のルートを消去してもよろしいですか？"_sj, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    } else {
      const int answer = host_.ShowMessageBox("表示中のルートを保存しますか？"_sj, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return;
      // Answering yes without the save succeeding keeps the dialog open, so the unsaved route is
      // not lost; answering no goes on without it.
      if (answer == IDYES && !host_.SaveCurrentRoute(Handle())) return;
    }
  }
  EndDialog(IDOK);
}

void CSavedRouteListDlg::Rename() {
  const std::vector<const tagSSAVEDROUTE*> routes = Selected();
  if (routes.empty()) return;
  const tagSSAVEDROUTE* r = routes.front();
  CRouteNameDlg dlg(Handle(), saved_, [this](std::string_view text) { host_.ShowMessageBox(text, MB_OK); });
  dlg.SetSkinStyle(0, "ルート名称"_sj, 0, 1, nullptr);
  dlg.name = r->name;
  dlg.rename = true;
  // Kept apart because UpdateRoute reloads the list and r no longer points to a record afterwards.
  const int dtno = r->dtno;
  if (dlg.DoModal() == IDOK && dlg.name != r->name) {
    // A full copy, since UpdateRoute writes the file name along with the title; a record with only
    // the name set would drop the route's file. Being a copy, it has to be found by number, hence
    // mode 1.
    tagSSAVEDROUTE renamed = *r;
    renamed.name = dlg.name;
    saved_.UpdateRoute(renamed, 1);
    FillList();
    SortBy(1);
  }
  // The list keeps the route chosen, and the keys.
  Reselect({dtno});
  UpdateButtons();
}

void CSavedRouteListDlg::Delete() {
  const std::vector<const tagSSAVEDROUTE*> routes = Selected();
  if (routes.empty()) return;
  char text[512];
  if (routes.size() == 1) {
    std::snprintf(text, sizeof text, "%s を削除してもよろしいですか？"_sj, routes.front()->name.c_str());
  } else {
    std::snprintf(text, sizeof text, "%d個のルートを削除してもよろしいですか？"_sj, static_cast<int>(routes.size()));
  }
  if (host_.ShowMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  bool shownDeleted = false;
  // DeleteRoutes accepts only addresses of current records, so the selection must go in as
  // Selected returned it, with no reload in between.
  saved_.DeleteRoutes(routes, host_.ShownConditions(), &shownDeleted);
  if (shownDeleted) host_.ClearShownRoute();
  FillList();
  if (list_.GetItemCount() == 0) {
    EndDialog(IDCANCEL);
    return;
  }
  // The refill brought the store's order back and left nothing selected, so the rows are sorted
  // again and the four action buttons go grey.
  SortBy(1);
  UpdateButtons();
}

void CSavedRouteListDlg::Export() {
  const std::vector<const tagSSAVEDROUTE*> routes = Selected();
  if (routes.empty()) return;
  // Numbers are noted before the host runs, so the selection can be restored even if the records
  // have moved by then.
  std::vector<int> dtnos;
  for (const tagSSAVEDROUTE* r : routes) dtnos.push_back(r->dtno);
  host_.ExportRoutes(Handle(), routes);
  // The list keeps the routes chosen, and the keys.
  Reselect(dtnos);
  UpdateButtons();
}

// IDOK and IDCANCEL are left to the base class.
bool CSavedRouteListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case kSavedRouteRename: Rename(); return true;
      case kSavedRouteDelete: Delete(); return true;
      case kSavedRouteExport: Export(); return true;
      default: break;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

// The key is caught before normal dispatch, whichever control has the focus; Delete itself does
// nothing without a selection and asks before deleting.
bool CSavedRouteListDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE) {
    Delete();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CSavedRouteListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first, so the selection read below is the one the notification
  // left behind.
  const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_NOTIFY && LoWord(wParam) == kSavedRouteList && lParam != 0) {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (nm->hdr.code == LVN_COLUMNCLICK && nm->iSubItem >= 0 && nm->iSubItem < 2) {
      // Flipped before sorting: the date column starts false, so its first press sorts oldest
      // first and the second newest first. Each column remembers its own direction.
      ascending_[nm->iSubItem] = !ascending_[nm->iSubItem];
      SortBy(nm->iSubItem);
    }
    if (nm->hdr.code == NM_DBLCLK) {
      OnOK();  // as "ルート表示"
      // Returns at once because OnOK may have ended the dialog, and the buttons need no update
      // then.
      return r;
    }
  }
  // Runs for any notification of the list, so selection changes by mouse and keyboard are both
  // caught.
  if (msg == WM_NOTIFY && LoWord(wParam) == kSavedRouteList) UpdateButtons();
  return r;
}
