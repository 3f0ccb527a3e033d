// CFrameCommand: the mode checks of the tool-bar commands.
#include "app/frame/frame_command.h"

#include <charconv>

#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/tool_buttons.h"
#include "app/ui/skin/skin_data.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace palette_code;
using namespace toolbutton;

namespace {

constexpr std::string_view kExchangeOfflineText =
    "位置情報交換を行いたい場合には、オンラインモードにしてください。"_sjv;

// The decimal number of a button's address; 0 when it is not one.
int AddonNumber(std::string_view addon) {
  // The whole text must be the number: "12" gives 12, while "12a", an empty text or a value too
  // large for int gives 0. A minus sign is accepted, so the caller has to refuse negative results
  // itself.
  int n = 0;
  const auto [end, ec] = std::from_chars(addon.data(), addon.data() + addon.size(), n);
  return ec == std::errc() && end == addon.data() + addon.size() ? n : 0;
}

}  // namespace

// A null button is allowed, so a command can run without a button to repaint.
void CFrameCommand::SetButton(tagSSKINBUTTON* button, int state) {
  if (button != nullptr) frame_.ToolButtons().SetState(*button, state);
}

// Undoes what OpenPrint hides. The traffic windows come back only when trafficSuspended says they
// were hidden, and clearing the flag keeps a second call from showing them again. The ticker and
// the map's own display are set on every call.
void CFrameCommand::ResumeTraffic() {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (view.Tools().trafficSuspended) {
    links.ShowTrafficWindows(true);
    view.Tools().trafficSuspended = false;
  }
  if (links.IsTrafficTickerOn()) links.ShowTrafficTicker(true);
  view.Vistrel().SetVicsDispInfo(0, 1);
}

// Works in two stages. Every listed code stops the simulation of a visible route and may set the
// cursor of the tool in use; 1, 4, 9 and 53 also leave printing over a route and resume traffic.
// Help (5) and the member page (6) therefore leave suspended traffic as it is.
void CFrameCommand::UpdateButtons(int code) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  const bool preparing = code == 1 || code == 4 || code == 5 || code == 6 || code == 9 || code == 53;
  if (preparing) {
    if (links.IsRouteVisible()) {
      if (links.IsRouteSimulating()) links.StopRouteSimulation();
      if (frame_.onlineFlag == 1 && links.IsRouteSearching()) view.Vistrel().SetCursorMode(cursor_mode::kRoutePoint);
    } else if (links.IsMeasureVisible()) {
      view.Vistrel().SetCursorMode(cursor_mode::kMeasure);
    }
  }
  if (code == 1 || code == 4 || code == 9 || code == 53) {
    // OpenPrint sets this flag when it hides the route windows for printing. Once it is cleared
    // here, the next print press over a shown route flips it to true and hides them again.
    if (view.Tools().printOverRoute) {
      frame_.RunToolButton(2, 5);
      view.Tools().printOverRoute = false;
    }
    ResumeTraffic();
  }
}

// Prepares the search palette but does not toggle it here; true means the preparation went
// through. A failed session check returns false without taking back the steps already done, such
// as the cancelled memo.
bool CFrameCommand::OpenSearchPalette(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  frame_.EndRegistMode();
  view.CloseMemoPopups();
  view.CancelMemo();
  view.Tools().iconPlacing = false;
  if (frame_.onlineFlag == 0) {
    links.ShowSearchPage(5);
    links.SetSearchLineState(1);
  }
  // Read once, before UpdateButtons, which may run another tool button. The hover picture and the
  // session check then rest on the same answer.
  const bool current = view.GetCurrentPalette() == kSearch;
  if (current) SetButton(button, kHover);
  UpdateButtons(1);
  // The session is checked only when the palette is not yet the current one, so a press on an open
  // palette is not held up by it.
  if (!current && !frame_.CheckSession()) return false;
  if (view.GetCurrentPalette() == kSelfLocation) view.ToggleSelfLocation();
  frame_.ResetOneClickWeather();
  return true;
}

bool CFrameCommand::OpenSettings(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  frame_.EndRegistMode();
  const bool current = view.GetCurrentPalette() == kSettings;
  if (current) SetButton(button, kHover);
  // Must come before the toggle: it ends printing over a route and resumes traffic while the
  // settings palette is still in its old state.
  UpdateButtons(4);
  if (!current && !frame_.CheckSession()) return false;
  view.ToggleSettingsPalette();
  return true;
}

bool CFrameCommand::OpenMyBoxSearch(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  frame_.EndRegistMode();
  // Drops any favourite mode left from registering or a memo before the palette is toggled.
  view.SetFavoriteMode(0);
  const bool current = view.GetCurrentPalette() == kFavourites;
  if (current) SetButton(button, kHover);
  UpdateButtons(9);
  if (!current && !frame_.CheckSession()) return false;
  view.ToggleMyBoxPalette();
  return true;
}

