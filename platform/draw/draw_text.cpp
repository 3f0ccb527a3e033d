// DrawText: lines of text placed in a rectangle.
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

#include "platform/draw/dc_impl.h"
#include "platform/draw/text_layout.h"

namespace plat::draw {

namespace {

// Turns a CP932 string into placed lines of text and either measures or draws them. DrawText
// decodes the string, splits it at line ends, takes out the "&" marks and wraps what is too wide,
// all into one list of TextLine. The widths stored there then give either the DT_CALCRECT answer
// or each line's position. Measuring and drawing meet in this thread's text entries, so a length
// measured for an unwrapped line is found again when its mask is needed.
struct TextLine {
  QString text;
  int underline = -1;  // index of the character after a single "&"
  // In pixels; StripPrefix leaves it 0 and DrawText fills it in, while WrapLine measures each
  // piece itself.
  int width = 0;
};

// The result has at least one line: empty text gives one empty line, and "a\r\n" gives "a" and an
// empty line that still adds to the height.
std::vector<QString> SplitLines(const QString& all, bool single) {
  std::vector<QString> lines;
  if (single) {
    // Line ends are removed without a space in their place, so "a\r\nb" becomes "ab".
    QString one = all;
    one.remove(QLatin1Char('\r'));
    one.remove(QLatin1Char('\n'));
    lines.push_back(one);
    return lines;
  }
  QString current;
  for (qsizetype i = 0; i < all.size(); ++i) {
    QChar c = all[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines.push_back(current);
      current.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n')) ++i;
    } else {
      current += c;
    }
  }
  lines.push_back(current);
  return lines;
}

// "A&&B&C" becomes "A&BC" with underline 3, an index into the stripped text. Only the first marked
// character is underlined, and a lone "&" at the very end is kept as text.
TextLine StripPrefix(const QString& text) {
  TextLine line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      if (text[i] != QLatin1Char('&') && line.underline < 0) line.underline = static_cast<int>(line.text.size());
    }
    line.text += text[i];
  }
  return line;
}

QString WithoutTrailingSpaces(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// The longest start of `text` of whole characters (graphemes) that fits
// `width` pixels; at least one character.
qsizetype CharactersThatFit(const detail::FontData& font, const QString& text, int width) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype fits = -1;
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    // The first character is taken without measuring, so the result is above 0 for non-empty text
    // and WrapLine moves on even when the width is less than one character.
    if (fits > 0 && detail::Advance(font, text.left(at)) > width) break;
    fits = at;
    if (at >= text.size()) break;
  }
  return fits;
}

// The pieces of one line that fit `width` pixels, broken where the Unicode
// line-break rules allow it (after a word's spaces, between Japanese
// characters); spaces at a break are dropped. A piece with no break inside
// that fits stays whole and overhangs, as a long word does, unless
// `breakWords` (DT_EDITCONTROL) breaks it between characters.
void WrapLine(const detail::FontData& font, const TextLine& line, int width, bool breakWords,
              std::vector<TextLine>& out) {
  QString rest = line.text;
  // Where `rest` starts within line.text, needed to carry the underline index over to a piece.
  int offset = 0;
  while (true) {
    qsizetype cut = rest.size();
    if (detail::Advance(font, rest) > width) {
      QTextBoundaryFinder finder(QTextBoundaryFinder::Line, rest);
      qsizetype fits = -1, first = -1;
      for (qsizetype at = finder.toNextBoundary(); at > 0 && at < rest.size(); at = finder.toNextBoundary()) {
        if (first < 0) first = at;
        // Spaces before a break do not count: with 10-pixel characters and a width of 35, "aaa
        // bbb" breaks after the space because "aaa" takes 30.
        if (detail::Advance(font, WithoutTrailingSpaces(rest.left(at))) > width) break;
        fits = at;
      }
      // The last break that fits wins. With none, the text is cut between characters or, without
      // `breakWords`, at its first break, so that only the long word overhangs.
      if (fits > 0) cut = fits;
      else if (breakWords) cut = CharactersThatFit(font, rest, width);
      else if (first > 0) cut = first;
    }
    TextLine piece{WithoutTrailingSpaces(rest.left(cut)), -1, 0};
    // With offset 4, an underline at 5 becomes 1 in this piece. A mark on a dropped space falls
    // outside the piece and is lost.
    if (line.underline >= offset && line.underline < offset + piece.text.size()) piece.underline = line.underline - offset;
    piece.width = detail::Advance(font, piece.text);
    out.push_back(std::move(piece));
    if (cut >= rest.size()) return;
    // Counts the dropped spaces too, as `cut` does; the trimmed piece's size would shift later
    // underlines.
    offset += static_cast<int>(cut);
    rest = rest.mid(cut);
  }
}

