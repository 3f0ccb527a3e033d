// CMainFrame: members, window creation and the start-up sequence of its
// creation handler.
#include "app/frame/main_frame.h"

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "app/common/folder_util.h"
#include "app/common/html_page.h"
#include "app/common/open_failure_text.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_texts.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/one_click_bar.h"
#include "app/frame/login_dlg.h"
#include "app/frame/navi_app.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/skin/skin_access.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Frame styles that the layer keeps as plain bits.
constexpr std::uint32_t kClipSiblings = 0x04000000;
constexpr std::uint32_t kClipChildren = 0x02000000;
constexpr std::uint32_t kMinimizeBox = 0x00020000;
constexpr std::uint32_t kMaximizeBox = 0x00010000;
constexpr std::uint32_t kFrameStyle =
    kClipSiblings | kClipChildren | WS_CAPTION | WS_SYSMENU | kMinimizeBox | kMaximizeBox;

constexpr int kFavouritesAction = 9;
constexpr int kBrowserAutoStartBit = 0x100000;

// The cache folder: the configured one, else the per-user data folder.
std::string CacheFolder(const CSettingInfo& settings) {
  std::string folder = settings.GetCachePath();
  if (folder.empty()) folder = plat::fs::RootFolder(plat::fs::Root::UserData);
  return folder;
}

}  // namespace

CMainFrame::CMainFrame(CNaviApp& app, CFrameLinks& links)
    : app_(app),
      links_(links),
      myBox_(app.Settings(), app.ServiceTable()),
      groups_(app.ServiceTable(), app.Settings()),
      auth_(app.Settings()),
      dlp_(app.ServiceTable(), app.Settings()),
      mapView_(app.Settings(), *this) {
  syncEvent_ = plat::Event::CreateNamed("SyncMyBoxData", true, false);
  if (syncEvent_) syncEvent_->Set();
  // The message dialog's help button: the support page, its failures told
  // over the main window.
  CMessageDlg::SetHelpAction([this] { OpenSupportPage(*this, app_.Settings().GetSupportURL(), Handle()); });
  previousOutcomeHandler_ = plat::shell::SetOutcomeHandler(
      [this](plat::shell::OpenKind kind, const std::string& target, bool opened) { OnOpenOutcome(kind, target, opened); });
}

CMainFrame::~CMainFrame() {
  plat::shell::SetOutcomeHandler(std::move(previousOutcomeHandler_));
  CMessageDlg::SetHelpAction(nullptr);
  if (bootup_) bootup_->DestroyWindow();
  timeMenu_.reset();
  helpMenu_.reset();
  loginDlg_.reset();
  auth_.StopRequest();
  if (syncEvent_) syncEvent_->Set();
  JoinSyncWorker();
  Destroy();
}

void CMainFrame::OnOpenOutcome(plat::shell::OpenKind kind, const std::string& target, bool opened) {
  if (opened) return;
  using plat::shell::OpenKind;
  const OpenFailure what = kind == OpenKind::File   ? OpenFailure::Viewer
                           : kind == OpenKind::Mail ? OpenFailure::MailProgram
                                                    : AddressFailure(target);
  // The opener ends later: the message comes over the window the user
  // works in now (a memo pop-up, say), and the keys go back into it after.
  HWND over = 0;
  for (HWND h = plat::GetFocus(); h != 0;) {
    plat::Window* w = plat::Window::FromHandle(h);
    if (w == nullptr) break;
    if (w->Parent() == 0) {
      if (w->IsVisible() && w->IsEnabled()) over = h;
      break;
    }
    h = w->Parent();
  }
  ShowMessageBox(OpenFailureText(what, target), MB_OK, over);
}

bool CMainFrame::CreateFrame() {
  CRegistryInfo& registry = app_.Settings().Registry();
  const CSkinData& skin = app_.Skin();
  RECT rect{0, 0, 1024, 768};
  if (registry.ReadWindowPos()) {
    const RegistryValues& v = registry.Values();
    const int width = skin.sizeFixed != 0 ? skin.sizeX : v.width;
    const int height = skin.sizeFixed != 0 ? skin.sizeY : v.height;
    if (width != 0 || height != 0) rect = RECT{v.left, v.top, v.left + width, v.top + height};
  }
  return CreateEx(0, "", kFrameStyle, rect, 0, 0);
}

int CMainFrame::OnCreate(const plat::CreateStruct& cs) {
  if (plat::ctl::Control::OnCreate(cs) == -1) return -1;
  return StartUp();
}

