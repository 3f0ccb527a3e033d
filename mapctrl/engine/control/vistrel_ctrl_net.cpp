// The map control's start, network mode, servers, service table, cache,
// local contents, symbols, phone positions and area download.
#include <chrono>
#include <cstring>
#include <system_error>

#include "app/common/folder_util.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/registry/registry.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/painting_wait.h"

namespace {

constexpr int kUsableCancelRepeatMs = 20;
// Longest wait of a synchronous member for the usable-map list.
constexpr unsigned kUsableWaitLimitMs = 120000;
constexpr int kUsableCancelled = 13;  // the network failure code of the client

}  // namespace

int32_t CVistrelCtrl::Initalize() {
  char folder[1024] = {};
  GetUserDataFolder(folder, sizeof folder);
  if (const int r = engine_.Initialize(); r != 0) return r;
  engine_.SetCacheInfo(folder[0] != '\0' ? folder : nullptr, vistrel::kDefaultCacheSize);
  cacheDir_ = folder;
  cacheSize_ = vistrel::kDefaultCacheSize;
  LoadIconStrip();
  marks_.LoadPinMark();
  marks_.LoadCentreMark();
  initialised_ = 1;
  InvalidateControl();
  for (CRouteResultBase* route : {static_cast<CRouteResultBase*>(&baseRoute_), static_cast<CRouteResultBase*>(&pedestrian_)}) {
    route->SetCacheDir(cacheDir_);
    route->SetWorkerInfo(app_.Services(), &engine_.NetAccess(), &engine_.CacheIndex(), &engine_.Scales());
  }
  // The area download fetches through a client of its own, so that stopping
  // it never cancels the live map's requests.
  if (!cacheDir_.empty()) downloadNet_.SetCacheDir(cacheDir_.c_str());
  download_.SetWorkerInfo(&downloadNet_, &engine_.CacheIndex(), cacheDir_.c_str());
  download_.SetWindow(this);
  vics_.SetIconStore(&app_.IconStore());
  vics_.LoadDefinitions(this);
  return 0;
}

int32_t CVistrelCtrl::SetNetMode(int16_t online) {
  if (online == 0) {
    StopEngineDraw();
    redraw_ = 0;
    requery_ = 1;
    InvalidateControl();
  }
  engine_.NetAccess().PostNetMode(online);
  downloadNet_.PostNetMode(online);  // posts nowhere: it has no window
  // A start offline without "Usable.dat" (a new install, a cleared or
  // changed cache folder) has no usable-map list: without one going online
  // would load no map for the rest of the session. It is asked for aside,
  // so that a slow server holds up no window; the map loads when it comes.
  if (online != 0 && !engine_.NetAccess().HasUsableList()) LoadUsableListAside();
  redraw_ = 0;
  reload_ = 1;
  requery_ = 1;
  const RECT c = ClientRect();
  OnRButtonDblClk(0, (c.left + c.right) >> 1, (c.top + c.bottom) >> 1);
  return 0;
}

void CVistrelCtrl::LoadUsableListAside(bool folderChanged, bool download) {
  {
    std::lock_guard lock(usableMutex_);
    usableDownload_ = usableDownload_ || download;
    if (usableLoader_.joinable() && !usableLoaded_.load()) {
      // Asked for already; a new folder needs its own answer.
      if (folderChanged) usableAgain_ = true;
      return;
    }
  }
  if (usableLoader_.joinable()) usableLoader_.join();
  usableLoaded_ = false;
  usableDone_.Reset();
  // One list or both, again while asked again meanwhile.
  const auto load = [this] {
    for (;;) {
      bool both;
      {
        std::lock_guard lock(usableMutex_);
        both = usableDownload_;
        usableDownload_ = usableAgain_ = false;
      }
      usableStatus_ = engine_.NetAccess().GetUseableMap();
      if (both) downloadNet_.GetUseableMap();
      std::lock_guard lock(usableMutex_);
      if (!usableAgain_) {
        usableLoaded_ = true;
        usableDone_.Set();
        return;
      }
    }
  };
  try {
    usableLoader_ = std::thread([this, load] {
      load();
      if (const HWND hwnd = hwnd_.load(); hwnd != 0) plat::PostMessage(hwnd, usableMsg_, 0, 0);
    });
  } catch (const std::system_error&) {
    load();  // no thread: asked here
  }
}

void CVistrelCtrl::StopUsableListLoad() {
  if (!usableLoader_.joinable()) return;
  // A request sent just after a cancel missed it: it is cancelled again.
  {
    std::lock_guard lock(usableMutex_);
    usableAgain_ = false;
  }
  while (!usableLoaded_.load()) {
    engine_.NetAccess().CancelRequestsOf({usableLoader_.get_id()});
    downloadNet_.CancelRequestsOf({usableLoader_.get_id()});
    std::this_thread::sleep_for(std::chrono::milliseconds(kUsableCancelRepeatMs));
  }
  usableLoader_.join();
}

