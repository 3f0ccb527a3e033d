// The main frame's imports, exports and outside requests: dropped files,
// the import folder, the command line handed over by a later start, the
// positions and areas that outside commands show, the layer they choose,
// and the export members the palettes use.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/common/setting_texts.h"
#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/imports/import_run.h"
#include "app/favorites/store/local_contents.h"
#include "app/frame/command_fetch.h"
#include "app/frame/command_line_run.h"
#include "app/frame/export_filter.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/service/route_request.h"
#include "app/ui/skin/skin_access.h"
#include "exchange/parsora_types.h"
#include "platform/controls/control.h"
#include "platform/dialog/file_dialog.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr long kNullArgument = 0x1000004;
constexpr int kLonOutside = 0x70000006, kLatOutside = 0x70000007;
constexpr int kBadMark = 0x70000010, kBadMarkFile = 0x70000011;
constexpr int kBadLayer = 0x70000005;
// The map's range: 104 to 168 degrees east, 12 to 55 degrees north.
constexpr long kMinLon = 374400000, kMaxLon = 604800000, kMinLat = 43200000, kMaxLat = 198000000;

constexpr const char* kOrganiserTitle = "お気に入りの整理"_sj;
constexpr const char* kProductTitle = "ペルマロNAVI(PC)"_sj;

// The titles of the program's dialogs that a handed-over command closes
// before it runs.
const char* const kDialogTitles[] = {
    "ペルマロNAVI(PC)"_sj, "プロキシ設定"_sj, "ディスクの挿入"_sj, "フォルダの参照"_sj, "ファイルを開く"_sj,
    "新規フォルダ作成"_sj, "新規フォルダ"_sj, "フォルダ名変更"_sj, "ルート名称"_sj, "地図データダウンロード確認"_sj,
    "詳細プレビュー"_sj, "お気に入りの登録"_sj, "みんなに公開するメッセージ"_sj, "メンバー追加"_sj,
    "最新環境一覧"_sj, "エクスポートデータの選択"_sj, "お知らせの内容"_sj, "お知らせ"_sj,
    "ホームポジションの名称変更"_sj, "保存ルート一覧"_sj, "地図データダウンロード"_sj, "ルート保存"_sj,
    "交差点拡大表示"_sj, "ｱｲｺﾝ"_sj, "お気に入りの整理"_sj, "設定"_sj, "グループ作成"_sj,
    "グループ情報（オーナー）"_sj, "グループ情報（監査対象）"_sj, "グループ情報（参加中）"_sj,
    "グループ情報（招待中）"_sj, "レーダー表示"_sj, "キャッシュ設定"_sj, "インポートインフォメーション"_sj,
    "インポートルート一覧"_sj, "インポートデータの削除"_sj, "バージョン情報"_sj, "位置検索サービス"_sj,
    // The other modal dialogs the program has: the phone route images'
    // settings, confirmation and progress, the update check and the login.
    "携帯端末用のルート画像作成"_sj, "携帯端末用のルート画像作成確認"_sj, "携帯端末用のルート画面作成"_sj,
    "更新ファイルチェック"_sj, "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj, "ペルマロNAVI(PC) ﾊﾟｽﾜｰﾄﾞ設定"_sj, "スタッフ"_sj,
};

bool KnownDialogTitle(std::string_view title) { return IsAnsweredDialogTitle(title); }

std::string TitleOf(HWND hwnd) {
  const plat::ctl::Control* c = plat::ctl::ControlFromHandle(hwnd);
  return c != nullptr ? c->GetWindowText() : std::string();
}

// The dialog that a top-level window shows: a dialog lies inside a frame
// window of its own, which is what the list of top-level windows holds.
plat::ctl::Control* DialogIn(HWND top) {
  if (plat::ctl::Control* c = plat::ctl::ControlFromHandle(top)) return c;
  const plat::Window* frame = plat::Window::FromHandle(top);
  if (frame == nullptr) return nullptr;
  for (const HWND child : plat::ctl::ChildControls(*frame)) {
    plat::ctl::Control* c = plat::ctl::ControlFromHandle(child);
    if (c != nullptr && c->FrameHandle() == top) return c;
  }
  return nullptr;
}

