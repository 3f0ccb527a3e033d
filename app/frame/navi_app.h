// The application object: owns what every window reads for the whole run
// (the skin, the settings, the endpoint table) and runs the start-up up to
// the shown main frame: the single-instance check with the hand-over of a
// later start's command line, clean-up of the download folder, the
// settings and the skin, the image strips, the main frame, and the first
// run of the command line.
//
// A later start hands over its command line followed by a NUL byte and its
// working folder, so that the first start takes the command's relative
// paths from where the user gave them (CMainFrame::OnCopyData).
//
// One instance per process, reached through GetNaviApp(). GUI thread only,
// except the hand-over listener (platform/ipc), whose thread only queues
// the text and posts to the main frame.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/setting_info.h"
#include "app/frame/command_line_param.h"
#include "app/frame/frame_links.h"
#include "app/frame/main_frame.h"
#include "app/ui/skin/skin_data.h"
#include "platform/ipc/single_instance.h"
#include "platform/window/message_loop.h"

// The name of the single-instance lock and hand-over socket.
inline constexpr char kInstanceName[] = "QUELMA-VORNNET-MUTEX";
// What a later start hands over after its working folder (NUL-separated)
// when it could not take its command: the running program refuses it.
// The names of files the command named that the program cannot use may
// follow, each after a NUL (UTF-8): the refusal tells them.
inline constexpr char kRefusedCommandMark[] = "refused";

class CNaviApp {
 public:
  // commandLine: the program's arguments as one text (see JoinCommandLine).
  CNaviApp(std::string commandLine, CFrameLinks& links);
  // The arguments could not be read (JoinCommandLine false): the command is
  // refused, not run. With names of files it cannot use (UTF-8) the user is
  // told that those names cannot be used, else the message of a failed
  // command is shown.
  void RefuseCommandLine(std::vector<std::string> unusableNames = {}) {
    commandReadable_ = false;
    unusableNames_ = std::move(unusableNames);
  }
  ~CNaviApp();
  CNaviApp(const CNaviApp&) = delete;
  CNaviApp& operator=(const CNaviApp&) = delete;

  // The start-up; false ends the program (ExitInstance follows).
  bool InitInstance();
  // The message loop until the main window goes.
  int Run(plat::Application& application);
  int ExitInstance();
  // The main window went: the message loop ends when Run runs it.
  void MainWindowDestroyed();
  void RunCommandLine(std::string_view text, HWND sender);

  CSkinData& Skin() { return skin_; }
  CSettingInfo& Settings() { return settings_; }
  CMapServiceTable& ServiceTable() { return serviceTable_; }
  CFrameLinks& Links() { return links_; }
  CMainFrame* MainFrame() { return frame_.get(); }
  int CustomFrame() const { return customFrame_; }
  void SetCustomFrame(int on) { customFrame_ = on; }
  int StartupComplete() const { return startupComplete_; }
  const std::string& CommandLineText() const { return commandLine_; }
  CCommandLineParam& CommandLineParam() { return commandParam_; }
  // Whether the main window was shown maximised by the start-up.
  bool ShownMaximized() const { return shownMaximized_; }

  // The main frame's window has the product caption (its start-up still
  // runs): a later start's command is handed to it from now on.
  void FrameWindowNamed(HWND frame) { handOverTarget_ = frame; }
  // Runs on the GUI thread when the main frame gets the hand-over message:
  // passes every queued text on as WM_COPYDATA.
  void DeliverHandedOver();

 private:
  bool ChooseSkin();
  void Listen();

  CSkinData skin_;
  CSettingInfo settings_;
  CMapServiceTable serviceTable_;
  std::string commandLine_;
  CCommandLineParam commandParam_;
  CFrameLinks& links_;
  plat::ipc::SingleInstance instance_{kInstanceName};
  int customFrame_ = 0;
  int startupComplete_ = 0;
  bool commandReadable_ = true;
  std::vector<std::string> unusableNames_;  // of a command refused, UTF-8
  bool shownMaximized_ = false;
  bool running_ = false;
  std::unique_ptr<CMainFrame> frame_;

  std::mutex handOverMutex_;  // guards the queue; the listener thread adds to it
  std::vector<std::string> handedOver_;
  std::atomic<HWND> handOverTarget_{0};
};

// The application object of the process; nullptr outside its life.
CNaviApp* GetNaviApp();

// Joins arguments into one command-line text: each converted from the
// desktop's encoding (UTF-8) to the system's (CP932), blank-separated, an
// argument holding a blank (or empty) in double quotes. False (and an empty
// text) when an argument is not valid UTF-8 or holds a character CP932
// lacks: the command cannot be read. Such arguments that name an existing
// file (from the working folder) are a file whose name the program cannot
// use: their last components, as given, go into *unusableNames when given.
bool JoinCommandLine(int argc, char** argv, std::string* joined, std::vector<std::string>* unusableNames = nullptr);

// Tells the user that the files of these names (UTF-8) cannot be used
// because of their names, in the box the file dialogs show for them,
// owned by the window `owner`.
void TellUnusableCommandFiles(HWND owner, const std::vector<std::string>& names);

// Registered message the frame gets when a later start handed over its text.
extern const unsigned PelmaroNavi_HandOver;
// Registered message the frame gets when the settings store has something
// to tell the user (TakeSettingsNoticeTexts).
extern const unsigned PelmaroNavi_SettingsNotice;
