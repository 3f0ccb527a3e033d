// The up-down control: range, position kept in the buddy, arrows, keys.
#include "platform/controls/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Steps a number up or down from mouse presses on two half-height arrows, from a timer while the
// button is held, and from arrow keys typed into a companion window, the buddy. These inputs all
// end in Step, which takes the current number, moves it within the range, stores it, writes it
// back and tells the parent. With UDS_SETBUDDYINT the buddy's text takes precedence over pos_, so
// that an edit by the user counts at the next step. UDM_ messages set the buddy, range and
// position.
constexpr UINT_PTR kRepeatTimer = 1;
// A held arrow steps at once, again after 400 ms, then every 80 ms.
constexpr unsigned kFirstRepeatMs = 400, kRepeatMs = 80;

}  // namespace

// Up and Down typed into the buddy step the control (UDS_ARROWKEYS).
class UpDown::KeyFilter : public QObject {
 public:
  // The buddy's window and the editors inside it, where its keys arrive.
  KeyFilter(UpDown& owner, QWidget* buddy) : owner_(owner) {
    // With no widget nothing is watched, and the keys stay with whatever has them.
    if (buddy == nullptr) return;
    watched_.push_back(buddy);
    for (QWidget* inner : buddy->findChildren<QWidget*>()) watched_.push_back(inner);
    for (const QPointer<QWidget>& w : watched_) w->installEventFilter(this);
  }
  ~KeyFilter() override {
    // A QPointer turns null when its widget is destroyed, so a buddy that went first is skipped
    // here.
    for (const QPointer<QWidget>& w : watched_)
      if (w != nullptr) w->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    // While the control is disabled, the keys pass on to the buddy as usual.
    if (!owner_.IsEnabled()) return false;
    owner_.Step(key == Qt::Key_Up ? 1 : -1);
    // True consumes the key, so the editor does not act on it as well.
    return true;
  }

 private:
  UpDown& owner_;
  std::vector<QPointer<QWidget>> watched_;
};

UpDown::UpDown() = default;
UpDown::~UpDown() = default;

bool UpDown::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

void UpDown::OnDestroy() {
  // The filter refers to this control, so it is taken off the buddy's widgets before the window
  // goes.
  keys_.reset();
  buddy_ = 0;
  Control::OnDestroy();
}

// The range may be given reversed (min 100, max 0); std::clamp needs its bounds in order.
int UpDown::Clamp(int pos) const {
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  return std::clamp(pos, lo, hi);
}

// Falls back to pos_ when the text is empty or not wholly a number: "1,234" gives 1234, "12a"
// gives pos_. The result is not limited to the range; Step does that.
int UpDown::ReadBuddy() const {
  Window* buddy = Window::FromHandle(buddy_);
  if (buddy == nullptr || (GetStyle() & UDS_SETBUDDYINT) == 0) return pos_;
  std::string text;
  if (auto* c = dynamic_cast<Control*>(buddy)) text = c->GetWindowText();
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  if (text.empty()) return pos_;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return pos_;
  return static_cast<int>(std::clamp<long>(value, -2147483647L, 2147483647L));
}

void UpDown::WriteBuddy() {
  if ((GetStyle() & UDS_SETBUDDYINT) == 0) return;
  if (auto* c = dynamic_cast<Control*>(Window::FromHandle(buddy_))) c->SetWindowText(std::to_string(pos_));
}

void UpDown::AttachBuddy(HWND buddy) {
  keys_.reset();
  buddy_ = buddy;
  Window* w = Window::FromHandle(buddy);
  if (w == nullptr) return;
  // Both must have the same parent, as one set of client coordinates places the two windows.
  if ((GetStyle() & UDS_ALIGNRIGHT) != 0 && Parent() != 0 && w->Parent() == Parent()) {
    // Against the buddy's right edge, as tall as it; the buddy gives up the room.
    Window* parent = Window::FromHandle(Parent());
    const RECT screen = w->GetWindowRect();
    const POINT tl = parent->ScreenToClient(POINT{screen.left, screen.top});
    const POINT br = parent->ScreenToClient(POINT{screen.right, screen.bottom});
    const RECT mine = GetWindowRect();
    const int width = std::max<int>(1, mine.right - mine.left);
    // A buddy from x 10 to 110 and a control 16 wide give 94: the buddy keeps 10 to 94, the
    // control takes 94 to 110. The buddy stays at least one pixel wide.
    const int buddyRight = std::max<int>(tl.x + 1, br.x - width);
    w->Move(RECT{tl.x, tl.y, buddyRight, br.y});
    Move(RECT{buddyRight, tl.y, buddyRight + width, br.y});
  }
  if ((GetStyle() & UDS_ARROWKEYS) != 0) keys_ = std::make_unique<KeyFilter>(*this, WidgetOf(buddy));
}

