/*
 * Runs the update dialog as a chain of posted messages. Opening it sends CheckEnv, whose answer
 * closes the dialog, goes straight to fetching the tables, or offers an update. Accepting sends
 * GetEnv for the newest version, and the answer starts a worker thread that streams the installer
 * to disk. Declining, while online mode is still allowed, sends GetEnv for the installed version
 * and saves its tables before the dialog ends. OnGetEnv serves both uses and tells them apart by
 * fetchingTables_. The worker posts progress and its result back; OnDownloadDone joins it before
 * touching the file, and the digest must match before OnOK can end with IDOK.
 */
#include "app/update/update_check_dlg.h"

#include <cstdio>
#include <mutex>

#include "app/common/html_page.h"
#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/fs/fs.h"
#include "platform/fs/sha256.h"
#include "platform/messages/registered_message.h"
#include "platform/net/form_encode.h"
#include "platform/net/request.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

// The numbers are assigned at run time, so WindowProc compares them with if rather than in a
// switch. The extern declaration in the header gives these const objects external linkage.
const unsigned VORN_DOWNLOAD = plat::RegisterWindowMessage("VORN_DOWNLOAD");
const unsigned VORN_DOWNLOADDONE = plat::RegisterWindowMessage("VORN_DOWNLOADDONE");

namespace {

constexpr std::size_t kPackageReadPiece = 102400;
// The largest installer the download accepts.
constexpr std::int64_t kMaxInstallerBytes = 1024LL * 1024 * 1024;

// Every constructor calls this; the once_flag makes the registration happen a single time per
// process, even with several dialogs.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::uint32_t button = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
    plat::dlg::DialogTemplate tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tpl.cx = 230;
    tpl.cy = 92;
    tpl.caption = "更新ファイルチェック"_sj;
    tpl.items = {
        plat::dlg::Item("Static", kUpdateCheckText, "", SS_CENTER | WS_VISIBLE, 10, 10, 210, 30),
        plat::dlg::Item("msctls_progress32", kUpdateCheckProgress, "", 0, 10, 46, 210, 10),
        plat::dlg::Item("Button", IDOK, "更新"_sj, button | BS_DEFPUSHBUTTON, 10, 70, 60, 14),
        plat::dlg::Item("Button", IDCANCEL, "閉じる"_sj, button, 85, 70, 60, 14),
        plat::dlg::Item("Button", kUpdateCheckHelp, "困ったときは"_sj, button, 160, 70, 60, 14),
    };
    plat::dlg::RegisterDialogTemplate(kUpdateCheckTemplate, tpl);
  });
}

