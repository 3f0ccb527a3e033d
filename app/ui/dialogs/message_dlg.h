// The program's own message box: the product caption, up to three lines of
// text, an optional icon and a button set chosen by a message-box type
// (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO, or 6: OK with the help
// button "困ったときは", which opens the support page). The main frame's
// message-box function fills and runs it. Escape and the close box answer
// IDCANCEL (ｷｬﾝｾﾙ where the question has it), IDNO for MB_YESNO.
//
// A later start of the program hands its command line to the window that
// carries the product caption; while a message dialog is open that is the
// dialog (TopOpenDialog), which closes itself and passes the data on to its
// forward window.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"

inline constexpr unsigned kMessageDlgTemplate = 260;
inline constexpr int kMessageHelpButton = 1622;
inline constexpr int kMessageThirdButton = 1304;
inline constexpr int kMessageLine1 = 1454;
inline constexpr int kMessageIconPlace = 1792;
// The button-set value of OK with the help button.
inline constexpr unsigned kMessageOkHelp = 6;

// Resource numbers of the four message icons (the window system's numbers
// of its standard hand, question, exclamation and asterisk icons).
inline constexpr int kIconHand = 32513;
inline constexpr int kIconQuestion = 32514;
inline constexpr int kIconExclamation = 32515;
inline constexpr int kIconAsterisk = 32516;

class CMessageDlg : public CSkinDlg {
 public:
  explicit CMessageDlg(HWND parent);
  ~CMessageDlg() override;

  // Keeps the type and splits the text at line feeds into the three lines:
  // whatever follows the third line feed joins line 3; carriage returns and
  // line feeds are dropped.
  void SetMessage(const char* text, unsigned type);
  const std::string& Line(int index) const { return lines_[index]; }
  unsigned Type() const { return type_; }
  // The icon resource the type asks for; 0 for none.
  int IconResource() const;

  // Where WM_COPYDATA is passed on to (the main frame).
  HWND forwardWindow = 0;

  // The most recently opened message dialog that is still open; 0 when none.
  static HWND TopOpenDialog();

  // What the help button does (reads the support address, opens it, tells
  // the user when it cannot); installed by the main program.
  static void SetHelpAction(std::function<void()> action);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnDestroy() override;

 private:
  RECT ChildRect(int id) const;
  void MoveChild(int id, const RECT& rect);
  void LayoutWidth();
  void LayoutLines();
  void LayoutButtons();
  // Escape or the close box: ends a box with the ｷｬﾝｾﾙ button as IDCANCEL.
  bool BacksOut();

  std::string lines_[3];
  unsigned type_ = 0;
  CSkinButton ok_, cancel_, third_, help_;
  CSkinStatic statics_[3];
  bool registered_ = false;
  bool wrapped_ = false;  // a line wider than the screen allows wraps into rows
};