bool CFrameCommand::StartRouteSearch(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  frame_.EndRegistMode();
  // Whether this press closes the route search or opens it. Only an opening press first closes
  // print and measuring, and only that one needs the session check.
  bool visible = links.IsRouteVisible();
  if (!visible) {
    if (view.GetCurrentPalette() == kPrint) frame_.RunToolButton(3, 0);
    if (links.IsMeasureVisible()) frame_.RunToolButton(8, 0);
    // Leaving print over a shown route brings the route palette back: the
    // press then closes it, and its button is not left lit.
    visible = links.IsRouteVisible();
  }
  if (visible) SetButton(button, kHover);
  view.SetRegisterFlag(false);
  if (!visible && !frame_.CheckSession()) return false;
  view.ToggleRouteSearch();
  return true;
}

bool CFrameCommand::StartMeasure(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  frame_.EndRegistMode();
  const bool visible = links.IsMeasureVisible();
  if (!visible) {
    if (view.GetCurrentPalette() == kPrint) frame_.RunToolButton(3, 0);
    // A visible route is closed through its own button. Route windows that exist but are hidden
    // have no visible state to toggle, so they are reset directly.
    if (links.IsRouteVisible())
      frame_.RunToolButton(2, 0);
    else if (links.RouteWindowsExist())
      links.ResetRoute(1);
  }
  if (visible) SetButton(button, kHover);
  view.SetRegisterFlag(false);
  if (!visible && !frame_.CheckSession()) return false;
  view.ToggleMeasure();
  return true;
}

bool CFrameCommand::OpenPrint(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (!links.HasDefaultPrinter()) {
    frame_.ShowMessageBox("プリンタがインストールされていません。"_sjv, MB_OK, 0);
    SetButton(button, frame_.IsCursorOver(button) ? kHover : kNormal);
    return false;
  }
  frame_.EndRegistMode();
  if (links.IsMeasureVisible()) frame_.RunToolButton(8, 0);
  if (links.IsMailLinkVisible()) view.ToggleMailLink(0);
  if (view.IsTelopShown()) view.ToggleWeatherTelop(0);
  // The flag is set only by the press that hides the windows, so pressing print again does not
  // hide them twice. ResumeTraffic relies on it to bring them back.
  if (!view.Tools().trafficSuspended) {
    links.ShowTrafficWindows(false);
    view.Tools().trafficSuspended = true;
  }
  if (links.IsTrafficTickerOn()) links.ShowTrafficTicker(false);
  view.Vistrel().SetVicsDispInfo(0, 0);
  // True for a finished route: its windows exist, no search is running and the route is shown.
  // Such a route can be printed, while a visible route still being searched goes on to the refusal
  // below.
  const bool routeShown = links.RouteWindowsExist() && !links.IsRouteSearching() && links.IsRouteShown();
  // The button the panel closes by shows its hover picture only while the
  // pointer is still on it: a pointer gone meanwhile sends no leave later.
  const auto hoverIfStillOver = [&] { SetButton(button, frame_.IsCursorOver(button) ? kHover : kNormal); };
  if (!links.IsRouteVisible() || routeShown) {
    const bool closing = !routeShown && view.GetCurrentPalette() == kPrint;
    if (routeShown) {
      // Flips with each print press over a finished route: false to true hides the route windows
      // and stops the simulation, true to false only clears the mark.
      view.Tools().printOverRoute = !view.Tools().printOverRoute;
      if (view.Tools().printOverRoute) {
        links.ShowRouteWindows(false);
        links.StopRouteSimulation();
      }
    } else if (closing) {
      SetButton(button, kHover);
    }
    view.TogglePrintPanel();
    if (closing) hoverIfStillOver();
    return true;
  }
  // Reached only with a visible route that is not finished. A print panel already open may still
  // be closed here; opening one is refused with the message below.
  if (view.GetCurrentPalette() == kPrint) {
    view.TogglePrintPanel();
    hoverIfStillOver();
    return true;
  }
  frame_.ShowMessageBox(
      "ルート検索中は印刷画面を表示出来ません。\r\nルート検索を終了してから再度実行してください。"_sjv, MB_OK, 0);
  SetButton(button, frame_.IsCursorOver(button) ? kHover : kNormal);
  view.Vistrel().SetCursorMode(cursor_mode::kRoutePoint);
  return true;
}

