// CMapView: the traffic ticker, a strip at the bottom of the map area that
// shows the time of the traffic data on the map, or the restriction text
// of a traffic symbol selected on the map, in yellow. It is made when
// traffic is first shown and destroyed when switched off.
#include "app/frame/map_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

constexpr COLORREF kTrafficTickerColour = 0x00FFFF;  // yellow (the weather ticker keeps green)

}  // namespace

int CMapView::ToggleVicsTelop() {
  if (vicsTelop_.Handle() != 0) {
    vicsTelop_.Show(false);
    vicsTelop_.StopAnimation();
    vicsTelop_.ClearText();
    vicsTelopShown_ = false;
    vicsTelop_.Destroy();
  } else {
    // The bottom strip of the map area, with the column's width worked out
    // as a resize does (the map starts at 0 during an icon change from the
    // item menu).
    MapViewState state = LayoutState();
    state.vicsTelopShown = true;
    const RECT rect = LayoutOnResize(state).vicsTelop.value_or(RECT{0, 0, 0, 0});
    if (!vicsTelop_.Create(Handle(), rect, kVicsTelopId, "VICSTelopWindow")) {
      frame_.ShowMessageBox("渋滞規制情報テロップウィンドウの作成に失敗しました。"_sjv, MB_OK, Handle());
      return -1;
    }
    vicsTelop_.SetTelopKind(1);
    vicsTelop_.CloseButton().Enable(false);
    vicsTelop_.CloseButton().Show(false);
    vicsTelop_.ClearText();
    vicsTelop_.SetTextColor(kTrafficTickerColour);
    vicsTelop_.Show(true);
    vicsTelopShown_ = true;
  }
  if (!tools_.trafficSuspended) RelayoutFloatingTools();
  return 1;
}

void CMapView::SetVicsTelopText(std::string_view text) {
  if (vicsTelop_.Handle() == 0) return;
  const std::string copy(text);
  vicsTelop_.ClearText();
  vicsTelop_.SetText(copy.c_str());
  vicsTelop_.Start();
}
