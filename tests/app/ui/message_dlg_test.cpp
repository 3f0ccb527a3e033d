/*
 * Opens message dialogs and checks their text lines, buttons, results, layout and position, and
 * how they pass on a command line. Most tests go through Run, which installs a modal responder;
 * DoModal hands the open dialog to it, and the test's callback inspects the dialog or presses
 * buttons. The result is what the press ended the dialog with, or kNotEnded if it stayed open.
 * Responder and help action are shared by all dialogs, so TearDown clears both.
 */
#include "app/ui/dialogs/message_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

// Differs from every button result used here, so a dialog ended by a press can be told from one
// that was still open when the responder returned.
constexpr int kNotEnded = -5;

class MessageDlgTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The installed functions capture locals of the test by reference. Left in place, they would
    // reach into variables that no longer exist.
    plat::dlg::SetModalDialogResponder(nullptr);
    CMessageDlg::SetHelpAction(nullptr);
    uitest::UiTest::TearDown();
  }
  // Runs a dialog of this text and type; `act` looks at it and presses a
  // button; the result is the dialog's result or kNotEnded.
  int Run(const char* text, unsigned type, const std::function<void(CMessageDlg&)>& act) {
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      act(static_cast<CMessageDlg&>(d));
      // Counts only if the callback left the dialog open; a result set by a button press takes
      // precedence.
      return kNotEnded;
    });
    CMessageDlg dlg(0);
    dlg.SetMessage(text, type);
    return dlg.DoModal();
  }
  // SendMessage returns after the dialog has handled the click, so its effect can be checked on
  // the next line. It also works for a hidden button, as the MB_OK case with IDCANCEL shows.
  static void Press(CMessageDlg& d, int id) { d.SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), 0); }
  static bool Shown(CMessageDlg& d, int id) { return d.GetDlgItemControl(id)->IsWindowVisible(); }
  static RECT ChildRect(CMessageDlg& d, int id) {
    const RECT s = d.GetDlgItemControl(id)->WindowRect();
    // Window rectangles are in screen coordinates. Client coordinates make the layouts of two
    // dialogs comparable even if they open at different places.
    const POINT p = d.ScreenToClient(POINT{s.left, s.top});
    return RECT{p.x, p.y, p.x + s.right - s.left, p.y + s.bottom - s.top};
  }
};

TEST_F(MessageDlgTest, TextSplitsIntoThreeLines) {
  struct Case {
    const char* text;
    std::string l1, l2, l3;
  };
  // A line feed ends the first and the second line, and carriage returns are dropped without
  // breaking. From the third line on the breaks vanish too and the rest is joined, so
  // "A\nB\nC\nD\nE" ends in "CDE".
  const Case cases[] = {
      {"A\nB\nC\nD\nE", "A", "B", "CDE"},
      {"first\r\nsecond", "first", "second", ""},
      {"only\n", "only", "", ""},
      {"", "", "", ""},
      {"a\r\rb", "ab", "", ""},
      {"\n\nthird", "", "", "third"},
  };
  for (const Case& c : cases) {
    CMessageDlg dlg(0);
    // The split is done by SetMessage itself, so the lines can be read without opening the dialog.
    dlg.SetMessage(c.text, 0);
    EXPECT_EQ(dlg.Line(0), c.l1) << c.text;
    EXPECT_EQ(dlg.Line(1), c.l2) << c.text;
    EXPECT_EQ(dlg.Line(2), c.l3) << c.text;
  }
}

