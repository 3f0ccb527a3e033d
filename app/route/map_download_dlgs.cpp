/*
 * Takes the user from choosing maps along a route to having them on disk, through modal dialogs
 * run in turn by RunRouteMapDownload. They share one CMapDownloadJob through their contexts: the
 * options dialog sets its destination and starts the listing, the confirmation shows the listed
 * sizes and has them checked, and the progress dialog starts the download and follows it. The
 * worker's results come back as registered messages, handled in WindowProc. A dialog must name
 * itself as post target before it starts a worker and clear the target before it stops one.
 */
#include "app/route/map_download_dlgs.h"

#include <cstdio>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/mapif/route_map.h"
#include "app/ui/dialogs/folder_browse_dlg.h"
#include "platform/dialog/dialog_template.h"
#include "platform/fs/drive_kind.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"

using namespace plat::literals;

namespace {

constexpr int kWide = 1494, kRoad = 1495, kCity = 1496, kEndsOnly = 1513, kWholeRoute = 1406;
constexpr int kFolder = 1533, kBrowse = 1304, kDefault = 1535, kStatus = 1260, kBar = 1497;
// Same number as kBrowse, which is harmless because the two buttons belong to different templates.
constexpr int kBack = 1304;
// Entries 0 to 2 follow the order of CMapDownloadJob::Kind (wide, road, city); entry 3 is the
// total.
constexpr int kSizeIds[4] = {1233, 1234, 1235, 1236}, kTimeIds[4] = {1237, 1238, 1239, 1240};
constexpr UINT_PTR kDotTimer = 100;
constexpr int kNo = 7;  // the confirmation's way back to the options

// Shows counter % 4 dots and fills up to three places with full-width blanks, so the text keeps
// its length while it is animated: 3 gives three dots, 4 gives none, 5 gives one.
std::string Dotted(const std::string& text, int counter) {
  std::string s = text;
  for (int k = 0; k < 3; ++k) s += k < counter % 4 ? "．"_sj : "　"_sj;
  return s;
}

void RegisterTemplates() {
  static std::once_flag once;
  // Each dialog's constructor comes through here; the flag makes the three registrations happen
  // once per process.
  std::call_once(once, [] {
    using plat::dlg::Item;
    const std::uint32_t v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP, button = tab | BS_OWNERDRAW;
    plat::dlg::DialogTemplate o;
    o.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    o.cx = 220;
    o.cy = 150;
    // WS_GROUP on the ends-only button opens the radio group and WS_GROUP on the folder edit
    // closes it, so just the two radio buttons switch each other off.
    o.items = {
        Item("Button", kWide, "広域図"_sj, tab | BS_AUTOCHECKBOX, 10, 8, 60, 10),
        Item("Button", kRoad, "道路地図"_sj, tab | BS_AUTOCHECKBOX, 76, 8, 60, 10),
        Item("Button", kCity, "市街図"_sj, tab | BS_AUTOCHECKBOX, 142, 8, 60, 10),
        Item("Button", 1514, "", v | BS_GROUPBOX, 4, 22, 212, 34),
        Item("Button", kEndsOnly, "出発地点・目的地点周辺のみ"_sj, tab | BS_AUTORADIOBUTTON | WS_GROUP, 10, 30, 150, 10),
        Item("Button", kWholeRoute, "ルート沿い全て"_sj, tab | BS_AUTORADIOBUTTON, 10, 42, 150, 10),
        Item("Button", 1536, "ダウンロード先"_sj, v | BS_GROUPBOX, 4, 60, 212, 48),
        Item("Edit", kFolder, "", tab | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, 10, 72, 200, 12),
        Item("Button", kBrowse, "変更..."_sj, button, 90, 88, 50, 14),
        Item("Button", kDefault, "デフォルトに戻す"_sj, button, 144, 88, 66, 14),
        Item("Static", kStatus, "", v, 10, 114, 200, 9),
        Item("Button", IDOK, "ダウンロード"_sj, button, 100, 130, 54, 14),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, button, 160, 130, 54, 14),
    };
    plat::dlg::RegisterDialogTemplate(kMapDownloadOptionTemplate, o);

    plat::dlg::DialogTemplate c;
    c.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    c.cx = 200;
    c.cy = 110;
    // The second button has the id kBack, not IDCANCEL, so pressing it leads back to the options,
    // while a cancel of the dialog itself goes to OnCancel and ends the whole run.
    c.items = {
        Item("Static", 1502, "各種データサイズとダウンロードにかかる時間です。"_sj, v, 8, 6, 190, 9),
        Item("Static", 1498, "広域図"_sj, v, 10, 20, 50, 9),
        Item("Static", kSizeIds[0], "", v, 70, 20, 60, 9),
        Item("Static", kTimeIds[0], "", v, 140, 20, 50, 9),
        Item("Static", 1499, "道路地図"_sj, v, 10, 32, 50, 9),
        Item("Static", kSizeIds[1], "", v, 70, 32, 60, 9),
        Item("Static", kTimeIds[1], "", v, 140, 32, 50, 9),
        Item("Static", 1500, "市街図"_sj, v, 10, 44, 50, 9),
        Item("Static", kSizeIds[2], "", v, 70, 44, 60, 9),
        Item("Static", kTimeIds[2], "", v, 140, 44, 50, 9),
        Item("Static", 1501, "合計"_sj, v, 10, 58, 50, 9),
        Item("Static", kSizeIds[3], "", v, 70, 58, 60, 9),
        Item("Static", kTimeIds[3], "", v, 140, 58, 50, 9),
        Item("Static", 1503, "（時間は通信速度64kb/秒として算出）"_sj, v, 8, 72, 190, 9),
        Item("Button", IDOK, "OK", button, 40, 90, 54, 14),
        Item("Button", kBack, "ｷｬﾝｾﾙ"_sj, button, 104, 90, 54, 14),
    };
    plat::dlg::RegisterDialogTemplate(kMapDownloadConfirmTemplate, c);

    plat::dlg::DialogTemplate p;
    p.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    p.cx = 180;
    p.cy = 62;
    p.items = {
        Item("msctls_progress32", kBar, "", v | WS_BORDER, 8, 8, 164, 10),
        Item("Static", kStatus, "", v, 8, 24, 164, 9),
        Item("Button", IDCANCEL, "中止"_sj, button, 65, 40, 50, 14),
    };
    plat::dlg::RegisterDialogTemplate(kMapDownloadProgressTemplate, p);
  });
}

