// The data behind a Font (internal to the drawing module).
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "platform/draw/font.h"

namespace plat::draw::detail {

struct FontData {
  FontSpec spec;
  QFont qfont;  // pixel size = the character height (em)
  int em = 12;
  int ascent = 0, descent = 0, height = 0, aveCharWidth = 0;
  bool vertical = false;  // "@" face
  int quarterTurns = 0;   // escapement in quarter turns, counter-clockwise
};

// The installed family that stands for a face name (CP932, without "@").
QString MapFace(std::string_view face);

// True when the QGuiApplication exists, which fonts need.
bool GuiReady();

}  // namespace plat::draw::detail
