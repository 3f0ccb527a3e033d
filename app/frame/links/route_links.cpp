/*
 * Runs the route windows for the main frame and serves as their host, giving them the map, the
 * session check, messages and the route export and import. The frame is looked up through app_ at
 * each use rather than stored, so without one the calls do nothing or return a default. The
 * windows are made at the first Open and then reused. While a map download or an image export
 * runs, an OutputHold postpones any reset of the route until the last hold ends.
 */
#include "app/frame/links/route_links.h"

#include <algorithm>
#include <cstdio>

#include "app/favorites/imports/export_rules.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/file_dialogs.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/store/local_contents.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/route/map_download_dlgs.h"
#include "app/route/route_image_dlgs.h"
#include "exchange/parsora.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// The longest wait of a route search for the session check.
constexpr std::uint32_t kSessionCheckWaitMs = 5000;

}  // namespace

// The windows hold this object and a pointer to saved_, and the download job was made with Map(),
// which may be detached_. Both are destroyed while those still exist.
CRouteLinks::~CRouteLinks() {
  download_.reset();
  windows_.reset();
}

CMainFrame* CRouteLinks::Frame() const { return app_ != nullptr ? app_->MainFrame() : nullptr; }

void CRouteLinks::Open() {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  CMapView& view = frame->MapView();
  if (!windows_) {
    windows_ = std::make_unique<CRouteWindows>(frame->App().Settings(), frame->App().ServiceTable(), *this);
    windows_->SetSavedRoutes(&saved_);
  }
  // The panes float over the map where the view's layout puts its tools,
  // beside whatever palette the column shows.
  if (!windows_->Open(view.Handle(), view.FloatingToolsAt())) return;
  // Reached only if Open succeeded. After a failure windows_ stays, and a later Open tries again
  // with the same object.
  windows_->Show(true);
}

void CRouteLinks::BindSavedRoutes(CLocalContents* store, const std::string& cacheFolder) {
  // The store and the folder are set before LoadList, so that the list is read with both in place.
  saved_.SetStore(store);
  saved_.SetCacheFolder(cacheFolder);
  saved_.LoadList();
}

void CRouteLinks::Close() {
  if (WindowsExist()) windows_->Close();
}

void CRouteLinks::Show(bool show) {
  if (WindowsExist()) windows_->Show(show);
}

void CRouteLinks::Reset(int refresh) {
  if (outputs_ > 0) {
    // Remembers the strongest reset asked for during an output: -1 is none, 0 is without refresh
    // and 1 is with refresh. Reset(0) followed by Reset(5) gives max(0, 1) = 1, and another
    // Reset(0) leaves it at 1.
    pendingReset_ = std::max(pendingReset_, refresh != 0 ? 1 : 0);
    return;
  }
  if (WindowsExist()) windows_->Search()->ClearRoute(refresh != 0);
}

// Holds may overlap: with two of them the count goes from 2 to 1 and nothing happens, and only the
// step to 0 carries out a waiting reset.
CRouteLinks::OutputHold::~OutputHold() {
  if (--links_.outputs_ > 0 || links_.pendingReset_ < 0) return;
  const int refresh = links_.pendingReset_;
  // The request is cleared before it is run. The count is 0 by now, so Reset really clears the
  // route instead of storing the request again.
  links_.pendingReset_ = -1;
  links_.Reset(refresh);
}

// bottom is a client coordinate of the map view and is converted to the screen for the simulation
// page. The panes are moved first, so that the page is fitted at its new place.
void CRouteLinks::MoveTo(POINT at, int bottom) {
  CMainFrame* frame = Frame();
  if (frame == nullptr || !WindowsExist()) return;
  windows_->MoveTo(at);
  if (windows_->SimPage() != nullptr)
    windows_->SimPage()->CollapseToFit(frame->MapView().ClientToScreen(POINT{0, bottom}).y);
}