void SetItemText(plat::dlg::Dialog& dlg, int id, std::string_view text) {
  if (plat::ctl::Control* c = dlg.GetDlgItemControl(id)) c->SetWindowText(text);
}

// A missing control reads as an empty text, so callers cannot tell it from a blank one.
std::string ItemText(const plat::dlg::Dialog& dlg, int id) {
  const plat::ctl::Control* c = dlg.GetDlgItemControl(id);
  return c != nullptr ? c->GetWindowText() : std::string();
}

// Rounds down, but keeps a small size from showing as nothing: 0 gives 0, 500 gives 1, 1536 gives
// 1.
uint64_t KiloBytes(uint64_t s) {
  const uint64_t kb = s / 1024;
  return kb == 0 && s >= 1 ? 1 : kb;
}

}  // namespace

// Creates none of the missing folders. With /a present and /a/b/c asked for, the walk climbs to /a
// and the write is tried there, while the message still names /a/b/c.
std::string RefusedDownloadFolder(const std::string& folder) {
  // The folder named absolutely, and a folder or one to be made: the nearest
  // part of it that exists is a folder, in which a file can be written.
  std::string existing = folder;
  // A relative path skips the walk and is refused with the "not found" message.
  bool found = plat::fs::IsAbsolutePath(folder);
  while (found && !plat::fs::Exists(existing)) {
    std::string parent(plat::fs::DirName(existing));
    if (parent.empty()) parent = "/";
    // A parent equal to its child means there is nothing left to climb; without this the loop
    // would not end.
    if (parent == existing) found = false;
    existing = parent;
  }
  if (!found || !plat::fs::IsDirectory(existing)) return "次のフォルダが見つかりません。\r\n"_sj + folder;
  const std::string probe = plat::fs::Join(existing, ".pelmaro_write_check");
  // Really creating a file also catches what permission bits do not show, such as a read-only file
  // system.
  const bool written = plat::fs::WriteFileAtomic(probe, "", 0600);
  plat::fs::RemoveFile(probe);
  if (!written)
    return "次のフォルダに書き込むことができませんでした。\r\n"_sj + folder +
           "\r\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
  return {};
}

// ------------------------------------------------------------------- options

