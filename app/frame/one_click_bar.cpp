// COneClickBar: template, shape, painting and the buttons' mouse handling.
#include "app/frame/one_click_bar.h"

#include <mutex>

#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr COLORREF kTransparent = 0xFFFFFF;

void RegisterBarTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    t.caption = "一発ボタン"_sj;
    t.cx = 100;
    t.cy = 30;
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    plat::dlg::RegisterDialogTemplate(kOneClickBarTemplate, t);
  });
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

COneClickBar::COneClickBar(HWND parent, RunAction run)
    : CSkinDlg(kOneClickBarTemplate, parent), run_(std::move(run)) {
  RegisterBarTemplate();
}

COneClickBar::~COneClickBar() { Destroy(); }

int COneClickBar::OnCreate(const plat::CreateStruct& cs) {
  if (CSkinDlg::OnCreate(cs) == -1) return -1;
  shape_.SetOwner(this);
  return 0;
}

bool COneClickBar::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  // The bar has no control that answers a key: shown, clicked or dragged it
  // never takes the keyboard, which stays where the user typed.
  if (plat::Window* top = plat::Window::FromHandle(FrameHandle())) top->SetNeverActive(true);
  buttons_.SetOwner(Handle());
  UpdateLayout(&start_);
  const RECT w = WindowRect();
  const POINT size = shape_.GetWindowSize();
  MoveWindow(RECT{w.left, w.top, w.left + size.x, w.top + size.y});
  return true;
}

void COneClickBar::UpdateLayout(const POINT* position) {
  POINT size = shape_.GetWindowSize();
  if (!shape_.HasBackground()) {
    int cx = 0, cy = 0;
    buttons_.CalcWindowSize(&cx, &cy);
    size = POINT{cx, cy};
  }
  const RECT w = WindowRect();
  const POINT at = position != nullptr ? *position : POINT{w.left, w.top};
  MoveWindow(RECT{at.x, at.y, at.x + size.x, at.y + size.y});
  SendMessage(WM_NCPAINT, 1, 0);
  CSkinDlg::Invalidate(true);
}

void COneClickBar::OnSize(UINT type, int cx, int cy) {
  CSkinDlg::OnSize(type, cx, cy);
  if (cx == 0 || cy == 0) return;
  const bool background = shape_.HasBackground() != 0;
  SetSkinStyle(0, nullptr, 0, background ? 0 : 1, nullptr);
  plat::draw::Region region = shape_.ApplyShape(kTransparent, nullptr);
  if (!region) {
    if (shapeFailed_) shapeFailed_();
    return;
  }
  SetWindowRgn(region, true);
}

void COneClickBar::OnPaint(plat::PaintContext& pc) {
  CSkinDlg::OnPaint(pc);
  const RECT& u = pc.rcPaint;
  shape_.DrawBackground(pc.dc, u.left, u.top, u.right, u.bottom);
  buttons_.Paint(pc.dc, u);
}

void COneClickBar::Invalidate(const RECT& rect, bool erase) {
  if (!IsEmpty(rect)) InvalidateRect(&rect, erase);
}

void COneClickBar::ButtonUp(POINT p) {
  RECT r{};
  const int action = buttons_.OnMouseEvent(CSkinButtonBar::kButtonUp, p.x, p.y, &r);
  plat::ReleaseCapture();
  // The button stays lit under the pointer; without the capture only the
  // leave notice tells the bar that the pointer went.
  plat::TrackMouseLeave(Handle());
  if (action == 0) return;
  Invalidate(r, true);
  plat::Application::ProcessPendingEvents();
  const std::string genre = buttons_.genre, subGenre = buttons_.subGenre;
  if (run_ && run_(action, genre.c_str(), subGenre.c_str()) == 0) buttons_.SetButtonState(action, 0);
}

void COneClickBar::UpdateTip(POINT p) {
  char text[129];
  buttons_.GetToolTipText(p.x, p.y, text);
  if (tip_ != text) {
    tip_ = text;
    SetToolTipText(tip_);
  }
}

bool COneClickBar::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && escape_) escape_();
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT COneClickBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_LBUTTONUP)
    UpdateTip(PointFromLParam(lParam));
  switch (msg) {
    case WM_ERASEBKGND:
      if (shape_.HasBackground()) return 0;
      break;
    case WM_NCHITTEST: {
      const POINT p = ScreenToClient(PointFromLParam(lParam));
      RECT r{};
      const int hit = buttons_.HitTest(p.x, p.y, &r);
      if (hit != CSkinButtonBar::kHitButton && shape_.HasBackground()) return HTCAPTION;
      Invalidate(r, true);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The bar takes a double click as two clicks, as a dialog does.
      const POINT p = PointFromLParam(lParam);
      RECT r{};
      // Drawn as the skin's picture the bar has no caption: its picture off
      // the buttons moves it (the window system asks no hit test for a
      // press inside the window).
      if (shape_.HasBackground() && buttons_.HitTest(p.x, p.y, &r) != CSkinButtonBar::kHitButton) {
        StartSystemMove(ClientToScreen(p));
        return 0;
      }
      buttons_.OnMouseEvent(CSkinButtonBar::kButtonDown, p.x, p.y, &r);
      if (!IsEmpty(r)) {
        Invalidate(r, true);
        plat::SetCapture(Handle());
      }
      break;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointFromLParam(lParam);
      RECT r{};
      buttons_.OnMouseEvent(CSkinButtonBar::kMouseMove, p.x, p.y, &r);
      Invalidate(r, true);
      plat::TrackMouseLeave(Handle());
      break;
    }
    case WM_MOUSELEAVE:
      // The pointer left the bar: the lit button goes back to normal. While
      // the bar holds the capture its moves still come and tell it.
      if (plat::GetCapture() != Handle()) {
        RECT r{};
        buttons_.OnMouseEvent(CSkinButtonBar::kHoverTest, -1, -1, &r);
        Invalidate(r, true);
      }
      break;
    case WM_LBUTTONUP: ButtonUp(PointFromLParam(lParam)); break;
    default: break;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
