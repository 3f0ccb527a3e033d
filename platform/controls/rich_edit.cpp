// RichEdit: the Qt rich-text editor inside the control, the CP932 positions
// and the character formats.
#include "platform/controls/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/control_internal.h"
#include "platform/controls/unkept_text.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Hands the viewport's mouse moves and left presses to the control first.
class MouseForward : public QObject {
 public:
  MouseForward(QObject* parent, RichEdit* edit, bool* forwarding) : QObject(parent), edit_(edit), forwarding_(forwarding) {}
  // The message is sent synchronously, so the control and its handlers have finished with it
  // before the editor sees the event. The flag is up just for that call; it tells WM_LBUTTONDOWN
  // that the editor will place the caret itself.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = me->position().toPoint();
    if (e->type() == QEvent::MouseButtonPress && me->button() != Qt::LeftButton) return false;
    // Qt's buttons() already includes the button of a press, so a press and a drag both carry
    // MK_LBUTTON while a plain move carries 0.
    const UINT flags = (me->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
    *forwarding_ = true;
    edit_->SendMessage(e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : WM_LBUTTONDOWN, flags, MakeLParam(p.x(), p.y()));
    *forwarding_ = false;
    return false;  // the editor goes on with its own handling
  }

 private:
  RichEdit* edit_;
  bool* forwarding_;
};

}  // namespace

// Translates between two ways of counting: the editor counts UTF-16 units with one unit per line
// break, while callers of the control count CP932 bytes with two per line break. The table bytesAt
// belongs to the text in accepted, so Remember rebuilds both together after a change. While
// setting is true, OnEditorChanged ignores the changes the control makes to the editor itself.
struct RichEdit::Impl {
  QPointer<QTextEdit> editor;
  QString accepted;          // the plain text after the last change
  std::vector<int> bytesAt;  // CP932 offset of each editor position of `accepted`, and of its end
  bool setting = false;
  bool forwarding = false;   // a mouse message comes from the editor itself

  // The text with "\r\n" line ends, in CP932.
  static std::string Cp(const QString& s) {
    std::string cp = text::FromUtf8(s.toUtf8().toStdString());
    std::string out;
    out.reserve(cp.size() + 8);
    // A line feed byte cannot be the second byte of a CP932 character, as those begin at 0x40, so
    // the text can be walked byte by byte.
    for (char c : cp) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  static QString Q(std::string_view cp) {
    QString s = QString::fromStdString(text::ToUtf8(cp));
    // The pairs must go first; otherwise the carriage return of each pair would turn into a line
    // break of its own.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
  }
  QString Text() const { return editor ? editor->toPlainText() : QString(); }
  // Leaves one entry more than the text has units. For "a", a two-byte character, a line break and
  // "b" the table is 0, 1, 3, 5, 6.
  void Remember() {
    accepted = Text();
    bytesAt.assign(1, 0);
    for (qsizetype i = 0; i < accepted.size();) {
      // A surrogate pair is converted as one character, since half of it has no meaning alone.
      const qsizetype n = accepted[i].isHighSurrogate() && i + 1 < accepted.size() ? 2 : 1;
      const int bytes = static_cast<int>(Cp(accepted.mid(i, n)).size());
      // The position inside a pair gets the offset of the pair's start; the bytes are added at its
      // end.
      for (qsizetype k = 0; k < n; ++k) bytesAt.push_back(bytesAt.back() + (k + 1 == n ? bytes : 0));
      i += n;
    }
  }
  int Bytes() const { return bytesAt.back(); }
  // CP932 offset -> editor position (the start of the character it falls in).
  int ToPos(int bytes) const {
    if (bytes <= 0) return 0;
    if (bytes >= Bytes()) return static_cast<int>(bytesAt.size()) - 1;
    // The entry before the first larger one is the character that contains the offset. In the
    // table 0, 1, 3, 5, 6, offset 2 falls in the two-byte character and gives position 1; offset
    // 4, between the two bytes of a line break, gives position 2.
    const auto it = std::upper_bound(bytesAt.begin(), bytesAt.end(), bytes);
    return static_cast<int>(it - bytesAt.begin()) - 1;
  }
  int ToBytes(int pos) const { return bytesAt[static_cast<std::size_t>(std::clamp(pos, 0, static_cast<int>(bytesAt.size()) - 1))]; }

  // The shown lines as (start position) in order.
  std::vector<int> LineStarts() const {
    std::vector<int> starts;
    if (!editor) return starts;
    QTextDocument* doc = editor->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      // Qt lays blocks out lazily; without this call a block not yet laid out could report no
      // lines.
      doc->documentLayout()->blockBoundingRect(b);  // lays the block out
      QTextLayout* layout = b.layout();
      const int lines = layout != nullptr ? layout->lineCount() : 0;
      if (lines == 0) {
        // A block without lines still counts as one, so that later line numbers do not shift.
        starts.push_back(b.position());
        continue;
      }
      // textStart counts from the start of the block, so the block's position is added.
      for (int i = 0; i < lines; ++i) starts.push_back(b.position() + layout->lineAt(i).textStart());
    }
    return starts;
  }
  // The selection is anchored at start and the caret is put at end. Both are editor positions, not
  // byte offsets.
  QTextCursor CursorFor(int start, int end) const {
    QTextCursor c(editor->document());
    const int last = static_cast<int>(bytesAt.size()) - 1;
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    return c;
  }
  static QTextCharFormat Format(const CHARFORMAT& cf) {
    QTextCharFormat f;
    // Only properties named in the mask are set, so merging the format leaves the others of the
    // text alone.
    if ((cf.dwMask & CFM_COLOR) != 0) f.setForeground(ToQColor(cf.crTextColor));
    if ((cf.dwMask & CFM_UNDERLINE) != 0) f.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
    return f;
  }
};

