// Text: horizontal, turned and vertical Japanese text.
//
// A text is first drawn into a coverage mask in its own frame (u along the
// text, v down across it, the cell's top at v = 0); the mask is then turned
// by the font's escapement and blended into the surface with our own loop.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/draw/dc_impl.h"
#include "platform/draw/font_data.h"
#include "platform/draw/text_layout.h"
#include "platform/text/text.h"

namespace plat::draw::detail {

namespace {

// How a double-byte character sits in a vertical column.
enum class VerticalKind { Upright, Turned, Corner };

// Decides how a character is drawn before the whole line is turned. Single-byte characters lie on
// their side whatever they are, so the size is tested first. The range in the default case takes
// in the corner, angle and lenticular brackets. A character that decoded to nothing comes in as 0
// and, if double-byte, counts as upright.
VerticalKind KindOf(std::string_view cp932Char, char32_t cp) {
  if (cp932Char.size() == 1) return VerticalKind::Turned;  // half-width
  switch (cp) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:  // 、。，．
      return VerticalKind::Corner;
    case 0x30FC: case 0xFF0D: case 0x2212: case 0x2010: case 0x2015: case 0x2014:  // ー － − ‐ ― —
    case 0xFF5E: case 0x301C: case 0x2026: case 0x2025: case 0xFF1D:              // ～ 〜 … ‥ ＝
    case 0xFF08: case 0xFF09: case 0xFF3B: case 0xFF3D: case 0xFF5B: case 0xFF5D:  // brackets
    case 0xFF1C: case 0xFF1E: case 0x3014: case 0x3015:
      return VerticalKind::Turned;
    default:
      return cp >= 0x3008 && cp <= 0x3011 ? VerticalKind::Turned : VerticalKind::Upright;
  }
}

// At least one pixel each way, because an image without a size is null and cannot be painted on.
// DrawTextLine also takes a null mask to mean that none has been made yet.
QImage NewMask(int width, int height) {
  QImage mask(std::max(width, 1), std::max(height, 1), QImage::Format_Alpha8);
  mask.fill(0);
  return mask;
}

}  // namespace

QString Decode(std::string_view cp932) { return QString::fromUtf8(plat::text::ToUtf8(cp932)); }

int Advance(const FontData& font, const QString& text) { return QFontMetrics(font.qfont).horizontalAdvance(text); }

// Adds up the advances character by character, exactly as VerticalMask moves u. The two must stay
// in step, or the end of a column would be cut off by the mask.
int VerticalLength(const FontData& font, std::string_view cp932) {
  QFontMetrics fm(font.qfont);
  int length = 0;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t n = plat::text::CharLength(cp932, i);
    length += fm.horizontalAdvance(Decode(cp932.substr(i, n)));
    i += n;
  }
  return length;
}

// White on an Alpha8 image leaves the glyphs' coverage in the bytes, and the colour comes later in
// BlendMask. The text starts at the left edge with its baseline at the ascent; whatever reaches
// beyond `length` is cut.
QImage HorizontalMask(const FontData& font, const QString& text, int length) {
  QImage mask = NewMask(length, font.height);
  QPainter p(&mask);
  p.setFont(font.qfont);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QPointF(0, font.ascent), text);
  return mask;
}

