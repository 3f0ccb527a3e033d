/*
 * Paints a tab strip in the skin's colours, with a picture or a caption on a tab, and switches the
 * pages that belong to the tabs. AddPage enters the tab, its item and its page together, so that
 * one index serves all three. It also works out stripHeight, which the painting and LayoutPages
 * both read, so pages are added before they are laid out. ShowPage then leaves the page at one
 * index visible.
 */
#include "app/ui/controls/skin_tab_ctrl.h"

#include <algorithm>

#include "app/ui/controls/pen_line.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/skin/skin_access.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"

using namespace plat::literals;

namespace {

tagSSKINTPIMAGE* PhoneImage(int index) {
  tagSSKINTPIMAGE* image = nullptr;
  return index >= 0 && GetAppSkin().GetDodeZezeImage(index, &image) == 0 ? image : nullptr;
}

}  // namespace

void CSkinTabCtrl::AddItem(const char* name, int enabled) {
  if (name == nullptr) return;
  items_.push_back(Item{name, enabled});
}

// The caption itself is the key: a tab whose text differs in a single byte gets -1, hence no
// picture, and the dialog colour from FaceColor.
int CSkinTabCtrl::PhoneImageIndex(int index) const {
  const std::string name = GetItemText(index);
  const char* phone[3] = {"ﾀｳﾝﾍﾟｰｼﾞ業種"_sj, "ﾀｳﾝﾍﾟｰｼﾞ最寄り"_sj, "ﾀｳﾝﾍﾟｰｼﾞTEL"_sj};
  for (int i = 0; i < 3; ++i) {
    if (name == phone[i]) return i;
  }
  return -1;
}

COLORREF CSkinTabCtrl::FaceColor(int index) const {
  if (const tagSSKINTPIMAGE* image = PhoneImage(PhoneImageIndex(index))) return image->bgColor;
  return GetAppSkin().dialogBG;
}

