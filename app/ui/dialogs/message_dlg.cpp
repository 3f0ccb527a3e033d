// CMessageDlg: template, text lines, layout by width and type, icon, and the
// hand-over of a later start's command line.
#include "app/ui/dialogs/message_dlg.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/controls/icon.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

// LayoutButtons walks this list to show or hide each button; one left out would keep the
// WS_VISIBLE of the template.
constexpr int kButtonIds[] = {IDOK, IDCANCEL, kMessageThirdButton, kMessageHelpButton};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 282;
    t.cy = 43;
    t.fontFace = "ＭＳ Ｐゴシック"_sj;
    t.pointSize = 9;
    const std::uint32_t button = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
    // The three text lines share one rectangle, because LayoutWidth and LayoutLines size and place
    // them for each message. The icon place lacks WS_VISIBLE: it only marks where OnPaint draws.
    t.items = {
        {"Button", IDOK, "OK", button, 237, 1, 42, 12},
        {"Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, button, 237, 14, 42, 12},
        {"Button", kMessageThirdButton, "ｷｬﾝｾﾙ"_sj, button, 237, 26, 42, 12},
        {"Static", kMessageLine1, "Static", SS_LEFT | WS_VISIBLE, 31, 4, 191, 9},
        {"Static", kMessageLine1 + 1, "Static", SS_LEFT | WS_VISIBLE, 31, 4, 191, 9},
        {"Static", kMessageLine1 + 2, "Static", SS_LEFT | WS_VISIBLE, 31, 4, 191, 9},
        {"Button", kMessageHelpButton, "困ったときは"_sj, button, 237, 52, 42, 12},
        {"Static", kMessageIconPlace, "", SS_LEFT, 4, 4, 20, 20},
    };
    plat::dlg::RegisterDialogTemplate(kMessageDlgTemplate, t);
  });
}

// Open message dialogs, oldest first.
std::vector<HWND>& OpenDialogs() {
  static std::vector<HWND> open;
  return open;
}

// One action shared by all message dialogs, empty until SetHelpAction is called; OnCommand
// therefore tests it before calling.
std::function<void()>& HelpAction() {
  static std::function<void()> action;
  return action;
}

// The least distance kept between the dialog and the work area's edges.
constexpr int kScreenMargin = 8;

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }
RECT At(const RECT& r, int left, int top) { return RECT{left, top, left + Width(r), top + Height(r)}; }

}  // namespace

CMessageDlg::CMessageDlg(HWND parent) : CSkinDlg(kMessageDlgTemplate, parent) {
  RegisterTemplate();
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
  BindControl(kMessageThirdButton, &third_);
  BindControl(kMessageHelpButton, &help_);
  for (int i = 0; i < 3; ++i) BindControl(kMessageLine1 + i, &statics_[i]);
}

// Destroyed here and not left to the base: once ~CSkinDlg runs, the bound controls are gone and
// virtual calls no longer reach this class.
CMessageDlg::~CMessageDlg() { Destroy(); }

HWND CMessageDlg::TopOpenDialog() {
  std::vector<HWND>& open = OpenDialogs();
  // Handles whose windows no longer exist are dropped first, so the last entry left is a living
  // window.
  std::erase_if(open, [](HWND h) { return !plat::IsWindow(h); });
  return open.empty() ? 0 : open.back();
}

void CMessageDlg::SetHelpAction(std::function<void()> action) { HelpAction() = std::move(action); }

// Has to run before the dialog is created, since OnInitDialog lays out lines_ and type_ once. The
// text "a\r\nb\nc\nd" becomes "a", "b" and "cd"; a null text keeps the type and leaves three empty
// lines.
void CMessageDlg::SetMessage(const char* text, unsigned type) {
  type_ = type;
  for (std::string& line : lines_) line.clear();
  if (text == nullptr) return;
  int index = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n' && index < 2) {
      ++index;
    } else if (*p != '\n' && *p != '\r') {
      lines_[index] += *p;
    }
  }
}

int CMessageDlg::IconResource() const {
  // Keeps the icon bits only: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0x70 gives 0x20, the
  // question icon.
  switch (type_ & 0x70) {
    case MB_ICONHAND: return kIconHand;
    case MB_ICONQUESTION: return kIconQuestion;
    case MB_ICONEXCLAMATION: return kIconExclamation;
    case MB_ICONASTERISK: return kIconAsterisk;
    default: return 0;
  }
}

// Answers in client coordinates, the ones MoveChild takes, so a rectangle can be read, changed and
// written back. A missing control gives an all-zero rectangle.
RECT CMessageDlg::ChildRect(int id) const {
  const plat::ctl::Control* c = GetDlgItemControl(id);
  if (c == nullptr) return RECT{};
  const RECT screen = c->WindowRect();
  const POINT tl = ScreenToClient(POINT{screen.left, screen.top});
  return RECT{tl.x, tl.y, tl.x + Width(screen), tl.y + Height(screen)};
}

void CMessageDlg::MoveChild(int id, const RECT& rect) {
  if (plat::ctl::Control* c = GetDlgItemControl(id)) c->MoveWindow(rect);
}

