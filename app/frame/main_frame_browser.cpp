// CMainFrame: the browser messages: a web page in a preview window, the
// browser palette opened at start-up or for an add-on page.
#include "app/common/registered_messages.h"
#include "app/frame/browser_address.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr int kBrowserButton = 53, kAddonBrowserButton = 54;

}  // namespace

void CMainFrame::PostBrowserMessage(UINT msg, std::string address, LPARAM lParam) {
  postedBrowserAddresses_.push_back(std::move(address));
  plat::PostMessage(Handle(), msg, reinterpret_cast<WPARAM>(postedBrowserAddresses_.back().c_str()), lParam);
}

std::string CMainFrame::TakeBrowserAddress(WPARAM address) {
  const char* text = reinterpret_cast<const char*>(address);
  if (text == nullptr) return {};
  std::string url(text);
  for (auto it = postedBrowserAddresses_.begin(); it != postedBrowserAddresses_.end(); ++it) {
    if (it->c_str() == text) {
      postedBrowserAddresses_.erase(it);
      break;
    }
  }
  return url;
}

std::string CMainFrame::FillPageAddress(std::string_view address) {
  CVistrel& control = mapView_.Vistrel();
  const int lon = control.IsCreated() ? static_cast<int>(control.GetLongitude()) : 0;
  const int lat = control.IsCreated() ? static_cast<int>(control.GetLatitude()) : 0;
  return FillBrowserAddress(address, app_.Settings().GetID(), lon, lat);
}

LRESULT CMainFrame::OnExecuteBrowser(WPARAM address) {
  const std::string url = TakeBrowserAddress(address);
  if (url.empty()) {
    ShowMessageBox("URLが設定されていません。"_sjv, MB_OK, 0);
    return 0;
  }
  mapView_.ShowDetailPreview(url, true);
  // A boot-up notice waiting for its answer (the start page follows it at
  // start-up) comes back above the page, with the keys, once the page's
  // window is up.
  if (bootup_ && bootup_->Handle() != 0 && bootup_->IsWindowVisible()) bootup_->RaiseLater();
  return 0;
}

LRESULT CMainFrame::OnBootupBrowser(WPARAM address, LPARAM actionId) {
  const std::string url = TakeBrowserAddress(address);
  if (actionId != kBrowserButton && actionId != kAddonBrowserButton) return 0;
  if (tagSSKINBUTTON* button = CheckToolButton(static_cast<int>(actionId), url, 1)) {
    OpenBrowserButton(*button, 5);
    mapView_.ShowCmdWindow(5);
  }
  return 0;
}

tagSSKINBUTTON* CMainFrame::SetEmptyButtonAddon(int actionId, std::string_view addon) {
  return ToolButtons().SetEmptyAddon(actionId, addon);
}

LRESULT CMainFrame::OnBootupBrowserAddonURL(WPARAM address) {
  const std::string url = TakeBrowserAddress(address);
  if (SetEmptyButtonAddon(kAddonBrowserButton, url) == nullptr) return 0;
  PostBrowserMessage(VornNetForPC_BootupBrowser, url, kAddonBrowserButton);
  return 0;
}
