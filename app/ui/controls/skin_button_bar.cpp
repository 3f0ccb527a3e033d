// The tool-button bars: hover, press, release, painting and states.
#include "app/ui/controls/skin_button_bar.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

using namespace plat::literals;

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

// Strict comparisons: rectangles that only share an edge do not meet, so a button ending at x 20
// is not painted for an update starting at 20.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT ButtonRect(const tagSSKINTOOLBUTTON& b) { return RECT{b.x, b.y, b.x + b.width, b.y + b.height}; }

}  // namespace

CSkinButtonBar::CSkinButtonBar() = default;
CSkinButtonBar::~CSkinButtonBar() = default;

// Compares the addresses of the skin's records, in order, with those noted last time. The old
// pointers are compared but not followed, so it does not matter here whether their records still
// exist.
void CSkinButtonBar::SyncSkin() {
  const auto& list = GetAppSkin().toolButtons;
  bool same = list.size() == seen_.size();
  // With different sizes the loop does not start, so seen_ is not read past its end.
  for (std::size_t i = 0; same && i < list.size(); ++i) same = list[i].get() == seen_[i];
  if (same) return;
  seen_.clear();
  for (const auto& b : list) seen_.push_back(b.get());
  OnSkinChanged();
}

void CSkinButtonBar::OnSkinChanged() {
  // The old records' states are left alone: these pointers may no longer lead to live records.
  hover_ = nullptr;
  pressed_ = nullptr;
  pressedFlag_ = 0;
}

int CSkinButtonBar::ButtonCount() const { return static_cast<int>(GetAppSkin().toolButtons.size()); }

RECT CSkinButtonBar::PaintedRect(const tagSSKINTOOLBUTTON& b) const {
  // With x 100 and growthX_ 40, a fix flag of 1 paints the button at 140 and a flag of 0 leaves it
  // at 100.
  const int x = b.x + b.fixX * growthX_;
  const int y = b.y + b.fixY * growthY_;
  return RECT{x, y, x + b.width, y + b.height};
}

void CSkinButtonBar::InvalidateOwner(const RECT& rect) {
  if (plat::Window* w = plat::Window::FromHandle(owner_)) w->InvalidateRect(&rect, false);
}

tagSSKINTOOLBUTTON* CSkinButtonBar::FindButton(int x, int y) const {
  if (owner_ == 0) return nullptr;
  for (const auto& b : GetAppSkin().toolButtons) {
    // A button at x 10 with width 20 takes 10 to 30 inclusive. If the next one starts at 30, that
    // shared column goes to whichever comes first in the list.
    if (x >= b->x && x < b->x + b->width + 1 && y >= b->y && y < b->y + b->height + 1) return b.get();
  }
  return nullptr;
}

// Moves the hover from the old button to the one under the point. The new button's area comes back
// in *rect, which must not be null, while the old one is invalidated here.
int CSkinButtonBar::HoverTest(int x, int y, RECT* rect) {
  *rect = kEmpty;
  tagSSKINTOOLBUTTON* found = FindButton(x, y);
  if (found == hover_) return found != nullptr ? found->actionId : 0;  // nothing changes
  if (found != nullptr) {
    *rect = RECT{found->x, found->y, found->x + found->width + 1, found->y + found->height + 1};
    // Only a normal button lights up. A disabled or pressed one keeps its cell but still becomes
    // the hover button.
    if (found->state == 0) found->state = 1;
  }
  // A button that was set to pressed or disabled while hovered keeps that state when the pointer
  // leaves.
  if (hover_ != nullptr && hover_->state == 1) {
    hover_->state = 0;
    InvalidateOwner(ButtonRect(*hover_));
  }
  hover_ = found;
  // Taking the capture again lets the bar see the pointer leave the owner.
  if (plat::GetCapture() == owner_) plat::ReleaseCapture();
  // Off the buttons the capture stays released, and OnMove, which acts only while the owner holds
  // it, leaves the hover to the hit tests.
  if (found != nullptr && owner_ != 0) plat::SetCapture(owner_);
  return found != nullptr ? found->actionId : 0;
}

int CSkinButtonBar::HitTest(int x, int y, RECT* rect) {
  RECT ignored;
  RECT* out = rect != nullptr ? rect : &ignored;
  SyncSkin();
  HoverTest(x, y, out);
  // Looks for the button itself instead of using HoverTest's result, so a button whose action id
  // is 0 still counts as hit.
  return FindButton(x, y) != nullptr ? kHitButton : kHitElsewhere;
}

int CSkinButtonBar::OnMouseEvent(int kind, int x, int y, RECT* rect) {
  if (rect == nullptr) return 0;
  *rect = kEmpty;
  // Must come before the handlers, which follow hover_ and pressed_ without checking the skin
  // again.
  SyncSkin();
  switch (kind) {
    case kHoverTest: return HoverTest(x, y, rect);
    case kMouseMove: return OnMove(x, y, rect);
    case kButtonDown: return OnButtonDown(x, y, rect);
    case kButtonUp: return OnButtonUp(x, y, rect);
    default: return 0;
  }
}

