/*
 * Shows the state of the route search and turns the pane's clicks into calls on the search page,
 * the host or the owner's callback. UpdateSummary reads the map's figures into record_ and formats
 * the three lines; GetRouteSummary later combines that record with fresh figures. A click on open
 * or save builds a popup in OpenMenu, whose answer returns to WindowProc as a message and leaves
 * through onMenuChoice. At most one popup exists at a time, and it is closed whenever the pane
 * moves or is destroyed.
 */
#include "app/route/route_palette.h"

#include <cstdio>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/favorites/imports/import_route_list_dlg.h"
#include "app/mapif/route_map.h"
#include "app/route/route_host.h"
#include "app/route/route_search_page.h"
#include "app/route/saved_routes.h"
#include "app/ui/menus/menu_dlg.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

void RegisterRoutePaletteTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace route_palette_ids;
    using plat::dlg::Item;
    constexpr std::uint32_t kVisible = WS_VISIBLE;
    constexpr std::uint32_t kButton = kVisible | WS_TABSTOP | BS_OWNERDRAW;
    plat::dlg::DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 172;
    t.cy = 64;
    t.items = {
        Item("Static", kBackground, "", kVisible, 2, 2, 168, 32),
        Item("Static", kLine1, "計　--km  --分"_sj, kVisible, 3, 3, 166, 9),
        Item("Static", kLine2, "所要："_sj, kVisible, 3, 13, 166, 9),
        Item("Static", kLine3, "(地図移動は、マウス右を押しながら)"_sj, kVisible, 3, 23, 166, 9),
        Item("Button", kOpen, "ﾙｰﾄを開く▼"_sj, kButton, 2, 37, 56, 11),
        Item("Button", kSave, "ﾙｰﾄを保存▼"_sj, kButton, 60, 37, 56, 11),
        Item("Button", kClear, "ｸﾘｱ"_sj, kButton, 118, 37, 34, 11),
        Item("Button", IDCANCEL, "×"_sj, kButton, 154, 37, 16, 11),
        Item("Button", kDecide, "ﾙｰﾄの決定"_sj, kButton, 2, 50, 168, 12),
    };
    plat::dlg::RegisterDialogTemplate(kRoutePaletteTemplate, t);
  });
}

CRoutePalette::CRoutePalette(HWND parent, CRouteSearchPage& page, CRouteHost& host)
    : CSkinDlg(kRoutePaletteTemplate, parent), page_(page), host_(host) {
  RegisterRoutePaletteTemplate();
  using namespace route_palette_ids;
  BindControl(kLine1, &lines_[0]);
  BindControl(kLine2, &lines_[1]);
  BindControl(kLine3, &lines_[2]);
  BindControl(kBackground, &background_);
  BindControl(kOpen, &open_);
  BindControl(kSave, &save_);
  BindControl(kClear, &clear_);
  BindControl(kDecide, &decide_);
  BindControl(IDCANCEL, &close_);
}

// The menu was made with this pane's window handle, so it is closed before that window goes.
CRoutePalette::~CRoutePalette() {
  CloseMenu();
  Destroy();
}

bool CRoutePalette::Create(const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  const RECT r = GetWindowRect();
  Move(RECT{rect.left, rect.top, rect.left + (r.right - r.left), rect.top + (r.bottom - r.top)});
  return true;
}

CSkinButton& CRoutePalette::Button(int id) {
  using namespace route_palette_ids;
  switch (id) {
    case kOpen: return open_;
    case kSave: return save_;
    case kClear: return clear_;
    case kDecide: return decide_;
    default: return close_;
  }
}

CSkinStatic& CRoutePalette::Line(int index) { return lines_[index < 0 || index > 2 ? 0 : index]; }

bool CRoutePalette::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  for (CSkinStatic* s : {&lines_[0], &lines_[1], &lines_[2], &background_}) s->colorScheme = 6;
  UpdateSummary(0, true);
  open_.Enable(true);
  save_.Enable(false);
  decide_.Enable(false);
  clear_.Enable(false);
  return true;
}

