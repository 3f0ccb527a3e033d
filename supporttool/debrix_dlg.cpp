// CDebrixDlg: the template, the start texts and the writing of the report.
#include "supporttool/debrix_dlg.h"

#include <mutex>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "supporttool/machine_facts.h"

using namespace plat::literals;

namespace {

using plat::dlg::Item;

const char* const kInstallerTitle = "PelmaroNavi PC データインストーラ"_sj;

// "\n" line breaks to CR LF, as a file written in text mode has them.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// True when the report file can be created (or replaced) at path.
bool CanCreate(const std::string& path) {
  plat::fs::OpenFile file;
  return file.OpenAppend(path, nullptr, 0600);
}

}  // namespace

const char* DebrixCaption() { return "ペルマロNAVI(PC) －【デバッグ情報】－"_sj; }

void RegisterDebrixTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 260;
    t.cy = 96;
    t.caption = DebrixCaption();
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    t.pointSize = 9;
    t.items = {
        Item("Static", kDebrixTextId, "", WS_VISIBLE, 40, 10, 212, 40),
        Item("msctls_progress32", kDebrixProgressId, "", WS_VISIBLE, 8, 56, 244, 10),
        Item("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 74, 54, 14),
        Item("Button", IDCANCEL, "終了"_sj, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 198, 74, 54, 14),
    };
    plat::dlg::RegisterDialogTemplate(kDebrixTemplate, t);
  });
}

std::string DebrixReportFolder() { return plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), "Debrix"); }

CDebrixDlg::CDebrixDlg(const debrix::InstallValues& install, bool installerRunning)
    : Dialog(kDebrixTemplate, 0), install_(install), installerRunning_(installerRunning) {
  RegisterDebrixTemplate();
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &quit_);
  BindControl(kDebrixTextId, &text_);
  BindControl(kDebrixProgressId, &progress_);
}

CDebrixDlg::~CDebrixDlg() {
  openHandle_.store(0);
  Destroy();
}

bool CDebrixDlg::OnInitDialog() {
  if (HICON icon = plat::dlg::LoadResourceIcon(102)) SetIcon(icon, true);
  if (installerRunning_) {
    ok_.Enable(false);
    text_.SetWindowText(std::string(kInstallerTitle) + "が起動しています。"_sj + kInstallerTitle +
                        "を終了後、もう一度実行してください。"_sj);
  } else {
    ok_.Enable(true);
    text_.SetWindowText(
        "このプログラムはペルマロNAVI(PC)のデバッグ情報を取得するプログラムです。ペルマロNAVI(PC)を終了後実行して下さい。"_sj);
  }
  progress_.SetRange(0, debrix::kReportSteps);
  progress_.SetStep(1);
  openHandle_.store(Handle());
  return true;
}

LRESULT CDebrixDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kDebrixActivate) {
    BringToFront();
    return 0;
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

void CDebrixDlg::OnCancel() {
  openHandle_.store(0);
  EndDialog(IDCANCEL);
}

void CDebrixDlg::OnOK() {
  // "OK" stays disabled once pressed; a press while the installer runs
  // (the button is disabled then) does nothing.
  if (installerRunning_ || !ok_.IsEnabled()) return;
  ok_.Enable(false);
  WriteReport();
  openHandle_.store(0);
  EndDialog(IDOK);
}

std::string CDebrixDlg::ChooseReportPath() {
  const std::string folder = DebrixReportFolder();
  plat::fs::MakeDirectories(folder, 0700);
  std::string path = plat::fs::Join(folder, debrix::kReportFileName);
  if (CanCreate(path)) return path;
  const std::string temp = plat::fs::RootFolder(plat::fs::Root::Temp);
  if (!plat::fs::IsDirectory(temp)) {
    plat::MessageBox(Handle(), "TEMPパス取得失敗"_sj, "エラー"_sj, MB_OK | MB_ICONHAND);
    return {};
  }
  path = plat::fs::Join(temp, debrix::kReportFileName);
  if (CanCreate(path)) return path;
  plat::MessageBox(Handle(), path, "ファイルオープン失敗"_sj, MB_OK | MB_ICONHAND);
  return {};
}

void CDebrixDlg::WriteReport() {
  debrix::MachineFacts facts;
  facts.os = debrix::ReadOsFacts();
  if (!facts.os.known) {
    plat::MessageBox(Handle(), "OSの情報が取得できません。"_sj, DebrixCaption(), MB_OK);
    return;
  }
  debrix::ReadMachineFacts(facts);
  const std::string path = ChooseReportPath();
  if (path.empty()) return;
  const std::string text = debrix::BuildReport(install_, facts, [this] { progress_.StepIt(); });
  if (!plat::fs::WriteFileAtomic(path, WithCrLf(text), 0600)) {
    plat::MessageBox(Handle(), path, "ファイルオープン失敗"_sj, MB_OK | MB_ICONHAND);
    return;
  }
  reportPath_ = path;
  progress_.StepIt();
  plat::shell::OpenLocalFile(path);
}
