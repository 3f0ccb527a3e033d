// The ticker: rendering, timers, painting and the close button.
#include "app/ui/controls/telop_wnd.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/dialog/resources.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_dc.h"

using namespace plat::literals;

// Blanking keeps the length, so the byte offsets fit the original text too: "A#02B" gives index 1
// and picture 2 and becomes "A   B". At the limit the loop ends and later markers stay as text.
std::vector<TelopMarker> ScanTelopMarkers(std::string& text) {
  std::vector<TelopMarker> markers;
  std::size_t i = 0;
  // '#', '0' and the digits are below every CP932 trail byte, so a byte
  // match is a character match.
  while (markers.size() < static_cast<std::size_t>(CTelopWnd::kMaxMarkers) && i + 2 < text.size()) {
    const char digit = text[i + 2];
    if (text[i] == '#' && text[i + 1] == '0' && digit >= '1' && digit <= '5') {
      markers.push_back(TelopMarker{static_cast<int>(i), digit - '0'});
      text[i] = text[i + 1] = text[i + 2] = ' ';
      i += 3;  // the next marker may follow at once
    } else {
      ++i;
    }
  }
  return markers;
}

// INT_MAX puts the text beyond the right edge, where OnPaint copies nothing, until a place is set.
CTelopWnd::CTelopWnd() : position_(INT_MAX), textColor_(RGB(0, 255, 0)) {}

CTelopWnd::~CTelopWnd() { Destroy(); }

bool CTelopWnd::Create(HWND parent, const RECT& rect, int id) { return Create(parent, rect, id, "TelopWindow"); }

