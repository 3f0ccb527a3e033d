// The memo pop-up: a small window next to a memo's point on the map that
// shows the memo (a favourite of the memo genre) or lets the user write a
// new one or change one. A 20-pixel title bar drawn by the window itself,
// with its buttons at the right end, lies above a link rich edit that shows
// web and mail addresses as links (opened only as http, https or mailto
// through the desktop's opener).
//
// In edit mode (1 new, 2 changing) the bar has confirm, cancel and size
// buttons, and the window is dragged by the bar; read-only pop-ups have
// close and size buttons and stay where the view put them. Confirm, cancel
// and Escape in edit mode end the window (each releases the memo button):
// it destroys itself and the owner deletes it (CMemoOwner::MemoClosed). The close button and Escape in
// read-only mode only hide it.
//
// A pop-up window owned by the view's top-level window; screen coordinates.
// GUI thread only.
#pragma once

#include <string>

#include "app/ui/controls/link_rich_edit.h"
#include "platform/dialog/dialog.h"

class CMemoDlg;

// What the memo window asks of the map view that owns it.
class CMemoOwner {
 public:
  virtual ~CMemoOwner() = default;
  virtual void SaveMemo(int keep) = 0;
  virtual void EndFavoriteModes(bool keepMemo) = 0;
  // The favourites palette is to be reopened after a cancelled memo
  // (tool button 9 with 5); the call clears the request.
  virtual bool TakeFavouritesReopen() = 0;
  virtual int RunToolButton(int actionId, int show) = 0;
  virtual void EnableToolButton(int actionId, int enable) = 0;
  // An edit-mode window destroyed itself: the owner forgets and deletes it
  // (later, never inside this call's caller).
  virtual void MemoClosed(CMemoDlg* memo) = 0;
};

inline constexpr unsigned kMemoTemplate = 207;
inline constexpr int kMemoEditId = 1233;

class CMemoDlg : public plat::dlg::Dialog {
 public:
  static constexpr int kBarHeight = 20;
  static constexpr COLORREF kMemoBackground = 0x0096FFFF;  // light yellow
  static constexpr int kTextLimit = 10000;
  static constexpr int kGrowWidth = 50, kGrowHeight = 30;

  // Creates the window at once, hidden.
  explicit CMemoDlg(HWND parent);
  ~CMemoDlg() override;

  // Set by the view after construction.
  CMemoOwner* ownerView = nullptr;
  std::string caption;
  int editMode = 0;        // 0 read-only; 1 new memo; 2 changing a memo
  int readOnlyMarker = 0;  // the memo icon before the caption; no dragging
  int dataNumber = 0;      // the favourite a read-only pop-up shows

  void SetEditable(int editable);
  int IsEditable() const { return editable_; }
  bool IsEnlarged() const { return enlarged_ != 0; }
  void SetMemoText(const char* text);
  std::string GetMemoText() const { return edit_.GetWindowText(); }
  // Lays the window out and gives its client width and height.
  void GetPopupSize(int out[2]);
  CLinkRichEdit& Edit() { return edit_; }

  // The button rectangles of the last painting (client coordinates).
  RECT CloseRect() const { return close_; }
  RECT ConfirmRect() const { return confirm_; }
  RECT CancelRect() const { return cancel_; }
  RECT SizeRect() const { return size_; }
  // HTCLIENT over the buttons and wherever the window does not move,
  // HTCAPTION over the rest of an editable window.
  LRESULT HitTest(POINT client) const;
  // Lays the buttons out for the client width (what painting does first).
  void LayOutButtons(int width);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { OnEscape(); }
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT p) override;
  void OnMouseMove(UINT flags, POINT p) override;
  void OnLButtonUp(UINT flags, POINT p) override;

 private:
  void OnEscape();
  void EndEditing(bool confirmed);
  void ToggleSize();

  CLinkRichEdit edit_;
  int editable_ = 0;
  int enlarged_ = 0;
  int firstPaint_ = 1;
  RECT close_{}, confirm_{}, cancel_{}, size_{};
  bool dragging_ = false;
  POINT dragOffset_{0, 0};
};
