// Fonts: GDI-style font descriptions over Qt fonts.
//
// A Font is a shared handle to immutable data: copy it freely and share it
// between threads. A default-constructed Font is "no font".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/gdi_constants.h"

namespace plat::draw {

namespace detail {
struct FontData;
struct Access;
}  // namespace detail

// What a font is made from. Height follows the window-system rule: negative
// is the character height (em) in pixels, positive the cell height (ascent +
// descent), 0 a cell of 16 pixels. Width 0 is the face's own; otherwise the
// average character width. Escapement in tenths of a degree, counter-
// clockwise: 900 runs text upward, -900 (2700) downward; other values are
// taken to the nearest quarter turn; orientation is ignored. A face with a
// leading "@" is a vertical face: full-width characters stand upright and
// half-width ones lie on their side, so with escapement -900 the text reads
// as a vertical Japanese column. Faces are CP932; the Gothic faces map to
// IPAGothic (fixed pitch) and IPAPGothic (proportional), other faces to
// IPAPGothic.
struct FontSpec {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  std::string face;
};

// A font. Fonts need the QGuiApplication to exist (on any thread after it
// was created); without it Create returns no font and text draws nothing.
class Font {
 public:
  Font() = default;
  static Font Create(const FontSpec& spec);
  explicit operator bool() const { return data_ != nullptr; }
  const FontSpec& Spec() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<const detail::FontData> data_;
};

}  // namespace plat::draw