TEST_F(MessageDlgTest, ButtonSetsAndResultsByType) {
  struct Case {
    unsigned type;
    std::vector<int> shown;
    int press;
    int result;
    int icon;
  };
  const int third = kMessageThirdButton, help = kMessageHelpButton;
  // The yes/no types reuse the IDOK and IDCANCEL buttons but return IDYES and IDNO. With
  // MB_YESNOCANCEL the third button is therefore the one that returns IDCANCEL. For the last two
  // types all four buttons show and the press does not end the dialog.
  const Case cases[] = {
      {MB_OK | MB_ICONEXCLAMATION, {IDOK}, IDOK, IDOK, kIconExclamation},
      {MB_OK, {IDOK}, IDCANCEL, IDCANCEL, 0},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL, kIconQuestion},
      {MB_YESNO | MB_ICONHAND, {IDOK, IDCANCEL}, IDOK, IDYES, kIconHand},
      {MB_YESNO, {IDOK, IDCANCEL}, IDCANCEL, IDNO, 0},
      {MB_YESNOCANCEL | MB_ICONASTERISK, {IDOK, IDCANCEL, third}, third, IDCANCEL, kIconAsterisk},
      {MB_YESNOCANCEL, {IDOK, IDCANCEL, third}, IDOK, IDYES, 0},
      {MB_YESNOCANCEL, {IDOK, IDCANCEL, third}, IDCANCEL, IDNO, 0},  // いいえ
      {kMessageOkHelp, {IDOK, help}, IDOK, IDOK, 0},
      {MB_ABORTRETRYIGNORE, {IDOK, IDCANCEL, third, help}, IDOK, kNotEnded, 0},
      {MB_RETRYCANCEL, {IDOK, IDCANCEL, third, help}, IDCANCEL, kNotEnded, 0},
  };
  for (const Case& c : cases) {
    const int result = Run("text", c.type, [&](CMessageDlg& d) {
      // All four buttons are checked for each type, so one that should be hidden but shows is
      // noticed as well.
      for (int id : {IDOK, IDCANCEL, third, help}) {
        const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
        EXPECT_EQ(Shown(d, id), expected) << "type " << c.type << " button " << id;
      }
      EXPECT_EQ(d.IconResource(), c.icon) << c.type;
      Press(d, c.press);
    });
    EXPECT_EQ(result, c.result) << "type " << c.type;
  }
}

// The close box of a question: いいえ for a yes/no question, ｷｬﾝｾﾙ where the
// question has that button.
TEST_F(MessageDlgTest, YesNoButtonTextsAndClosing) {
  for (const auto& [type, closed] : {std::pair{MB_YESNO, IDNO}, std::pair{MB_YESNOCANCEL, IDCANCEL}}) {
    const int result = Run("q", type, [](CMessageDlg& d) {
      EXPECT_EQ(d.GetDlgItemControl(IDOK)->GetWindowText(), "はい"_sj);
      EXPECT_EQ(d.GetDlgItemControl(IDCANCEL)->GetWindowText(), "いいえ"_sj);
      plat::PostMessage(d.Handle(), WM_CLOSE, 0, 0);  // the close box
      // The close message is only posted, so it has to be handled here for the dialog to have its
      // result before the responder returns.
      plat::Application::ProcessPendingEvents();
    });
    EXPECT_EQ(result, closed) << type;
  }
}

TEST_F(MessageDlgTest, HelpButtonRunsTheActionAndKeepsTheDialogOpen) {
  int helped = 0;
  CMessageDlg::SetHelpAction([&] { ++helped; });
  const int result = Run("help", kMessageOkHelp, [&](CMessageDlg& d) {
    Press(d, kMessageHelpButton);
    EXPECT_TRUE(d.IsWindowVisible());
  });
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(result, kNotEnded);
}

TEST_F(MessageDlgTest, WideLineWidensTheDialogAndMovesTheButtons) {
  RECT shortWindow{}, shortOk{}, shortLine{};
  Run("short", MB_OKCANCEL, [&](CMessageDlg& d) {
    shortWindow = d.WindowRect();
    shortOk = ChildRect(d, IDOK);
    shortLine = ChildRect(d, kMessageLine1);
  });
  const std::string wide(40, 'W');  // wider than the template's line, narrower than the screen
  Run(wide.c_str(), MB_OKCANCEL, [&](CMessageDlg& d) {
    auto& line = static_cast<CSkinStatic&>(*d.GetDlgItemControl(kMessageLine1));
    const RECT w = d.WindowRect(), ok = ChildRect(d, IDOK), l = ChildRect(d, kMessageLine1);
    // The line's control is exactly as wide as its text, and the dialog's width follows from it.
    EXPECT_EQ(l.right - l.left, line.GetTextWidth());
    const int grow = (w.right - w.left) - (shortWindow.right - shortWindow.left);
    // The short text was measured too: both dialogs differ by the width of their lines.
    EXPECT_EQ(grow, (l.right - l.left) - (shortLine.right - shortLine.left));
    EXPECT_GT(grow, 0);
    // The buttons move right by the full growth and so keep their distance from the right edge.
    // Both share one left edge, as they stand one above the other.
    EXPECT_EQ(ok.left - shortOk.left, grow);
    EXPECT_EQ(ChildRect(d, IDCANCEL).left, ok.left);
  });
}