CMapDownloadOptionDlg::CMapDownloadOptionDlg(HWND parent, MapDownloadContext context)
    : CRouteOutputDlg(kMapDownloadOptionTemplate, parent), context_(std::move(context)) {
  RegisterTemplates();
  BindControl(kWide, &wide_);
  BindControl(kRoad, &road_);
  BindControl(kCity, &city_);
  BindControl(kEndsOnly, &endsOnly_);
  BindControl(kWholeRoute, &wholeRoute_);
  BindControl(kFolder, &folder_);
  BindControl(kBrowse, &browse_);
  BindControl(kDefault, &reset_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

CMapDownloadOptionDlg::~CMapDownloadOptionDlg() {
  // Cleared before Destroy, so a worker that is still ending does not post to a window that is
  // going away.
  context_.job->SetPostTarget(0);
  Destroy();
}

bool CMapDownloadOptionDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  // The kinds are bits: 1 wide, 2 road, 4 city, and 8 for city maps along the whole route instead
  // of around its ends. A value of 6 checks road and city with the ends-only button. OnOK packs
  // the same bits.
  const int flags = context_.settings->Registry().Values().routeDLFlag;
  wide_.SetCheck(flags & 1 ? 1 : 0);
  road_.SetCheck(flags & 2 ? 1 : 0);
  city_.SetCheck(flags & 4 ? 1 : 0);
  (flags & 8 ? wholeRoute_ : endsOnly_).SetCheck(1);
  const std::string folder = context_.settings->GetRouteDLDir();
  // No saved folder means the map's own cache folder, as in CMapDownloadJob::Destination.
  folder_.SetWindowText(folder.empty() ? context_.map->GetCacheDir() : folder);
  ApplyEnabling();
  return true;
}

// Works out all the enabling from busy_ and the check boxes, so it has to run after either
// changes. The two radio buttons matter for city maps alone, and OK needs at least one kind.
// Cancel is left out so that a running listing can be stopped.
void CMapDownloadOptionDlg::ApplyEnabling() {
  for (plat::ctl::Control* c : {static_cast<plat::ctl::Control*>(&wide_), static_cast<plat::ctl::Control*>(&road_),
                                static_cast<plat::ctl::Control*>(&city_), static_cast<plat::ctl::Control*>(&folder_),
                                static_cast<plat::ctl::Control*>(&browse_), static_cast<plat::ctl::Control*>(&reset_)})
    c->Enable(!busy_);
  const bool city = city_.GetCheck() == 1;
  endsOnly_.Enable(!busy_ && city);
  wholeRoute_.Enable(!busy_ && city);
  ok_.Enable(!busy_ && (wide_.GetCheck() == 1 || road_.GetCheck() == 1 || city));
}

bool CMapDownloadOptionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam & 0xFFFF);
  // These clicks go on to the base class after the update; the two folder buttons are finished
  // here.
  if (id == kWide || id == kRoad || id == kCity) {
    ApplyEnabling();
  } else if (id == kBrowse) {
    // No choice, or a CD-ROM drive, leaves the folder text as it was.
    if (const auto chosen = BrowseForFolder(folder_.GetWindowText(), this)) {
      if (chosen->drive == plat::fs::DriveKind::CdRom)
        context_.message("CD-ROMドライブを選択することはできません。"_sj, 0);
      else
        folder_.SetWindowText(chosen->path);
    }
    return true;
  } else if (id == kDefault) {
    folder_.SetWindowText(context_.map->GetCacheDir());
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CMapDownloadOptionDlg::OnOK() {
  const bool wide = wide_.GetCheck() == 1, road = road_.GetCheck() == 1, city = city_.GetCheck() == 1;
  const bool whole = wholeRoute_.GetCheck() == 1;
  const std::string folder = folder_.GetWindowText();
  if (folder.empty()) {
    context_.message("ダウンロード先のディレクトリを指定して下さい。"_sj, 0);
    return;
  }
  // A destination that cannot take the maps is told now, before it is kept
  // as the next default and before anything is listed or fetched.
  if (const std::string refused = RefusedDownloadFolder(folder); !refused.empty()) {
    context_.message(refused, 0);
    folder_.SetFocus();
    return;
  }
  // Saved before the online check, so the choices are kept even when the download is then refused.
  // Wide and city along the whole route give 1 + 4 + 8 = 13.
  context_.settings->Registry().SaveRouteDL((wide ? 1 : 0) | (road ? 2 : 0) | (city ? 4 : 0) | (whole ? 8 : 0),
                                            &folder);
  // The online callback is optional; without one the check is skipped.
  if (context_.online && !context_.online()) {
    context_.message("地図をダウンロードするには、オンラインモードにして下さい。"_sj, 0);
    return;
  }
  // A listing under way is left to run; StartList would stop it and begin again.
  if (busy_) return;
  busy_ = true;
  ApplyEnabling();
  // Destination and target must be in place before StartList, since the worker reads the first at
  // its start and posts its result to the second.
  context_.job->SetDestination(folder);
  context_.job->SetPostTarget(Handle());
  dots_ = 0;
  SetTimer(kDotTimer, 500);
  SetItemText(*this, kStatus, Dotted("ダウンロードに必要な情報を取得中"_sj, 3));
  // Without a worker no completion message will come, so the busy state is undone here.
  if (!context_.job->StartList(wide, road, city, whole)) {
    KillTimer(kDotTimer);
    SetItemText(*this, kStatus, "");
    busy_ = false;
    ApplyEnabling();
  }
}

void CMapDownloadOptionDlg::OnTimer(UINT_PTR id) {
  if (id != kDotTimer || !busy_ || ItemText(*this, kStatus).empty()) return;
  SetItemText(*this, kStatus, Dotted("ダウンロードに必要な情報を取得中"_sj, dots_++));
}

LRESULT CMapDownloadOptionDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_CreateMapList) {
    KillTimer(kDotTimer);
    busy_ = false;
    CMapDownloadJob& job = *context_.job;
    // wParam is the listing's result. A good listing with nothing in it stays in this dialog and
    // says that all the maps are cached already; any other result than 1 is reported as a failure.
    if (wParam == 1 && job.FileCount() > 0 && job.TotalSize() > 0) {
      job.SetPostTarget(0);
      EndDialog(IDOK);
      return 0;
    }
    SetItemText(*this, kStatus, "");
    ApplyEnabling();
    if (wParam == 1)
      context_.message("地図はすべてキャッシュに保存されているので\nダウンロードする必要はありません。"_sj,
                       MB_ICONINFORMATION);
    else
      context_.message("ダウンロードに必要な情報を取得できませんでした。"_sj, 0);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// The timer goes first so that no tick replaces the stopping text, and the target is cleared so
// that the result of the ended listing is not posted here. The text is set before Stop, which
// paints while it waits.
void CMapDownloadOptionDlg::OnCancel() {
  KillTimer(kDotTimer);
  context_.job->SetPostTarget(0);
  if (busy_) {
    SetItemText(*this, kStatus, "処理を中止しています．．．"_sj);
    cancel_.Enable(false);
  }
  context_.job->Stop();  // joins the listing while serving its control calls
  busy_ = false;
  EndDialog(IDCANCEL);
}

// -------------------------------------------------------------- confirmation

CMapDownloadConfirmDlg::CMapDownloadConfirmDlg(HWND parent, MapDownloadContext context)
    : CRouteOutputDlg(kMapDownloadConfirmTemplate, parent), context_(std::move(context)) {
  RegisterTemplates();
  BindControl(IDOK, &ok_);
  BindControl(kBack, &back_);
}

// This dialog is never the post target, so there is none to clear.
CMapDownloadConfirmDlg::~CMapDownloadConfirmDlg() { Destroy(); }

std::string CMapDownloadConfirmDlg::SizeText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(KiloBytes(bytes)));
  return text;
}

