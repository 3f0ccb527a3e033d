// Dialogs: templates and dialog units, creation, modal loops, the dialog
// manager's keys and reflection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <stdlib.h>

#include <functional>

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"

namespace plat::testing {
namespace {

constexpr unsigned kTemplate = 7001;
constexpr unsigned kChildTemplate = 7002;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<Application>();
    dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    t.x = 8;
    t.y = 8;
    t.cx = 160;
    t.cy = 80;
    t.caption = "Dialog";
    t.items = {
        {"Static", IDC_STATIC, "Label", WS_VISIBLE, 4, 4, 60, 8, 0},
        {"Button", 10, "A", WS_VISIBLE | WS_TABSTOP | WS_GROUP, 4, 20, 40, 14, 0},
        {"Button", 11, "B", WS_VISIBLE | WS_TABSTOP, 48, 20, 40, 14, 0},
        {"Button", 12, "Off", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 92, 20, 40, 14, 0},
        {"Button", 13, "No stop", WS_VISIBLE, 4, 40, 40, 14, 0},
        {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 60, 60, 40, 14, 0},
        {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 110, 60, 40, 14, 0},
        {"Mystery", 99, "", WS_VISIBLE, 0, 0, 1, 1, 0},
    };
    dlg::RegisterDialogTemplate(kTemplate, t);
    dlg::DialogTemplate child;
    child.style = WS_CHILD | WS_VISIBLE;
    child.cx = 40;
    child.cy = 16;
    dlg::RegisterDialogTemplate(kChildTemplate, child);
  }
  void TearDown() override {
    dlg::SetModalDialogResponder(nullptr);
    app_.reset();
  }
  std::unique_ptr<Application> app_;
};

class RecordingDialog : public dlg::Dialog {
 public:
  explicit RecordingDialog(unsigned id = kTemplate, HWND parent = 0) : dlg::Dialog(id, parent) {}
  std::vector<int> commands;
  int inits = 0;
  std::function<void()> onInit;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(LoWord(wParam));
    if (msg == WM_APP + 1) EndDialog(static_cast<int>(wParam));
    return dlg::Dialog::WindowProc(msg, wParam, lParam);
  }

 protected:
  bool OnInitDialog() override {
    ++inits;
    if (onInit) onInit();
    return true;
  }
};

TEST_F(DialogTest, DialogUnitsFollowTheFontSize) {
  EXPECT_EQ(dlg::DialogBaseUnits(9).x, 6);
  EXPECT_EQ(dlg::DialogBaseUnits(9).y, 12);
  EXPECT_EQ(dlg::DialogBaseUnits(12).x, 8);
  EXPECT_EQ(dlg::DialogBaseUnits(12).y, 16);
  const RECT r = dlg::MapDialogRect(RECT{4, 8, 10, 20}, 9);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 30);
}

TEST_F(DialogTest, CreationBuildsTheControlsOfTheTemplate) {
  RecordingDialog d;
  ctl::Button bound;
  d.BindControl(11, &bound);
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(d.inits, 1);
  EXPECT_EQ(d.GetWindowText(), "Dialog");
  EXPECT_EQ(RectWidth(d.GetClientRect()), 240);
  EXPECT_EQ(RectHeight(d.GetClientRect()), 120);
  EXPECT_EQ(RectWidth(d.WindowRect()), 246);  // modal frame of 3
  EXPECT_EQ(d.GetDlgItem(11), bound.Handle());
  EXPECT_TRUE(bound.FromTemplate());
  ctl::Control* a = d.GetDlgItemControl(10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetWindowText(), "A");
  const RECT ra = a->GetWindowRect();
  const POINT origin = d.ClientToScreen(POINT{0, 0});
  EXPECT_EQ(ra.left - origin.x, 6);
  EXPECT_EQ(ra.top - origin.y, 30);
  EXPECT_EQ(RectWidth(ra), 60);
  EXPECT_EQ(RectHeight(ra), 21);
  EXPECT_EQ(d.GetDlgItem(99), 0u);  // a class the layer does not have
  EXPECT_EQ(d.GetDefID(), IDOK);
  EXPECT_TRUE(static_cast<bool>(a->GetFont()));

  RecordingDialog unknown(4242);
  EXPECT_FALSE(unknown.Create());
}

