/*
 * Creates the register panel and the icon window on demand and passes data between them, the map
 * view, the favourites store and the import manager. Calls from the frame steer the dialogs, and
 * the dialogs call back into the same object as their host. The Ensure functions create a missing
 * window, while RegistDialog and IconDialog only report one that exists, so the choice between
 * them decides whether a call may open a window. Attach must have set the frame first: without it
 * no window can be made, and calls that need the frame do nothing or return a default.
 */
#include "app/frame/links/regist_links.h"

#include <cstdlib>

#include "app/common/registered_messages.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/store/local_contents.h"
#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/map_view.h"
#include "app/ui/window_places.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Used both as the action given to RunToolButton and PostCloseRegist and as the value ToolMode()
// is compared with, so the tool's action and palette code have to stay equal.
constexpr int kRegistAction = 31;
constexpr int kNoIcon = 2000;  // SelectIcon's "none"
constexpr int kImportTarget = 1;  // SelectIcon's target for an imported point

}  // namespace

CRegistLinks::CRegistLinks(RegistLinksSources sources) : sources_(std::move(sources)) {}

// Both dialogs were given this object as their host, so they are destroyed while the genre list,
// the icon set and the sources they may call for still exist.
CRegistLinks::~CRegistLinks() {
  icon_.reset();
  regist_.reset();
}

// The dialogs' objects live as long as the links (their state lasts from
// one register mode to the next); their windows are made and destroyed on
// demand. A dialog may end the register mode from its own handler, so its
// object never goes while it may still be running.
CMyBoxRegistDlg* CRegistLinks::EnsureRegistDialog() {
  if (regist_ != nullptr && regist_->Handle() != 0) return regist_.get();
  if (frame_ == nullptr) return nullptr;
  // The parent handle is passed only when the object is first made. Later calls find the object
  // without a window and just run Create again.
  if (regist_ == nullptr) regist_ = std::make_unique<CMyBoxRegistDlg>(frame_->MapView().CmdWindow().Handle(), *this);
  return regist_->Create() ? regist_.get() : nullptr;
}

CIconSelectDlg* CRegistLinks::EnsureIconDialog() {
  if (icon_ != nullptr && icon_->Handle() != 0) return icon_.get();
  if (frame_ == nullptr) return nullptr;
  if (icon_ == nullptr) icon_ = std::make_unique<CIconSelectDlg>(frame_->MapView().Handle(), *this);
  // The caption is given before every creation: the window takes it when it
  // is made. The floating window keeps its caption bar, by which the user
  // moves it (its place is kept from one register mode to the next).
  icon_->SetSkinStyle(0, "ｱｲｺﾝ"_sj, 0, 0, nullptr);
  if (!icon_->Create()) return nullptr;
  return icon_.get();
}

CMyBoxRegistDlg* CRegistLinks::RegistDialog() {
  return regist_ != nullptr && regist_->Handle() != 0 ? regist_.get() : nullptr;
}

CIconSelectDlg* CRegistLinks::IconDialog() { return icon_ != nullptr && icon_->Handle() != 0 ? icon_.get() : nullptr; }

// Asking for the window also makes it, so null means that no frame is attached or that the
// creation failed.
plat::Window* CRegistLinks::PaletteWindow() { return EnsureRegistDialog(); }

void CRegistLinks::CreateRegistDialog() { EnsureRegistDialog(); }

void CRegistLinks::DestroyRegistDialog() {
  if (regist_ != nullptr) regist_->DestroyWindow();
}

void CRegistLinks::ResetRegistDialog() {
  // The next favourite is placed afresh, like the icon window's mark.
  if (RegistDialog() != nullptr) {
    regist_->SetPosition(0, 0);
    regist_->ResetInput();
  }
  if (IconDialog() != nullptr) icon_->BeginPlace(false, -1, -1);
}

// Hiding destroys the icon window rather than making it invisible, so the next showing counts as a
// fresh window in CreateIconDialog and gets its starting icon again.
void CRegistLinks::ShowIconDialog(bool show) {
  if (frame_ == nullptr) return;
  if (!show) {
    if (icon_ != nullptr) icon_->DestroyWindow();
    frame_->MapView().CmdWindow().ShowRegistDialog(false);
    return;
  }
  CreateIconDialog();
  // The window is looked up again because CreateIconDialog reports nothing and may have failed to
  // make it.
  if (CIconSelectDlg* icon = IconDialog()) icon->ShowWindow(true);
}

