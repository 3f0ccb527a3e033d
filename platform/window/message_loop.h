// The application object, the GUI thread's event loop, and messages that
// cross threads.
//
// Threading contract:
// - The thread that constructs the Application is the GUI thread; windows,
//   timers, painting and every handler run on it. One Application at a time.
// - IsWindow, PostMessage, SendMessage, RunOnGuiThreadAndWait,
//   HasQueuedMessage and RemoveQueuedMessages may be called from any thread.
// - Posted messages are delivered through the Qt event loop in the order
//   they were posted, also inside nested loops (ModalLoop, dialogs); a
//   message whose window is gone by then is dropped.
// - A send from another thread blocks until the GUI thread has run the
//   handler. The GUI thread runs sends whenever it runs its event loop or
//   waits in WaitServingSends. A send fails (returns 0 / false) when the
//   window is destroyed before its handler ran, and every waiting send fails
//   when the Application is destroyed, so shut-down never deadlocks on one.
//
// Locale: the Application takes the user's locale from the environment for
// the C library, except for numbers and dates (LC_NUMERIC and LC_TIME stay
// "C"), so that printf- and strtod-family calls always use a decimal point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync/sync.h"
#include "platform/window/win_types.h"

namespace plat {

class Application {
 public:
  Application();  // for tests and tools: no command-line arguments
  Application(int& argc, char** argv);
  // Destroys every window still open, fails waiting sends, then ends Qt.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  int Run();                   // the event loop, until Quit
  static void Quit(int code);  // any thread
  // Delivers everything already queued (events, posted messages, sends)
  // without waiting for more.
  static void ProcessPendingEvents();
  // Runs the event loop until done() is true or timeoutMs passed; returns done().
  static bool ProcessEventsUntil(const std::function<bool()>& done, unsigned timeoutMs);
  static bool IsGuiThread();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True while the handle names a live window (any thread).
bool IsWindow(HWND hwnd);

// Queues a message for the window; false when it is gone or there is no
// Application.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the window's handler and returns its result: directly on the GUI
// thread, else through the GUI thread while the caller waits. 0 when the
// window is or becomes gone first.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs fn on the GUI thread and waits for it; false when it could not run
// (the Application is gone or going).
bool RunOnGuiThreadAndWait(const std::function<void()>& fn);

// Posted messages still queued for a window; msg 0 matches every message.
bool HasQueuedMessage(HWND hwnd, UINT msg);
int RemoveQueuedMessages(HWND hwnd, UINT msg);  // returns how many were removed

// GUI thread: waits for the event while still running sends from other
// threads (posted messages stay queued). Elsewhere a plain wait.
WaitResult WaitServingSends(Event& event, std::uint32_t timeoutMs);
// The same, and windows whose contents changed are painted meanwhile (at
// least every kPaintSliceMs), so a long wait for a worker does not freeze
// the screen. Input, timers and posted messages stay queued: no handler
// other than sends and paints runs inside the wait, which counts as a
// modal loop (ModalWork) while it lasts.
inline constexpr std::uint32_t kPaintSliceMs = 20;
WaitResult WaitServingPaints(Event& event, std::uint32_t timeoutMs);

// A nested event loop: posted messages, sends, timers and paints go on.
class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  int Run();            // until End; returns End's code
  void End(int code);   // GUI thread; also before Run, which then returns at once
  bool IsRunning() const;
  // How the window the loop runs for is shown and brought to the front
  // (RaiseRunningDialogs), hidden as it may be for the while.
  void SetBringForward(std::function<void()> bring);

  struct Impl;  // the platform's own

  // GUI thread. How many modal loops run now (nested ones each count): a
  // handler called from inside one must not destroy what the loop's
  // callers still use.
  static int Running();
  // Calls `then` once no modal loop runs: posted when the outermost one
  // ends (posted at once when none runs now), so it runs after the loops'
  // callers have returned.
  static void WhenNoneRuns(std::function<void()> then);
  // GUI thread. Brings the windows that run modally now to the front,
  // the program's own (shown where they were hidden, as a progress waiting
  // to show is) and then the desktop's dialogs (file, font, printer,
  // message): what holds the program up is shown to the person.
  static void RaiseRunningDialogs();
  // GUI thread. Ends the desktop's file, font and printer dialogs that run
  // modally now as the person's Cancel would, except those that confirmed
  // work opened (see ModalWork::Confirm): the file a confirmed print goes
  // to is the person's to name. True when one was ended.
  static bool CancelDesktopDialogs();

 private:
  std::unique_ptr<Impl> impl_;
};

// Work of the GUI thread that runs the event loop while it waits counts as
// a modal loop for as long as the scope lasts: a wait that lets handlers
// run (paints, timers, posted messages) and work that spans several such
// waits (a print, from its question to its last page). A close or a
// handed-over command that comes meanwhile waits for its end, as it waits
// for a dialog. Scopes nest; off the GUI thread a scope counts nothing.
class ModalWork {
 public:
  ModalWork();
  ~ModalWork();
  ModalWork(const ModalWork&) = delete;
  ModalWork& operator=(const ModalWork&) = delete;
  // The person confirmed the work: the desktop's dialogs it opens from now
  // on belong to it and are left to the person (CancelDesktopDialogs
  // passes them by).
  void Confirm();

 private:
  bool counted_ = false;
  bool confirmed_ = false;
};

}  // namespace plat