int CVistrelCtrl::WaitUsableList(bool paintsOnly) {
  bool done;
  if (paintsOnly) {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    done = plat::WaitServingPaints(usableDone_, kUsableWaitLimitMs) == plat::WaitResult::Signalled;
    plat::SetCursor(previous);
  } else {
    done = plat::WaitPainting([this] { return usableLoaded_.load(); }, kUsableWaitLimitMs);
  }
  if (!done) {
    StopUsableListLoad();
    return kUsableCancelled;
  }
  return usableStatus_.load();
}

int16_t CVistrelCtrl::GetNetMode() { return engine_.NetAccess().IsOnline() ? 1 : 0; }

int32_t CVistrelCtrl::SetMapServerInfo(const char* host, const char* cid, const char* sid) {
  engine_.NetAccess().SetMapServerInfo(host, cid, sid);
  downloadNet_.SetMapServerInfo(host, cid, sid);
  // The list is asked for aside, a request under way asked again for the
  // new server, and waited for with the windows painting. The host calls
  // this while it sets itself up: nothing of its own runs in the wait.
  LoadUsableListAside(true, false);
  return WaitUsableList(true);
}

int32_t CVistrelCtrl::SetNetInfo(const char* host, const char* cid, const char* sid, const char*) {
  return SetMapServerInfo(host, cid, sid);
}

int32_t CVistrelCtrl::SetAID(const char* aid) {
  engine_.NetAccess().SetAID(aid);
  downloadNet_.SetAID(aid);
  return 0;
}

int32_t CVistrelCtrl::SetBoxServerInfo(const char* host, const char* cid, const char* sid) {
  engine_.NetAccess().SetBoxServerInfo(host, cid, sid);
  return 0;
}

int32_t CVistrelCtrl::SetUID(const char* uid) {
  engine_.NetAccess().SetUID(uid);
  return 0;
}

int32_t CVistrelCtrl::SetSecureRequests(int16_t secure) {
  // The route results' clients copy the live client's settings when they start.
  engine_.NetAccess().SetSecure(secure != 0);
  downloadNet_.SetSecure(secure != 0);
  return 0;
}

int32_t CVistrelCtrl::UpdateServiceInfo() {
  const auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, app_.RegistryKey());
  std::string text;
  // The program stores the table as binary; a text value is taken as well.
  if (key && key->QueryBinary("ServiceInfo", text)) app_.Services().Load(text.c_str(), text.size());
  return 0;
}

int32_t CVistrelCtrl::UpdateServiceInfoFromFile(const char* text) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  return app_.Services().Load(text, length) != 0 ? 0 : 3;
}

int32_t CVistrelCtrl::ClearCache() {
  engine_.PauseThreads(1, 0, 1);
  const int result = engine_.ClearCache();
  // The index forgets the files only when they are gone: files it no longer
  // knew of would never be evicted.
  if (result == 0) {
    engine_.CacheIndex().Reset();
    engine_.CacheIndex().Save();
  }
  // Resuming posts VORN_READDATA_DONE (0, 1): the buffer is cleared and redrawn.
  engine_.PauseThreads(0, 1, 0);
  return result;
}

int32_t CVistrelCtrl::GetMapTotalSize() { return static_cast<int32_t>(engine_.CacheIndex().Total()); }

int32_t CVistrelCtrl::ReadLocalContentsFile() {
  engine_.ReadLocalContents();
  reload_ = 1;
  InvalidateControl();
  return 0;
}

void CVistrelCtrl::UpdateSymbol() { engine_.ReloadSymbol(); }

int32_t CVistrelCtrl::SetDLPTelNo(const char* phone) {
  const int r = engine_.SetDLPTelNo(phone);
  phone_ = phone != nullptr ? phone : "";
  return r;
}

int32_t CVistrelCtrl::SetDownloadArea(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t mapType) {
  downloadNet_.GetUseableMap();
  return static_cast<int32_t>(download_.SetDownloadArea(lon1, lat1, lon2, lat2, mapType));
}

int32_t CVistrelCtrl::SetDownloadAddr(const char* code, int32_t mapType) {
  downloadNet_.GetUseableMap();
  return static_cast<int32_t>(download_.SetDownloadAddr(code, mapType));
}

int32_t CVistrelCtrl::GetDownloadMapSize(int32_t mapType, int32_t* wide, int32_t* road, int32_t* city) {
  if (wide != nullptr) *wide = 0;
  uint32_t w = 0, r = 0, c = 0;
  if (const uint32_t res = download_.GetDownloadMapSize(mapType, &w, &r, &c); res != 0)
    return static_cast<int32_t>(res);
  if (wide != nullptr) *wide = static_cast<int32_t>(w / 1024);
  if (road != nullptr) *road = static_cast<int32_t>(r / 1024);
  if (city != nullptr) *city = static_cast<int32_t>(c / 1024);
  return 0;
}

int32_t CVistrelCtrl::DownloadMap(int32_t type) {
  if (const uint32_t check = download_.DownloadMap(type, 1); check != 0) return static_cast<int32_t>(check);
  const uint32_t run = download_.DownloadMap(type, 0);
  if (run == 0) download_.ReleaseDownloadArea();
  return static_cast<int32_t>(run);
}

int32_t CVistrelCtrl::ReleaseDownloadArea() { return static_cast<int32_t>(download_.ReleaseDownloadArea()); }
