// Button: the state machine of presses, capture, clicks and checks.
#include "platform/controls/button.h"

#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_dc.h"

namespace plat::ctl {

bool Button::Create(std::string_view text, std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, text, style | WS_CHILD, rect, parent, id);
}

LRESULT Button::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // A group box shows its parent around its frame; other buttons paint every pixel.
      if (ButtonType() == BS_GROUPBOX) EraseWithParentBackground(*this);
      return 1;
    case WM_GETDLGCODE: {
      // The answer tells a dialog how to treat the button, such as which one is the default. An
      // owner-drawn button counts as an ordinary push button.
      const std::uint32_t type = ButtonType();
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK: return check_;
    case BM_SETCHECK: SetCheckState(static_cast<int>(wParam)); return 0;
    // The check is kept apart from the pushed and focus bits, so it is joined to them here.
    case BM_GETSTATE: return static_cast<LRESULT>(state_ | static_cast<UINT>(check_));
    case BM_SETSTATE: SetPushed(wParam != 0); return 0;
    case BM_SETSTYLE: {
      // Only the type bits are replaced; other styles such as WS_GROUP stay as they are.
      ModifyStyle(BS_TYPEMASK, static_cast<std::uint32_t>(wParam) & BS_TYPEMASK);
      if (lParam != 0) Invalidate(false);
      return 0;
    }
    case BM_CLICK:
      if (!IsEnabled()) return 0;  // a disabled button cannot be clicked
      // Both messages carry the point (0, 0), which lies inside a client area that is not empty,
      // so the release counts as a click.
      SendMessage(WM_LBUTTONDOWN, 0, 0);
      SendMessage(WM_LBUTTONUP, 0, 0);
      return 0;
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

bool Button::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg != WM_DRAWITEM || ButtonType() != BS_OWNERDRAW || lParam == 0) return false;
  // The structure lives on the stack of RequestDraw, so DrawItem must not keep its address or the
  // DC after it returns.
  DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  *result = 1;
  return true;
}

void Button::NotifyParent(UINT code) {
  const HWND parent = GetParentWindow();
  if (parent != 0) plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), static_cast<int>(code)), static_cast<LPARAM>(Handle()));
}

void Button::RequestDraw(UINT action, draw::DC* dc) {
  const HWND parent = GetParentWindow();
  if (parent == 0 || Handle() == 0) return;
  // Owns the window DC when the caller passed none, and keeps it alive until the parent has
  // finished drawing.
  std::unique_ptr<WindowDC> own;
  if (dc == nullptr) {
    own = std::make_unique<WindowDC>(Handle());
    dc = own->get();
    if (dc == nullptr) return;
  }
  UINT itemState = 0;
  if ((state_ & BST_PUSHED) != 0) itemState |= ODS_SELECTED;
  if ((state_ & BST_FOCUS) != 0) itemState |= ODS_FOCUS;
  if (!IsEnabled()) itemState |= ODS_DISABLED;
  DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, action, itemState, Handle(), dc, GetClientRect(), 0};
  plat::SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&dis));
}

void Button::OnPaint(PaintContext& pc) {
  if (ButtonType() == BS_OWNERDRAW) {
    RequestDraw(ODA_DRAWENTIRE, pc.dc);
  } else {
    PaintStandard(*pc.dc);
  }
}

void Button::SetPushed(bool pushed) {
  const bool was = (state_ & BST_PUSHED) != 0;
  // Mouse moves call this again and again while the button is held; without this return each of
  // them would redraw the button.
  if (was == pushed) return;
  state_ = pushed ? (state_ | BST_PUSHED) : (state_ & ~BST_PUSHED);
  if (ButtonType() == BS_OWNERDRAW) {
    RequestDraw(ODA_SELECT, nullptr);
  } else {
    Invalidate(false);
    Update();
  }
}

void Button::SetCheckState(int check) {
  const std::uint32_t type = ButtonType();
  // These types have no check mark, so BM_SETCHECK leaves them untouched.
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || type == BS_GROUPBOX) return;
  if (check == check_) return;
  check_ = check;
  Invalidate(false);
}

