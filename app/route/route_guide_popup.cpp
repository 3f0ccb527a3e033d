/*
 * Shows one guide point of the route, as a picture drawn by the map control or as a service-area
 * page in the browser view. ShowGuidePoint asks the control about the point, builds the page if
 * one is needed, then sizes and shows the window; pictures are drawn later, in OnPaint. The state
 * shared by these steps is current_, the point or -1, and kind_, the type the control reported. A
 * point that cannot be shown is dropped, and the next painting hides the window.
 */
#include "app/route/route_guide_popup.h"

#include <mutex>
#include <vector>

#include "app/mapif/route_map.h"
#include "app/route/route_host.h"
#include "app/route/route_simulation.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/handles/handles.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Compared with the type that GetRouteGuideInformationEx returns, not with the kind passed to
// ShowGuidePoint.
constexpr int kServiceArea = 3, kCrossingPicture = 8;
// Must stay equal to route_flags::kExecGuidance, the same ExecMode bit.
constexpr std::int32_t kExecGuidance = 0x100;
constexpr int kPopupIcon = 128;

void RegisterPopupTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 170;
    t.cy = 180;
    t.caption = "交差点拡大表示"_sj;
    t.items = {
        plat::dlg::Item("Button", IDOK, "閉じる"_sj, WS_VISIBLE | WS_TABSTOP, 120, 164, 45, 12),
        plat::dlg::Item("Static", CRouteGuidePopup::kPicture, "", 0, 3, 3, 164, 156),
        plat::dlg::Item("BrowserView", CRouteGuidePopup::kBrowser, "", 0, 3, 3, 164, 156),
    };
    plat::dlg::RegisterDialogTemplate(kRouteGuidePopupTemplate, t);
  });
}

}  // namespace

CRouteGuidePopup::CRouteGuidePopup(HWND owner, CRouteHost& host)
    : CSkinDlg(kRouteGuidePopupTemplate, owner),
      host_(host),
      browser_(plat::ctl::CreateBrowserView(plat::ctl::BrowserEngine::Simple)) {
  // The base class has only been given the template's number so far; the template itself must be
  // registered before Create builds the window from it.
  RegisterPopupTemplate();
  BindControl(IDOK, &close_);
  BindControl(kPicture, &picture_);
  BindControl(kBrowser, browser_.get());
}

CRouteGuidePopup::~CRouteGuidePopup() {
  // Destroyed here and not left to the base class, so that WM_DESTROY still reaches this class's
  // WindowProc while the controls are alive.
  if (Handle() != 0) Destroy();
}

std::string CRouteGuidePopup::PagePath() {
  return plat::fs::RootFolder(plat::fs::Root::Temp) + "VORNSAPADETAIL.HTML";
}

bool CRouteGuidePopup::Create(const RECT& rect, const RECT& corner) {
  SetSkinStyle(GetAppSkin().dialogBG, "交差点拡大表示"_sj, plat::dlg::LoadResourceIcon(kPopupIcon), 1, nullptr);
  if (!CSkinDlg::Create()) return false;
  RECT r = rect;
  if (r.right <= r.left || r.bottom <= r.top) {
    const RECT w = WindowRect();
    // Keeps the window's present size and aligns its top right corner: 260 wide with corner.right
    // 1000 puts the left edge at 740.
    r = RECT{corner.right - (w.right - w.left), corner.top, corner.right, corner.top + (w.bottom - w.top)};
  }
  MoveWindow(r, false);
  return true;
}

bool CRouteGuidePopup::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  current_ = -1;
  const RECT w = WindowRect();
  MoveWindow(RECT{w.left, w.top, w.left + 260, w.top + 300}, false);
  const RECT c = GetClientRect();
  OnSize(0, c.right, c.bottom);
  SetTimer(kBlinkTimer, 600);
  return true;
}

bool CRouteGuidePopup::LoadServiceCode() { return codes_.Load(plat::fs::ProgramFile("ServiceCode.ini")); }

void CRouteGuidePopup::OnSize(UINT, int cx, int cy) {
  // A size message can arrive before the controls have windows; OnInitDialog calls OnSize again
  // once they exist.
  if (close_.Handle() == 0 || picture_.Handle() == 0) return;
  const RECT b = close_.GetWindowRect();
  const int bw = b.right - b.left, bh = b.bottom - b.top;
  close_.MoveWindow(RECT{cx - 5 - bw, cy - 5 - bh, cx - 5, cy - 5});
  // The 15 is three gaps of 5: above the picture, between picture and button, and below the
  // button.
  picture_.MoveWindow(RECT{5, 5, 5 + (cx - 10), 5 + (cy - bh - 15)});
  if (browser_ && browser_->Handle() != 0 && kind_ == kServiceArea)
    browser_->MoveWindow(RECT{4, 4, cx - 4, cy - 32});
}

// Does not hide the window itself: the repaint finds current_ at -1 and calls ClosePopup. As the
// point is already cleared by then, it is not recorded as closed by the user.
void CRouteGuidePopup::Drop() {
  current_ = -1;
  kind_ = 0;
  blink_ = 0;
  Invalidate();
}

void CRouteGuidePopup::ShowGuidePoint(int kind, int number) {
  if (Handle() == 0) return;
  if (kind == 0) {
    Drop();
    return;
  }
  // Kind -1 keeps current_, so the same point is queried again and picks up a changed ExecMode.
  if (kind != -1) current_ = number;
  CRouteMap& map = host_.Map();
  const CRouteMap::L execMode = map.GetExecMode();
  CRouteMap::L type = 0, icon = 0, windowMode = 0;
  std::string info, caption;
  if (current_ < 0 || !map.GetRouteGuideInformationEx(current_, execMode, &type, &info, &caption, &icon, &windowMode)) {
    Drop();
    return;
  }
  // Set before SizeFor, because the resize can run OnSize, which places the browser by kind_.
  kind_ = static_cast<int>(type);
  const bool page = kind_ == kServiceArea && (execMode & kExecGuidance) != 0;
  // The page is built before the browser is shown, so a failure does not bring up the page of
  // another point.
  if (page && !BuildSaPaPage()) {
    Drop();
    return;
  }
  if (browser_ && browser_->Handle() != 0) browser_->Show(page);
  SizeFor(static_cast<int>(windowMode));
  SetWindowText(caption);
  ShowWindow(true);
  Invalidate();
}