void CSkinTabCtrl::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const CSkinData& skin = GetAppSkin();
  const RECT client = GetClientRect();
  const RECT strip{client.left, client.top, client.right, std::min<int>(client.bottom, stripHeight)};
  RECT update = pc.rcPaint;
  if (update.left >= strip.right || update.right <= strip.left || update.top >= strip.bottom || update.bottom <= strip.top) {
    return;
  }
  const int cur = GetCurSel();
  RECT selected{0, 0, 0, 0};
  GetItemRect(cur, &selected);
  update.bottom = std::min(update.bottom, selected.bottom);
  dc.FillRect(update, plat::draw::Brush::Solid(skin.dialogBG));
  if (update.bottom < strip.bottom && update.bottom != selected.bottom) {
    PenLine(dc, {POINT{update.left, update.bottom - 1}, POINT{update.right, update.bottom - 1}}, FaceColor(cur));
  }
  dc.SelectFont(SkinControlFont(12));
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetItemCount(); ++i) {
    RECT r{};
    GetItemRect(i, &r);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const bool isSel = i == cur;
    const COLORREF face = FaceColor(i);
    if (isSel) {
      PenLine(dc, {POINT{R - 2, T}, POINT{L, T}, POINT{L, B}}, skin.dialogHilight);
      // The selected tab's bottom line takes its face colour, so the tab opens into the page; the
      // others are closed with a highlight line.
      PenLine(dc, {POINT{L, B}, POINT{R, B}}, face);
    } else {
      PenLine(dc, {POINT{R - 2, T}, POINT{L, T}, POINT{L, B}, POINT{R, B}}, skin.dialogHilight);
    }
    PenLine(dc, {POINT{R - 1, T}, POINT{R - 1, B - 1}}, RGB(0, 0, 0));
    PenLine(dc, {POINT{R - 2, T + 1}, POINT{R - 2, B}}, skin.dialogShadow);

    const int phone = PhoneImageIndex(i);
    const tagSSKINTPIMAGE* image = PhoneImage(phone);
    bool pictured = false;
    if (image != nullptr) {
      const RECT faceRect{L + 1, T + 1, R - 2, isSel ? B + 1 : B};
      dc.FillRect(faceRect, plat::draw::Brush::Solid(image->bgColor));
      const plat::draw::Bitmap bitmap = plat::draw::Bitmap::LoadBmp(image->image);
      if (bitmap) {
        const int w = image->drawWidth, h = image->drawHeight;
        const int fw = faceRect.right - faceRect.left, fh = faceRect.bottom - faceRect.top;
        const int x = faceRect.left + std::max(0, (fw - w) / 2), y = faceRect.top + std::max(0, (fh - h) / 2);
        const std::unique_ptr<plat::draw::DC> src = plat::draw::DC::CreateMemory(&dc);
        src->SelectBitmap(bitmap);
        // The bitmap holds two pictures side by side, the selected one on the right: with
        // drawWidth 60 the copy starts at 60 for the selected tab and at 0 otherwise. A picture
        // wider than the face starts at its left edge and is cut.
        dc.BitBlt(x, y, std::min(w, fw), std::min(h, fh), *src, w * (isSel ? 1 : 0), 0, SRCCOPY);
        pictured = true;
      }
    }
    // A bitmap that fails to load ends here too: an enabled tab's caption is then drawn in the
    // entry's text colour.
    if (!pictured) {
      // A tab without an item counts as enabled.
      const bool enabled = i >= static_cast<int>(items_.size()) || items_[static_cast<std::size_t>(i)].enabled != 0;
      dc.SetTextColor(!enabled ? skin.textDisabled : image != nullptr ? image->textColor : skin.textDefault);
      RECT text = r;
      dc.DrawText(GetItemText(i), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    if (isSel && HasFocus()) {
      for (int x = L + 2; x <= R - 4; x += 2) {
        dc.SetPixel(x, T + 2, skin.textDefault);
        dc.SetPixel(x, B - 3, skin.textDefault);
      }
      for (int y = T + 2; y <= B - 3; y += 2) {
        dc.SetPixel(L + 2, y, skin.textDefault);
        dc.SetPixel(R - 4, y, skin.textDefault);
      }
    }
  }
  // The frame of the page area.
  const int sb = selected.bottom, sr = selected.right;
  PenLine(dc, {POINT{0, stripHeight}, POINT{0, sb}, POINT{2, sb}}, skin.dialogHilight);
  // Between x 2 and the selected tab's right edge no line is drawn here, since the tabs there have
  // drawn their own bottom lines.
  PenLine(dc, {POINT{sr, sb}, POINT{client.right, sb}}, skin.dialogHilight);
  PenLine(dc, {POINT{client.right - 1, sb + 1}, POINT{client.right - 1, stripHeight}}, skin.dialogShadow);
  if (repaintPartner != 0 && partner) {
    plat::Window* window = partner();
    // Handle() is tested first because GetFocus gives 0 when no window has the focus, which would
    // match a partner without a window.
    if (window != nullptr && window->Handle() != 0 && plat::GetFocus() == window->Handle())
      window->InvalidateRect(&pc.rcPaint, false);
  }
}

bool CTabPageSwitcher::AddPage(const char* name, plat::ctl::Control* page) {
  if (tabs_ == nullptr || name == nullptr) return false;
  tabs_->InsertItem(tabs_->GetItemCount(), name);
  tabs_->AddItem(name, 1);
  entries_.push_back(Entry{page, name});
  RECT first{0, 0, 0, 0};
  tabs_->GetItemRect(0, &first);
  // Worked out again for each page, since a new tab may open another row: two rows of 20 pixels
  // give 44.
  tabs_->stripHeight = tabs_->GetRowCount() * (first.bottom - first.top) + 4;
  return true;
}

// An index that matches no page, such as -1, hides them all.
void CTabPageSwitcher::ShowPage(int index) {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (plat::ctl::Control* page = entries_[static_cast<std::size_t>(i)].page) page->ShowWindow(i == index);
  }
}

void CTabPageSwitcher::ShowPages(int showCommand) {
  if (showCommand == SW_SHOW) {
    ShowPage(tabs_ != nullptr ? tabs_->GetCurSel() : -1);
    return;
  }
  // Commands other than SW_SHOW go to all pages alike: SW_HIDE hides them, another one shows them
  // all at once.
  for (const Entry& e : entries_) {
    if (e.page != nullptr) e.page->ShowWindow(showCommand != SW_HIDE);
  }
}

void CTabPageSwitcher::LayoutPages() {
  if (tabs_ == nullptr) return;
  const HWND parent = tabs_->GetParentWindow();
  const plat::Window* parentWindow = plat::Window::FromHandle(parent);
  if (parentWindow == nullptr) return;
  const RECT screen = tabs_->GetWindowRect();
  const POINT tl = parentWindow->ScreenToClient(POINT{screen.left, screen.top});
  const POINT br = parentWindow->ScreenToClient(POINT{screen.right, screen.bottom});
  // The area is in client coordinates of the tab control's parent, so the pages must be children
  // of that parent too. A tab control at y 50 with a strip of 24 puts their top at 74. Hidden
  // pages are moved as well, so ShowPage needs no layout.
  const RECT area{tl.x, tl.y + tabs_->stripHeight, br.x, br.y};
  for (const Entry& e : entries_) {
    if (e.page != nullptr) e.page->MoveWindow(area);
  }
}