// The table starts with the single entry 0, so the conversions work before there is an editor.
RichEdit::RichEdit() : impl_(std::make_unique<Impl>()) { impl_->bytesAt.assign(1, 0); }

// Done here rather than left to the base destructor, because messages sent meanwhile still reach
// this class's WindowProc and find impl_ alive.
RichEdit::~RichEdit() { Destroy(); }

bool RichEdit::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD | ES_MULTILINE, rect, parent, id);
}

// Offsets are CP932 bytes. SetSel(0, -1) selects everything; a negative start drops the selection
// and leaves the caret where it is.
void RichEdit::SetSel(int start, int end) {
  const CHARRANGE cr{start, end};
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void RichEdit::GetSel(int& start, int& end) {
  CHARRANGE cr{0, 0};
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  start = cr.cpMin;
  end = cr.cpMax;
}

std::string RichEdit::GetSelText() {
  int s = 0, e = 0;
  GetSel(s, e);
  // EM_GETSELTEXT is given no buffer size and also writes a closing zero, so the buffer must be
  // larger than the selection.
  std::string buffer(static_cast<std::size_t>(std::max(0, e - s)) + 4, '\0');
  const LRESULT n = SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(static_cast<std::size_t>(std::max<LRESULT>(0, n)));
  return buffer;
}

POINT RichEdit::PosFromChar(int position) {
  POINT p{0, 0};
  SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), position);
  return p;
}

// The insertion raises textChanged with setting off, so the text passes the same character check,
// limit and EN_CHANGE notice as typing.
void RichEdit::ReplaceSel(const std::string& text) {
  if (impl_->editor) impl_->editor->textCursor().insertText(Impl::Q(text));
}

CHARFORMAT RichEdit::CharFormatAt(int position) {
  CHARFORMAT cf{CFM_COLOR | CFM_UNDERLINE, 0, 0};
  if (!impl_->editor) return cf;
  QTextCursor c(impl_->editor->document());
  // A Qt cursor reports the format of the character before it, so it is put one position further:
  // for offset 0 it stands at 1 and reads the first character. At the end of the text it stays at
  // the end and reads the last one.
  c.setPosition(std::min(impl_->ToPos(position) + 1, static_cast<int>(impl_->bytesAt.size()) - 1));
  const QTextCharFormat f = c.charFormat();
  const QColor q = f.foreground().color();
  cf.crTextColor = RGB(q.red(), q.green(), q.blue());
  cf.dwEffects = f.fontUnderline() ? CFE_UNDERLINE : 0;
  return cf;
}

