/*
 * Fills a font specification from the given height and a fixed face, keeping nothing between
 * calls.
 */
#include "app/ui/controls/skin_font.h"

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

plat::draw::Font SkinControlFont(int height) {
  plat::draw::FontSpec spec;
  spec.height = height;
  spec.weight = FW_NORMAL;
  spec.face = "ＭＳ ゴシック"_sj;
  return plat::draw::Font::Create(spec);
}
