// CMainFrame: the settings palette's skin change and its re-login, the
// settings written at the close, and the start of a downloaded installer.
#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr int kPressedState = 2;
constexpr int kDisabledState = 3;
// This bit is ORed into the stored setting flags, so the other flag bits keep their values.
constexpr int kOneClickShownBit = 0x8000;
constexpr int kAction48 = 48;
constexpr int kFavouritesActionId = 9;
constexpr int kMemberWindowButton = 33;
constexpr const char* kNoPhoneSelected = "99999999999";

}  // namespace

// Flags and scroll mode start from the stored values, so whatever CollectClosingSettings leaves
// alone is written back as it was. The layer and band indexes are passed through unchanged because
// SaveSettingFlag takes all three together.
void CMainFrame::SaveSettingsAtClose() {
  CRegistryInfo& reg = app_.Settings().Registry();
  int flags = reg.Values().settingFlag;
  int dragMode = reg.GetMapScrollMode();
  links_.CollectClosingSettings(&flags, &dragMode);
  reg.SaveSettingFlag(flags, reg.Values().layerIndex, reg.Values().bandIndex);
  reg.SaveMapScrollMode(dragMode);
  reg.Save();
}

bool CMainFrame::StartDownloadedInstaller(const UpdateCheckOutcome& outcome) {
  // A downloaded program runs only once the update check has verified it.
  if (outcome.verified == 0 || outcome.downloadFile.empty()) {
    ShowMessageBox("ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sjv, MB_OK, 0);
    return false;
  }
  // The result matters to Relogin: it closes the program only when this returns true, so an
  // installer that did not start leaves the program running.
  return links_.ShellOpen(outcome.downloadFile);
}

// Button states are collected before the load, because the load replaces the live skin's buttons,
// and are put back by SetToolButtonsState afterwards. False means the skin did not load and
// nothing was changed.
bool CMainFrame::ChangeSkin(const std::string& name) {
  CSettingInfo& settings = app_.Settings();
  CSkinData& skin = app_.Skin();
  const std::string old = settings.GetSkinName();
  std::vector<int> pressed, disabled;
  GetToolButtonsByState(kPressedState, &pressed);
  // The buttons the program disabled (the online ones offline, a browser
  // button without address) stay so in the new skin.
  GetToolButtonsByState(kDisabledState, &disabled);
  // These two record what the outgoing skin offered. They must be read before LoadSkin, since the
  // later tests compare them with the new skin.
  const bool had48 = skin.HasButtonAction(kAction48) != 0;
  const bool hadOneClickBar = HasOneClickBar();
  // A skin that does not load leaves the skin in use as it was (the load
  // changes the live skin only when it succeeds): its buttons keep their
  // states and addresses, and nothing is read again.
  if (skin.LoadSkin(settings.GetSkinPath(name).c_str()) != 0) return false;
  settings.SetSkinName(name);
  // A name containing this word selects the system-drawn frame with a caption; other names select
  // the custom frame, which drops the caption.
  const bool standard = name.find("標準"_sjv) != std::string::npos;
  app_.SetCustomFrame(standard ? 0 : 1);
  if (standard) {
    ModifyStyle(0, WS_CAPTION);
  } else {
    ModifyStyle(WS_CAPTION, 0);
  }
  RECT window = WindowRect();
  const RECT frame = skin.GetFrameRect();
  // Without a usable frame rectangle the window keeps its width and gains one pixel of height: top
  // 100 and bottom 700 give 601. A skin with a non-empty frame rectangle sets both sizes instead,
  // and the top left corner stays put either way.
  int width = window.right - window.left, height = window.bottom - window.top + 1;
  if (frame.right > frame.left && frame.bottom > frame.top) {
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
  }
  MoveWindow(RECT{window.left, window.top, window.left + width, window.top + height});
  UpdateOneClickBar();
  if (oneClickBar_ && !hadOneClickBar) {
    // A skin that brings the one-click bar shows it, and its box is checked.
    CRegistryInfo& registry = settings.Registry();
    registry.SetSettingFlag(registry.Values().settingFlag | kOneClickShownBit);
    links_.CheckOneClickSettingItem();
    oneClickBar_->ShowWindow(true);
  }
  // The bar takes the new skin's tool-bar size where it stands.
  if (oneClickBar_) oneClickBar_->UpdateLayout(nullptr);
  links_.RedrawSkinnedWindows();
  // The message goes out only when the skin change added or removed action 48, not when both skins
  // have it or both lack it.
  if (had48 != (skin.HasButtonAction(kAction48) != 0)) plat::PostMessage(Handle(), VornNetForPC_CloseWindow, 2, 0);
  mapView_.RefreshPopupSkins();
  SetToolButtonsState(kPressedState, pressed);
  SetToolButtonsState(kDisabledState, disabled);
  SelectLayer(static_cast<int>(settings.Registry().Values().layerIndex));
  mapView_.ZoomWindow().ReloadSkin();
  const RECT client = GetClientRect();
  // OnChangeSkin takes the client width and height in this order and lays the frame out again.
  // Posting lets this method finish before that layout runs.
  plat::PostMessage(Handle(), VornNetForPC_ChangeSkin, static_cast<WPARAM>(client.right),
                    static_cast<LPARAM>(client.bottom));
  return true;
}

// Logs in again, then renews in turn what depends on the session: update check, service table,
// packages, access data, per-user data and server connections. Each early return leaves the later
// steps undone, so a new step must stand before or after them deliberately.
void CMainFrame::Relogin() {
  CSettingInfo& settings = app_.Settings();
  CVistrel& control = mapView_.Vistrel();
  // Kept now because UpdateUID overwrites userId_ further down, and the comparison with the new
  // login needs the old value.
  const std::string previousUser = userId_;
  const bool hadLogin = loggedIn != 0;
  // Cancelling the dialog leaves an existing login untouched. Only a program that had no login is
  // told of the error and set to work without the net.
  if (ShowLoginDialog(0) != IDOK) {
    if (!hadLogin) {
      ShowLoginError(1);
      loggedIn = 0;
      links_.EnableReloginButton(false);
      control.SetNetMode(0);
    }
    return;
  }
  loggedIn = 1;
  if (!settings.GetAID().empty()) {
    const UpdateCheckRequest request{settings.GetEnvCID(), settings.GetEnvSID(), settings.GetAID(),
                                     settings.Server().GetClientVersion()};
    const UpdateCheckOutcome outcome = links_.RunUpdateCheck(*this, request);
    // If the installer was declined or did not start, control falls through to the remaining
    // outcomes, and the relogin may still go on. The close is posted, so this method returns
    // before it is handled.
    if (outcome.result == IDOK && outcome.installChosen != 0 && StartDownloadedInstaller(outcome)) {
      plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
      return;
    }
    if (outcome.serviceEnded != 0) {
      plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
      return;
    }
    if (outcome.result != IDOK && outcome.onlineAllowed == 0) {
      links_.EnableReloginButton(false);
      control.SetNetMode(0);
      if (netStatus == 1) EnableOnlineButtons(false);
      return;
    }
  }
  if (!settings.GetServiceInfoCopy() || !settings.GetApInfoCopy()) {
    ShowMessageBox("環境情報の読み込みに失敗しました。"_sjv, MB_OK, 0);
    links_.EnableReloginButton(false);
    control.SetNetMode(0);
    return;
  }
  // The table must be loaded before GetApInfo below reads the renewal flags from it.
  LoadServiceTable();
  const bool userChanged = auth_.GetUserID() != previousUser;
  if (userChanged) {
    ClearFavoriteViews();
    links_.ShowSearchPage(0);
  }
  links_.CloseTrafficDialogs();
  control.ClearVicsFiles();
  if (links_.IsRouteVisible()) {
    links_.ClearRoute();
    links_.ResetRouteTrafficOption();
  }
  const ApResourceInfo& ap = app_.ServiceTable().GetApInfo();
  // One of the five flags is enough to run the package update. ApplyEnvUpdate then refreshes only
  // the kinds reported as renewed.
  if (ap.iconNewer || ap.symbolNewer || ap.sysLayerNewer || ap.sysScaleNewer || ap.skinNotInstalled) {
    const PackageRenewal renewed = links_.RunPackageUpdate(*this);
    ApplyEnvUpdate(renewed.layers, renewed.scales, renewed.icons, renewed.symbols);
  }
  links_.SetSearchAccess(settings.GetSearchCID(), settings.GetSearchSID(), settings.GetAID());
  myBox_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  groups_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  if (onlineFlag != 0) {
    if (SaveUserLimits() == 0) {
      ShowMessageBox("ユーザの制限件数の情報取得に失敗しました。\r\n オフライン起動で起動します。"_sjv, MB_OK, 0);
      SetNetStatus(1);
    }
    // UpdateUID also stores the new id in the settings, so the next test compares the new user
    // with the owner of the loaded phone history. It returns 0 for an empty user id, which skips
    // the per-user data.
    if (UpdateUID() != 0) {
      const std::string cache = settings.GetCachePath();
      if (settings.GetUniqueID() != dlpHistory_.UserId() || userChanged) {
        control.SetDLPTelNo(kNoPhoneSelected);
        LoadPhoneHistory(cache);
        links_.RefreshPhoneList();
      }
      control.SetUID(userId_);
      links_.ClearKeywordPage();
      links_.ReadLocalContents(*this, cache, userId_);
      // The same sync as every other: its progress dialog holds the window.
      if (app_.Skin().HasButtonAction(kFavouritesActionId)) links_.SyncFavourites(*this);
    }
  }
  mapView_.HandServiceTableToControl();
  control.SetAID(settings.GetAID());
  const bool searchConnected = links_.ReconnectSearchServer();
  if (!searchConnected) ShowMessageBox("検索サーバとの接続を回復できませんでした。"_sjv, MB_OK, 0);
  if (!UpdateMyBoxState()) ShowMessageBox("お気に入りサーバとの接続を回復できませんでした。"_sjv, MB_OK, 0);
  control.SetNetMode(1);
  Invalidate(true);
  if (tagSSKINBUTTON* member = FindToolButton(kMemberWindowButton); member != nullptr && member->state == kPressedState)
    RunToolButton(kMemberWindowButton, 0);
  links_.ClearNewsList();
  // Saved before LoadPosFile, which reads the flags belonging to the current userId_.
  links_.SavePositionFlags();
  LoadPosFile();
  onlineFlag = searchConnected ? 1 : 0;
  SetNetStatus(searchConnected ? 0 : 1);
  links_.HideNewsList();
  plat::PostMessage(Handle(), VornNetForPC_CloseWindow, 35, 0);
  links_.ClearOtherMembers();
  // SetNetStatus(0) enables the buttons only when the status was 1 before, so a program that was
  // already online needs this call.
  if (onlineFlag != 0) EnableOnlineButtons(true);
}
