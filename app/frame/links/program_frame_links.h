// The program's own parts that the main frame and the map view ask for:
// the application's images, the command line, the service answers handed
// on to the windows that wait for them, the palette column's palettes, the
// modules taking the main frame, the map view's item menu and the about
// box. GUI thread only.
#pragma once

#include <string_view>

#include "platform/window/win_types.h"

class CMainFrame;
namespace plat {
class Window;
}  // namespace plat

// The windows that the main frame hands a service answer on to, each with
// the answer's wParam and lParam (CProgramFrameLinks::Deliver).
enum class FrameReply {
  MapFavouriteAdded, MapFavouriteSearched, MapFavouriteDeleted, MapFavouriteUpdated,
  OrganiserSearchMyBox, OrganiserDeleteMyBox, OrganiserUpdateMyBox, OrganiserSearchMyFolder,
  OrganiserAddMyFolder, OrganiserUpdateMyFolder, OrganiserDeleteMyFolder,
  PaletteSearchMyBox, PaletteSearchMyFolder, PaletteSearchGenre,  // the favourites palette
  FolderDialogAddMyFolder,
  GroupEditSearchUser, GroupEditUpdateControls,
  GroupListAddGroupBox, GroupListDeleteGroupBox, GroupListUpdateGroupBox, GroupListCancelAddObject,
  GroupDialogSearchGroupBox, RadarSearchObject,
  SelfLocationSearchGroupBox, SelfLocationSelfLocation,
  NewsList,
  DlpReferencePos, DlpGetPos,
};

class CProgramFrameLinks {
 public:
  virtual ~CProgramFrameLinks() = default;

  // The application: the genre icon sets, the five image strips and the
  // small image list; the genre icons again after a package update, with
  // the icon dialog's kind combo.
  virtual void BuildImages() = 0;
  virtual void ReloadGenreIcons() = 0;
  // The program's command line (first run at start-up, later ones handed
  // over by another start); sender 0 for the program's own.
  virtual void RunCommandLine(CMainFrame&, std::string_view, HWND) = 0;
  // Service answers, after the main frame has evaluated their result code:
  // handed to the window that waits for them.
  virtual void Deliver(FrameReply to, WPARAM, LPARAM) = 0;

  // The palettes of the column (1 search, 3 print, 4 settings, 9
  // favourites, 31 favourite register) shown or hidden in the column, and
  // the window of a palette (the codes above, 53 and 54 the browser
  // palette) for the column to show and place; null while it has none.
  virtual void ShowPalette(int palette, bool show) = 0;
  virtual plat::Window* PaletteWindow(int palette) = 0;
  // The main frame's windows exist (its start-up, a skin change, a
  // re-login): the modules that work in it take it.
  virtual void FrameReady(CMainFrame&) = 0;

  // The map view's item menu: whether it exists, hiding it with the main
  // frame's menus or alone, and showing it at a screen point with an item
  // mode.
  virtual bool HasItemMenu() = 0;
  virtual bool IsItemMenuVisible() = 0;
  virtual void HideMenus() = 0;
  virtual void HideItemMenu() = 0;
  virtual void ShowItemMenu(int mode, POINT screen) = 0;

  // The about box; the staff roll.
  virtual void ShowAboutBox(CMainFrame&) = 0;
  virtual void ShowStaffRoll(CMainFrame&) = 0;
};