int RichEdit::LineHeight() const {
  return impl_->editor ? impl_->editor->fontMetrics().lineSpacing() : 0;
}

// Runs on each textChanged of the editor. Characters that cannot be kept are removed first, then
// the limit is applied, and what remains becomes the accepted text, the window text and, if asked
// for, an EN_CHANGE to the parent.
void RichEdit::OnEditorChanged() {
  Impl& d = *impl_;
  if (d.setting || d.Text() == d.accepted) return;  // a change of formats only
  // Characters the system's text lacks are taken out again (the formats of
  // the rest stay); the user is told which.
  QString refused;
  const QString typed = d.Text();
  if (WithoutUnkeptCharacters(typed, &refused).size() != typed.size()) {
    d.setting = true;
    // Going from the end backwards keeps the positions still to be visited valid after a removal.
    for (qsizetype i = typed.size(); i > 0;) {
      const qsizetype n = i >= 2 && typed[i - 1].isLowSurrogate() && typed[i - 2].isHighSurrogate() ? 2 : 1;
      i -= n;
      if (!WithoutUnkeptCharacters(typed.mid(i, n), nullptr).isEmpty()) continue;
      QTextCursor cut(d.editor->document());
      cut.setPosition(static_cast<int>(i));
      cut.setPosition(static_cast<int>(i + n), QTextCursor::KeepAnchor);
      cut.removeSelectedText();
    }
    d.setting = false;
    TellUnkeptCharacters(Handle(), refused, false);
    // When nothing but refused characters was typed, the text is back to what it was and the
    // parent has no change to hear of.
    if (d.Text() == d.accepted) return;
  }
  // The limit counts editor positions, and 0 means none. Text set by WM_SETTEXT is exempt through
  // its 0xFFFF marker. Text already over the limit can still be shortened: with limit 10 and 12
  // accepted, 11 passes while 13 is taken back.
  if (limit_ > 0 && !d.accepted.startsWith(QChar(0xFFFF)) && d.Text().size() > limit_ &&
      d.Text().size() > d.accepted.size()) {
    // Over the limit: the typed or pasted text is taken back.
    const int caret = std::min(static_cast<int>(d.accepted.size()), static_cast<int>(d.editor->textCursor().position()));
    d.setting = true;
    // This resets the caret to the start, which is why its position was taken before and is put
    // back after, cut to the length of the older, shorter text.
    d.editor->setPlainText(d.accepted);
    QTextCursor cursor = d.editor->textCursor();
    cursor.setPosition(caret);
    d.editor->setTextCursor(cursor);
    d.setting = false;
    return;
  }
  // Must come before the parent is told, as its handler may ask for positions or the selection,
  // which are worked out from this table.
  d.Remember();
  const std::string cp = Impl::Cp(d.accepted);
  // Goes to the base directly: this class's own WM_SETTEXT would fill the editor again and lead
  // back here.
  Control::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cp.c_str()));
  const HWND parent = GetParentWindow();
  if (parent != 0 && (eventMask_ & ENM_CHANGE) != 0) {
    plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), static_cast<int>(EN_CHANGE)), static_cast<LPARAM>(Handle()));
  }
}