// Lays the column out as a horizontal line along u; the turn in BlendMask stands it up.
QImage VerticalMask(const FontData& font, std::string_view cp932, int length) {
  QImage mask = NewMask(length, font.height);
  QPainter p(&mask);
  p.setFont(font.qfont);
  p.setPen(QColor(255, 255, 255));
  QFontMetrics fm(font.qfont);
  const double h = font.height;
  int u = 0;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t n = plat::text::CharLength(cp932, i);
    std::string_view one = cp932.substr(i, n);
    i += n;
    QString ch = Decode(one);
    int advance = fm.horizontalAdvance(ch);
    char32_t cp = ch.isEmpty() ? 0 : ch.toUcs4().value(0);
    VerticalKind kind = KindOf(one, cp);
    if (kind == VerticalKind::Turned) {
      // Drawn as in a line: the final quarter turn lays it on its side.
      p.drawText(QPointF(u, font.ascent), ch);
    } else {
      // Turned back by a quarter turn here so that it ends up upright.
      double shift = kind == VerticalKind::Corner ? -0.6 * font.em : 0;
      p.save();
      // The origin moves to the cell's centre so that the turn keeps the character in its cell.
      // For punctuation the shift goes against both u and v, which after three quarter turns means
      // right and up: with an em of 20, by 12 pixels each, towards the cell's upper right corner.
      p.translate(u + advance / 2.0 + shift, h / 2 + shift);
      p.rotate(-90);
      p.drawText(QPointF(-advance / 2.0, -h / 2 + font.ascent), ch);
      p.restore();
    }
    u += advance;
  }
  return mask;
}

// Maps the mask's edges as BlendMask maps its pixels, so a change to one needs the same change in
// the other. With three turns, x = 100, v0 = 0 and a height of 16, the columns are 84 to 99. It
// tests only the clip's bounding box, so true does not promise a visible pixel.
bool MaskMeetsClip(const ClipRects& clip, int width, int height, const MaskPlacement& at) {
  if (clip.Empty()) return false;
  // The device pixels of the mask's first and last columns and rows.
  const int64_t u0 = at.u0, u1 = int64_t{at.u0} + width - 1, v0 = at.v0, v1 = int64_t{at.v0} + height - 1;
  int64_t left, right, top, bottom;
  switch (at.quarterTurns) {
    case 1: left = at.x + v0, right = at.x + v1, top = at.y - u1 - 1, bottom = at.y - u0 - 1; break;
    case 2: left = at.x - u1 - 1, right = at.x - u0 - 1, top = at.y - v1 - 1, bottom = at.y - v0 - 1; break;
    case 3: left = at.x - v1 - 1, right = at.x - v0 - 1, top = at.y + u0, bottom = at.y + u1; break;
    default: left = at.x + u0, right = at.x + u1, top = at.y + v0, bottom = at.y + v1; break;
  }
  const QRect& box = clip.Bounds();
  return left <= box.right() && right >= box.left() && top <= box.bottom() && bottom >= box.top();
}

// Walks the mask, turns each position onto the surface and mixes fg over either bk or the pixel
// already there. Clipping is checked per pixel, since a turned mask does not follow the clip's
// rows.
void BlendMask(const Surface& s, const ClipRects& clip, const QImage& mask, const MaskPlacement& at, uint32_t fg,
               bool opaque, uint32_t bk) {
  // Upright, only the rows and columns within the clip's bounds are walked.
  int vFrom = 0, vTo = mask.height(), uFrom = 0, uTo = mask.width();
  if (at.quarterTurns == 0 && !clip.Empty()) {
    const QRect& box = clip.Bounds();
    const int64_t x0 = int64_t{at.x} + at.u0, y0 = int64_t{at.y} + at.v0;
    // With the text's top at 10, a clip from row 14 to 19 and a mask 16 high, v runs from 4 up to
    // but not including 10. Using vFrom as the lower limit for vTo gives an empty range when the
    // mask lies outside.
    vFrom = static_cast<int>(std::clamp<int64_t>(box.top() - y0, 0, vTo));
    vTo = static_cast<int>(std::clamp<int64_t>(box.bottom() + 1 - y0, vFrom, vTo));
    uFrom = static_cast<int>(std::clamp<int64_t>(box.left() - x0, 0, uTo));
    uTo = static_cast<int>(std::clamp<int64_t>(box.right() + 1 - x0, uFrom, uTo));
  }
  for (int v = vFrom; v < vTo; ++v) {
    const uchar* row = mask.constScanLine(v);
    const int64_t V = int64_t{at.v0} + v;
    for (int u = uFrom; u < uTo; ++u) {
      int a = row[u];
      if (a == 0 && !opaque) continue;
      const int64_t U = int64_t{at.u0} + u;
      int64_t x, y;
      switch (at.quarterTurns) {
        // The - 1 is there because a turned pixel extends to the other side of its corner: with
        // one turn about (100, 50), the pixel U = 0, V = 0 lands on (100, 49).
        case 1: x = at.x + V; y = at.y - U - 1; break;
        case 2: x = at.x - U - 1; y = at.y - V - 1; break;
        case 3: x = at.x - V - 1; y = at.y + U; break;
        default: x = at.x + U; y = at.y + V; break;
      }
      // Checked in 64 bits before the casts below, which could otherwise bring a far-off position
      // back into the clip.
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
      if (!clip.Contains(static_cast<int>(x), static_cast<int>(y))) continue;
      uint32_t base = opaque ? bk : s.Get(static_cast<int>(x), static_cast<int>(y));
      uint32_t out;
      if (s.format == Format::Mono8) {
        // A mono surface cannot hold a mix, so half coverage decides between text and base.
        out = a >= 128 ? fg : base;
      } else {
        out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          int b = static_cast<int>(base >> shift & 0xFF), f = static_cast<int>(fg >> shift & 0xFF);
          out |= static_cast<uint32_t>(b + ((f - b) * a + 127) / 255) << shift;
        }
      }
      s.Put(static_cast<int>(x), static_cast<int>(y), out);
    }
  }
}

