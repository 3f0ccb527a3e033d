// CMainFrame: the skinned window's geometry at run time: growth, layout and
// region, hit testing with the hover and press states of the skin buttons,
// cursors, moving and resizing through the window system, and the two
// pop-up menus.
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/one_click_bar.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog.h"
#include "platform/window/cursor.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr int kTimeMenuKind = 8, kHelpMenuKind = 5;
constexpr UINT kTimeMenuList = 5040, kHelpMenuList = 5041;
constexpr int kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateDisabled = 3;
constexpr int kFavouriteMemoBit = 0x10, kFavouriteMovingBit = 0x04;
constexpr int kMemoButtonType = 11;
constexpr int kSelfLocationCommand = 32;

bool IsSizingCode(int hit) { return hit >= kHitLeft && hit <= kHitBottomRight; }

unsigned EdgesOfHit(int hit) {
  using plat::ctl::Control;
  const DraggedSides sides = SidesOfHit(hit);
  return (sides.left ? Control::kEdgeLeft : 0u) | (sides.top ? Control::kEdgeTop : 0u) |
         (sides.right ? Control::kEdgeRight : 0u) | (sides.bottom ? Control::kEdgeBottom : 0u);
}

}  // namespace

bool CMainFrame::CustomFrame() const { return app_.CustomFrame() != 0; }

FrameGrowth CMainFrame::Growth() const {
  const RECT client = GetClientRect();
  const CSkinData& skin = app_.Skin();
  if (CustomFrame()) return CustomFrameGrowth(skin.GetFrameRect(), RectWidth(client), RectHeight(client));
  const RECT insets = plat::ctl::FrameInsets(GetStyle(), GetExStyle());
  return StandardFrameGrowth(RectWidth(client), RectHeight(client), skin.sizeX, skin.sizeY, insets.left,
                             insets.bottom, insets.top - insets.bottom);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) { LayoutFrame(type, cx, cy); }

LRESULT CMainFrame::OnChangeSkin(WPARAM width, LPARAM height) {
  LayoutFrame(0, static_cast<int>(width), static_cast<int>(height));
  Invalidate(true);
  if (plat::IsWindow(mapView_.Handle())) mapView_.Invalidate(true);
  return 0;
}

void CMainFrame::LayoutFrame(UINT sizeType, int cx, int cy) {
  if (cx == 0 && cy == 0) return;
  const CSkinData& skin = app_.Skin();
  if (CustomFrame()) {
    // The skin draws the whole window: no system caption or border, and the
    // window takes the outline of its frame parts, built once per size.
    constexpr std::uint32_t kSystemFrame = WS_CAPTION | WS_THICKFRAME;
    if ((GetStyle() & kSystemFrame) != 0) ModifyStyle(kSystemFrame, 0);
    if (regionSize_.cx != cx || regionSize_.cy != cy) {
      if (CreateFrameRegion(RECT{0, 0, cx, cy}) != 0) {
        regionSize_ = plat::draw::Size{-1, -1};
        FatalLayoutFailure();
        return;
      }
      regionSize_ = plat::draw::Size{cx, cy};
    }
  } else {
    // The system draws the frame: no region; a rectangle of the window's
    // size is made only to see that the graphics resources suffice.
    if (regionSize_.cx != -1 || GetWindowRgn()) SetWindowRgn(plat::draw::Region(), false);
    regionSize_ = plat::draw::Size{-1, -1};
    const RECT insets = plat::ctl::FrameInsets(GetStyle(), GetExStyle());
    if (cx < 0 || cy < 0 ||
        !plat::draw::Region::Rect(0, 0, cx + insets.left + insets.right, cy + insets.top + insets.bottom)) {
      FatalLayoutFailure();
      return;
    }
  }
  // The map view takes the skin's inner rectangle, grown with the client
  // area over the frame rectangle.
  RECT inner{0, 0, cx, cy};
  if (skin.frameParts.size() >= 8) {
    const FrameGrowth g = CustomFrameGrowth(skin.GetFrameRect(), cx, cy);
    const RECT base = skin.GetFrameClientRect();
    inner = RECT{base.left, base.top, base.right + g.dx, base.bottom + g.dy};
  }
  if (plat::IsWindow(mapView_.Handle())) mapView_.Move(inner);
  Invalidate(false);
  if (sizeType == 0) normalRect_ = WindowRect();
}

void CMainFrame::FatalLayoutFailure() {
  FatalMemoryFailure(
      "メモリ不足のため正常に起動できません。起動中のアプリケーションをいくつか終了させて、再度実行をお願いします。"_sjv);
}

