#include "platform/controls/input_method.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "platform/controls/control_internal.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {
namespace {

// The widgets that take text in a control and not in a child control of
// it: an editable combo box itself (the focus widget, which hands input
// methods on to its edit field) and its edit field, line and text editors,
// and their viewports. The first one answers for the control's state.
QList<QWidget*> Editors(HWND control) {
  QList<QWidget*> out;
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return out;
  const auto add = [&out, control](QWidget* w) {
    if (w != nullptr && !out.contains(w) && WindowOfWidget(w) == control) out.push_back(w);
  };
  QList<QComboBox*> combos = widget->findChildren<QComboBox*>();
  if (auto* self = qobject_cast<QComboBox*>(widget)) combos.prepend(self);
  for (QComboBox* combo : combos)
    if (combo->isEditable()) add(combo), add(combo->lineEdit());
  if (auto* line = qobject_cast<QLineEdit*>(widget)) add(line);
  for (QLineEdit* line : widget->findChildren<QLineEdit*>()) add(line);
  for (QTextEdit* text : widget->findChildren<QTextEdit*>()) add(text), add(text->viewport());
  for (QPlainTextEdit* text : widget->findChildren<QPlainTextEdit*>()) add(text), add(text->viewport());
  return out;
}

void Apply(QWidget* editor, bool open) {
  editor->setAttribute(Qt::WA_InputMethodEnabled, open);
  if (!editor->hasFocus()) return;
  // The platform's input context asks the focus widget again; a composition
  // under way is given up when the method closes.
  QInputMethod* method = QGuiApplication::inputMethod();
  if (!open) method->reset();
  method->update(Qt::ImEnabled | Qt::ImHints);
}

// The state an editor takes when it gets the focus, kept on the editor.
constexpr char kOnFocusProperty[] = "plat.inputMethodOnFocus";

// Applies that state whenever its editor gets the focus.
class FocusPolicy : public QObject {
 public:
  explicit FocusPolicy(QWidget* editor) : QObject(editor) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const QVariant open = watched->property(kOnFocusProperty);
      if (open.isValid()) Apply(static_cast<QWidget*>(watched), open.toBool());
    }
    return false;
  }
};

}  // namespace

bool IsInputMethodOpen(HWND control) {
  const QList<QWidget*> editors = Editors(control);
  return !editors.isEmpty() && editors.front()->testAttribute(Qt::WA_InputMethodEnabled);
}

void SetInputMethodOpen(HWND control, bool open) {
  for (QWidget* editor : Editors(control)) Apply(editor, open);
}

void SetInputMethodOnFocus(HWND control, bool open) {
  for (QWidget* editor : Editors(control)) {
    const bool hooked = editor->property(kOnFocusProperty).isValid();
    editor->setProperty(kOnFocusProperty, open);
    if (!hooked) editor->installEventFilter(new FocusPolicy(editor));
  }
}

void SetInputMethodOnFocus(std::initializer_list<HWND> controls, bool open) {
  for (HWND control : controls) SetInputMethodOnFocus(control, open);
}

}  // namespace plat::ctl