TEST_F(DialogTest, TabAndGroupOrderSkipDisabledAndNonStops) {
  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  const HWND a = d.GetDlgItem(10), b = d.GetDlgItem(11), ok = d.GetDlgItem(IDOK), cancel = d.GetDlgItem(IDCANCEL);
  EXPECT_EQ(d.GetNextDlgTabItem(a, false), b);
  EXPECT_EQ(d.GetNextDlgTabItem(b, false), ok);  // 12 is disabled, 13 no tab stop
  EXPECT_EQ(d.GetNextDlgTabItem(cancel, false), a);
  EXPECT_EQ(d.GetNextDlgTabItem(a, true), cancel);
  EXPECT_EQ(d.GetNextDlgGroupItem(a, false), b);
  EXPECT_EQ(d.GetNextDlgGroupItem(b, false), d.GetDlgItem(13));
  EXPECT_EQ(d.GetNextDlgGroupItem(d.GetDlgItem(13), false), a);  // wraps within the group
  EXPECT_EQ(d.GetNextDlgGroupItem(ok, true), cancel);
}

TEST_F(DialogTest, EnterEscapeAndTabThroughTheKeyPump) {
  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  const HWND a = d.GetDlgItem(10), b = d.GetDlgItem(11);
  // Enter on a push button: its command; elsewhere the default button's.
  ctl::DispatchKeyMessage(ctl::MSG{b, WM_KEYDOWN, VK_RETURN, 1});
  ctl::DispatchKeyMessage(ctl::MSG{d.GetDlgItem(IDC_STATIC), WM_KEYDOWN, VK_RETURN, 1});
  EXPECT_EQ(d.commands, (std::vector<int>{11, IDOK}));
  // A disabled default button takes no Enter.
  d.SetDefID(12);
  ctl::DispatchKeyMessage(ctl::MSG{d.Handle(), WM_KEYDOWN, VK_RETURN, 1});
  EXPECT_EQ(d.commands.size(), 2u);
  d.SetDefID(IDOK);
  d.ShowWindow(true);  // OnOK hid the modeless dialog

  // Tab and Shift+Tab move the focus; typed through Qt they pass the key pump.
  QWidget* top = WidgetOf(d.FrameHandle());
  top->activateWindow();
  (void)QTest::qWaitForWindowActive(top, 60000);
  d.GotoDlgCtrl(a);
  QApplication::processEvents();
  if (GetFocus() == a) {
    ctl::DispatchKeyMessage(ctl::MSG{GetFocus(), WM_KEYDOWN, VK_TAB, 1});
    EXPECT_EQ(GetFocus(), b);
    ctl::DispatchKeyMessage(ctl::MSG{GetFocus(), WM_KEYDOWN, VK_TAB, 1}, MK_SHIFT);
    EXPECT_EQ(GetFocus(), a);
    QTest::keyClick(WidgetOf(a), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), b);
    QTest::keyClick(WidgetOf(b), Qt::Key_Return);
    EXPECT_EQ(d.commands.back(), 11);
  } else {
    ADD_FAILURE() << "no keyboard focus";
  }
  ctl::DispatchKeyMessage(ctl::MSG{d.Handle(), WM_KEYDOWN, VK_ESCAPE, 1});
  EXPECT_EQ(d.commands.back(), IDCANCEL);
}

// Keys typed into a new window the way the window system delivers them: to
// the top-level window, which hands them to its focus widget.
void TypeInto(const ctl::Control& window, Qt::Key key) {
  QWidget* top = WidgetOf(window.FrameHandle());
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->windowHandle(), nullptr);
  QTest::keyClick(top->windowHandle(), key);
}