int CSkinButtonBar::OnMove(int x, int y, RECT* rect) {
  // The hover is frozen while a button is held, so dragging across other buttons does not light
  // them.
  if (owner_ != 0 && plat::GetCapture() == owner_ && pressedFlag_ == 0) HoverTest(x, y, rect);
  return 0;
}

// The point is not used: the press goes to the button found by the last hover test, so one must
// have run before.
int CSkinButtonBar::OnButtonDown(int, int, RECT* rect) {
  if (owner_ == 0 || hover_ == nullptr) return 0;
  int action = 0;
  if (hover_->state != 3) {
    hover_->state = 2;
    *rect = PaintedRect(*hover_);
    action = hover_->actionId;
  }
  // A disabled button is remembered too, but its press returns 0 and its release gives no command
  // either.
  pressed_ = hover_;
  pressedFlag_ = 1;
  return action;
}

int CSkinButtonBar::OnButtonUp(int x, int y, RECT* rect) {
  if (owner_ == 0 || pressed_ == nullptr) {
    pressed_ = nullptr;
    pressedFlag_ = 0;
    return 0;
  }
  int action = 0;
  tagSSKINTOOLBUTTON* under = FindButton(x, y);
  // Checked again at release, because SetButtonState may have disabled the button while it was
  // held.
  if (pressed_->state != 3) {
    if (under == pressed_) {
      pressed_->state = 1;
      action = pressed_->actionId;
      *rect = PaintedRect(*pressed_);
    } else {
      // Released elsewhere: the button goes back to normal, no command.
      pressed_->state = 0;
      InvalidateOwner(PaintedRect(*pressed_));
    }
  }
  pressed_ = nullptr;
  pressedFlag_ = 0;
  return action;
}

void CSkinButtonBar::Paint(HDC dc, const RECT& update) {
  if (dc == nullptr) return;
  SyncSkin();
  std::unique_ptr<plat::draw::DC> memory = plat::draw::DC::CreateMemory(dc);
  if (memory == nullptr) return;
  for (const auto& b : GetAppSkin().toolButtons) {
    const RECT r = PaintedRect(*b);
    // Tested before loading, so buttons outside the update cost no file read.
    if (!Meets(r, update)) continue;
    // The strip is read at every paint and freed at once.
    const plat::draw::Bitmap strip = plat::draw::Bitmap::LoadBmp(b->image);
    if (!strip) continue;
    const plat::draw::Bitmap old = memory->SelectBitmap(strip);
    // The state picks the cell: width 24 and state 2 copy from x 48 of the strip.
    dc->BitBlt(r.left, r.top, b->width, b->height, *memory, b->width * b->state, 0, SRCCOPY);
    // The strip has to leave the memory DC before it is destroyed at the end of this pass.
    memory->SelectBitmap(old);
  }
}

int CSkinButtonBar::SetButtonState(int actionId, int state) {
  SyncSkin();
  for (const auto& b : GetAppSkin().toolButtons) {
    // Several buttons may share an action id, so the loop goes on after a match.
    if (b->actionId != actionId) continue;
    // If the pointer is still on the hovered button, HoverTest changes nothing and it stays lit.
    // Without a window or cursor position the point stays (-1, -1).
    if (state == 0 && b->state == 1) {
      // Still hovered? Ask the pointer.
      POINT p{-1, -1};
      plat::Window* w = plat::Window::FromHandle(owner_);
      if (w != nullptr && plat::GetCursorPos(&p)) p = w->ScreenToClient(p);
      RECT r = kEmpty;
      HoverTest(p.x, p.y, &r);
      // HoverTest has already invalidated the button that was left; this repaints one it newly
      // lit.
      if (r.right > r.left && r.bottom > r.top) InvalidateOwner(r);
      continue;
    }
    b->state = state;
    InvalidateOwner(PaintedRect(*b));
  }
  return ButtonCount();
}

void CSkinButtonBar::CalcWindowSize(int* width, int* height) {
  int right = 0, bottom = 0;
  for (const auto& b : GetAppSkin().toolButtons) {
    right = std::max(right, b->x + b->width);
    bottom = std::max(bottom, b->y + b->height);
  }
  // With a right-most edge of 140 and a frame of 4 the width is 140 + 8 + 5 = 153. The growth is
  // not included.
  if (width != nullptr) *width = right + 2 * plat::ctl::GetSystemMetrics(SM_CXSIZEFRAME) + 5;
  if (height != nullptr) {
    *height = bottom + plat::ctl::GetSystemMetrics(SM_CYSMCAPTION) + 2 * plat::ctl::GetSystemMetrics(SM_CYSIZEFRAME) + 5;
  }
}