int CMainFrame::CreateFrameRegion(const RECT& window) {
  // A skin without its eight parts keeps the whole window.
  FrameParts parts;
  FramePartsOfSkin(app_.Skin(), &parts);
  int result = 0;
  const plat::draw::Region region =
      ::CreateFrameRegion(parts, Growth(), RectWidth(window), RectHeight(window), &result);
  if (result == 0) SetWindowRgn(region, true);
  return result;
}

void CMainFrame::RepaintButton(const tagSSKINBUTTON& button, bool erase) {
  const POINT p = GrownPosition(button.x, button.y, button.fixX, button.fixY, Growth());
  const RECT r{p.x, p.y, p.x + button.width, p.y + button.height};
  InvalidateRect(&r, erase);
}

void CMainFrame::ResetHoveredButtons(const tagSSKINBUTTON* keep) {
  for (const auto& button : app_.Skin().buttons) {
    if (button.get() != keep && button->state == kStateHover) {
      button->state = kStateNormal;
      RepaintButton(*button);
    }
  }
}

int CMainFrame::HitTestFrame(POINT screen) {
  const CSkinData& skin = app_.Skin();
  const POINT c = ScreenToClient(screen);
  const RECT client = GetClientRect();
  const FrameGrowth g = Growth();
  if (CustomFrame()) {
    const int edge = FrameEdgeHit(c, RectWidth(client), RectHeight(client));
    if (edge != 0) return edge;
  }
  tagSSKINBUTTON* button = skin.HitTestButton(c, g.dx, g.dy);
  if (button == nullptr) {
    const POINT s = GrownPosition(skin.switchX, skin.switchY, skin.switchFixX, skin.switchFixY, g);
    const RECT switchRect{s.x, s.y, s.x + skin.switchWidth, s.y + skin.switchHeight};
    if (SwitchButtonHalf(c, switchRect, skin.switchSplit) != 0) return kHitButton;
    ResetHoveredButtons(nullptr);
    return FrameHitCode(c, RectWidth(client), RectHeight(client), CustomFrame(), false, false, false);
  }
  if (button != pressed_ && button->state == kStateNormal) {
    button->state = kStateHover;
    RepaintButton(*button);
  }
  ResetHoveredButtons(button);
  return kHitButton;
}