void CMainFrame::WriteFolderChecks() {
  CSettingInfo& settings = app_.Settings();
  settings.WriteRuntimeLog(nullptr, 1);
  settings.WriteRuntimeLog("<<フォルダ関連ファイル作成のログ>>\n\n"_sj, 0);
  auto check = [&](const char* heading, const std::string& folder) {
    std::string text = heading;
    text += plat::fs::WithSlash(folder) + "\n";
    const std::string path = plat::fs::Join(folder, "PelmaroNavi_testfile.dat");
    std::FILE* file = std::fopen(plat::fs::ToNative(path).c_str(), "wb");
    if (file != nullptr) {
      std::fclose(file);
      plat::fs::RemoveFile(path);
      text += "作成成功\n\n"_sj;
    } else {
      char line[96];
      std::snprintf(line, sizeof line, "作成失敗！  OsError[%d], Exception[%d]\n\n"_sj, errno, 1);
      text += line;
    }
    settings.WriteRuntimeLog(text.c_str(), 0);
  };
  check("[CachePathファイル作成チェック]\n"_sj, CacheFolder(settings));
  check("[AppDataファイル作成チェック]\n"_sj, plat::fs::RootFolder(plat::fs::Root::UserData));
  settings.WriteRuntimeLog("\n<<CGIコール情報のログ>>\n\n"_sj, 0);
}

// Update check and endpoint table; -1 refuses the window.
int CMainFrame::RunUpdateCheck() {
  CSettingInfo& settings = app_.Settings();
  if (settings.GetAID().empty()) return 0;
  const UpdateCheckRequest request{settings.GetEnvCID(), settings.GetEnvSID(), settings.GetAID(),
                                   settings.Server().GetClientVersion()};
  const UpdateCheckOutcome outcome = links_.RunUpdateCheck(*this, request);
  if (outcome.result == IDOK) {
    if (outcome.installChosen == 0) return 0;
    return StartDownloadedInstaller(outcome) ? -1 : 0;
  }
  if (outcome.serviceEnded != 0) return -1;
  if (outcome.onlineAllowed == 0) {
    onlineFlag = 0;
    return 0;
  }
  if (!settings.GetServiceInfoCopy() || !settings.GetApInfoCopy()) {
    ShowMessageBox("環境情報の読み込みに失敗しました。オフラインモードで起動します。"_sjv, kMessageOkHelp, 0);
    onlineFlag = 0;
  }
  LoadServiceTable();
  return 0;
}

void CMainFrame::LoadServiceTable() {
  CSettingInfo& settings = app_.Settings();
  CMapServiceTable& table = app_.ServiceTable();
  const std::optional<std::string>& service = settings.GetServiceInfoCopy();
  const std::optional<std::string>& ap = settings.GetApInfoCopy();
  // Without a service text the installed Service.dat is read.
  if (service && !service->empty()) {
    table.Load(service->c_str(), service->size());
  } else {
    table.Load(nullptr, 0);
  }
  if (ap && !ap->empty()) {
    table.LoadApInfo(ap->c_str(), ap->size());
  } else {
    table.LoadApInfo(nullptr, 0);
  }
}