void CRegistLinks::CreateIconDialog() {
  if (frame_ == nullptr) return;
  // This has to be read before EnsureIconDialog, after which the window exists. An icon window
  // that is already open keeps its current selection.
  const bool fresh = IconDialog() == nullptr;
  CIconSelectDlg* icon = EnsureIconDialog();
  // The register panel is shown in the column even when the icon window could not be made.
  frame_->MapView().CmdWindow().ShowRegistDialog(true);
  // The register mode starts from the icon of the last new favourite.
  if (icon != nullptr && fresh) icon->SelectIcon(false, 0, lastIcon_ >= 0 ? lastIcon_ : kNoIcon);
}

void CRegistLinks::OpenFavouriteRecord(const tagSMYBOXDETAIL& record, bool showDetails) {
  CMyBoxRegistDlg* regist = EnsureRegistDialog();
  if (regist == nullptr) return;
  // The panel's combos point into the genre list, so it is loaded before the record is put into
  // them. A failed load does not stop the record from being opened.
  if (!genres_.IsLoaded()) LoadFavoriteGenres();
  regist->SetEditData(record, showDetails);
  if (CIconSelectDlg* icon = EnsureIconDialog()) {
    // The icon is held as text in mkid: "105" selects 105, while an empty or non-numeric field
    // gives 0, not kNoIcon.
    icon->SelectIcon(false, record.dtno, std::atoi(std::string(fav::FieldView(record.mkid)).c_str()));
    icon->SetPosition(record.lon, record.lat);
  }
}

void CRegistLinks::ResetIconDialog() {
  if (IconDialog() == nullptr) return;
  icon_->BeginPlace(false, -1, -1);
  icon_->SelectIcon(false, 0, kNoIcon);
}

// A non-empty importId makes an imported point the target, and dataNumber and mark are then
// ignored. Otherwise the target is the entry with that data number and mark. The position is set
// last in both cases.
void CRegistLinks::SetIconTarget(int dataNumber, int mark, std::string_view importId, POINT position) {
  CIconSelectDlg* icon = EnsureIconDialog();
  if (icon == nullptr) return;
  if (!importId.empty()) {
    tagSIMPORTLISTDATA item{};
    CImportManager* manager = sources_.importManager ? sources_.importManager() : nullptr;
    const std::string id(importId);
    // GetListItem returns 0 on success. With no import manager or a failed lookup the point still
    // becomes the target, but with kNoIcon.
    const int code = manager != nullptr && manager->GetListItem(id.c_str(), &item) == 0
                         ? std::atoi(std::string(fav::FieldView(item.item.mkid)).c_str())
                         : kNoIcon;
    icon->SetTarget(true, id.c_str(), code);
  } else {
    icon->SelectIcon(true, dataNumber, mark);
  }
  icon->SetPosition(position.x, position.y);
}

void CRegistLinks::SelectPointIcon(std::string_view icon) {
  CIconSelectDlg* dialog = EnsureIconDialog();
  if (dialog == nullptr) return;
  const int code = icon.empty() ? kNoIcon : std::atoi(std::string(icon).c_str());
  // An imported point's icon is told apart by its code: "57" gives 57 with kImportTarget, while an
  // empty text gives 2000 with target 0. A text that is not a number reads as 0 and so still
  // counts as an imported point's icon.
  dialog->SelectIcon(false, code >= kNoIcon ? 0 : kImportTarget, code);
}

// The flag is kept until FavouriteAdded gets the store's answer. The cancel button is hidden only
// if the icon window is already open, so the window must be made before this call.
void CRegistLinks::MarkImportRegistration() {
  importRegistration_ = true;
  if (CIconSelectDlg* dialog = IconDialog()) dialog->CancelButton().ShowWindow(false);
}

void CRegistLinks::OpenNewFavourite(const tagSMYBOXDETAIL& record) {
  CMyBoxRegistDlg* regist = EnsureRegistDialog();
  if (regist == nullptr) return;
  // The struct starts zeroed and each copy below is limited to one byte less than its field, so
  // the last byte stays zero and ends the text. Only the position and these five texts are carried
  // over; the record's number and icon are not.
  tagSMYBOXADD add{};
  add.lon = record.lon;
  add.lat = record.lat;
  fav::CopyTextBytes(add.title, sizeof add.title - 1, fav::FieldView(record.title));
  fav::CopyTextBytes(add.adr, sizeof add.adr - 1, fav::FieldView(record.adr));
  fav::CopyTextBytes(add.postno, sizeof add.postno - 1, fav::FieldView(record.postno));
  fav::CopyTextBytes(add.tel, sizeof add.tel - 1, fav::FieldView(record.tel));
  fav::CopyTextBytes(add.url, sizeof add.url - 1, fav::FieldView(record.url));
  regist->SetNewData(add);
  if (CIconSelectDlg* icon = EnsureIconDialog()) icon->BeginPlace(true, record.lon, record.lat);
}