void CRouteLinks::ResetTrafficOption() {
  if (!WindowsExist()) return;
  // The conditions belong to the search object and the page only displays them, so the page is
  // refreshed after the reset, if it exists.
  windows_->Search()->Conditions().ResetTrafficOption(false);
  if (CRouteConditionPage* page = windows_->Conditions()) page->ShowConditions();
}

// Callers get a reference and cannot test for null, so detached_ stands in while there is no
// frame.
CVistrel& CRouteLinks::Map() { return Frame() != nullptr ? Frame()->MapView().Vistrel() : detached_; }

int CRouteLinks::OnlineFlag() { return Frame() != nullptr ? Frame()->onlineFlag : 0; }

std::string CRouteLinks::CheckSessionCode() {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return {};
  // The search waits on the window's thread: a service that does not
  // answer within a few seconds is a failed check (not a taken session),
  // and the search goes on to its own request, which the user can stop.
  frame->MyBox().CheckSession(kSessionCheckWaitMs);
  // The code is the outcome left by the check above, so it has to be read after that call.
  return frame->MyBox().GetResultCode();
}

int CRouteLinks::ShowMessageBox(std::string_view text, unsigned type) {
  return Frame() != nullptr ? Frame()->ShowMessageBox(text, type, 0) : 0;
}

void CRouteLinks::EndByDoubleLogin() {
  CMainFrame* frame = Frame();
  // A closeState other than 0 means that closing is already under way, so repeated reports post
  // only one WM_CLOSE.
  if (frame == nullptr || frame->closeState != 0) return;
  // Set before the message is posted, so that the close handler finds it. Posting also lets the
  // calling route code return before the window closes.
  frame->closeState = 2;
  plat::PostMessage(frame->Handle(), WM_CLOSE, 0, 0);
}

bool CRouteLinks::IsPrintPanelOpen() {
  return Frame() != nullptr && Frame()->MapView().GetCurrentPalette() == palette_code::kPrint;
}

int CRouteLinks::SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) {
  return Frame() != nullptr ? Frame()->MapView().SearchRouteByPoints(points, flags) : -1;
}

HWND CRouteLinks::MainWindow() { return Frame() != nullptr ? Frame()->Handle() : 0; }
HWND CRouteLinks::MapViewWindow() { return Frame() != nullptr ? Frame()->MapView().Handle() : 0; }

void CRouteLinks::EnablePrintButton(bool enable) {
  // While the route windows are not visible the button is left as it is, for enabling and
  // disabling alike.
  if (Frame() != nullptr && Visible()) Frame()->EnableToolButton(3, enable ? 1 : 0);
}

void CRouteLinks::RequestTrafficInfo(int timeMode, const plat::LocalTime& time) {
  if (Frame() != nullptr) Frame()->Links().RequestTrafficInfo(timeMode, time);
}

// The summary pane shows the hints, the busy text and the route's summary.
void CRouteLinks::SetStatusLine(std::string_view text) {
  if (WindowsExist()) windows_->Palette()->Line(1).SetText(std::string(text).c_str());
}

void CRouteLinks::ShowHints() {
  // The first argument of UpdateSummary picks the content: 0 for the hints, 1 for the route's
  // summary and 2 for the busy text, as this function and the next two use it.
  if (WindowsExist()) windows_->Palette()->UpdateSummary(0, true);
}

void CRouteLinks::ShowSearching() {
  if (WindowsExist()) windows_->Palette()->UpdateSummary(2, true);
}

void CRouteLinks::ShowSummary() {
  if (WindowsExist()) windows_->Palette()->UpdateSummary(1, false);
}

int CRouteLinks::FavouritesLimitReached() { return Frame() != nullptr ? Frame()->Links().FavouritesLimitReached() : 0; }

void CRouteLinks::RouteMenuCommand(int menu, int index) {
  if (Frame() == nullptr) return;
  // Only entries 0 and 3 of menu 1 do anything here; other commands are ignored.
  if (menu == 1 && index == 0) RunPhoneRouteImages();
  if (menu == 1 && index == 3) Frame()->Links().DownloadRouteMaps();
}

