// The favourites sync worker and its modal progress dialog.
//
// The frame starts one sync worker thread and holds the GUI thread in
// CMyBoxSyncDlg until the worker's VornNetForPC_SyncData (wParam the
// result) arrives. The worker's work (CSyncMyBoxDataThread::Run) checks
// whether the store and the service differ, asks the user before changing
// anything, runs the full sync and has the map control read the file
// again; the frame posts its result.
//
// The progress dialog opens hidden: the question before a sync comes
// first, alone, and the dialog shows once the sync itself runs (or when the
// check before the question takes a while; it hides again for the
// question).
//
// Threading: the worker alone uses the store while it runs; what it needs
// of the GUI thread (the question, the control's re-read) runs there
// through a blocking call, and the progress texts travel as posted
// messages, so a GUI thread that waits serving sends never deadlocks with
// it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/window/win_types.h"

class CLocalContents;

inline constexpr unsigned kMyBoxSyncTemplate = 292;
inline constexpr int kMyBoxSyncFixedText = 1297, kMyBoxSyncTextLine = 1298;

// The progress dialog: a fixed text and a line for the sync's steps. It
// starts hidden (for DoModal) and shows itself after its reveal delay
// (kRevealDelayMs unless told otherwise) unless a question hid it first.
class CMyBoxSyncDlg : public CSkinDlg {
 public:
  static constexpr unsigned kRevealDelayMs = 1500;

  explicit CMyBoxSyncDlg(HWND parent, unsigned revealDelayMs = kRevealDelayMs);
  ~CMyBoxSyncDlg() override;

  // Any thread: the line shows the text once the GUI thread runs.
  void PostProgress(std::string_view text);
  // Any thread: the dialog shows once the GUI thread runs.
  void PostReveal();
  // GUI thread: the dialog hides for a question and stays hidden until
  // revealed.
  void Conceal();
  CSkinStatic& TextLine() { return line_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  // The dialog has no button: Escape (or a close request) ends nothing.
  // It ends with the worker's result, so the sync is never left running
  // behind a window that says nothing of it.
  void OnCancel() override {}

 private:
  CSkinStatic fixed_, line_;
  unsigned revealDelayMs_;
  bool concealed_ = false;  // a question hid it: the delay shows nothing
  std::atomic<bool> revealWanted_{false};  // asked before the window existed
  std::mutex mutex_;  // guards pending_
  std::string pending_;
};

// What the worker asks of the program: all called on the worker thread.
class CSyncWorkerHost {
 public:
  virtual ~CSyncWorkerHost() = default;
  // The question before a sync; true for yes. Runs on the GUI thread.
  virtual bool AskToSync() = 0;
  // The map control reads the file again. Runs on the GUI thread.
  virtual void RereadMapContents() = 0;
  // The sync itself begins: its progress dialog shows.
  virtual void ShowProgressWindow() = 0;
};

// The inputs the frame fixes when it starts a worker.
struct SyncWorkerStart {
  bool synced = false;          // the synchronised marker
  bool online = false;
  bool commandPending = false;  // an external command waits: no question
};

// The work of the sync worker thread, which the main frame starts
// (CMainFrame::StartSyncMyBoxData) and whose result it posts.
class CSyncMyBoxDataThread {
 public:
  // The work itself: returns the result that is posted.
  static int Run(CLocalContents& store, CSyncWorkerHost& host, const SyncWorkerStart& start);
};
