#include "app/tools/cache_setting_dlg.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/common/registry_info.h"
#include "app/mapif/setting_map.h"
#include "app/tools/setting_templates.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/fs/drive_kind.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"

using namespace plat::literals;
using namespace setting_ids;

namespace {

constexpr long long kMb = 1LL << 20;
constexpr std::string_view kSavedRoutes = "RouteResult/SaveData";
constexpr std::string_view kBackupPrefix = "pelmaroBAK_";

// Two spellings of one folder (a link to it, a ".." through another) are
// one folder: nothing is moved between them, nothing removed.
bool SameFolder(std::string_view a, std::string_view b) {
  return plat::fs::WithSlash(a) == plat::fs::WithSlash(b) || plat::fs::SameEntry(a, b);
}

// The top-level entries of a cache folder that go along with the cache:
// the saved routes and the favourites backups.
std::vector<std::string> CacheUserData(std::string_view from) {
  std::vector<std::string> names;
  if (plat::fs::IsDirectory(SavedRouteFolder(from))) names.emplace_back(kSavedRoutes);
  std::vector<plat::fs::DirEntry> entries;
  if (plat::fs::ListDirectory(from, entries)) {
    for (const plat::fs::DirEntry& e : entries) {
      // A folder of a name the system cannot hold is none the program made:
      // it stays where it is, untouched.
      if (e.held && e.isDirectory && e.name.rfind(kBackupPrefix, 0) == 0) names.push_back(e.name);
    }
  }
  return names;
}

// What the switch writes into the new folder besides the copied trees:
// the files beside the cache (the favourites file, the phone-position
// history), as large as they are in the old folder, and room to spare.
std::size_t BytesWrittenAfterTheSwitch(std::string_view oldFolder) {
  constexpr std::size_t kSpare = 64 * 1024;
  std::size_t bytes = kSpare;
  std::vector<plat::fs::DirEntry> entries;
  if (!oldFolder.empty() && plat::fs::ListDirectory(oldFolder, entries)) {
    for (const plat::fs::DirEntry& e : entries) {
      if (e.isDirectory || !e.held) continue;
      const std::int64_t size = plat::fs::FileSize(plat::fs::Join(oldFolder, e.name));
      if (size > 0) bytes += static_cast<std::size_t>(size);
    }
  }
  return bytes;
}

// Whether `bytes` can be written in `folder`, which exists. The probe
// holds real data, flushed to disk: a full disk still takes an empty file.
bool CanWriteInFolder(std::string_view folder, std::size_t bytes) {
  const std::string probe = plat::fs::Join(folder, ".pelmaro_write_check");
  const bool written = plat::fs::WriteFileAtomic(probe, std::string(bytes, '\0'), 0600);
  plat::fs::RemoveFile(probe);
  return written;
}

// A folder chosen for the cache is one the user has: one that is not there
// (gone since it was chosen) is refused, never made.
std::string MissingFolderText(std::string_view folder) {
  return "次のフォルダが見つかりません。\r\n"_sj + std::string(folder);
}

std::string FolderNotWritableText(std::string_view folder) {
  return "新しいフォルダに書き込むことができませんでした。\r\n"_sj + std::string(folder) +
         "\r\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
}

}  // namespace

int CacheMegabytesShown(long long bytes) {
  if (bytes >= (kCacheMaxMb + 1) * kMb) return kCacheMaxMb;
  if (bytes >= kCacheMinMb * kMb) return static_cast<int>(bytes >> 20);
  return kCacheMinMb;
}

std::string SavedRouteFolder(std::string_view cacheFolder) { return plat::fs::Join(cacheFolder, kSavedRoutes); }

std::string RefusedCacheFolder(std::string_view folder) {
  // Only a local absolute path names a drive of this machine; anything else
  // ("//server/share", "smb://...") is a network path.
  if (folder.empty() || folder[0] != '/' || folder.substr(0, 2) == "//")
    return "ネットワークドライブを設定することはできません。"_sj;
  switch (plat::fs::DriveKindOf(plat::fs::ToNative(folder))) {
    case plat::fs::DriveKind::Removable:
    case plat::fs::DriveKind::Remote:
    case plat::fs::DriveKind::CdRom: return "CDドライブ および リムーバルディスクを選択することはできません。"_sj;
    default: return {};
  }
}

