// CBootupDlg: template and answers of the boot-up notice.
#include "app/frame/bootup_dlg.h"

#include <mutex>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "platform/controls/edit.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr int kBrowserPalette = 53;
constexpr WPARAM kBootupAnswered = 55;

// The buttons carry the standard ids IDOK and IDCANCEL, matching the OnOK and OnCancel handlers
// that hold the two answers.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 240;
    t.cy = 120;
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    const std::uint32_t button = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {"Edit", kBootupText, "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_VISIBLE, 7, 7, 226,
         84},
        {"Button", IDOK, "はい"_sj, button, 123, 99, 50, 14},
        {"Button", IDCANCEL, "いいえ"_sj, button, 183, 99, 50, 14},
    };
    plat::dlg::RegisterDialogTemplate(kBootupDlgTemplate, t);
  });
}

}  // namespace

CBootupDlg::CBootupDlg(CMainFrame& frame) : CSkinDlg(kBootupDlgTemplate, frame.Handle()), frame_(frame) {
  RegisterTemplate();
  BindControl(IDOK, &yes_);
  BindControl(IDCANCEL, &no_);
  BindControl(kBootupText, &text_);
}

// If the window is still open, this runs OnDestroy, which uses frame_; the frame and its settings
// must therefore outlive the notice.
CBootupDlg::~CBootupDlg() { Destroy(); }

// WM_NULL does nothing by default, so its wParam is free to carry the dialog's own requests, which
// WindowProc tells apart.
void CBootupDlg::RaiseLater() { plat::PostMessage(Handle(), WM_NULL, kRaiseNotice, 0); }

void CBootupDlg::Close(int result) {
  EndDialog(result);
  // The window goes once this handler has returned.
  plat::PostMessage(Handle(), WM_NULL, 1, 0);
}

void CBootupDlg::OnOK() {
  if (answered_) return;
  answered_ = true;
  const AppIniValues& ini = frame_.App().Settings().AppIni().Values();
  // Set before the posts below, so the frame already has the URL when it handles them.
  frame_.SetFirstBootURL(ini.firstBootupURL);
  // The message carries only the address of button1's characters. The string must stay alive and
  // unchanged until the frame has handled it.
  plat::PostMessage(frame_.Handle(), VornNetForPC_BootupBrowser, reinterpret_cast<WPARAM>(ini.button1.c_str()),
                    kBrowserPalette);
  plat::PostMessage(frame_.Handle(), VornNetForPC_CloseWindow, kBootupAnswered, 0);
  Close(IDOK);
}

void CBootupDlg::OnCancel() {
  if (answered_) return;
  answered_ = true;
  const CMessageIni& messages = frame_.App().Settings().MessageIni();
  // A title or text absent from the ini is shown as empty. The frame hears of the answer only
  // after this call returns.
  frame_.App().Links().ShowNewsContent(frame_, messages.GetTitle2().value_or(""), messages.GetMessage2().value_or(""));
  plat::PostMessage(frame_.Handle(), VornNetForPC_CloseWindow, kBootupAnswered, 0);
  Close(IDCANCEL);
}

void CBootupDlg::OnDestroy() {
  CSkinDlg::OnDestroy();
  // Saved as the window goes, not in the answers, so each way of closing it marks the notice as
  // shown.
  frame_.App().Settings().Registry().SaveBootupFlag(1);
}

LRESULT CBootupDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Second half of Close: the request arrives from the queue, with the answer's handler already
  // finished.
  if (msg == WM_NULL && wParam == 1) {
    Destroy();
    return 0;
  }
  if (msg == WM_NULL && wParam == kRaiseNotice) {
    BringToFront();
    return 0;
  }
  if (msg == WM_CLOSE) {  // the window's close acts as いいえ, as Escape does
    OnCancel();
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