// A line wider than the screen allows (a long route name in a question):
// the dialog keeps within the work area with its buttons on it, and the
// line wraps into rows that its static shows whole, also where the line
// has no space to break at.
TEST_F(MessageDlgTest, ALineWiderThanTheScreenWrapsWithinIt) {
  const std::string words = [] {
    std::string w;
    for (int i = 0; i < 120; ++i) w += "name ";
    return w;
  }();
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one long word", std::string(600, 'W') + " を削除してもよろしいですか？"_sj},
      {"Japanese", [] {
         std::string t;
         for (int i = 0; i < 100; ++i) t += "ルート"_sj;
         return t;
       }()},
      {"words", words + "\nsecond line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.text.c_str(), MB_OKCANCEL, [&](CMessageDlg& d) {
      const RECT w = d.WindowRect();
      // The work area is taken at the dialog's centre, so the limit is that of the screen the
      // dialog is on.
      const RECT work = plat::ctl::GetWorkArea(POINT{(w.left + w.right) / 2, (w.top + w.bottom) / 2});
      EXPECT_LE(w.right - w.left, work.right - work.left);
      const RECT client = d.GetClientRect();
      for (int id : {IDOK, IDCANCEL}) {
        const RECT b = ChildRect(d, id);
        EXPECT_LE(b.right, client.right) << id;
        EXPECT_LE(b.bottom, client.bottom) << id;
      }
      auto& line = static_cast<CSkinStatic&>(*d.GetDlgItemControl(kMessageLine1));
      const RECT l = ChildRect(d, kMessageLine1);
      // More than two font heights cannot be a single row. The next check then asks for the height
      // the text needs at the width the control really got.
      EXPECT_GT(l.bottom - l.top, 2 * line.fontHeight) << "the line did not wrap";
      EXPECT_GE(l.bottom - l.top, line.WrappedTextHeight(l.right - l.left)) << "rows cut off";
      EXPECT_GE(l.top, 0);
      EXPECT_LE(l.bottom, client.bottom);
      Press(d, IDOK);
    });
  }
}

TEST_F(MessageDlgTest, LinesAndButtonsAreCentredVertically) {
  Run("one\ntwo\nthree", MB_OKCANCEL, [&](CMessageDlg& d) {
    const RECT client = d.GetClientRect();
    const int c = client.bottom / 2;
    const RECT l1 = ChildRect(d, kMessageLine1), l2 = ChildRect(d, kMessageLine1 + 1);
    const RECT l3 = ChildRect(d, kMessageLine1 + 2);
    const int h = l1.bottom - l1.top;
    // The three lines form a block around the centre with gaps of 2 pixels. With h = 12 and c = 50
    // they cover 30 to 42, 44 to 56 and 58 to 70, which leaves 20 pixels on each side of c.
    EXPECT_EQ(l1.top, c - 3 * h / 2 - 2);
    EXPECT_EQ(l2.top, c - h / 2);
    EXPECT_EQ(l3.top, c + h / 2 + 2);
    const RECT ok = ChildRect(d, IDOK), cancel = ChildRect(d, IDCANCEL);
    // Two buttons leave a gap of 2 pixels around the centre line; a single button, as in the
    // second dialog, is centred on it.
    EXPECT_EQ(ok.bottom, c - 1);
    EXPECT_EQ(cancel.top, c + 1);
  });
  Run("one\ntwo", MB_OK, [&](CMessageDlg& d) {
    const int c = d.GetClientRect().bottom / 2;
    const RECT l1 = ChildRect(d, kMessageLine1), l2 = ChildRect(d, kMessageLine1 + 1);
    // With two lines the centre falls between them, 2 pixels from each, and the third line is
    // hidden.
    EXPECT_EQ(l1.bottom, c - 2);
    EXPECT_EQ(l2.top, c + 2);
    EXPECT_FALSE(Shown(d, kMessageLine1 + 2));
    const RECT ok = ChildRect(d, IDOK);
    EXPECT_EQ(ok.top, c - (ok.bottom - ok.top) / 2);
  });
}

