// Windows: lifecycle, painting into the backing image, timers, enabling,
// message boxes.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_box.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_dc.h"
#include "platform/window/window_image.h"
#include "tests/platform/window/test_window.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

using WindowLifecycleTest = WindowTest;

class FailingWindow : public Window {
 protected:
  int OnCreate(const CreateStruct&) override { return -1; }
};

TEST_F(WindowLifecycleTest, CreateSendsCreateAndSizeAndFailsWhenCreateSaysSo) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{10, 20, 110, 70}, WS_OVERLAPPED | WS_VISIBLE));
  ASSERT_GE(w.received.size(), 2u);
  EXPECT_EQ(w.received[0].msg, static_cast<UINT>(WM_CREATE));
  ASSERT_EQ(w.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(w.Of(WM_SIZE)[0].lParam, MakeLParam(100, 50));
  EXPECT_TRUE(w.IsVisible());
  const RECT client = w.GetClientRect();
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 50);

  w.Move(RECT{0, 0, 30, 40});
  ASSERT_EQ(w.Of(WM_SIZE).size(), 2u);
  EXPECT_EQ(w.Of(WM_SIZE)[1].lParam, MakeLParam(30, 40));
  w.Move(RECT{5, 5, 35, 45});  // same size: no WM_SIZE
  EXPECT_EQ(w.Of(WM_SIZE).size(), 2u);

  FailingWindow f;
  EXPECT_FALSE(f.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED));
  EXPECT_EQ(f.Handle(), 0u);
  RecordingWindow orphan;
  EXPECT_FALSE(orphan.Create(0, RECT{0, 0, 10, 10}, WS_CHILD));  // a child needs a parent
}

TEST_F(WindowLifecycleTest, ChildWithoutVisibleStyleStaysHiddenWhenItsParentIsShown) {
  RecordingWindow top, hidden, shown;
  ASSERT_TRUE(top.Create(0, RECT{0, 0, 100, 100}, WS_OVERLAPPED));
  ASSERT_TRUE(hidden.Create(top.Handle(), RECT{0, 0, 50, 50}, WS_CHILD));
  ASSERT_TRUE(shown.Create(top.Handle(), RECT{50, 0, 100, 50}, WS_CHILD | WS_VISIBLE));
  top.Show(true);
  EXPECT_FALSE(hidden.IsVisible());
  EXPECT_TRUE(shown.IsVisible());
  hidden.Show(true);
  EXPECT_TRUE(hidden.IsVisible());
}

TEST_F(WindowLifecycleTest, DestroyTakesChildrenAndOwnedWindowsAlong) {
  RecordingWindow top, child, grandChild, owned;
  ASSERT_TRUE(top.Create(0, RECT{0, 0, 100, 100}, WS_OVERLAPPED));
  ASSERT_TRUE(child.Create(top.Handle(), RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE));
  ASSERT_TRUE(grandChild.Create(child.Handle(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE));
  ASSERT_TRUE(owned.Create(top.Handle(), RECT{0, 0, 20, 20}, WS_POPUP));
  EXPECT_EQ(child.Parent(), top.Handle());
  EXPECT_EQ(owned.Owner(), top.Handle());
  EXPECT_EQ(owned.Parent(), 0u);
  const HWND handles[] = {top.Handle(), child.Handle(), grandChild.Handle(), owned.Handle()};

  top.Destroy();
  for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
  for (RecordingWindow* w : {&top, &child, &grandChild, &owned}) {
    EXPECT_EQ(w->Of(WM_DESTROY).size(), 1u);
    EXPECT_EQ(w->Handle(), 0u);
  }
  // The object can make a new window, with a new handle.
  ASSERT_TRUE(top.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED));
  EXPECT_NE(top.Handle(), handles[0]);
}

