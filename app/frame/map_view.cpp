// CMapView: creation of the map control and of the view's children, and
// the control's configuration from the settings.
#include "app/frame/map_view.h"

#include <algorithm>

#include "app/common/ini_values.h"
#include "app/common/setting_info.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

constexpr int kColumnWidthWithPhoneTab = 321;
constexpr int kColumnWidthPlain = 230;
constexpr double kZoomMinScale = 750.0;
constexpr double kZoomMaxScale = 20000000.0;

constexpr std::uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;

// The control's cache in megabytes from the configured text: 0 or not a
// number gives 30, anything else is kept within 10 .. 50.
int CacheMegabytes(std::string_view configured) {
  const int megabytes = ParseDecimal(configured);
  if (megabytes == 0) return 30;
  return std::clamp(megabytes, 10, 50);
}

}  // namespace

CMapView::CMapView(CSettingInfo& settings, CMapViewFrame& frame)
    : settings_(settings),
      frame_(frame),
      weatherTelop_(frame.GetServiceTable(), settings),
      weatherAddress_(frame.GetServiceTable(), settings) {
  cmdWindow_.SetHost(this);
}

POINT CMapView::MapCentre() {
  return POINT{static_cast<int>(vistrel_.GetLongitude()), static_cast<int>(vistrel_.GetLatitude())};
}

CMapView::~CMapView() {
  vistrel_.SetEventHandler(nullptr);
  Destroy();
}

int CMapView::OnCreate(const plat::CreateStruct&) {
  SetClassCursor(plat::LoadStandardCursor(IDC_ARROW));
  SetFocusMessages(true);  // the view hands its focus on to the control
  const int w = settings_.AppIni().Values().dodezezeTab != 0 ? kColumnWidthWithPhoneTab : kColumnWidthPlain;
  if (!vistrel_.IsCreated()) {
    CreateControl(w);
    ConfigureControl();
  }
  const RECT client = GetClientRect();

  if (!telop_.Create(Handle(), RECT{0, 0, 0, 0}, kTelopId)) {
    frame_.ShowMessageBox("テロップウィンドウの作成に失敗しました。"_sjv, MB_OK, Handle());
    return -1;
  }
  telop_.SetTelopKind(2);
  telop_.Show(false);
  telop_.SetCloseHandler([this] {
    if (telopShown_) ToggleWeatherTelop(0);
  });
  weatherTelop_.SetAccessInfo(settings_.GetMapCID(), settings_.GetMapSID(), settings_.GetAID(), Handle());

  if (!CreateChild(cmdWindow_, RECT{0, 0, w - 3, client.bottom}, "コマンドウィンドウの作成に失敗しました。"_sjv))
    return -1;
  columnWidth_ = w - 3;

  const RECT zoom{client.right - kMapViewZoomWidth, 0, client.right, client.bottom};
  if (!zoomWindow_.Create(Handle(), zoom, kZoomWindowId, &vistrel_)) {
    frame_.ShowMessageBox("ZOOMウィンドウの作成に失敗しました。"_sjv, MB_OK, Handle());
    return -1;
  }
  zoomWindow_.SetScaleRange(kZoomMinScale, kZoomMaxScale);
  ShowCmdWindow(0);
  vicsTelopShown_ = false;
  // The traffic display dialog is made on demand; its option starts at 0.
  vistrel_.SetVicsDispInfo(0, 1);
  return 0;
}

// Creates the control right of the column over the full height; a control
// that fails to load is not detected here (its calls fail quietly).
int CMapView::CreateControl(int columnWidth) {
  const RECT client = GetClientRect();
  const RECT rect{columnWidth + 3, 0, std::max(columnWidth + 3, static_cast<int>(client.right)), client.bottom};
  const bool created = vistrel_.Create("Vistrel", kChildVisible, rect, Handle(), kControlId);
  if (created) vistrel_.SetEventHandler(this);
  return created ? 0 : -1;
}