std::string CMapDownloadConfirmDlg::Text(int id) const { return ItemText(*this, id); }

bool CMapDownloadConfirmDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  const CMapDownloadJob& job = *context_.job;
  uint64_t kbTotal = 0;
  char time[32];
  // k serves both as the job's Kind and as the index of the row's controls.
  for (int k = 0; k < 3; ++k) {
    const uint64_t s = job.RoundedSize(static_cast<CMapDownloadJob::Kind>(k));
    // The total adds up the figures as shown, so the column sums correctly even where a kind was
    // rounded to whole kilobytes.
    kbTotal += KiloBytes(s);
    SetItemText(*this, kSizeIds[k], SizeText(s));
    std::snprintf(time, sizeof time, "%d 秒"_sj, CMapDownloadJob::DownloadSeconds(s));
    SetItemText(*this, kTimeIds[k], time);
  }
  char size[32];
  std::snprintf(size, sizeof size, "%llu KB", static_cast<unsigned long long>(kbTotal));
  SetItemText(*this, kSizeIds[3], size);
  // The total time comes from the total size, not from the rows, which are each rounded up: three
  // kinds of 4096 bytes show 1 second each, but their 12288 bytes show 2.
  std::snprintf(time, sizeof time, "%d 秒"_sj, CMapDownloadJob::DownloadSeconds(job.TotalSize()));
  SetItemText(*this, kTimeIds[3], time);
  return true;
}

// A failed check or a "no" to dropping old maps ends the run with IDCANCEL; it does not lead back
// to the options.
void CMapDownloadConfirmDlg::OnOK() { EndDialog(context_.job->CheckSizes(context_.message) ? IDOK : IDCANCEL); }

void CMapDownloadConfirmDlg::OnCancel() {
  // The listing has already reported its result, so a quiet stop is enough: it joins the worker
  // without a stop request to the control.
  context_.job->Stop(true);
  EndDialog(IDCANCEL);
}