std::string CRouteLinks::ExportFilter(int kind, int all) {
  return Frame() != nullptr ? Frame()->GetExportFilter(kind, all) : std::string();
}

std::string CRouteLinks::ExportExt(int index, int routes) {
  return Frame() != nullptr ? Frame()->GetExportExt(index, routes) : std::string();
}

// names[i] belongs to routes[i], so lists of different lengths, like empty ones, end the call
// without a message. The user picks one file, and all the routes are written into it.
void CRouteLinks::ExportSavedRoutes(HWND parent, const std::vector<tagSROUTECOND>& routes,
                                    const std::vector<std::string>& names) {
  CMainFrame* frame = Frame();
  CImportManager* manager = frame != nullptr ? frame->Links().ImportManager() : nullptr;
  if (manager == nullptr || routes.empty() || routes.size() != names.size()) return;
  const std::string filter = ExportFilter(0, 0);
  if (filter.empty()) {
    ShowMessageBox("エクスポート可能なファイルの種別が指定されていません。"_sj, MB_OK);
    return;
  }
  // A single route proposes its own name as the file name and asks before overwriting. With three
  // routes, for example, no name is proposed, that prompt is off and the title mode is 3, while
  // the title text is still the first route's name.
  const bool one = routes.size() == 1;
  const std::string title = fav::FullWidthFileChars(names.front());
  CFileDialogExt dialog(false, ".csv", one ? title.c_str() : "", OFN_HIDEREADONLY | (one ? OFN_OVERWRITEPROMPT : 0u),
                        filter.c_str(), parent);
  dialog.SetTitleMode(static_cast<int>(routes.size()));
  dialog.SetTitleText(title.c_str());
  if (dialog.DoModal() != IDOK) return;
  const std::string path =
      WithExportExtension(dialog.GetPathName(), ExportExt(dialog.GetFilterIndex() + 1, 1));
  // The kind is taken from the finished path, so the extension has to be settled first.
  const EFILETYPE kind = ExportTypeOfName(path);
  // The chosen routes go to the export as they are listed (their own
  // conditions, read by their own kind), then into the file.
  char text[96];
  long e = 0;
  // The loop stops at the first route the manager refuses. Its code stays in e, and no file is
  // written.
  for (std::size_t i = 0; i < routes.size() && e == 0; ++i) e = manager->SetExportRoute(names[i].c_str(), &routes[i]);
  if (e != 0) {
    std::snprintf(text, sizeof text, "ルート情報の設定に失敗しました。[%lx]"_sj, static_cast<unsigned long>(e));
    ShowMessageBox(text, MB_OK);
  } else if ((e = frame->ExportFile(path.c_str(), kind, 0, 1)) != 0) {
    std::snprintf(text, sizeof text, "エクスポートファイルの作成に失敗しました。[%lx]"_sj, static_cast<unsigned long>(e));
    ShowMessageBox(text, MB_OK);
  } else {
    plat::dlg::RememberFileFolder(path);  // the next file dialog starts there
  }
  // Runs after success and after either failure, so that these routes do not remain in the manager
  // for the next export.
  manager->ClearExport();
}

void CRouteLinks::ShowImportedRoute(const tagSREGROUTEDATA& route) {
  if (!WindowsExist()) return;
  std::vector<tagSROUTEPOINT> points;
  // At most 12 points are taken even if pointCount is larger: a count of 15 gives the first 12,
  // and a count of 0 gives an empty list.
  for (int i = 0; i < route.pointCount && i < 12; ++i) points.push_back({route.points[i].lon, route.points[i].lat});
  windows_->Search()->SetRoutePoints(points);
  windows_->RefreshPoints();
  windows_->ShowImportRouteList();
}

long CRouteLinks::ImportRouteCount(int* count) {
  // Without a frame *count is not written, so the caller must check the returned code before using
  // it.
  return Frame() != nullptr ? Frame()->GetImportRouteCount(count) : kNoImportedRoute;
}

