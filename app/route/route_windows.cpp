#include "app/route/route_windows.h"

#include "app/frame/vistrel.h"
#include "app/route/route_host.h"

CRouteWindows::CRouteWindows(CSettingInfo& settings, const CMapServiceTable& services, CRouteHost& host)
    : settings_(settings), services_(services), host_(host) {}

CRouteWindows::~CRouteWindows() { Close(); }

bool CRouteWindows::Open(HWND parent, POINT at) {
  if (search_) return true;
  search_ = std::make_unique<CRouteSearchPage>(parent, settings_, services_, host_);
  search_->SetSavedRoutes(saved_);
  palette_ = std::make_unique<CRoutePalette>(parent, *search_, host_);
  conditions_ = std::make_unique<CRouteConditionPage>(parent, *search_, host_);
  const auto fail = [&] {
    if (conditions_->Handle() != 0) conditions_->Destroy();
    if (palette_->Handle() != 0) palette_->Destroy();
    conditions_.reset();
    palette_.reset();
    search_.reset();
    return false;
  };
  // The summary pane on top, the conditions below it, the results below them.
  if (!palette_->Create(RECT{at.x, at.y, at.x, at.y})) return fail();
  const RECT p = palette_->GetWindowRect();
  const POINT conditionsAt{at.x, at.y + (p.bottom - p.top)};
  if (!conditions_->Create(RECT{conditionsAt.x, conditionsAt.y, conditionsAt.x, conditionsAt.y})) return fail();
  const RECT c = conditions_->GetWindowRect();
  const POINT below{at.x, conditionsAt.y + (c.bottom - c.top)};
  if (!search_->Create(RECT{below.x, below.y, below.x, below.y})) return fail();
  conditions_->AddPane(search_.get());
  search_->onUpdateControls = [this] {
    const bool enable = host_.OnlineFlag() == 1 && !search_->IsSearching();
    conditions_->EnableControls(enable);
    conditions_->UpdateButtons(search_->IsRoutePresent(), search_->PointCount(), false);
    palette_->UpdateButtons(search_->PointCount(), search_->IsRoutePresent(), true);
    palette_->SetSearching(search_->IsSearching());
  };
  search_->onPointsChanged = [this] {
    conditions_->UpdatePointList(true);
    if (!search_->IsSearching()) palette_->UpdateButtons(search_->PointCount(), search_->IsRoutePresent(), true);
  };
  search_->onConditionsChanged = [this] { conditions_->ShowConditions(); };
  palette_->Show(true);
  conditions_->Show(true);
  search_->Show(true);
  search_->UpdateControls();
  return true;
}

void CRouteWindows::Close() {
  if (!search_) return;
  search_->onUpdateControls = nullptr;
  search_->onPointsChanged = nullptr;
  search_->onConditionsChanged = nullptr;
  // Windows already gone with the main window leave nothing to clear.
  if (search_->Handle() != 0) search_->ClearRoute(false);
  palette_->onMenuChoice = nullptr;
  palette_->Destroy();
  conditions_->Destroy();
  search_->Destroy();  // writes the search settings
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
}

bool CRouteWindows::PrepareAddPoint(long lon, long lat) {
  return search_ && search_->PrepareAddPoint(lon, lat, false);
}

void CRouteWindows::RefreshPoints() {
  if (conditions_) conditions_->UpdatePointList(true);
}

bool CRouteWindows::HasPoints() { return search_ && search_->PointCount() > 0; }

void CRouteWindows::Decide() {
  if (search_) search_->DecideOrCancel();
}

bool CRouteWindows::RemoveLastPoint() {
  if (!Visible()) return false;
  search_->CancelLastPoint();
  if (conditions_) conditions_->UpdatePointList(true);
  return true;
}

bool CRouteWindows::Clear() {
  if (!Visible()) return false;
  search_->ClearRoute(true);
  if (conditions_) conditions_->UpdatePointList(true);
  return true;
}
