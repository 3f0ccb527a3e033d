// CMainFrame: the close of the main window. The state is saved, the last
// favourites sync runs and the login sessions end; with a session open the
// window stays until the logout answer arrives (or its bounded wait ends).
#include <algorithm>

#include "app/common/registered_messages.h"
#include "app/common/setting_texts.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/one_click_bar.h"
#include "app/ui/window_places.h"
#include "platform/sync/thread.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

namespace {

constexpr int kExecModeBusyBits = 0x10000 | 0x20000;
constexpr int kCacheMinMb = 10, kCacheMaxMb = 50;
constexpr int kSyncCommand = 34;
constexpr int kSyncButtonAction = 9;
constexpr int kGroupStopWaitMs = 1000;

}  // namespace

int CacheMegabytesToSave(long long bytes) {
  return static_cast<int>(std::clamp<long long>(bytes / 1048576, kCacheMinMb, kCacheMaxMb));
}

bool CMainFrame::IsImportRunning() const {
  return importEvent_ && importEvent_->Wait(0) != plat::WaitResult::Signalled;
}

void CMainFrame::BeginImport() {
  if (importEvent_) importEvent_->Reset();
}

void CMainFrame::EndImport() {
  if (importEvent_) importEvent_->Set();
  // A handed-over command that came during the import runs now, and a
  // close refused while the import ran is carried out after it.
  if (commandAfterImport_) {
    commandAfterImport_ = false;
    plat::PostMessage(Handle(), VornNetForPC_CommandLineParam, 0, 0);
  }
  if (closeAfterImport_) {
    closeAfterImport_ = false;
    plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
  }
}

void CMainFrame::OnClose() {
  if (inClose_) return;
  if (startupFailed != 0) {
    Destroy();
    return;
  }
  // Refused during an import: nothing changes, and the close is carried out
  // when the import ends.
  if (IsImportRunning()) {
    closeAfterImport_ = true;
    return;
  }
  // A close that comes while a modal window runs (the favourites sync's
  // progress, a message, a file, font or printer dialog, a print under
  // way) waits for its end: the window and its members are still in use
  // by the dialog's callers. The wait is not hidden: the program's own
  // dialogs are asked to end as their Escape would, the desktop's file,
  // font and printer dialogs as their Cancel would, and what stays (a
  // progress that cannot be ended, the file a confirmed print goes to)
  // comes to the front, where the person finishes what he asked for.
  if (plat::ModalLoop::Running() > 0) {
    if (!closeAfterModal_) {
      closeAfterModal_ = true;
      plat::ModalLoop::WhenNoneRuns([this, handle = Handle()] {
        if (!plat::IsWindow(handle)) return;
        closeAfterModal_ = false;
        plat::PostMessage(handle, WM_CLOSE, 0, 0);
      });
    }
    AskDialogsToEnd();
    plat::ModalLoop::CancelDesktopDialogs();
    plat::ModalLoop::RaiseRunningDialogs();
    return;
  }
  if (closeState == 0) closeState = 1;
  inClose_ = true;
  const HWND handle = Handle();
  KillSessionTimer();
  if (closeState != 2 && !CheckSession()) closeState = 2;
  CVistrel& control = mapView_.Vistrel();
  if (control.IsCreated()) {
    control.SetExecMode(control.GetExecMode() & ~kExecModeBusyBits);
    if (closeSettleMs != 0) plat::Sleep(closeSettleMs);
  }
  CSettingInfo& settings = app_.Settings();
  const bool neverStarted = settings.GetFirstBoot() == 1 && !sessionEverOpened_;
  if (!neverStarted && plat::IsWindow(mapView_.Handle())) SaveStateAtClose();
  // A session is open: log out and wait (bounded) for the answer, which
  // destroys the window. Without an answer the window goes all the same.
  if (closeState != 2 && onlineFlag != 0 && loggedIn != 0) {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    closeLogoutSent_ = true;
    LogoutAndWait(auth_, settings, authWaitLimitMs);
    plat::SetCursor(previous);
    // The answer came during the wait and closed the window already.
    if (!plat::IsWindow(handle)) return;
    inClose_ = false;
    if (plat::HasQueuedMessage(handle, VornNetForPC_Logout)) return;
  }
  inClose_ = false;
  auth_.StopRequest();
  Destroy();
}

void CMainFrame::SaveStateAtClose() {
  // Settings this close cannot write are told once more, now: the window
  // that would show a notice later is gone by then.
  plat::reg::TellBusyAgain();
  WriteStateAtClose();
  for (const std::string& text : TakeSettingsNoticeTexts()) ShowMessageBox(text, MB_OK, 0);
}

void CMainFrame::WriteStateAtClose() {
  CSettingInfo& settings = app_.Settings();
  CRegistryInfo& reg = settings.Registry();
  CVistrel& control = mapView_.Vistrel();
  reg.SaveWindowPos(normalRect_, IsZoomed() ? 1 : 0);
  // What the map control knows is saved only while it exists.
  const bool withControl = control.IsCreated();
  if (withControl) {
    reg.SaveMapPosition(control.GetLongitude(), control.GetLatitude(), static_cast<int>(control.GetScale()));
  }
  links_.StopAllSearches();
  groups_.StopRequest(0, kGroupStopWaitMs);
  links_.SaveMeasureSettings();
  // The one-click bar's place while it is shown and on the screen; a hidden
  // bar's rectangle says nothing.
  if (oneClickBar_ && plat::IsWindow(oneClickBar_->Handle()) && oneClickBar_->IsWindowVisible()) {
    const RECT bar = oneClickBar_->WindowRect();
    if (MeetsWorkArea(bar)) reg.SaveToolBarPos(bar.left, bar.top);
  }
  links_.SaveIconDialogPlace();
  // The display and notice flags, the drag mode and the changed values.
  if (withControl) {
    reg.SetCachePath(control.GetCacheDir());
    reg.SetCacheSize(CacheMegabytesToSave(control.GetCacheSize()));
    control.ClearVicsFiles();
  }
  SaveSettingsAtClose();
  // The traffic time and display dialogs keep their places: closed, they
  // write them.
  links_.CloseTrafficDialogs();
  links_.SaveSearchHistories(*this);
  settings.SaveFirstBoot(settings.Server().GetClientVersion());
  links_.SaveGroupsAtClose(*this, closeState != 2);
  settings.SaveUniqueID();
  if (closeState != 2 && onlineFlag != 0) {
    currentCommand = kSyncCommand;
    if (app_.Skin().HasButtonAction(kSyncButtonAction) != 0) links_.SyncFavouritesAtClose(*this);
    currentCommand = -1;
  }
  links_.DeleteExpiredImports();
  for (int kind : {0, 1}) {
    RouteMapSetting route;
    route.kind = kind;
    if (reg.ReadRouteMapSetting(route) == 0) continue;
    int wMin = 0, hMin = 0, wMax = 0, hMax = 0;
    settings.Contents().GetMapSizeRange(&wMin, &hMin, &wMax, &hMax);
    if (wMax >= wMin && hMax >= hMin) {
      route.width = std::clamp(route.width, wMin, wMax);
      route.height = std::clamp(route.height, hMin, hMax);
    }
    reg.SaveRouteMapSetting(route);
  }
}