// Reads until size bytes are in buffer or the answer ends; false on failure or a short answer.
bool ReadExactly(plat::net::Request& request, std::string& buffer, std::size_t size) {
  // Each read asks for no more than is still missing, so bytes after size stay in the stream for
  // the next reader: for 300 bytes the first read asks for 256, and after a full one the next asks
  // for 44. The count includes what buffer already holds, so callers pass an empty string.
  char piece[256];
  while (buffer.size() < size) {
    const std::ptrdiff_t n = request.Read(piece, std::min(sizeof piece, size - buffer.size()));
    if (n <= 0) return false;
    buffer.append(piece, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

CUpdateCheckDlg::CUpdateCheckDlg(CSettingInfo& settings, CMapServiceTable& table, Messenger messenger, HWND parent)
    : plat::dlg::Dialog(kUpdateCheckTemplate, parent),
      settings_(settings),
      table_(table),
      messenger_(std::move(messenger)),
      env_(settings) {
  RegisterTemplate();
  BindControl(kUpdateCheckText, &text_);
  BindControl(kUpdateCheckProgress, &progress_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancelButton_);
  BindControl(kUpdateCheckHelp, &help_);
}

CUpdateCheckDlg::~CUpdateCheckDlg() {
  // The order matters: the flag and the session cancel make the worker leave its read loop, and
  // the join must come before members go away, because the worker reads cancel_ through this.
  // Destroying a std::thread that is still joinable would end the process.
  cancel_ = 1;
  if (session_) session_->Cancel();
  if (worker_.joinable()) worker_.join();
  Destroy();
}

void CUpdateCheckDlg::SetAccess(std::string cid, std::string sid, std::string aid, int clientVersion) {
  cid_ = std::move(cid), sid_ = std::move(sid), aid_ = std::move(aid);
  clientVersion_ = clientVersion;
}

void CUpdateCheckDlg::SetButtons(bool ok, bool cancel, bool help) {
  ok_.Enable(ok);
  cancelButton_.Enable(cancel);
  help_.Enable(help);
}

bool CUpdateCheckDlg::OnInitDialog() {
  text_.SetWindowText("最新環境を調べています。"_sj);
  SetButtons(false, false, false);
  progress_.SetRange(0, 100);
  progress_.SetPos(0);
  progress_.Show(false);
  env_.SetAccessInfo(cid_, sid_, aid_, Handle());
  // A request that cannot even start counts as a failed one.
  if (env_.CheckEnv(clientVersion_) == 0) plat::PostMessage(Handle(), VornNetForPC_CheckEnv, static_cast<WPARAM>(-1), 0);
  return true;
}

// An empty message closes the dialog without a message box.
void CUpdateCheckDlg::Fail(std::string_view message) {
  offered_ = false;
  if (!message.empty() && messenger_) messenger_(message, MB_OK | MB_ICONWARNING);
  Finish(IDCANCEL);
}

void CUpdateCheckDlg::Finish(int result) {
  closed_ = true;
  EndDialog(result);
}

void CUpdateCheckDlg::OnCheckEnv(int code) {
  // Code 0 is success; the -1 posted when a request could not start takes this same path.
  if (code != 0) return Fail("最新環境の取得に失敗しました。"_sjv);
  const CheckEnvAnswer answer = env_.GetCheckEnvAnswer();
  latest_ = answer.newestVersion;
  // Digests count only when they came over a verified https connection.
  if (settings_.UseSecureRequests() && answer.data) digests_ = ReadPackageDigests(*answer.data);
  const bool supported = answer.supportFlag != 0;
  // Both conditions are needed: an unsupported version with a newer one available is still offered
  // the update below.
  if (!supported && latest_ == 0) {
    serviceEnded_ = 1;
    return Fail("本サービスは終了しました。\nアプリケーションを起動できません。"_sjv);
  }
  // With version 310 installed and 310 newest there is nothing to offer, so only the tables are
  // fetched; with 300 installed the user is asked.
  if (clientVersion_ >= latest_) return FetchTables();
  if (supported) {
    text_.SetWindowText("新しいバージョンのアプリケーションがあります。\n今すぐ更新しますか？"_sj);
    ok_.SetWindowText("はい"_sj);
    cancelButton_.SetWindowText("いいえ"_sj);
  } else {
    text_.SetWindowText(
        "インストールされているバージョンはサポートされていません。\n更新しない場合、オンラインモードで起動することはできません。"_sj);
    // Makes a later refusal end the dialog in FetchTables without asking for tables.
    onlineAllowed_ = 0;
    ok_.SetWindowText("更新"_sj);
    cancelButton_.SetWindowText("オフライン起動"_sj);
  }
  SetButtons(true, true, help_.IsEnabled());
  offered_ = true;
}

void CUpdateCheckDlg::FetchTables() {
  if (onlineAllowed_ == 0) return Finish(IDCANCEL);
  text_.SetWindowText("最新の環境設定ファイル\n取得中..."_sj);
  offered_ = false;
  SetButtons(false, false, false);
  env_.StopRequest();
  // Tells OnGetEnv to save the tables and close instead of starting a download.
  fetchingTables_ = true;
  if (env_.GetEnv(clientVersion_, 0, 0) == 0) plat::PostMessage(Handle(), VornNetForPC_GetEnv, static_cast<WPARAM>(-1), 0);
}

void CUpdateCheckDlg::OnGetEnv(int code) {
  if (code != 0) {
    text_.SetWindowText("最新環境取得時にエラーが発生しました。"_sj);
    return Fail({});
  }
  const GetEnvAnswer answer = env_.GetGetEnvAnswer();
  if (fetchingTables_) {
    if (answer.serviceTable) settings_.SaveServiceInfo(*answer.serviceTable);
    if (answer.apTable) settings_.SaveApInfo(*answer.apTable);
    return Finish(IDCANCEL);
  }
  // On the download path the table is loaded into table_ to learn the installer's host, path and
  // number; it is not saved to the settings here.
  if (answer.apTable) {
    table_.LoadApInfo(answer.apTable->c_str(), answer.apTable->size());
  } else {
    table_.LoadApInfo("", 0);
  }
  const ApPackage& ap = table_.GetApInfo().ap;
  downloadFile_ = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), "VORNUPDATE.EXE");
  // Removes a leftover of an earlier download before the new one starts.
  plat::fs::RemoveFile(downloadFile_);
  cancelButton_.SetWindowText("キャンセル"_sj);
  cancelButton_.Enable(true);
  using plat::net::FormEncode;
  char numbers[80];
  // With 32-bit values the longest result is 26 fixed characters plus 11 and 10 for the numbers,
  // 47 and a terminator, which fits in 80.
  std::snprintf(numbers, sizeof numbers, "&clver=%d&type=ap&no=%u&lver=0", latest_, ap.version);
  std::string url = std::string(settings_.UseSecureRequests() ? "https://" : "http://") + ap.host + ap.cgi +
                    "?cid=" + FormEncode(cid_) + "&sid=" + FormEncode(sid_) + "&aid=" + FormEncode(aid_) + numbers;
  // Reset before the thread starts, since the worker polls it and reports its final value.
  cancel_ = 0;
  downloading_ = true;
  plat::net::SessionOptions options;
  options.userAgent = "VORN_DOWNLOAD";
  session_ = std::make_shared<plat::net::Session>(options);
  // The worker gets its own copies of the handle, URL and path and a shared reference to the
  // session, so of the dialog's members it reads just cancel_.
  worker_ = std::thread([this, dialog = Handle(), session = session_, url = std::move(url), path = downloadFile_] {
    Download(dialog, session, url, path);
  });
}

// The worker: the head, the record head and name, then the installer's
// bytes to the end of the stream (exactly what the head announced).
void CUpdateCheckDlg::Download(HWND dialog, const std::shared_ptr<plat::net::Session>& session, std::string url,
                               std::string path) {
  // Stays true until the whole body has been received, so every early break counts as a failure
  // and still reaches the single done message at the end.
  bool failed = true;
  do {
    plat::net::Request request(*session, plat::net::Method::Get, url);
    request.SetNoCache();
    if (!request.Send() || request.Status() != 200) break;
    std::string head;
    PackageHead fields;
    if (!ReadExactly(request, head, kPackageHeadBytes) || !ReadPackageHead(head, fields)) break;
    if (fields.status != 0 || fields.length <= 0 || fields.length > kMaxInstallerBytes) break;
    std::string record;
    std::size_t nameLength = 0;
    if (!ReadExactly(request, record, kRecordHeadBytes) || !ReadRecordNameLength(record, nameLength)) break;
    std::string name;
    // The name from the server is checked but not used for the file, which goes to the fixed path.
    if (!ReadExactly(request, name, nameLength) || !IsAllowedPackageName(PackageKind::Program, name)) break;
    // The installer's bytes are what the announced length leaves after the record head and name.
    const std::uint64_t announced = static_cast<std::uint64_t>(fields.length);
    // The subtraction below is unsigned and would wrap to a huge limit without this test. If 1000
    // bytes are announced and record head and name take 50, the limit is 950.
    if (announced < kRecordHeadBytes + nameLength) break;
    const std::uint64_t limit = announced - kRecordHeadBytes - nameLength;
    std::FILE* file = std::fopen(plat::fs::ToNative(path).c_str(), "wb");
    if (file == nullptr) break;
    std::vector<char> piece(kPackageReadPiece);
    std::uint64_t written = 0;
    bool ok = true;
    for (;;) {
      const std::ptrdiff_t n = request.Read(piece.data(), piece.size());
      if (n < 0) ok = false;
      if (n <= 0) break;
      // Counted before writing, so a piece that would pass the limit is not written.
      written += static_cast<std::uint64_t>(n);
      if (written > limit || std::fwrite(piece.data(), 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) {
        ok = false;
        break;
      }
      plat::PostMessage(dialog, VORN_DOWNLOAD, static_cast<WPARAM>(written), static_cast<LPARAM>(announced));
      if (cancel_ != 0) break;
    }
    // fclose flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0) ok = false;
    // An answer that ended before the bytes its head announced was cut
    // short (a stop by the user is told as such before this is looked at).
    failed = !ok || written == 0 || written != limit;
  } while (false);
  // Carries the cancel flag beside the result, because a cancelled transfer normally looks like a
  // failed one too.
  plat::PostMessage(dialog, VORN_DOWNLOADDONE, failed ? 1 : 0, cancel_.load());
}

void CUpdateCheckDlg::OnDownloadDone(bool failed, bool cancelled) {
  // The done message is the worker's last act, so this join is short, and the file is closed by
  // now.
  if (worker_.joinable()) worker_.join();
  downloading_ = false;
  offered_ = false;
  cancelButton_.SetWindowText("閉じる"_sj);
  // Tested before failed, so a stop by the user is not shown as an error; even a complete file is
  // dropped if cancel was pressed in time.
  if (cancelled) {
    plat::fs::RemoveFile(downloadFile_);
    text_.SetWindowText("ダウンロードを中止しました。"_sj);
    return;
  }
  if (failed) {
    plat::fs::RemoveFile(downloadFile_);
    text_.SetWindowText("エラーが発生しました。"_sj);
    help_.Enable(true);
    return;
  }
  const std::string expected = digests_.Find("ap");
  if (!plat::fs::DigestsMatch(plat::fs::FileSha256Hex(downloadFile_), expected)) {
    // Never offer a file whose integrity is not established.
    plat::fs::RemoveFile(downloadFile_);
    text_.SetWindowText("ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sj);
    help_.Enable(true);
    return;
  }
  // From here the OK button means install: OnOK tests this flag before offered_.
  downloaded_ = true;
  text_.SetWindowText("ダウンロードが完了しました。インストールしますか？"_sj);
  ok_.SetWindowText("インストール開始"_sj);
  ok_.Enable(true);
}

void CUpdateCheckDlg::OnOK() {
  if (!ok_.IsEnabled()) return;
  if (downloaded_) {
    // Checked once more: the file must still be the one that matched.
    if (!plat::fs::DigestsMatch(plat::fs::FileSha256Hex(downloadFile_), digests_.Find("ap"))) {
      // With offered_ already cleared, neither branch of OnOK can run again; what remains is to
      // close.
      downloaded_ = false;
      ok_.Enable(false);
      text_.SetWindowText("ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sj);
      return;
    }
    // The one place that sets these two flags and ends with IDOK; every other exit gives IDCANCEL.
    installChosen_ = 1;
    verified_ = 1;
    return Finish(IDOK);
  }
  if (!offered_) return;
  text_.SetWindowText("ダウンロード中です。しばらくお待ちください。"_sj);
  progress_.Show(true);
  SetButtons(false, false, help_.IsEnabled());
  // Makes OnGetEnv start the download; the request below names latest_, not the installed version.
  fetchingTables_ = false;
  if (env_.GetEnv(latest_, 0, 0) == 0) plat::PostMessage(Handle(), VornNetForPC_GetEnv, static_cast<WPARAM>(-1), 0);
}

void CUpdateCheckDlg::OnCancel() {
  // A running download is only told to stop. The dialog stays open until VORN_DOWNLOADDONE has
  // joined the worker, and a further Cancel then leads to FetchTables.
  if (downloading_) {
    cancel_ = 1;
    if (session_) session_->Cancel();
    return;
  }
  if (!cancelButton_.IsEnabled()) return;
  FetchTables();
}

bool CUpdateCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LoWord(wParam) == kUpdateCheckHelp) {
    const std::string url = settings_.GetSupportURL();
    if (url.empty()) {
      if (messenger_) messenger_("URLが設定されていません。"_sjv, MB_OK);
    } else if (!plat::shell::OpenUrl(WithWebScheme(url))) {
      if (messenger_) messenger_("ブラウザの起動に失敗しました。"_sjv, MB_OK);
    }
    return true;
  }
  return plat::dlg::Dialog::OnCommand(wParam, lParam);
}

LRESULT CUpdateCheckDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The cast through intptr_t turns a posted WPARAM of -1 back into the int -1.
  const int code = static_cast<int>(static_cast<std::intptr_t>(wParam));
  if (msg == VornNetForPC_CheckEnv) return OnCheckEnv(code), 0;
  if (msg == VornNetForPC_GetEnv) return OnGetEnv(code), 0;
  if (msg == VORN_DOWNLOAD) {
    // The test avoids dividing by zero, and the double division keeps the fraction: 512 of 2048
    // bytes gives 25, where integer division would give 0.
    if (lParam > 0) progress_.SetPos(static_cast<int>(static_cast<double>(wParam) / static_cast<double>(lParam) * 100));
    return 0;
  }
  if (msg == VORN_DOWNLOADDONE) return OnDownloadDone(wParam != 0, lParam != 0), 0;
  return plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
}