LRESULT CMainFrame::OnNcHitTest(POINT screen) {
  if (!CustomFrame()) return plat::ctl::Control::WindowProc(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
  const int hit = HitTestFrame(screen);
  if (pressed_ != nullptr) {
    const FrameGrowth g = Growth();
    if (app_.Skin().HitTestButton(ScreenToClient(screen), g.dx, g.dy) != pressed_) {
      pressed_->state = pressed_->actionId == CommandInUse() ? kStatePressed : kStateNormal;
      RepaintButton(*pressed_);
      pressed_ = nullptr;
    }
  }
  return hit == kHitDrag ? HTCAPTION : HTCLIENT;
}

bool CMainFrame::OnSetCursor(HWND, UINT hitCode, UINT) {
  // Over the standard frame's caption and border the layer's cursors.
  if (!CustomFrame() && static_cast<LRESULT>(hitCode) != static_cast<LRESULT>(HTCLIENT)) return false;
  POINT screen{0, 0};
  plat::GetCursorPos(&screen);
  const int hit = HitTestFrame(screen);
  unsigned shape = IDC_ARROW;
  if (CustomFrame() && !IsZoomed()) {
    switch (hit) {
      case kHitLeft:
      case kHitRight: shape = IDC_SIZEWE; break;
      case kHitTop:
      case kHitBottom: shape = IDC_SIZENS; break;
      case kHitTopLeft:
      case kHitBottomRight: shape = IDC_SIZENWSE; break;
      case kHitTopRight:
      case kHitBottomLeft: shape = IDC_SIZENESW; break;
      case kHitDrag: return false;  // the window's own cursor
      default: break;
    }
  } else if (hit != kHitClient) {
    return false;
  }
  plat::SetCursor(plat::LoadStandardCursor(shape));
  return true;
}

void CMainFrame::OnLButtonDown(UINT, POINT pt) {
  HidePopupMenus();
  links_.HideItemMenu();
  const POINT screen = ClientToScreen(pt);
  if (CustomFrame()) {
    const int hit = HitTestFrame(screen);
    if (IsSizingCode(hit)) {
      // A skin of fixed size keeps its size, a maximised window too.
      if (app_.Skin().sizeFixed != 0 || IsZoomed()) return;
      mapView_.Vistrel().SetVicsDispInfo(0, 0);
      StartSystemResize(screen, EdgesOfHit(hit));
      return;
    }
    // The surface moves the window, as a caption does.
    if (OnNcHitTest(screen) == HTCAPTION) {
      if (!IsZoomed()) StartSystemMove(screen);
      return;
    }
  }
  const FrameGrowth g = Growth();
  tagSSKINBUTTON* button = app_.Skin().HitTestButton(pt, g.dx, g.dy);
  if (button != nullptr && button->state != kStateDisabled) {
    pressed_ = button;
    button->state = kStatePressed;
    RepaintButton(*button);
  }
}

void CMainFrame::OnMouseMove(UINT, POINT pt) {
  UpdateToolTip(pt);
  // The map and the palettes are child windows: the pointer going onto
  // them, or off the frame, ends the hover of the frame's buttons.
  plat::TrackMouseLeave(Handle());
  const POINT screen = ClientToScreen(pt);
  if (CustomFrame()) {
    OnNcHitTest(screen);
    return;
  }
  HitTestFrame(screen);
  if (pressed_ != nullptr) {
    const FrameGrowth g = Growth();
    if (app_.Skin().HitTestButton(pt, g.dx, g.dy) != pressed_) {
      pressed_->state = kStateNormal;
      RepaintButton(*pressed_);
      pressed_ = nullptr;
    }
  }
}

void CMainFrame::OnRButtonDown(UINT, POINT pt) {
  HidePopupMenus();
  links_.HideItemMenu();
  // The custom frame's surface is its caption: its right click opens the
  // window menu at the cursor.
  const POINT screen = ClientToScreen(pt);
  if (CustomFrame() && OnNcHitTest(screen) == HTCAPTION)
    plat::PostMessage(Handle(), WM_SYSCOMMAND, SC_MOUSEMENU, MakeLParam(screen.x, screen.y));
}

void CMainFrame::OnInitSystemMenu(std::vector<plat::ctl::SystemMenuItem>& items) {
  // A skin of fixed size is neither maximised nor sized; the custom frame
  // sizes by its own edges.
  const bool fixed = app_.Skin().sizeFixed != 0;
  for (plat::ctl::SystemMenuItem& item : items) {
    if (item.command == SC_MAXIMIZE && fixed) item.enabled = false;
    if (item.command == SC_SIZE) item.enabled = !fixed && !IsZoomed() && !IsIconic() && (CustomFrame() || item.enabled);
  }
}

void CMainFrame::OnLButtonDblClk(UINT flags, POINT pt) {
  // A double click on the custom frame's surface is one on a caption.
  if (CustomFrame() && OnNcHitTest(ClientToScreen(pt)) == HTCAPTION) {
    if (app_.Skin().sizeFixed == 0) SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
    return;
  }
  OnLButtonDown(flags, pt);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO& info) {
  const RECT work = plat::ctl::GetWorkArea(POINT{WindowRect().left, WindowRect().top});
  const FrameMinMax limits = FrameMinMaxInfo(work, CustomFrame());
  info.ptMinTrackSize = POINT{limits.minTrack.cx, limits.minTrack.cy};
  info.ptMaxSize = POINT{limits.maxSize.cx, limits.maxSize.cy};
  if (limits.setMaxPosition) info.ptMaxPosition = limits.maxPosition;
}

void CMainFrame::OnSizing(int edge, RECT& rect) {
  if (CustomFrame()) {
    // The custom frame's resize: at least 800 x 600, at most the work area.
    const RECT work = plat::ctl::GetWorkArea(POINT{rect.left, rect.top});
    rect = CalcSizingRect(HitOfSizingEdge(edge), rect, POINT{0, 0}, work);
  } else {
    rect = ApplyMinimumSize(rect, SidesOfSizingEdge(edge));
  }
}

LRESULT CMainFrame::OnSysCommand(WPARAM command, LPARAM lParam) {
  // A skin of fixed size cannot be maximised: maximising restores.
  if ((command & 0xFFF0) == SC_MAXIMIZE && app_.Skin().sizeFixed != 0) command = SC_RESTORE;
  return plat::ctl::Control::WindowProc(WM_SYSCOMMAND, command, lParam);
}

void CMainFrame::OnSetFocus(HWND) {
  const auto hidden = [](const std::unique_ptr<CPopupMenuDlg>& menu) {
    return menu && menu->Handle() != 0 && !menu->IsWindowVisible();
  };
  if ((hidden(timeMenu_) || hidden(helpMenu_)) && mapView_.Handle() != 0) mapView_.SetFocus();
}

void CMainFrame::OnMove(int, int) {
  normalRect_ = NormalWindowRect();
  const RECT r = WindowRect();
  if (mapView_.Handle() != 0) {
    mapView_.CloseMemoPopups();
    mapView_.MoveNewMemo(POINT{r.left, r.top});
  }
  // The one-click bar keeps its place on the main window as the window is
  // moved (in the normal state: maximising and restoring leave it), so that
  // it covers nothing new of the map.
  const bool normal = !IsIconic() && !IsZoomed();
  if (framePlaceKnown_ && normal && oneClickBar_ && oneClickBar_->Handle() != 0) {
    const int dx = r.left - framePlace_.x, dy = r.top - framePlace_.y;
    if (dx != 0 || dy != 0) {
      const RECT bar = oneClickBar_->WindowRect();
      oneClickBar_->MoveWindow(RECT{bar.left + dx, bar.top + dy, bar.right + dx, bar.bottom + dy});
    }
  }
  framePlace_ = POINT{r.left, r.top};
  framePlaceKnown_ = normal;
}

// A key typed into a box is the box's: the walk of a key that its own
// window and the dialogs around it passed on reaches the frame all the same,
// and the frame's Back and Escape act only on the keys of the frame itself
// and of the map, never on those of a palette, a page, a dialog or a memo.
bool CMainFrame::IsFramesOwnKey(HWND target) const {
  if (target == Handle()) return true;
  const HWND map = mapView_.Handle();
  if (map == 0) return false;
  for (HWND h = target; h != 0; ) {
    if (h == map) return true;
    plat::Window* w = plat::Window::FromHandle(h);
    if (w == nullptr || h == Handle() || dynamic_cast<plat::dlg::Dialog*>(w) != nullptr) return false;
    h = w->Parent();
  }
  return false;
}

bool CMainFrame::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_BACK:
      if (IsFramesOwnKey(msg.hwnd)) OnBackKey();
      return false;
    case VK_ESCAPE:
      if (IsFramesOwnKey(msg.hwnd)) OnEscapeKey();
      return false;
    case VK_F1: SendMessage(WM_HELP, 0, 0); return true;
    default: return false;
  }
}

