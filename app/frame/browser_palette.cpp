// CBrowserPalette and the browser buttons' open, switch and close.
#include "app/frame/browser_palette.h"

#include <algorithm>
#include <mutex>

#include "app/frame/browser_address.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

using namespace plat::literals;

namespace {

constexpr int kCloseSize = 16;
constexpr int kMinHeight = 78;

// The once flag keeps one registration per process, however many palettes are made. The
// constructor calls this, so the template is in place before the window is created from it.
void RegisterPaletteTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    constexpr std::uint32_t kPush = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    plat::dlg::DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 120;
    t.cy = 200;
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    t.items = {
        Item("Button", kBrowserPaletteClose, "×"_sj, kPush, 100, 2, 10, 10),
        Item("Button", IDOK, "OK", BS_OWNERDRAW, 0, 0, 1, 1),  // the Enter key's target, not shown
    };
    plat::dlg::RegisterDialogTemplate(kBrowserPaletteTemplate, t);
  });
}

}  // namespace

CBrowserPalette::CBrowserPalette(HWND parent, std::function<void()> close, std::function<void()> pointerMoved,
                                 plat::ctl::BrowserEngine engine)
    : CSkinDlg(kBrowserPaletteTemplate, parent),
      close_(std::move(close)),
      pointerMoved_(std::move(pointerMoved)),
      engine_(engine) {
  RegisterPaletteTemplate();
  BindControl(kBrowserPaletteClose, &closeButton_);
  BindControl(IDOK, &ok_);
}

// The view goes first, while its parent window still exists; its link callback also holds this
// object's pointer.
CBrowserPalette::~CBrowserPalette() {
  view_.reset();
  Destroy();
}

// Returns true even without a view: the palette then still opens with its close button, and
// Navigate and ShowBlank return false.
bool CBrowserPalette::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  view_ = plat::ctl::CreateBrowserView(engine_);
  if (!view_ && engine_ != plat::ctl::BrowserEngine::Simple) {
    // engine_ must follow the control really made, because ShowBlank chooses its way of loading by
    // it.
    engine_ = plat::ctl::BrowserEngine::Simple;
    view_ = plat::ctl::CreateBrowserView(engine_);
  }
  // The rectangle is provisional; Layout below places the view. A view whose window cannot be
  // created is dropped, so a non-null view_ means a usable control.
  if (view_ && !view_->Create(WS_VISIBLE, RECT{3, 3, 60, 60}, Handle(), kBrowserPaletteView)) view_.reset();
  if (view_) {
    // A link of the page opens in the palette, when it is a web page.
    view_->SetLinkClicked([this](const std::string& url) {
      // The link is only queued here. WindowProc takes it out again and passes it to Navigate, so
      // the page is not changed from inside the control's own callback.
      links_.Push(Handle(), url);
    });
  }
  // Cleared only once the button and the view are ready; until then OnSize does no layout.
  initialising_ = false;
  Layout();
  return true;
}

void CBrowserPalette::Layout() {
  const RECT client = GetClientRect();
  const RECT old = closeButton_.WindowRect();
  const POINT topLeft = ScreenToClient(POINT{old.left, old.top});
  const int oldRight = topLeft.x + (old.right - old.left);
  // topLeft.x cancels out, leaving client.right minus the button's present width minus 5. With a
  // width of 16 and client.right 200 the button spans 179 to 195, so repeated calls do not move
  // it.
  const int left = topLeft.x + client.right - oldRight - 5;
  closeButton_.MoveWindow(RECT{left, topLeft.y, left + kCloseSize, topLeft.y + kCloseSize});
  const int closeBottom = topLeft.y + kCloseSize;
  if (view_) {
    // Leaves a margin of 3 above and below the view. For a client area 300 high and closeBottom
    // 20, the height is 274 and the view runs from 23 to 297. Below kMinHeight the view keeps its
    // size and reaches past the client area.
    const int height = std::max<int>(client.bottom - client.top, kMinHeight) - closeBottom - 6;
    view_->MoveWindow(RECT{3, closeBottom + 3, 3 + (client.right - client.left) - 6, closeBottom + 3 + height});
  }
}

void CBrowserPalette::OnSize(UINT type, int cx, int cy) {
  CSkinDlg::OnSize(type, cx, cy);
  if (!initialising_ && (cx != 0 || cy != 0)) Layout();
}