void UpDown::Step(int direction) {
  pos_ = ReadBuddy();
  // Up moves towards max_, so with a reversed range it lowers the number.
  int next = pos_ + (min_ <= max_ ? direction : -direction);
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // In a range of 0 to 10, up from 10 gives 11, which wraps to 0 with UDS_WRAP and stays 10
  // without.
  if (next < lo || next > hi) next = (GetStyle() & UDS_WRAP) != 0 ? (next < lo ? hi : lo) : Clamp(next);
  pos_ = next;
  // The buddy is written before the parent is told, so a handler that reads either one finds the
  // new number. The message carries only the low 16 bits of the position; UDM_GETPOS32 gives it
  // whole.
  WriteBuddy();
  if (const HWND parent = GetParentWindow(); parent != 0) {
    plat::SendMessage(parent, WM_VSCROLL, MakeWParam(static_cast<int>(SB_THUMBPOSITION_UD), pos_ & 0xFFFF),
                      static_cast<LPARAM>(Handle()));
  }
}

RECT UpDown::UpperRect() const {
  const RECT c = GetClientRect();
  return RECT{0, 0, c.right, c.bottom / 2};
}

RECT UpDown::LowerRect() const {
  const RECT c = GetClientRect();
  // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
  return RECT{0, c.bottom / 2, c.right, c.bottom};
}

LRESULT UpDown::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UDM_SETBUDDY: {
      const HWND old = buddy_;
      AttachBuddy(static_cast<HWND>(wParam));
      return static_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return static_cast<LRESULT>(buddy_);
    case UDM_SETRANGE32:
      // The position is left as it is, even outside the new range, until the next step or
      // UDM_SETPOS32.
      min_ = static_cast<int>(wParam);
      max_ = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = min_;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = max_;
      return 0;
    case UDM_SETPOS32: {
      const int old = pos_;
      pos_ = Clamp(static_cast<int>(lParam));
      WriteBuddy();
      return old;
    }
    case UDM_GETPOS32: return ReadBuddy();
    default: break;
  }
  return Control::WindowProc(msg, wParam, lParam);
}

void UpDown::OnLButtonDown(UINT, POINT pt) {
  if (!IsEnabled()) return;
  const RECT upper = UpperRect();
  // Serves as both the step direction and the half drawn pressed; 0 means no press.
  pressed_ = pt.y < upper.bottom ? 1 : -1;
  SetCapture(Handle());
  Invalidate(false);
  Step(pressed_);
  SetTimer(kRepeatTimer, kFirstRepeatMs);
}

void UpDown::OnLButtonUp(UINT, POINT) {
  if (pressed_ == 0) return;
  pressed_ = 0;
  KillTimer(kRepeatTimer);
  // Another window may have taken the capture meanwhile, and it must keep it.
  if (GetCapture() == Handle()) ReleaseCapture();
  Invalidate(false);
}

void UpDown::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) return;
  if (pressed_ == 0 || !IsEnabled()) {
    KillTimer(kRepeatTimer);
    return;
  }
  Step(pressed_);
  // Replaces the longer first delay with the short one.
  SetTimer(kRepeatTimer, kRepeatMs);
}

void UpDown::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const bool enabled = IsEnabled();
  for (int half : {1, -1}) {
    const RECT r = half == 1 ? UpperRect() : LowerRect();
    dc.FillRect(r, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
    const bool down = pressed_ == half;
    DrawEdgeRing(dc, r, 0, GetSysColor(down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                 GetSysColor(down ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    // A small triangle in the middle, pointing up or down.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A half 16 wide and 10 high gives w 6 and h 3, so the upper triangle has its base from x 4 to
    // 12 at y 6 and its tip at (8, 3).
    const int w = std::max(1, std::min<int>((r.right - r.left - 4) / 2, (r.bottom - r.top) - 4));
    const int h = std::max(1, (w + 1) / 2);
    POINT tri[3];
    if (half == 1) {
      tri[0] = {cx - w / 2 - 1, cy + h / 2};
      tri[1] = {cx + w / 2 + 1, cy + h / 2};
      tri[2] = {cx, cy - h / 2 - 1};
    } else {
      tri[0] = {cx - w / 2 - 1, cy - h / 2};
      tri[1] = {cx + w / 2 + 1, cy - h / 2};
      tri[2] = {cx, cy + h / 2 + 1};
    }
    const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const draw::Brush brush = draw::Brush::Solid(ink);
    const draw::Pen pen = draw::Pen::Create(0, 1, ink);
    const draw::Brush oldBrush = dc.SelectBrush(brush);
    const draw::Pen oldPen = dc.SelectPen(pen);
    dc.Polygon(tri, 3);
    // The DC belongs to the caller, so its own pen and brush go back before the local ones end.
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
}

}  // namespace plat::ctl
