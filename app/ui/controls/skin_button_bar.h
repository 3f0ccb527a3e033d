// The skin's tool buttons ("Vn_ToolBtnList") painted into a window that has
// no child controls: the bar hit-tests them by position, follows hover,
// press and release, paints each button's cell of its bitmap strip and keeps
// the buttons' states (the state is the cell shown: 0 normal, 1 hover,
// 2 pressed, 3 disabled). Neither class is a window: the owner forwards its
// hit tests, mouse messages and painting, and repaints what the bar reports.
//
// CSkinButtonBarEx adds the tooltip texts by action id, the genre codes and
// tip of the button last clicked, and the collection of the buttons that
// share one action id.
//
// The buttons are the records of the application's skin object. When the
// skin is reloaded (or another skin object installed), the records the bar
// holds belong to the old skin: every operation first notices the change
// and drops the hover button, the pressed button and the collection, so the
// bar never acts on a record of an earlier skin.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/window/win_types.h"

class CSkinButtonBar {
 public:
  // Kinds of OnMouseEvent.
  static constexpr int kHoverTest = 0;
  static constexpr int kMouseMove = 1;
  static constexpr int kButtonDown = 2;
  static constexpr int kButtonUp = 3;
  // Answers of HitTest.
  static constexpr int kHitButton = 50;
  static constexpr int kHitElsewhere = 1;

  CSkinButtonBar();
  virtual ~CSkinButtonBar();
  CSkinButtonBar(const CSkinButtonBar&) = delete;
  CSkinButtonBar& operator=(const CSkinButtonBar&) = delete;

  // The window the bar paints into; without one the bar finds no button
  // and ignores presses and releases.
  void SetOwner(HWND owner) { owner_ = owner; }
  HWND Owner() const { return owner_; }
  // How much the owner is larger than the skin's base size: a button moves
  // by growth times its fix x and fix y flags.
  void SetGrowth(int cx, int cy) {
    growthX_ = cx;
    growthY_ = cy;
  }

  // For the owner's WM_NCHITTEST: runs the hover test; kHitButton over a
  // tool button, else kHitElsewhere. *rect: what to repaint (empty when
  // nothing changed).
  int HitTest(int x, int y, RECT* rect);
  // kind: kHoverTest, kMouseMove, kButtonDown or kButtonUp, at a point in
  // the owner's client coordinates. Returns the action id of the hovered,
  // pressed or clicked button, or 0. *rect: what to repaint (empty when
  // nothing); a null rect does nothing.
  int OnMouseEvent(int kind, int x, int y, RECT* rect);
  // Paints the buttons that meet the update rectangle, each from its strip.
  void Paint(HDC dc, const RECT& update);
  // Gives every button with the action id the state and repaints it. State
  // 0 asked of a hovered button (state 1) re-runs the hover test at the
  // cursor instead. Returns the number of tool buttons.
  int SetButtonState(int actionId, int state);
  // The window size the buttons need: right-most edge plus the sizing
  // frames plus 5; bottom-most edge plus small caption and frames plus 5.
  void CalcWindowSize(int* width, int* height);

  // The tooltip of the button at the point into a buffer of 129 bytes
  // (cleared; at most 128 bytes copied); 0 when there is no text.
  virtual int GetToolTipText(int x, int y, char* buffer);

  // State, for the owner and for tests.
  tagSSKINTOOLBUTTON* HoverButton() { SyncSkin(); return hover_; }
  tagSSKINTOOLBUTTON* PressedButton() { SyncSkin(); return pressed_; }
  int IsPressed() { SyncSkin(); return pressedFlag_; }

 protected:
  virtual int OnMove(int x, int y, RECT* rect);
  virtual int OnButtonDown(int x, int y, RECT* rect);
  virtual int OnButtonUp(int x, int y, RECT* rect);
  // Repaints part of the owner without erasing.
  virtual void InvalidateOwner(const RECT& rect);
  // The skin changed since the bar last looked: forget its records.
  virtual void OnSkinChanged();

  // Finds the button under the point and updates the hover button (see the
  // source); its action id, or 0.
  int HoverTest(int x, int y, RECT* rect);
  // The first button whose rectangle, one pixel larger at the right and
  // bottom, holds the point; nullptr when none or there is no owner.
  tagSSKINTOOLBUTTON* FindButton(int x, int y) const;
  // The button's rectangle where it is painted (moved by the growth).
  RECT PaintedRect(const tagSSKINTOOLBUTTON& b) const;
  // Notices a skin change (see the file comment).
  void SyncSkin();
  int ButtonCount() const;

  tagSSKINTOOLBUTTON* hover_ = nullptr;
  tagSSKINTOOLBUTTON* pressed_ = nullptr;
  int growthX_ = 0, growthY_ = 0;
  HWND owner_ = 0;
  int pressedFlag_ = 0;

 private:
  std::vector<const void*> seen_;  // the records of the skin the bar last looked at
};

class CSkinButtonBarEx : public CSkinButtonBar {
 public:
  CSkinButtonBarEx();
  ~CSkinButtonBarEx() override;

  int GetToolTipText(int x, int y, char* buffer) override;
  // Collects, in list order, the buttons with the action id (the previous
  // collection freed); returns how many.
  int CollectButtons(int actionId);
  // Genre and sub-genre codes of collected button `index` (each up to 5
  // bytes and a NUL); 0 without an out argument, an index outside the
  // collection, no collection or an empty slot, else 1.
  int GetCollectedGenre(int index, char* genre, char* subGenre);
  void FreeCollected();

  // Of the button last clicked; read by the owner right after a release
  // that returned an action id.
  char genre[6] = {};
  char subGenre[6] = {};
  std::string tip;

 protected:
  int OnButtonUp(int x, int y, RECT* rect) override;
  void OnSkinChanged() override;

 private:
  std::vector<tagSSKINTOOLBUTTON*> collected_;  // one slot per tool button, empty after the collected ones
};

// The tooltip of an action id ("Vn_ToolボタンTip" for 37); nullptr when
// the action has none.
const char* ToolButtonTip(int actionId, const tagSSKINTOOLBUTTON& button);
