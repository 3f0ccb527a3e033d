/*
 * Creates, connects, shows, moves and closes the stacked route panes and the guide pop-up, and
 * carries out the palette's menu choices. Open builds the objects around the search page, which
 * the other panes refer to, then links them through pointers and callbacks; Close cuts those links
 * before it takes the windows down. In between, commands go to the search page or out to the host.
 * A null search_ marks the closed state, in which commands meant for the panes do nothing.
 */
#include "app/route/route_windows.h"

#include <cstdio>

#include "app/common/setting_info.h"
#include "app/mapif/route_map.h"
#include "app/route/route_flags.h"
#include "app/route/route_host.h"
#include "app/route/route_name_dlg.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

CRouteWindows::CRouteWindows(CSettingInfo& settings, const CMapServiceTable& services, CRouteHost& host)
    : settings_(settings), services_(services), host_(host) {}

// Close returns at once when nothing is open, so an earlier explicit Close does no harm here.
CRouteWindows::~CRouteWindows() { Close(); }

bool CRouteWindows::Open(HWND parent, POINT at) {
  // A second call leaves the open panes where they are; MoveTo is the way to place them anew.
  if (search_) return true;
  // The search page comes first because the panes after it take a reference to it, and the
  // simulation pane needs the palette as well.
  search_ = std::make_unique<CRouteSearchPage>(parent, settings_, services_, host_);
  search_->SetSavedRoutes(saved_);
  palette_ = std::make_unique<CRoutePalette>(parent, *search_, host_);
  conditions_ = std::make_unique<CRouteConditionPage>(parent, *search_, host_);
  sim_ = std::make_unique<CRouteSimPage>(parent, *search_, *palette_, settings_, host_);
  popup_ = std::make_unique<CRouteGuidePopup>(host_.MainWindow(), host_);
  // Undoes a half-finished Open. The Handle() tests are needed because a failure can come before
  // the later windows exist. The search page goes last, since the other panes refer to it, and
  // with search_ null again a later Open starts afresh.
  const auto fail = [&] {
    if (popup_->Handle() != 0) popup_->Destroy();
    if (sim_->Handle() != 0) sim_->Destroy();
    popup_.reset();
    sim_.reset();
    if (conditions_->Handle() != 0) conditions_->Destroy();
    if (palette_->Handle() != 0) palette_->Destroy();
    conditions_.reset();
    palette_.reset();
    search_.reset();
    return false;
  };
  // The summary pane on top, the conditions below it, the results below them.
  if (!palette_->Create(RECT{at.x, at.y, at.x, at.y})) return fail();
  // The rectangle passed to Create carries just a corner and no size, so the real height is read
  // back from the window. With at.y 100 and a palette 80 high, the conditions pane starts at 180.
  const RECT p = palette_->GetWindowRect();
  const POINT conditionsAt{at.x, at.y + (p.bottom - p.top)};
  if (!conditions_->Create(RECT{conditionsAt.x, conditionsAt.y, conditionsAt.x, conditionsAt.y})) return fail();
  const RECT c = conditions_->GetWindowRect();
  const POINT below{at.x, conditionsAt.y + (c.bottom - c.top)};
  if (!search_->Create(RECT{below.x, below.y, below.x, below.y})) return fail();
  conditions_->AddPane(search_.get());
  const RECT s = search_->GetWindowRect();
  if (!sim_->Create(RECT{below.x, below.y + (s.bottom - s.top), below.x, below.y + (s.bottom - s.top)})) return fail();
  search_->AddPane(sim_.get());
  // The four panes stand one under another in the map's column: Tab runs
  // from the summary through each shown pane and round.
  plat::dlg::Dialog::JoinTabWalk({palette_.get(), conditions_.get(), search_.get(), sim_.get()});
  // The guide pop-up: at its last place, the first time at the map's top right corner.
  if (!popup_->Create(popupRect_, plat::ctl::GetWindowRect(host_.MapViewWindow()))) return fail();
  popup_->LoadServiceCode();
  // Handed over once the pop-up has its window; Close takes the pointer back before destroying it.
  sim_->SetPopup(popup_.get());
  search_->SetSimulationPanes(sim_.get(), popup_.get());
  search_->SetConditionPane(conditions_.get());
  // This callback and the ones below capture this and use the panes without null checks, so they
  // must be cleared before a pane goes.
  conditions_->onModeSwitched = [this](int mode) { sim_->FillSpeedList(mode, true); };
  search_->onUpdateControls = [this] {
    const bool sim = search_->IsSimulating();
    // Conditions can be changed only online, with neither a search nor a simulation running. The
    // palette gets the looser !sim and learns of a search through SetSearching.
    const bool enable = host_.OnlineFlag() == 1 && !search_->IsSearching() && !sim;
    conditions_->EnableControls(enable);
    conditions_->ShowChosenTime();
    conditions_->UpdateButtons(search_->IsRoutePresent(), search_->PointCount(), sim);
    palette_->UpdateButtons(search_->PointCount(), search_->IsRoutePresent(), !sim);
    palette_->SetSearching(search_->IsSearching());
    sim_->EnableButtons(search_->IsRoutePresent());
  };
  search_->onPointsChanged = [this] {
    conditions_->UpdatePointList(true);
    // During a search the palette's buttons keep their present states.
    if (!search_->IsSearching()) palette_->UpdateButtons(search_->PointCount(), search_->IsRoutePresent(), true);
  };
  search_->onConditionsChanged = [this] { conditions_->ShowConditions(); };
  palette_->onMenuChoice = [this](int menu, int index) { OnMenuChoice(menu, index); };
  palette_->importListHost = this;
  // Shown after the callbacks are set, so that input to a visible pane finds its handler.
  palette_->Show(true);
  conditions_->Show(true);
  search_->Show(true);
  sim_->Show(true);
  search_->UpdateControls();
  return true;
}

