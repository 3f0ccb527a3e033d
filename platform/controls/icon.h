// Icons read from .ico files: the picture with its transparency, drawn
// into a device context. An icon is a small id of this module (0 = none),
// never reused. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/geometry_types.h"

using HICON = std::uint32_t;

namespace plat::draw {
class DC;
}

namespace plat::ctl {

// The image of an icon file (.ico, CP932 path) whose size is nearest to
// size x size (0: the first image); 0 when the file is missing or no icon.
HICON LoadIconFromFile(std::string_view path, int size = 0);
bool DestroyIcon(HICON icon);
// Width and height of the icon's picture; false for an unknown icon.
bool GetIconSize(HICON icon, int* width, int* height);
// Draws the icon with its top-left corner at (x, y): opaque pixels replace
// the DC's, transparent ones leave them.
bool DrawIcon(draw::DC& dc, int x, int y, HICON icon);

}  // namespace plat::ctl