// A line's entry in this thread's texts, its length measured when new.
detail::TextMasks::Entry& LineEntry(const detail::FontData& font, const QString& text) {
  bool found = false;
  detail::TextMasks::Entry& entry = detail::ThreadTextMasks().Find(
      font.spec, 'u', std::string_view(reinterpret_cast<const char*>(text.utf16()), sizeof(char16_t) * text.size()),
      found);
  // Only the length is filled in here; the mask may still be null until DrawText needs it.
  if (!found) entry.length = detail::Advance(font, text);
  return entry;
}

int LineWidth(const detail::FontData& font, const QString& text) { return LineEntry(font, text).length; }

}  // namespace

int DC::DrawText(std::string_view text, RECT& rect, unsigned format) {
  Impl& d = *impl_;
  const detail::FontData* font = detail::Access::Data(d.CurrentFont());
  if (font == nullptr) return 0;
  std::vector<TextLine> lines;
  // DT_SINGLELINE wins over DT_WORDBREAK, and a rectangle without width is not wrapped at all.
  const bool wrap = (format & (DT_WORDBREAK | DT_SINGLELINE)) == DT_WORDBREAK && rect.right > rect.left;
  for (const QString& raw : SplitLines(detail::Decode(text), (format & DT_SINGLELINE) != 0)) {
    TextLine line = (format & DT_NOPREFIX) ? TextLine{raw, -1, 0} : StripPrefix(raw);
    line.width = LineWidth(*font, line.text);
    if (wrap && line.width > rect.right - rect.left)
      WrapLine(*font, line, rect.right - rect.left, (format & DT_EDITCONTROL) != 0, lines);
    else
      lines.push_back(std::move(line));
  }
  int widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  const int lineHeight = font->height;
  const int total = lineHeight * static_cast<int>(lines.size());
  // Returns before Lock, so measuring needs no surface. The incoming width has already served as
  // the wrap limit; the new one may be smaller, or larger when a word overhangs.
  if (format & DT_CALCRECT) {
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }
  detail::Surface s = d.Lock();
  if (!s.Valid()) return 0;
  QRegion region = d.ClipRegion(s);
  if (!(format & DT_NOCLIP)) {
    // QRect built from two points includes both, hence the - 1: left 0 and right 10 cover pixels 0
    // to 9. An empty rectangle clips everything away.
    region &= rect.right > rect.left && rect.bottom > rect.top
                  ? QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                  : QRect();
  }
  detail::ClipRects clip(s, &region);
  int top = rect.top;
  // Vertical placement applies to single lines only. A line taller than the rectangle starts above
  // it when centred: height 10 and line height 16 give rect.top - 3.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect.bottom - lineHeight;
  }
  const uint32_t fg = detail::ToRgb(d.textColor), bk = detail::ToRgb(d.bkColor);
  for (const TextLine& line : lines) {
    int x = rect.left;
    if (format & DT_CENTER)
      x = rect.left + (rect.right - rect.left - line.width) / 2;
    else if (format & DT_RIGHT)
      x = rect.right - line.width;
    const detail::MaskPlacement at{x, top, 0, 0, 0};
    if (detail::MaskMeetsClip(clip, std::max(line.width, 1), std::max(font->height, 1), at)) {
      detail::TextMasks::Entry& entry = LineEntry(*font, line.text);
      // A mask is made for a given width, so one kept under another length is made anew. The
      // length is updated only after this test, which needs the old value.
      if (entry.mask.isNull() || entry.length != line.width)
        detail::ThreadTextMasks().Keep(entry, detail::HorizontalMask(*font, line.text, line.width));
      entry.length = line.width;
      detail::BlendMask(s, clip, entry.mask, at, fg, d.bkMode == OPAQUE && line.width > 0, bk);
    }
    if (line.underline >= 0) {
      // The underlined cell lies between the advances of the text before the character and of the
      // text including it.
      int from = x + detail::Advance(*font, line.text.left(line.underline));
      int to = x + detail::Advance(*font, line.text.left(line.underline + 1));
      for (int ux = from; ux < to; ++ux) detail::Plot(s, clip, ux, top + font->ascent + 1, fg, R2_COPYPEN);
    }
    top += lineHeight;
  }
  return total;
}

}  // namespace plat::draw
