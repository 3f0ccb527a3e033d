// CMainFrame: the message-box function, the favourites result check and
// the boot-up notice.
#include <optional>

#include "app/common/registered_messages.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/edit.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"

namespace {

constexpr int kFrameIconId = 128;
constexpr int kAutoStartBrowserBit = 0x100000;

}  // namespace

// Runs the dialog modally and returns its DoModal result. Without a live frame window it shows
// nothing and returns 0, so a caller must not read 0 as a pressed button. A parent of 0 makes the
// frame the parent; forwardWindow is the frame either way.
int CMainFrame::ShowMessageBox(std::string_view text, unsigned type, HWND parent) {
  if (!plat::IsWindow(Handle())) return 0;
  CMessageDlg dlg(parent != 0 ? parent : Handle());
  dlg.SetSkinStyle(GetAppSkin().dialogBG, std::string(kProductCaption).c_str(),
                   plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
  dlg.forwardWindow = Handle();
  // Mask 0x70 covers the icon bits of the MB_ flags. MB_OK (0) has none set and becomes 0x30,
  // while MB_ICONINFORMATION (0x40) is kept.
  if ((type & 0x70) == 0) type |= MB_ICONEXCLAMATION;
  dlg.SetMessage(std::string(text).c_str(), type);
  return dlg.DoModal();
}

void CMainFrame::ForceClose() {
  // A nonzero closeState means a close is already under way, so repeated calls post a single
  // WM_CLOSE.
  if (closeState != 0) return;
  closeState = 2;
  plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
}

// Returns 1 when the caller may go on and 0 once a message was shown. The prefix goes on its own
// line above the server text, except at severity 1, which shows the server text alone.
int CMainFrame::CheckServerResult(int code, const char* prefix) {
  serverResult_.SetCode(code);
  const std::string message = serverResult_.GetMessage();
  const std::string shown = prefix != nullptr ? std::string(prefix) + "\n" + message : message;
  switch (serverResult_.GetSeverity()) {
    case 1:
      ShowMessageBox(message, MB_OK, 0);
      // Tested after the modal box, because messages handled while it is open can already have
      // started a close.
      if (closeState == 0) {
        closeState = 2;
        plat::PostMessage(Handle(), WM_CLOSE, 0, 1);
      }
      return 0;
    case 2:
      links_.SetFavouritesBusy(true);
      // Remembered beyond this call: a later result without a severity of 1 to 3 keeps the
      // favourites busy until a severity 3 result sets this back to 1.
      favouritesUsable = 0;
      ShowMessageBox(shown, MB_OK, 0);
      return 0;
    case 3:
      links_.SetFavouritesBusy(false);
      favouritesUsable = 1;
      ShowMessageBox(shown, MB_OK, 0);
      return 0;
    default:
      links_.SetFavouritesBusy(favouritesUsable == 0);
      return 1;
  }
}

int CMainFrame::UpdateServerResult(int code) {
  lastRequestOk = CheckServerResult(code, nullptr);
  return lastRequestOk;
}

void CMainFrame::ShowBootupNotice() {
  CSettingInfo& settings = app_.Settings();
  const CMessageIni& messages = settings.MessageIni();
  const std::optional<std::string>& iniPath = messages.GetIniPath();
  const RegistryValues& reg = settings.Registry().Values();
  if (iniPath && plat::fs::IsFile(*iniPath) && reg.bootupFlag == 0) {
    if (bootup_) bootup_->DestroyWindow();
    bootup_ = std::make_unique<CBootupDlg>(*this);
    bootup_->SetSkinStyle(GetAppSkin().dialogBG, messages.GetTitle().value_or("").c_str(),
                          plat::dlg::LoadResourceIcon(kFrameIconId), 1, nullptr);
    if (!bootup_->Create()) return;
    if (plat::ctl::Control* text = bootup_->GetDlgItemControl(kBootupText)) {
      text->SetWindowText(messages.GetMessage1().value_or(""));
    }
    const RECT frame = WindowRect(), box = bootup_->WindowRect();
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Centres on the frame: left 100, right 1100 and a box 400 wide give 100 + (1000 - 400) / 2 =
    // 400. A box wider than the frame sticks out on both sides.
    const int x = frame.left + ((frame.right - frame.left) - w) / 2;
    const int y = frame.top + ((frame.bottom - frame.top) - h) / 2;
    bootup_->MoveWindow(RECT{x, y, x + w, y + h});
    bootup_->ShowWindow(true);
    // The display settings' start-up box is ticked: in the kept flag, which
    // a page made later shows and the close writes, and on a page that
    // exists (the close writes the page's boxes).
    settings.Registry().SetSettingFlag(reg.settingFlag | kAutoStartBrowserBit);
    links_.CheckNewsSettingItem();
  } else if ((reg.settingFlag & kAutoStartBrowserBit) != 0) {
    // The posted message carries a bare pointer and not the text, so the button2 string must stay
    // alive and unchanged until the message is handled.
    plat::PostMessage(Handle(), VornNetForPC_BootupBrowser,
                      reinterpret_cast<WPARAM>(settings.AppIni().Values().button2.c_str()), 53);
  }
}