std::string CacheClearedText(long result, std::string_view cacheFolder) {
  if (result == 0) return "キャッシュを削除しました。"_sj;
  if (result == kCacheBusy) return "地図の描画と読み込みが止まらなかったため、キャッシュを削除できませんでした。"_sj;
  // The trees the clear deletes; those still there are named.
  std::string left;
  for (const char* tree : {"MapData", "MapData_P2"}) {
    const std::string folder = plat::fs::Join(cacheFolder, tree);
    if (plat::fs::Exists(folder)) left += "\n" + folder;
  }
  if (left.empty()) return "キャッシュを削除できませんでした。"_sj;
  return "キャッシュを削除できませんでした。次のフォルダが残っています。"_sj + left;
}

std::string FolderInsideMovedData(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty() || SameFolder(from, to)) return {};
  for (const std::string& name : CacheUserData(from)) {
    const std::string source = plat::fs::Join(from, name), target = plat::fs::Join(to, name);
    if (plat::fs::IsWithinFolder(target, source) || plat::fs::IsWithinFolder(source, target)) return source;
  }
  return {};
}

std::string FolderInsideMovedDataText(std::string_view folder, std::string_view moved) {
  return "移動する保存データのフォルダの中を、新しいフォルダにすることはできません。\r\n"_sj + std::string(folder) +
         "\r\n"_sj + std::string(moved);
}

bool MoveCacheUserData(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty() || SameFolder(from, to)) return true;
  // A copy into the data itself (or of the data over a folder that holds
  // it) would never end or would remove what it copied: nothing is moved.
  if (!FolderInsideMovedData(from, to).empty()) return false;
  const std::vector<std::string> names = CacheUserData(from);  // top-level entries to move
  std::vector<std::string> copied;
  for (const std::string& name : names) {
    const std::string target = plat::fs::Join(to, name);
    const bool existed = plat::fs::Exists(target);
    // Every file of the tree goes along by its name on disk, one the
    // system's text cannot hold ("한국어.txt", "Café") as well.
    if (!plat::fs::CopyTree(plat::fs::Join(from, name), target)) {
      if (!existed) plat::fs::RemoveTree(target);
      for (const std::string& done : copied) plat::fs::RemoveTree(plat::fs::Join(to, done));
      return false;
    }
    if (!existed) copied.push_back(name);
  }
  plat::fs::SyncFolder(to);
  for (const std::string& name : names) plat::fs::RemoveTree(plat::fs::Join(from, name));
  return true;
}

CCacheSettingDlg::CCacheSettingDlg(HWND parent, CCacheSettingHost& host)
    : CSkinDlg(kCacheSettingTemplate, parent), host_(host) {
  RegisterSettingTemplates();
  BindControl(kCacheFolder, &folder_);
  BindControl(kCacheSize, &size_);
  BindControl(kCacheTrack, &track_);
}

CCacheSettingDlg::~CCacheSettingDlg() {
  if (slider_) slider_->Destroy();
  Destroy();
}

bool CCacheSettingDlg::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(size_.Handle(), false);
  CSettingMap& map = host_.Map();
  folder_.SetWindowText(map.GetCacheDir());
  const int mb = CacheMegabytesShown(map.GetCacheSize());
  size_.SetWindowText(std::to_string(mb));
  track_.ShowWindow(false);
  auto slider = std::make_unique<CSliderWnd>();
  slider->SetRange(kCacheMaxMb, kCacheMinMb, 1.0, mb, 1);
  const RECT trackRect = plat::ctl::GetWindowRect(track_.Handle());
  const POINT topLeft = ScreenToClient(POINT{trackRect.left, trackRect.top});
  const POINT bottomRight = ScreenToClient(POINT{trackRect.right, trackRect.bottom});
  if (slider->CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, Handle(),
                       kCacheSlider)) {
    slider_ = std::move(slider);
  }
  // The keyboard starts in the size, the one field to type in: Enter is OK.
  size_.SetFocus();
  return false;
}