bool CMessageDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  OpenDialogs().push_back(Handle());
  // Tells OnDestroy that there is a list entry to remove.
  registered_ = true;
  // The width comes first: it sets the texts, decides on wrapping and fixes the window's height,
  // and the other two steps centre on that height.
  LayoutWidth();
  LayoutLines();
  LayoutButtons();
  return true;
}

void CMessageDlg::LayoutWidth() {
  // Stays -1 when all three lines are empty, which below means that the width does not change.
  int widest = -1;
  for (int i = 0; i < 3; ++i) {
    if (lines_[i].empty()) {
      statics_[i].ShowWindow(false);
      continue;
    }
    statics_[i].SetText(lines_[i].c_str());
    widest = std::max(widest, statics_[i].GetTextWidth());
  }
  const RECT line = ChildRect(kMessageLine1);
  RECT window = WindowRect();
  // The dialog stays within the screen's work area: a line wider than the
  // room left beside the icon and the buttons wraps into rows.
  const RECT work = plat::ctl::GetWorkArea(POINT{(window.left + window.right) / 2, (window.top + window.bottom) / 2});
  // What is left for text once the icon, the buttons and both margins are taken off: a work area
  // of 1024, a window of 450 and a line of 300 give 1024 - 150 - 16 = 858 pixels.
  const int room = Width(work) - (Width(window) - Width(line)) - 2 * kScreenMargin;
  wrapped_ = widest > room && room > Width(line);
  if (wrapped_) widest = room;
  // Negative for short texts: a template line of 300 pixels and a widest text of 180 give -120, by
  // which the window's right edge, the lines and the button column all move.
  const int d = widest < 0 ? 0 : widest - Width(line);
  window.right += d;
  int grow = 0;
  for (int i = 0; i < 3; ++i) {
    RECT r = ChildRect(kMessageLine1 + i);
    r.right += d;
    if (wrapped_ && !lines_[i].empty()) {
      statics_[i].wordWrap = true;
      statics_[i].fontHeight = Height(r);
      // Measured at the new width, since that decides the number of rows, and never less than the
      // template's height. A 12-pixel line that needs 36 adds 24 to the window's height.
      const int height = std::max(Height(r), statics_[i].WrappedTextHeight(Width(r)));
      grow += height - Height(r);
      r.bottom = r.top + height;
    }
    MoveChild(kMessageLine1 + i, r);
  }
  window.bottom += grow;
  MoveWindow(window);
  // Read before IDOK moves, because its top and height set the whole column: a top of 2 and a
  // height of 20 put the second row at 23 and the third at 44. Cancel and help share the second
  // row.
  const RECT ok = ChildRect(IDOK);
  const int left = ok.left + d, bh = Height(ok);
  MoveChild(IDOK, At(ok, left, ok.top));
  MoveChild(IDCANCEL, At(ChildRect(IDCANCEL), left, ok.top + bh + 1));
  MoveChild(kMessageHelpButton, At(ChildRect(kMessageHelpButton), left, ok.top + bh + 1));
  MoveChild(kMessageThirdButton, At(ChildRect(kMessageThirdButton), left, ok.top + 2 * bh + 2));
}

void CMessageDlg::LayoutLines() {
  int last = -1;
  for (int i = 0; i < 3; ++i) {
    // The last line with text decides the layout, so an empty line before it keeps its place:
    // "a\n\nb" is laid out as three lines.
    if (!lines_[i].empty()) last = i;
  }
  if (last < 0) return;
  if (wrapped_) {
    // Rows of several heights: the lines one below the other, 2 pixels
    // apart, the block centred.
    int total = 0;
    // Heights of 36 and 12 make 50 with the gap; in a client area 80 high the block starts at 40 -
    // 25 = 15 and the second line at 53.
    for (int i = 0; i <= last; ++i) total += Height(ChildRect(kMessageLine1 + i)) + (i > 0 ? 2 : 0);
    int top = Height(GetClientRect()) / 2 - total / 2;
    for (int i = 0; i <= last; ++i) {
      const RECT r = ChildRect(kMessageLine1 + i);
      MoveChild(kMessageLine1 + i, At(r, r.left, top));
      top += Height(r) + 2;
    }
    return;
  }
  const int c = Height(GetClientRect()) / 2;
  const int h = Height(ChildRect(kMessageLine1));
  auto place = [&](int i, int top) {
    const RECT r = ChildRect(kMessageLine1 + i);
    MoveChild(kMessageLine1 + i, At(r, r.left, top));
  };
  // With c = 40 and h = 12 a single line starts at 34, two lines at 26 and 42, and three at 20, 34
  // and 48.
  if (last == 0) {
    place(0, c - h / 2);
  } else if (last == 1) {
    place(0, c - 2 - h);
    place(1, c + 2);
  } else {
    place(0, c - 3 * h / 2 - 2);
    place(1, c - h / 2);
    place(2, c + h / 2 + 2);
  }
}

