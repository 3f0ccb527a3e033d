// Internal to platform/: the Qt objects behind a window, for the drawing
// module and for the layer's own tests. GUI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <string_view>

#include "platform/window/win_types.h"

class QDialog;

namespace plat {

QWidget* WidgetOf(HWND hwnd);       // nullptr when the window is gone
QImage* BackingImage(HWND hwnd);    // the window's backing image, nullptr when gone
// The window with its visible children as an image, after painting what is invalid.
QImage RenderWindowImage(HWND hwnd);
// Raises the shown windows that the window or its child windows own above it.
void RaiseOwnedWindows(HWND hwnd);
// After the window system began moving or resizing the top-level widget by
// the pointer: the move ends when the left button is up, also when the
// button went up before the window system took the pointer (it would have
// the window follow the pointer until the next click). Nothing off X.
void EndSystemMoveOnRelease(QWidget* top);

// A message box (see message_box.h) over a widget of the layer's own, such
// as a standard dialog; a responder sees `owner` as the box's owner. The
// text is UTF-8, the caption CP932.
int MessageBoxOverWidget(QWidget* widget, HWND owner, std::string_view utf8Text, std::string_view caption,
                         unsigned flags);

// Runs a toolkit dialog modally (QDialog::exec) as one of the modal loops
// that ModalLoop::Running counts, so that what waits for the modal loops
// (a close) waits for it too. When the window it stands over is destroyed
// while it runs, it is ended (rejected) and taken off that window first: a
// dialog that is a local object of its caller is never deleted inside its
// own loop. GUI thread.
int ExecCounted(QDialog& dialog);

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace plat
