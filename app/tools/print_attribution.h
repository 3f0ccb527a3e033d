// The map data's attribution that a printed page carries over the map's
// lower-right corner, and its font at a height in the page's pixels: the
// print job draws it on the page, the map view's print preview over the
// map.
#pragma once

#include "platform/draw/font.h"
#include "platform/text/sjis_literal.h"

inline const char* PrintAttributionText() {
  using namespace plat::literals;
  return "地図データ (C) Pelmaro"_sj;
}
inline plat::draw::FontSpec PrintAttributionFont(int height) {
  using namespace plat::literals;
  plat::draw::FontSpec font;
  font.height = height;
  font.weight = 400;
  font.face = "ＭＳ ゴシック"_sj;
  return font;
}
