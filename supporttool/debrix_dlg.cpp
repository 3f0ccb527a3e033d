// CDebrixDlg: the template, the start texts and the writing of the report.
#include "supporttool/debrix_dlg.h"

#include <initializer_list>
#include <mutex>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/controls/control_messages.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "supporttool/machine_facts.h"

using namespace plat::literals;

namespace {

using plat::dlg::Item;

const char* const kInstallerTitle = "PelmaroNavi PC データインストーラ"_sj;
constexpr UINT_PTR kViewerTimer = 1;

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
        Item("Static", kDebrixIconId, "", WS_VISIBLE | SS_ICON, 10, 12, 21, 20),
        Item("Static", kDebrixTextId, "", WS_VISIBLE | SS_EDITCONTROL | SS_NOPREFIX, 40, 10, 212, 40),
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
  BindControl(kDebrixIconId, &icon_);
  BindControl(kDebrixProgressId, &progress_);
}

CDebrixDlg::~CDebrixDlg() {
  if (waitingForViewer_) plat::shell::SetOutcomeHandler(std::move(previousOutcomeHandler_));
  openHandle_.store(0);
  Destroy();
}

bool CDebrixDlg::OnInitDialog() {
  if (HICON icon = plat::dlg::LoadResourceIcon(kDebrixWindowIcon)) SetIcon(icon, true);
  icon_.SendMessage(STM_SETICON, static_cast<WPARAM>(plat::dlg::LoadResourceIcon(kDebrixIcon)), 0);
  if (installerRunning_) {
    DisableOk();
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

void CDebrixDlg::End(int result) {
  if (waitingForViewer_) {
    waitingForViewer_ = false;
    KillTimer(kViewerTimer);
    plat::shell::SetOutcomeHandler(std::move(previousOutcomeHandler_));
  }
  openHandle_.store(0);
  EndDialog(result);
}

void CDebrixDlg::OnCancel() { End(IDCANCEL); }

void CDebrixDlg::DisableOk() {
  // The keyboard stays with the dialog: "終了" takes the focus and Enter.
  ok_.Enable(false);
  SendMessage(DM_SETDEFID, IDCANCEL, 0);
  quit_.SetFocus();
}

void CDebrixDlg::OnOK() {
  // "OK" stays disabled once pressed; a press while the installer runs
  // (the button is disabled then) does nothing.
  if (installerRunning_ || !ok_.IsEnabled()) return;
  DisableOk();
  if (!WriteReport()) {
    End(IDOK);
    return;
  }
  // The viewer tells whether it could open the report: until then, and a
  // moment after (a viewer that keeps running shows it), the dialog stays.
  waitingForViewer_ = true;
  previousOutcomeHandler_ =
      plat::shell::SetOutcomeHandler([this](plat::shell::OpenKind, const std::string& target, bool opened) {
        if (!waitingForViewer_ || target != reportPath_) return;
        if (opened) End(IDOK);
        else ShowReportPlace();
      });
  if (!plat::shell::OpenLocalFile(reportPath_)) {
    ShowReportPlace();
    return;
  }
  SetTimer(kViewerTimer, kDebrixViewerWaitMs);
}

void CDebrixDlg::OnTimer(UINT_PTR id) {
  if (id == kViewerTimer && waitingForViewer_) End(IDOK);
}

void CDebrixDlg::ShowReportPlace() {
  if (waitingForViewer_) {
    waitingForViewer_ = false;
    KillTimer(kViewerTimer);
    plat::shell::SetOutcomeHandler(std::move(previousOutcomeHandler_));
  }
  text_.SetWindowText("レポートを表示できませんでした。"_sj + std::string(debrix::kReportFileName) +
                      "は次の場所に保存されています。\n"_sj + reportPath_);
  FitText();
}

// The text is shown whole: a long path breaks between its characters, and
// the text, and the dialog with it, grow by the lines it needs (the bar
// and the buttons move down with them).
void CDebrixDlg::FitText() {
  const RECT screen = text_.WindowRect();
  const int width = screen.right - screen.left, height = screen.bottom - screen.top;
  const int grow = text_.TextHeight(width) - height;
  if (grow <= 0) return;
  const auto moveDown = [&](plat::ctl::Control& c, int by, int longer) {
    const RECT r = c.WindowRect();
    const POINT at = ScreenToClient(POINT{r.left, r.top});
    c.MoveWindow(RECT{at.x, at.y + by, at.x + (r.right - r.left), at.y + by + (r.bottom - r.top) + longer});
  };
  moveDown(text_, 0, grow);
  for (plat::ctl::Control* c : std::initializer_list<plat::ctl::Control*>{&progress_, &ok_, &quit_}) moveDown(*c, grow, 0);
  RECT window = WindowRect();
  window.bottom += grow;
  MoveWindow(window);
}

// The report goes whole into the report folder, else into the temporary
// folder (a folder that cannot be written, a full disk); no empty file is
// left by a trial.
std::string CDebrixDlg::WriteReportFile(const std::string& text) {
  const std::string folder = DebrixReportFolder();
  plat::fs::MakeDirectories(folder, 0700);
  std::string path = plat::fs::Join(folder, debrix::kReportFileName);
  if (plat::fs::WriteFileAtomic(path, text, 0600)) return path;
  const std::string temp = plat::fs::RootFolder(plat::fs::Root::Temp);
  if (!plat::fs::IsDirectory(temp)) {
    plat::MessageBox(Handle(), "TEMPパス取得失敗"_sj, "エラー"_sj, MB_OK | MB_ICONHAND);
    return {};
  }
  path = plat::fs::Join(temp, debrix::kReportFileName);
  if (plat::fs::WriteFileAtomic(path, text, 0600)) return path;
  plat::MessageBox(Handle(), path, "ファイルオープン失敗"_sj, MB_OK | MB_ICONHAND);
  return {};
}

bool CDebrixDlg::WriteReport() {
  debrix::MachineFacts facts;
  facts.os = debrix::ReadOsFacts();
  if (!facts.os.known) {
    plat::MessageBox(Handle(), "OSの情報が取得できません。"_sj, DebrixCaption(), MB_OK);
    return false;
  }
  debrix::ReadMachineFacts(facts);
  const std::string text = debrix::BuildReport(install_, facts, [this] { progress_.StepIt(); });
  const std::string path = WriteReportFile(WithCrLf(text));
  if (path.empty()) return false;
  reportPath_ = path;
  progress_.StepIt();
  return true;
}
