// What the register and icon dialogs both ask of the program around them:
// the store, the messages, the main frame's favourite-edit state and
// tool buttons, the map view's register mode, the map and the favourites
// palette. The program's links implement it over the main frame; tests
// implement it with recorders. GUI thread only.
#pragma once

#include <string_view>

class CLocalContents;

class CFavouriteEditHost {
 public:
  virtual ~CFavouriteEditHost() = default;
  virtual CLocalContents* Store() = 0;
  // The main frame's message dialog with the product caption.
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  // The favourite-edit state word (the map view's favourite mode bits).
  virtual int EditState() = 0;
  virtual void SetEditState(int state) = 0;
  // The flag that the edit was started from the favourites palette.
  virtual bool StartedFromPalette() = 0;
  virtual void ClearPaletteFlag() = 0;
  // The frame's tool button of an action (5 runs, 0 ends).
  virtual void RunToolButton(int action, int show) = 0;
  // The map view leaves the register mode.
  virtual void EndRegistMode() = 0;
  // Posts VornNetForPC_CloseWindow with 31 to the main frame.
  virtual void PostCloseRegist() = 0;
  // The map control redraws (UpdateMap with zeros).
  virtual void RedrawMap() = 0;
  // The favourites palette: its current search again (the changed row
  // shown anew); the rows of an edited imported point (its id).
  virtual void RefreshCurrentSearch() = 0;
  virtual void RefreshEditedImport(std::string_view pointId) = 0;
};
