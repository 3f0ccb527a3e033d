// The settings palette: the tab control with the display and general pages.
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/tab_ctrl.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace setting_ids;

namespace {

// The tab names stay alive while the switcher holds them.
const char* TabName(int index) {
  // Function statics, so the c_str() pointers given to AddPage stay valid until the program ends.
  static const std::string names[] = {"表示"_sj, "その他"_sj};
  return names[index].c_str();
}

}  // namespace

// The templates must be registered and the controls bound before Create makes the window from
// them.
CSettingPalette::CSettingPalette(HWND parent, CSettingHost& host)
    : CSkinDlg(kSettingPaletteTemplate, parent), host_(host) {
  RegisterSettingTemplates();
  BindControl(kTabs, &tabs_);
  BindControl(IDCANCEL, &close_);
  BindControl(IDOK, &ok_);
}

// The switcher holds plain pointers to the pages, so it lets go of them first. The pages, children
// of this window, go next, and the window last.
CSettingPalette::~CSettingPalette() {
  switcher_.RemoveAllPages();
  general_.reset();
  display_.reset();
  Destroy();
}

// The pages need this window's handle as their parent, so they are made after the base Create. On
// false, whatever was already made stays until the destructor.
bool CSettingPalette::Create() {
  if (!CSkinDlg::Create()) return false;
  ok_.ShowWindow(false);
  tabs_.SetMinTabWidth(20);
  display_ = std::make_unique<CDisplaySettingPage>(Handle(), host_);
  general_ = std::make_unique<CGeneralSettingPage>(Handle(), host_);
  if (!display_->Create() || !general_->Create()) return false;
  switcher_.SetTabCtrl(&tabs_);
  switcher_.AddPage(TabName(0), display_.get());
  switcher_.AddPage(TabName(1), general_.get());
  switcher_.ShowPage(0);
  Layout();
  return true;
}

void CSettingPalette::Layout() {
  // A WM_SIZE that comes before the tab control exists is ignored; Create calls Layout itself at
  // the end.
  if (tabs_.Handle() == 0) return;
  const RECT client = GetClientRect();
  close_.MoveWindow(RECT{client.right - 21, 5, client.right - 5, 21});
  tabs_.MoveWindow(RECT{5, 13, client.right - 5, client.bottom - 5});
  switcher_.LayoutPages();
}

LRESULT CSettingPalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: {
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      Layout();
      return r;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // The tab control has already changed its selection when this arrives, so GetCurSel gives
      // the new page.
      if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kTabs) && hdr->code == TCN_SELCHANGE) {
        switcher_.ShowPage(tabs_.GetCurSel());
        return 0;
      }
      break;
    }
    case WM_COMMAND:
      if (LoWord(wParam) == IDCANCEL && HiWord(wParam) == BN_CLICKED) {
        host_.CloseSettings();
        return 0;
      }
      // Swallowed, so that Enter, which a dialog turns into IDOK, doesn't close the palette.
      if (LoWord(wParam) == IDOK) return 0;
      break;
    default: break;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
