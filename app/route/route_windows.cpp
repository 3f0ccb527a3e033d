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
  conditions_ = std::make_unique<CRouteConditionPage>(parent, *search_, host_);
  if (!conditions_->Create(RECT{at.x, at.y, at.x, at.y})) {
    conditions_.reset();
    search_.reset();
    return false;
  }
  const RECT c = conditions_->GetWindowRect();
  const POINT below{at.x, at.y + (c.bottom - c.top)};
  if (!search_->Create(RECT{below.x, below.y, below.x, below.y})) {
    conditions_->Destroy();
    conditions_.reset();
    search_.reset();
    return false;
  }
  conditions_->AddPane(search_.get());
  search_->onUpdateControls = [this] {
    conditions_->EnableControls(host_.OnlineFlag() == 1 && !search_->IsSearching());
    conditions_->UpdateButtons(search_->IsRoutePresent(), search_->PointCount(), false);
  };
  search_->onPointsChanged = [this] { conditions_->UpdatePointList(true); };
  search_->onConditionsChanged = [this] { conditions_->ShowConditions(); };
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
  conditions_->Destroy();
  search_->Destroy();  // writes the search settings
  conditions_.reset();
  search_.reset();
}

bool CRouteWindows::Visible() const { return search_ && search_->IsVisible(); }

void CRouteWindows::Show(bool show) {
  if (!search_) return;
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
