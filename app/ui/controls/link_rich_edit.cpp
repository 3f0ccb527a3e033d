/*
 * Keeps the links in the text coloured and clickable. A reflected EN_CHANGE leads to OnChange,
 * which scans the whole text, formats it and stores the ranges; mouse messages then turn a point
 * into one of those ranges through the rectangles of the lines it covers. The ranges are offsets
 * into the text of the last change, so they hold only while each change is notified.
 */
#include "app/ui/controls/link_rich_edit.h"

#include "platform/shell/shell.h"
#include "platform/window/cursor.h"

namespace {

// The underline bit is in the mask but not in the effects, so this format removes an underline
// instead of leaving it.
constexpr CHARFORMAT kPlain{CFM_COLOR | CFM_UNDERLINE, 0, RGB(0, 0, 0)};
constexpr CHARFORMAT kMail{CFM_COLOR | CFM_UNDERLINE, CFE_UNDERLINE, CLinkRichEdit::kMailColor};
constexpr CHARFORMAT kWeb{CFM_COLOR | CFM_UNDERLINE, CFE_UNDERLINE, CLinkRichEdit::kWebColor};

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Moves the selection; the caller saves and restores it.
void CLinkRichEdit::Format(int start, int end, const CHARFORMAT& cf) {
  SetSel(start, end);
  SetSelectionCharFormat(cf);
}

void CLinkRichEdit::OnChange() {
  // Cleared first, so an early return leaves no ranges of the old text.
  mail_.clear();
  web_.clear();
  if (GetLineCount() == 0) return;
  const std::string text = GetWindowText();  // a copy: the scan never touches the control's text
  int selStart = 0, selEnd = 0;
  if (text.size() < 2) {
    GetSel(selStart, selEnd);
    Format(0, 1, kPlain);
    SetDefaultCharFormat(kPlain);
    SetSel(selStart, selEnd);
    if (text.empty()) return;
  }
  GetSel(selStart, selEnd);
  // Everything turns plain first, so text that is no longer a link loses its look.
  Format(0, -1, kPlain);
  SetDefaultCharFormat(kPlain);
  const LinkScanResult found = ScanLinks(text);
  for (const LinkRange& r : found.mail) Format(r.start, r.end, kMail);
  for (const LinkRange& r : found.web) Format(r.start, r.end, kWeb);
  mail_ = found.mail;
  web_ = found.web;
  SetSel(selStart, selEnd);
  SetSelectionCharFormat(kPlain);  // typing goes on in plain text
}

std::vector<RECT> CLinkRichEdit::GetRangeRects(int start, int end) {
  std::vector<RECT> rects;
  const int lines = GetLineCount();
  const int h = LineHeight();
  const int textEnd = static_cast<int>(GetWindowText().size());
  for (int line = 0; line < lines; ++line) {
    const int first = LineIndex(line);
    const int next = line + 1 < lines ? LineIndex(line + 1) : textEnd;
    const int lineEnd = line + 1 < lines ? next : first + LineLength(first);
    // Skips lines the range does not touch. With lines starting at 0, 10 and 20, a range from 5 to
    // 25 gives three rectangles, starting at characters 5, 10 and 20.
    if (!(lineEnd > start && first < end)) continue;
    const bool isFirst = start >= first;
    const bool isLast = end <= lineEnd || line + 1 >= lines;
    const POINT topLeft = PosFromChar(isFirst ? start : first);
    const POINT last = PosFromChar(isLast ? end - 1 : next - 1);
    rects.push_back(RECT{topLeft.x, topLeft.y, last.x, last.y + h});
  }
  return rects;
}

// The last hit counts, so a web link inside a mail run wins, as in the colouring. The pointer goes
// into mail_ or web_ and is valid only until the next OnChange.
const LinkRange* CLinkRichEdit::GetLinkAtPoint(int x, int y) {
  if (GetLineCount() == 0 || (mail_.empty() && web_.empty())) return nullptr;
  const LinkRange* hit = nullptr;
  for (const std::vector<LinkRange>* ranges : {&mail_, &web_}) {
    for (const LinkRange& r : *ranges) {
      for (const RECT& rc : GetRangeRects(r.start, r.end)) {
        if (Inside(rc, x, y)) hit = &r;
      }
    }
  }
  return hit;
}

bool CLinkRichEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HiWord(wParam) == EN_CHANGE) {
    OnChange();
    *result = 0;
    return true;
  }
  return RichEdit::OnChildNotify(msg, wParam, lParam, result);
}

LRESULT CLinkRichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE) {
    const POINT pt = PointFromLParam(lParam);
    if (GetLinkAtPoint(pt.x, pt.y) != nullptr) plat::SetCursor(plat::LoadStandardCursor(IDC_HAND));
  } else if (msg == WM_LBUTTONDOWN) {
    const POINT pt = PointFromLParam(lParam);
    if (const LinkRange* link = GetLinkAtPoint(pt.x, pt.y)) {
      // The vector that holds the range tells its kind.
      const bool web = link >= web_.data() && link < web_.data() + web_.size();
      // GetSelText reads the selection, so the link is selected first.
      SetSel(link->start, link->end);
      plat::shell::OpenUrl(LinkAddress(GetSelText(), web));
    }
  }
  return RichEdit::WindowProc(msg, wParam, lParam);
}
