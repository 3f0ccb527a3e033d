// The favourite register/edit panel, its folder tree and the icon window
// as the main frame and the map view reach them. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "app/service/mybox_records.h"
#include "platform/window/win_types.h"

class CRegistFrameLinks {
 public:
  virtual ~CRegistFrameLinks() = default;

  // The register/edit panel made in the column (its window is then the
  // column's palette 31), destroyed, and back to a new favourite.
  virtual void CreateRegistDialog() = 0;
  virtual void DestroyRegistDialog() = 0;
  virtual void ResetRegistDialog() = 0;
  // The folder tree of the panel filled again (after an add, at opening).
  virtual void InitFolderTree() = 0;
  // The icon window shown or hidden, and made when missing but left hidden
  // (the register mode shows it).
  virtual void ShowIconDialog(bool show) = 0;
  virtual void CreateIconDialog() = 0;
  // The focus to the icon window (the column's drag ended during an icon
  // change from the item menu).
  virtual void FocusIconDialog() = 0;
  // The item menu's icon change and new favourite: resetting the icon
  // window; its target, whose current icon it selects (a favourite's mark,
  // or an imported point's icon by its id) with the favourite's icon
  // position; the panel prefilled with a new favourite (a search result)
  // while the icon window starts placing.
  virtual void ResetIconDialog() = 0;
  virtual void SetIconTarget(int mark, std::string_view importId, POINT position) = 0;
  virtual void OpenNewFavourite(const tagSMYBOXDETAIL& record) = 0;
  // A favourite found for the map that is not a memo: the panel with its
  // record (CMyBoxRegistDlg::SetEditData; with showDetails its detail page
  // opens at once), then the icon window selects its icon and position.
  virtual void OpenFavouriteRecord(const tagSMYBOXDETAIL& record, bool showDetails) = 0;
  // The icon change started from the item menu: the panel's icon reset,
  // the icon window selecting the pending icon (-1 none) and the panel
  // taking it. And whether the icon window still has a choice pending (an
  // icon change of a point, or a placing).
  virtual void StartMenuIconChange(int pendingIcon) = 0;
  virtual bool IconChoicePending() = 0;
  virtual void SetIconDialogPosition(int lon, int lat) = 0;
  // The icon window's place on the screen written to the settings, when
  // it has a window (the main window's close: it goes with its owner).
  virtual void SaveIconDialogPlace() = 0;
  // The icon number the icon window has chosen ("" none).
  virtual std::string ChosenIconNumber() = 0;
  // A click on the map in the register mode: a new favourite placed there
  // (the panel back to a new favourite at that position, its first genre
  // chosen); the point being edited moved there and stored.
  virtual void PlaceNewFavourite(int lon, int lat) = 0;
  virtual void MoveEditedPoint(int lon, int lat) = 0;
  // After the map view took a new favourite's add answer: the panel's
  // pending steps (an imported point registered as a favourite deleted, or
  // the next favourite of a multiple registration).
  virtual void FavouriteAdded() = 0;
  // The panel's genre combo and the icon window's kind combo filled again
  // where they are open.
  virtual void RefillGenreCombos() = 0;
};