// Ends a press begun by the mouse or by Space; `inside` says whether the release may count as a
// click. tracking_ is cleared before the capture is released, so that OnCaptureChanged returns at
// once and does not handle the same press again.
void Button::EndTracking(bool inside) {
  if (!tracking_) return;
  tracking_ = false;
  // The pointer was dragged off the button, or BM_SETSTATE raised it, so the press ends without a
  // click.
  if ((state_ & BST_PUSHED) == 0) {
    if (GetCapture() == Handle()) ReleaseCapture();
    return;
  }
  const HWND self = Handle();
  SetPushed(false);
  if (!inside) {
    if (GetCapture() == self) ReleaseCapture();
    return;
  }
  const std::uint32_t type = ButtonType();
  // The check changes before BN_CLICKED is sent, so a parent that reads it in its handler gets the
  // new state.
  if (type == BS_AUTOCHECKBOX) SetCheckState(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  if (type == BS_AUTORADIOBUTTON) {
    SetCheckState(BST_CHECKED);
    if (Window* parent = Window::FromHandle(Parent())) {
      // Uncheck the other automatic radio buttons of the group.
      const std::vector<HWND> siblings = ChildControls(*parent);
      std::size_t first = 0, end = siblings.size();
      for (std::size_t i = 0; i < siblings.size(); ++i) {
        const bool group = (ControlFromHandle(siblings[i])->GetStyle() & WS_GROUP) != 0;
        if (siblings[i] == self) {
          for (std::size_t j = i + 1; j < siblings.size(); ++j) {
            if ((ControlFromHandle(siblings[j])->GetStyle() & WS_GROUP) != 0) {
              end = j;
              break;
            }
          }
          break;
        }
        if (group) first = i;
      }
      for (std::size_t i = first; i < end; ++i) {
        auto* b = dynamic_cast<Button*>(ControlFromHandle(siblings[i]));
        // Goes straight to SetCheckState, so the buttons that lose their mark send no BN_CLICKED.
        // Radio buttons that are not automatic keep their check.
        if (b != nullptr && b != this && b->ButtonType() == BS_AUTORADIOBUTTON) b->SetCheckState(BST_UNCHECKED);
      }
    }
  }
  // The capture is given up before the parent hears of the click, so that a handler which opens a
  // window does not run with the mouse still captured. The test keeps a capture that another
  // window has taken.
  if (GetCapture() == self) ReleaseCapture();
  // Keep this last: the parent's handler runs inside the call and may change or destroy the
  // button.
  NotifyParent(BN_CLICKED);
}

void Button::OnLButtonDown(UINT, POINT) {
  if (ButtonType() == BS_GROUPBOX) return;
  SetFocus();
  SetCapture(Handle());
  tracking_ = true;
  // Comes after the capture and tracking_ are set, because it can send WM_DRAWITEM to the parent,
  // which then runs with the press fully in place.
  SetPushed(true);
}

void Button::OnLButtonUp(UINT, POINT pt) { EndTracking(PointInRect(GetClientRect(), pt)); }

void Button::OnLButtonDblClk(UINT flags, POINT pt) {
  const std::uint32_t type = ButtonType();
  // No tracking starts here, so the release that follows finds tracking_ false and sends no second
  // BN_CLICKED. For the other types the second press is an ordinary one, and fast clicking gives a
  // click for each press.
  if (type == BS_OWNERDRAW || type == BS_RADIOBUTTON) {
    NotifyParent(BN_DOUBLECLICKED);
    return;
  }
  OnLButtonDown(flags, pt);
}

void Button::OnMouseMove(UINT flags, POINT pt) {
  // Dragging off the button raises it and dragging back pushes it again, while the capture stays
  // in place for both.
  if ((flags & MK_LBUTTON) != 0 && GetCapture() == Handle()) SetPushed(PointInRect(GetClientRect(), pt));
}

void Button::OnCaptureChanged(HWND gaining) {
  // Returns for a capture the button itself gains and for a press that EndTracking has already
  // closed. What remains is a capture lost in the middle of a press, which raises the button
  // without a click.
  if (gaining == Handle() || !tracking_) return;
  tracking_ = false;
  SetPushed(false);
}

void Button::OnKeyDown(UINT vk, UINT, UINT) {
  // The test of tracking_ drops the repeated key messages of a held Space, and a Space pressed
  // while the mouse holds the button.
  if (vk != VK_SPACE || ButtonType() == BS_GROUPBOX || tracking_) return;
  SetCapture(Handle());
  tracking_ = true;
  SetPushed(true);
}

void Button::OnKeyUp(UINT vk, UINT, UINT) {
  // A key has no position, so its release counts as inside wherever the pointer is.
  if (vk == VK_SPACE) EndTracking(true);
}

void Button::OnEnable(bool) { Invalidate(false); }

void Button::OnSetFocus(HWND) {
  state_ |= BST_FOCUS;
  if (ButtonType() == BS_OWNERDRAW) {
    RequestDraw(ODA_FOCUS, nullptr);
  } else {
    Invalidate(false);
  }
}

void Button::OnKillFocus(HWND) {
  state_ &= ~BST_FOCUS;
  // tracking_ is still set here, so the loss of the capture reaches OnCaptureChanged as a
  // cancelled press and no click is sent.
  if (tracking_ && GetCapture() == Handle()) ReleaseCapture();
  if (ButtonType() == BS_OWNERDRAW) {
    RequestDraw(ODA_FOCUS, nullptr);
  } else {
    Invalidate(false);
  }
}

}  // namespace plat::ctl