bool CTelopWnd::Create(HWND parent, const RECT& rect, int id, std::string_view windowName) {
  return CreateEx(0, windowName, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CTelopWnd::OnCreate(const plat::CreateStruct& cs) {
  if (Control::OnCreate(cs) == -1) return -1;
  // Made for every style, as the style can change later; Start shows or hides it and OnSize moves
  // it to the right corner.
  close_.CreateEx(0, "×"_sj, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, kCloseWidth, kCloseWidth}, Handle(),
                  kCloseId);
  return 0;
}

void CTelopWnd::OnDestroy() {
  StopAnimation();
  textBitmap_ = plat::draw::Bitmap();
  offscreen_.reset();
}

void CTelopWnd::SetTelopKind(int kind) {
  switch (kind) {
    case 1: style_ = kTelopSlowPace | kTelopPauseMode | kTelopScrollOnOverflow | kTelopStartAtMargin; break;
    case 2: style_ = kTelopSlowPace | kTelopPauseMode | kTelopScrollOnOverflow | kTelopStartAtMargin | kTelopCloseButton; break;
    case 3: style_ = kTelopEntry | kTelopFastPace | kTelopAlwaysScroll | kTelopNoFirstWait | kTelopCloseButton; break;
    default: style_ = static_cast<std::uint32_t>(kind); break;
  }
}

void CTelopWnd::SetText(const char* text) {
  if (text == nullptr) {
    text_.clear();
    return;
  }
  text_ = text;
  // CR and LF also lie below the CP932 trail bytes, so no double-byte character is hit.
  std::replace(text_.begin(), text_.end(), '\r', ' ');
  std::replace(text_.begin(), text_.end(), '\n', ' ');
  position_ = INT_MAX;
  RenderText();
}

// Needs the window: a text set before Create is stored but not rendered, and Start does not render
// it either.
void CTelopWnd::RenderText() {
  if (text_.empty()) return;
  plat::WindowDC window(Handle());
  if (!window) return;
  // Only the copy loses its markers; text_ keeps them, so OnPaint measures the same width as is
  // measured here.
  std::string working = text_;

  offscreen_ = plat::draw::DC::CreateMemory(window.get());
  if (offscreen_ == nullptr) return;
  offscreen_->SetBkMode(TRANSPARENT);
  offscreen_->SetTextColor(textColor_);

  const plat::draw::Size size = offscreen_->GetTextExtent(text_);
  // Compatible with the window's DC, because a new memory DC would give a monochrome bitmap.
  textBitmap_ = plat::draw::Bitmap::CreateCompatible(*window.get(), size.cx, size.cy);
  if (!textBitmap_) return;
  offscreen_->SelectBitmap(textBitmap_);

  const plat::draw::Bitmap marks = plat::dlg::LoadResourceBitmap(kMarksBitmap);
  markers_ = ScanTelopMarkers(working);

  RECT r{0, 0, size.cx, size.cy};
  offscreen_->DrawText(working, r, DT_CALCRECT | DT_SINGLELINE);
  offscreen_->DrawText(working, r, DT_SINGLELINE);

  if (marks && !markers_.empty()) {
    std::unique_ptr<plat::draw::DC> source = plat::draw::DC::CreateMemory(window.get());
    if (source != nullptr) {
      source->SelectBitmap(marks);
      const long long length = static_cast<long long>(text_.size());
      for (std::size_t k = 0; k < markers_.size(); ++k) {
        // At 20 bytes and 120 pixels, the second marker (k = 1) at byte 10 goes to (10 - 1 + 1) *
        // 120 / 20 = 60.
        const TelopMarker& m = markers_[k];
        // Where the marker's characters stand, by the text's average width.
        const long long x = (m.index - static_cast<long long>(k) + 1) * size.cx / length;
        offscreen_->BitBlt(static_cast<int>(x), 0, 16, 16, *source, (m.picture - 1) * 16, 0, SRCCOPY);
      }
    }
  }
}

void CTelopWnd::Pace(int* step, unsigned* periodMs) const {
  // Fast wins when both bits are set. Slow has the longer step but covers about 43 pixels a second
  // against 67.
  const bool slow = (style_ & kTelopSlowPace) != 0 && (style_ & kTelopFastPace) == 0;
  *step = slow ? 3 : 2;
  *periodMs = slow ? 70 : 30;
}

void CTelopWnd::RunTimer(UINT id, unsigned periodMs) {
  SetTimer(id, periodMs);
  timer_ = id;
}

void CTelopWnd::Start() {
  {
    plat::WindowDC window(Handle());
    textWidth_ = window ? window->GetTextExtent(text_).cx : 0;
  }
  const bool closable = (style_ & kTelopCloseButton) != 0;
  if (close_.Handle() != 0) {
    close_.Enable(closable);
    close_.Show(closable);
  }
  if ((style_ & kTelopStartAtMargin) != 0) {
    position_ = kMargin;
  } else {
    // 1001 is already past the limit of 1000 in OnTimer, so the first tick moves the text at once.
    if ((style_ & kTelopNoFirstWait) != 0) pauseCounter_ = kNotPausing;
    position_ = ClientWidth() - Room();
  }
  if ((style_ & kTelopPauseMode) != 0 && (style_ & kTelopNoFirstWait) != 0) pauseArmed_ = 1;
  if ((style_ & kTelopEntry) != 0) {
    // About 33 ticks of 15 ms cross the window in half a second; at 660 pixels the step is 20.
    // StartScroll later puts the normal step back.
    step_ = ClientWidth() / 33;
    RunTimer(kTimerEntry, 15);
  } else {
    StartScroll();
  }
  Invalidate(false);
}

void CTelopWnd::StartScroll() {
  unsigned period = 30;
  Pace(&step_, &period);
  UINT id = 0;
  // Always beats never, and never beats overflow; with none of the three bits the text scrolls.
  if ((style_ & kTelopAlwaysScroll) != 0) {
    id = kTimerScroll;
  } else if ((style_ & kTelopNeverScroll) != 0) {
    id = 0;
  } else if ((style_ & kTelopScrollOnOverflow) != 0) {
    // A 300 pixel window with the button leaves 300 - 20 - 15 = 265; a text up to that width gets
    // no timer and stands still.
    if (textWidth_ > ClientWidth() - Room() - kMargin) id = kTimerOverflow;
  } else {
    id = kTimerScroll;
  }
  if (id != 0) RunTimer(id, period);
}

void CTelopWnd::StopAnimation() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = 0;
  if (Handle() != 0) Invalidate(true);
}

void CTelopWnd::ClearText() {
  StopAnimation();
  // At INT_MAX the old bitmap is no longer copied, and the erase StopAnimation asked for leaves
  // black.
  position_ = INT_MAX;
  text_.clear();
}

