// CSkinButton: mouse handling, repeat timer and commands.
#include "app/ui/controls/skin_button.h"

#include "app/ui/skin/skin_access.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr unsigned kRepeatMs = 150;

}  // namespace

CSkinButton::CSkinButton() = default;

CSkinButton::~CSkinButton() { Destroy(); }

void CSkinButton::SetImageFile(const char* path) {
  imageFile_ = path != nullptr ? path : "";
  const plat::draw::Size size = GetAppSkin().GetBitmapFileSize(imageFile_.c_str());
  cellWidth_ = size.cx / 4;
  cellHeight_ = size.cy;
}

void CSkinButton::SetAutoRepeat(int autoRepeat) { autoRepeat_ = autoRepeat; }

int CSkinButton::OnCreate(const plat::CreateStruct& cs) {
  const int r = plat::ctl::Button::OnCreate(cs);
  controlId_ = static_cast<UINT>(GetDlgCtrlID());
  if (!FromTemplate()) {
    // A button made by the program shows cells of its own size.
    const RECT client = GetClientRect();
    cellWidth_ = RectWidth(client);
    cellHeight_ = RectHeight(client);
  }
  return r;
}

bool CSkinButton::SendCommand() {
  const HWND self = Handle();
  const HWND parent = GetParentWindow();
  const CSkinButton* button = this;
  if (parent != 0) plat::SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<int>(controlId_), 0), 0);
  return StillHere(button, self);
}

// The command may have closed the button's window, or destroyed the
// button itself (a dialog made anew): the handle table alone is asked, the
// object is not touched (not even called).
bool CSkinButton::StillHere(const CSkinButton* button, HWND self) {
  return self != 0 && plat::Window::FromHandle(self) == button;
}

void CSkinButton::StartRepeat() {
  if (SetTimer(kRepeatTimer, kRepeatMs)) timerId_ = static_cast<UINT>(kRepeatTimer);
}

void CSkinButton::StopRepeat() {
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
}

void CSkinButton::OnMouseMove(UINT flags, POINT pt) {
  lastPoint_ = pt;
  const bool inside = PointInRect(GetClientRect(), pt);
  if ((flags & MK_LBUTTON) != 0) {
    if (inside) {
      look_ = 2;
      if (autoRepeat_) StartRepeat();
    } else {
      hover_ = 0;
      if (look_ != 1) Invalidate(false);
      look_ = 1;
      if (autoRepeat_) StopRepeat();
    }
  }
  if (hover_ && !inside) {
    hover_ = 0;
    plat::ReleaseCapture();
    if (look_ != 1 && HasStrip()) Invalidate(false);
    look_ = 1;
  } else if (!hover_ && inside) {
    hover_ = 1;
    plat::SetCapture(Handle());
    if (look_ != 3 && HasStrip()) Invalidate(false);
    look_ = 3;
  }
  plat::ctl::Button::OnMouseMove(flags, pt);
}

void CSkinButton::OnLButtonDown(UINT flags, POINT pt) {
  lastPoint_ = pt;
  if (PointInRect(GetClientRect(), pt)) {
    SetFocus();
    pressed_ = 1;
    hover_ = 1;
    look_ = 2;
    if (autoRepeat_) {
      if (!SendCommand()) return;
      StartRepeat();
    } else {
      StopRepeat();
    }
  } else {
    hover_ = 0;
  }
  plat::ctl::Button::OnLButtonDown(flags, pt);
}

void CSkinButton::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) return;
  if (PointInRect(GetClientRect(), lastPoint_)) {
    if (!SendCommand()) return;
  } else {
    StopRepeat();
  }
}

void CSkinButton::OnLButtonUp(UINT flags, POINT pt) {
  lastPoint_ = pt;
  const HWND self = Handle();
  if (PointInRect(GetClientRect(), pt)) {
    look_ = 3;
    hover_ = 1;
    if (toggleMode && pressed_) toggleOn = toggleOn ? 0 : 1;
  } else {
    hover_ = 0;
    plat::ReleaseCapture();
  }
  if (autoRepeat_) {
    look_ = 1;
    StopRepeat();
  } else if (hover_ && pressed_ && HasStrip()) {
    if (!SendCommand()) return;
  }
  pressed_ = 0;
  Invalidate(false);
  // The standard button's click notification (a button without a strip)
  // may close or destroy the button as well.
  const bool hovering = hover_ != 0 && HasStrip();
  const CSkinButton* button = this;
  plat::ctl::Button::OnLButtonUp(flags, pt);
  if (StillHere(button, self) && hovering) plat::SetCapture(self);
}

void CSkinButton::OnLButtonDblClk(UINT flags, POINT pt) {
  // A double click counts as a second click.
  const LPARAM at = MakeLParam(pt.x, pt.y);
  plat::PostMessage(Handle(), WM_LBUTTONDOWN, flags, at);
  plat::PostMessage(Handle(), WM_LBUTTONUP, flags & ~MK_LBUTTON, at);
  plat::ctl::Button::OnLButtonDblClk(flags, pt);
}

void CSkinButton::OnEnable(bool enabled) {
  plat::ctl::Button::OnEnable(enabled);
  if (!enabled) {
    hover_ = 0;
    pressed_ = 0;
  }
}

bool CSkinButton::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.hwnd == Handle() && msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE)) {
    // Space clicks the button as Enter does (a toggle flips, a strip sends
    // its command); a held key clicks once.
    if (msg.wParam == VK_RETURN || (msg.lParam & (1 << 30)) == 0) plat::PostMessage(Handle(), BM_CLICK, 0, 0);
    return true;
  }
  if (msg.hwnd == Handle() && msg.message == WM_KEYUP && msg.wParam == VK_SPACE) return true;
  return plat::ctl::Button::PreTranslateMessage(msg);
}

LRESULT CSkinButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: StopRepeat(); return 0;
    case WM_DESTROY:
      if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
      timerId_ = 0;
      break;
    case WM_ERASEBKGND: return 1;  // the cell covers the button
    default: break;
  }
  return plat::ctl::Button::WindowProc(msg, wParam, lParam);
}
