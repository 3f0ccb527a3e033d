// Dialogs built from numbered templates, modal or modeless, with the dialog
// manager (tab order, arrow keys within a group, the default button on
// Enter, Cancel on Escape) and message reflection to the controls. Escape
// typed in a page (a child dialog) is the top-level dialog's: the page
// passes it on, and in a window that is no dialog it cancels nothing.
//
// A page (a child dialog inside a dialog) is a control parent: its
// controls stand in the tab order of the dialog it lies in, in the page's
// place, so Tab and Shift+Tab run out of a page into its palette's
// controls and other shown pages and back; hidden or disabled pages are
// passed over. Ctrl+Tab and Ctrl+PageDown (back: Ctrl+Shift+Tab,
// Ctrl+PageUp) choose the next tab of the tab control that switches the
// pages around the keys' control, as a press on the tab does; keys left in
// the page that the switch hid go to the page shown.
//
// A top-level dialog is a Control with a frame (see control.h); a template
// with WS_CHILD makes a child dialog (a page) inside its parent. Controls
// are created from the template in its order, which is also the tab order;
// a control id bound to an object (BindControl) is created through that
// object, so derived dialogs keep their own control classes as members.
//
// A top-level dialog opens where its template puts it (relative to its
// owner's client area), centred in the work area with DS_CENTER; one that
// neither DS_CENTER nor its OnInitDialog placed is centred over its owner
// before it is first shown.
//
// A dialog that takes the focus itself (SetFocus, its window activated, a
// page shown by its palette) hands it on, as the dialog manager does, to
// the control in it that last had the focus, when that is still shown and
// enabled, else to its first tab stop (else its default button). An edit
// the dialog manager gives the focus to (this way, by Tab or GotoDlgCtrl)
// has its whole text selected.
//
// DoModal disables the owner's top-level window, runs a nested loop that
// keeps delivering posted messages, sends and timers, and destroys the
// dialog when EndDialog ends it. With a modal responder installed
// (SetModalDialogResponder) the responder stands in for the person.
//
// GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/dialog/dialog_template.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

namespace plat::dlg {

class Dialog : public ctl::Control {
 public:
  Dialog(unsigned templateId, HWND parent);
  ~Dialog() override;

  unsigned TemplateId() const { return templateId_; }
  // Before Create or DoModal: the window the next dialog window is made in
  // (a page) or owned by, for a dialog object that outlives the window it
  // was first made for.
  void SetParentWindow(HWND parent) { parent_ = parent; }
  // Before Create or DoModal: the control `id` of the template is created
  // through `control` (not owned).
  void BindControl(int id, ctl::Control* control);

  bool Create();  // modeless; false when the template is unknown or creation fails
  int DoModal();  // EndDialog's code; -1 when the dialog cannot be created
  // Before DoModal: the modal loop starts with the dialog hidden (the owner
  // disabled all the same); the dialog shows itself when it is time.
  void SetStartHidden(bool hidden) { startHidden_ = hidden; }
  bool StartsHidden() const { return startHidden_; }
  void EndDialog(int result);
  // Asked to end (EndDialog called) since DoModal began.
  bool IsEnding() const { return ended_; }
  bool IsModal() const { return modal_; }

  HWND GetDlgItem(int id) const { return ctl::FindChildById(*this, id); }
  ctl::Control* GetDlgItemControl(int id) const { return ctl::ControlFromHandle(GetDlgItem(id)); }
  // The next tab stop after the control (or a window in it), through the
  // shown pages of this dialog; 0 for none.
  HWND GetNextDlgTabItem(HWND control, bool previous) const;
  // The dialog whose tab order the keys walk: this one, or for a page the
  // dialog it lies in (and so on outward through nested pages).
  Dialog& NavigationRoot();
  HWND GetNextDlgGroupItem(HWND control, bool previous) const;
  void GotoDlgCtrl(HWND control);
  // Child dialogs that stand side by side in a window that is no dialog
  // (panes stacked in one column) make one tab order, in the order given:
  // Tab runs out of one into the next shown one and round. A pane that is
  // destroyed leaves the walk.
  static void JoinTabWalk(const std::vector<Dialog*>& panes);
  static void LeaveTabWalk(HWND pane);
  int GetDefID() const { return defId_; }
  void SetDefID(int id);
  // Dialog units of this dialog's font to pixels.
  RECT MapDialogRect(const RECT& dlu) const;

  // The dialog manager: handles the key message when it is one of the
  // dialog's navigation keys; true when it did.
  bool IsDialogMessage(ctl::MSG& msg);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(ctl::MSG& msg) override;

 protected:
  // After the controls exist; true gives the focus to the first tab stop.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // WM_COMMAND not handled by the control it came from; true when handled.
  // The default runs OnOK and OnCancel for IDOK and IDCANCEL.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // Colours of the dialog (CTLCOLOR_DLG, also for erasing its background)
  // and of its controls. The default reflects a control's request to the
  // control, then answers black text on the button face (white for edits
  // and lists).
  virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor);

 private:
  bool CreateControls(const DialogTemplate& tpl);
  // Ctrl+Tab and the like with the keys in `target`: false when no tab
  // control switches pages around it.
  bool SwitchPageByKey(HWND target, bool previous);
  // Where the focus goes when the dialog takes it: the last control that
  // had it, when still usable, else the first tab stop, else the default
  // button; 0 when none can take it.
  HWND FocusTarget() const;
  // Remembers the window that has the focus now in every dialog it lies in.
  static void NoteFocus();
  void SelectFocusedEditText();

  unsigned templateId_;
  HWND parent_;
  int pointSize_ = 9;
  int defId_ = IDOK;
  bool modal_ = false;
  bool startHidden_ = false;
  bool ended_ = false;
  int result_ = 0;
  HWND lastFocus_ = 0;  // the control in the dialog that last had the focus
  ModalLoop loop_;
  std::map<int, ctl::Control*> bound_;
  std::vector<std::unique_ptr<ctl::Control>> owned_;  // controls made from the template
  draw::Brush faceBrush_;
  draw::Brush windowBrush_;
};

// Stands in for the person in DoModal (tests, headless runs): called when
// the dialog exists and is initialised; returns the dialog's result unless
// it ended the dialog itself. An empty responder brings back real dialogs.
using ModalDialogResponder = std::function<int(Dialog&)>;
void SetModalDialogResponder(ModalDialogResponder responder);

}  // namespace plat::dlg
