// The import count dialog.
#include "app/favorites/imports/import_count_dlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_result_text.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr std::size_t kMaxFileName = 260;
// The shares of the list's width the file name, count and result columns take.
constexpr double kNameShare = 0.26, kCountShare = 0.11, kFlagShare = 0.52;

// Gives the number, a space and the counter word, so 12 becomes "12 件". WidenForTexts measures
// this same text, which keeps the measured and the shown width alike.
std::string CountText(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d ", n);
  return buf + std::string("件"_sj);
}

}  // namespace

CImportCountDlg::CImportCountDlg(HWND parent) : CSkinDlg(kImportCountTemplate, parent) {
  RegisterImportDialogTemplates();
  BindControl(kImportCountList, &list_);
  BindControl(IDOK, &ok_);
}

// The window is destroyed here, while list_ and ok_ still exist; the members go only after this
// body has run.
CImportCountDlg::~CImportCountDlg() { Destroy(); }

// Rows are only stored here and reach the list in OnInitDialog, so they must be added before the
// dialog opens. "C:\data\a.xml" is kept as "a.xml".
void CImportCountDlg::AddResult(const char* path, int read, int registered, std::uint32_t code) {
  if (path == nullptr || *path == '\0') return;
  std::string_view name(path);
  if (const std::size_t cut = name.find_last_of("\\/"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  rows_.push_back({fav::CutText(name, kMaxFileName), read, registered, code});
}

void CImportCountDlg::WidenForTexts() {
  // A cell keeps 2 pixels at either side of its text.
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  // Text widths depend on the font, so the list's own font is selected before measuring.
  dc->SelectFont(list_.GetFont());
  CImportResultText texts;
  const int now = list_.GetClientRect().right;
  int need = now;
  // Finds the list width at which a column of this share holds the text. A 50 pixel text in the
  // name column needs 54 / 0.26 = 207.7, so 208, and 208 * 0.26 gives 54 again; without the added
  // 1, 207 would give a column of only 53.
  const auto widthFor = [&](const std::string& text, double share) {
    return static_cast<int>((dc->GetTextExtent(text).cx + 4) / share) + 1;
  };
  for (const Row& row : rows_) {
    need = std::max({need, widthFor(row.file, kNameShare), widthFor(CountText(row.read), kCountShare),
                     widthFor(CountText(row.registered), kCountShare), widthFor(texts.GetText(row.code), kFlagShare)});
  }
  const RECT window = WindowRect();
  const RECT work = plat::ctl::GetWorkArea(POINT{window.left, window.top});
  // The growth is limited to what the work area has beyond the window's present width. A list of
  // 300 needing 401 in a window of 327 on a work area of 1920 grows by min(101, 1593) = 101; when
  // nothing more is needed the growth is 0 and the window stays.
  const int grow = std::min(need - now, (work.right - work.left) - (window.right - window.left));
  if (grow > 0) MoveWindow(RECT{window.left, window.top, window.right + grow, window.bottom});
}

bool CImportCountDlg::OnInitDialog() {
  list_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The list gets its place first, because the column widths below are taken from its client
  // width.
  Layout();
  const struct {
    const char* title;
    double share;
  } columns[] = {
      {"ファイル名"_sj, kNameShare}, {"読込"_sj, kCountShare}, {"登録"_sj, kCountShare}, {"ﾌﾗｸﾞ"_sj, kFlagShare}};
  int c = 0;
  for (const auto& col : columns)
    list_.InsertColumn(c++, col.title, LVCFMT_LEFT, static_cast<int>(list_.GetClientRect().right * col.share));
  CImportResultText texts;
  for (const Row& row : rows_) {
    // Each row goes in at the top: the last file stands first.
    const int item = list_.InsertItem(0, row.file);
    list_.SetItemText(item, 1, CountText(row.read));
    list_.SetItemText(item, 2, CountText(row.registered));
    list_.SetItemText(item, 3, texts.GetText(row.code));
  }
  // Wide enough for the texts of the rows, so no file name or result is cut
  // (the window stays inside the work area; the columns keep their shares).
  // The rows are in first: the width is what the list has beside its
  // vertical scroll bar when they bring one.
  WidenForTexts();
  // Fits the controls to the widened window before the final column widths are computed. The
  // shares add up to 1.00, and rounding down keeps the columns from exceeding the client width.
  Layout();
  const int width = list_.GetClientRect().right;
  c = 0;
  for (const auto& col : columns) list_.SetColumnWidth(c++, static_cast<int>(width * col.share));
  return true;
}

void CImportCountDlg::Layout() {
  // A WM_SIZE can arrive before the controls have been created; there is nothing to place then.
  if (list_.Handle() == 0 || ok_.Handle() == 0) return;
  const RECT client = GetClientRect();
  const RECT okRect = plat::ctl::GetWindowRect(ok_.Handle());
  const int okW = okRect.right - okRect.left, okH = okRect.bottom - okRect.top;
  // In a client area of 321 x 210 with an 80 x 24 button, the button's top is 183 and its left
  // 120; the list below then ends at 315 and 178.
  const int okTop = client.bottom - 3 - okH;
  const int okLeft = (client.right - okW) / 2;
  ok_.MoveWindow(RECT{okLeft, okTop, okLeft + okW, okTop + okH});
  // The list keeps its upper left corner; only its right and bottom edges follow the window.
  const RECT listRect = plat::ctl::GetWindowRect(list_.Handle());
  const POINT topLeft = ScreenToClient(POINT{listRect.left, listRect.top});
  list_.MoveWindow(RECT{topLeft.x, topLeft.y, client.right - 6, okTop - 5});
}

void CImportCountDlg::OnOK() {
  // The rows go on either way of closing, so a further run of the same object starts with an empty
  // list.
  rows_.clear();
  EndDialog(IDOK);
}

void CImportCountDlg::OnCancel() {
  rows_.clear();
  EndDialog(IDCANCEL);
}

LRESULT CImportCountDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZING:
      if (lParam != 0) {
        // lParam points at the drag rectangle, which is corrected in place; returning 1 tells the
        // system that the message was handled.
        RECT& r = *reinterpret_cast<RECT*>(lParam);
        r = KeepMinimumSize(static_cast<int>(wParam), r, kImportCountMinWidth, kImportCountMinHeight);
      }
      return 1;
    case WM_SIZE: {
      // The base class handles the new size first, then the controls are placed in the resulting
      // client area.
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      Layout();
      return r;
    }
    case WM_NCHITTEST: {
      const LRESULT hit = CSkinDlg::WindowProc(msg, wParam, lParam);
      // Hit codes 10 to 17 are HTLEFT to HTBOTTOMRIGHT.
      if (hit >= 10 && hit <= 17) SendMessage(WM_NCPAINT, 1, 0);  // over a sizing border: the caption line again
      return hit;
    }
    case WM_NCLBUTTONUP: {
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      if (static_cast<LRESULT>(wParam) == HTCAPTION) SendMessage(WM_NCPAINT, 1, 0);
      return r;
    }
    default: return CSkinDlg::WindowProc(msg, wParam, lParam);
  }
}

// Only a dragged edge moves, the opposite one stays. With a minimum width of 327, dragging the
// left edge of 100..300 gives a left of 300 - 327 = -27. A size too small in a direction that is
// not being dragged is left alone.
RECT KeepMinimumSize(int edge, RECT r, int minWidth, int minHeight) {
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  if (r.right - r.left < minWidth) {
    if (left) r.left = r.right - minWidth;
    if (right) r.right = r.left + minWidth;
  }
  if (r.bottom - r.top < minHeight) {
    if (top) r.top = r.bottom - minHeight;
    if (bottom) r.bottom = r.top + minHeight;
  }
  return r;
}
