/*
 * Runs a favourites sync on a worker thread and shows its progress in a dialog owned by the GUI
 * thread. Run decides whether to sync and reaches the user only through the host. Other threads
 * talk to the dialog by storing their state first and posting a message second; WindowProc then
 * acts on it. Texts pass through pending_ under mutex_, while concealed_ needs no lock because
 * only GUI-thread code touches it.
 */
#include "app/favorites/store/sync_worker.h"

#include <mutex>

#include "app/favorites/store/local_contents.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// The dialog's own messages: a progress text is waiting; the dialog shows.
constexpr UINT kProgressMessage = WM_APP + 0x292;
constexpr UINT kRevealMessage = WM_APP + 0x293;
constexpr UINT_PTR kRevealTimer = 1;
constexpr int kSyncDialogIcon = 128;  // the dialog icon

void RegisterSyncTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = 0x80c000c0;  // a pop-up with caption and modal frame
    t.cx = 263;
    t.cy = 31;
    t.caption = "同期処理中です"_sj;
    t.pointSize = 9;
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    plat::dlg::DialogItemTemplate fixed;
    fixed.className = "Static";
    fixed.id = kMyBoxSyncFixedText;
    fixed.text = "お気に入りデータの同期中です。しばらくお待ちください。"_sj;
    fixed.style = WS_VISIBLE | SS_CENTER;
    fixed.x = 7, fixed.y = 5, fixed.cx = 249, fixed.cy = 9;
    plat::dlg::DialogItemTemplate line = fixed;
    line.id = kMyBoxSyncTextLine;
    line.text = "";
    line.style = WS_VISIBLE | SS_LEFT;
    line.y = 18;
    t.items = {fixed, line};
    plat::dlg::RegisterDialogTemplate(kMyBoxSyncTemplate, t);
  });
}

}  // namespace

CMyBoxSyncDlg::CMyBoxSyncDlg(HWND parent, unsigned revealDelayMs)
    : CSkinDlg(kMyBoxSyncTemplate, parent), revealDelayMs_(revealDelayMs) {
  RegisterSyncTemplate();
  // The frame's styling of its sync dialog.
  SetSkinStyle(GetAppSkin().dialogBG, "お気に入りの同期中..."_sj, plat::dlg::LoadResourceIcon(kSyncDialogIcon), 0, nullptr);
  BindControl(kMyBoxSyncFixedText, &fixed_);
  BindControl(kMyBoxSyncTextLine, &line_);
  SetStartHidden(true);
}

bool CMyBoxSyncDlg::OnInitDialog() {
  SetTimer(kRevealTimer, revealDelayMs_);
  // What the worker sent before the window existed.
  {
    // PostProgress posts nothing while there is no window, so a text stored by then is announced
    // here.
    std::lock_guard lock(mutex_);
    if (!pending_.empty()) plat::PostMessage(Handle(), kProgressMessage, 0, 0);
  }
  if (revealWanted_) plat::PostMessage(Handle(), kRevealMessage, 0, 0);
  return CSkinDlg::OnInitDialog();
}

void CMyBoxSyncDlg::PostReveal() {
  // Set before the handle is read: without a window yet, OnInitDialog finds the flag and posts the
  // message itself.
  revealWanted_ = true;
  const HWND window = Handle();
  if (window != 0) plat::PostMessage(window, kRevealMessage, 0, 0);
}

void CMyBoxSyncDlg::Conceal() {
  // A timer message already on its way can still arrive after KillTimer; this flag keeps it from
  // showing the dialog over the question.
  concealed_ = true;
  KillTimer(kRevealTimer);
  ShowWindow(false);
}

CMyBoxSyncDlg::~CMyBoxSyncDlg() { Destroy(); }

void CMyBoxSyncDlg::PostProgress(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    pending_.assign(text);
  }
  const HWND window = Handle();
  if (window != 0) plat::PostMessage(window, kProgressMessage, 0, 0);
}

LRESULT CMyBoxSyncDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProgressMessage) {
    // Copied so that the lock is not held while the control is updated. Only the newest text
    // survives: after quick posts of A and B, both messages show B.
    std::string text;
    {
      std::lock_guard lock(mutex_);
      text = pending_;
    }
    if (line_.Handle() != 0) line_.SetText(text.c_str());
    return 0;
  }
  if (msg == kRevealMessage || (msg == WM_TIMER && wParam == kRevealTimer)) {
    KillTimer(kRevealTimer);
    // An explicit reveal lifts the concealment; the timer leaves it in place.
    if (msg == kRevealMessage) concealed_ = false;
    if (!concealed_ && !IsWindowVisible()) ShowWindow(true);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

int CSyncMyBoxDataThread::Run(CLocalContents& store, CSyncWorkerHost& host, const SyncWorkerStart& start) {
  if (start.synced) {
    host.ShowProgressWindow();
    const int result = store.SyncMyBox(0, 1, 1, 1);
    host.RereadMapContents();
    return result;
  }
  if (!start.online) return 0;
  const int check = store.SyncMyBox(1, 1, 1, 1);
  // Only 100 leads on to the question; other results go back to the caller unchanged.
  if (check != 100) return check;
  if (!start.commandPending && !host.AskToSync()) return 0;
  host.ShowProgressWindow();
  const int result = store.SyncMyBox(0, 1, 1, 1);
  host.RereadMapContents();
  return result;
}
