// What the search palette and its pages ask of the main window and its
// map view. The main frame's links implement it; tests record it.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component/global_memory.h"

class CSearchStringHistory;

class CSearchPaletteHost {
 public:
  virtual ~CSearchPaletteHost() = default;

  // The skinned message dialog; the pressed button's id.
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The map centre and scale; UpdateMap of the map control (0 on success).
  virtual long GetMapLongitude() = 0;
  virtual long GetMapLatitude() = 0;
  virtual double GetMapScale() = 0;
  virtual long UpdateMap(long lon, long lat, double scale, double angle) = 0;
  // UpdateMap2 of the map control: the view frames the two corners.
  virtual long UpdateMap2(long x1, long y1, long x2, long y2) = 0;
  // The map control's result icons (SetIconInfo; the control copies the
  // block, 0 clears) and its ExecMode property.
  virtual long SetIconInfo(HGLOBAL block) = 0;
  virtual long GetExecMode() = 0;
  virtual void SetExecMode(long mode) = 0;
  // The main window takes the keyboard focus.
  virtual void FocusMainWindow() = 0;
  // The clipboard line of a chosen result (only when the settings ask for it).
  virtual void CopyToClipboard(std::string_view line) = 0;
  // The program's online flag (0 offline).
  virtual int IsOnline() = 0;
  // Whether the search palette is the palette shown in the column.
  virtual bool IsSearchPaletteCurrent() = 0;
  // Releases the search tool button, which closes the palette.
  virtual void ReleaseSearchButton() = 0;
  // The whole program goes offline (map control offline, status image).
  virtual void GoOffline() = 0;
  // Ends the program after a double login (exit state 2, posted close),
  // once.
  virtual void EndByDoubleLogin() = 0;
  // The eight-digit result code of the favourites client's last request
  // (its failures are reported to the palette as well).
  virtual std::string FavouritesResultCode() = 0;
  // The application's outside-command state: whether a request from the
  // command line or an outside application is being carried out; the
  // main window showing a position for it with the command's icon flag and
  // title (0 on success); the frame's running-command code back to -1; and
  // the end of the command (state cleared, running-command code -1).
  virtual bool IsOutsideCommandRunning() = 0;
  virtual int ShowOutsidePosition(long lon, long lat) = 0;
  virtual void ResetRunningCommand() = 0;
  virtual void EndOutsideCommand() = 0;
  // The keyword history of the palette column.
  virtual CSearchStringHistory* WordHistory() = 0;
  // The tool buttons of an action (the one-click bar's among them) back to
  // their normal look once the search they started has answered.
  virtual void ReleaseToolButtons(int actionId) = 0;
  // The genre and sub-genre codes of the one-click bar's genre buttons
  // (action 37), in the skin's order; none while the bar is not shown.
  virtual std::vector<std::pair<std::string, std::string>> OneClickGenres() = 0;
};
