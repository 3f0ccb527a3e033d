/*
 * Carries out a favourites sync for a worker thread and displays its step texts in a dialog on the
 * GUI thread. Run calls the store directly and leaves the question and the map's re-read to the
 * host. A step text crosses threads through pending_, guarded by mutex_, and a posted message that
 * makes WindowProc copy it into the line control.
 */
#include "app/favorites/sync_worker.h"

#include <mutex>

#include "app/favorites/local_contents.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// The dialog's own message: a progress text is waiting.
constexpr UINT kProgressMessage = WM_APP + 0x292;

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

CMyBoxSyncDlg::CMyBoxSyncDlg(HWND parent) : CSkinDlg(kMyBoxSyncTemplate, parent) {
  // The base constructor receives just the template's number; the template itself has to be
  // registered before the window is created from it.
  RegisterSyncTemplate();
  SetSkinStyle(GetAppSkin().dialogBG, "同期処理中です"_sj, 0, 0, nullptr);
  BindControl(kMyBoxSyncFixedText, &fixed_);
  BindControl(kMyBoxSyncTextLine, &line_);
}

// Destroyed here, while the bound controls and the mutex still exist for messages that arrive
// during the teardown.
CMyBoxSyncDlg::~CMyBoxSyncDlg() { Destroy(); }

void CMyBoxSyncDlg::PostProgress(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    pending_.assign(text);
  }
  // Posted after the lock is released, so the worker neither waits for the GUI thread nor holds
  // the mutex when the message is handled.
  const HWND window = Handle();
  if (window != 0) plat::PostMessage(window, kProgressMessage, 0, 0);
}

LRESULT CMyBoxSyncDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProgressMessage) {
    std::string text;
    {
      std::lock_guard lock(mutex_);
      text = pending_;
    }
    if (line_.Handle() != 0) line_.SetText(text.c_str());
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

int CSyncMyBoxDataThread::Run(CLocalContents& store, CSyncWorkerHost& host, const SyncWorkerStart& start) {
  if (start.synced) {
    const int result = store.SyncMyBox(0, 1, 1, 1);
    host.RereadMapContents();
    return result;
  }
  // Offline gives 0, the same result as a declined question below.
  if (!start.online) return 0;
  const int check = store.SyncMyBox(1, 1, 1, 1);
  if (check != 100) return check;
  // A pending command short-circuits the test, so the host is not asked at all.
  if (!start.commandPending && !host.AskToSync()) return 0;
  const int result = store.SyncMyBox(0, 1, 1, 1);
  // The map reads the file again whatever the sync returned.
  host.RereadMapContents();
  return result;
}
