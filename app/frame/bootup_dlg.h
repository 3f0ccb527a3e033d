// The boot-up notice: a modeless skinned dialog with the notice text of
// Message.ini and the buttons "はい" and "いいえ". "はい" opens the
// browser palette on the first button link, "いいえ" shows the second
// text in the news content dialog; either way, and on a plain close, the
// notice is marked as shown (BootupFlag 1) when the window goes.
//
// Owned by the main frame. GUI thread only.
#pragma once

#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"

class CMainFrame;

inline constexpr unsigned kBootupDlgTemplate = 353;
inline constexpr int kBootupText = 1727;

class CBootupDlg : public CSkinDlg {
 public:
  explicit CBootupDlg(CMainFrame& frame);
  ~CBootupDlg() override;

  // Brings the notice to the front once the messages now queued (a window
  // opened over it) have run.
  void RaiseLater();

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnOK() override;      // "はい"
  void OnCancel() override;  // "いいえ"
  void OnDestroy() override;

 private:
  void Close(int result);

  static constexpr WPARAM kRaiseNotice = 2;  // WM_NULL: to the front (1 ends the window)

  CMainFrame& frame_;
  // Set by the first answer: a cancel posted to the notice while the
  // second text's window is open (a handed-over command closes every
  // dialog) answers nothing again.
  bool answered_ = false;
  CSkinButton yes_, no_;
  plat::ctl::Edit text_;
};