// Sets the offsets in the text's own frame, before the turn, so that alignment follows the
// direction of the text. The combined flags are compared whole and first, because TA_CENTER
// contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit. Centring a length of 21 gives u0 =
// -10. Offsets for left and top are not written, so the caller must pass them as zero.
void AlignInFrame(unsigned align, int length, const FontData& font, MaskPlacement& at) {
  if ((align & TA_CENTER) == TA_CENTER)
    at.u0 = -length / 2;
  else if (align & TA_RIGHT)
    at.u0 = -length;
  if ((align & TA_BASELINE) == TA_BASELINE)
    at.v0 = -font.ascent;
  else if (align & TA_BOTTOM)
    at.v0 = -font.height;
}

// Looks up a text by font, direction and content, adding an empty entry on a miss. A miss may
// clear the whole cache, so a reference from an earlier call must not be used after another Find.
TextMasks::Entry& TextMasks::Find(const FontSpec& spec, char kind, std::string_view text, bool& found) {
  key_.clear();
  const int32_t numbers[] = {spec.height, spec.width, spec.escapement, spec.orientation,
                             spec.weight, spec.italic, spec.underline,  kind};
  key_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  // The zero byte divides face from text; without it, face "A" with text "BC" would share a key
  // with face "AB" and text "C".
  key_.append(spec.face).push_back('\0');
  key_.append(text);
  auto it = entries_.find(key_);
  found = it != entries_.end();
  if (!found) {
    // Tested before the new entry is added, and Keep counts its bytes later, so the total can pass
    // kMaxBytes by the last mask kept.
    if (entries_.size() >= kMaxEntries || bytes_ >= kMaxBytes) {
      entries_.clear();
      bytes_ = 0;
    }
    it = entries_.emplace(key_, Entry{}).first;
  }
  return it->second;
}

// Counts the size before the move empties `mask`. An entry's former mask is not subtracted, so
// this is for entries that have none yet.
void TextMasks::Keep(Entry& entry, QImage mask) {
  bytes_ += static_cast<std::size_t>(mask.sizeInBytes());
  entry.mask = std::move(mask);
}

TextMasks& ThreadTextMasks() {
  thread_local TextMasks masks;
  return masks;
}

}  // namespace plat::draw::detail