int CSkinButtonBar::GetToolTipText(int, int, char* buffer) {
  if (buffer != nullptr) std::memset(buffer, 0, 129);
  return 0;
}

// ---------------------------------------------------------------------------

const char* ToolButtonTip(int actionId, const tagSSKINTOOLBUTTON& button) {
  static const struct {
    int id;
    const char* text;
  } kTips[] = {
      {11, "新規メモを登録します"_sj},
      {12, "最寄り駅検索をします"_sj},
      {14, "ホームポジションを表示します"_sj},
      {22, "天気予報を表示します"_sj},
      {23, "携帯電話で見られるURLをメールで送ります"_sj},
      {32, "自己位置の登録を開始します"_sj},
      {33, "位置情報交換を開始します"_sj},
      {36, "位置検索サービス（オプション）を開始します"_sj},
      {42, "Webサイトで見られるURLをメールで送ります"_sj},
      {43, "カーウィングスへファイルを送信します"_sj},
      {44, "インターナビへファイルを送信します"_sj},
      {45, "カーナビに位置をメールで送ります"_sj},
      {46, "タウンページデータベースTEL検索（オプション）を表示します"_sj},
  };
  // This text comes from the button's own record, so two buttons with id 37 can have different
  // tips.
  if (actionId == 37) return button.toolTip;
  for (const auto& t : kTips) {
    if (t.id == actionId) return t.text;
  }
  return nullptr;
}

CSkinButtonBarEx::CSkinButtonBarEx() = default;
CSkinButtonBarEx::~CSkinButtonBarEx() = default;

void CSkinButtonBarEx::OnSkinChanged() {
  CSkinButtonBar::OnSkinChanged();
  // The collection points at the same skin records as the hover and pressed buttons, so it has to
  // go with them.
  FreeCollected();
}

int CSkinButtonBarEx::GetToolTipText(int x, int y, char* buffer) {
  if (buffer == nullptr) return 0;
  std::memset(buffer, 0, 129);
  SyncSkin();
  // The hover test may be the first to see the pointer on a new button
  // (a mouse move comes without a hit test before it): what it lit is
  // repainted here.
  RECT r;
  const int action = HoverTest(x, y, &r);
  if (r.right > r.left && r.bottom > r.top) InvalidateOwner(r);
  const tagSSKINTOOLBUTTON* button = FindButton(x, y);
  if (button == nullptr) return 0;
  const char* text = ToolButtonTip(action, *button);
  if (text == nullptr || *text == '\0') return 0;
  // strncpy adds no NUL when it copies all 128 bytes; the cleared last byte then ends the text.
  std::strncpy(buffer, text, 128);
  return 1;
}

int CSkinButtonBarEx::OnButtonUp(int x, int y, RECT* rect) {
  genre[0] = subGenre[0] = '\0';
  // Kept here because the base class clears pressed_ before it returns.
  tagSSKINTOOLBUTTON* released = pressed_;
  const int action = CSkinButtonBar::OnButtonUp(x, y, rect);
  if (action != 0 && released != nullptr) {
    std::memcpy(genre, released->genre, sizeof genre);
    std::memcpy(subGenre, released->subGenre, sizeof subGenre);
    // All six bytes were copied, so the last is forced to NUL in case a code fills its field.
    genre[5] = subGenre[5] = '\0';
    tip = released->toolTip;
  }
  return action;
}

int CSkinButtonBarEx::CollectButtons(int actionId) {
  SyncSkin();
  FreeCollected();
  const auto& list = GetAppSkin().toolButtons;
  // One slot per tool button is enough for any number of matches. With 10 buttons and 3 matches,
  // slots 0 to 2 are filled and 3 to 9 stay null.
  collected_.assign(list.size(), nullptr);
  int n = 0;
  for (const auto& b : list) {
    if (b->actionId == actionId) collected_[static_cast<std::size_t>(n++)] = b.get();
  }
  return n;
}

int CSkinButtonBarEx::GetCollectedGenre(int index, char* genreOut, char* subGenreOut) {
  // A skin change empties the collection here, after which any index returns 0 until
  // CollectButtons runs again.
  SyncSkin();
  if (genreOut == nullptr || subGenreOut == nullptr || index < 0) return 0;
  if (index >= static_cast<int>(collected_.size())) return 0;
  const tagSSKINTOOLBUTTON* b = collected_[static_cast<std::size_t>(index)];
  if (b == nullptr) return 0;
  std::memcpy(genreOut, b->genre, 5);
  genreOut[5] = '\0';
  std::memcpy(subGenreOut, b->subGenre, 5);
  subGenreOut[5] = '\0';
  return 1;
}

void CSkinButtonBarEx::FreeCollected() {
  collected_.clear();
  // clear() alone would keep the vector's storage.
  collected_.shrink_to_fit();
}