// Types 0 and 2 leave record_ alone. Type 1 reads the map and then formats; type 3 formats the
// stored record again without asking the map, though with the current speeds. keep matters for
// type 1 only. While the print panel is open nothing changes, neither the lines nor the record.
void CRoutePalette::UpdateSummary(int type, bool keep) {
  if (host_.IsPrintPanelOpen()) return;
  RouteSummaryLines lines;
  CRouteConditions& c = page_.Conditions();
  if (type == 0) {
    lines = RouteHintLines();
  } else if (type == 2) {
    lines.line2 = "検索中"_sj;
  } else {
    const bool walk = c.mode == route_flags::Mode::Walk;
    if (type == 1) {
      CRouteMap::L toll = 0, length = 0, minutes = 0;
      host_.Map().GetRouteInfo(0, &toll, &length, &minutes);
      if (!keep) {
        // Starting from a fresh record keeps traffic and vehicle values of an earlier car route
        // out of a walking one, which sets only mode and priority. The traffic time is filled for
        // predicted traffic only.
        record_ = RouteSummaryRecord{};
        record_.mode = walk ? 1 : 0;
        record_.priority = c.priority;
        if (!walk) {
          record_.traffic = c.traffic ? 1 : 0;
          record_.vehicle = c.vehicle;
          if (c.traffic) {
            record_.trafficKind = c.predicted ? 0 : 1;
            if (c.predicted) c.GetChosenTime(&record_.trafficTime, false);
          }
        }
      }
      record_.length = length < 0 ? 0 : static_cast<int>(length);
      record_.toll = walk ? 0 : static_cast<int>(toll);
      // Minutes are taken from the map only for a route searched with traffic; otherwise the
      // record's own value stays, and the formatter is given the speeds as well.
      if (record_.traffic == 1) record_.minutes = static_cast<int>(minutes);
      // The formatter sees any negative length as exactly -1, and the record returns to 0 once the
      // lines are made. A length of -5 from the map is thus stored as 0, then -1 for
      // FormatRouteSummary, then 0 for later readers of Record().
      if (length < 0) record_.length = -1;
    }
    lines = FormatRouteSummary(record_, c.carSpeed, c.walkSpeed);
    if (record_.length < 0) record_.length = 0;
  }
  lines_[0].SetText(lines.line1.c_str());
  lines_[1].SetText(lines.line2.c_str());
  lines_[2].SetText(lines.line3.c_str());
}

void CRoutePalette::UpdateButtons(int pointCount, bool routePresent, bool enable) {
  const RoutePaletteButtons b = RoutePaletteButtonStates(pointCount, routePresent, enable, host_.OnlineFlag() != 0);
  decide_.Enable(b.decide);
  clear_.Enable(b.clear);
  open_.Enable(b.open);
  save_.Enable(b.save);
  for (CSkinButton* button : {&decide_, &clear_, &open_, &save_}) button->Invalidate();
}

// Ending a search restores only the decide button's caption. The other three buttons stay off
// until UpdateButtons sets them from the route's state.
void CRoutePalette::SetSearching(bool searching) {
  decide_.SetWindowText(searching ? "検索中止"_sj : "ﾙｰﾄの決定"_sj);
  if (!searching) return;
  for (CSkinButton* button : {&clear_, &open_, &save_}) {
    button->Enable(false);
    button->Invalidate();
  }
}

// Length, toll and minutes are read from the map anew, while the mode, priority and traffic
// choices come from the record of the last UpdateSummary. False means only that out was null.
bool CRoutePalette::GetRouteSummary(tagSROUTESUMMARY* out) {
  if (out == nullptr) return false;
  CRouteMap::L toll = 0, length = 0, minutes = 0;
  host_.Map().GetRouteInfo(0, &toll, &length, &minutes);
  const CRouteConditions& c = page_.Conditions();
  *out = MakeRouteSummary(record_, static_cast<int>(length), static_cast<int>(toll), static_cast<int>(minutes),
                          c.carSpeed, c.walkSpeed);
  return true;
}

void CRoutePalette::CloseMenu() {
  if (!menu_) return;
  menu_->Destroy();
  menu_.reset();
}