namespace plat::draw {

namespace {

// Rejects hidden text in order of cost: by rows, then by measured length, and only then is a mask
// made. Text outside the clip still counts as success; false means missing font data or an
// unusable surface.
bool DrawTextLine(DC::Impl& d, int x, int y, std::string_view text, bool vertical, int quarterTurns) {
  const Font& font = d.CurrentFont();
  const detail::FontData* data = detail::Access::Data(font);
  detail::Surface s = d.Lock();
  if (data == nullptr || !s.Valid()) return false;
  // Text wholly outside the clip changes no pixel: its mask is not made,
  // and a line across (upright or upside down: its rows do not depend on
  // its length) wholly above or below the clip is not even measured.
  const detail::ClipRects clip = d.Clip(s);
  detail::MaskPlacement at{x, y, 0, 0, quarterTurns};
  if (quarterTurns % 2 == 0) {
    // Length 0 will do here because only v0 is read, and that does not depend on the length.
    detail::AlignInFrame(d.textAlign, 0, *data, at);
    const QRect& box = clip.Bounds();
    const int64_t height = std::max(data->height, 1), v0 = at.v0;
    // Upside down, the line lies above y: with y = 100, v0 = 0 and a height of 16 it covers rows
    // 84 to 99.
    const int64_t top = quarterTurns == 0 ? int64_t{y} + v0 : int64_t{y} - v0 - height;
    if (clip.Empty() || top > box.bottom() || top + height - 1 < box.top()) return true;
  }
  detail::TextMasks& masks = detail::ThreadTextMasks();
  bool found = false;
  detail::TextMasks::Entry& entry = masks.Find(data->spec, vertical ? 'v' : 'c', text, found);
  QString q;
  if (!found) {
    // The length is stored even if the clip test below ends the call, so an entry may be found
    // later with a length but no mask.
    q = detail::Decode(text);
    entry.length = vertical ? detail::VerticalLength(*data, text) : detail::Advance(*data, q);
  }
  const int length = entry.length;
  at = detail::MaskPlacement{x, y, 0, 0, quarterTurns};
  detail::AlignInFrame(d.textAlign, length, *data, at);
  if (!detail::MaskMeetsClip(clip, std::max(length, 1), std::max(data->height, 1), at)) return true;
  if (entry.mask.isNull()) {
    // On a hit the decoding above was skipped, so the text is decoded here, where it is needed for
    // drawing.
    if (found) q = detail::Decode(text);
    masks.Keep(entry, vertical ? detail::VerticalMask(*data, text, length) : detail::HorizontalMask(*data, q, length));
  }
  // An empty text still has a mask one pixel wide; the length test keeps an opaque background from
  // painting that column.
  detail::BlendMask(s, clip, entry.mask, at, detail::ToRgb(d.textColor), d.bkMode == OPAQUE && length > 0,
                    detail::ToRgb(d.bkColor));
  return true;
}

}  // namespace

bool DC::TextOut(int x, int y, std::string_view text) {
  const detail::FontData* data = detail::Access::Data(impl_->CurrentFont());
  if (data == nullptr) return false;
  return DrawTextLine(*impl_, x, y, text, data->vertical, data->quarterTurns);
}

// Ignores the font's own direction: three quarter turns make the column run down from y and, with
// default alignment, lie to the left of x.
bool DC::TextOutVertical(int x, int y, std::string_view text) { return DrawTextLine(*impl_, x, y, text, true, 3); }

// Measures in the text's own frame: the first value is the length along the text even when it is
// drawn turned or as a column.
Size DC::GetTextExtent(std::string_view text) const {
  const detail::FontData* data = detail::Access::Data(impl_->CurrentFont());
  if (data == nullptr) return Size{};
  int length = data->vertical ? detail::VerticalLength(*data, text) : detail::Advance(*data, detail::Decode(text));
  return Size{length, data->height};
}

TextMetrics DC::GetTextMetrics() const {
  const detail::FontData* data = detail::Access::Data(impl_->CurrentFont());
  if (data == nullptr) return TextMetrics{};
  return TextMetrics{data->height, data->ascent, data->descent, data->aveCharWidth};
}

}  // namespace plat::draw
