/*
 * Runs the favourites organiser as a dialog that shuts out the main frame while it is up, and
 * carries its requests to the frame, the favourites store and the palette. Open makes the dialog
 * once and shows it again on later calls. The dialog calls back through the host methods here,
 * while answers from the favourites client come in through Deliver. OrganiserShown and
 * OrganiserClosed form a pair: what the first disables, the second has to give back.
 */
#include "app/frame/links/mybox_organize_links.h"

#include <cstdlib>

#include "app/favorites/rules/genre_list.h"
#include "app/favorites/store/local_contents.h"
#include "app/frame/links/mybox_palette_links.h"
#include "app/frame/main_frame.h"
#include "app/service/mybox_facility.h"
#include "platform/window/cursor.h"

namespace {

// How long one wait for the folder limit check lasts before it looks again.
constexpr std::uint32_t kWaitSliceMs = 200;

}  // namespace

// The dialog holds a reference to this object as its host, so it goes first, while the members and
// overrides it may call are still intact.
CMyBoxOrganizeLinks::~CMyBoxOrganizeLinks() { dlg_.reset(); }

void CMyBoxOrganizeLinks::Open() {
  if (frame_ == nullptr || store_() == nullptr) return;
  if (!dlg_) {
    // PaletteWindow makes the palette if there is none yet. The owner is chosen only when the
    // dialog is made; later opens keep it.
    HWND owner = frame_->Handle();
    if (plat::Window* palette = palette_.PaletteWindow()) owner = palette->Handle();
    dlg_ = std::make_unique<CMyBoxOrganizeDlg>(owner, *this);
  }
  dlg_->Open();
}

bool CMyBoxOrganizeLinks::Deliver(FrameReply to) {
  using R = FrameReply;
  if (to != R::OrganiserSearchMyBox && to != R::OrganiserDeleteMyBox && to != R::OrganiserUpdateMyBox &&
      to != R::OrganiserSearchMyFolder && to != R::OrganiserAddMyFolder && to != R::OrganiserUpdateMyFolder &&
      to != R::OrganiserDeleteMyFolder)
    return false;
  // An organiser answer that comes before the dialog was made is dropped, yet still counts as
  // handled, so the caller need not look for another receiver.
  if (!dlg_) return true;
  switch (to) {
    case R::OrganiserSearchMyBox: dlg_->OnSearchMyBox(); break;
    case R::OrganiserDeleteMyBox: dlg_->OnDeleteMyBox(); break;
    case R::OrganiserUpdateMyBox: dlg_->OnUpdateMyBox(); break;
    case R::OrganiserSearchMyFolder: dlg_->OnSearchMyFolder(); break;
    case R::OrganiserAddMyFolder: dlg_->OnAddMyFolder(); break;
    case R::OrganiserUpdateMyFolder: dlg_->OnUpdateMyFolder(); break;
    // Only OrganiserDeleteMyFolder can get here, because the test above let just seven replies
    // through. A new organiser reply needs both an entry in that test and its own case, or it
    // would end up as a folder deletion.
    default: dlg_->OnDeleteMyFolder(); break;
  }
  return true;
}

CMyBoxFacility& CMyBoxOrganizeLinks::MyBox() { return frame_->MyBox(); }
bool CMyBoxOrganizeLinks::CheckSession() { return frame_ != nullptr && frame_->CheckSession(); }
void CMyBoxOrganizeLinks::UpdateServerResult(int code) { frame_->UpdateServerResult(code); }
bool CMyBoxOrganizeLinks::LastAnswerOk() { return frame_ != nullptr && frame_->lastRequestOk != 0; }

int CMyBoxOrganizeLinks::ShowMessage(std::string_view text, unsigned type) {
  if (frame_ == nullptr) return 0;
  return frame_->ShowMessageBox(text, type, dlg_ ? dlg_->Handle() : frame_->Handle());
}

int CMyBoxOrganizeLinks::ShowMessageOver(std::string_view text, unsigned type, HWND over) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, over) : 0;
}

// Turns a check that runs on a worker into a plain yes or no. Any start result but 1 means no at
// once; otherwise the call stays here until WaitForWorker reports true, and only then is the
// result code read.
bool CMyBoxOrganizeLinks::CheckFolderLimit() {
  CMyBoxFacility& client = frame_->MyBox();
  if (client.CheckMyFolderNum() != 1) return false;
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  while (!client.WaitForWorker(kWaitSliceMs)) {
  }
  plat::SetCursor(previous);
  return client.GetResultCode() == "03000000";
}

int CMyBoxOrganizeLinks::FavouritesLimit() { return limit_(); }

void CMyBoxOrganizeLinks::SyncStore() {
  // Both texts are copied after the sync and before the first message box, so each describes this
  // sync; an empty one shows nothing.
  CLocalContents* store = store_();
  if (store == nullptr) return;
  store->SyncMyBox(0, 0, 1, 1);
  // What the sync did to favourites the user did not ask for is told.
  for (const std::string& text : {store->MovedToTopText(), store->RefusedText()})
    if (!text.empty() && frame_ != nullptr) frame_->ShowMessageBox(text, MB_OK, 0);
}

void CMyBoxOrganizeLinks::OrganiserShown() {
  frame_->Enable(false);
  if (CMyBoxPalette* palette = palette_.Palette()) palette->EnableOrganize(false);
}

void CMyBoxOrganizeLinks::OrganiserClosed() {
  palette_.Refresh();
  // The frame is enabled before the focus is handed on, since a disabled window cannot take it.
  frame_->Enable(true);
  frame_->Invalidate(true);
  if (CMyBoxPalette* palette = palette_.Palette()) palette->OnOrganizeClosed();
  else frame_->SetFocus();
}

// The names of the main frame's genre list, which cuts each to 20 bytes.
bool CMyBoxOrganizeLinks::GenreNames(const std::string& code, std::string* genre, std::string* subGenre) {
  const CGenreList* list = genres_ ? genres_() : nullptr;
  if (list == nullptr) return false;
  // Room for 20 bytes and the terminating zero. The caller's strings change only on success, and
  // either pointer may be null.
  char genreName[21] = {}, subName[21] = {};
  if (!list->GetGenreNames(code.c_str(), genreName, subName)) return false;
  if (genre != nullptr) *genre = genreName;
  if (subGenre != nullptr) *subGenre = subName;
  return true;
}

HWND CMyBoxOrganizeLinks::FrameWindow() { return frame_ != nullptr ? frame_->Handle() : 0; }
