// Dialog templates: the layout of a dialog and its controls in dialog units,
// kept in a process-wide table by template number. The program registers its
// templates (C++ tables) at start-up, before the first dialog is created.
//
// Dialog units follow the dialog's font: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its
// height. The base units of a font of p points are (2p/3, 4p/3) pixels,
// rounded, which gives (6, 12) for the 9-point face of the program's dialogs.
//
// Threads: register before dialogs are created; lookups from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/geometry_types.h"
#include "platform/window/window_messages.h"

namespace plat::dlg {

struct DialogItemTemplate {
  std::string className;  // "Button", "Static", "Edit", "ListBox" (any case)
  int id = 0;
  std::string text;       // CP932
  std::uint32_t style = 0;  // WS_CHILD is added; WS_VISIBLE must be given
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t exStyle = 0;
};

// One control of a template: its class name, id, text, style and place in
// dialog units.
inline DialogItemTemplate Item(std::string className, int id, std::string text, std::uint32_t style, int x, int y,
                               int cx, int cy) {
  DialogItemTemplate item;
  item.className = std::move(className);
  item.id = id;
  item.text = std::move(text);
  item.style = style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

struct DialogTemplate {
  std::uint32_t style = 0;  // DS_MODALFRAME adds WS_EX_DLGMODALFRAME
  std::uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy: the client area
  std::string caption;               // CP932
  std::string fontFace = "MS UI Gothic";  // CP932
  int pointSize = 9;
  std::vector<DialogItemTemplate> items;  // creation and tab order
};

// An empty child-dialog template (a page or pane: WS_CHILD) of a size in
// dialog units; the caller adds its items.
inline DialogTemplate ChildTemplate(int cx, int cy) {
  DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = cx;
  t.cy = cy;
  return t;
}

// Adds or replaces a template. Thread-safe.
void RegisterDialogTemplate(unsigned number, DialogTemplate tpl);
// A copy of the template; false when the number is unknown.
bool FindDialogTemplate(unsigned number, DialogTemplate* out);
// The numbers of the registered templates, ascending. Thread-safe.
std::vector<unsigned> DialogTemplateNumbers();

// Base units (horizontal, vertical) in pixels of a dialog font.
POINT DialogBaseUnits(int pointSize);
// A rectangle in dialog units to pixels.
RECT MapDialogRect(const RECT& dlu, int pointSize);

}  // namespace plat::dlg
