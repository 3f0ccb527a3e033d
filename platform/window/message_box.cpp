// Message boxes over QMessageBox, or answered by the installed responder.
#include "platform/window/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat {

namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;  // guarded by g_mutex

QString FromSystem(std::string_view cp932) { return QString::fromStdString(text::ToUtf8(cp932)); }
QString FromUtf8(const char8_t* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int id;
  const char8_t* label;  // as the Japanese window system labels it
};

std::vector<ButtonSpec> ButtonsOf(unsigned flags) {
  const ButtonSpec ok{QMessageBox::Ok, IDOK, u8"OK"};
  const ButtonSpec cancel{QMessageBox::Cancel, IDCANCEL, u8"キャンセル"};
  const ButtonSpec yes{QMessageBox::Yes, IDYES, u8"はい(&Y)"};
  const ButtonSpec no{QMessageBox::No, IDNO, u8"いいえ(&N)"};
  const ButtonSpec abort{QMessageBox::Abort, IDABORT, u8"中止(&A)"};
  const ButtonSpec retry{QMessageBox::Retry, IDRETRY, u8"再試行(&R)"};
  const ButtonSpec ignore{QMessageBox::Ignore, IDIGNORE, u8"無視(&I)"};
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
  }
}

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A line wider than `width` broken into pieces that fit, between
// characters as they are drawn (a character and its marks stay together):
// a long file name has no place where a box would wrap it on its own.
QString BreakLongLines(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n != 0) out += QLatin1Char('\n');
    const QString& line = lines[n];
    if (metrics.horizontalAdvance(line) <= width) {
      out += line;
      continue;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0, last = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary()) {
      if (last > start && metrics.horizontalAdvance(line.mid(start, at - start)) > width) {
        out += line.mid(start, last - start) + QLatin1Char('\n');
        start = last;
      }
      last = at;
    }
    out += line.mid(start);
  }
  return out;
}

// The box; a copy of it (Ctrl+C) holds its text as given, whatever lines
// it was shown in.
class TextBox : public QMessageBox {
 public:
  TextBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner), text_(text) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e == QKeySequence::Copy) {
      const QString rule = QStringLiteral("---------------------------\n");
      QString copied = rule + windowTitle() + QLatin1Char('\n') + rule + text_ + QLatin1Char('\n') + rule;
      for (QAbstractButton* b : buttons()) copied += b->text() + QStringLiteral("   ");
      QApplication::clipboard()->setText(copied + QLatin1Char('\n') + rule);
      return;
    }
    QMessageBox::keyPressEvent(e);
  }

 private:
  QString text_;
};

// The boxes open now, the innermost last (GUI thread only).
struct OpenBox {
  QPointer<QMessageBox> box;
  HWND owner;
  std::string caption;
};
std::vector<OpenBox>& OpenBoxes() {
  static std::vector<OpenBox> open;
  return open;
}

int ShowBox(HWND ownerHandle, QWidget* owner, std::string_view utf8Text, std::string_view caption, unsigned flags) {
  const QString text = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
  TextBox box(IconOf(flags), FromSystem(caption), text, owner);
  box.setTextFormat(Qt::PlainText);  // a text, as given: a file name with "<" is no markup
  // Lines no wider than a third of the screen (a box is at most about half
  // of it): the box wraps its text where it can and is never cut.
  const QScreen* screen = owner != nullptr && owner->screen() != nullptr ? owner->screen() : QApplication::primaryScreen();
  const int lineWidth = screen != nullptr ? std::max(200, screen->availableGeometry().width() / 3) : 400;
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    label->setText(BreakLongLines(text, label->fontMetrics(), lineWidth));
  const std::vector<ButtonSpec> specs = ButtonsOf(flags);
  std::vector<QPushButton*> buttons;
  for (const ButtonSpec& spec : specs) {
    buttons.push_back(box.addButton(spec.button));
    buttons.back()->setText(FromUtf8(spec.label));
  }
  const std::size_t def = std::min<std::size_t>((flags >> 8) & 0x3, specs.size() - 1);
  box.setDefaultButton(buttons[def]);
  // Escape and the close button answer Cancel where there is one, OK for a lone OK.
  int escapeId = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].id == IDCANCEL || specs.size() == 1) {
      box.setEscapeButton(buttons[i]);
      escapeId = specs[i].id;
    }
  }
  OpenBoxes().push_back(OpenBox{&box, ownerHandle, std::string(caption)});
  ExecCounted(box);  // a nested loop: posted messages are still delivered
  std::erase_if(OpenBoxes(), [&box](const OpenBox& o) { return o.box == &box || o.box.isNull(); });
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return specs[i].id;
  }
  return escapeId != 0 ? escapeId : IDCANCEL;
}

}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard lock(g_mutex);
  g_responder = std::move(responder);
}

namespace {

// The box over `widget` (the window of `owner` when null), or the
// responder's answer. The text is given both ways: in CP932 for a
// responder that reads the system's text, and whole in UTF-8 for the box.
int AskBox(HWND owner, QWidget* widget, std::string_view system, std::string_view utf8Text, std::string_view caption,
           unsigned flags) {
  MessageBoxResponder responder;
  {
    std::lock_guard lock(g_mutex);
    responder = g_responder;
  }
  if (responder) return responder(MessageBoxRequest{owner, system, caption, flags, utf8Text});
  const auto show = [&] {
    return ShowBox(owner, widget != nullptr ? widget : WidgetOf(owner), utf8Text, caption, flags);
  };
  if (Application::IsGuiThread()) return show();
  int result = 0;
  if (!RunOnGuiThreadAndWait([&] { result = show(); })) return 0;
  return result;
}

}  // namespace

int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags) {
  return AskBox(owner, nullptr, text, text::ToUtf8(text), caption, flags);
}

int MessageBoxUtf8(HWND owner, std::string_view utf8Text, std::string_view caption, unsigned flags) {
  return AskBox(owner, nullptr, text::FromUtf8(utf8Text), utf8Text, caption, flags);
}

bool CancelMessageBoxes(const std::function<bool(HWND owner, std::string_view caption)>& which) {
  std::vector<QPointer<QMessageBox>> picked;
  for (const OpenBox& o : OpenBoxes())
    if (!o.box.isNull() && o.box->isVisible() && which(o.owner, o.caption)) picked.push_back(o.box);
  for (const QPointer<QMessageBox>& box : picked) {
    if (box.isNull()) continue;
    if (QAbstractButton* escape = box->escapeButton())
      escape->click();
    else
      box->reject();
  }
  return !picked.empty();
}

int MessageBoxOverWidget(QWidget* widget, HWND owner, std::string_view utf8Text, std::string_view caption,
                         unsigned flags) {
  return AskBox(owner, widget, text::FromUtf8(utf8Text), utf8Text, caption, flags);
}

}  // namespace plat
