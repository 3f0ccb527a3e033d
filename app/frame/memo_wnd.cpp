// CMemoDlg: the memo pop-up's title bar, buttons and text.
#include "app/frame/memo_wnd.h"

#include <mutex>

#include "app/frame/map_view_buttons.h"
#include "platform/controls/input_method.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

// Registers the template for the whole process. The once flag lets every later pop-up reuse it
// instead of registering the same number again.
void RegisterMemoTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 110;
    t.cy = 60;
    plat::dlg::DialogItemTemplate edit;
    edit.className = "RichEdit";
    edit.id = kMemoEditId;
    // ES_WANTRETURN makes Enter start a new line in the memo instead of acting as the dialog's
    // default button.
    edit.style = WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN;
    // The edit fills the whole template at first; OnSize later moves it below the title bar.
    edit.cx = 110;
    edit.cy = 60;
    t.items.push_back(edit);
    plat::dlg::RegisterDialogTemplate(kMemoTemplate, std::move(t));
  });
}

// Left and top belong to the rectangle, right and bottom do not, so neighbouring buttons never
// both match. An empty rectangle contains no point, which is how LayOutButtons switches off the
// buttons a mode lacks.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The button pictures: a white frame with a mark on the black bar.
void DrawFrame(plat::draw::DC& dc, const RECT& r) {
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
}

// The text cut by whole characters so that it and "..." fit the width.
std::string FitWithEllipsis(const plat::draw::DC& dc, const std::string& text, int width) {
  if (dc.GetTextExtent(text).cx <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    std::size_t last = 0;
    // Walks from the start to find where the last character begins, because a trailing CP932 byte
    // cannot be told from a single-byte character when read backwards.
    for (std::size_t i = 0; i < cut.size(); i += plat::text::CharLength(cut, i)) last = i;
    cut.erase(last);
    if (dc.GetTextExtent(cut + "...").cx <= width) break;
  }
  // When not even one character fits, this is "..." alone, even if that is wider than the given
  // width.
  return cut + "...";
}

}  // namespace

CMemoDlg::CMemoDlg(HWND parent) : Dialog(kMemoTemplate, parent) {
  // Template and control binding must both be in place before Create, since OnInitDialog already
  // configures edit_.
  RegisterMemoTemplate();
  BindControl(kMemoEditId, &edit_);
  Create();
}

// Destroys the window while edit_ and the other members still exist.
CMemoDlg::~CMemoDlg() { Destroy(); }

bool CMemoDlg::OnInitDialog() {
  edit_.SetEventMask(ENM_CHANGE);
  edit_.SetBackgroundColor(kMemoBackground);
  edit_.LimitText(kTextLimit);
  close_ = confirm_ = cancel_ = size_ = kEmpty;
  ShowWindow(false);
  return false;
}

// Controls typing and dragging only; which buttons appear depends on editMode, which the owner
// sets separately.
void CMemoDlg::SetEditable(int editable) {
  editable_ = editable;
  edit_.SetReadOnly(editable == 0);
  if (editable != 0) plat::ctl::SetInputMethodOpen(edit_.Handle(), true);
}

void CMemoDlg::SetMemoText(const char* text) { edit_.SetWindowText(text != nullptr ? text : ""); }

void CMemoDlg::OnSize(UINT, int cx, int cy) {
  // Guards against a size message before the edit exists. The maximum keeps its bottom from rising
  // above its top: a client height of 12 gives an edit of height 0.
  if (edit_.Handle() != 0) edit_.MoveWindow(RECT{0, kBarHeight, cx, std::max(kBarHeight, cy)});
  LayOutButtons(cx);
}

void CMemoDlg::GetPopupSize(int out[2]) {
  const RECT client = GetClientRect();
  OnSize(0, client.right, client.bottom);
  out[0] = client.right;
  out[1] = client.bottom;
}

