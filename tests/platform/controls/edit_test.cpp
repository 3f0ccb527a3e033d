// The edit control: CP932 text over the Qt editor, the byte limit, the
// selection in bytes and the notifications to the parent.
#include "platform/controls/edit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

// Checks that text held as Unicode in a Qt editor behaves to the program as CP932 bytes. Text
// enters through the control's methods and messages or, as a user's input, through an input method
// event sent to the Qt editor; the tests then compare the control's view with the editor's. The
// fixture's parent collects the WM_COMMAND notifications, and they pile up for the whole test, so
// counts are told apart by control id or by a difference. The parent belongs to the fixture and so
// outlives the edits declared in the test bodies.
class EditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  }
  int Changes(int id) const {
    int n = 0;
    for (const Seen& s : parent_.Of(WM_COMMAND)) n += LoWord(s.wParam) == id && HiWord(s.wParam) == EN_CHANGE ? 1 : 0;
    return n;
  }
  static QLineEdit* Line(const ctl::Edit& e) { return WidgetOf(e.Handle())->findChild<QLineEdit*>(); }
  // What an input method does when the user confirms a conversion.
  static void Commit(QWidget* editor, const char* utf8) {
    // The preedit text is empty and only the commit string is set. sendEvent delivers at once, so
    // callers can check the result on the next line.
    QInputMethodEvent ev(QString(), {});
    ev.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(editor, &ev);
  }
  ParentWindow parent_;
};

TEST_F(EditTest, JapaneseTextRoundTripsThroughTheEditorAndNotifies) {
  ctl::Edit e;
  ASSERT_TRUE(e.Create(WS_VISIBLE, RECT{10, 10, 200, 30}, parent_.Handle(), 5));
  ASSERT_NE(Line(e), nullptr);
  e.SetWindowText("地図検索 abc"_sj);
  EXPECT_EQ(e.GetWindowText(), "地図検索 abc"_sj);
  EXPECT_EQ(Line(e)->text(), QString::fromUtf8(reinterpret_cast<const char*>(u8"地図検索 abc")));
  // Unlike the date picker, the edit does announce a text set by the program.
  EXPECT_EQ(Changes(5), 1);

  // Input committed by an input method lands in CP932 and tells the parent.
  Commit(Line(e), reinterpret_cast<const char*>(u8"東京"));
  EXPECT_EQ(e.GetWindowText(), "地図検索 abc東京"_sj);
  EXPECT_EQ(Changes(5), 2);
  const auto commands = parent_.Of(WM_COMMAND);
  EXPECT_EQ(commands.back().lParam, static_cast<LPARAM>(e.Handle()));
  char buffer[8];
  // Eight bytes hold seven of text and the terminator. The three characters 地図検 take six, so the
  // seventh is the first byte of 索: this copy cuts by bytes, not at a character boundary.
  EXPECT_EQ(e.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 7);
  EXPECT_EQ(std::string(buffer), std::string("地図検索 abc"_sj).substr(0, 7));
}

TEST_F(EditTest, ByteLimitCutsAnInsertionAtACharacterBoundary) {
  struct Case {
    const char* initial;  // ASCII
    std::size_t limit;
    const char* commit;    // UTF-8
    std::string expected;  // CP932
    int changes;           // EN_CHANGE caused by the commit
  };
  // The limit counts CP932 bytes of the whole text. In the last case a takes one byte and あ two,
  // which fills the limit of 3, so b is dropped.
  const Case cases[] = {
      {"a", 6, reinterpret_cast<const char*>(u8"あいう"), "aあい"_sj, 1},  // 5 bytes of room: two characters
      {"ab", 4, reinterpret_cast<const char*>(u8"あ"), "abあ"_sj, 1},      // fits exactly
      {"abc", 4, reinterpret_cast<const char*>(u8"あ"), "abc", 0},          // one byte left: refused
      {"", 3, reinterpret_cast<const char*>(u8"aあb"), "aあ"_sj, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commit);
    ctl::Edit e;
    ASSERT_TRUE(e.Create(WS_VISIBLE, RECT{10, 10, 200, 30}, parent_.Handle(), 6));
    e.SetWindowText(c.initial);
    e.SetLimitText(c.limit);
    // Puts the caret behind the initial text with nothing selected, so the commit appends and
    // replaces nothing. The text is ASCII, so its size is also its byte position.
    e.SetSel(static_cast<int>(std::string(c.initial).size()), -1);
    // Taken after SetWindowText, which notifies too, and needed because earlier rounds used the
    // same id.
    const int before = Changes(6);
    Commit(Line(e), c.commit);
    EXPECT_EQ(e.GetWindowText(), c.expected);
    EXPECT_EQ(Changes(6) - before, c.changes);
    e.Destroy();
  }

  // EM_REPLACESEL is limited too; WM_SETTEXT is not.
  ctl::Edit e;
  ASSERT_TRUE(e.Create(WS_VISIBLE, RECT{10, 10, 200, 30}, parent_.Handle(), 7));
  e.SetLimitText(4);
  // Three characters make six bytes; the limit of 4 leaves room for the first two.
  e.ReplaceSel("漢字か"_sj);
  EXPECT_EQ(e.GetWindowText(), "漢字"_sj);
  e.SetWindowText("abcdef");
  EXPECT_EQ(e.GetWindowText(), "abcdef");
}