int CMainFrame::StartUp() {
  CSettingInfo& settings = app_.Settings();
  const CServerInfo& server = settings.Server();
  const AppIniValues& ini = settings.AppIni().Values();
  const bool logOn = server.IsLogOn();
  // The resource check of old systems does not apply here.
  settings.Registry().SaveRuntimeLogout(logOn ? 1 : 0);
  if (logOn) WriteFolderChecks();

  auth_.SetAccessInfo(Handle(), settings.GetAuthCID(), settings.GetAuthSID(), settings.GetVICSAuthCID(),
                      settings.GetVICSAuthSID());
  const std::string cacheFolder = CacheFolder(settings);

  if (ShowLoginDialog(1) != IDOK) onlineFlag = 0;
  if (RunUpdateCheck() == -1) return -1;

  const ApResourceInfo& ap = app_.ServiceTable().GetApInfo();
  if (ap.iconNewer || ap.symbolNewer || ap.sysLayerNewer || ap.sysScaleNewer || ap.skinNotInstalled) {
    // The map control, made below, reads the installed sets itself; the
    // program's own genre icons were read before the frame and are read
    // again when a newer set came in.
    if (links_.RunPackageUpdate(*this).icons) links_.ReloadGenreIcons();
  }
  appDataFolder_ = plat::fs::RootFolder(plat::fs::Root::AppData);
  TellKeptHistory("検索履歴"_sj, links_.LoadSearchWordHistory(plat::fs::Join(appDataFolder_, "History.ini")));
  ShowLoginError(0);

  if (!mapView_.Create(Handle(), RECT{0, 0, 0, 0}, WS_CHILD | WS_VISIBLE)) return -1;
  if (CreatePopupMenus() == -1) return -1;
  SetIcon(plat::dlg::LoadResourceIcon(kProgramIconId), true);
  SetWindowText(kProductCaption);
  // From here a later start finds the window by its caption: its command
  // reaches the frame, which asks it to wait while the start-up runs.
  app_.FrameWindowNamed(Handle());
  if (app_.CustomFrame() != 0) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  } else {
    ModifyStyle(kClipSiblings | kClipChildren, WS_THICKFRAME);
  }

  dlp_.SetNotifyWindow(Handle());
  myBox_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  groups_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  if (onlineFlag != 0) {
    if (UpdateUID() != 0) {
      mapView_.Vistrel().SetUID(userId_);
    } else if (closeState == 2) {
      return -1;
    } else {
      SetNetStatus(1);
    }
  }
  if (onlineFlag != 0 && !SaveUserLimits()) {
    ShowMessageBox("ユーザの制限件数の情報取得に失敗しました。\r\n オフライン起動で起動します。"_sjv, MB_OK, 0);
    SetNetStatus(1);
  }
  // The login just made holds the favourites service's session too.
  if (onlineFlag != 0) favouritesUsable = 1;
  links_.ReadLocalContents(*this, cacheFolder, userId_);
  if (onlineFlag != 0 && app_.Skin().HasButtonAction(kFavouritesAction)) links_.SyncFavourites(*this);

  LoadPhoneHistory(cacheFolder);
  links_.RefreshPhoneList();
  importEvent_ = plat::Event::CreateNamed("PelmaroNavi Import File Data Version 4.1", true, true);
  links_.SetUpImportManager(*this);
  UpdateOneClickBar();

  if (ini.bpAutoRun.empty()) {
    links_.ShowNewsSettingItem(false);
    const RegistryValues& reg = settings.Registry().Values();
    if ((reg.settingFlag & kBrowserAutoStartBit) != 0) {
      settings.Registry().SaveSettingFlag(reg.settingFlag & ~kBrowserAutoStartBit, reg.layerIndex, reg.bandIndex);
    }
  } else {
    links_.ShowNewsSettingItem(true);
  }
  links_.CreateNewsList(*this, onlineFlag != 0);
  if (onlineFlag == 0) {
    // An offline start shows offline in the communication picture and the
    // switch button, and the switch to online acts on it (this also
    // disables the online-only buttons and hides the news list).
    SetNetStatus(1);
    EnableOnlineButtons(false);
    plat::PostMessage(Handle(), VornNetForPC_CloseWindow, 35, 0);
  }
  EnableToolButton(54, 0);
  plat::PostMessage(Handle(), VornNetForPC_BootupDialog, 0, 0);
  LoginDialog().startupMode = 0;
  if (onlineFlag == 0) links_.EnableReloginButton(false);
  if (logOn) settings.WriteSettingLog();
  TellKeptHistory("検索履歴"_sj, links_.LoadSearchHistory(300));
  LoadPosFile();
  acceptFiles_ = ini.dradrop != 0;
  DragAcceptFiles(acceptFiles_);
  links_.DeleteExpiredImports();
  plat::PostMessage(Handle(), VornNetForPC_ImportFolderToIniFile, 0, 0);
  startUrl_ = WithWebScheme(settings.GetStartURL());
  if (onlineFlag != 0 && !startUrl_.empty()) {
    plat::PostMessage(Handle(), VornNetForPC_ExecuteBrowser, reinterpret_cast<WPARAM>(startUrl_.c_str()), 0);
  }
  // Each of these copies the ini's value into an empty registry value.
  settings.GetToolTip();
  settings.GetDodeZezeHP();
  settings.GetPreviewExtraKey();
  settings.GetPreviewExtraTitle();
  settings.GetSupportURL();
  settings.GetDLPexpURL();
  return 0;
}

void CMainFrame::OnDestroy() {
  KillSessionTimer();
  auth_.StopRequest();
  app_.MainWindowDestroyed();
}