void CRouteWindows::Close() {
  if (!search_) return;
  // Must come first: sim_ is already null when ClearRoute runs below, and an update raised there
  // would otherwise reach it through these callbacks.
  search_->onUpdateControls = nullptr;
  search_->onPointsChanged = nullptr;
  search_->onConditionsChanged = nullptr;
  conditions_->onModeSwitched = nullptr;
  // Done while the pane still has its window, as StopSimulation needs one.
  if (sim_->Handle() != 0 && sim_->IsRunning()) sim_->StopSimulation();
  // Kept for the next Open, and read now because Destroy ends the window.
  if (popup_->Handle() != 0) popupRect_ = popup_->WindowRect();
  sim_->SetPopup(nullptr);
  search_->SetSimulationPanes(nullptr, nullptr);
  search_->SetConditionPane(nullptr);
  popup_->Destroy();
  sim_->Destroy();
  popup_.reset();
  sim_.reset();
  // Windows already gone with the main window leave nothing to clear.
  if (search_->Handle() != 0) search_->ClearRoute(false);
  palette_->onMenuChoice = nullptr;
  palette_->Destroy();
  conditions_->Destroy();
  search_->Destroy();  // writes the search settings
  // The objects that refer to the search page go before it. Resetting search_ at the end is what
  // marks the set as closed.
  conditions_.reset();
  palette_.reset();
  search_.reset();
}

bool CRouteWindows::Visible() const { return search_ && search_->IsVisible(); }

void CRouteWindows::Show(bool show) {
  if (!search_) return;
  palette_->Show(show);
  conditions_->Show(show);
  search_->Show(show);
  sim_->Show(show);
}

void CRouteWindows::MoveTo(POINT at) {
  if (!search_) return;
  // Each pane under the one before; the stacking of the panes below a pane
  // keeps their left edges, so each one is moved here.
  int top = at.y;
  // From at.y 50 with heights 80, 120 and 100, the first three panes land at 50, 130 and 250 and
  // the fourth at 350. A pane without a window is skipped and takes up no room.
  plat::Window* const panes[] = {palette_.get(), conditions_.get(), search_.get(), sim_.get()};
  for (plat::Window* pane : panes) {
    if (pane->Handle() == 0) continue;
    const RECT r = plat::ctl::GetWindowRect(pane->Handle());
    plat::ctl::MoveWindow(pane->Handle(), RECT{at.x, top, at.x + (r.right - r.left), top + (r.bottom - r.top)}, true);
    top += r.bottom - r.top;
  }
}

bool CRouteWindows::PrepareAddPoint(long lon, long lat) {
  return search_ && search_->PrepareAddPoint(lon, lat, false);
}

void CRouteWindows::RefreshPoints() {
  if (conditions_) conditions_->UpdatePointList(true);
}

bool CRouteWindows::HasPoints() { return search_ && search_->PointCount() > 0; }

void CRouteWindows::SearchByMode() {
  if (!search_) return;
  // Every mode other than Car takes the second branch, so a new mode would need its own.
  if (search_->Conditions().mode == route_flags::Mode::Car)
    search_->SearchRoute();
  else
    search_->SearchPRoute();
}

bool CRouteWindows::RemoveLastPoint() {
  // Being open is not enough: with the panes hidden the points stay and the caller gets false.
  if (!Visible()) return false;
  search_->CancelLastPoint();
  return true;
}

bool CRouteWindows::Clear() {
  if (!Visible()) return false;
  search_->ClearRoute(true);
  if (conditions_) conditions_->UpdatePointList(true);
  return true;
}

// ---------------------------------------------------------------- saved routes

void CRouteWindows::OnMenuChoice(int menu, int index) {
  // The numbers are positions in RouteOpenMenu (menu 0) and RouteSaveMenu (menu 1). Choices not
  // handled here, such as the phone image (1, 0) and the surroundings map (1, 3), go to the host.
  if (menu == 0 && index == 0) {
    ShowSavedRouteList();
  } else if (menu == 0 && index == 1) {
    ImportRouteFiles();
  } else if (menu == 1 && index == 1) {
    if (search_) SaveCurrentRoute(palette_->Handle());
  } else if (menu == 1 && index == 2) {
    if (search_) search_->OnExport(palette_->Handle());
  } else {
    host_.RouteMenuCommand(menu, index);
  }
}

