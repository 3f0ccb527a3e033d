// The group window, its radar and own-position publishing as the main
// frame and the map view reach them. GUI thread only.
#pragma once

#include <string>
#include <vector>

class CMainFrame;

class CGroupFrameLinks {
 public:
  virtual ~CGroupFrameLinks() = default;

  // A member of the groups looked at, as the map's pop-up shows it.
  struct GroupMember {
    int lon = 0, lat = 0;
    std::string name, time, message;  // time as "%4d-%2d-%2d-%2d-%2d-%2d"
  };
  virtual bool IsGroupWindowVisible() = 0;
  virtual void OpenGroupWindow() = 0;
  virtual void CloseGroupWindow() = 0;
  // The focus to the group window (the column's drag ended beside it).
  virtual void FocusGroupWindow() = 0;
  virtual std::vector<GroupMember> GroupMembers() = 0;
  virtual bool GroupReference(int* lon, int* lat) = 0;
  // The publish dialog; own-position publishing switched off (Escape).
  virtual void OpenSelfLocation() = 0;
  virtual void CloseSelfLocation() = 0;
  virtual void SetSelfLocationPosition(int lon, int lat) = 0;
  virtual void StopSelfLocation(CMainFrame&) = 0;
  // The position-publication flags: read for the user (false on failure)
  // and written before another user's are read.
  virtual bool LoadPositionFlags(const std::string& folder, const std::string& userId) = 0;
  virtual void SavePositionFlags() = 0;
  // The close of the main window: the group window's place, the
  // position-publication flags and, unless the close is forced, the
  // reference dates of the groups looked at.
  virtual void SaveGroupsAtClose(CMainFrame&, bool referenceDates) = 0;
  // Before the logout of a password change: the reference dates of the
  // groups looked at.
  virtual void UpdateGroupRefDates() = 0;
  // The re-login: the other members' records dropped from the local
  // contents store.
  virtual void ClearOtherMembers() = 0;
};