bool CMapDownloadConfirmDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (static_cast<int>(wParam & 0xFFFF) == kBack) {
    EndDialog(kNo);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

// ------------------------------------------------------------------ progress

CMapDownloadProgressDlg::CMapDownloadProgressDlg(HWND parent, MapDownloadContext context)
    : CRouteOutputDlg(kMapDownloadProgressTemplate, parent), context_(std::move(context)) {
  RegisterTemplates();
  BindControl(kBar, &bar_);
  BindControl(IDCANCEL, &stop_);
}

CMapDownloadProgressDlg::~CMapDownloadProgressDlg() {
  context_.job->SetPostTarget(0);
  Destroy();
}

std::string CMapDownloadProgressDlg::Status() const { return ItemText(*this, kStatus); }

bool CMapDownloadProgressDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  // A provisional range; the first progress message replaces it with the number of files.
  bar_.SetRange(0, 100);
  bar_.SetPos(0);
  // Set before the start so that the first progress message is not lost.
  context_.job->SetPostTarget(Handle());
  if (context_.job->StartDownload()) {
    SetItemText(*this, kStatus, Dotted("ダウンロード中"_sj, 3));
    dots_ = 0;
    SetTimer(kDotTimer, 500);
  } else {
    // The dialog stays open to show this. finished_ remains false, so closing it returns IDCANCEL.
    SetItemText(*this, kStatus, "地図のダウンロードを開始出来ませんでした。"_sj);
  }
  return true;
}

void CMapDownloadProgressDlg::OnTimer(UINT_PTR id) {
  // finished_ keeps a late tick from writing over the final text.
  if (id != kDotTimer || finished_ || Status().empty()) return;
  SetItemText(*this, kStatus, Dotted("ダウンロード中"_sj, dots_++));
}

LRESULT CMapDownloadProgressDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_MapDownloading) {
    // lParam is the number of listed files and wParam the number fetched so far. The range is set
    // first because a position such as 250 would not fit the opening range of 0 to 100.
    bar_.SetRange(0, static_cast<int>(lParam));
    bar_.SetPos(static_cast<int>(wParam));
    return 0;
  }
  if (msg == VornNetForPC_MapDownloadDone) {
    // Set for a partial download too, so closing the dialog then also returns IDOK. On a partial
    // one the bar stays where the last fetched file left it.
    finished_ = true;
    KillTimer(kDotTimer);
    if (wParam != 0) {
      bar_.SetRange(0, 100);
      bar_.SetPos(100);
      SetItemText(*this, kStatus, "ダウンロードが完了しました。"_sj);
    } else {
      SetItemText(*this, kStatus, "すべての地図をダウンロード出来ませんでした。"_sj);
    }
    // Just the caption changes; the button keeps the id IDCANCEL, so closing still runs OnCancel.
    stop_.SetWindowText("閉じる"_sj);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CMapDownloadProgressDlg::OnCancel() {
  KillTimer(kDotTimer);
  context_.job->SetPostTarget(0);
  if (!finished_) {
    SetItemText(*this, kStatus, "ダウンロードを中止しています．．．"_sj);
    stop_.Enable(false);
  }
  context_.job->Stop();  // ends the transfer under way and joins the download
  EndDialog(finished_ ? IDOK : IDCANCEL);
}

int RunRouteMapDownload(HWND parent, MapDownloadContext context) {
  // Checked before a dialog opens, and again in the options' OnOK because the mode may change in
  // between.
  if (context.online && !context.online()) {
    context.message("地図をダウンロードするには、オンラインモードにして下さい。"_sj, 0);
    return IDCANCEL;
  }
  for (;;) {
    CMapDownloadOptionDlg options(parent, context);
    options.SetSkinStyle(0, "地図データダウンロード"_sj, 0, 1, nullptr);
    if (options.DoModal() != IDOK) return IDCANCEL;
    int answer = 0;
    {
      // The inner block destroys the confirmation before the options or the progress dialog opens.
      CMapDownloadConfirmDlg confirm(parent, context);
      confirm.SetSkinStyle(0, "地図データダウンロード確認"_sj, 0, 1, nullptr);
      answer = confirm.DoModal();
    }
    // The next round builds a new options dialog, which shows the earlier choices again because
    // OnOK saved them.
    if (answer == kNo) continue;
    if (answer != IDOK) return IDCANCEL;
    CMapDownloadProgressDlg progress(parent, context);
    progress.SetSkinStyle(0, "地図データダウンロード"_sj, 0, 1, nullptr);
    return progress.DoModal();
  }
}