bool CFrameCommand::StartMyBoxRegist(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (view.GetCurrentPalette() == kFavourites) links.StopFavouritesSearchTimer();
  if (links.RouteWindowsExist()) frame_.RunToolButton(2, 0);
  if (links.IsMeasureVisible()) frame_.RunToolButton(8, 0);
  view.Tools().printOverRoute = false;
  // Asked again because the route button above may have closed the windows already; only windows
  // that still exist are reset.
  if (links.RouteWindowsExist()) links.ResetRoute(1);
  view.Vistrel().SetCursorMode(cursor_mode::kNormal);
  if (links.IsMailLinkVisible()) view.ToggleMailLink(0);
  if (view.IsTelopShown()) view.ToggleWeatherTelop(0);
  ResumeTraffic();
  // Read after the other tools are closed, since their buttons may change the current palette.
  const bool current = view.GetCurrentPalette() == kRegist;
  if (current) {
    SetButton(button, kHover);
  } else {
    view.Tools().iconPlacing = true;
    // The mode is set only when registering starts. A press that ends it leaves the mode to
    // ToggleRegistMode.
    view.SetFavoriteMode(favourite_mode::kNew | favourite_mode::kRegistering);
    view.Tools().memoStart = false;
  }
  if (!current && !frame_.CheckSession()) return false;
  view.ToggleRegistMode();
  return true;
}

bool CFrameCommand::ToggleSelfLocation() {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (frame_.onlineFlag == 0) {
    frame_.ShowMessageBox(kExchangeOfflineText, MB_OK, 0);
    return false;
  }
  const int palette = view.GetCurrentPalette();
  // The palette code serves directly as the button number, so whichever palette is open is closed
  // by its own button. The self-location palette is left out because the toggle at the end handles
  // it.
  if (palette != kNone && palette != kSelfLocation) frame_.RunToolButton(palette, 0);
  if ((view.GetFavoriteMode() & favourite_mode::kMemo) != 0) view.CancelMemo();
  if (links.IsRouteVisible()) frame_.RunToolButton(2, 0);
  if (links.IsMeasureVisible()) frame_.RunToolButton(8, 0);
  if (links.IsMailLinkVisible()) view.ToggleMailLink(0);
  frame_.ResetOneClickWeather();
  // Asks for the palette afresh instead of using the value read earlier, because the buttons run
  // in between may have changed it.
  if (view.GetCurrentPalette() != kSelfLocation && !frame_.CheckSession()) return false;
  view.ToggleSelfLocation();
  return true;
}

// Being offline still returns true here, with the button left in its hover picture, whereas
// ToggleSelfLocation returns false after the same message.
bool CFrameCommand::StartPositionExchange(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (frame_.onlineFlag == 0) {
    frame_.ShowMessageBox(kExchangeOfflineText, MB_OK, 0);
    SetButton(button, kHover);
    return true;
  }
  if (links.IsRouteVisible() && links.IsRouteSimulating()) links.StopRouteSimulation();
  if (!links.IsGroupWindowVisible() && !frame_.CheckSession()) return false;
  view.TogglePositionExchange();
  // Tested after the toggle: the hover picture is set when the group window is not visible now, as
  // after a closing press.
  if (!links.IsGroupWindowVisible()) SetButton(button, kHover);
  return true;
}

// Returns true also when offline or when the user answers No, so the result does not tell whether
// a sync ran.
bool CFrameCommand::SyncMyBoxData(tagSSKINBUTTON* button) {
  CFrameLinks& links = frame_.Links();
  if (frame_.onlineFlag == 0) {
    frame_.ShowMessageBox("お気に入りデータをサーバと同期したい場合には、オンラインモードにしてください。"_sjv,
                          MB_OK, 0);
  } else if (frame_.ShowMessageBox("サーバーにある「お気に入り」のデータと同期します。\r\nよろしいですか？"_sjv,
                                   MB_YESNO | MB_ICONQUESTION, 0) != IDNO) {
    if (links.IsRouteVisible() && links.IsRouteSimulating()) links.StopRouteSimulation();
    frame_.MapView().SyncMyBoxData();
  }
  // The sync's dialogs ran meanwhile: lit only while the pointer is on it.
  SetButton(button, frame_.IsCursorOver(button) ? kHover : kNormal);
  return true;
}

bool CFrameCommand::OpenDlpSearch() {
  CFrameLinks& links = frame_.Links();
  if (frame_.onlineFlag == 0) {
    frame_.ShowMessageBox("GPS携帯電話の位置を検索したい場合には、オンラインモードにしてください。"_sjv, MB_OK, 0);
    return false;
  }
  if (links.IsRouteVisible() && links.IsRouteSimulating()) links.StopRouteSimulation();
  frame_.ResetOneClickWeather();
  if (!frame_.CheckSession()) return false;
  frame_.MapView().ToggleDlpDialog();
  return true;
}

