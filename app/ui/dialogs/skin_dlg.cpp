// CSkinDlg: own frame, caption line, colour schemes, page frames.
#include "app/ui/dialogs/skin_dlg.h"

#include "app/ui/skin/skin_access.h"
#include "platform/dialog/resources.h"
#include "platform/window/window_dc.h"

namespace {

void HLine(plat::draw::DC& dc, int x1, int x2, int y, COLORREF color) {  // x1..x2 inclusive
  // FillRect leaves out the right and bottom edges, hence the + 1: x1 = 2 and x2 = 5 fill four
  // pixels. A reversed range draws nothing, which covers windows too small for their lines.
  if (x2 >= x1) dc.FillRect(RECT{x1, y, x2 + 1, y + 1}, plat::draw::Brush::Solid(color));
}

void VLine(plat::draw::DC& dc, int x, int y1, int y2, COLORREF color) {  // y1..y2 inclusive
  if (y2 >= y1) dc.FillRect(RECT{x, y1, x + 1, y2 + 1}, plat::draw::Brush::Solid(color));
}

// The outline of (left, top)-(right, bottom), corners inclusive.
void Outline(plat::draw::DC& dc, int left, int top, int right, int bottom, COLORREF color) {
  HLine(dc, left, right, top, color);
  HLine(dc, left, right, bottom, color);
  VLine(dc, left, top, bottom, color);
  VLine(dc, right, top, bottom, color);
}

}  // namespace

CSkinDlg::CSkinDlg(unsigned templateId, HWND parent) : plat::dlg::Dialog(templateId, parent) {}

CSkinDlg::~CSkinDlg() { Destroy(); }

// Only stores the values. PreSubclassWindow and OnCreate apply them while the window is being
// made, so a later call does not change the caption of an existing window.
int CSkinDlg::SetSkinStyle(COLORREF, const char* caption, HICON icon, int ownFrame, const char*) {
  caption_ = caption != nullptr ? caption : "";
  icon_ = icon;
  ownFrame_ = ownFrame;
  return 1;
}

void CSkinDlg::PreSubclassWindow() {
  // The value 1 alone stands for an own frame, here and in WindowProc; any other value leaves the
  // style as it is.
  if (ownFrame_ == 1) ModifyStyle(WS_CAPTION, 0);
}

int CSkinDlg::OnCreate(const plat::CreateStruct& cs) {
  const int r = plat::dlg::Dialog::OnCreate(cs);
  // A nonzero result means that creation failed, so it is passed on before anything is set on the
  // window.
  if (r != 0) return r;
  if (icon_ != 0) SetIcon(icon_, true);
  SetWindowText(caption_);
  SetIcon(plat::dlg::LoadResourceIcon(kProgramIconId), true);
  return 0;
}

bool CSkinDlg::DestroyWindow() {
  brush_ = plat::draw::Brush();
  Destroy();
  return true;
}

void CSkinDlg::SchemeColors(COLORREF* background, COLORREF* text) const {
  CSkinData& skin = GetAppSkin();
  // Schemes 1 to 3 read the skin's entries 0 to 2. Any other value, or an entry the skin cannot
  // supply, falls through to the dialog colours, so both outputs are always set.
  if (colorScheme >= 1 && colorScheme <= 3) {
    tagSSKINTPIMAGE* entry = nullptr;
    if (skin.GetDodeZezeImage(colorScheme - 1, &entry) == 0) {
      *background = entry->bgColor;
      *text = entry->textColor;
      return;
    }
  }
  *background = skin.dialogBG;
  *text = skin.textDefault;
}

HBRUSH CSkinDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // Only the dialog's own background is answered here; requests for its controls keep the base's
  // answer.
  if (ctlColor != CTLCOLOR_DLG) return plat::dlg::Dialog::OnCtlColor(dc, control, ctlColor);
  COLORREF background = 0, text = 0;
  SchemeColors(&background, &text);
  return AnswerColors(dc, background, text, brush_);
}

HBRUSH CSkinDlg::AnswerColors(HDC dc, COLORREF background, COLORREF text, plat::draw::Brush& brush) {
  if (dc != nullptr) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
  }
  // The handle returned is the address of the caller's brush, so one handed out earlier for the
  // same brush now paints in the new colour.
  brush = plat::draw::Brush::Solid(background);
  return &brush;
}

