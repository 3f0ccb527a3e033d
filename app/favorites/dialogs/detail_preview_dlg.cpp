/*
 * Runs a preview window around a browser view and keeps two records of where the user has been.
 * history_ and current_ hold the addresses that Step moves through, while backDepth_,
 * forwardCount_ and navigating_ serve to decide which buttons are enabled. A page is opened
 * through Navigate or Step, and the view reports the end of loading to OnNavigateComplete, which
 * settles the buttons. Web links clicked in the web engine wait in links_ until WindowProc takes
 * them up and navigates.
 */
#include "app/favorites/dialogs/detail_preview_dlg.h"

#include <mutex>

#include "app/common/html_page.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

void RegisterDetailPreviewTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    t.cx = 262;
    t.cy = 273;
    constexpr std::uint32_t kButton = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    t.items = {
        Item("Button", CDetailPreviewDlg::kClose, "閉じる"_sj, kButton, 106, 252, 50, 14),
        Item("BrowserView", CDetailPreviewDlg::kBrowser, "", WS_VISIBLE, 7, 36, 248, 183),
        Item("Button", CDetailPreviewDlg::kBack, "戻る"_sj, kButton, 7, 7, 22, 25),
        Item("Button", CDetailPreviewDlg::kForward, "進む"_sj, kButton, 29, 7, 22, 25),
        Item("Button", CDetailPreviewDlg::kPrint, "印刷"_sj, kButton, 52, 7, 22, 25),
    };
    plat::dlg::RegisterDialogTemplate(kDetailPreviewTemplate, t);
  });
}

CDetailPreviewDlg::CDetailPreviewDlg(HWND owner, Hooks hooks, plat::ctl::BrowserEngine engine)
    : CSkinDlg(kDetailPreviewTemplate, owner),
      hooks_(std::move(hooks)),
      engine_(engine),
      browser_(plat::ctl::CreateBrowserView(engine)) {
  RegisterDetailPreviewTemplate();
  // engine_ must follow the fallback, since OnLinkClicked chooses by it what to do with a link.
  if (!browser_) {
    engine_ = plat::ctl::BrowserEngine::Simple;
    browser_ = plat::ctl::CreateBrowserView(engine_);
  }
  BindControl(kClose, &close_);
  BindControl(kBrowser, browser_.get());
  BindControl(kBack, &back_);
  BindControl(kForward, &forward_);
  BindControl(kPrint, &print_);
  browser_->SetNavigateFinished([this](const std::string& location, bool ok) {
    if (ok) OnNavigateComplete(location);
  });
  browser_->SetLinkClicked([this](const std::string& url) { OnLinkClicked(url); });
}

CDetailPreviewDlg::~CDetailPreviewDlg() {
  // The window goes while the buttons and the view bound to it still exist; in the base destructor
  // they would already be gone.
  if (Handle() != 0) Destroy();
}

bool CDetailPreviewDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  const RECT w = WindowRect();
  MoveWindow(RECT{w.left, w.top, w.left + kMinWidth, w.top + kMinHeight}, false);
  SetMinTrackSize(kMinWidth, kMinHeight);
  CSkinData& skin = GetAppSkin();
  const char* backFile = skin.GetPreviewButtonFile(0);
  const char* forwardFile = skin.GetPreviewButtonFile(1);
  // Pictures for both back and forward are required before any button is resized; print may lack
  // one and still takes the skin's size.
  if (backFile != nullptr && *backFile != '\0' && forwardFile != nullptr && *forwardFile != '\0') {
    CSkinButton* buttons[] = {&back_, &forward_, &print_};
    for (int i = 0; i < 3; ++i) {
      const char* file = skin.GetPreviewButtonFile(i);
      if (file != nullptr && *file != '\0') buttons[i]->SetImageFile(file);
      const RECT r = buttons[i]->WindowRect();
      const POINT at = ScreenToClient(POINT{r.left, r.top});
      buttons[i]->MoveWindow(
          RECT{at.x, at.y, at.x + skin.previewButtonWidth, at.y + skin.previewButtonHeight});
    }
  }
  back_.Enable(false);
  forward_.Enable(false);
  const RECT c = GetClientRect();
  OnSize(0, c.right, c.bottom);
  back_.ShowWindow(showButtons_);
  forward_.ShowWindow(showButtons_);
  print_.ShowWindow(showButtons_);
  return true;
}