// The icon window's current icon while it is open ("" none).
std::string CRegistLinks::ChosenIconNumber() {
  CIconSelectDlg* icon = IconDialog();
  // A current icon of 0 or below also counts as none and gives the empty string.
  return icon != nullptr && icon->CurrentIcon() > 0 ? std::to_string(icon->CurrentIcon()) : std::string();
}

void CRegistLinks::PlaceNewFavourite(int lon, int lat) {
  CMyBoxRegistDlg* regist = EnsureRegistDialog();
  if (regist == nullptr) return;
  // The order matters: the list is loaded before the combo is filled from it, and a genre is
  // selected only at the end, when the combo has its entries.
  if (!genres_.IsLoaded()) LoadFavoriteGenres();
  regist->FillGenreCombo();
  regist->EnableGenreCombo();
  regist->SetPosition(lon, lat);
  regist->ResetInput();
  // A click on the map moves the icon window's position only if that window is open; it does not
  // create one.
  if (CIconSelectDlg* icon = IconDialog()) icon->SetPosition(lon, lat);
  regist->SelectGenre(0, 0);
}

// The position is set first because neither save call takes coordinates. A panel with a point id
// is editing imported data and updates that; otherwise the favourite is registered. Without a
// panel window the move is ignored.
void CRegistLinks::MoveEditedPoint(int lon, int lat) {
  CMyBoxRegistDlg* regist = RegistDialog();
  if (regist == nullptr) return;
  regist->SetPosition(lon, lat);
  if (!regist->PointId().empty()) {
    regist->UpdateImportData(true);
  } else {
    regist->CheckAndRegist(true);
  }
}

void CRegistLinks::StartMenuIconChange(int pendingIcon) {
  CMyBoxRegistDlg* regist = EnsureRegistDialog();
  // The panel's icon is cleared to -1 first and replaced only if the icon window reports a current
  // icon above 0 after the selection, so an earlier choice cannot remain.
  if (regist != nullptr) regist->SetIconId(-1);
  CIconSelectDlg* icon = EnsureIconDialog();
  if (icon == nullptr) return;
  icon->SelectIcon(false, 0, pendingIcon > 0 ? pendingIcon : kNoIcon);
  if (regist != nullptr && icon->CurrentIcon() > 0) regist->SetIconId(icon->CurrentIcon());
}

bool CRegistLinks::IconChoicePending() {
  const CIconSelectDlg* icon = IconDialog();
  return icon != nullptr && !icon->IsFree();
}

// Handles the store's answer to an add. On success the imported point's pending deletion is
// finished first; then a registration from imported data ends the register mode, while an ordinary
// one may go on to the next favourite.
void CRegistLinks::FavouriteAdded() {
  if (frame_ == nullptr || regist_ == nullptr) return;
  // The imported point goes only once its favourite was made.
  if (frame_->lastRequestOk == 0) {
    importRegistration_ = false;
    return;
  }
  regist_->FinishImportDelete();
  if (importRegistration_) {
    // Cleared before the tool is run, so that code reached from there, and the next registration,
    // already count as ordinary.
    importRegistration_ = false;
    if (ToolMode() == kRegistAction) frame_->RunToolButton(kRegistAction, 0);
    return;
  }
  // If another tool was chosen before the answer came, ToolMode() differs and no further favourite
  // is started.
  if (ToolMode() == kRegistAction) regist_->CheckMultiRegist();
}

// The result tells whether the reply was taken here. A deleted favourite is passed to the panel
// but still gives false, while a folder reply gives true even when no folder dialog is open to
// receive it.
bool CRegistLinks::Deliver(FrameReply to, WPARAM, LPARAM) {
  if (to == FrameReply::MapFavouriteDeleted && regist_ != nullptr && ToolMode() == kRegistAction)
    regist_->OnDataDeleted(nullptr);
  if (to == FrameReply::FolderDialogAddMyFolder) {
    // The argument is true for a failed request, and also when there is no frame to ask.
    if (regist_ != nullptr && regist_->FolderDialog() != nullptr)
      regist_->FolderDialog()->OnAddMyFolder(frame_ == nullptr || frame_->lastRequestOk == 0);
    return true;
  }
  return false;
}

