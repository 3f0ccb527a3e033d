// The fixed table of system colours and metrics.
#include "platform/controls/system_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

namespace plat::ctl {

// Answers colours and frame sizes from constants, and screen facts from Qt. The constants do not
// follow the desktop's theme, so frames look the same everywhere. The functions that ask for a
// screen first check that a GUI application exists and have a fixed answer for when there is none.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    default: return RGB(0, 0, 0);
  }
}

// Both screen sizes share one branch, which looks up the screen once and then picks width or
// height. The other metrics need no application.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      const QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
      if (screen == nullptr) return index == SM_CXSCREEN ? 1024 : 768;
      return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    case SM_CXVSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    default: return 0;
  }
}

namespace {

// Right and bottom are exclusive, so they are computed from the size: an area at (0, 0) of 1920 x
// 1040 gives (0, 0, 1920, 1040). QRect::right() would answer 1919. A null screen gives the fixed
// area, which lets the callers pass on whatever Qt answered.
RECT WorkAreaOf(const QScreen* screen) {
  if (screen == nullptr) return RECT{0, 0, 1024, 768};
  const QRect r = screen->availableGeometry();
  return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

RECT GetWorkArea(POINT near) {
  if (QGuiApplication::instance() == nullptr) return WorkAreaOf(nullptr);
  // screenAt answers null for a point that lies on no screen, such as one in a gap between
  // monitors or left of them all; the primary screen stands in then.
  const QScreen* screen = QGuiApplication::screenAt(QPoint(near.x, near.y));
  return WorkAreaOf(screen != nullptr ? screen : QGuiApplication::primaryScreen());
}

RECT GetWorkArea() {
  return WorkAreaOf(QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr);
}

// The depth counts all bits of a pixel, including any that carry no colour, so 32 is a usual
// answer.
int GetScreenBitsPerPixel() {
  const QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr ? screen->depth() : 0;
}

// This is the version of the Qt library loaded at run time, which may differ from the one compiled
// against. The text belongs to Qt and must not be freed.
const char* ToolkitVersion() { return qVersion(); }

}  // namespace plat::ctl