// The end of the owner chain; a top-level control is owned as its frame
// window is. A window owned by a child window (a dialog of a palette) is
// owned by the top-level window the child lies in, as on the desktop.
HWND TopOwner(HWND hwnd) {
  for (;;) {
    const plat::Window* w = plat::Window::FromHandle(hwnd);
    if (const plat::ctl::Control* c = plat::ctl::ControlFromHandle(hwnd); c != nullptr && c->FrameHandle() != 0)
      w = plat::Window::FromHandle(c->FrameHandle());
    if (w == nullptr) return hwnd;
    const HWND next = w->Owner() != 0 ? w->Owner() : w->Parent();
    if (next == 0) return hwnd;
    hwnd = next;
  }
}

bool EndsWithNoCase(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() && plat::text::EqualsNoCase(name.substr(name.size() - tail.size()), tail);
}

// The companion icon of an imported file: the name up to and including its
// last ".", followed by "ico".
std::string IconFileOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot + 1) + "ico";
}

}  // namespace

bool IsAnsweredDialogTitle(std::string_view title) {
  for (const char* t : kDialogTitles)
    if (title == t) return true;
  return false;
}

// ---- Positions and layers ----

int CMainFrame::CheckPosition(long lon, long lat) const {
  int result = 0;
  if (lon < kMinLon || lon > kMaxLon) result |= 1;
  if (lat < kMinLat || lat > kMaxLat) result |= 2;
  return result;
}

int CMainFrame::ShowArea(long lon1, long lat1, long lon2, long lat2, char level, int, const char* mark) {
  for (const auto& [lon, lat] : {std::pair{lon1, lat1}, std::pair{lon2, lat2}}) {
    const int check = CheckPosition(lon, lat);
    if (check == 1) return kLonOutside;
    if (check != 0) return kLatOutside;
  }
  const bool same = lon1 == lon2 && lat1 == lat2;
  // Halves of the sums in 64 bits: the positions are checked, the sum is not.
  const long lon = same ? lon1 : static_cast<long>((static_cast<long long>(lon1) + lon2) / 2);
  const long lat = same ? lat1 : static_cast<long>((static_cast<long long>(lat1) + lat2) / 2);
  CVistrel& map = mapView_.Vistrel();
  int result = 0;
  const std::string_view text = mark != nullptr ? std::string_view(mark) : std::string_view();
  if (!text.empty()) {
    if (text == "0") {
      map.SetTempIcon2(0, lon, lat, "");
    } else if (text == "1") {
      map.SetTempIcon2(1, lon, lat, "");
    } else if (text.size() > 2 && text.compare(0, 2, "2/") == 0) {
      std::string file;
      for (char c : text.substr(2))
        if (c != '"') file += c;
      if (file.compare(0, 7, "http://") == 0) {
        std::string fetched;
        if (FetchCommandFile(file, nullptr, "CenterIcon.ico", true, &fetched) != kFetchDone) fetched.clear();
        file = fetched;
      }
      if (file.empty() || !plat::fs::IsFile(file))
        result = kBadMarkFile;
      else
        map.SetTempIcon2(2, lon, lat, file);
    } else {
      result = kBadMark;
    }
  }
  if (same)
    map.UpdateMap3(lon, lat, static_cast<std::int16_t>(level), 0.0);
  else
    map.UpdateMap2(lon1, lat1, lon2, lat2);
  return result;
}

int CMainFrame::ShowPosition(long lon, long lat, char level, int ignored, const char* mark) {
  return ShowArea(lon, lat, lon, lat, level, ignored, mark);
}