// True means the address was accepted and handed to the control, not that the page loaded. A
// refused address leaves both address_ and the page as they were.
bool CBrowserPalette::Navigate(const std::string& url) {
  if (!view_ || !IsBrowserWebAddress(url)) return false;
  address_ = url;
  view_->Navigate(url);
  return true;
}

bool CBrowserPalette::ShowBlank(const std::string& path) {
  if (!view_) return false;
  address_ = path;
  if (engine_ == plat::ctl::BrowserEngine::Simple) return view_->Navigate(path);
  // The web engine opens web pages only: the local page is shown as a
  // text (an empty one when the file is missing: blank all the same).
  std::string html;
  // The result tells whether the file was read; an empty page is loaded even when it was not.
  const bool read = plat::fs::ReadFile(path, html);
  view_->LoadHtml(read ? html : std::string(), plat::fs::DirName(path));
  return read;
}

bool CBrowserPalette::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == kBrowserPaletteClose) {
    if (close_) close_();
    return true;
  }
  // Enter and Escape leave the page in place.
  if (LoWord(wParam) == IDOK || LoWord(wParam) == IDCANCEL) return true;
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CBrowserPalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A message that links_ recognises ends here even with an empty url. Navigate checks the scheme
  // again, so a link that is not http or https leaves the present page standing.
  if (std::string url; links_.Take(msg, &url)) {
    if (!url.empty()) Navigate(url);
    return 0;
  }
  // No context menu over the palette.
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK) return 0;
  if (msg == WM_MOUSEMOVE && pointerMoved_) pointerMoved_();
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// Mouse moves over the page go to the control's own window and do not reach WindowProc, so they
// are caught here before they are dispatched.
bool CBrowserPalette::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_MOUSEMOVE) {
    if (pointerMoved_) pointerMoved_();
    return false;  // processed as usual
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

// --- CBrowserPaletteLinks ---

CBrowserPalette* CBrowserPaletteLinks::Palette(CMainFrame& frame) {
  if (palette_) return palette_.get();
  // Both callbacks keep this pointer, so the frame must outlive the palette. The close button runs
  // the tool button of the current palette, the same route as pressing that button again.
  CMainFrame* owner = &frame;
  palette_ = std::make_unique<CBrowserPalette>(
      frame.MapView().CmdWindow().Handle(),
      [owner] { owner->RunToolButton(owner->MapView().GetCurrentPalette(), 0); },
      [owner] { owner->ResetHoverButtons(); }, engine_);
  if (!palette_->Create()) {
    // Dropping the failed object lets the next call try again.
    palette_.reset();
    return nullptr;
  }
  palette_->ShowBlank(frame.App().Settings().GetBinPath() + kBrowserBlankPage);
  return palette_.get();
}

// Makes the palette if there is none yet. pageShown is cleared even when that fails, so the next
// Open does not take an old page for the one shown.
void CBrowserPaletteLinks::Blank(CMainFrame& frame) {
  if (CBrowserPalette* palette = Palette(frame)) palette->ShowBlank(frame.App().Settings().GetBinPath() + kBrowserBlankPage);
  pageShown.clear();
}

// A press on the button of the current palette closes it if the address is the same or reopen is
// 0; otherwise the new page replaces the old one in the open palette. Switching from another
// palette goes through the column first.
void CBrowserPaletteLinks::Open(CMainFrame& frame, int id, std::string_view addon, int reopen) {
  CMapView& view = frame.MapView();
  if (view.GetCurrentPalette() == id && (addon == pageShown || reopen == 0)) {
    view.SetCurrentPalette(-1);
    // Must come before Blank, which clears the pageShown passed here.
    frame.CheckToolButton(id, pageShown, 0);
    Blank(frame);
    return;
  }
  // Made before the column is asked to show it. The result is not needed here, as palette_ is
  // tested again before navigating.
  Palette(frame);
  if (view.GetCurrentPalette() != id) {
    // When the column leaves code 53 or 54 it asks for the browser palette to be blanked, so
    // pageShown and the new page must be set after this call.
    view.CmdWindow().ShowPalette(id);
    view.SetCurrentPalette(id);
  }
  // Keeps the button's address as given, not the pending or the filled one, because the next press
  // is compared with the button's text.
  pageShown = std::string(addon);
  std::string address = pendingAddress.empty() ? std::string(addon) : pendingAddress;
  pendingAddress.clear();
  address = frame.FillPageAddress(address);
  if (palette_) palette_->Navigate(address);
  lastAddress = address;
}