bool CFrameCommand::ShowHelp(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  if (view.Tools().helpMenuOpen) SetButton(button, kHover);
  UpdateButtons(5);
  // Checked on closing as well as opening, unlike the palettes; on failure the menu flag keeps its
  // value.
  if (!frame_.CheckSession()) return false;
  view.Tools().helpMenuOpen = !view.Tools().helpMenuOpen;
  // Closing help hides the popup menus, so the time menu's flag is cleared too. Otherwise the next
  // ToggleTraffic would flip it to closed instead of open.
  if (!view.Tools().helpMenuOpen) {
    frame_.HidePopupMenus();
    view.Tools().timeMenuOpen = false;
  }
  SetButton(button, kNormal);
  return true;
}

bool CFrameCommand::OpenMemberPage(tagSSKINBUTTON* button, bool* memberOpened) {
  if (!frame_.CheckSession()) return false;
  frame_.OpenWebPage(4);
  UpdateButtons(6);
  SetButton(button, kNormal);
  // Written only on success; after a failed session check the caller's value is unchanged, so it
  // must be initialised beforehand.
  if (memberOpened != nullptr) *memberOpened = true;
  return true;
}

bool CFrameCommand::ToggleTraffic(tagSSKINBUTTON* button) {
  CMapView& view = frame_.MapView();
  CFrameLinks& links = frame_.Links();
  if (view.GetCurrentPalette() == kPrint) frame_.RunToolButton(3, 0);
  if (view.Tools().timeMenuOpen) SetButton(button, kHover);
  if (links.IsRouteVisible()) {
    if (links.IsRouteSimulating()) links.StopRouteSimulation();
    if (links.IsRouteSearching()) view.Vistrel().SetCursorMode(cursor_mode::kRoutePoint);
  }
  SetButton(button, kNormal);
  if (frame_.onlineFlag == 0) {
    frame_.ShowMessageBox("オフラインモードでは渋滞情報は取得できません"_sjv, MB_OK, 0);
    return false;
  }
  // Flipped only when online; the offline return above leaves the menu state alone.
  view.Tools().timeMenuOpen = !view.Tools().timeMenuOpen;
  return true;
}

bool CFrameCommand::StartImageCut(tagSSKINBUTTON* button) {
  SetButton(button, kNormal);
  return true;
}

bool CFrameCommand::SendUrlMail() {
  frame_.MapView().ToggleMailLink(2);
  return true;
}

bool CFrameCommand::SendToCarNavi(int id) {
  // Ids 43, 44 and 45 become modes 4, 5 and 3. Any other id gives 0, the value other commands pass
  // while the mail link is visible.
  frame_.MapView().ToggleMailLink(id == 43 ? 4 : id == 44 ? 5 : id == 45 ? 3 : 0);
  return true;
}

// A button's number wins over index. It counts from 1, so "3" selects index 2. A number outside 1
// to layerCount falls back to the layer stored in the registry: that layer is still applied and
// saved, but the result is false. Without a button, index is used unchecked.
bool CFrameCommand::SelectLayer(tagSSKINBUTTON* button, int index) {
  CSettingInfo& settings = frame_.App().Settings();
  bool result = true;
  if (button != nullptr) {
    const int n = AddonNumber(button->addon);
    if (n <= 0 || n > settings.AppIni().Values().layerCount) {
      result = false;
      index = static_cast<int>(settings.Registry().Values().layerIndex);
    } else {
      index = n - 1;
    }
  }
  // Back to counting from 1, as the buttons' addresses do, so the button of the layer really
  // applied is marked, also after the fallback.
  SetButtonsState(52, std::to_string(index + 1));
  frame_.Links().SelectLayerItem(index);
  frame_.MapView().Vistrel().SetLayerFileNum(static_cast<std::int16_t>(index));
  const RegistryValues& reg = settings.Registry().Values();
  // The setting flag and band index are passed back as stored, so only the layer changes.
  settings.Registry().SaveSettingFlag(reg.settingFlag, index, reg.bandIndex);
  return result;
}

int CFrameCommand::SetButtonsState(int actionId, std::string_view addon) {
  frame_.ToolButtons().MarkByAddon(actionId, addon);
  return 1;
}

bool CFrameCommand::PrepareBrowserButton(tagSSKINBUTTON* button) {
  frame_.EndRegistMode();
  if (button == nullptr) return false;
  UpdateButtons(53);
  // Buttons 53 and 54 form a pair: pressing 53 enables 54, and any other button enables 53.
  frame_.EnableToolButton(button->actionId == 53 ? 54 : 53, 1);
  SetButtonsState(button->actionId, button->addon);
  return true;
}
