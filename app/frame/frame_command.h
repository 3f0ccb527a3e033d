// CFrameCommand: the tool-bar commands that open or close a palette or a
// mode of the map. Each first brings the map into a state in which the new
// palette can open (ends the favourite register mode, closes what cannot
// share the screen with it, restores what printing hid, checks the login
// session when it opens something) and then toggles it through the map
// view. Each returns whether it ran; a command that finds its palette
// already open sets the button to hover, so that the toggle closes it and
// the button does not stay checked.
//
// The object has no state of its own: it works on the main frame that
// embeds it and on its map view. GUI thread only.
#pragma once

#include <string_view>

class CMainFrame;
struct tagSSKINBUTTON;

class CFrameCommand {
 public:
  explicit CFrameCommand(CMainFrame& frame) : frame_(frame) {}

  bool OpenSearchPalette(tagSSKINBUTTON* button);  // 1
  bool StartRouteSearch(tagSSKINBUTTON* button);   // 2
  bool OpenPrint(tagSSKINBUTTON* button);          // 3
  bool OpenSettings(tagSSKINBUTTON* button);       // 4
  bool ShowHelp(tagSSKINBUTTON* button);           // 5
  bool OpenMemberPage(tagSSKINBUTTON* button, bool* memberOpened);  // 6
  bool StartMeasure(tagSSKINBUTTON* button);       // 8
  bool OpenMyBoxSearch(tagSSKINBUTTON* button);    // 9
  bool StartMyBoxRegist(tagSSKINBUTTON* button);   // 31
  bool ToggleSelfLocation();                       // 32, also to end it
  bool StartPositionExchange(tagSSKINBUTTON* button);  // 33
  bool SyncMyBoxData(tagSSKINBUTTON* button);      // 34
  bool OpenDlpSearch();                            // 36
  bool SendUrlMail();                              // 42
  bool SendToCarNavi(int id);                      // 43, 44, 45
  bool ToggleTraffic(tagSSKINBUTTON* button);      // 48
  bool StartImageCut(tagSSKINBUTTON* button);      // 49
  // 52 with a button (its address is the layer number, 1 .. LayerIniNum;
  // anything else is refused and the stored layer kept), or the given
  // index without one.
  bool SelectLayer(tagSSKINBUTTON* button, int index);
  bool PrepareBrowserButton(tagSSKINBUTTON* button);
  // Marks the buttons of the id by their address (see CToolButtonSet).
  int SetButtonsState(int actionId, std::string_view addon);
  // Prepares the map for palette `code`.
  void UpdateButtons(int code);

 private:
  void SetButton(tagSSKINBUTTON* button, int state);
  void ResumeTraffic();
  CMainFrame& frame_;
};