bool CMainFrame::OnCopyData(HWND sender, const COPYDATASTRUCT& data) {
  // The text is read within the record's length and must end there: a
  // record without its terminator is dropped. What follows the terminator
  // within the length, up to a second one, is the working folder the
  // command was given in; after a third, the mark of a command the later
  // start could not take (it is refused with the failure message), with
  // the names of files it cannot use after it, each after a NUL.
  const char* text = static_cast<const char*>(data.lpData);
  if (text == nullptr || data.cbData == 0) return true;
  const std::string_view record(text, data.cbData);
  const std::size_t end = record.find('\0');
  if (end == std::string_view::npos) return true;
  commandLine_.assign(record.substr(0, end));
  const std::string_view rest = record.substr(end + 1);
  const std::size_t folderEnd = rest.find('\0');
  commandFolder_.assign(rest.substr(0, folderEnd));
  const std::string_view mark = folderEnd == std::string_view::npos ? std::string_view() : rest.substr(folderEnd + 1);
  const std::size_t markEnd = mark.find('\0');
  commandRefused_ = mark.substr(0, markEnd) == kRefusedCommandMark;
  refusedNames_.clear();
  if (commandRefused_) commandLine_.clear();
  for (std::string_view names = markEnd == std::string_view::npos ? std::string_view() : mark.substr(markEnd + 1);
       commandRefused_ && !names.empty();) {
    const std::size_t end = names.find('\0');
    if (end != 0) refusedNames_.emplace_back(names.substr(0, end));
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
  }
  plat::PostMessage(Handle(), VornNetForPC_CommandLineParam, 0, 0);
  return true;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PelmaroNavi_HandOver) {
    app_.DeliverHandedOver();
    return 0;
  }
  if (msg == PelmaroNavi_SettingsNotice) {
    // The sync posts the notice again when it has ended.
    if (syncHoldsWindows) return 0;
    for (const std::string& text : TakeSettingsNoticeTexts()) ShowMessageBox(text, MB_OK, 0);
    return 0;
  }
  if (msg == WM_CLOSE) {
    OnClose();
    return 0;
  }
  if (msg == WM_MOUSELEAVE) {
    ResetHoveredButtons(nullptr);
    return 0;
  }
  // Made active again (the zoom bar's buttons ask so after a step): the
  // frame takes the focus, which goes on to the map.
  if (msg == WM_ACTIVATE) {
    if (LoWord(wParam) != WA_INACTIVE && IsEnabled()) {
      BringToFront();
      SetFocus();
    }
    return 0;
  }
  if (msg == VornNetForPC_CloseWindow) return OnCloseWindow(wParam, lParam);
  if (msg == VornNetForPC_CommandLineParam) return OnCommandLineParam();
  if (msg == VornNetForPC_ImportFolderToIniFile) return OnImportFolderToIniFile();
  if (msg == VornNetForPC_BootupDialog) {
    ShowBootupNotice();
    return 0;
  }
  if (msg == VornNetForPC_ChangeSkin) return OnChangeSkin(wParam, lParam);
  if (msg == VornNetForPC_ExecuteBrowser) return OnExecuteBrowser(wParam);
  if (msg == VornNetForPC_BootupBrowser) return OnBootupBrowser(wParam, lParam);
  if (msg == VornNetForPC_BootupBrowserAddonURL) return OnBootupBrowserAddonURL(wParam);
  if (msg == VornNetForPC_Login) {
    OnLoginResult(wParam != 0, lParam);
    return 0;
  }
  if (msg == VornNetForPC_Logout) {
    OnLogoutResult();
    return 0;
  }
  // A choice of the frame's pop-up menus (help, item, traffic time).
  if (msg == VornNetForPC_SelectMenu) return OnSelectMenu(wParam, lParam);
  if (msg == VornNetForPC_GetVICSInfo) {
    links_.OnGetVICSInfo(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
    return 0;
  }
  bool handled = false;
  if (const LRESULT r = OnServiceReply(msg, wParam, lParam, &handled); handled) return r;
  switch (msg) {
    case WM_NCHITTEST: return OnNcHitTest(POINT{GetXLParam(lParam), GetYLParam(lParam)});
    case WM_GETMINMAXINFO:
      if (lParam != 0) OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_SIZING:
      if (lParam != 0) OnSizing(static_cast<int>(wParam), *reinterpret_cast<RECT*>(lParam));
      return 1;
    case WM_SYSCOMMAND: return OnSysCommand(wParam, lParam);
    case WM_ACTIVATEAPP:
      // Leaving the program closes the menus.
      if (wParam == 0) {
        HidePopupMenus();
        links_.HideItemMenu();
      }
      return 0;
    case WM_HELP: {
      const std::string help = app_.Settings().GetHelpPath();
      if (!links_.ShellOpen(help))
        ShowMessageBox(OpenFailureText(plat::fs::IsFile(help) ? OpenFailure::Viewer : OpenFailure::Missing, help),
                       MB_OK, 0);
      return 1;
    }
    case WM_COMMAND:
      // The staff roll's menu command.
      if (LoWord(wParam) == kStaffRollCommand) {
        links_.ShowStaffRoll(*this);
        return 0;
      }
      break;
    default: break;
  }
  return plat::ctl::Control::WindowProc(msg, wParam, lParam);
}

void CMainFrame::SelectLayer(int layerIndex) {
  mapView_.Vistrel().SetLayerFileNum(static_cast<std::int16_t>(layerIndex));
  const RegistryValues& reg = app_.Settings().Registry().Values();
  app_.Settings().Registry().SaveSettingFlag(reg.settingFlag, layerIndex, reg.bandIndex);
}

COLORREF CMainFrame::GetDialogBackground() const { return GetAppSkin().dialogBG; }
COLORREF CMainFrame::GetSplitterColor() const { return GetAppSkin().dialogShadow; }
const CMapServiceTable& CMainFrame::GetServiceTable() const { return app_.ServiceTable(); }