void CSkinDlg::DrawOwnFrame() {
  auto wdc = GetWindowDC();
  if (!wdc || !*wdc) return;
  plat::draw::DC& dc = *wdc->get();
  const RECT window = WindowRect();
  const RECT client = GetClientRect();
  const int w = RectWidth(window), h = RectHeight(window);
  frameCx_ = w - RectWidth(client);
  frameCy_ = h - RectHeight(client);
  const CSkinData& skin = GetAppSkin();
  const bool sizable = (GetStyle() & WS_THICKFRAME) != 0;
  // The width difference holds two borders, the height difference two borders and the caption.
  // With borders equally thick on all sides the rest is the caption: 25 - 6 = 19.
  const int captionHeight = frameCy_ - frameCx_;
  Outline(dc, 0, 0, w - 1, h - 1, skin.dialogBG);
  if (sizable) Outline(dc, 3, 3, w - 4, h - 4, skin.dialogBG);
  Outline(dc, 2, 2, w - 3, h - 3, skin.dialogBG);
  HLine(dc, 2, w - 3, captionHeight + 3, skin.dialogBG);
  HLine(dc, 1, w - 2, 1, skin.dialogHilight);
  VLine(dc, 1, 1, h - 2, skin.dialogHilight);
  // Drawn after the highlight, so the shadow colour wins the two corners where they meet, top
  // right and bottom left.
  HLine(dc, 1, w - 2, h - 2, skin.dialogShadow);
  VLine(dc, w - 2, 1, h - 2, skin.dialogShadow);
}

void CSkinDlg::DrawCaptionLine() {
  auto wdc = GetWindowDC();
  if (!wdc || !*wdc) return;
  const RECT window = WindowRect();
  const RECT client = GetClientRect();
  const int w = RectWidth(window);
  // Again the caption height, this time plus 2: with a difference of 19 the line lies at 21, or at
  // 22 on a sizable dialog.
  int y = (RectHeight(window) - RectHeight(client)) - (w - RectWidth(client)) + 2;
  if ((GetStyle() & WS_THICKFRAME) != 0) ++y;
  HLine(*wdc->get(), 2, w - 3, y, GetAppSkin().dialogBG);
}

LRESULT CSkinDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCPAINT: {
      // The base paints first and the own frame goes over it; in the other order the standard
      // frame would cover the skin's colours.
      const LRESULT r = plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
      if (ownFrame_ == 1) {
        DrawOwnFrame();
        DrawCaptionLine();
      }
      return r;
    }
    case WM_NCACTIVATE: {
      const LRESULT r = plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
      // A change of activation makes the base redraw the standard caption, so a repaint of the
      // whole frame (wParam 1) follows at once.
      SendMessage(WM_NCPAINT, 1, 0);
      return r;
    }
    case WM_NCLBUTTONDOWN: {
      const LRESULT r = plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
      if (static_cast<LRESULT>(wParam) == HTCAPTION) DrawCaptionLine();
      return r;
    }
    default: return plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
  }
}

void CSkinDlg::RedrawFrame() {
  SendMessage(WM_NCPAINT, 1, 0);
  Invalidate(true);
}

void CSkinDlg::DrawPageFrame(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return;
  const RECT client = GetClientRect();
  // Only an update rectangle strictly inside on all four sides is skipped. One that touches a
  // single edge gets all three lines, and the top counts as well because both side lines reach up
  // to it.
  if (left > client.left && top > client.top && right < client.right && bottom < client.bottom) return;
  const CSkinData& skin = GetAppSkin();
  const int w = RectWidth(client), h = RectHeight(client);
  VLine(*dc, 0, 0, h - 1, skin.dialogHilight);
  VLine(*dc, w - 1, 0, h - 1, skin.dialogShadow);
  HLine(*dc, 0, w - 1, h - 1, skin.dialogShadow);
}

void CSkinDlg::CopyToClipboard(const char* text) {
  if (text != nullptr) plat::ctl::SetClipboardText(text);
}