// A new dialog takes Enter and Escape at once, before anything was clicked:
// its first tab stop has the focus (its default button when it has no tab
// stop), also while it is still hidden in its initialisation.
TEST_F(DialogTest, ANewDialogTakesEnterAndEscapeAtOnce) {
  {
    SCOPED_TRACE("modeless, shown by its template");
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    TypeInto(d, Qt::Key_Return);  // the first tab stop is button A
    TypeInto(d, Qt::Key_Escape);
    EXPECT_EQ(d.commands, (std::vector<int>{10, IDCANCEL}));
  }
  {
    SCOPED_TRACE("modal, keys typed as soon as its loop runs");
    RecordingDialog m;
    m.onInit = [&m] {
      QTimer::singleShot(0, [&m] {
        TypeInto(m, Qt::Key_Escape);
        if (m.commands.empty()) m.EndDialog(-5);  // the key went nowhere
      });
    };
    EXPECT_EQ(m.DoModal(), IDCANCEL);
  }
  {
    SCOPED_TRACE("no tab stop: the default button");
    constexpr unsigned kNoStops = 7005;
    dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 100;
    t.cy = 40;
    t.items = {
        {"Static", IDC_STATIC, "Text", WS_VISIBLE, 4, 4, 60, 8, 0},
        {"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 4, 20, 40, 14, 0},
        {"Button", IDCANCEL, "Cancel", WS_VISIBLE, 50, 20, 40, 14, 0},
    };
    dlg::RegisterDialogTemplate(kNoStops, t);
    RecordingDialog d(kNoStops);
    ASSERT_TRUE(d.Create());
    TypeInto(d, Qt::Key_Return);
    EXPECT_EQ(d.commands, std::vector<int>{IDOK});
  }
}

// The control that has the keyboard disabled under it (a dialog that turns
// busy greys its buttons): the dialog goes on answering Escape and Enter
// typed into its window.
TEST_F(DialogTest, ADisabledFocusLeavesTheDialogItsEscapeAndEnter) {
  const struct {
    int focused;
    Qt::Key key;
    int command;
  } cases[] = {{IDOK, Qt::Key_Escape, IDCANCEL}, {11, Qt::Key_Escape, IDCANCEL}, {11, Qt::Key_Return, IDOK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "focus " << c.focused << ", key " << c.key);
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    QWidget* top = WidgetOf(d.FrameHandle());
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
    d.GotoDlgCtrl(d.GetDlgItem(c.focused));
    QApplication::processEvents();
    ASSERT_EQ(GetFocus(), d.GetDlgItem(c.focused));
    d.GetDlgItemControl(c.focused)->Enable(false);
    QApplication::processEvents();
    TypeInto(d, c.key);
    QApplication::processEvents();
    EXPECT_EQ(d.commands, std::vector<int>{c.command});
  }
}

// A dialog of two edits, 20 and 21 (a page's: 30 and 31).
class EditsDialog : public dlg::Dialog {
 public:
  EditsDialog(unsigned tpl, HWND parent, int first) : dlg::Dialog(tpl, parent) {
    BindControl(first, &a);
    BindControl(first + 1, &b);
  }
  ctl::Edit a, b;
};

// Types a letter the way the window system delivers it: to the active
// window, which hands it to its focus widget. Returns the edit it landed in.
const ctl::Edit* LandsIn(const ctl::Control& window, const std::vector<const ctl::Edit*>& edits) {
  QWidget* top = WidgetOf(window.FrameHandle());
  top->activateWindow();
  if (!QTest::qWaitForWindowActive(top, 60000)) return nullptr;
  std::vector<std::string> before;
  for (const ctl::Edit* e : edits) before.push_back(e->GetWindowText());
  QTest::keyClick(top->windowHandle(), Qt::Key_X);
  int i = 0;
  for (const ctl::Edit* e : edits) {
    if (e->GetWindowText() != before[static_cast<std::size_t>(i++)]) return e;
  }
  return nullptr;
}

// A dialog or page that takes the focus hands it on to the control in it
// that last had it, or to its first tab stop: when it is focused itself,
// after it was hidden and shown again, and when its window is activated.
TEST_F(DialogTest, ADialogTakingTheFocusHandsItToItsLastControl) {
  constexpr unsigned kEdits = 7006, kPage = 7007;
  dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"Edit", 20, "", WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12, 0},
             {"Edit", 21, "", WS_VISIBLE | WS_TABSTOP, 4, 20, 60, 12, 0}};
  dlg::RegisterDialogTemplate(kEdits, t);
  dlg::DialogTemplate page = dlg::ChildTemplate(90, 60);
  page.x = 100;
  page.items = {{"Static", IDC_STATIC, "Page", WS_VISIBLE, 4, 4, 60, 8, 0},
                {"Edit", 30, "", WS_VISIBLE | WS_TABSTOP, 4, 16, 60, 12, 0},
                {"Edit", 31, "", WS_VISIBLE | WS_TABSTOP, 4, 32, 60, 12, 0}};
  dlg::RegisterDialogTemplate(kPage, page);

  EditsDialog d(kEdits, 0, 20);
  ASSERT_TRUE(d.Create());
  EditsDialog p(kPage, d.Handle(), 30);
  ASSERT_TRUE(p.Create());
  p.ShowWindow(true);
  ctl::Control other;
  ASSERT_TRUE(other.CreateEx(0, "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{600, 0, 700, 100}, 0, 0));
  const std::vector<const ctl::Edit*> all{&d.a, &d.b, &p.a, &p.b};
  QWidget* top = WidgetOf(d.FrameHandle());
  // The focus given as the program gives it, once the window system's
  // answer (the activation of the dialog's window) has come.
  const auto focus = [&](Window& w) {
    w.SetFocus();
    (void)QTest::qWaitForWindowActive(top, 60000);
    Application::ProcessPendingEvents();
  };
  const auto focusOther = [&] {
    WidgetOf(other.FrameHandle())->activateWindow();
    (void)QTest::qWaitForWindowActive(WidgetOf(other.FrameHandle()), 60000);
  };

  {
    SCOPED_TRACE("a page never focused: its first tab stop");
    focus(d.b);
    focus(p);
    EXPECT_EQ(GetFocus(), p.a.Handle());
    EXPECT_EQ(LandsIn(d, all), &p.a);
  }
  {
    SCOPED_TRACE("a page focused again: its last control");
    focus(p.b);
    focus(d.a);
    focus(p);
    EXPECT_EQ(GetFocus(), p.b.Handle());
    EXPECT_EQ(LandsIn(d, all), &p.b);
  }
  {
    SCOPED_TRACE("a page hidden and shown again");
    p.ShowWindow(false);
    focus(d.a);
    p.ShowWindow(true);
    focus(p);
    EXPECT_EQ(GetFocus(), p.b.Handle());
  }
  {
    SCOPED_TRACE("the dialog focused after another window had the keyboard");
    focus(d.b);
    focusOther();
    focus(d);
    EXPECT_EQ(GetFocus(), d.b.Handle());
    EXPECT_EQ(LandsIn(d, all), &d.b);
  }
  {
    SCOPED_TRACE("the dialog's window activated again");
    focus(p.b);
    focusOther();
    EXPECT_EQ(LandsIn(d, all), &p.b);
  }
}

// A pane folded to its top row leaves the controls below it out of sight:
// the keys never go to one of them, neither by Tab nor when the pane is
// given the keys after its control that had them was disabled.
TEST_F(DialogTest, ControlsFoldedOutOfSightNeverTakeTheKeys) {
  constexpr unsigned kOuter = 7010, kPane = 7011;
  dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"Edit", 20, "", WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12, 0},
             {"Edit", 21, "", WS_VISIBLE | WS_TABSTOP, 4, 20, 60, 12, 0}};
  dlg::RegisterDialogTemplate(kOuter, t);
  dlg::DialogTemplate pane = dlg::ChildTemplate(90, 60);
  pane.x = 100;
  pane.items = {{"Edit", 30, "", WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12, 0},
                {"Edit", 31, "", WS_VISIBLE | WS_TABSTOP, 4, 40, 60, 12, 0}};
  dlg::RegisterDialogTemplate(kPane, pane);
  EditsDialog d(kOuter, 0, 20);
  ASSERT_TRUE(d.Create());
  EditsDialog p(kPane, d.Handle(), 30);
  ASSERT_TRUE(p.Create());
  p.ShowWindow(true);
  // Folded: the pane keeps its top row (edit 30); edit 31 is below it.
  const RECT r = p.GetWindowRect();
  const POINT at = d.ScreenToClient(POINT{r.left, r.top});
  const RECT a = p.a.GetWindowRect();
  p.Move(RECT{at.x, at.y, at.x + RectWidth(r), at.y + (a.bottom - r.top) + 2});
  ASSERT_FALSE(p.b.IsInSight());
  ASSERT_TRUE(p.a.IsInSight());
  QWidget* top = WidgetOf(d.FrameHandle());
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  const struct {
    const char* name;
    std::function<void()> act;
  } rows[] = {
      {"Tab from the last control in sight", [&] {
         d.GotoDlgCtrl(p.a.Handle());
         TypeInto(d, Qt::Key_Tab);
       }},
      {"the pane given the keys, its control that had them disabled", [&] {
         d.GotoDlgCtrl(p.a.Handle());
         Application::ProcessPendingEvents();
         ASSERT_EQ(GetFocus(), p.a.Handle());
         p.a.Enable(false);
         p.SetFocus();
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    p.a.Enable(true);
    row.act();
    Application::ProcessPendingEvents();
    const HWND focus = GetFocus();
    EXPECT_NE(focus, p.b.Handle()) << "the keys went to a control out of sight";
    Window* holder = Window::FromHandle(focus);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->IsInSight() && holder->IsEnabled());
  }
}

