/*
 * Connects the favourites palette to the main frame: the palette asks for state and actions
 * through the host methods, and the frame passes service answers and refreshes down to it. Until
 * Attach has given a frame, the calls that need one do nothing or return a neutral value. The
 * palette is made on demand by PaletteWindow, so calls from the frame's side first check that it
 * exists. Import, export and the detail page of an imported point are also started here, with the
 * frame supplying dialog owners, filters and the preview window.
 */
#include "app/frame/links/mybox_palette_links.h"

#include "app/favorites/dialogs/detail_page.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/file_dialogs.h"
#include "app/frame/cmd_window.h"
#include "app/frame/main_frame.h"
#include "app/frame/map_view.h"
#include "app/frame/navi_app.h"
#include "app/search/search_string_history.h"
#include "app/ui/skin/skin_access.h"
#include "importstore/stowen_records.h"
#include "platform/dialog/resources.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The same number serves as the action for RunToolButton and as the palette code that
// GetCurrentPalette returns, so ClosePalette and IsPaletteShown must agree on it.
constexpr int kFavouritesAction = 9;  // the favourites palette's tool button
constexpr int kDialogIcon = 128;      // the icon resource of the export dialog

}  // namespace

// The palette keeps a reference to this object as its host, so it is destroyed while the host
// methods can still be called.
CMyBoxPaletteLinks::~CMyBoxPaletteLinks() { palette_.reset(); }

plat::Window* CMyBoxPaletteLinks::PaletteWindow() {
  if (frame_ == nullptr) return nullptr;
  if (!palette_) {
    // The palette is kept only once Create has succeeded. After a failure palette_ stays empty,
    // the caller gets null and the next call tries again from the start. While Create runs,
    // Palette() still returns null.
    auto palette = std::make_unique<CMyBoxPalette>(frame_->MapView().CmdWindow().Handle(), *this);
    if (!palette->Create()) return nullptr;
    palette_ = std::move(palette);
  }
  return palette_.get();
}

bool CMyBoxPaletteLinks::Deliver(FrameReply to, WPARAM wParam, LPARAM lParam) {
  if (to != FrameReply::PaletteSearchMyBox && to != FrameReply::PaletteSearchMyFolder &&
      to != FrameReply::PaletteSearchGenre)
    return false;
  // True means that the reply belongs to the palette, not that it was used: without a palette the
  // answer is dropped.
  if (!palette_) return true;
  if (to == FrameReply::PaletteSearchGenre) palette_->OnSearchGenre(wParam, lParam);
  if (to == FrameReply::PaletteSearchMyBox) palette_->OnSearchMyBox(wParam, lParam);
  if (to == FrameReply::PaletteSearchMyFolder) palette_->OnSearchMyFolder(wParam, lParam);
  return true;
}

void CMyBoxPaletteLinks::StopSearchTimer() {
  if (palette_) palette_->StopSearchTimer();
}

void CMyBoxPaletteLinks::Refresh() {
  if (palette_) palette_->RefreshAll();
}

void CMyBoxPaletteLinks::RefreshCurrentSearch() {
  // The palette object can exist without a window, so both are checked here and in the two calls
  // below.
  if (palette_ && palette_->Handle() != 0) palette_->RefreshCurrentSearch();
}

void CMyBoxPaletteLinks::RefreshEditedImport(std::string_view pointId) {
  if (palette_ && palette_->Handle() != 0) palette_->RefreshEditedImport(pointId);
}

bool CMyBoxPaletteLinks::DeleteImportPoint(std::string_view pointId) {
  if (!palette_ || palette_->Handle() == 0) return false;
  // The true that follows tells that the palette was asked, not that a point was found and
  // deleted.
  palette_->DeleteImportPoint(pointId);
  return true;
}

bool CMyBoxPaletteLinks::IsOnline() { return frame_ != nullptr && frame_->onlineFlag == 1; }
bool CMyBoxPaletteLinks::IsSessionValid() { return frame_ != nullptr && frame_->favouritesUsable != 0; }
bool CMyBoxPaletteLinks::LastAnswerOk() { return frame_ != nullptr && frame_->lastRequestOk != 0; }

void CMyBoxPaletteLinks::UpdateMap(int lon, int lat, double scale, double angle) {
  if (frame_ != nullptr) frame_->MapView().Vistrel().UpdateMap(lon, lat, scale, angle);
}

void CMyBoxPaletteLinks::FocusMainFrame() {
  if (frame_ != nullptr) frame_->SetFocus();
}