void CDetailPreviewDlg::OnSize(UINT type, int cx, int cy) {
  CSkinDlg::OnSize(type, cx, cy);
  if (type == SIZE_MINIMIZED || close_.Handle() == 0 || back_.Handle() == 0 || !browser_ ||
      browser_->Handle() == 0)
    return;
  const RECT c = close_.WindowRect();
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  const int closeTop = cy - 5 - ch;
  close_.MoveWindow(RECT{cx - 5 - cw, closeTop, cx - 5, cy - 5});
  int top = 5;
  if (showButtons_) {
    const RECT b = back_.WindowRect();
    const int w = b.right - b.left, h = b.bottom - b.top;
    back_.MoveWindow(RECT{5, 5, 5 + w, 5 + h});
    forward_.MoveWindow(RECT{5 + w, 5, 5 + 2 * w, 5 + h});
    print_.MoveWindow(RECT{8 + 2 * w, 5, 8 + 3 * w, 5 + h});
    top = h + 10;
  }
  browser_->MoveWindow(RECT{5, top, std::max(5, cx - 5), std::max(top, closeTop - 15)});
}

bool CDetailPreviewDlg::Navigate(std::string_view location) {
  if (!browser_ || browser_->Handle() == 0 || !browser_->Navigate(location)) return false;
  // Opening a page drops everything ahead of the current one. With A, B, C and current_ at 1 (B),
  // opening D leaves A, B, D and current_ at 2. A refused page returns earlier and leaves the list
  // as it was.
  history_.resize(static_cast<std::size_t>(current_ + 1));
  history_.push_back(browser_->Location());
  ++current_;
  return true;
}

bool CDetailPreviewDlg::Step(int by) {
  const int to = current_ + by;
  if (to < 0 || to >= static_cast<int>(history_.size())) return false;
  // Calls the view directly, because the window's own Navigate would cut off the pages ahead.
  if (!browser_->Navigate(history_[static_cast<std::size_t>(to)])) return false;
  current_ = to;
  return true;
}

void CDetailPreviewDlg::OnBack() {
  if (!browser_ || browser_->Location().empty()) return;
  // Two are taken off because OnNavigateComplete adds one when the page arrives. On the third page
  // the depth is 2: it goes to 0, then 1, and back stays enabled; one more step ends at 0 and
  // disables it.
  backDepth_ -= 2;
  forwardCount_ += 1;
  navigating_ = true;
  if (!Step(-1)) {
    back_.Enable(false);
    backDepth_ = 0;
  }
}

void CDetailPreviewDlg::OnForward() {
  if (!browser_ || browser_->Location().empty()) return;
  navigating_ = true;
  if (!Step(1)) forwardCount_ = 0;
  const int before = forwardCount_;
  forwardCount_ -= 1;
  // No further page lies ahead: clearing navigating_ makes a later completion disable forward, and
  // if the completion already came during Step, the Enable(false) here undoes its Enable(true).
  if (before <= 1) {
    forward_.Enable(false);
    forwardCount_ = 0;
    navigating_ = false;
  }
}

void CDetailPreviewDlg::OnPrint() {
  if (browser_) browser_->PrintPreview();
}

void CDetailPreviewDlg::OnNavigateComplete(const std::string& location) {
  const std::string key = hooks_.extraKey ? hooks_.extraKey() : std::string();
  // An empty key must be skipped, as find would match it in every location. A page with the key
  // returns before any counting.
  if (!key.empty() && location.find(key) != std::string::npos) {
    back_.Enable(false);
    forward_.Enable(false);
    return;
  }
  backDepth_ += 1;
  if (backDepth_ > 0) {
    back_.Enable(true);
  } else {
    back_.Enable(false);
    backDepth_ = 0;
  }
  if (navigating_) {
    forward_.Enable(true);
  } else {
    forward_.Enable(false);
    forwardCount_ = 0;
  }
  navigating_ = false;
}

void CDetailPreviewDlg::OnLinkClicked(const std::string& url) {
  const bool web = engine_ == plat::ctl::BrowserEngine::Web;
  if (IsWebAddress(url) && web) {
    links_.Push(Handle(), url);
  } else if (IsWebAddress(url)) {
    plat::shell::OpenUrl(url);
  } else if (!web && url.starts_with("file:")) {
    Navigate(url);
  }
}

void CDetailPreviewDlg::Close() {
  if (Handle() == 0) return;
  // Position and state are read before hiding, and the rectangle of a minimised or maximised
  // window is not saved. The closed hook comes last because the owner may forget the window in it,
  // so nothing may use the object afterwards.
  const RECT r = WindowRect();
  const bool normal = !IsIconic() && !IsZoomed();
  ShowWindow(false);
  if (normal && hooks_.saveRect) hooks_.saveRect(r);
  EndDialog(IDCANCEL);
  if (hooks_.closed) hooks_.closed(*this);
}

LRESULT CDetailPreviewDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (std::string url; links_.Take(msg, &url)) {
    if (!url.empty()) Navigate(url);
    // A message that links_ claims is consumed even when it brings no address.
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

bool CDetailPreviewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case kBack: OnBack(); return true;
      case kForward: OnForward(); return true;
      case kPrint: OnPrint(); return true;
      default: break;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}