// Escape typed in a page (a child dialog) is the top-level dialog's: it
// cancels the dialog around the page and never ends the page itself; in a
// window that is no dialog (a palette column) it ends nothing.
TEST_F(DialogTest, EscapeInAPageGoesToTheTopLevelDialog) {
  constexpr unsigned kPageWithButton = 7008;
  dlg::DialogTemplate page = dlg::ChildTemplate(60, 30);
  page.items = {{"Button", 40, "In page", WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 14, 0}};
  dlg::RegisterDialogTemplate(kPageWithButton, page);

  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  RecordingDialog inDialog(kPageWithButton, d.Handle());
  ASSERT_TRUE(inDialog.Create());
  inDialog.ShowWindow(true);
  ctl::DispatchKeyMessage(ctl::MSG{inDialog.GetDlgItem(40), WM_KEYDOWN, VK_ESCAPE, 1});
  EXPECT_EQ(d.commands, std::vector<int>{IDCANCEL});
  EXPECT_TRUE(inDialog.commands.empty());
  EXPECT_TRUE(inDialog.IsShown());

  ctl::Control column;
  ASSERT_TRUE(column.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  RecordingDialog inWindow(kPageWithButton, column.Handle());
  ASSERT_TRUE(inWindow.Create());
  inWindow.ShowWindow(true);
  ctl::DispatchKeyMessage(ctl::MSG{inWindow.GetDlgItem(40), WM_KEYDOWN, VK_ESCAPE, 1});
  EXPECT_TRUE(inWindow.commands.empty());
  EXPECT_TRUE(inWindow.IsShown()) << "Escape hid the page";
}

// Enter on a control of a page that has no button for it (a check box of a
// settings page) is the top-level dialog's too; a push button of the page
// still takes it.
TEST_F(DialogTest, EnterInAPageWithoutItsButtonGoesToTheTopLevelDialog) {
  constexpr unsigned kPageWithBox = 7009;
  dlg::DialogTemplate page = dlg::ChildTemplate(60, 40);
  page.items = {{"Button", 40, "In page", WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 14, 0},
                {"Button", 41, "Box", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 20, 40, 12, 0}};
  dlg::RegisterDialogTemplate(kPageWithBox, page);

  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  RecordingDialog inDialog(kPageWithBox, d.Handle());
  ASSERT_TRUE(inDialog.Create());
  inDialog.ShowWindow(true);
  ctl::DispatchKeyMessage(ctl::MSG{inDialog.GetDlgItem(41), WM_KEYDOWN, VK_RETURN, 1});
  EXPECT_EQ(d.commands, std::vector<int>{IDOK});
  EXPECT_TRUE(inDialog.commands.empty());
  EXPECT_TRUE(inDialog.IsShown()) << "Enter hid the page";
  ctl::DispatchKeyMessage(ctl::MSG{inDialog.GetDlgItem(40), WM_KEYDOWN, VK_RETURN, 1});
  EXPECT_EQ(inDialog.commands, std::vector<int>{40});

  ctl::Control column;
  ASSERT_TRUE(column.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  RecordingDialog inWindow(kPageWithBox, column.Handle());
  ASSERT_TRUE(inWindow.Create());
  inWindow.ShowWindow(true);
  ctl::DispatchKeyMessage(ctl::MSG{inWindow.GetDlgItem(41), WM_KEYDOWN, VK_RETURN, 1});
  EXPECT_TRUE(inWindow.commands.empty());
  EXPECT_TRUE(inWindow.IsShown()) << "Enter hid the page";
}

TEST_F(DialogTest, ModalLoopDeliversPostedMessagesAndRestoresTheOwner) {
  Window owner;
  ASSERT_TRUE(owner.Create(0, RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE));
  RecordingDialog d(kTemplate, owner.Handle());
  bool ownerDisabled = false;
  d.onInit = [&] {
    ownerDisabled = !owner.IsEnabled();
    PostMessage(d.Handle(), WM_APP + 1, 42, 0);  // delivered by the modal loop
  };
  EXPECT_EQ(d.DoModal(), 42);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owner.IsEnabled());
  EXPECT_EQ(d.Handle(), 0u);

  // EndDialog inside OnInitDialog ends before the loop starts.
  RecordingDialog early;
  early.onInit = [&] { early.EndDialog(7); };
  EXPECT_EQ(early.DoModal(), 7);
}

TEST_F(DialogTest, ResponderStandsInForThePerson) {
  dlg::SetModalDialogResponder([](dlg::Dialog& d) {
    d.SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(d.GetDlgItem(IDCANCEL)));
    return 0;
  });
  RecordingDialog d;
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  dlg::SetModalDialogResponder([](dlg::Dialog&) { return 5; });
  RecordingDialog e;
  EXPECT_EQ(e.DoModal(), 5);
  RecordingDialog missing(4242);
  EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(DialogTest, CloseBecomesCancelAndChildDialogsHaveNoFrame) {
  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  d.SendMessage(WM_CLOSE, 0, 0);
  Application::ProcessPendingEvents();
  EXPECT_EQ(d.commands, std::vector<int>{IDCANCEL});

  RecordingDialog page(kChildTemplate, d.Handle());
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(page.FrameHandle(), 0u);
  EXPECT_EQ(page.Parent(), d.Handle());
  EXPECT_EQ(RectWidth(page.GetClientRect()), 60);
}

TEST_F(DialogTest, DialogsOpenCentredOverTheOwnerUnlessPlaced) {
  constexpr unsigned kHidden = 7003, kCentred = 7004;
  dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.x = 8;
  t.y = 8;
  t.cx = 100;
  t.cy = 50;
  dlg::RegisterDialogTemplate(kHidden, t);
  t.style |= DS_CENTER;
  dlg::RegisterDialogTemplate(kCentred, t);

  const RECT work = ctl::GetWorkArea();
  const POINT workCentre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
  ctl::Control owner;
  ASSERT_TRUE(owner.CreateEx(0, "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{100, 50, 500, 450}, 0, 0));
  const POINT ownerCentre{300, 250};
  ctl::Control hidden;
  ASSERT_TRUE(hidden.CreateEx(0, "Hidden", WS_POPUP | WS_CAPTION, RECT{100, 50, 500, 450}, 0, 0));
  ctl::Control corner;  // near the bottom-right corner of the work area
  ASSERT_TRUE(corner.CreateEx(0, "", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              RECT{work.right - 100, work.bottom - 100, work.right, work.bottom}, 0, 0));

  const struct {
    const char* name;
    unsigned tpl;
    HWND owner;
    bool moveInInit;
    POINT centre;   // expected centre of the window rectangle (x < 0: see topLeft)
    POINT topLeft;  // expected top-left corner
  } cases[] = {
      {"over the owner", kHidden, owner.Handle(), false, ownerCentre, {}},
      {"over an owned child's top-level window", kHidden, 0, false, ownerCentre, {}},
      {"no owner", kHidden, 0, false, workCentre, {}},
      {"hidden owner", kHidden, hidden.Handle(), false, workCentre, {}},
      {"DS_CENTER", kCentred, owner.Handle(), false, workCentre, {}},
      {"placed by the dialog", kHidden, owner.Handle(), true, {-1, -1}, {10, 20}},
      {"shown by its template", kTemplate, owner.Handle(), false, ownerCentre, {}},
  };
  Window child;
  ASSERT_TRUE(child.Create(owner.Handle(), RECT{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND parent = std::string(c.name).find("child") != std::string::npos ? child.Handle() : c.owner;
    RecordingDialog d(c.tpl, parent);
    if (c.moveInInit) d.onInit = [&d] { d.MoveWindow(RECT{10, 20, 200, 120}, true); };
    ASSERT_TRUE(d.Create());
    const RECT r = d.WindowRect();
    if (c.centre.x >= 0) {
      EXPECT_NEAR((r.left + r.right) / 2, c.centre.x, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, c.centre.y, 1);
    } else {
      EXPECT_EQ(r.left, c.topLeft.x);
      EXPECT_EQ(r.top, c.topLeft.y);
    }
  }
  // Centred over an owner in the corner, the dialog stays inside the work area.
  RecordingDialog d(kHidden, corner.Handle());
  ASSERT_TRUE(d.Create());
  const RECT r = d.WindowRect();
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_GT(RectWidth(r), 100);
}

// Enter typed into a standard dialog opened over a dialog (the save dialog of
// an export) is that window's key: it saves, and the owner's default button
// stays untouched.
TEST_F(DialogTest, KeysOfAStandardDialogOverADialogStayInIt) {
  RecordingDialog d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  bool typed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = files != nullptr ? files->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (edit == nullptr || typed) return;
    files->activateWindow();
    edit->setFocus();
    if (QApplication::focusWidget() != edit) return;
    typed = true;
    edit->setText("saved.csv");
    QTest::keyClick(edit, Qt::Key_Return);
    if (files->isVisible()) files->reject();  // the key did not reach the dialog
  });
  poll.start(10);
  dlg::FileDialogSpec spec;
  spec.open = false;
  spec.folder = ::testing::TempDir();
  spec.filters = dlg::ParseFileFilter("CSV (*.csv)|*.csv||");
  spec.parent = d.Handle();
  const dlg::FileDialogResult r = dlg::RunFileDialog(spec);
  ASSERT_TRUE(typed) << "no keyboard focus";
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(d.commands.empty());
}

}  // namespace
}  // namespace plat::testing
