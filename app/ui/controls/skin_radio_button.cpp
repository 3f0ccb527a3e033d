// CSkinRadioButton: check state, partners and drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace {

// A chord of the ellipse inside (l, t, r, b): the arc counter-clockwise from
// the radial through (x1, y1) to the one through (x2, y2), closed by a line,
// filled with the DC's brush and edged with its pen.
void Chord(plat::draw::DC& dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
  const double rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
  const double pi = std::acos(-1.0);
  const double a1 = std::atan2(-(y1 - cy), x1 - cx);
  double a2 = std::atan2(-(y2 - cy), x2 - cx);
  while (a2 <= a1) a2 += 2 * pi;
  std::vector<POINT> points;
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    const double a = a1 + (a2 - a1) * i / steps;
    points.push_back(POINT{static_cast<int>(std::lround(cx + rx * std::cos(a))),
                           static_cast<int>(std::lround(cy - ry * std::sin(a)))});
  }
  dc.Polygon(points.data(), static_cast<int>(points.size()));
}

}  // namespace

void CSkinRadioButton::SetCheckState(int state) {
  if (state == checkState_) return;
  checkState_ = state;
  const HWND parent = GetParentWindow();
  if (state == 1 && parent != 0) plat::PostMessage(parent, VornNetForPC_SelChangeCheckBtn, 0, 0);
  UpdateTabStops();
  Invalidate(true);
}

int CSkinRadioButton::SetPartner(int index, CSkinRadioButton* partner) {
  if (index < 0 || index > 9) return 0;
  partners_[index] = partner;
  UpdateTabStops();
  return 1;
}

void CSkinRadioButton::PreSubclassWindow() {
  plat::ctl::Button::PreSubclassWindow();
  UpdateTabStops();
}

void CSkinRadioButton::UpdateTabStops() {
  std::vector<CSkinRadioButton*> group{this};
  for (CSkinRadioButton* partner : partners_)
    if (partner != nullptr && std::find(group.begin(), group.end(), partner) == group.end()) group.push_back(partner);
  const bool anyChecked =
      std::any_of(group.begin(), group.end(), [](const CSkinRadioButton* b) { return b->checkState_ == 1; });
  for (CSkinRadioButton* b : group) {
    if (b->Handle() == 0) continue;
    const bool stop = b->checkState_ == 1 || !anyChecked;
    b->ModifyStyle(stop ? 0 : WS_TABSTOP, stop ? WS_TABSTOP : 0);
  }
}

CSkinRadioButton* CSkinRadioButton::NextInGroup(bool previous) {
  const plat::Window* parent = plat::Window::FromHandle(GetParentWindow());
  if (parent == nullptr) return nullptr;
  // The group in the order the parent holds its children.
  std::vector<CSkinRadioButton*> order;
  for (const HWND h : plat::ctl::ChildControls(*parent)) {
    auto* b = dynamic_cast<CSkinRadioButton*>(plat::ctl::ControlFromHandle(h));
    if (b == nullptr) continue;
    if (b == this || std::find(std::begin(partners_), std::end(partners_), b) != std::end(partners_)) order.push_back(b);
  }
  const auto at = std::find(order.begin(), order.end(), this);
  if (at == order.end()) return nullptr;
  const int n = static_cast<int>(order.size());
  const int self = static_cast<int>(at - order.begin());
  for (int step = 1; step < n; ++step) {
    CSkinRadioButton* b = order[static_cast<std::size_t>(((self + (previous ? -step : step)) % n + n) % n)];
    if (b->IsVisible() && b->IsEnabled()) return b;
  }
  return nullptr;
}

bool CSkinRadioButton::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.hwnd == Handle()) {
    switch (msg.wParam) {
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        // The next option of the group takes the keys and is chosen, as a click chooses it.
        CSkinRadioButton* next = NextInGroup(msg.wParam == VK_LEFT || msg.wParam == VK_UP);
        if (next != nullptr) {
          next->SetFocus();
          next->SendMessage(BM_CLICK, 0, 0);
        }
        return true;
      }
      default: break;
    }
  }
  return plat::ctl::Button::PreTranslateMessage(msg);
}

void CSkinRadioButton::CheckInGroup() {
  SetCheckState(1);
  for (CSkinRadioButton* partner : partners_) {
    if (partner != nullptr) partner->SetCheckState(0);
  }
}

void CSkinRadioButton::FitTemplateRow() {
  constexpr int kHeight = 20;
  const plat::Window* parent = plat::Window::FromHandle(GetParentWindow());
  if (parent == nullptr) return;
  const RECT on = WindowRect();
  const POINT at = parent->ScreenToClient(POINT{on.left, on.top});
  // Centred on the row the template gave it.
  const int top = at.y + (on.bottom - on.top - kHeight) / 2;
  MoveWindow(RECT{at.x, top, at.x + (on.right - on.left), top + kHeight});
}