// All routes are read into the list before it is shown. The first non-zero code stops the reading,
// and the person then gets the message with the code in hex instead of a partial list.
void CRoutePalette::ShowImportRouteList() {
  if (importListHost == nullptr) return;
  // Modal over the main window, which takes no input meanwhile.
  CImportRouteListDlg dlg(*importListHost, host_.MainWindow());
  dlg.SetSkinStyle(0, "インポートルート一覧"_sj, plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
  int count = 0;
  long code = host_.ImportRouteCount(&count);
  for (int i = 0; code == 0 && i < count; ++i) {
    tagSREGROUTEDATA route{};
    code = host_.ImportRoute(i, &route);
    if (code != 0) break;
    // The name is passed on as a C string, so its last byte is forced to be a terminator even when
    // the field came back full.
    route.name[sizeof route.name - 1] = '\0';
    tagSROUTECOND cond{};
    CImportRouteListDlg::MakeRouteCond(&route, &cond);
    dlg.AddRoute(route.name, &cond, route.keepMode);
  }
  if (code != 0) {
    char text[128];
    std::snprintf(text, sizeof text, "ルート情報を正常にインポートできませんでした。[%lx]"_sj,
                  static_cast<unsigned long>(code));
    host_.ShowMessageBox(text, MB_OK);
  } else {
    dlg.DoModal();
    if (dlg.KeptRouteShown() == 1) {
      tagSROUTECOND kept{};
      // OpenMenu tests this same stx for non-zero when it builds the save menu.
      kept.stx = kept.sty = 1;  // marks the route as not to be saved
      page_.SetCurrentConditions(kept);
    }
  }
  if (plat::Window* main = plat::Window::FromHandle(host_.MainWindow()); main != nullptr) main->Enable(true);
}

// menu 0 is the open menu, any other value the save menu. An older popup is closed first, so menu_
// holds the new one alone.
void CRoutePalette::OpenMenu(int menu) {
  CloseMenu();
  const bool car = page_.Conditions().mode == route_flags::Mode::Car;
  std::vector<RouteMenuItem> items;
  if (menu == 0) {
    CSavedRouteList* saved = page_.SavedRoutes();
    // The saved routes are loaded on first need; a list that is still empty is read again at each
    // opening.
    if (saved != nullptr && saved->Count() == 0) saved->LoadList();
    items = RouteOpenMenu(saved != nullptr ? saved->Count() : 0, car);
  } else {
    items = RouteSaveMenu(page_.CurrentConditions().stx != 0, car);
  }
  menu_ = std::make_unique<CMenuDlg>(Handle());
  // A button's number is its position in items, so the order of items defines the index that
  // onMenuChoice receives.
  for (std::size_t i = 0; i < items.size(); ++i)
    menu_->SetButton(items[i].label.c_str(), static_cast<int>(i), items[i].enabled ? 1 : 0);
  menu_->ownerId = menu;
  // The popup hangs from the button that opened it: its top left corner is the button's bottom
  // left.
  const RECT button = Button(menu == 0 ? route_palette_ids::kOpen : route_palette_ids::kSave).GetWindowRect();
  menu_->x = button.left;
  menu_->y = button.bottom;
  if (!menu_->Create()) {
    menu_.reset();
    return;
  }
  menu_->Show(true);
}

void CRoutePalette::Clear() {
  page_.ClearRoute(true);
  if (plat::Window* map = plat::Window::FromHandle(host_.MapViewWindow()); map != nullptr) map->SetFocus();
}

// The pane does not close itself: it posts a request to the main window, and posts nothing when
// already hidden.
void CRoutePalette::OnCancel() {
  if (IsVisible()) plat::PostMessage(host_.MainWindow(), VornNetForPC_CloseWindow, 2, 0);
}

// Escape is consumed here, before the base dialog can treat it as a cancel, so it clears the route
// and leaves the pane open.
bool CRoutePalette::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    Clear();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CRoutePalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace route_palette_ids;
  if (msg == WM_COMMAND && HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case kDecide: page_.DecideOrCancel(); return 0;
      case kClear: Clear(); return 0;
      case kOpen: OpenMenu(0); return 0;
      case kSave: OpenMenu(1); return 0;
      // The close button's IDCANCEL is not handled here and goes on to the base class.
      default: break;
    }
  }
  if (msg == MenuDialog_MenuButton) {
    // The popup is gone before the choice is reported, so the callback may open another window or
    // menu freely. A negative index closes the popup without reporting a choice.
    CloseMenu();
    const int index = static_cast<int>(static_cast<std::intptr_t>(lParam));
    if (index >= 0 && onMenuChoice) onMenuChoice(static_cast<int>(wParam), index);
    return 0;
  }
  // The popup's position was computed from the button when it opened, so it would stay behind if
  // the pane moved.
  if (msg == WM_MOVE) CloseMenu();
  if (msg == WM_DESTROY) CloseMenu();
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