TEST_F(WindowLifecycleTest, DisablingOwnerLeavesOwnedWindowsEnabled) {
  RecordingWindow owner, owned, child;
  ASSERT_TRUE(owner.Create(0, RECT{0, 0, 100, 100}, WS_OVERLAPPED | WS_VISIBLE));
  ASSERT_TRUE(owned.Create(owner.Handle(), RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(child.Create(owner.Handle(), RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE));
  EXPECT_FALSE(owner.Enable(false));  // was enabled
  EXPECT_FALSE(owner.IsEnabled());
  EXPECT_TRUE(owned.IsEnabled());
  EXPECT_TRUE(WidgetOf(owned.Handle())->isEnabled());  // still takes input
  EXPECT_FALSE(WidgetOf(child.Handle())->isEnabled());  // a child goes with its parent
  EXPECT_TRUE(owner.Enable(true));
  EXPECT_TRUE(WidgetOf(child.Handle())->isEnabled());
}

// The control that had the keys when its window was disabled gets them
// back once the window and every window around the control are enabled
// again, in whatever order, unless another control took them meanwhile.
TEST_F(WindowLifecycleTest, TheKeysGoBackToTheirControlOnceEveryWindowAroundItIsEnabled) {
  for (const bool takenMeanwhile : {false, true}) {
    SCOPED_TRACE(takenMeanwhile ? "another control took the keys" : "nothing took them");
    RecordingWindow top, panel, control, other;
    ASSERT_TRUE(top.Create(0, RECT{0, 0, 200, 100}, WS_OVERLAPPED | WS_VISIBLE));
    ASSERT_TRUE(panel.Create(top.Handle(), RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(control.Create(panel.Handle(), RECT{10, 10, 60, 30}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(other.Create(top.Handle(), RECT{110, 10, 160, 30}, WS_CHILD | WS_VISIBLE));
    control.SetFocus();
    Application::ProcessPendingEvents();
    ASSERT_EQ(GetFocusWithin(top.Handle()), control.Handle());

    // The window first, then the panel around the control (a sync holding
    // the program's windows, say).
    top.Enable(false);
    panel.Enable(false);
    top.Enable(true);
    EXPECT_NE(GetFocusWithin(top.Handle()), control.Handle()) << "the control is still disabled";
    if (takenMeanwhile) other.SetFocus();
    panel.Enable(true);
    Application::ProcessPendingEvents();
    EXPECT_EQ(GetFocusWithin(top.Handle()), takenMeanwhile ? other.Handle() : control.Handle());
  }
}

TEST_F(WindowLifecycleTest, OwnedWindowGetsItsNativeWindowAndOwnerAsItIsFirstShown) {
  // A native window made at creation and shown only after events ran is
  // never painted by the X11 backend; it is made on the first showing, at
  // the window's size then, and kept above its owner.
  RecordingWindow owner, owned, shownAtOnce;
  ASSERT_TRUE(owner.Create(0, RECT{0, 0, 100, 100}, WS_OVERLAPPED));
  ASSERT_TRUE(owned.Create(owner.Handle(), RECT{0, 0, 50, 50}, WS_POPUP));
  Application::ProcessPendingEvents();
  EXPECT_EQ(WidgetOf(owned.Handle())->windowHandle(), nullptr);
  owner.Show(true);
  owned.Move(RECT{10, 10, 70, 40});
  owned.Show(true);
  QWindow* native = WidgetOf(owned.Handle())->windowHandle();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->transientParent(), WidgetOf(owner.Handle())->windowHandle());
  // A dialog window: the window system writes the owner as the window it
  // stands over (it does so for no plain window), and a window manager
  // then keeps it above the owner when the owner is raised.
  EXPECT_EQ(native->type(), Qt::Dialog);
  EXPECT_EQ(WidgetOf(owner.Handle())->windowHandle()->type(), Qt::Window);
  EXPECT_EQ(native->size(), QSize(60, 30));
  ASSERT_TRUE(shownAtOnce.Create(owner.Handle(), RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
  ASSERT_NE(WidgetOf(shownAtOnce.Handle())->windowHandle(), nullptr);
  EXPECT_EQ(WidgetOf(shownAtOnce.Handle())->windowHandle()->transientParent(),
            WidgetOf(owner.Handle())->windowHandle());
}

TEST_F(WindowLifecycleTest, CloseDestroysByDefault) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED | WS_VISIBLE));
  const HWND hwnd = w.Handle();
  WidgetOf(hwnd)->close();
  EXPECT_FALSE(IsWindow(hwnd));
}

// Fills its whole client area in one colour (the paint DC keeps it to the
// area to repaint) and remembers what it was asked to paint.
class PaintingWindow : public Window {
 public:
  COLORREF color = RGB(255, 0, 0);
  std::vector<RECT> painted;

 protected:
  void OnPaint(PaintContext& pc) override {
    painted.push_back(pc.rcPaint);
    ASSERT_NE(pc.dc, nullptr);
    pc.dc->FillRect(GetClientRect(), draw::Brush::Solid(color));
  }
};

using PaintTest = WindowTest;

TEST_F(PaintTest, PaintHandlerPixelsAppearInWindowImage) {
  PaintingWindow top;
  ASSERT_TRUE(top.Create(0, RECT{0, 0, 60, 40}, WS_OVERLAPPED | WS_VISIBLE));
  PaintingWindow child;
  child.color = RGB(0, 255, 0);
  ASSERT_TRUE(child.Create(top.Handle(), RECT{40, 20, 60, 40}, WS_CHILD | WS_VISIBLE));

  WindowImage image;
  ASSERT_TRUE(RenderWindow(top.Handle(), &image));
  ASSERT_EQ(image.width, 60);
  ASSERT_EQ(image.height, 40);
  EXPECT_EQ(image.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(image.Pixel(39, 19), RGB(255, 0, 0));
  EXPECT_EQ(image.Pixel(40, 20), RGB(0, 255, 0));  // the child covers its corner
  EXPECT_EQ(image.Pixel(59, 39), RGB(0, 255, 0));

  // Only the invalidated rectangle is painted again.
  top.color = RGB(0, 0, 255);
  top.painted.clear();
  const RECT r{10, 10, 20, 15};
  top.InvalidateRect(&r, false);
  top.Update();
  ASSERT_EQ(top.painted.size(), 1u);
  EXPECT_EQ(top.painted[0].left, 10);
  EXPECT_EQ(top.painted[0].bottom, 15);
  ASSERT_TRUE(RenderWindow(top.Handle(), &image));
  EXPECT_EQ(image.Pixel(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(image.Pixel(19, 14), RGB(0, 0, 255));
  EXPECT_EQ(image.Pixel(20, 14), RGB(255, 0, 0));
  EXPECT_EQ(image.Pixel(19, 15), RGB(255, 0, 0));
  EXPECT_EQ(top.painted.size(), 1u);  // nothing left to paint

  {  // drawing outside the paint handler
    WindowDC dc(top.Handle());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    dc->FillRect(RECT{0, 0, 2, 2}, draw::Brush::Solid(RGB(9, 9, 9)));
  }
  ASSERT_TRUE(RenderWindow(top.Handle(), &image));
  EXPECT_EQ(image.Pixel(1, 1), RGB(9, 9, 9));
  EXPECT_EQ(image.Pixel(2, 2), RGB(255, 0, 0));

  const std::string png = (std::filesystem::path(::testing::TempDir()) / "plat_window_shot.png").string();
  ASSERT_TRUE(SaveWindowImage(top.Handle(), png));
  std::string data;
  ASSERT_TRUE(fs::ReadFile(png, data));
  EXPECT_EQ(data.substr(1, 3), "PNG");
  fs::RemoveFile(png);
}

TEST_F(PaintTest, ErasingFillsTheBackgroundColourBeforeThePaint) {
  RecordingWindow w;  // paints nothing itself
  w.SetBackgroundColor(RGB(1, 2, 3));
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 8, 8}, WS_OVERLAPPED | WS_VISIBLE));
  WindowImage image;
  ASSERT_TRUE(RenderWindow(w.Handle(), &image));
  EXPECT_EQ(image.Pixel(7, 7), RGB(1, 2, 3));
  EXPECT_EQ(w.Of(WM_ERASEBKGND).size(), 1u);
  w.Invalidate(false);
  w.Update();
  EXPECT_EQ(w.Of(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(w.Of(WM_PAINT).size(), 2u);

  RecordingWindow hidden;  // a hidden window is painted only to be rendered
  hidden.SetBackgroundColor(RGB(4, 5, 6));
  ASSERT_TRUE(hidden.Create(0, RECT{0, 0, 8, 8}, WS_OVERLAPPED));
  hidden.Update();
  EXPECT_TRUE(hidden.Of(WM_PAINT).empty());
  ASSERT_TRUE(RenderWindow(hidden.Handle(), &image));
  EXPECT_EQ(image.Pixel(0, 0), RGB(4, 5, 6));
}

using TimerTest = WindowTest;

TEST_F(TimerTest, TimersFireWithTheirIdsUntilKilled) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED));
  auto ticks = [&](UINT_PTR id) {
    std::size_t n = 0;
    for (const Received& r : w.Of(WM_TIMER)) n += r.wParam == id ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(w.SetTimer(1, 10));
  ASSERT_TRUE(w.SetTimer(3, 15));
  ASSERT_TRUE(Application::ProcessEventsUntil([&] { return ticks(1) >= 3 && ticks(3) >= 2; }, 60000));
  EXPECT_TRUE(w.KillTimer(1));
  EXPECT_FALSE(w.KillTimer(1));
  EXPECT_FALSE(w.KillTimer(2));
  const std::size_t after = ticks(1);
  ASSERT_TRUE(Application::ProcessEventsUntil([&] { return ticks(3) >= 6; }, 60000));
  EXPECT_EQ(ticks(1), after);
  for (const Received& r : w.Of(WM_TIMER)) EXPECT_TRUE(r.wParam == 1 || r.wParam == 3);
  w.Destroy();  // kills the rest
}

using MessageBoxTest = WindowTest;

TEST_F(MessageBoxTest, ResponderAnswersWithWhatItWasAsked) {
  std::vector<std::string> seen;
  SetMessageBoxResponder([&](const MessageBoxRequest& r) {
    seen.push_back(std::string(r.caption) + "|" + std::string(r.text) + "|" + std::to_string(r.flags));
    return IDNO;
  });
  EXPECT_EQ(MessageBox(0, "保存しますか？"_sj, "確認"_sj, MB_YESNO | MB_ICONQUESTION), IDNO);
  int fromWorker = 0;
  std::thread worker([&] { fromWorker = MessageBox(0, "a", "b", MB_OK); });
  worker.join();
  EXPECT_EQ(fromWorker, IDNO);
  SetMessageBoxResponder(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::string("確認"_sj) + "|" + "保存しますか？"_sj + "|" + std::to_string(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(MessageBoxTest, RealBoxShowsUnicodeTextAndMapsTheButton) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED));
  const UINT ping = WM_APP + 1;
  PostMessage(w.Handle(), ping, 0, 0);
  QString shown;
  QTimer clicker;
  clicker.setInterval(5);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || w.Of(ping).empty()) return;  // wait for the posted message too
    shown = box->text();
    for (QAbstractButton* b : box->buttons()) {
      if (box->standardButton(b) == QMessageBox::No) b->click();
    }
  });
  clicker.start();
  EXPECT_EQ(MessageBox(w.Handle(), "保存しますか？"_sj, "確認"_sj, MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(shown, QString::fromUtf8(reinterpret_cast<const char*>(u8"保存しますか？")));
}

// A text given in UTF-8 is shown whole, characters CP932 lacks included,
// and as text: a "<" in a file name is no markup. A responder sees it both
// ways.
TEST_F(MessageBoxTest, AUtf8TextIsShownWholeAndAsText) {
  const std::string text = reinterpret_cast<const char*>(u8"<b>caf\u00e9</b>.csv");
  QString shown;
  bool plain = false;
  QTimer clicker;
  clicker.setInterval(5);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown = box->text();
    plain = box->textFormat() == Qt::PlainText;
    box->accept();
  });
  clicker.start();
  MessageBoxUtf8(0, text, "x", MB_OK);
  EXPECT_EQ(shown.toStdString(), text);
  EXPECT_TRUE(plain);

  std::string system, whole;
  SetMessageBoxResponder([&](const MessageBoxRequest& r) {
    system = r.text;
    whole = r.utf8Text;
    return IDOK;
  });
  MessageBoxUtf8(0, text, "x", MB_OK);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(system, "<b>caf?</b>.csv");
  EXPECT_EQ(whole, text);
}

}  // namespace
}  // namespace plat::testing