int CMyBoxPaletteLinks::ShowMessage(std::string_view text, unsigned type) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, frame_->Handle()) : 0;
}

void CMyBoxPaletteLinks::ClosePalette() {
  // Closing goes through the frame's tool button action instead of hiding the window here, so the
  // frame carries out the change itself.
  if (frame_ != nullptr) frame_->RunToolButton(kFavouritesAction, 0);
}

bool CMyBoxPaletteLinks::IsPaletteShown() {
  return frame_ != nullptr && frame_->MapView().GetCurrentPalette() == kFavouritesAction;
}

bool CMyBoxPaletteLinks::IsOrganiserOpen() { return frame_ != nullptr && frame_->Links().IsOrganiserOpen(); }

bool CMyBoxPaletteLinks::IsMemoChanging() {
  // The favourite mode is a set of bits: only the memo bit is tested, and others may be set beside
  // it. EditStateFlag4 tests the moving bit in the same way.
  return frame_ != nullptr && (frame_->MapView().GetFavoriteMode() & favourite_mode::kMemo) != 0;
}

std::vector<std::string> CMyBoxPaletteLinks::KeywordHistory(int kind) {
  std::vector<std::string> texts;
  if (words_ == nullptr) return texts;
  // The texts are copied in the order that OrderForList gives, so the caller's list does not
  // depend on later changes to the history.
  for (const tagSSEARCHSTRING* entry : words_->OrderForList(kind, nullptr).items) texts.push_back(entry->text);
  return texts;
}

void CMyBoxPaletteLinks::AddKeywordHistory(int kind, std::string_view keyword) {
  if (words_ != nullptr) words_->AddString(kind, keyword);
}

// The palette's markers live where the map view reads them: the change
// from the palette is the map view's flag that the favourites palette
// comes back when the edit ends; the details request is the frame's
// marker that the store's next detail answer carries; the memo changed in
// place is the view's favourite mode with the memo's window point.
void CMyBoxPaletteLinks::SetPaletteChange(bool on) {
  if (frame_ != nullptr) frame_->MapView().SetFavouritesReopen(on);
}

void CMyBoxPaletteLinks::SetDetailRequest(bool on) {
  if (frame_ != nullptr) frame_->detailViewMarker = on ? 1 : 0;
}

// The register mode that follows edits the point: it places no new one.
void CMyBoxPaletteLinks::ClearNewRegistration() {
  if (frame_ != nullptr) frame_->MapView().Tools().iconPlacing = false;
}

void CMyBoxPaletteLinks::BeginMemoChange(POINT window) {
  if (frame_ != nullptr) frame_->MapView().BeginMemoChange(window);
}

bool CMyBoxPaletteLinks::EditStateFlag4() {
  return frame_ != nullptr && (frame_->MapView().GetFavoriteMode() & favourite_mode::kMoving) != 0;
}

bool CMyBoxPaletteLinks::IsRouteToolVisible() { return frame_ != nullptr && frame_->Links().IsRouteVisible(); }
bool CMyBoxPaletteLinks::IsMeasureToolVisible() { return frame_ != nullptr && frame_->Links().IsMeasureVisible(); }

void CMyBoxPaletteLinks::RunToolButton(int type, int mode) {
  if (frame_ != nullptr) frame_->RunToolButton(type, mode);
}

bool CMyBoxPaletteLinks::CalcLonlatToWindow(int lon, int lat, POINT* window) {
  if (frame_ == nullptr || window == nullptr) return false;
  // The map control writes 32-bit integers, which are then converted to the fields of POINT. False
  // means a missing frame or target; a position outside the window is not tested for here.
  std::int32_t x = 0, y = 0;
  frame_->MapView().Vistrel().CalcLonlatToWindow(lon, lat, &x, &y);
  *window = POINT{static_cast<int>(x), static_cast<int>(y)};
  return true;
}

void CMyBoxPaletteLinks::ShowIconDialog() {
  if (frame_ != nullptr) frame_->Links().CreateIconDialog();
}

bool CMyBoxPaletteLinks::LoadFavoriteGenres() { return frame_ != nullptr && frame_->Links().LoadFavouriteGenres(); }

void CMyBoxPaletteLinks::StopRouteSimulation() {
  if (frame_ != nullptr) frame_->Links().StopRouteSimulation();
}

// Without a frame this answers yes, unlike the other questions here, while FavouriteLimit then
// gives 0. A caller should not derive one from the other.
bool CMyBoxPaletteLinks::CanAddFavourite() { return frame_ == nullptr || frame_->Links().CanAddFavourite(); }
int CMyBoxPaletteLinks::FavouriteLimit() { return frame_ != nullptr ? frame_->Links().FavouriteLimit() : 0; }

