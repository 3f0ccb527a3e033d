// Typed characters that CP932 lacks: left out, and told.
#include "platform/controls/unkept_text.h"

#include <QTimer>
#include <QWidget>

#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

using namespace plat::literals;

namespace {

// The window the box stands over: the control's top-level window.
HWND UnkeptBoxOwner(HWND hwnd) {
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return 0;
    if (auto* c = dynamic_cast<Control*>(w); c != nullptr && c->FrameHandle() != 0) return h;
    if (w->Parent() == 0) return h;
    h = w->Parent();
  }
  return 0;
}

}  // namespace

QString WithoutUnkeptCharacters(const QString& text, QString* refused) {
  // Mostly all of it converts: one conversion tells, without a walk.
  bool whole = true;
  text::FromUtf8(text.toUtf8().toStdString(), &whole);
  if (whole) return text;
  QString kept;
  kept.reserve(text.size());
  for (int i = 0; i < text.size();) {
    const int step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString one = text.mid(i, step);
    i += step;
    bool lossless = true;
    text::FromUtf8(one.toUtf8().toStdString(), &lossless);
    if (lossless) {
      kept += one;
    } else if (refused != nullptr && !refused->contains(one)) {
      *refused += one;
    }
  }
  return kept;
}

void TellUnkeptCharacters(HWND control, const QString& refused, bool secret) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr || refused.isEmpty()) return;
  std::string text;
  if (secret) {
    text = text::ToUtf8("使用できない文字が含まれていたため、入力できませんでした。"_sj);
  } else {
    QString named;
    for (int i = 0; i < refused.size();) {
      const int step = refused[i].isHighSurrogate() && i + 1 < refused.size() ? 2 : 1;
      if (!named.isEmpty()) named += QLatin1Char(' ');
      named += refused.mid(i, step);
      i += step;
    }
    text = text::ToUtf8("次の文字は使用できないため、入力できませんでした。\r\n「"_sj) + named.toUtf8().toStdString() +
           text::ToUtf8("」"_sj);
  }
  // After the editor's own change is over: the box runs a loop of its own.
  QTimer::singleShot(0, widget, [control, text] {
    const HWND owner = UnkeptBoxOwner(control);
    const Window* top = Window::FromHandle(owner);
    const auto* frame = dynamic_cast<const Control*>(top);
    MessageBoxUtf8(owner, text, frame != nullptr ? frame->GetWindowText() : std::string(), MB_OK | MB_ICONWARNING);
  });
}

}  // namespace plat::ctl