void CRouteGuidePopup::SizeFor(int windowMode) {
  int w = 0, h = 0;
  switch (windowMode) {
    case 1: w = 254, h = 268; break;
    case 2: w = 254, h = 420; break;
    case 3: w = 320, h = 360; break;
    // Any other mode leaves the window at the size it has.
    default: return;
  }
  const RECT r = WindowRect();
  const int screenWidth = plat::ctl::GetSystemMetrics(SM_CXSCREEN);
  // The edge nearer the side of the screen stays put, so the window grows towards the middle. On a
  // 1920 wide screen a window from 1600 to 1860 that becomes 320 wide moves to 1540 and still ends
  // at 1860.
  const bool leftHalf = (r.left + r.right) / 2 < screenWidth / 2;
  const int left = leftHalf ? r.left : r.right - w;
  MoveWindow(RECT{left, r.top, left + w, r.top + h});
  const RECT c = GetClientRect();
  if (windowMode == 3 && browser_ && browser_->Handle() != 0) browser_->MoveWindow(RECT{4, 4, c.right - 4, c.bottom - 32});
}

bool CRouteGuidePopup::BuildSaPaPage() {
  CRouteMap& map = host_.Map();
  CRouteMap::L textSize = 0, codeCount = 0;
  if (map.GetSaPaDataSize(current_, &textSize, &codeCount) == 0 || textSize < 0 || codeCount < 0) return false;
  std::string text;
  // One element more than the count, so that data() points to real storage even when there are no
  // codes; the extra one is cut off after the call.
  std::vector<CRouteMap::L> codes(static_cast<std::size_t>(codeCount) + 1, 0);
  if (map.GetSaPaData(current_, &text, codes.data()) == 0) return false;
  codes.resize(static_cast<std::size_t>(codeCount));
  SaPaValues values;
  CRouteMap::L type = 0, icon = 0, windowMode = 0;
  std::string title, caption;
  // The title is optional: when this query fails the page is still written, with an empty title.
  if (map.GetRouteGuideInformationEx(current_, -1, &type, &title, &caption, &icon, &windowMode)) values.title = title;
  SplitSaPaText(text, values);
  values.facilities = codes_.Facilities(std::vector<std::int32_t>(codes.begin(), codes.end()));
  const std::string page = PagePath();
  if (!WriteSaPaPage(plat::fs::ProgramFile("Templates\\SaPa_Template.html"), page, values)) return false;
  return browser_ && browser_->Navigate(page);
}

void CRouteGuidePopup::ClosePopup() {
  // Recorded before current_ is cleared. A second call finds -1 and leaves the recorded point as
  // it was.
  if (current_ >= 0 && simulation_ != nullptr) simulation_->closedPoint = current_;
  current_ = -1;
  if (Handle() != 0) ShowWindow(false);
}

void CRouteGuidePopup::OnPaint(plat::PaintContext& pc) {
  if (current_ < 0) {
    ClosePopup();
    return;
  }
  const RECT r = picture_.GetWindowRect();
  const POINT tl = ScreenToClient(POINT{r.left, r.top});
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The simulation's distance while it runs, otherwise -1.
  const int simulated = simulation_ != nullptr && simulation_->running != 0 ? static_cast<int>(simulation_->distance) : -1;
  if (kind_ != kServiceArea) {
    // The control draws into an image of the picture area, copied onto the window.
    std::shared_ptr<plat::draw::DC> image(plat::draw::DC::CreateImage(std::max(w, 1), std::max(h, 1), 96, 96));
    // The control takes its drawing target as a handle number, so the image is entered in the
    // handle table for this one call. It is removed before the result is checked, so the failure
    // path leaves no entry behind.
    const plat::HandleId id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, image);
    CRouteMap::L area[4] = {0, 0, w, h};
    const CRouteMap::L drawn = host_.Map().DrawRouteGuide(static_cast<CRouteMap::L>(id), area, current_, blink_, simulated);
    plat::HandleTable::Instance().Remove(id);
    if (drawn != 1) {
      // Unlike Drop, this still has current_ set, so the point that could not be drawn is recorded
      // as the closed one.
      ClosePopup();
      return;
    }
    pc.dc->BitBlt(tl.x, tl.y, w, h, *image, 0, 0, SRCCOPY);
  }
  close_.Invalidate();
}

void CRouteGuidePopup::OnTimer(UINT_PTR id) {
  if (id != kBlinkTimer) return;
  if (IsWindowVisible() && current_ >= 0 && kind_ != kServiceArea && kind_ != kCrossingPicture) {
    // Alternates between 0 and 1 every 600 ms; OnPaint passes the phase to the control. Service
    // areas and crossing pictures are not repainted for it.
    blink_ ^= 1;
    Invalidate();
  }
}

bool CRouteGuidePopup::PreTranslateMessage(plat::ctl::MSG& msg) {
  // No context menu anywhere in the pop-up.
  if (msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP || msg.message == WM_RBUTTONDBLCLK) return true;
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CRouteGuidePopup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The timer is stopped while the window handle is still valid.
  if (msg == WM_DESTROY) KillTimer(kBlinkTimer);
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
