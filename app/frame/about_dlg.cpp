// CAboutDlg and CStaffRollDlg: templates, texts and the credits' scrolling.
#include "app/frame/about_dlg.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/controls/control_messages.h"
#include "platform/controls/icon.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "app/ui/skin/skin_access.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Registers both templates together. Each dialog's constructor calls this, and call_once makes the
// later calls do nothing.
void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::uint32_t button = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
    const std::uint32_t text = SS_LEFT | WS_VISIBLE;
    plat::dlg::DialogTemplate about;
    about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    about.cx = 220;
    about.cy = 90;
    about.fontFace = "ＭＳ Ｐゴシック"_sj;
    // Each row gives class, id, text, style, then x, y, width and height in dialog units. The
    // product name and version start empty and are filled in by OnInitDialog.
    about.items = {
        {"Static", kAboutIcon, "", SS_LEFT, 10, 10, 20, 20},  // hidden: where the icon goes
        {"Static", kAboutProductName, "", text, 40, 10, 170, 10},
        {"Static", kAboutVersion, "", text, 40, 24, 170, 10},
        {"Static", kAboutNotice1, "本ソフトウェアの無断複製・転載を禁じます。"_sj, text, 34, 40, 184, 9},
        {"Static", kAboutNotice2, "地図データの著作権は各提供元に帰属します。"_sj, text, 34, 52, 184, 9},
        {"Button", kAboutOk, "OK", button | BS_DEFPUSHBUTTON, 160, 70, 50, 14},
    };
    plat::dlg::RegisterDialogTemplate(kAboutDlgTemplate, about);

    plat::dlg::DialogTemplate roll;
    roll.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    roll.cx = 200;
    roll.cy = 150;
    roll.fontFace = "ＭＳ Ｐゴシック"_sj;
    roll.items = {{"Button", kStaffRollOk, "OK", button | BS_DEFPUSHBUTTON, 140, 130, 50, 14}};
    plat::dlg::RegisterDialogTemplate(kStaffRollTemplate, roll);
  });
}

// A WM_COMMAND packs the notification code in the high word and the control id in the low word.
// For wParam 1001 the high word is 0, which is BN_CLICKED, and the low word is kAboutOk, so it
// counts as a click on OK.
bool IsClick(WPARAM wParam, int id) { return HiWord(wParam) == BN_CLICKED && LoWord(wParam) == id; }

}  // namespace

CAboutDlg::CAboutDlg(HWND parent, std::string versionText)
    : CSkinDlg(kAboutDlgTemplate, parent), version_(std::move(versionText)) {
  RegisterTemplates();
  BindControl(kAboutProductName, &name_);
  BindControl(kAboutVersion, &versionLine_);
  BindControl(kAboutNotice1, &notice1_);
  BindControl(kAboutNotice2, &notice2_);
  BindControl(kAboutOk, &ok_);
}

CAboutDlg::~CAboutDlg() { Destroy(); }

bool CAboutDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  name_.SetText("ペルマロNAVI(PC)"_sj);
  versionLine_.SetText(("Version " + version_).c_str());
  return true;
}

bool CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (IsClick(wParam, kAboutOk)) {
    EndDialog(IDOK);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CAboutDlg::OnPaint(plat::PaintContext& pc) {
  // The base paints first; otherwise its background would cover the icon.
  CSkinDlg::OnPaint(pc);
  const plat::ctl::Control* place = GetDlgItemControl(kAboutIcon);
  const HICON icon = plat::dlg::LoadResourceIcon(kProgramIconId);
  if (place == nullptr || icon == 0) return;
  // The hidden control serves only as a position, so moving it in the template moves the icon. Its
  // rectangle is in screen coordinates and must be converted for drawing in the client area.
  const RECT at = place->WindowRect();
  const POINT topLeft = ScreenToClient(POINT{at.left, at.top});
  plat::ctl::DrawIcon(*pc.dc, topLeft.x, topLeft.y, icon);
}

CStaffRollDlg::CStaffRollDlg(HWND parent) : CSkinDlg(kStaffRollTemplate, parent) {
  RegisterTemplates();
  BindControl(kStaffRollOk, &ok_);
}

CStaffRollDlg::~CStaffRollDlg() { Destroy(); }

bool CStaffRollDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  SetWindowText("スタッフ"_sj);
  const std::string text = "スタッフ1 \nスタッフ2\nスタッフ3\nスタッフ4 \nスタッフ5 \nスタッフ6"_sj;
  // The last line has no newline after it, hence the 1. The text here has 5 newlines, so 6 lines
  // and a height of 6 * 16 = 96 pixels.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const RECT client = GetClientRect();
  // The credits start just below the visible client area and scroll in from there.
  top_ = client.bottom;
  height_ = kLineHeight * lines;
  // Without the credits control the dialog still opens; rolling_ stays false and no timer is
  // started.
  if (!credits_.Create(text, SS_LEFT | WS_VISIBLE, RECT{100, top_, 200, top_ + height_}, Handle(), kStaffRollText)) {
    return true;
  }
  plat::draw::FontSpec spec;
  spec.height = 15;
  spec.weight = FW_NORMAL;
  spec.face = "ＭＳ ゴシック"_sj;
  font_ = plat::draw::Font::Create(spec);
  if (font_) credits_.SetFont(font_, false);
  rolling_ = SetTimer(kTimerId, kPeriodMs);
  return true;
}

// Moves the credits up one pixel per tick and stops once their bottom edge reaches half the
// window's height. With a window 300 high, credits 96 high and a start at 270, that is at top_ 54
// (54 + 96 = 150), after 216 ticks or about 6.5 seconds at 30 ms each.
void CStaffRollDlg::OnTimer(UINT_PTR id) {
  if (id != kTimerId || !rolling_) return;
  --top_;
  credits_.Move(RECT{100, top_, 200, top_ + height_});
  const RECT window = WindowRect();
  if (top_ + height_ <= (window.bottom - window.top) / 2) Stop();
}

// May be called repeatedly: the end of the roll, the OK button and OnDestroy all come here, and
// only the first call while rolling kills the timer.
void CStaffRollDlg::Stop() {
  if (rolling_) KillTimer(kTimerId);
  rolling_ = false;
}

bool CStaffRollDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (IsClick(wParam, kStaffRollOk)) {
    Stop();
    EndDialog(IDOK);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CStaffRollDlg::OnDestroy() {
  // The timer belongs to the window, so it is stopped before the base class finishes the teardown.
  Stop();
  CSkinDlg::OnDestroy();
}

namespace {

// Applies the shared style before DoModal creates the window. DoModal returns when the dialog
// ends, so the callers can keep the dialog on their stack.
template <class D>
int RunStyled(D& dialog) {
  dialog.SetSkinStyle(GetAppSkin().dialogBG, "バージョン情報"_sj, plat::dlg::LoadResourceIcon(kProgramIconId), 1,
                      nullptr);
  return dialog.DoModal();
}

}  // namespace

int RunAboutBox(HWND parent, const std::string& versionText) {
  CAboutDlg dialog(parent, versionText);
  return RunStyled(dialog);
}

int RunStaffRoll(HWND parent) {
  CStaffRollDlg dialog(parent);
  return RunStyled(dialog);
}