// The second argument tells the two directions apart: 1 here for import, 0 in ExportSelectHost for
// export.
std::string CMyBoxPaletteLinks::ImportFilter() { return frame_ != nullptr ? frame_->GetExportFilter(1, 1) : std::string(); }

bool CMyBoxPaletteLinks::ChooseImportFiles(const std::string& filter, std::vector<std::string>* paths) {
  if (frame_ == nullptr || paths == nullptr) return false;
  CFileDialogImpt dialog(true, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         filter.c_str(), frame_->Handle());
  // A cancelled dialog and an empty choice both give false and leave the caller's list as it was;
  // on success the list is replaced, not extended.
  if (dialog.DoModal() != IDOK || dialog.GetPathNames().empty()) return false;
  *paths = dialog.GetPathNames();
  return true;
}

void CMyBoxPaletteLinks::ImportFiles(const std::vector<std::string>& paths) {
  if (frame_ == nullptr) return;
  // Parameters left from an earlier command line are cleared before the import starts, so they
  // cannot carry over into files chosen by hand.
  frame_->App().CommandLineParam().Clear();
  frame_->ImportFiles(paths, false, nullptr, nullptr);
}

namespace {

// The export selection dialog's view of the program: the main frame's
// message box, store, import manager and export filter.
class ExportSelectHost final : public CExportSelectHost {
 public:
  // The store and the manager are looked up once, when the export starts, and stay the same for
  // the whole run of the dialog. Either may be null; the pointers are passed on as they are and
  // not owned.
  ExportSelectHost(CMainFrame& frame, CLocalContents* store, CImportManager* manager)
      : frame_(frame), store_(store), manager_(manager) {}
  int ShowMessageBox(std::string_view text, unsigned type) override { return frame_.ShowMessageBox(text, type, 0); }
  CLocalContents* Store() override { return store_; }
  CImportManager* Manager() override { return manager_; }
  std::string ExportFilter() override { return frame_.GetExportFilter(1, 0); }
  std::string ExportExt(int filterIndex) override { return frame_.GetExportExt(filterIndex, 0); }

 private:
  CMainFrame& frame_;
  CLocalContents* store_;
  CImportManager* manager_;
};

}  // namespace

void CMyBoxPaletteLinks::RunExport(const std::string& favourites, const std::string& imported) {
  if (frame_ == nullptr) return;
  // The host is declared before the dialog that refers to it, so it is destroyed after it. Both
  // live only for this call, which returns when the modal dialog closes.
  ExportSelectHost host(*frame_, Store(), ImportManager());
  CExportSelectDlg dialog(host, frame_->Handle());
  dialog.SetSkinStyle(GetAppSkin().dialogBG, "エクスポートデータの選択"_sj, plat::dlg::LoadResourceIcon(kDialogIcon), 1,
                      nullptr);
  // Both selections are handed over before DoModal, because that call does not return until the
  // user has finished.
  dialog.SetFavouriteSelection(favourites);
  dialog.SetImportSelection(imported);
  dialog.DoModal();
}

void CMyBoxPaletteLinks::ShowImportDetailPage(const tagSREGPOINTDATA& point, const std::string& picture) {
  if (frame_ == nullptr) return;
  // The record's fields are read through FieldView and gathered under the names the page uses.
  // Genre and sub-genre have no place in this structure as filled here and go to MakeDetailHtml as
  // arguments of their own.
  DetailPageTexts page;
  page.title = std::string(fav::FieldView(point.name));
  page.postal = fav::FieldView(point.postalCode);
  page.address = fav::FieldView(point.address);
  page.tel = fav::FieldView(point.phone);
  page.url = fav::FieldView(point.url);
  page.hours = fav::FieldView(point.businessHours);
  page.holiday = fav::FieldView(point.holidays);
  page.parking = fav::FieldView(point.parking);
  page.seats = fav::FieldView(point.seats);
  page.budget = fav::FieldView(point.budget);
  page.access = fav::FieldView(point.access);
  page.comment = fav::FieldView(point.comment);
  page.customer = fav::FieldView(point.customers);
  // Without a page (no template) the preview window reports that it could not open it.
  std::string path;
  // MakeDetailHtml receives path as an empty string, and the preview is then opened with whatever
  // it holds after the call.
  MakeDetailHtml(fav::FieldView(point.genre), fav::FieldView(point.subGenre), path, page, kImportDetailPage, picture);
  frame_->MapView().ShowDetailPreview(path, false);
}