// Click areas measured from the right edge. At width 200 in edit mode, confirm spans 123 to 150,
// cancel 150 to 182 and size 183 to 197; read-only, size spans 165 to 181 and close 181 to 197.
void CMemoDlg::LayOutButtons(int w) {
  const int bottom = kBarHeight - 2;
  if (editMode != 0) {
    confirm_ = RECT{w - 77, 3, w - 50, bottom};
    cancel_ = RECT{w - 50, 3, w - 18, bottom};
    size_ = RECT{w - 17, 3, w - 3, bottom};
    close_ = kEmpty;
  } else {
    close_ = RECT{w - 19, 3, w - 3, bottom};
    size_ = RECT{w - 35, 3, w - 19, bottom};
    confirm_ = cancel_ = kEmpty;
  }
}

void CMemoDlg::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const int w = GetClientRect().right;
  // Repeated here because editMode is a public field and may have changed since the last resize.
  LayOutButtons(w);
  const plat::draw::Pen white = plat::draw::Pen::Create(PS_SOLID, 1, RGB(255, 255, 255));
  const plat::draw::Brush black = plat::draw::Brush::Solid(RGB(0, 0, 0));
  const plat::draw::Pen oldPen = dc.SelectPen(white);
  const plat::draw::Brush oldBrush = dc.SelectBrush(black);
  dc.Rectangle(0, 0, w, kBarHeight);

  // The buttons: confirm and cancel (59 x 14 together), size (14 x 14, its
  // mark grows when enlarged), close (14 x 14, a cross).
  const int sizeLeft = size_.left;
  DrawFrame(dc, RECT{sizeLeft, 3, sizeLeft + 14, 17});
  // The margin around the mark: 3 leaves an 8 x 8 square, 5 leaves 4 x 4.
  const int inner = enlarged_ != 0 ? 3 : 5;
  dc.Rectangle(sizeLeft + inner, 3 + inner, sizeLeft + 14 - inner, 17 - inner);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  plat::draw::FontSpec small;
  small.height = -10;
  small.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font smallFont = plat::draw::Font::Create(small);
  const plat::draw::Font oldFont = dc.SelectFont(smallFont);
  if (editMode != 0) {
    RECT ok{w - 77, 3, w - 49, 17}, cancel{w - 48, 3, w - 18, 17};
    DrawFrame(dc, ok);
    DrawFrame(dc, cancel);
    dc.DrawText("確定"_sjv, ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.DrawText("取消"_sjv, cancel, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    const int x = w - 19;
    DrawFrame(dc, RECT{x, 3, x + 14, 17});
    dc.MoveTo(x + 3, 6), dc.LineTo(x + 11, 14);
    dc.MoveTo(x + 10, 6), dc.LineTo(x + 2, 14);
  }

  // The caption in 10-point Gothic, with the memo icon on read-only pop-ups.
  plat::draw::FontSpec spec;
  spec.height = -13;
  spec.face = "ＭＳ ゴシック"_sj;
  dc.SelectFont(plat::draw::Font::Create(spec));
  // The caption ends 2 pixels before the leftmost button: at width 200, at 121 in edit mode and
  // 163 read-only.
  RECT text{2, 0, (editMode != 0 ? confirm_.left : size_.left) - 2, kBarHeight};
  std::string shown = caption;
  // With the marker the text starts at 19, clear of the icon, and an empty caption stays empty
  // instead of getting the placeholder.
  if (readOnlyMarker != 0) {
    const plat::draw::Brush yellow = plat::draw::Brush::Solid(RGB(255, 255, 150));
    dc.SelectBrush(yellow);
    dc.Rectangle(3, 3, 14, 14);
    dc.SelectBrush(black);
    text.left = 3 + 16;
  } else if (shown.empty()) {
    shown = "名称未設定"_sj;
  }
  dc.DrawText(FitWithEllipsis(dc, shown, text.right - text.left), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc.SelectFont(oldFont);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  // Raised once in the object's life; later paintings leave the window order alone.
  if (firstPaint_ != 0) {
    firstPaint_ = 0;
    BringToFront();
  }
}

LRESULT CMemoDlg::HitTest(POINT p) const {
  // Buttons are tested first because they lie inside the bar, which would otherwise count as
  // caption and start a drag.
  for (const RECT* r : {&close_, &confirm_, &cancel_, &size_}) {
    if (Inside(*r, p)) return HTCLIENT;
  }
  if (editable_ == 0 || readOnlyMarker != 0) return HTCLIENT;
  return p.y < kBarHeight ? HTCAPTION : HTCLIENT;
}

void CMemoDlg::OnLButtonDown(UINT, POINT p) {
  if (HitTest(p) != HTCAPTION) return;
  // Dragged by the title bar.
  const RECT window = WindowRect();
  const POINT screen = ClientToScreen(p);
  // Keeps the grabbed spot under the cursor: a window at (300, 200) grabbed at screen (340, 208)
  // stores (40, 8), so moving the cursor to (350, 220) puts the window at (310, 212).
  dragOffset_ = POINT{screen.x - window.left, screen.y - window.top};
  dragging_ = true;
  // Capture keeps the mouse messages coming when the cursor outruns the window.
  plat::SetCapture(Handle());
}

void CMemoDlg::OnMouseMove(UINT, POINT p) {
  if (!dragging_) return;
  const RECT window = WindowRect();
  // Screen coordinates are needed because client coordinates shift with the window being moved.
  const POINT screen = ClientToScreen(p);
  const int left = screen.x - dragOffset_.x, top = screen.y - dragOffset_.y;
  MoveWindow(RECT{left, top, left + (window.right - window.left), top + (window.bottom - window.top)});
}

void CMemoDlg::OnLButtonUp(UINT, POINT p) {
  // A release that ends a drag never presses a button.
  if (dragging_) {
    dragging_ = false;
    plat::ReleaseCapture();
    return;
  }
  // Without an owner, confirm and cancel do nothing.
  if (editMode != 0 && ownerView != nullptr && Inside(confirm_, p)) {
    EndEditing(true);
  } else if (editMode != 0 && ownerView != nullptr && Inside(cancel_, p)) {
    EndEditing(false);
  } else if (Inside(close_, p)) {
    ShowWindow(false);
  } else if (Inside(size_, p)) {
    ToggleSize();
  }
}

void CMemoDlg::ToggleSize() {
  const RECT r = WindowRect();
  const int grow = enlarged_ != 0 ? -1 : 1;
  // The top left corner stays put, and two toggles restore the size: 200 x 120 becomes 250 x 150
  // and then 200 x 120 again.
  MoveWindow(RECT{r.left, r.top, r.right + grow * kGrowWidth, r.bottom + grow * kGrowHeight});
  enlarged_ = enlarged_ != 0 ? 0 : 1;
  // Comes after the flag changes, since OnPaint picks the size mark from it.
  Invalidate();
}

// Confirm saves the memo, cancel ends the favourite modes; either way the
// window ends and its owner deletes it.
void CMemoDlg::EndEditing(bool confirmed) {
  CMemoOwner* owner = ownerView;
  if (confirmed) {
    // Must precede Destroy, while the edit still holds the text.
    owner->SaveMemo(1);
  } else {
    owner->EndFavoriteModes(true);
    if (owner->TakeFavouritesReopen()) owner->RunToolButton(kFavouritesButton, 5);
  }
  owner->EnableToolButton(kMemoButton, 1);
  Destroy();
  // Last, because the owner disposes of this object; no member may be used afterwards.
  owner->MemoClosed(this);
}

void CMemoDlg::OnEscape() {
  if (editMode != 0 && ownerView != nullptr) {
    CMemoOwner* owner = ownerView;
    owner->EndFavoriteModes(true);
    if (owner->TakeFavouritesReopen()) owner->RunToolButton(kFavouritesButton, 5);
    // The writing has ended: the memo button is released, as by cancel.
    owner->EnableToolButton(kMemoButton, 1);
    Destroy();
    owner->MemoClosed(this);
    return;
  }
  // In edit mode without an owner, Escape has no effect.
  if (editMode == 0) ShowWindow(false);
}

bool CMemoDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The text takes every key; Escape belongs to the window.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    OnEscape();
    // Returning at once keeps the base class from handling the same Escape through OnCancel, and
    // touches nothing after the window may have been destroyed.
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

LRESULT CMemoDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCHITTEST) {
    // The message carries screen coordinates, while HitTest and the button rectangles use client
    // ones.
    const POINT p = ScreenToClient(POINT{GetXLParam(lParam), GetYLParam(lParam)});
    return HitTest(p);
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}
