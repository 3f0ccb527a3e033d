// CPopupMenuList: item tables, measuring, drawing, hover and choosing.
#include "app/ui/menus/popup_menu_list.h"

#include <algorithm>
#include <array>

#include "app/common/registered_messages.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/skin/skin_access.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// MeasureItem and DrawItem must use the same height, or the text would not fit the measured rows.
constexpr int kMenuFontHeight = 16;

// Enabled items of the favourite-item menu by item mode, one bit per item.
constexpr std::array<unsigned, 10> kFavoriteItemMasks = {
    0b01111110,  // 0: all but 0 and 7
    0b10000000,  // 1: 7 only
    0b01110111,  // 2: all but 3 and 7
    0b11111110,  // 3: all but 0
    0b01010000,  // 4: 4 and 6
    0b01000000,  // 5: 6 only
    0b01110110,  // 6: all but 0, 3 and 7
    0b11110110,  // 7: all but 0 and 3
    0b10001100,  // 8: 2, 3 and 7
    0b10000100,  // 9: 2 and 7
};

// The list has no LBS_HASSTRINGS style, so an item's data is the text pointer itself. It stays
// valid because the texts are string literals.
const char* ItemText(std::uintptr_t data) { return reinterpret_cast<const char*>(data); }

}  // namespace

// The position in the vector is the index reported for a choice. In the help menu the last item is
// therefore 2 with an online-help address and 1 without one.
std::vector<const char*> PopupMenuItems(int kind, const std::string& onlineHelpUrl) {
  switch (kind) {
    case kMenuKindHelp: {
      std::vector<const char*> items{"使い方"_sj};
      if (!onlineHelpUrl.empty()) items.push_back("オンラインヘルプ"_sj);
      items.push_back("バージョン情報"_sj);
      return items;
    }
    case kMenuKindFavoriteItem:
      return {"メモの編集"_sj,         "詳細情報を変更する"_sj, "詳細情報を見る"_sj, "ＵＲＬを表示する"_sj,
              "アイコンを変更する"_sj, "移動"_sj,               "削除する"_sj,       "お気に入りへ登録する"_sj};
    // The third item opens the traffic display settings, as the main frame
    // has it answer the menu's item 2.
    case kMenuKindTime: return {"現在時刻で取得"_sj, "日時指定で取得"_sj, "渋滞情報表示設定"_sj};
    default: return {};
  }
}

bool PopupMenuItemEnabled(int kind, int itemMode, int index) {
  if (kind != kMenuKindFavoriteItem || itemMode < 0 || itemMode > 9) return true;
  // The masks hold eight bits, so an index outside them is refused before the shift.
  if (index < 0 || index > 7) return false;
  // Bit `index` of the mode's mask is tested. For mode 4 (0b01010000) index 6 gives 1 and is
  // enabled, while index 5 gives 0 and is disabled.
  return (kFavoriteItemMasks[static_cast<std::size_t>(itemMode)] >> index & 1u) != 0;
}

// Items and heights are added to what is already there, so this must run once per created list. A
// second call would append the items again and raise the total height.
void CPopupMenuList::FillMenu(int kind) {
  for (const char* text : PopupMenuItems(kind, onlineHelpUrl_)) {
    const LRESULT index = SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // LB_ADDSTRING returns a negative value on failure. Such an item is not measured, which keeps
    // the total in step with the item count.
    if (index < 0) continue;
    // Each item is measured as it is added, as a variable-height list does.
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(index), 0, 0,
                          reinterpret_cast<std::uintptr_t>(text)};
    MeasureItem(mis);
  }
  // Every item has the height of one line of the fixed face.
  if (GetCount() > 0 && totalHeight_ > 0) SetItemHeight(std::clamp(totalHeight_ / GetCount(), 1, 255));
}

// Each call with item data adds to totalHeight_, so it must happen once per item. The width is a
// running maximum instead. A text of 96 by 16 pixels gives an item of 110 by 22.
bool CPopupMenuList::MeasureItem(MEASUREITEMSTRUCT& mis) {
  if (mis.itemData == 0) return false;  // the list's own query at creation
  const auto dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(SkinControlFont(kMenuFontHeight));
  const plat::draw::Size extent = dc->GetTextExtent(ItemText(mis.itemData));
  const int itemWidth = extent.cx + 14;
  const int itemHeight = extent.cy + 6;
  mis.itemWidth = static_cast<UINT>(itemWidth);
  mis.itemHeight = static_cast<UINT>(std::max(itemHeight, 0));
  width_ = std::max(width_, itemWidth);
  if (itemHeight > 0) totalHeight_ += itemHeight;
  return true;
}

