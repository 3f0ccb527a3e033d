// Text drawing helpers shared by TextOut and DrawText (internal).
#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/draw/font_data.h"
#include "platform/draw/internal.h"

namespace plat::draw::detail {

QString Decode(std::string_view cp932);
// Length along the text: horizontal, and as a vertical column.
int Advance(const FontData& font, const QString& text);
int VerticalLength(const FontData& font, std::string_view cp932);

// Coverage masks of a text in its own frame: `length` wide, a cell high.
QImage HorizontalMask(const FontData& font, const QString& text, int length);
QImage VerticalMask(const FontData& font, std::string_view cp932, int length);

// Where a mask goes: its pixel (u, v) is the text-frame pixel
// (u0 + u, v0 + v) about the reference point (x, y), turned by quarter
// turns counter-clockwise.
struct MaskPlacement {
  int x = 0, y = 0;
  int u0 = 0, v0 = 0;
  int quarterTurns = 0;
};
// Moves the frame origin for TA_CENTER/TA_RIGHT and TA_BASELINE/TA_BOTTOM.
void AlignInFrame(unsigned align, int length, const FontData& font, MaskPlacement& at);
// The lengths and masks of the texts this thread drew last, by font, kind
// and text: a map's labels and a window's readouts come again at every
// draw. A mask depends only on these (a font's data follows from its
// description); a text measured but not drawn keeps only its length.
// Kinds: 'c' a CP932 line, 'v' a CP932 column, 'u' a UTF-16 line.
class TextMasks {
 public:
  struct Entry {
    int length = 0;
    QImage mask;  // null until the text is drawn
  };
  // The entry of a text, made (length 0, no mask) when new; valid until the
  // next Find of this thread.
  Entry& Find(const FontSpec& spec, char kind, std::string_view text, bool& found);
  void Keep(Entry& entry, QImage mask);

 private:
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
  std::string key_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t bytes_ = 0;
};
TextMasks& ThreadTextMasks();

// Whether a mask of width x height placed at `at` meets the clip's bounds.
bool MaskMeetsClip(const ClipRects& clip, int width, int height, const MaskPlacement& at);
// Blends the text colour by coverage; with `opaque` the whole mask area
// starts from the background colour.
void BlendMask(const Surface& s, const ClipRects& clip, const QImage& mask, const MaskPlacement& at, uint32_t fg,
               bool opaque, uint32_t bk);

}  // namespace plat::draw::detail
