// CMapView: the weather ticker over the map and the address lookups of the
// view's two weather clients. The ticker's client (request tag 0) asks for
// the address of the map centre and, when it arrives, for the weather
// there; the map-link client (tag 1) names a mailed point with the address
// of its position. The tag of an answer decides which chain goes on, so an
// address for the mail never starts a weather request and the ticker's
// address is never mailed.
#include <cstdio>
#include <string>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/frame/map_view_buttons.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr int kButtonNormal = 0, kButtonPressed = 2;
constexpr int kTelopRequester = 0, kMailRequester = 1;
constexpr int kMatchLevel = 9;
constexpr int kAuthFailure = 4017000;
constexpr int kWeatherExchangeFailed = 2000000;
constexpr std::size_t kMailAddressBytes = 100;

// What the ticker shows in place of the weather for a failure code, as the
// search palette words the same codes; empty for an answer.
std::string WeatherFailureText(int code) {
  char text[32];
  std::snprintf(text, sizeof text, "%08d", code);
  // The service's database out of reach.
  if (text[4] == '9') return "データベースへのアクセスができません。"_sj;
  // No answer of the service (no connection, no answer in time, another
  // server's page in its place, an answer cut short), or a server error.
  if (code == kWeatherExchangeFailed || text[4] == '7') return "サーバへのアクセスに失敗しました。"_sj;
  return {};
}

}  // namespace

int CMapView::ToggleWeatherTelop(int force) {
  if (palette_ == palette_code::kPrint && force != 0) {
    frame_.ShowMessageBox(
        "印刷コマンドを実行中は、お天気テロップは使用できません。\r\n印刷コマンドを終了し、再度実行してください。"_sjv,
        MB_OK, Handle());
    return 0;
  }
  if (force != 0) telopShown_ = false;
  if (telopShown_) {
    telopLon_ = telopLat_ = 0;
    telop_.Show(false);
    telop_.StopAnimation();
    telop_.ClearText();
    frame_.EnableToolButton(kWeatherButton, 1);
    telopShown_ = false;
  } else {
    if (!frame_.CheckSession()) return 0;
    telopLon_ = static_cast<int>(vistrel_.GetLongitude());
    telopLat_ = static_cast<int>(vistrel_.GetLatitude());
    telop_.ClearText();
    SetTickerAccess();
    weatherTelop_.SetRequestTag(kTelopRequester);
    weatherTelop_.AreaAddress(telopLon_, telopLat_, kMatchLevel);
    frame_.SetToolButtonState(kWeatherButton, kButtonPressed);
    telopShown_ = true;
  }
  RelayoutFloatingTools();
  return 1;
}

// The control and the zoom bar between the tickers, the top ticker from the
// column's right edge (the client's left edge without the column, or while
// an icon change from the item menu hides it) to the client's right edge.
void CMapView::RelayoutFloatingTools() {
  const MapViewState state = LayoutState();
  const bool column = columnShown_ && !iconChangeFromMenu_;
  const MapViewLayout layout = column ? LayoutAfterDrag(state, columnWidth_ + 3) : LayoutWithoutColumn(state);
  ApplyLayout(layout);
  telop_.Show(telopShown_);
  if (layout.telop) telop_.Move(*layout.telop);
}

// The session of now: a re-login (going online again) gave another one.
void CMapView::SetTickerAccess() {
  weatherTelop_.SetAccessInfo(settings_.GetMapCID(), settings_.GetMapSID(), settings_.GetAID(), Handle());
}

void CMapView::LookUpMailAddress(int lon, int lat) {
  mailLon_ = lon;
  mailLat_ = lat;
  weatherAddress_.SetAccessInfo(settings_.GetMapCID(), settings_.GetMapSID(), settings_.GetAID(), Handle());
  weatherAddress_.SetRequestTag(kMailRequester);
  weatherAddress_.AreaAddress(lon, lat, kMatchLevel);
}

void CMapView::OnAreaAddress(int code, int requester) {
  if (code == kAuthFailure) {
    frame_.ShowMessageBox("認証エラーが発生しました。アプリを終了します。"_sjv, MB_OK, Handle());
    frame_.ForceClose();
    return;
  }
  if (requester == kTelopRequester) {
    if (telopShown_ && telop_.IsVisible()) {
      SetTickerAccess();
      weatherTelop_.WeatherInfo(telopLat_, telopLon_);
    }
    return;
  }
  if (requester != kMailRequester) return;
  std::string address;
  weatherAddress_.GetAreaAddressText(address);
  address.resize(plat::text::SafeCutLength(address, kMailAddressBytes));
  frame_.Links().MailNamedPoint(mailLon_, mailLat_, address);
}

void CMapView::OnWeatherInfo(int code) {
  if (!telopShown_) return;
  std::string address;
  // A failure is said where the weather goes, never shown as no weather.
  std::string weather = WeatherFailureText(code);
  if (weather.empty()) weatherTelop_.GetWeatherText(weather);
  weatherTelop_.GetAreaAddressText(address);
  std::string text;
  if (address.empty()) {
    text = weather;
  } else {
    text = "【"_sj + address + " 周辺の天気】 "_sj + weather;
  }
  telop_.ClearText();
  telop_.SetText(text.c_str());
  telop_.Start();
  frame_.SetToolButtonState(kWeatherButton, kButtonNormal);
}

LRESULT CMapView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(static_cast<std::intptr_t>(wParam));
  if (msg == VornNetForPC_AreaAddress) {
    OnAreaAddress(code, static_cast<int>(lParam));
    return 0;
  }
  if (msg == VornNetForPC_WeatherInfo) {
    OnWeatherInfo(code);
    return 0;
  }
  if (msg == VornNetForPC_SelectMenu) return OnSelectMenu(code, static_cast<int>(lParam));
  if (msg == kDeleteEndedMemos) {
    endedMemos_.clear();
    return 0;
  }
  if (msg == WM_SETFOCUS) {
    vistrel_.SetFocus();
    return 0;
  }
  if (msg == kPostedEscape) {
    // An Escape key press reaching the main frame, as a pressed key would.
    plat::ctl::DispatchKeyMessage(plat::ctl::MSG{Parent(), WM_KEYDOWN, VK_ESCAPE, 0});
    return 0;
  }
  return plat::Window::WindowProc(msg, wParam, lParam);
}
