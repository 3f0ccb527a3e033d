// The palette column: the child window at the left of the map view that
// holds the palette shown at the moment (search 1, print 3, settings 4,
// favourites 9, favourite register 31, browser 53 and 54), filling its
// client area below the top offset. At most one palette is visible; showing
// another hides the one before. The palettes' windows belong to their
// modules, which hand them over through the frame's links; the column only
// shows, hides and places them.
//
// Ownership: a member of the map view; the host outlives it. GUI thread only.
#pragma once

#include "app/frame/frame_links.h"
#include "platform/window/window.h"

// What the column asks of the map view that holds it.
class CCmdWindowHost {
 public:
  virtual ~CCmdWindowHost() = default;
  virtual CFrameLinks& ColumnLinks() = 0;
  // The favourite genre lists made ready (the main frame's EndFavoriteEdit).
  virtual void EndFavoriteEdit() = 0;
  virtual POINT MapCentre() = 0;  // longitude, latitude
  // The main frame's tool buttons of an action enabled or disabled.
  virtual void EnableToolButton(int actionId, int enable) = 0;
  // The map colour scheme: the stored index for printing (-1 none) or for
  // the screen; the map control switched to one.
  virtual int LayerIndex(bool print) = 0;
  virtual void SetMapLayer(int index) = 0;
};

// A plain child window without behaviour of its own.
class CCmdWindowBase : public plat::Window {};

class CCmdWindow : public CCmdWindowBase {
 public:
  void SetHost(CCmdWindowHost* host) { host_ = host; }

  // Shows the palette of a code and makes it current; a code without a
  // palette leaves the column empty. Always 1.
  int ShowPalette(int code);
  // Opens the print panel over the column with the kept settings and puts
  // the map on the print colour scheme, its layer button disabled; closing
  // keeps the panel's settings for the next opening and restores both.
  void ShowPrintPanel(bool show);
  // Makes the favourite register/edit dialog's window over the column, or
  // destroys it.
  void ShowRegistDialog(bool show);
  const PrintSettings& KeptPrintSettings() const { return printSettings_; }

  // The palette number shown (-1 none) and its window (not owned).
  int GetCurrentCode() const { return currentCode_; }
  plat::Window* GetCurrentWindow() const { return currentWindow_; }
  // Makes window (null: none) the palette shown for code and places it.
  void SetCurrentPalette(int code, plat::Window* window);
  // Distance from the column's top to the palette's top (no header: 0).
  int GetTopOffset() const { return topOffset_; }
  // The rectangle a palette takes: the client area below the top offset.
  RECT PaletteRect() const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  int currentCode_ = -1;
  plat::Window* currentWindow_ = nullptr;
  int topOffset_ = 0;
  CCmdWindowHost* host_ = nullptr;
  PrintSettings printSettings_;  // kept for the program's run
};