LRESULT RichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (msg) {
    case WM_CREATE: {
      // The base goes first because the editor needs the control's widget as its parent.
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      QWidget* outer = WidgetOf(Handle());
      if (r == -1 || outer == nullptr) return -1;
      d.editor = new QTextEdit(outer);
      d.editor->setFrameShape(QFrame::NoFrame);
      d.editor->setAcceptRichText(false);
      d.editor->setReadOnly((GetStyle() & ES_READONLY) != 0);
      d.editor->setLineWrapMode(QTextEdit::WidgetWidth);
      d.editor->document()->setDocumentMargin(1);
      QPalette pal = d.editor->palette();
      pal.setColor(QPalette::Text, Qt::black);
      pal.setColor(QPalette::Base, Qt::white);
      d.editor->setPalette(pal);
      d.editor->setGeometry(0, 0, outer->width(), outer->height());
      // Mouse events of a QTextEdit arrive at its viewport, so the filter sits there. The editor
      // owns it and deletes it.
      d.editor->viewport()->installEventFilter(new MouseForward(d.editor, this, &d.forwarding));
      QObject::connect(d.editor, &QTextEdit::textChanged, d.editor, [this] { OnEditorChanged(); });
      // Focus given to the control's widget passes on to the editor, which takes the keys.
      outer->setFocusProxy(d.editor);
      InstallFocusHooks(Handle(), d.editor);
      // The signal is already connected, so it is muted while the first text goes in; the table is
      // then built directly and the parent gets no EN_CHANGE.
      d.setting = true;
      d.editor->setPlainText(Impl::Q(GetWindowText()));
      d.setting = false;
      d.Remember();
      d.editor->show();
      return r;
    }
    case WM_DESTROY:
      // The QPointer turns null with the deletion, so later messages take the branches for having
      // no editor.
      delete d.editor;
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SIZE:
      if (d.editor) d.editor->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SETTEXT: {
      // Without an editor the base handles the text; WM_CREATE later fills the editor from the
      // window text.
      if (!d.editor) return Control::WindowProc(msg, wParam, lParam);
      const char* s = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      d.setting = true;
      d.editor->setPlainText(Impl::Q(s));
      d.setting = false;
      // The marker also lifts the length limit for this text, and it makes setting the same text
      // again count as a change. OnEditorChanged replaces it with the real text through Remember.
      d.accepted.clear();
      d.accepted += QChar(0xFFFF);  // forces the change to be seen
      OnEditorChanged();
      return 1;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case EM_SETEVENTMASK: {
      const LPARAM old = eventMask_;
      eventMask_ = lParam;
      return old;
    }
    case EM_GETEVENTMASK: return eventMask_;
    case EM_SETREADONLY:
      if (d.editor) d.editor->setReadOnly(wParam != 0);
      return 1;
    case EM_SETBKGNDCOLOR: {
      if (!d.editor) return 0;
      QPalette pal = d.editor->palette();
      pal.setColor(QPalette::Base, ToQColor(static_cast<COLORREF>(lParam)));
      d.editor->setPalette(pal);
      return 0;
    }
    case EM_EXLIMITTEXT:
      limit_ = static_cast<int>(lParam);
      return 0;
    case EM_EXSETSEL:
    case EM_SETSEL: {
      if (!d.editor) return 0;
      int start = 0, end = 0;
      if (msg == EM_EXSETSEL) {
        if (lParam == 0) return 0;
        start = reinterpret_cast<const CHARRANGE*>(lParam)->cpMin;
        end = reinterpret_cast<const CHARRANGE*>(lParam)->cpMax;
      } else {
        start = static_cast<int>(wParam);
        end = static_cast<int>(lParam);
      }
      // A negative end means the end of the text.
      int s = d.ToPos(start), e = end < 0 ? static_cast<int>(d.bytesAt.size()) - 1 : d.ToPos(end);
      // A negative start overrides whatever end was given: the selection collapses at the caret.
      if (start < 0) s = e = d.editor->textCursor().position();
      d.editor->setTextCursor(d.CursorFor(s, e));
      return d.ToBytes(e);
    }
    case EM_EXGETSEL:
    case EM_GETSEL: {
      const QTextCursor c = d.editor ? d.editor->textCursor() : QTextCursor();
      // Qt orders these two, so a selection made backwards also reports its smaller offset first.
      const int s = d.ToBytes(c.selectionStart()), e = d.ToBytes(c.selectionEnd());
      if (msg == EM_EXGETSEL && lParam != 0) *reinterpret_cast<CHARRANGE*>(lParam) = CHARRANGE{s, e};
      if (msg == EM_GETSEL) {
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = s;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = e;
      }
      return MakeLParam(s, e);
    }
    case EM_GETSELTEXT: {
      if (!d.editor || lParam == 0) return 0;
      const QTextCursor c = d.editor->textCursor();
      // Cut from accepted rather than taken with the cursor's selectedText, which marks paragraph
      // ends with a separator character instead of a line feed that Cp can expand.
      const std::string cp = Impl::Cp(d.accepted.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
      // Copies the closing zero too, so the caller's buffer must hold the selection's bytes plus
      // one.
      std::memcpy(reinterpret_cast<char*>(lParam), cp.c_str(), cp.size() + 1);
      return static_cast<LRESULT>(cp.size());
    }
    case EM_SETCHARFORMAT: {
      if (!d.editor || lParam == 0) return 0;
      const QTextCharFormat f = Impl::Format(*reinterpret_cast<const CHARFORMAT*>(lParam));
      QTextCursor c = d.editor->textCursor();
      if (wParam == SCF_SELECTION && c.hasSelection()) {
        c.mergeCharFormat(f);
      } else {
        // With no selection the format applies to the text typed next.
        d.editor->mergeCurrentCharFormat(f);
      }
      return 1;
    }
    case EM_GETLINECOUNT: return d.editor ? static_cast<LRESULT>(d.LineStarts().size()) : 0;
    case EM_LINEINDEX: {
      const std::vector<int> starts = d.LineStarts();
      int line = static_cast<int>(wParam);
      if (line == -1 && d.editor) {
        const int caret = d.editor->textCursor().position();
        line = 0;
        while (line + 1 < static_cast<int>(starts.size()) && starts[static_cast<std::size_t>(line) + 1] <= caret) ++line;
      }
      if (line < 0 || line >= static_cast<int>(starts.size())) return -1;
      return d.ToBytes(starts[static_cast<std::size_t>(line)]);
    }
    case EM_LINELENGTH: {
      const std::vector<int> starts = d.LineStarts();
      if (starts.empty()) return 0;
      // wParam is a byte offset somewhere in the line, not a line number.
      const int pos = d.ToPos(static_cast<int>(wParam));
      std::size_t line = 0;
      while (line + 1 < starts.size() && starts[line + 1] <= pos) ++line;
      int end = line + 1 < starts.size() ? starts[line + 1] : static_cast<int>(d.accepted.size());
      // A paragraph's line ends before its line break.
      if (end > starts[line] && end <= d.accepted.size() && end > 0 && d.accepted[end - 1] == QLatin1Char('\n')) --end;
      // For "ab", a line break and "cd", offset 0 finds the line from 0 to 3; without its line
      // break it ends at 2, giving 2 bytes. An empty line gives 0.
      return d.ToBytes(end) - d.ToBytes(starts[line]);
    }
    case EM_POSFROMCHAR: {
      if (!d.editor || wParam == 0) return 0;
      QTextCursor c(d.editor->document());
      c.setPosition(d.ToPos(static_cast<int>(lParam)));
      const QRect r = d.editor->cursorRect(c);
      // cursorRect answers in viewport coordinates. The editor fills the control from its top left
      // corner, so editor coordinates are also the control's client coordinates.
      const QPoint p = d.editor->viewport()->mapTo(d.editor, r.topLeft());
      *reinterpret_cast<POINT*>(wParam) = POINT{p.x(), p.y()};
      return 0;
    }
    case WM_LBUTTONDOWN:
      // A press that came through MouseForward is skipped, since the editor handles that event
      // itself afterwards. A press sent as a message has no such event, so the caret is placed
      // here.
      if (!d.forwarding && d.editor) {
        const POINT pt = PointFromLParam(lParam);
        d.editor->setTextCursor(d.editor->cursorForPosition(QPoint(pt.x, pt.y)));
      }
      return Control::WindowProc(msg, wParam, lParam);
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

// Nothing to do on a focus change: the editor holds the focus and shows its own caret.
void RichEdit::OnSetFocus(HWND) {}

void RichEdit::OnKillFocus(HWND) {}

}  // namespace plat::ctl