// Runs after LayoutWidth, whose column it takes over: sets of one or two buttons are centred
// vertically here, larger ones stay where they are.
void CMessageDlg::LayoutButtons() {
  const unsigned set = type_ & 0x07;
  const RECT ok = ChildRect(IDOK);
  const int c = Height(GetClientRect()) / 2, bh = Height(ok);
  std::vector<int> shown;
  switch (set) {
    case MB_OK:
      shown = {IDOK};
      MoveChild(IDOK, At(ok, ok.left, c - bh / 2));
      break;
    case MB_OKCANCEL:
    case MB_YESNO:
    case kMessageOkHelp: {
      const int second = set == kMessageOkHelp ? kMessageHelpButton : IDCANCEL;
      shown = {IDOK, second};
      // The pair sits one pixel either side of the middle: with c = 40 and a height of 20, OK
      // starts at 19 and the second button at 41.
      MoveChild(IDOK, At(ok, ok.left, c - 1 - bh));
      MoveChild(second, At(ChildRect(second), ok.left, c + 1));
      break;
    }
    case MB_YESNOCANCEL: shown = {IDOK, IDCANCEL, kMessageThirdButton}; break;
    default: shown = {IDOK, IDCANCEL, kMessageThirdButton, kMessageHelpButton}; break;
  }
  // The questions reuse the IDOK and IDCANCEL buttons under other labels; OnOK and OnCancel turn
  // those ids into IDYES and IDNO.
  if (set == MB_YESNO || set == MB_YESNOCANCEL) {
    ok_.SetWindowText("はい"_sjv);
    cancel_.SetWindowText("いいえ"_sjv);
  }
  for (int id : kButtonIds) {
    if (plat::ctl::Control* b = GetDlgItemControl(id)) {
      b->ShowWindow(std::find(shown.begin(), shown.end(), id) != shown.end());
    }
  }
}

// The first button has the id IDOK in every set, so the type decides whether the dialog ends as
// IDOK or IDYES.
void CMessageDlg::OnOK() {
  switch (type_ & 0x07) {
    case MB_OK:
    case MB_OKCANCEL:
    case kMessageOkHelp: EndDialog(IDOK); break;
    case MB_YESNOCANCEL:
    case MB_YESNO: EndDialog(IDYES); break;
    default: break;
  }
}

// IDCANCEL: the second button (いいえ in the questions), and Escape and the
// close box where the box has no ｷｬﾝｾﾙ button of its own.
void CMessageDlg::OnCancel() {
  switch (type_ & 0x07) {
    case MB_OK:
    case MB_OKCANCEL:
    case kMessageOkHelp: EndDialog(IDCANCEL); break;
    case MB_YESNOCANCEL:
    case MB_YESNO: EndDialog(IDNO); break;
    default: break;
  }
}

// Escape and the close box of a box with the ｷｬﾝｾﾙ button are ｷｬﾝｾﾙ, not the
// いいえ that holds IDCANCEL: a person backing out of the question must not
// have chosen いいえ and lost what it asked about.
bool CMessageDlg::BacksOut() {
  if ((type_ & 0x07) != MB_YESNOCANCEL) return false;
  EndDialog(IDCANCEL);
  // True tells both callers, the Escape key and WM_CLOSE, that the message is used up and must not
  // go on to the base.
  return true;
}

bool CMessageDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // Tested before the base sees the key, where Escape would become IDCANCEL and, through OnCancel,
  // IDNO.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && BacksOut()) return true;
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  // This button has an id of its own because IDCANCEL is taken by いいえ in the three-button
  // question; its result is still IDCANCEL.
  if (id == kMessageThirdButton) {
    EndDialog(IDCANCEL);
    return true;
  }
  if (id == kMessageHelpButton) {
    // The help button does not end the dialog, so the message stays open for an answer.
    if (HelpAction()) HelpAction()();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CMessageDlg::OnPaint(plat::PaintContext& pc) {
  CSkinDlg::OnPaint(pc);
  const int icon = IconResource();
  if (icon == 0) return;
  const RECT place = ChildRect(kMessageIconPlace);
  const RECT& u = pc.rcPaint;
  // Right and bottom edges are exclusive, so an update rectangle that ends exactly at place.left
  // does not touch the icon.
  if (u.right <= place.left || place.right <= u.left || u.bottom <= place.top || place.bottom <= u.top) return;
  if (HICON handle = plat::dlg::LoadResourceIcon(icon)) plat::ctl::DrawIcon(*pc.dc, place.left, place.top, handle);
}

void CMessageDlg::OnDestroy() {
  if (registered_) {
    // Taken off the list before the base cleans up, so that TopOpenDialog stops answering with a
    // window that is going away.
    std::erase(OpenDialogs(), Handle());
    registered_ = false;
  }
  CSkinDlg::OnDestroy();
}

LRESULT CMessageDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE && BacksOut()) return 0;
  if (msg != WM_COPYDATA) return CSkinDlg::WindowProc(msg, wParam, lParam);
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // Posted and not sent, so the close waits in the queue while this message is still being
  // handled.
  plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
  // Sent and not posted, because the data behind a WM_COPYDATA lParam is valid only while its
  // sender waits.
  if (forwardWindow != 0) plat::SendMessage(forwardWindow, WM_COPYDATA, static_cast<WPARAM>(Handle()), lParam);
  return result;
}
