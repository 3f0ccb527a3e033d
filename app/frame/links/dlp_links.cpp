/*
 * Runs the phone position search's dialog and answers what the search asks of the program. Open
 * creates the dialog, the locator's answers are passed on to its search dialog, and Close stops
 * the search and sets the dialog aside. The host members reach through the main frame for the
 * locator, history, settings and map on each call, so they need a frame to exist.
 */
#include "app/frame/links/dlp_links.h"

#include <chrono>

#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"

CDLPLinks::CDLPLinks(std::function<CMainFrame*()> frame, std::function<void()> refreshList)
    : frame_(std::move(frame)), refreshList_(std::move(refreshList)) {}

CDLPLinks::~CDLPLinks() = default;

CMainFrame& CDLPLinks::Frame() { return *frame_(); }

bool CDLPLinks::Open() {
  CMainFrame* frame = frame_();
  if (frame == nullptr || dialog_ != nullptr) return false;
  closed_.reset();
  auto dialog = std::make_unique<CDLPEntryDlg>(frame->Handle(), *this);
  // dialog_ is set only after Create succeeds, so a failed opening leaves IsOpen false and can be
  // tried again.
  if (!dialog->Create()) return false;
  dialog_ = std::move(dialog);
  dialog_->ShowEntry();
  return true;
}

void CDLPLinks::Close() {
  if (dialog_ == nullptr) return;
  // A search on its way ends with the dialogs: no request, no timer.
  Locator().StopRequest();
  for (const UINT_PTR timer : {CDLPSearch::kLocateTimer, CDLPSearch::kFetchTimer, CDLPSearch::kWaitTimer,
                               CDLPSearch::kRetryTimer, CDLPSearch::kCloseTimer})
    dialog_->SearchDialog().KillTimer(timer);
  dialog_->SearchDialog().ShowWindow(false);
  dialog_->ShowWindow(false);
  // From here IsOpen is false: later locator answers are dropped and a second Close does nothing.
  closed_ = std::move(dialog_);
}

void CDLPLinks::OnReferencePos(WPARAM code) {
  // The cast goes through the signed LPARAM to give back a negative result code that was sent as
  // an unsigned WPARAM.
  if (dialog_ != nullptr) dialog_->SearchDialog().OnReferencePos(static_cast<int>(static_cast<LPARAM>(code)));
}

void CDLPLinks::OnGetPos(WPARAM code) {
  if (dialog_ != nullptr) dialog_->SearchDialog().OnGetPos(static_cast<int>(static_cast<LPARAM>(code)));
}

CDLPFacility& CDLPLinks::Locator() { return Frame().PhoneLocator(); }
CDLPHistory& CDLPLinks::PositionHistory() { return Frame().PhoneHistory(); }
CSettingInfo& CDLPLinks::Settings() { return Frame().App().Settings(); }
std::string CDLPLinks::MapPhone() { return Frame().MapView().Vistrel().GetDLPTelNo(); }
void CDLPLinks::SetMapPhone(std::string_view phone) { Frame().MapView().Vistrel().SetDLPTelNo(phone); }

void CDLPLinks::UpdateMap(long lon, long lat, double scale, double angle) {
  Frame().MapView().Vistrel().UpdateMap(lon, lat, scale, angle);
}

std::int64_t CDLPLinks::NowSeconds() {
  // Steady clock seconds have no calendar meaning; only differences between two calls count, and a
  // change of the system time does not disturb them.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CDLPLinks::TellHistoryNotSaved(const std::string& path) {
  const HWND owner = dialog_ != nullptr ? dialog_->SearchDialog().Handle() : 0;
  Frame().ShowMessageBox(PhoneHistoryNotSavedText(path), MB_OK | MB_ICONEXCLAMATION, owner);
}

// The map view's toggle enables the main window again and closes the dialog.
void CDLPLinks::CloseDialogs() { Frame().MapView().ToggleDlpDialog(); }