void CTelopWnd::OnTimer(UINT_PTR) {
  if (position_ <= kMargin && (style_ & kTelopEntry) != 0) {
    // The entry has arrived: a short rest, then the normal movement.
    StopAnimation();
    // Cleared so that the rest comes once; another entry needs the bit set again before Start.
    style_ &= ~kTelopEntry;
    plat::Sleep(500);
    StartScroll();
  }
  if ((style_ & kTelopFastPace) != 0) {
    pauseCounter_ += 30;
  } else if ((style_ & kTelopSlowPace) != 0) {
    pauseCounter_ += 70;
  }
  const bool pauseMode = (style_ & kTelopPauseMode) != 0;
  // From 0 the slow pace passes 1000 at the 15th tick (1050) and the fast one at the 34th (1020),
  // about a second each. Without pause mode every tick moves the text.
  if (pauseCounter_ > 1000 || !pauseMode) {
    pauseCounter_ = kNotPausing;
    position_ -= step_;
    // A step may overshoot, so the text is set exactly on the margin; clearing pauseArmed_ lets it
    // move on past the margin after the wait.
    if (position_ <= kMargin && pauseMode && pauseArmed_ == 1) {
      pauseCounter_ = 0;
      position_ = kMargin;
      pauseArmed_ = 0;
    }
    // With a width of 200 and a step of 3 the text starts over from the right once it is below
    // -203, its pause armed again.
    if (position_ < -(step_ + textWidth_)) {
      pauseArmed_ = 1;
      position_ = ClientWidth() - Room();
    }
    const RECT r{0, 0, ClientWidth() - Room(), GetClientRect().bottom};
    InvalidateRect(&r, false);
  }
}

void CTelopWnd::OnSize(UINT, int cx, int cy) {
  if (cx == 0 && cy == 0) return;
  if (close_.Handle() != 0) close_.MoveWindow(RECT{cx - kCloseWidth, 0, cx, kCloseWidth}, true);
  if ((style_ & kTelopScrollOnOverflow) == 0) return;
  // The same bound as in StartScroll, with the width Start measured; a scroll already running
  // keeps its place while the text still overflows.
  if (textWidth_ > cx - Room() - kMargin) {
    if (timer_ != kTimerOverflow) {
      position_ = kMargin;
      unsigned period = 30;
      Pace(&step_, &period);
      RunTimer(kTimerOverflow, period);
    }
  } else if (timer_ == kTimerOverflow) {
    StopAnimation();
    position_ = kMargin;
  }
}

void CTelopWnd::OnPaint(plat::PaintContext& pc) {
  if (!textBitmap_ || offscreen_ == nullptr) return;  // nothing rendered yet
  const RECT client = GetClientRect();
  const int width = client.right;
  // The close button's corner is left alone.
  const plat::draw::Region area = plat::draw::Region::Combine(
      plat::draw::Region::Rect(0, 0, width, client.bottom),
      plat::draw::Region::Rect(width - Room(), 0, width, kCloseHeight), RGN_DIFF);
  pc.dc->SelectClipRgn(area);
  // Selecting a region replaces the clip, so the rectangle to paint has to be cut in again.
  pc.dc->IntersectClipRect(pc.rcPaint.left, pc.rcPaint.top, pc.rcPaint.right, pc.rcPaint.bottom);
  const long long w = offscreen_->GetTextExtent(text_).cx;
  const long long right = std::min<long long>(static_cast<long long>(position_) + w, width);
  const long long left = std::max(position_, 0);
  if (right > left) {
    // At position -30, a 200 pixel text in a 150 pixel window has 150 pixels copied from source
    // column 30.
    const int sourceX = static_cast<int>(std::max<long long>(-static_cast<long long>(position_), 0));
    pc.dc->BitBlt(static_cast<int>(left), 0, static_cast<int>(right - left), client.bottom, *offscreen_, sourceX, 0,
                  SRCCOPY);
  }
  // After a step to the left the text's old end lies here; the timer invalidates without erasing,
  // so without this fill it would stay as a trail.
  if (right < width) {
    const int from = static_cast<int>(std::max<long long>(right, 0));
    pc.dc->FillRect(RECT{from, 0, width, client.bottom}, plat::draw::Brush::Solid(RGB(0, 0, 0)));
  }
  pc.dc->SelectClipRgn(plat::draw::Region());
}

LRESULT CTelopWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      plat::WindowDC dc(Handle());
      if (dc) {
        const RECT client = GetClientRect();
        dc->FillRect(RECT{0, 0, client.right - Room(), client.bottom}, plat::draw::Brush::Solid(RGB(0, 0, 0)));
      }
      return 1;
    }
    case WM_COMMAND:
      if (LoWord(wParam) == kCloseId && HiWord(wParam) == BN_CLICKED) {
        if (onClose_) onClose_();
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      LRESULT result = 0;
      // An owner-drawn button's drawing request comes to its parent; it is handed back so that the
      // button paints itself.
      if (plat::ctl::ReflectMessage(*this, msg, wParam, lParam, &result)) return result;
      break;
    }
    default: break;
  }
  return Control::WindowProc(msg, wParam, lParam);
}