void CMainFrame::OnBackKey() {
  if (!links_.RemoveLastRoutePoint()) links_.RemoveLastMeasurePoint();
}

void CMainFrame::OnEscapeKey() {
  if (!links_.ClearRoute() && !links_.ClearMeasurePoints()) {
    const int bits = mapView_.GetFavoriteMode();
    if ((bits & kFavouriteMemoBit) != 0) {
      EndMemoWriting();
    } else if ((bits & kFavouriteMovingBit) != 0) {
      mapView_.SetFavoriteMode(0);
      mapView_.Vistrel().SetCursorMode(0);
      myBox_.StopRequest(1000);
      mapView_.EndItemIconWindow();
    } else if (bits != 0) {
      EndRegistMode();
    }
  }
  EndSelfLocationByEscape();
}

// Escape over the one-click bar: memo writing and own-position publishing
// end as over the frame.
void CMainFrame::OnOneClickEscape() {
  if ((mapView_.GetFavoriteMode() & kFavouriteMemoBit) != 0) EndMemoWriting();
  EndSelfLocationByEscape();
}

// Own-position publishing is the map view's palette 32.
void CMainFrame::EndSelfLocationByEscape() {
  if (mapView_.GetCurrentPalette() == kSelfLocationCommand || currentCommand == kSelfLocationCommand)
    links_.StopSelfLocation(*this);
}

// Memo writing ends and the memo button works again; after an icon was
// placed the favourites palette searches again and opens.
void CMainFrame::EndMemoWriting() {
  mapView_.EndFavoriteModes(false);
  EnableToolButton(kMemoButtonType, 1);
  if (iconPlaced != 0) {
    links_.ReopenFavourites(*this);
    iconPlaced = 0;
  }
}

int CMainFrame::CreatePopupMenus() {
  timeMenu_ = std::make_unique<CPopupMenuDlg>(Handle());
  timeMenu_->SetMenuKind(kTimeMenuKind, kTimeMenuList);
  timeMenu_->SetPosition(0, 0);
  helpMenu_ = std::make_unique<CPopupMenuDlg>(Handle());
  helpMenu_->SetMenuKind(kHelpMenuKind, kHelpMenuList);
  helpMenu_->SetPosition(0, 0);
  // The help menu's online-help item needs the address before the list is made.
  helpMenu_->SetOnlineHelpURL(app_.Settings().AppIni().GetOnlineHelpURL());
  if (!timeMenu_->Create() || !helpMenu_->Create()) return -1;
  return 0;
}

void CMainFrame::HidePopupMenus() {
  if (timeMenu_) timeMenu_->ShowWindow(false);
  if (helpMenu_) helpMenu_->ShowWindow(false);
  // A menu that closed itself (an item chosen, a click outside) left its
  // flag set; with the flags cleared the next button press shows no menu.
  mapView_.Tools().helpMenuOpen = mapView_.Tools().timeMenuOpen = false;
}