// A window that keeps the command lines handed to it.
class Receiver : public plat::Window {
 public:
  std::vector<std::pair<HWND, std::string>> received;

 protected:
  bool OnCopyData(HWND sender, const COPYDATASTRUCT& cds) override {
    // The data carries no terminator, so its length comes from cbData. It is copied because the
    // sender's buffer is only valid during the call.
    received.emplace_back(sender, std::string(static_cast<const char*>(cds.lpData), cds.cbData));
    return true;
  }
};

TEST_F(MessageDlgTest, HandedOverCommandLineClosesTheDialogAndReachesTheForwardWindow) {
  Receiver frame;
  ASSERT_TRUE(frame.Create(0, RECT{0, 0, 100, 100}, 0));
  HWND dialog = 0;
  // Zero means that no message dialog is open; it must be zero again once the dialog has closed.
  EXPECT_EQ(CMessageDlg::TopOpenDialog(), 0u);
  const int result = Run("busy", MB_OKCANCEL, [&](CMessageDlg& d) {
    d.forwardWindow = frame.Handle();
    dialog = d.Handle();
    EXPECT_EQ(CMessageDlg::TopOpenDialog(), dialog);
    const std::string line = "9 3";
    COPYDATASTRUCT cds{0, static_cast<std::uint32_t>(line.size()), line.data()};
    // The dialog takes the command line in place of the main window, ends with IDCANCEL and passes
    // the text on to forwardWindow.
    d.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    plat::Application::ProcessPendingEvents();
  });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(frame.received.size(), 1u);
  // The receiver sees the dialog as the sender, not the 0 given in the message above.
  EXPECT_EQ(frame.received[0].first, dialog);
  EXPECT_EQ(frame.received[0].second, "9 3");
  EXPECT_EQ(CMessageDlg::TopOpenDialog(), 0u);
}

// A message opens centred over its owner (or the work area without one),
// never at the owner's or the screen's top-left corner.
TEST_F(MessageDlgTest, OpensCentredOverItsOwner) {
  plat::ctl::Control owner;
  ASSERT_TRUE(owner.CreateEx(0, "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{250, 150, 790, 590}, 0, 0));
  const RECT work = plat::ctl::GetWorkArea();
  const struct {
    // The owner spans 250 to 790 and 150 to 590, so its centre is (520, 370).
    HWND owner;
    POINT centre;
  } cases[] = {{owner.Handle(), {520, 370}}, {0, {(work.left + work.right) / 2, (work.top + work.bottom) / 2}}};
  for (const auto& c : cases) {
    RECT placed{};
    // Run creates its dialog without an owner, so this test installs its own responder. The
    // position is read there, while the dialog's window still exists.
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      placed = static_cast<CMessageDlg&>(d).WindowRect();
      return IDOK;
    });
    CMessageDlg dlg(c.owner);
    dlg.SetMessage("サーバーにある「お気に入り」のデータと同期します。\r\nよろしいですか？"_sj, MB_YESNO);
    dlg.DoModal();
    // One pixel of tolerance covers the rounding when a width or height is odd.
    EXPECT_NEAR((placed.left + placed.right) / 2, c.centre.x, 1) << c.owner;
    EXPECT_NEAR((placed.top + placed.bottom) / 2, c.centre.y, 1) << c.owner;
  }
}

}  // namespace
