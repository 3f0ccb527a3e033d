// A recording double of the group window and own-position publishing
// (CGroupFrameLinks).
#pragma once

#include <string>
#include <vector>

#include "app/frame/links/group_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Keeps the group window as a plain flag and records window and own-position calls as text in the
// shared log. Opening and closing set the flag before they log, and the visibility query reads it
// back, so a test can preset the state or watch it change. Clearing the other members does
// nothing, so the list a test puts in stays whole.
class RecordingGroupLinks : public virtual CGroupFrameLinks, public virtual CallLog {
 public:
  bool groupVisible = false;
  std::vector<GroupMember> members;
  bool groupReference = false;  // the group window has a reference position
  int refLon = 0, refLat = 0;

  bool IsGroupWindowVisible() override { return groupVisible; }
  void OpenGroupWindow() override {
    groupVisible = true;
    Call("group-open");
  }
  void CloseGroupWindow() override {
    groupVisible = false;
    Call("group-close");
  }
  void FocusGroupWindow() override { Call("focus-group-window"); }
  std::vector<GroupMember> GroupMembers() override { return members; }
  bool GroupReference(int* lon, int* lat) override {
    // The outputs are written only when there is a reference; on false the caller's variables keep
    // their old values.
    if (groupReference) *lon = refLon, *lat = refLat;
    return groupReference;
  }
  void OpenSelfLocation() override { Call("self-open"); }
  void CloseSelfLocation() override { Call("self-close"); }
  void SetSelfLocationPosition(int, int) override {}
  void StopSelfLocation(CMainFrame&) override { Call("stop-self-location"); }
  bool LoadPositionFlags(const std::string&, const std::string&) override { return false; }
  void SavePositionFlags() override {}
  void SaveGroupsAtClose(CMainFrame&, bool) override {}
  void UpdateGroupRefDates() override {}
  void ClearOtherMembers() override {}
};

}  // namespace linkstest