// The control's configuration, in this order: engine, request scheme,
// offline mode, cache folder, first-start cache clearing, cache size, scale
// file, endpoint table, identities, servers, layer, map position, display
// bits, drag mode. The scheme comes before anything that can send a request.
void CMapView::ConfigureControl() {
  const RegistryValues& reg = settings_.Registry().Values();
  {
    // The control's start opens the imported-point store, which may wait
    // for another program's hold of it.
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    vistrel_.Initalize();
    plat::SetCursor(previous);
  }
  vistrel_.SetSecureRequests(settings_.UseSecureRequests() ? 1 : 0);
  if (frame_.GetOnlineFlag() == 0) vistrel_.SetNetMode(0);
  const std::string cachePath = settings_.GetCachePath();
  if (!cachePath.empty()) vistrel_.SetCacheDir(cachePath);
  if (settings_.GetFirstBoot() == 1) vistrel_.ClearCache();
  vistrel_.SetCacheSize(CacheMegabytes(settings_.GetCacheSize()) << 20);
  const int band = std::min(reg.bandIndex, settings_.AppIni().Values().bandCount - 1);
  // Without the band's scale table the map keeps the start-up table
  // ("ScaleInfo.ini") and the band choice does nothing: said (a control
  // that could not be loaded answers nothing at all).
  if (vistrel_.SetScaleFileNum(static_cast<std::int16_t>(band)) != 0 &&
      vistrel_.LastCallStatus() == plat::component::DispStatus::Ok)
    frame_.ShowMessageBox(settings_.GetScaleFilePath(band) + "の読み込みに失敗しました"_sj, MB_OK, Handle());
  HandServiceTableToControl();
  vistrel_.SetAID(settings_.GetAID());
  vistrel_.SetUID(settings_.GetUniqueID());
  vistrel_.SetMapServerInfo("", settings_.GetMapCID(), settings_.GetMapSID());
  vistrel_.SetBoxServerInfo("", settings_.GetMyBoxCID(), settings_.GetMyBoxSID());
  frame_.SelectLayer(reg.layerIndex);
  vistrel_.UpdateMap(reg.longitude, reg.latitude, static_cast<double>(reg.mapScale), 0.0);
  vistrel_.SetExecMode(reg.settingFlag);
  vistrel_.SetScrollMode(settings_.Registry().GetMapScrollMode());
  zoomWindow_.SetScale(vistrel_.GetScale());
}

bool CMapView::CreateChild(plat::Window& child, const RECT& rect, std::string_view failureText) {
  if (child.Create(Handle(), rect, kChildVisible)) return true;
  frame_.ShowMessageBox(failureText, MB_OK, Handle());
  return false;
}

void CMapView::OnDestroy() {
  singlePreview_ = nullptr;
  previews_.clear();
  newMemo_.reset();
  memos_.clear();
  endedMemos_.clear();
  weatherTelop_.StopRequest();
  weatherAddress_.StopRequest();
  vistrel_.SetEventHandler(nullptr);
  vistrel_.Destroy();
}

// The map control's downloads show on the connection picture only while
// the program is online. A download whose request failed switches the
// control (and with it the program) offline before its end is told: that
// end leaves the program shown offline, so that going online logs in again.
void CMapView::OnBeginNetAccessVistrel() {
  if (frame_.GetOnlineFlag() != 0) frame_.SetNetStatus(2);
}

void CMapView::OnEndNetAccessVistrel() {
  if (frame_.GetOnlineFlag() != 0) frame_.SetNetStatus(0);
}

// The table of the last environment answer, kept by the settings, is the
// one in use even when it could not be written to the settings file (where
// the control's own read would find an older one, or none); without such an
// answer the control reads the stored table.
void CMapView::HandServiceTableToControl() {
  const std::optional<std::string>& table = settings_.GetServiceInfoCopy();
  if (table && !table->empty()) {
    vistrel_.UpdateServiceInfoFromFile(*table);
  } else {
    vistrel_.UpdateServiceInfo();
  }
}

void CMapView::OnChangeNetModeVistrel(std::int16_t online) { frame_.SetNetStatus(online == 1 ? 0 : 1); }