void CRouteWindows::ShowSavedRouteList() {
  if (!search_ || saved_ == nullptr) return;
  // Owned by the window it blocks: the main window stays under it.
  CSavedRouteListDlg dlg(palette_->Handle(), *saved_, *this);
  dlg.SetSkinStyle(0, "保存ルート一覧"_sj, 0, 1, nullptr);
  // The modal loop handles other messages too, so the panes may have been closed meanwhile; hence
  // the second test of search_.
  if (dlg.DoModal() != IDOK || !search_) return;
  plat::Application::ProcessEventsUntil([] { return false; }, 0);
  search_->OpenSavedRoute(&dlg.chosen);
}

void CRouteWindows::ImportRouteFiles() {
  if (!search_) return;
  // Happens before the file dialog, so a simulation stays stopped even if the user cancels.
  if (Simulating()) StopSimulation();
  plat::dlg::FileDialogSpec spec;
  spec.open = true;
  spec.multiple = true;
  spec.filters = plat::dlg::ParseFileFilter(host_.ExportFilter(0, 1));
  spec.parent = palette_->Handle();
  const plat::dlg::FileDialogResult chosen = plat::dlg::RunFileDialog(spec);
  if (!chosen.ok) return;
  std::vector<std::string> files;
  for (const std::string& path : chosen.paths)
    if (!path.empty() && !plat::fs::IsDirectory(path)) files.push_back(path);
  // Empty paths and folders were dropped above; if nothing else was chosen, the host is not
  // called.
  if (!files.empty()) host_.ImportFiles(files);
}

int CRouteWindows::ShowMessageBox(std::string_view text, unsigned type) { return host_.ShowMessageBox(text, type); }

bool CRouteWindows::SaveCurrentRoute(HWND parent) {
  if (!search_ || saved_ == nullptr || !search_->IsRoutePresent()) return false;
  // The host gives 0 while there is room and the limit itself once it is reached, so one call
  // serves as both test and number for the message. CanAddFavourite and MaxFavourites read it the
  // same way.
  if (const int limit = host_.FavouritesLimitReached(); limit > 0) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "お気に入りのデータが %d件登録されました。\r\n新規登録モードを終了します。\r\n新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj,
                  limit);
    host_.ShowMessageBox(text, MB_OK);
    return false;
  }
  CRouteNameDlg dlg(parent, *saved_, [this](std::string_view text) { host_.ShowMessageBox(text, MB_OK); });
  dlg.SetSkinStyle(0, "ルート保存"_sj, 0, 1, nullptr);
  // Preset before the dialog runs, so confirming without typing saves under the default name.
  dlg.name = saved_->MakeDefaultName();
  if (dlg.DoModal() != IDOK || !search_) return false;
  return search_->SaveShownRoute(dlg.name);
}

void CRouteWindows::ClearShownRoute() {
  // Unlike Clear, this also works while the panes are hidden, and it does not refresh the point
  // list itself.
  if (search_) search_->ClearRoute(true);
}

bool CRouteWindows::ExportEnabled() { return host_.RouteExportEnabled(); }

bool CRouteWindows::IsOnline() { return host_.OnlineFlag() == 1; }
bool CRouteWindows::CanAddFavourite() { return host_.FavouritesLimitReached() == 0; }
int CRouteWindows::MaxFavourites() { return host_.FavouritesLimitReached(); }
void CRouteWindows::StoreCounts(int* favourites, int* routes, int* positions) {
  host_.FavouriteCounts(favourites, routes, positions);
}
void CRouteWindows::ClearImportedRoutes() { host_.ClearImportedRoutes(); }

void CRouteWindows::SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points) {
  // Read at each call, so a changed setting counts from the next search. The car bit is added
  // whatever mode the panes show.
  const auto flag = static_cast<std::uint32_t>(settings_.Registry().Values().searchRouteFlag);
  host_.SearchRouteByPoints(points, flag | route_flags::kModeCar);
}

void CRouteWindows::SearchThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) {
  if (!search_) return;
  search_->SearchThroughPoints(points, flags);
  // The search page has just been given other points, so the list in the conditions pane is
  // brought into line.
  if (conditions_) conditions_->UpdatePointList(true);
}

int CRouteWindows::SaveRoute(const std::string& name, const tagSROUTECOND& cond) {
  // Without a saved-route store the result is 0, the same as for a failed save.
  return saved_ != nullptr && saved_->SaveRoute(name.c_str(), &cond, 1, std::string()) ? 1 : 0;
}

void CRouteWindows::ExportRoutes(HWND parent, const std::vector<const tagSSAVEDROUTE*>& routes) {
  std::vector<tagSROUTECOND> conds;
  std::vector<std::string> names;
  // The two lists run in parallel: names[i] belongs to conds[i], so both must be filled in the
  // same pass. Entries are copied, and the pointers must not be null.
  for (const tagSSAVEDROUTE* r : routes) {
    conds.push_back(r->cond);
    names.push_back(r->name);
  }
  host_.ExportSavedRoutes(parent, conds, names);
}