long CRouteLinks::ImportRoute(int n, tagSREGROUTEDATA* out) {
  return Frame() != nullptr ? Frame()->GetImportRoute(n, out) : kNoImportedRoute;
}

void CRouteLinks::ClearImportedRoutes() {
  if (CMainFrame* frame = Frame(); frame != nullptr && frame->Links().ImportManager() != nullptr)
    frame->Links().ImportManager()->ClearRoutes();
}

// Returns two codes so that the caller can tell a refused route from a file that could not be
// written. The file is tried only when the record code is 0, and a missing import manager is
// reported as a record error.
CRouteHost::ExportCodes CRouteLinks::ExportRoute(const std::string& name, const tagSROUTECOND& cond,
                                                 const std::string& path, EFILETYPE kind) {
  ExportCodes codes;
  CMainFrame* frame = Frame();
  CImportManager* manager = frame != nullptr ? frame->Links().ImportManager() : nullptr;
  if (manager == nullptr) {
    codes.record = parsora::kErrBadArg;
    return codes;
  }
  codes.record = manager->SetExportRoute(name.c_str(), &cond);
  if (codes.record == 0) codes.file = frame->ExportFile(path.c_str(), kind, 0, 1);
  // The manager is emptied whether or not the export worked, as in ExportSavedRoutes.
  manager->ClearExport();
  return codes;
}

void CRouteLinks::ImportFiles(const std::vector<std::string>& paths) {
  CMainFrame* frame = Frame();
  if (frame == nullptr || paths.empty()) return;
  frame->App().CommandLineParam().Clear();  // no coordinate words of a command line apply
  frame->ImportFiles(paths, false, nullptr, nullptr);
}

// All favourites a search without conditions finds, then the saved routes
// and own positions.
void CRouteLinks::FavouriteCounts(int* favourites, int* routes, int* positions) {
  *favourites = *routes = *positions = 0;
  // The three outputs are already zero here, so a missing frame or store reports zeros.
  CLocalContents* store = Frame() != nullptr ? Frame()->Links().FavouritesStore() : nullptr;
  if (store == nullptr) return;
  // The favourites are counted from this search's result, so it has to run before ResultCount is
  // read.
  store->SearchObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  *favourites = store->ResultCount();
  store->CountRoutesAndPositions(routes, positions);
}

// The maps along the route on the map, downloaded for off-line use.
void CRouteLinks::DownloadRouteMaps() {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  // The job is kept as a member and reused by later downloads, so it stays with the map it was
  // given the first time.
  if (!download_) download_ = std::make_unique<CMapDownloadJob>(Map());
  MapDownloadContext context;
  context.map = &Map();
  context.settings = &frame->App().Settings();
  context.job = download_.get();
  context.online = [this] { return OnlineFlag() != 0; };
  context.message = [this](std::string_view text, unsigned type) { return ShowMessageBox(text, type); };
  // Lives until the function returns, so a Reset that arrives during the download waits instead of
  // clearing the route being worked on.
  const OutputHold hold(*this);
  RunRouteMapDownload(frame->Handle(), std::move(context));
}

// The phone route images of the route on the map: the settings dialog,
// which cuts the route and writes the images.
void CRouteLinks::RunPhoneRouteImages() {
  CMainFrame* frame = Frame();
  if (frame == nullptr || !RouteShown()) return;  // a route must be on the map
  RouteImageContext context;
  context.map = &Map();
  context.settings = &frame->App().Settings();
  windows_->Palette()->GetRouteSummary(&context.summary);
  context.message = [this](std::string_view text, unsigned type) { return ShowMessageBox(text, type); };
  // The same protection as for the map download: the route stays on the map until the images are
  // done, and a postponed reset runs on return.
  const OutputHold hold(*this);
  RunRouteImages(frame->Handle(), std::move(context));
}
