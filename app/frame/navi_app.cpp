// CNaviApp: start-up, single instance and hand-over, shut-down.
#include "app/frame/navi_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/common/folder_util.h"
#include "app/frame/command_line_run.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/messages/registered_message.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

const unsigned PelmaroNavi_HandOver = plat::RegisterWindowMessage("PelmaroNavi_HandOver");
const unsigned PelmaroNavi_SettingsNotice = plat::RegisterWindowMessage("PelmaroNavi_SettingsNotice");

namespace {

CNaviApp* g_app = nullptr;

void PlainBox(std::string_view text) { plat::MessageBox(0, text, kProductCaption, MB_OK); }

// What the settings store has to tell while no window of the program
// exists to tell it (a start that ends before the main window).
void TellSettingsNoticesPlainly() {
  for (const std::string& text : TakeSettingsNoticeTexts()) PlainBox(text);
}

// A folder the program keeps its files in whose name the system's text
// cannot hold: the program cannot name a file in it, so the user is told
// which folder it is and the start ends. True when told.
bool TellUnheldRootFolders() {
  const std::vector<std::string> folders = plat::fs::UnheldRootFolders();
  if (folders.empty()) return false;
  std::string text = plat::text::ToUtf8(
      "次のフォルダ名には使用できない文字が含まれているため、起動できません。\r\nフォルダ名を変更してから起動してください。"_sj);
  for (const std::string& folder : folders) text += "\r\n" + folder;
  plat::MessageBoxUtf8(0, text, kProductCaption, MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace

CNaviApp* GetNaviApp() { return g_app; }

bool JoinCommandLine(int argc, char** argv, std::string* joined, std::vector<std::string>* unusableNames) {
  std::string out;
  bool readable = true;
  for (int i = 1; i < argc; ++i) {
    bool lossless = true;
    const std::string arg = plat::text::FromUtf8(argv[i], &lossless);
    readable = readable && lossless;
    std::error_code error;
    if (!lossless && unusableNames != nullptr && std::filesystem::is_regular_file(argv[i], error))
      unusableNames->push_back(plat::dlg::UnusablePart(argv[i]));
    if (!out.empty()) out += ' ';
    if (arg.empty() || arg.find(' ') != std::string_view::npos) {
      out += '"';
      out += arg;
      out += '"';
    } else {
      out += arg;
    }
  }
  *joined = readable ? std::move(out) : std::string();
  return readable;
}

void TellUnusableCommandFiles(HWND owner, const std::vector<std::string>& names) {
  plat::dlg::TellUnusableFileNames(owner, names, kProductCaption);
}

CNaviApp::CNaviApp(std::string commandLine, CFrameLinks& links)
    : serviceTable_(settings_.Registry()), commandLine_(std::move(commandLine)), links_(links) {
  // One application object per process: a second one (a test's later start
  // in the same process) leaves the first the global one.
  if (g_app == nullptr) g_app = this;
}

CNaviApp::~CNaviApp() {
  plat::reg::SetHiveNoticeListener({});
  plat::reg::SetHiveLockWaitListener({});
  instance_.Stop();
  frame_.reset();
  SetAppSkin(nullptr);
  if (g_app == this) g_app = nullptr;
}

bool CNaviApp::InitInstance() {
  bool result = false;
  customFrame_ = 1;
  // Before any folder of the program is used.
  if (TellUnheldRootFolders()) return false;
  const plat::ipc::SingleInstance::Role role = instance_.Acquire();
  if (role == plat::ipc::SingleInstance::Role::Second) {
    // Another start runs: it gets the command line and the folder it was
    // given in (when it listens yet). A command it cannot take (not
    // readable, or too long to hand over) goes as refused, so that the
    // running program tells the user.
    // A working folder whose name the system's text cannot hold is not
    // handed over (its lossy form names another folder): a command that
    // names a file relative to it is refused, naming the folder.
    std::error_code error;
    const std::string native = std::filesystem::current_path(error).string();
    std::string folder;
    const bool folderHeld = !error && plat::fs::HeldName(native, &folder);
    if (!folderHeld) folder.clear();
    std::vector<std::string> unusable = unusableNames_;
    bool refused = !commandReadable_;
    if (!folderHeld && commandReadable_) {
      CCommandLineParam probe;
      probe.Parse(commandLine_.c_str(), "/");
      if (probe.TookRelativePath()) {
        refused = true;
        unusable = {native};
      }
    }
    std::string message = commandReadable_ ? commandLine_ : std::string();
    message += '\0';
    message += folder;
    if (refused || message.size() > plat::ipc::kMaxHandOverBytes) {
      message = std::string(1, '\0') + folder + '\0' + kRefusedCommandMark;
      for (const std::string& name : unusable) {
        if (message.size() + 1 + name.size() > plat::ipc::kMaxHandOverBytes) break;
        message += '\0' + name;
      }
    }
    plat::ipc::SingleInstance::Send(kInstanceName, message);
  } else {
    if (role == plat::ipc::SingleInstance::Role::First) Listen();
    result = [this] {
      // The download folder is emptied at every start; a missing one is fine.
      CFolderUtil::DeleteFolder(plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Temp), "VORN_DOWNLOAD"));
      // A settings write that waits for another program's hold of the
      // settings file shows the wait cursor, as the program's other waits do.
      plat::reg::SetHiveLockWaitListener([previous = std::make_shared<HCURSOR>(0)](bool waiting) {
        if (!plat::Application::IsGuiThread()) return;
        if (waiting)
          *previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
        else
          plat::SetCursor(*previous);
      });
      const int loaded = settings_.Load();
      for (const std::string& message : settings_.GetLoadMessages()) PlainBox(message);
      if (loaded != 1) {
        TellSettingsNoticesPlainly();
        PlainBox(kInitialInfoFailed);
        return false;
      }
      if (settings_.GetCachePath().empty()) {
        settings_.Registry().SetCachePath(plat::fs::RootFolder(plat::fs::Root::Temp));
      }
      settings_.MakeHelpPath();
      if (settings_.AppIni().ReadSkinList() == 0) return false;
      if (!ChooseSkin()) return false;

      links_.BuildImages();
      frame_ = std::make_unique<CMainFrame>(*this, links_);
      if (!frame_->CreateFrame()) return false;
      handOverTarget_ = frame_->Handle();
      // From now on the frame tells what the settings store meets (a
      // settings write that another program holds up, say), beginning with
      // what the loading met.
      const HWND frame = frame_->Handle();
      plat::reg::SetHiveNoticeListener([frame] { plat::PostMessage(frame, PelmaroNavi_SettingsNotice, 0, 0); });
      plat::PostMessage(frame, PelmaroNavi_SettingsNotice, 0, 0);
      const RegistryValues& reg = settings_.Registry().Values();
      shownMaximized_ = (reg.maximized != 0 && skin_.sizeFixed == 0) || settings_.GetFirstBoot() < 2;
      frame_->ShowWindowAs(shownMaximized_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
      frame_->Update();
      return true;
    }();
    if (!result) TellSettingsNoticesPlainly();
  }
  if (result && commandReadable_) RunCommandLine(commandLine_, 0);
  if (result && !commandReadable_ && !unusableNames_.empty()) TellUnusableCommandFiles(frame_->Handle(), unusableNames_);
  if (result && !commandReadable_ && unusableNames_.empty()) ReportOutsideCommandFailure(*frame_);
  startupComplete_ = 1;
  return result;
}

bool CNaviApp::ChooseSkin() {
  CAppIniInfo& ini = settings_.AppIni();
  const std::string configured = settings_.GetSkinName();
  auto installed = [&](const std::string& name) {
    for (int i = 0; i < ini.GetSkinCount(); ++i) {
      if (*ini.GetSkinName(i) == name) return true;
    }
    return false;
  };
  if (configured.empty() || !installed(configured)) {
    const std::string& fallback = ini.Values().defaultSkin;
    settings_.SetSkinName(installed(fallback) ? fallback : *ini.GetSkinName(0));
  }
  const std::string name = settings_.GetSkinName();
  const int code = skin_.LoadSkin(settings_.GetSkinPath(name).c_str());
  if (code != 0) {
    char text[128];
    std::snprintf(text, sizeof text, "xmlファイル読み込みに失敗しました。[%x]"_sj, static_cast<unsigned>(code));
    PlainBox(text);
    return false;
  }
  if (name.find("標準"_sjv) != std::string::npos) customFrame_ = 0;
  SetAppSkin(&skin_);
  return true;
}

void CNaviApp::Listen() {
  instance_.Listen([this](std::string text) {
    const HWND target = handOverTarget_.load();
    if (target == 0) return;  // no main window yet: nothing is handed over
    {
      std::lock_guard lock(handOverMutex_);
      handedOver_.push_back(std::move(text));
    }
    plat::PostMessage(target, PelmaroNavi_HandOver, 0, 0);
  });
}

void CNaviApp::DeliverHandedOver() {
  std::vector<std::string> texts;
  {
    std::lock_guard lock(handOverMutex_);
    texts.swap(handedOver_);
  }
  for (const std::string& text : texts) {
    // The window with the product caption on top: an open message dialog
    // (which passes it on to the frame), else the frame.
    HWND target = CMessageDlg::TopOpenDialog();
    if (target == 0 && frame_ != nullptr) target = frame_->Handle();
    if (target == 0) return;
    // A main window still being made (its start-up dialogs open) is shown
    // by its start-up, not here.
    if (frame_ != nullptr && startupComplete_ != 0 && !frame_->IsWindowVisible()) frame_->ShowWindow(true);
    // The running program comes to the front, restored when minimised.
    if (frame_ != nullptr && frame_->IsIconic()) frame_->ShowWindowAs(SW_RESTORE);
    if (auto* front = dynamic_cast<plat::ctl::Control*>(plat::Window::FromHandle(target))) front->BringToFront();
    const COPYDATASTRUCT data{0, static_cast<std::uint32_t>(text.size() + 1), text.c_str()};
    plat::SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
}

void CNaviApp::RunCommandLine(std::string_view text, HWND sender) {
  if (frame_ != nullptr) links_.RunCommandLine(*frame_, text, sender);
}

int CNaviApp::Run(plat::Application& application) {
  running_ = true;
  const int code = application.Run();
  running_ = false;
  return code;
}

void CNaviApp::MainWindowDestroyed() {
  handOverTarget_ = 0;
  if (running_) plat::Application::Quit(0);
}

int CNaviApp::ExitInstance() {
  handOverTarget_ = 0;
  instance_.Stop();
  return 0;
}
