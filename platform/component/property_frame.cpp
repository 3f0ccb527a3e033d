/*
 * Shows a component's property pages in a modal dialog that is laid out at run time. OnProperties
 * builds a PropertyFrame and runs it; OnInitDialog then makes the pages, their tabs and their
 * windows and sizes the dialog round them. After that a tab change arrives as WM_NOTIFY and
 * ShowPage swaps the visible window. Tabs, pages_ and windows_ are filled in the same order, so
 * one index serves all three.
 */
#include "platform/component/property_frame.h"

#include <algorithm>
#include <mutex>

#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window.h"

using namespace plat::literals;

namespace plat::component {

namespace {

// The frame's own template, numbered out of the program's range; its size
// and the buttons' places follow the pages in OnInitDialog.
constexpr unsigned kFrameTemplate = 0xFB02;
constexpr int kTabsId = 0x3020;
constexpr int kMargin = 7;        // dialog units round the tabs and the buttons
constexpr int kButtonWidth = 50;  // dialog units
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kPagePad = 4;  // pixels between the tabs' edge and a page

// Each frame's constructor calls this; call_once lets the first one register the template for the
// whole process.
void RegisterFrameTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 100;
    t.items = {
        dlg::Item("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, kButtonWidth, kButtonHeight),
        dlg::Item("Button", IDCANCEL, "キャンセル"_sj, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, kButtonWidth,
                  kButtonHeight),
    };
    dlg::RegisterDialogTemplate(kFrameTemplate, std::move(t));
  });
}

// Climbs the parents until a window has none: for a button in a panel in a main window it gives
// the main window. If the chain breaks at a handle without a Window, the handle passed in comes
// back unchanged.
HWND TopLevel(HWND hwnd) {
  for (Window* w = Window::FromHandle(hwnd); w != nullptr; w = Window::FromHandle(w->Parent()))
    if (w->Parent() == 0) return w->Handle();
  return hwnd;
}

}  // namespace

// Keeps a reference to the object and a span over the page infos, not copies, so both must outlive
// the frame.
PropertyFrame::PropertyFrame(Component& object, std::span<const PropertyPageInfo> pages, std::string_view objectName,
                             HWND owner)
    : Dialog(kFrameTemplate, TopLevel(owner)),
      object_(object),
      infos_(pages),
      title_(std::string(objectName) + " のプロパティ"_sj) {
  RegisterFrameTemplate();
}

PropertyFrame::~PropertyFrame() {
  // The dialog goes down while the page objects still exist, and the pages are deleted before
  // tabs_ and the other members.
  Destroy();
  pages_.clear();
}

bool PropertyFrame::OnInitDialog() {
  SetWindowText(title_);
  // MapDialogRect turns dialog units into pixels. These rectangles start at 0, so right and bottom
  // are simply the width and height.
  const RECT margin = MapDialogRect(RECT{0, 0, kMargin, kMargin});
  const RECT button = MapDialogRect(RECT{0, 0, kButtonWidth, kButtonHeight});
  const RECT gap = MapDialogRect(RECT{0, 0, kButtonGap, kButtonGap});
  const int m = margin.right;
  // The 100 by 100 size is provisional: the pages' origin depends on the height of the tab strip,
  // so the control has to exist before its real size is known.
  if (!tabs_.Create(WS_VISIBLE | WS_TABSTOP, RECT{m, m, m + 100, m + 100}, Handle(), kTabsId)) {
    EndDialog(-1);
    return false;
  }
  tabs_.SetFont(GetFont(), false);
  for (const PropertyPageInfo& info : infos_) {
    std::unique_ptr<PropertyPage> page(info.create != nullptr ? info.create() : nullptr);
    // A page that cannot be made gets no tab either, which keeps the indexes in step.
    if (page == nullptr) continue;
    page->SetObject(&object_);
    tabs_.InsertItem(tabs_.GetItemCount(), page->Caption());
    pages_.push_back(std::move(page));
  }
  RECT strip{};
  tabs_.GetItemRect(0, &strip);
  // With m = 10 and a strip bottom of 20, the pages start at {14, 34}.
  const POINT origin{m + kPagePad, m + strip.bottom + kPagePad};
  int width = 0, height = 0;
  for (const auto& page : pages_) {
    const HWND hwnd = page->CreatePageWindow(Handle(), origin);
    Window* window = Window::FromHandle(hwnd);
    if (window == nullptr) {
      EndDialog(-1);
      return false;
    }
    const RECT r = window->GetWindowRect();
    // Width and height are maximised separately: pages of 200x150 and 180x170 need 200x170.
    width = std::max(width, static_cast<int>(r.right - r.left));
    height = std::max(height, static_cast<int>(r.bottom - r.top));
    windows_.push_back(hwnd);
  }
  if (pages_.empty()) {
    EndDialog(-1);
    return false;
  }
  // For that size and an origin of {14, 34} the right edge is 14 + 200 + 4 = 218 and the bottom 34
  // + 170 + 4 = 208.
  const RECT tabsRect{m, m, origin.x + width + kPagePad, origin.y + height + kPagePad};
  tabs_.Move(tabsRect);
  const int buttonTop = tabsRect.bottom + m;
  const int right = tabsRect.right;
  // Buttons are placed from the right edge: with right = 218, buttons 75 wide and a gap of 9,
  // Cancel spans 143 to 218 and OK 59 to 134.
  if (auto* cancel = GetDlgItemControl(IDCANCEL))
    cancel->MoveWindow(RECT{right - button.right, buttonTop, right, buttonTop + button.bottom});
  if (auto* ok = GetDlgItemControl(IDOK))
    ok->MoveWindow(RECT{right - 2 * button.right - gap.right, buttonTop, right - button.right - gap.right,
                        buttonTop + button.bottom});
  // The client area round the tabs and the buttons; the frame keeps its room.
  const RECT outer = WindowRect();
  const RECT client = GetClientRect();
  const int frameX = (outer.right - outer.left) - client.right;
  const int frameY = (outer.bottom - outer.top) - client.bottom;
  MoveWindow(RECT{outer.left, outer.top, outer.left + right + m + frameX,
                  outer.top + buttonTop + button.bottom + m + frameY});
  CenterWindow();
  tabs_.SetCurSel(0);
  ShowPage(0);
  return true;
}

void PropertyFrame::ShowPage(int index) {
  // An index that matches no page, such as -1, hides them all.
  for (std::size_t i = 0; i < windows_.size(); ++i)
    if (Window* w = Window::FromHandle(windows_[i])) w->Show(static_cast<int>(i) == index);
}

LRESULT PropertyFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kTabsId) && hdr->code == TCN_SELCHANGE) {
      ShowPage(tabs_.GetCurSel());
      return 0;
    }
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

bool Component::OnProperties(HWND parent, std::string_view objectName) {
  if (PropertyPages().empty()) return false;
  PropertyFrame frame(*this, PropertyPages(), objectName, parent);
  // OnInitDialog ends the dialog with -1 when it cannot build it; any other result counts as
  // shown.
  return frame.DoModal() != -1;
}

}  // namespace plat::component