LRESULT CCacheSettingDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SliderValue) {
    size_.SetWindowText(std::to_string(static_cast<long>(wParam)));
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

bool CCacheSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case kCacheChangeFolder: ChangeFolder(); return true;
      case kCacheClear: ClearCache(); return true;
      default: break;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CCacheSettingDlg::ChangeFolder() {
  std::string chosen;
  if (host_.BrowseFolder(host_.Map().GetCacheDir(), this, &chosen) != IDOK || chosen.empty()) return;
  std::string refused = RefusedCacheFolder(chosen);
  if (refused.empty() && !plat::fs::IsDirectory(chosen)) refused = MissingFolderText(chosen);
  if (!refused.empty()) {
    host_.ShowMessageBox(refused, MB_OK);
    return;
  }
  folder_.SetWindowText(chosen);
}

void CCacheSettingDlg::ClearCache() {
  CSettingMap& map = host_.Map();
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  const CSettingMap::L result = map.ClearCache();
  plat::SetCursor(previous);
  host_.ShowMessageBox(CacheClearedText(result, map.GetCacheDir()), MB_OK);
}

void CCacheSettingDlg::OnOK() {
  const std::string sizeText = size_.GetWindowText();
  const int mb = std::atoi(sizeText.c_str());
  bool digitsOnly = !sizeText.empty();
  for (char c : sizeText) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (!digitsOnly || mb < kCacheMinMb || mb > kCacheMaxMb) {
    char text[160];
    std::snprintf(text, sizeof text, "キャッシュサイズは %dMByte から %dMByte の間で指定してください。"_sj,
                  kCacheMinMb, kCacheMaxMb);
    host_.ShowMessageBox(text, MB_OK);
    size_.SetFocus();
    return;
  }
  CSettingMap& map = host_.Map();
  const std::string oldFolder = map.GetCacheDir();
  const std::string folder = folder_.GetWindowText();
  // The favourites file and the phone-position history are written into
  // the new folder once it is in force: a folder that takes no file is
  // refused before anything is applied, so the old one stays usable.
  if (!SameFolder(oldFolder, folder) && !plat::fs::IsDirectory(folder)) {
    host_.ShowMessageBox(MissingFolderText(folder), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (const std::string moved = FolderInsideMovedData(oldFolder, folder); !moved.empty()) {
    host_.ShowMessageBox(FolderInsideMovedDataText(folder, moved), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!SameFolder(oldFolder, folder) && !CanWriteInFolder(folder, BytesWrittenAfterTheSwitch(oldFolder))) {
    host_.ShowMessageBox(FolderNotWritableText(folder), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The saved routes and favourites backups go with the cache; when they
  // cannot be copied nothing is applied, so no saved route is left behind.
  if (!MoveCacheUserData(oldFolder, folder)) {
    host_.ShowMessageBox("保存データを新しいフォルダへ移動できませんでした。"_sjv, MB_OK);
    return;
  }
  host_.Registry().SetCacheSize(mb);
  map.SetCacheSize(static_cast<CSettingMap::L>(mb) << 20);
  // The control asks the map server for the new folder's list of usable
  // maps: a failed request leaves the program offline, which the user is told.
  const bool wasOnline = map.GetNetMode() != 0;
  map.SetCacheDir(folder);
  const bool lostServer = wasOnline && map.GetNetMode() == 0;
  host_.Registry().SetCachePath(folder);
  host_.SetSavedRouteFolder(SavedRouteFolder(folder));
  host_.SaveLocalContents();
  host_.SavePhoneHistory(folder);
  map.SetDLPTelNo(map.GetDLPTelNo());
  if (lostServer) host_.ShowMessageBox("サーバにアクセスできませんでした。"_sjv, MB_OK);
  EndDialog(IDOK);
}
