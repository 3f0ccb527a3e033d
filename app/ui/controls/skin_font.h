// The font the self-painted controls draw their text in: the fixed-pitch
// "ＭＳ ゴシック" face, weight 400, at a fixed cell height in pixels.
#pragma once

#include "platform/draw/font.h"

// Height of labels and captions.
inline constexpr int kSkinLabelHeight = 13;

plat::draw::Font SkinControlFont(int height);
