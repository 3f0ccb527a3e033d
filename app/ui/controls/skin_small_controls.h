// Small skinned controls that take the skin's colours instead of the
// system's: an owner-drawn radio button with its own check state and group
// of partners, a self-painted static text or etched separator, and a
// self-painted group box. Text is drawn in the "ＭＳ ゴシック" face; colours
// are read from the application's skin at paint time.
//
// Colour schemes of the radio button and the static: 1, 2, 3 use the
// skin's phone-directory entries 0, 1, 2 when they answer, else the
// control's default colours.
//
// The keyboard, as the platform's radio group answers it: the button of a
// group that is checked is its tab stop (all of them while none is), so Tab
// lands on the chosen option; the arrows move to the partner before or
// after it (in the order of the parent's children, round the end) and
// check it as a click does; Space checks the focused button. The focused
// button shows a dotted frame round its label. GUI thread only.
#pragma once

#include <string>

#include "platform/controls/button.h"
#include "platform/controls/static_control.h"

class CSkinRadioButton : public plat::ctl::Button {
 public:
  // Does nothing when unchanged; checking posts VornNetForPC_SelChangeCheckBtn
  // (0, 0) to the parent; the button is repainted.
  virtual void SetCheckState(int state);
  virtual int GetCheckState() { return checkState_; }
  // Stores a partner in slot 0-9 and returns 1; 0 for another index.
  int SetPartner(int index, CSkinRadioButton* partner);
  // A radio button made from a template row: 20 pixels high at its place,
  // room for its round mark and the dot of the chosen one.
  void FitTemplateRow();

  int colorScheme = 0;  // 1-3 phone-directory entries, 4 grey, else the dialog colours

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  void DrawItem(const DRAWITEMSTRUCT& dis) override;
  void PreSubclassWindow() override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;

 private:
  // Checks this button and unchecks its partners, as a click does.
  void CheckInGroup();
  // The group's tab stop: the checked button, every button while none is.
  void UpdateTabStops();
  // The shown and enabled partner after this button (before it with
  // `previous`) in the parent's child order, round the end; nullptr: none.
  CSkinRadioButton* NextInGroup(bool previous);

  int checkState_ = 0;
  CSkinRadioButton* partners_[10] = {};
};

class CSkinStatic : public plat::ctl::Static {
 public:
  ~CSkinStatic() override;
  // Sets the text and repaints at once; returns the repaint's result.
  virtual bool SetText(const char* text);
  // Width of the text in the painting font at the client height; 0 without a window.
  int GetTextWidth();
  // With wordWrap: the text is broken into rows of the client's width
  // (between words, or between the characters of a longer word), each
  // fontHeight high. The height the text takes at `width` pixels.
  int WrappedTextHeight(int width);
  bool wordWrap = false;

  int colorScheme = 0;  // 1-3 entries, 4 grey, 5 button face, 6 white, else the dialog colours
  int fontHeight = 0;   // 0: the client height
  int topOffset = 0;
  UINT extraFormat = 0;
  int separatorMode = 0;

  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaint(plat::PaintContext& pc) override;

 private:
  plat::draw::Brush brush_;
};

class CSkinGroupBox : public plat::ctl::Button {
 protected:
  void OnPaint(plat::PaintContext& pc) override;
};