// CFavouriteEditHost.

CLocalContents* CRegistLinks::Store() { return sources_.store ? sources_.store() : nullptr; }

// Without a frame no box appears and the result is 0, which is not the id of any message box
// button.
int CRegistLinks::ShowMessage(std::string_view text, unsigned type) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, frame_->Handle()) : 0;
}

int CRegistLinks::ShowMessageOver(std::string_view text, unsigned type, HWND over) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, over) : 0;
}

int CRegistLinks::EditState() { return frame_ != nullptr ? frame_->MapView().GetFavoriteMode() : 0; }

void CRegistLinks::SetEditState(int state) {
  if (frame_ != nullptr) frame_->MapView().SetFavoriteMode(state);
}

bool CRegistLinks::StartedFromPalette() { return frame_ != nullptr && frame_->MapView().FavouritesReopen(); }

void CRegistLinks::ClearPaletteFlag() {
  if (frame_ != nullptr) frame_->MapView().SetFavouritesReopen(false);
}

void CRegistLinks::RunToolButton(int action, int show) {
  if (frame_ != nullptr) frame_->RunToolButton(action, show);
}

void CRegistLinks::EndRegistMode() {
  if (frame_ != nullptr) frame_->MapView().EndRegistMode();
}

// The message is posted, not sent, so a dialog handler that calls this returns before the close is
// processed. EndRegistMode, in contrast, calls the map view at once.
void CRegistLinks::PostCloseRegist() {
  if (frame_ != nullptr) plat::PostMessage(frame_->Handle(), VornNetForPC_CloseWindow, kRegistAction, 0);
}

void CRegistLinks::RedrawMap() {
  if (frame_ != nullptr) frame_->MapView().Vistrel().UpdateMap(0, 0, 0.0, 0.0);
}

void CRegistLinks::RefreshCurrentSearch() {
  if (sources_.refreshCurrentSearch) sources_.refreshCurrentSearch();
}

void CRegistLinks::RefreshEditedImport(std::string_view pointId) {
  if (sources_.refreshEditedImport) sources_.refreshEditedImport(pointId);
}

// CMyBoxRegistHost.

bool CRegistLinks::LoadFavoriteGenres() {
  CLocalContents* store = Store();
  // This check comes before Clear, so a missing or empty store leaves the present list as it was.
  if (store == nullptr || store->Genres().empty()) return false;
  genres_.Clear(false);
  bool read = true;
  for (const LocalGenre& genre : store->Genres()) {
    // A failed add ends the loop with the genres before it still in the list, and SetLoaded(true)
    // is then not called.
    if (!genres_.AddGenre(genre.Record(), false)) {
      read = false;
      break;
    }
    for (const tagSMYBOXSUBGENRE& sub : genre.subs) genres_.AddSubGenre(sub);
  }
  if (read) genres_.SetLoaded(true);
  // The combos point into the list: they follow it, read or not.
  if (RegistDialog() != nullptr) regist_->RefillGenreCombos();
  if (IconDialog() != nullptr) icon_->FillKindCombo();
  return read;
}

CMyBoxFacility* CRegistLinks::MyBox() { return frame_ != nullptr ? &frame_->MyBox() : nullptr; }

// Only the value 1 counts as online; any other value, zero or not, is offline here.
bool CRegistLinks::IsOnline() { return frame_ != nullptr && frame_->onlineFlag == 1; }

int CRegistLinks::MaxMyBox() { return sources_.maxMyBox ? sources_.maxMyBox() : 0; }

// Without a frame the result is -1, which cannot equal kRegistAction, so the checks in
// FavouriteAdded and Deliver fail as they should.
int CRegistLinks::ToolMode() { return frame_ != nullptr ? frame_->MapView().GetCurrentPalette() : -1; }

void CRegistLinks::SetFolderChoiceOpen(bool open) {
  if (frame_ != nullptr) frame_->folderDialogWaiting = open;
}

void CRegistLinks::EnableMainWindow(bool enable) {
  if (frame_ != nullptr) frame_->EnableFrame(enable);
}

void CRegistLinks::ClearMapCursor() {
  if (frame_ == nullptr) return;
  frame_->MapView().Vistrel().SetCursorMode(0);
  frame_->MapView().Vistrel().SetTempIcon(0, 0, 0);
}