int CMainFrame::FindLayerByName(std::string_view name) const {
  const AppIniValues& ini = app_.Settings().AppIni().Values();
  for (int i = 0; i < ini.layerCount && i < static_cast<int>(ini.layers.size()); ++i)
    if (ini.layers[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

int CMainFrame::SelectLayerByName(const char* name, int apply) {
  if (name == nullptr) return kBadLayer;
  if (std::strcmp(name, "0") == 0) return 0;
  const int index = FindLayerByName(name);
  if (index < 0) return kBadLayer;
  if (apply == 1) {
    command_.SelectLayer(nullptr, index);
    mapView_.Vistrel().UpdateMap(-1, -1, -1.0, -1.0);
    links_.SelectLayerItem(index);
  }
  return 0;
}

// ---- Imports ----

long CMainFrame::ImportFiles(const std::vector<std::string>& files, bool temporary, int* pointsOut, int* routesOut) {
  // Never inside a running import (its windows serve messages meanwhile).
  if (closeState != 0 || IsImportRunning()) return 0;
  CImportManager* manager = links_.ImportManager();
  if (manager == nullptr) return 0;
  BeginImport();
  links_.StopRouteSimulation();
  const HCURSOR previousCursor = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));

  std::vector<std::string> names;
  for (const std::string& f : files) {
    if (f.empty()) continue;
    if (temporary && EndsWithNoCase(f, ".ico")) continue;
    names.push_back(f);
  }
  // The files are read on a worker while the windows go on painting; a
  // close asked for meanwhile ends the run after the file being read, and
  // the close runs when the import has ended.
  const ImportRunOutcome run =
      RunImportWithProgress(*manager, names, Handle(), [this] { return closeAfterImport_; });
  const CCommandLineParam& param = app_.CommandLineParam();
  if (run.moveMap) ShowPosition(run.lon, run.lat, param.mapKind, 0, param.iconText.c_str());

  int points = 0, routes = 0;
  long last = 0;
  for (const ImportRunLine& line : run.lines) {
    last = static_cast<long>(line.code);
    if (temporary && line.code == 0) {
      plat::fs::RemoveFile(line.path);
      if (const std::string icon = IconFileOf(line.path); !icon.empty()) plat::fs::RemoveFile(icon);
    }
  }
  points = run.points;
  routes = run.routes;
  for (std::size_t i = 0; i < run.filesWithPoints.size(); ++i) links_.AddImportFile(run.filesWithPoints[i], i == 0);

  // A damaged store file the run kept aside is told before its results.
  links_.TellKeptImportFiles(*this);
  if (!run.lines.empty()) {
    mapView_.Vistrel().UpdateMap(0, 0, 0.0, 0.0);
    if (run.ShowCounts()) {
      CImportCountDlg counts(Handle());
      counts.SetSkinStyle(GetAppSkin().dialogBG, "インポートインフォメーション"_sj,
                          plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
      for (auto it = run.lines.begin(); it != run.lines.end(); ++it)
        counts.AddResult(it->path.c_str(), it->read, it->registered, it->code);
      counts.DoModal();
    }
  }
  if (points > 0) links_.RefreshImportPages();
  if (routes > 0) {
    if (!links_.IsRouteVisible()) {
      // The measure button toggles: it is pressed only to close the panel.
      if (links_.IsMeasureVisible()) RunToolButton(8, 0);
      RunToolButton(2, 5);
    }
    tagSREGROUTEDATA first{};
    if (manager->GetRoute(0, &first) == 0) links_.ShowImportedRoutes(first);
  }
  if (pointsOut != nullptr) *pointsOut = points;
  if (routesOut != nullptr) *routesOut = routes;
  plat::SetCursor(previousCursor);
  EndImport();
  return last;
}

LRESULT CMainFrame::OnImportFolderToIniFile() {
  CAppIniInfo& ini = app_.Settings().AppIni();
  const std::string* setting = ini.GetImportFolder();
  if (setting == nullptr || setting->empty()) return 0;
  const std::string folder = *setting;
  std::vector<plat::fs::DirEntry> entries;
  std::vector<std::string> files, unusable;
  if (plat::fs::ListDirectory(folder, entries))
    for (const plat::fs::DirEntry& e : entries) {
      if (e.isDirectory) continue;
      // A file whose name the system cannot hold is refused as the file
      // dialogs refuse it: no path is built from its lossy name.
      if (e.held)
        files.push_back(plat::fs::Join(folder, e.name));
      else
        unusable.push_back(e.native);
    }
  // Imported once per run: the setting is cleared in memory.
  ini.ClearImportFolder();
  std::sort(unusable.begin(), unusable.end());
  plat::dlg::TellUnusableFileNames(Handle(), unusable, kProductCaption);
  if (!files.empty()) ImportFiles(files, true, nullptr, nullptr);
  return 0;
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& dropped, const std::vector<std::string>& unusable) {
  if (IsImportRunning()) return;  // no second import inside a running one
  // Dropped files whose names the system cannot hold are refused as the
  // file dialogs refuse them; the others are imported.
  plat::dlg::TellUnusableFileNames(Handle(), unusable, kProductCaption);
  std::vector<std::string> names;
  for (const std::string& name : dropped)
    if (!plat::fs::IsDirectory(name) && name.size() <= 260) names.push_back(name);
  if (!names.empty()) {
    links_.StopRouteSimulation();
    app_.CommandLineParam().Clear();
    int points = 0;
    ImportFiles(names, false, &points, nullptr);
    if (points > 0) mapView_.ExecMyBoxCommand(11);
  }
  // The map's cursor goes back to the open tool's.
  if (!links_.IsRouteVisible()) {
    if (links_.IsMailLinkVisible())
      mapView_.SetSendPointCursor(links_.MailLinkKind());
    else if (links_.IsMeasureVisible())
      mapView_.Vistrel().SetCursorMode(cursor_mode::kMeasure);
  } else {
    mapView_.Vistrel().SetCursorMode(cursor_mode::kRoutePoint);
  }
}

// ---- Outside requests ----

LRESULT CMainFrame::OnCommandLineParam() {
  if (commandRefused_) {
    commandRefused_ = false;
    if (refusedNames_.empty())
      ReportOutsideCommandFailure(*this);
    else
      TellUnusableCommandFiles(Handle(), std::exchange(refusedNames_, {}));
    return 0;
  }
  std::string text = commandLine_;
  const std::size_t b = text.find_first_not_of(" \t\r\n");
  const std::size_t e = text.find_last_not_of(" \t\r\n");
  text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  if (text.empty()) return 0;
  if (app_.StartupComplete() == 0) {
    ShowMessageBox("アプリケーションの起動処理が終了するまでお待ち下さい。"_sjv, MB_OK, 0);
    return 0;
  }
  if (mapView_.GetCurrentPalette() == palette_code::kOutsideCommand || app_.CommandLineParam().commandPending != 0) {
    ShowMessageBox("外部アプリケーションからの処理を実行中です。処理が終了するまでお待ち下さい。"_sjv, MB_OK, 0);
    return 0;
  }
  constexpr std::string_view kPrintOrSyncBusy =
      "印刷・同期中を終了してから、外部アプリケーションからの処理を実行してください。"_sjv;
  // A command held while no modal window is open runs then, never beneath
  // one.
  const auto runWhenNoModal = [this] {
    if (commandAfterModal_) return;
    commandAfterModal_ = true;
    plat::ModalLoop::WhenNoneRuns([this, handle = Handle()] {
      if (!plat::IsWindow(handle)) return;
      commandAfterModal_ = false;
      plat::PostMessage(handle, VornNetForPC_CommandLineParam, 0, 0);
    });
  };
  // A running sync holds every window of the program: the command neither
  // closes its dialogs nor gives the frame back under the progress. A
  // command whose dialogs were answered for it waits for the sync their
  // callers went on to (going online syncs the favourites) and runs after
  // it: it was not refused when it came.
  if (IsSyncRunning() || mapView_.GetCurrentPalette() == palette_code::kSync) {
    if (commandRetry_) {
      runWhenNoModal();
      return 0;
    }
    ShowMessageBox(kPrintOrSyncBusy, MB_OK, 0);
    return 0;
  }
  constexpr std::string_view kOrganiserBusy =
      "お気に入りの整理中を終了してから、外部アプリケーションからの処理を実行してください。"_sjv;
  if (links_.IsOrganiserOpen()) {
    ShowMessageBox(kOrganiserBusy, MB_OK, 0);
    Enable(false);
    EnableOrganizeDialogs();
    return 0;
  }
  // An open print panel refuses the command in any case: it is refused
  // before the dialogs close, which belong to the print (the file a page
  // is going to, the printer's settings) and would lose it.
  if (mapView_.GetCurrentPalette() == palette_code::kPrint) {
    ShowMessageBox(kPrintOrSyncBusy, MB_OK, 0);
    return 0;
  }
  // A command that cannot be read is refused as it stands: no dialog is
  // closed and no tool ended for it.
  if (!OutsideCommandReadable(*this, text)) {
    commandRetry_ = false;
    ReportOutsideCommandFailure(*this);
    return 0;
  }
  if (!commandRetry_) {
    // The program's open dialogs close first; the command runs after them.
    bool closed = AskDialogsToEnd();
    // The open and save file dialogs are the desktop's own, not windows of
    // ours: they are cancelled as the person's Cancel would.
    if (plat::dlg::CancelFileDialogs()) closed = true;
    // So are the system's boxes that tell of texts the program's own
    // message cannot hold (file names as the system spells them).
    if (plat::CancelMessageBoxes([this](HWND owner, std::string_view caption) {
          return owner != 0 && TopOwner(owner) == Handle() && KnownDialogTitle(caption);
        }))
      closed = true;
    if (closed) {
      Enable(true);
      commandRetry_ = true;
      // The command runs once the closed dialogs' callers have finished
      // (a modal one's caller goes on after it, as going offline does),
      // against the state they leave.
      plat::ModalLoop::WhenNoneRuns([handle = Handle()] {
        plat::PostMessage(handle, VornNetForPC_CommandLineParam, 0, 0);
      });
      return 0;
    }
  }
  // A modal window that is still open (one that stays after its Cancel, or
  // came since) holds the command: it runs once none is open, never
  // beneath one.
  if (plat::ModalLoop::Running() > 0) {
    runWhenNoModal();
    return 0;
  }
  // An import under way ends first: the command runs when it has ended.
  if (IsImportRunning()) {
    commandAfterImport_ = true;
    return 0;
  }
  commandRetry_ = false;
  const int refusal = PrepareExternalRequest();
  if (refusal == 0)
    app_.RunCommandLine(text, Handle());
  else if (refusal == palette_code::kFavourites)
    ShowMessageBox(kOrganiserBusy, MB_OK, 0);
  else
    ShowMessageBox(kPrintOrSyncBusy, MB_OK, 0);
  return 0;
}

bool CMainFrame::AskDialogsToEnd() {
  std::vector<HWND> known;
  for (const HWND hwnd : plat::TopLevelWindows()) {
    plat::ctl::Control* dialog = DialogIn(hwnd);
    if (dialog == nullptr || dialog->Handle() == Handle() || !dialog->IsVisible() || TopOwner(hwnd) != Handle())
      continue;
    if (KnownDialogTitle(dialog->GetWindowText())) known.push_back(dialog->Handle());
  }
  // Each is answered as the person's Escape answers it: a question with a
  // ｷｬﾝｾﾙ button is cancelled, never answered いいえ.
  for (const HWND dialog : known) {
    if (!plat::IsWindow(dialog)) continue;
    plat::ctl::MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 0};
    plat::ctl::PreTranslate(escape);
  }
  return !known.empty();
}

int CMainFrame::CloseCurrentPalette(int code) {
  if (code == palette_code::kPrint || code == palette_code::kSync) return code;
  if (code == palette_code::kFavourites && links_.IsOrganiserOpen()) return code;
  if (code == palette_code::kSearch || code == palette_code::kSettings || code == palette_code::kFavourites ||
      code == palette_code::kRegist) {
    mapView_.Vistrel().SetIconInfo(0);
    mapView_.RunToolButton(code, 0);
    plat::Application::ProcessPendingEvents();
  }
  return 0;
}

int CMainFrame::PrepareExternalRequest() {
  if (const int refusal = CloseCurrentPalette(mapView_.GetCurrentPalette()); refusal != 0) return refusal;
  links_.StopAllSearches();
  links_.StopRouteSimulation();
  // The tools end as their buttons end them: the buttons are not left lit.
  if (links_.IsRouteVisible()) RunToolButton(2, 0);
  const int modes = mapView_.GetFavoriteMode();
  if ((modes & favourite_mode::kMemo) != 0) {
    mapView_.EndFavoriteModes(false);
    mapView_.SetFavoriteMode(0);
  }
  if ((modes & favourite_mode::kMoving) != 0) {
    mapView_.SetFavoriteMode(mapView_.GetFavoriteMode() & ~favourite_mode::kMoving);
    mapView_.Vistrel().SetCursorMode(cursor_mode::kNormal);
  }
  if (links_.IsMailLinkVisible()) links_.CloseMailLink();
  // Through their buttons where the skin has them, which go out with them.
  if (links_.IsMeasureVisible() && RunToolButton(8, 0) == 0) mapView_.ToggleMeasure();
  if (mapView_.IsTelopShown()) mapView_.ToggleWeatherTelop(0);
  if (links_.IsGroupWindowVisible() && RunToolButton(33, 0) == 0) {
    links_.CloseGroupWindow();
    mapView_.EndPositionExchange();
  }
  if (mapView_.GetCurrentPalette() == palette_code::kSelfLocation && RunToolButton(32, 0) == 0)
    links_.StopSelfLocation(*this);
  if (links_.IsDlpDialogOpen()) mapView_.ToggleDlpDialog();
  return 0;
}

void CMainFrame::EnableOrganizeDialogs() {
  if (!IsVisible()) return;
  for (const char* title : {kProductTitle, "新規フォルダ"_sj, "フォルダ名変更"_sj, kOrganiserTitle}) {
    for (const HWND hwnd : plat::TopLevelWindows()) {
      const plat::Window* w = plat::Window::FromHandle(hwnd);
      if (w == nullptr || !w->IsVisible() || TitleOf(hwnd) != title) continue;
      for (HWND at = hwnd; at != 0;) {
        plat::Window* owner = plat::Window::FromHandle(at);
        if (owner == nullptr) break;
        if (TitleOf(at) == kOrganiserTitle) {
          owner->Enable(true);
          return;
        }
        at = owner->Owner();
      }
    }
  }
}

// ---- Exports ----

std::string CMainFrame::GetExportFilter(int kind, int all) const {
  return ExportFilterText(app_.Settings().AppIni().Values().exportFlags, kind, all != 0);
}

std::string CMainFrame::GetExportExt(int index, int routes) const {
  return ExportExtension(app_.Settings().AppIni().Values().exportFlags, index, routes != 0);
}

long CMainFrame::ExportFile(const char* path, int kind, int points, int routes) {
  if (path == nullptr) return kNullArgument;
  CImportManager* manager = links_.ImportManager();
  if (manager == nullptr) return kNullArgument;
  return manager->ExportFile(path, static_cast<EFILETYPE>(kind), points, routes);
}

bool CMainFrame::ReadFavouriteDetail(std::int32_t dtno, tagSMYBOXDETAIL* out) {
  CLocalContents* store = links_.FavouritesStore();
  if (store == nullptr) return false;
  // The store's answers to these searches go to nobody.
  const HWND notify = store->NotifyWindow();
  store->SetNotifyWindow(0);
  const bool found = store->SearchObjectByDtno(1, &dtno) > 0 && store->GetDetailResult(0, out) != 0;
  store->SetNotifyWindow(notify);
  return found;
}

namespace {

// The comma-separated favourite numbers of a list.
std::vector<std::int32_t> Numbers(const char* list) {
  std::vector<std::int32_t> out;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string piece(rest.substr(0, comma));
    if (!piece.empty()) out.push_back(static_cast<std::int32_t>(std::strtol(piece.c_str(), nullptr, 10)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

}  // namespace

long CMainFrame::SetExportPointList(const char* numbers, const char* pointFile) {
  if (numbers == nullptr && pointFile == nullptr) return kNullArgument;
  CImportManager* manager = links_.ImportManager();
  if (manager == nullptr) return kNullArgument;
  if (numbers != nullptr) {
    for (const std::int32_t dtno : Numbers(numbers)) {
      tagSMYBOXDETAIL detail{};
      if (!ReadFavouriteDetail(dtno, &detail)) return kNullArgument;
      if (const long r = manager->SetExportMyBox(&detail); r != 0) return r;
    }
  }
  if (pointFile != nullptr) return manager->SetExportPoints(pointFile);
  return 0;
}

long CMainFrame::SetExportRouteList(const char* numbers) {
  if (numbers == nullptr) return kNullArgument;
  CImportManager* manager = links_.ImportManager();
  if (manager == nullptr) return kNullArgument;
  for (const std::int32_t dtno : Numbers(numbers)) {
    tagSMYBOXDETAIL detail{};
    if (!ReadFavouriteDetail(dtno, &detail)) return kNullArgument;
    // The route's own kind (its sub-genre: "98" walking, else car) decides
    // how its parameters are read.
    tagSROUTECOND cond{};
    if (std::strncmp(detail.subgnr, "98", sizeof detail.subgnr) == 0)
      CPRouteRequest::ParseParam(detail.rtsearch, &cond);
    else
      CRouteRequest::ParseParam(detail.rtsearch, &cond);
    if (const long r = manager->SetExportRoute(detail.title, &cond); r != 0) return r;
  }
  return 0;
}

long CMainFrame::ExportFavorite(const tagSMYBOXDETAIL& detail, std::string* pathOut) {
  CImportManager* manager = links_.ImportManager();
  if (manager == nullptr) return kNullArgument;
  const long r = manager->SetExportMyBox(&detail);
  if (pathOut != nullptr)
    *pathOut = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), "PELMAROEXPORT.poix");
  return r;
}

long CMainFrame::GetImportRouteCount(int* count) {
  CImportManager* manager = links_.ImportManager();
  if (count == nullptr || manager == nullptr) return kNullArgument;
  return manager->GetRouteCount(count);
}

long CMainFrame::GetImportRoute(int n, tagSREGROUTEDATA* out) {
  CImportManager* manager = links_.ImportManager();
  if (out == nullptr || n < 0 || manager == nullptr) return kNullArgument;
  return manager->GetRoute(n, out);
}
