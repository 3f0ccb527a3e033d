// A recording double of the favourite register panel and the icon window
// (CRegistFrameLinks).
#pragma once

#include <string>
#include <vector>

#include "app/frame/links/regist_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Spreads what it records over three places: dialog creation, showing and focus go to the shared
// log, icon resets, targets and new favourites to iconCalls as text, and opened records to a list
// of their numbers. Order holds within each place but not between them. The icon queries give
// fixed answers: no choice pending and an empty number.
class RecordingRegistLinks : public virtual CRegistFrameLinks, public virtual CallLog {
 public:
  std::vector<int> opened;             // the records handed to the register panel
  std::vector<std::string> iconCalls;  // the icon window's and the panel's calls of the item menu

  void CreateRegistDialog() override { Call("create-regist"); }
  void DestroyRegistDialog() override { Call("destroy-regist"); }
  void ResetRegistDialog() override {}
  void InitFolderTree() override {}
  void ShowIconDialog(bool show) override { Switch("icon-dialog", show); }
  void CreateIconDialog() override {}
  void FocusIconDialog() override { Call("focus-icon-dialog"); }
  void ResetIconDialog() override { iconCalls.push_back("reset"); }
  void SetIconTarget(int mark, std::string_view importId, POINT p) override {
    // Mark 2, id A and point 3,4 give "target 2 A 3,4"; an empty id leaves two spaces in a row.
    iconCalls.push_back("target " + std::to_string(mark) + " " + std::string(importId) + " " + std::to_string(p.x) +
                        "," + std::to_string(p.y));
  }
  void OpenNewFavourite(const tagSMYBOXDETAIL& r) override {
    // Position 10,20 with title A and tel 5 gives "new 10,20 A|5"; the bar stays when either text
    // is empty.
    iconCalls.push_back("new " + std::to_string(r.lon) + "," + std::to_string(r.lat) + " " + r.title + "|" + r.tel);
  }
  void OpenFavouriteRecord(const tagSMYBOXDETAIL& r, bool) override { opened.push_back(r.dtno); }
  void StartMenuIconChange(int) override {}
  bool IconChoicePending() override { return false; }
  void SetIconDialogPosition(int, int) override {}
  void SaveIconDialogPlace() override {}
  std::string ChosenIconNumber() override { return {}; }
  void PlaceNewFavourite(int, int) override {}
  void MoveEditedPoint(int, int) override {}
  void FavouriteAdded() override {}
  void RefillGenreCombos() override {}
};

}  // namespace linkstest