// The palette deletes the point with its rows on the imported-data pages;
// without a palette only the store has it.
void CRegistLinks::DeleteImportPoint(std::string_view id) {
  // A true result means the palette has done the deletion, and the manager is then not asked a
  // second time.
  if (!(sources_.deleteImportPoint && sources_.deleteImportPoint(id))) {
    CImportManager* manager = sources_.importManager ? sources_.importManager() : nullptr;
    if (manager == nullptr) return;
    const std::string point(id);
    int fromDate = 0, fromFile = 0;
    if (const long rc = manager->DeletePoints(1, point.c_str(), &fromDate, &fromFile); rc != 0)
      ShowMessage(importmgr::DeleteFailedText(rc), MB_OK);
  }
  // Reached after a failed deletion as well; only a missing import manager returns without the
  // redraw.
  RedrawMap();
}

long CRegistLinks::UpdateImportPoint(const tagSREGPOINTDATA& point) {
  CImportManager* manager = sources_.importManager ? sources_.importManager() : nullptr;
  return manager != nullptr ? manager->UpdatePoint(point) : -1;
}

void CRegistLinks::RestartRegistMode() {
  if (frame_ == nullptr) return;
  // The palette code is reset before the button is run, so the register tool is no longer the
  // current one when RunToolButton starts it again.
  frame_->MapView().SetCurrentPalette(palette_code::kNone);
  frame_->MapView().Tools().iconPlacing = true;
  if (IconDialog() != nullptr) icon_->RepaintSelection();
  frame_->RunToolButton(kRegistAction, 5);
}

void CRegistLinks::ShowDetailPage(const std::string& path) {
  if (frame_ != nullptr) frame_->MapView().ShowDetailPreview(path, false);
}

void CRegistLinks::ShowImportDetail(const tagSREGPOINTDATA& point) {
  if (sources_.showImportDetail) sources_.showImportDetail(point);
}

// CIconSelectHost.

const CGenreIconSet* CRegistLinks::Icons() {
  // When the source is given, its answer is final, even if it is null. The set made below is
  // loaded once and owned here, so its pointer stays valid as long as this object.
  if (sources_.icons) return sources_.icons();
  if (icons_ == nullptr) {
    icons_ = std::make_unique<CGenreIconSet>();
    icons_->LoadImages();
  }
  return icons_.get();
}

void CRegistLinks::SetRegistIcon(int icon) {
  // The object is tested, not its window, so a chosen icon reaches the panel even while the panel
  // has no window.
  if (regist_ != nullptr) regist_->SetIconId(icon);
}

void CRegistLinks::SetCursorMode(int mode) {
  if (frame_ != nullptr) frame_->MapView().Vistrel().SetCursorMode(mode);
}

void CRegistLinks::SetTempIcon(int icon, std::int32_t lon, std::int32_t lat) {
  // The icon code is narrowed to 16 bits, so it must not exceed 32767.
  if (frame_ != nullptr) frame_->MapView().Vistrel().SetTempIcon(static_cast<std::int16_t>(icon), lon, lat);
}

void CRegistLinks::SetShowRegist(bool on) {
  if (frame_ != nullptr) frame_->MapView().Tools().iconPlacing = on;
}

void CRegistLinks::FocusMap() {
  if (frame_ != nullptr) frame_->MapView().Vistrel().SetFocus();
}

long CRegistLinks::ChangeImportIcon(std::string_view id, int icon) {
  CImportManager* manager = sources_.importManager ? sources_.importManager() : nullptr;
  // A string_view need not end in a zero byte, so a copy is made for the call that takes a C
  // string.
  const std::string point(id);
  return manager != nullptr ? manager->ChangeIcon(point.c_str(), icon) : -1;
}

POINT CRegistLinks::SavedPosition() {
  if (frame_ == nullptr) return POINT{0, 0};
  const RegistryValues& values = frame_->App().Settings().Registry().Values();
  // 0, 0 is the registry's default: no place saved yet.
  if (values.iconDlgX == 0 && values.iconDlgY == 0) return PlaceBesideColumn(frame_->MapView().MapCornerBesideColumn(), POINT{0, 0});
  // One zero coordinate is not enough to count as unsaved: 0, 300 is used as it stands, while a
  // window saved at exactly 0, 0 is placed beside the column next time.
  return POINT{values.iconDlgX, values.iconDlgY};
}

void CRegistLinks::SavePosition(POINT topLeft) {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SaveIconDlgPos(topLeft.x, topLeft.y);
}