TEST_F(EditTest, SelectionCountsCp932Bytes) {
  ctl::Edit e;
  ASSERT_TRUE(e.Create(WS_VISIBLE, RECT{10, 10, 200, 30}, parent_.Handle(), 5));
  e.SetWindowText("aあb"_sj);
  // In bytes, a is at 0, あ at 1 and 2, and b at 3, so the range 1 to 3 covers exactly あ.
  e.SetSel(1, 3);
  EXPECT_EQ(Line(e)->selectedText(), QString::fromUtf8(reinterpret_cast<const char*>(u8"あ")));
  int s = -1, end = -1;
  e.GetSel(s, end);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(e.SendMessage(EM_GETSEL, 0, 0), MakeLParam(1, 3));
  e.SetSel(0, 2);  // inside あ: its start
  e.GetSel(s, end);
  EXPECT_EQ(s, 0);
  // The end 2 lies between the two bytes of あ and moves back to 1, leaving just a selected.
  EXPECT_EQ(end, 1);
  e.SetSel(0, -1);
  e.GetSel(s, end);
  // An end of -1 means the end of the text: four bytes, though the editor holds three characters.
  EXPECT_EQ(end, 4);
}

TEST_F(EditTest, StylesMultiLineAndParentColours) {
  ctl::Edit pw;
  ASSERT_TRUE(pw.Create(WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 200, 30}, parent_.Handle(), 1));
  EXPECT_EQ(Line(pw)->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Line(pw)->isReadOnly());
  pw.SetReadOnly(true);
  EXPECT_TRUE(Line(pw)->isReadOnly());
  // The style bit must follow the run-time change as well as the Qt editor.
  EXPECT_NE(pw.GetStyle() & ES_READONLY, 0u);

  ctl::Edit multi;
  ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE, RECT{10, 40, 200, 100}, parent_.Handle(), 2));
  auto* plain = WidgetOf(multi.Handle())->findChild<QPlainTextEdit*>();
  ASSERT_NE(plain, nullptr);
  multi.SetWindowText("一行目\r\n2"_sj);
  // The Qt editor holds a bare \n, while the control takes and returns \r\n.
  EXPECT_EQ(plain->toPlainText(), QString::fromUtf8(reinterpret_cast<const char*>(u8"一行目\n2")));
  EXPECT_EQ(multi.GetWindowText(), "一行目\r\n2"_sj);
  // The first line is six bytes and the break two, so the 2 starts at byte 8 and the text ends at
  // 9. In the Qt text the same place is position 4, as the break is one character there.
  multi.SetSel(8, -1);  // after the line break
  int s = 0, end = 0;
  multi.GetSel(s, end);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(end, 9);

  // A read-only edit asks with WM_CTLCOLORSTATIC; the answered brush is its background.
  const draw::Brush brush = draw::Brush::Solid(RGB(10, 20, 30));
  // Set before Create, because the palette is checked right after it.
  parent_.answerStatic = &brush;
  ctl::Edit ro;
  ASSERT_TRUE(ro.Create(WS_VISIBLE | ES_READONLY, RECT{10, 110, 200, 130}, parent_.Handle(), 3));
  EXPECT_EQ(Line(ro)->palette().color(QPalette::Base), QColor(10, 20, 30));
  // The parent outlives the local brush, so the pointer is cleared before the brush goes.
  parent_.answerStatic = nullptr;
}

}  // namespace
}  // namespace plat::testing