bool CPopupMenuList::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.hDC == nullptr || dis.itemData == 0) return true;
  plat::draw::DC& dc = *dis.hDC;
  const CSkinData& skin = GetAppSkin();
  const plat::draw::Font oldFont = dc.SelectFont(SkinControlFont(kMenuFontHeight));
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  // The item mode is asked at drawing time, as the list box itself does not know which items are
  // unusable. A mode set after FillMenu therefore shows at the next drawing.
  const bool disabled = (dis.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0 || !IsItemEnabled(static_cast<int>(dis.itemID));
  const COLORREF background = skin.dialogBG;
  // Disabled wins over selected: an unusable item under the pointer keeps the disabled text colour
  // but still gets the frame below.
  const COLORREF text = disabled ? skin.buttonTextDisabled : selected ? RGB(255, 0, 0) : skin.textDefault;
  const RECT& r = dis.rcItem;
  // The whole row is filled first, which also wipes the frame of an item that has lost the
  // selection.
  dc.FillRect(r, plat::draw::Brush::Solid(background));
  if (selected) {
    // A raised frame: the highlight pen draws the top and left edges, the shadow pen the right and
    // bottom. oldPen is taken at the first selection only, since the second one would return the
    // highlight pen.
    const plat::draw::Pen oldPen = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, skin.buttonHilight));
    dc.MoveTo(r.right - 2, r.top + 1);
    dc.LineTo(r.left + 1, r.top + 1);
    dc.LineTo(r.left + 1, r.bottom);
    dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, skin.buttonShadow));
    dc.MoveTo(r.right - 2, r.top + 2);
    dc.LineTo(r.right - 2, r.bottom - 1);
    dc.LineTo(r.left + 1, r.bottom - 1);
    dc.SelectPen(oldPen);
  }
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(background);
  dc.SetTextColor(text);
  // The offset of 3 from the top is half of the 6 pixels MeasureItem adds to the text height.
  dc.TextOut(r.left + 3, r.top + 3, ItemText(dis.itemData));
  dc.SelectFont(oldFont);
  return true;
}

// The average height of a row, used to turn a pointer position into an index. It is 0 for an empty
// list, and callers test for that before dividing.
int CPopupMenuList::ItemHeight() const { return GetCount() > 0 ? std::max(1, totalHeight_ / GetCount()) : 0; }

// Setting the selection only when it changes spares work on each small pointer move.
void CPopupMenuList::HoverTo(int index) {
  if (index != GetCurSel()) SetCurSel(index);
}

// Under the capture, clicks outside the list arrive too, with client coordinates beyond its edges.
// They are converted to the screen to compare with the window rectangle.
bool CPopupMenuList::InWindow(POINT client) const { return PointInRect(WindowRect(), ClientToScreen(client)); }

// The receiver is the CPopupMenuDlg, which hides itself and forwards real choices. An index of -1
// stands for a dismissal.
void CPopupMenuList::PostSelect(int index) {
  plat::PostMessage(GetParentWindow(), VornNetForPC_SelectMenu, static_cast<WPARAM>(kind_), static_cast<LPARAM>(index));
}

void CPopupMenuList::Dismiss() {
  // The capture is released only if this list holds it, so that another window's capture is left
  // alone.
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  PostSelect(-1);
}

void CPopupMenuList::ButtonUp(POINT client) {
  if (!InWindow(client)) {
    Dismiss();
    return;
  }
  ChooseSelection();  // an unusable item: the menu stays open and keeps the capture
}

// Shared by the mouse release and the Enter key. All checks come before the capture is released,
// so a refused choice leaves the menu working as before.
bool CPopupMenuList::ChooseSelection() {
  const int selection = GetCurSel();
  if (selection < 0 || selection >= GetCount() || !IsItemEnabled(selection)) return false;
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  PostSelect(selection);
  return true;
}

LRESULT CPopupMenuList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SHOWWINDOW: {
      const LRESULT r = ListBox::WindowProc(msg, wParam, lParam);
      if (wParam != 0) {
        // The capture is taken only while the owner's window is on screen.
        const HWND dialog = GetParentWindow();
        // Goes from the list to its dialog and on to the dialog's parent. If that window is not
        // found or not visible, no capture is taken.
        plat::ctl::Control* dlg = plat::ctl::ControlFromHandle(dialog);
        const HWND owner = dlg != nullptr ? dlg->GetParentWindow() : 0;
        plat::Window* ownerWindow = plat::Window::FromHandle(owner);
        if (ownerWindow != nullptr && ownerWindow->IsVisible()) plat::SetCapture(Handle());
      } else if (plat::GetCapture() == Handle()) {
        plat::ReleaseCapture();
      }
      return r;
    }
    case WM_NCHITTEST: {
      const int height = ItemHeight();
      // Hit-test messages carry screen coordinates, unlike the mouse messages below, hence the
      // conversion.
      if (height > 0) HoverTo(ScreenToClient(PointFromLParam(lParam)).y / height);
      return ListBox::WindowProc(msg, wParam, lParam);
    }
    case WM_MOUSEMOVE: {
      // The pointer's item becomes the selection; above the list the first
      // item, below it the last.
      const int height = ItemHeight();
      if (height > 0) {
        const int y = GetYLParam(lParam);
        // The inner minimum covers the remainder of the division. With three items and a total of
        // 67 the row height is 22, so y = 66 would give 3 and is brought back to 2.
        HoverTo(y < 0 ? 0 : y >= totalHeight_ ? GetCount() - 1 : std::min(y / height, GetCount() - 1));
      }
      return ListBox::WindowProc(msg, wParam, lParam);
    }
    case WM_LBUTTONUP: ButtonUp(PointFromLParam(lParam)); return 0;
    case WM_LBUTTONDOWN:
      // A press outside dismisses the menu at once through ButtonUp. A press inside chooses
      // nothing yet; that waits for the release.
      if (!InWindow(PointFromLParam(lParam))) {
        if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
        ButtonUp(PointFromLParam(lParam));
      }
      return ListBox::WindowProc(msg, wParam, lParam);
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      Dismiss();
      return ListBox::WindowProc(msg, wParam, lParam);
    default: return ListBox::WindowProc(msg, wParam, lParam);
  }
}