LRESULT CSkinRadioButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BM_SETCHECK) {
    SetCheckState(static_cast<int>(wParam));
    return 0;
  }
  if (msg == BM_GETCHECK) return checkState_;
  // A radio button to the dialog: Enter is the dialog's default button's.
  if (msg == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return plat::ctl::Button::WindowProc(msg, wParam, lParam);
}

void CSkinRadioButton::OnLButtonUp(UINT flags, POINT pt) {
  CheckInGroup();
  plat::ctl::Button::OnLButtonUp(flags, pt);
}

void CSkinRadioButton::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  // Space pressed on the button and let go checks it, then the button reports the click.
  if (vk == VK_SPACE && (GetState() & BST_PUSHED) != 0) CheckInGroup();
  plat::ctl::Button::OnKeyUp(vk, repeat, flags);
}

void CSkinRadioButton::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.hDC == nullptr) return;
  plat::draw::DC& dc = *dis.hDC;
  const CSkinData& skin = GetAppSkin();
  const RECT item = dis.rcItem;
  const int b = item.bottom;
  COLORREF background = colorScheme == 4 ? RGB(128, 128, 128) : skin.dialogBG;
  COLORREF text = skin.textDefault;
  if (colorScheme >= 1 && colorScheme <= 3) {
    tagSSKINTPIMAGE* entry = nullptr;
    if (skin.GetDodeZezeImage(colorScheme - 1, &entry) == 0) {
      background = entry->bgColor;
      text = entry->textColor;
    }
  }
  dc.FillRect(item, plat::draw::Brush::Solid(background));

  // The sunken round mark: dark shadow and light outside, shadow and highlight inside.
  using plat::draw::Pen;
  dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonDkShadow));
  Chord(dc, 4, 4, b - 4, b - 4, b - 4, 4, 4, b - 4);
  dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonLight));
  Chord(dc, 4, 4, b - 4, b - 4, 4, b - 4, b - 4, 4);
  dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonShadow));
  Chord(dc, 5, 5, b - 5, b - 5, b - 5, 5, 5, b - 5);
  dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonHilight));
  Chord(dc, 5, 5, b - 5, b - 5, 5, b - 5, b - 5, 5);

  const bool enabled = IsEnabled();
  const COLORREF well = enabled ? RGB(255, 255, 255) : plat::ctl::GetSysColor(COLOR_BTNFACE);
  dc.SelectPen(Pen::Create(PS_SOLID, 1, well));
  dc.SelectBrush(plat::draw::Brush::Solid(well));
  dc.Ellipse(6, 6, b - 6, b - 6);
  if (checkState_ == 1) {
    const COLORREF dot = enabled ? RGB(0, 0, 0) : plat::ctl::GetSysColor(COLOR_BTNSHADOW);
    dc.SelectPen(Pen::Create(PS_SOLID, 1, dot));
    dc.SelectBrush(plat::draw::Brush::Solid(dot));
    // Two pixels inside the well; a well too small for that (the 16- and
    // 17-pixel buttons of the search pages) gets a dot one pixel inside it,
    // so the chosen option always shows.
    const int inset = b - 12 >= 6 ? 8 : 7;
    dc.Ellipse(inset, inset, b - inset, b - inset);
  }

  dc.SelectFont(SkinControlFont(kSkinLabelHeight));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  const std::string label = GetWindowText();
  RECT labelRect{b + 3, 0, item.right, b};
  dc.DrawText(label, labelRect, DT_SINGLELINE | DT_VCENTER);
  if (!enabled) {
    dc.SetTextColor(skin.textDisabled);
    RECT shifted{b + 4, 1, item.right + 1, b + 1};
    dc.DrawText(label, shifted, DT_SINGLELINE | DT_VCENTER);
  }
  if ((dis.itemState & ODS_FOCUS) != 0) {
    // The focus mark: a dotted frame round the label, every other pixel in the text colour.
    const int width = dc.GetTextExtent(label).cx;
    const RECT f{b + 1, 1, std::min<int>(item.right, b + 3 + width + 2), b - 1};
    for (int x = f.left; x < f.right; x += 2) {
      dc.SetPixel(x, f.top, text);
      dc.SetPixel(x, f.bottom - 1, text);
    }
    for (int y = f.top; y < f.bottom; y += 2) {
      dc.SetPixel(f.left, y, text);
      dc.SetPixel(f.right - 1, y, text);
    }
  }
}
