// An import run whose files are read on a worker thread while the GUI
// thread goes on painting the windows. A run that has not ended after a
// second shows a modal progress dialog: the file being read, how many of
// how many, and a bar over the whole run.
//
// Threading: while the worker runs, it alone uses the import manager (the
// GUI thread only reads the manager's ReadProgress). The stop question is
// asked on the GUI thread and its answer handed to the worker, which stops
// after the file it is reading. The GUI thread waits without limit for no
// one: the dialog ends when the worker has ended, and the worker never
// waits for the GUI thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/favorites/imports/import_run.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/progress.h"
#include "platform/controls/static_control.h"

inline constexpr unsigned kImportProgressTemplate = 316;
inline constexpr int kImportProgressText = 1311, kImportProgressFile = 1312, kImportProgressBar = 1313;

// What the worker tells the dialog, and the dialog the worker.
struct ImportRunState {
  std::vector<std::string> names;  // the files of the run, without folder
  std::atomic<int> file{-1};       // index of the file being read
  std::atomic<bool> stop{false};   // the worker stops after its file
  std::atomic<bool> done{false};   // the worker has ended
};

class CImportProgressDlg : public CSkinDlg {
 public:
  // `fileProgress` gives how far the file being read is read (0 to 1000,
  // any thread); `stop` is asked on every tick, on the GUI thread.
  CImportProgressDlg(HWND parent, ImportRunState& state, std::function<int()> fileProgress,
                     std::function<bool()> stop);
  ~CImportProgressDlg() override;

  plat::ctl::Progress& Bar() { return bar_; }
  bool Finished() const { return state_.done.load(); }
  plat::ctl::Static& FileLine() { return fileLine_; }
  // Shows the state now (the tick does it every 100 ms); ends the dialog
  // once the worker has ended.
  void Tick();

 protected:
  bool OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;
  void OnCancel() override;  // the run cannot be cut short: nothing
  // The window's close (Alt+F4, the window manager's close button) asks the
  // owner to close, as a close of the owner itself does: the owner
  // remembers it and closes once the import has ended.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND owner_;
  ImportRunState& state_;
  std::function<int()> fileProgress_;
  std::function<bool()> stop_;
  plat::ctl::Static text_, fileLine_;
  plat::ctl::Progress bar_;
};

// Runs RunImport on a worker; shows the progress dialog over `parent` when
// the run is still going after the delay. Without a worker thread the run
// goes on this thread.
ImportRunOutcome RunImportWithProgress(CImportManager& manager, const std::vector<std::string>& paths, HWND parent,
                                       const std::function<bool()>& stop);

// Test hooks: the delay before the dialog shows (1000 ms; 0 shows it at
// once), and a function the worker runs before each file (to hold it).
void SetImportProgressDelayForTest(unsigned ms);
void SetImportWorkerHookForTest(std::function<void(int file)> hook);
