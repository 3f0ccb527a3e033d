// The group window and the own-position publish dialog in the running
// program: made over the main frame when the position exchange or the
// publish mode opens, hidden and freed again when both are closed, and the
// position-publication flags for the run. Windows closed from inside one
// of their own handlers are freed at the next opening or at the end.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/pos_file.h"
#include "app/favorites/groups/self_location_dlg.h"
#include "app/frame/frame_links.h"

class CMainFrame;
class CLocalContents;

class CGroupLinks final : public CGroupHost {
 public:
  CGroupLinks(std::function<CMainFrame*()> frame, std::function<CLocalContents*()> store);
  ~CGroupLinks() override;

  bool LoadPositionFlags(const std::string& folder, const std::string& userId) {
    return flags_.Load(folder, userId);
  }
  // Writes the flags; a failure is told to the user.
  void SavePositionFlags();
  // The close of the main window: the window's place, the flags and, unless
  // the close is forced, the reference dates of the groups looked at.
  void SaveAtClose(bool referenceDates);

  bool IsWindowVisible() const;
  void OpenWindow();
  void CloseWindow();
  std::vector<CFrameLinks::GroupMember> Members() const;
  bool Reference(int* lon, int* lat) const;
  void OpenPublish();
  void ClosePublish();
  void SetPublishPosition(int lon, int lat);
  void StopPublish();
  // The group answers; false for a reply that is not theirs.
  bool Deliver(FrameReply to, WPARAM wParam, LPARAM lParam);
  // The other members dropped from the local contents store.
  void DropOtherMembers() override;

  CGroupDlg* Window() { return window_.get(); }
  CSelfLocationDlg* PublishDialog() { return publish_.get(); }

  // CGroupHost.
  CGroupBoxManager& Groups() override;
  CPosFile& PositionFlags() override { return flags_; }
  int MaxGroupBox() override;
  std::string UserId() override;
  bool LastAnswerOk() override;
  int ShowMessage(std::string_view text, unsigned type) override;
  bool CheckResult(int code, std::string_view failureText) override;
  int OwnPositionNumber() override;
  void EnableMainWindow(bool enable) override;
  void PostClosePositionExchange() override;
  void SaveWindowPos(int x, int y) override;
  std::string AccountId() override;
  std::string CleanText(std::string_view text, int maxBytes) override;
  void ResetPublishButton() override;
  void EndPublishMode(const std::string& message) override;
  void ClosePublishMode() override;
  CGroupDlg* GroupWindow() override { return window_.get(); }
  bool MapCentre(int* lon, int* lat) override;
  void CentreMap(int lon, int lat) override;
  void FocusMainWindow() override;
  bool SelfLocationPublished(int* lon, int* lat) override;
  void ClearStoredMembers() override;
  void StoreMember(const tagSGROUPOBJECT& member) override;
  void StoreOwnPosition(int lon, int lat) override;
  void SaveStoreAndRefreshMap() override;
  int MaxGroupMembers() override;
  bool CheckServerResult(int code, const char* failureText) override;
  bool ValidateInputText(char* text, HWND edit, int size) override;

  // The radar settings of the last closed window whose radar had a group.
  const CGroupRadar::Settings* KeptRadarSettings() const { return keptRadar_ ? &*keptRadar_ : nullptr; }

 private:
  CMainFrame& Frame() const;
  void EnsureWindows();
  // Both windows hidden and set aside (freed at the next opening).
  void PutAway();
  bool Publishing() const;

  std::function<CMainFrame*()> frame_;
  std::function<CLocalContents*()> store_;
  CPosFile flags_;
  std::unique_ptr<CGroupDlg> window_, closedWindow_;
  std::unique_ptr<CSelfLocationDlg> publish_, closedPublish_;
  std::string keptMessage_;
  std::optional<CGroupRadar::Settings> keptRadar_;
};
