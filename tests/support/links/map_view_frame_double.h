// A recording double of the map view's frame (CMapViewFrame) for the
// view's own tests: online unless told, never minimised; the message boxes
// the view asks for are kept and answered `messageAnswer`; the frame's
// links are the recording doubles (recording_frame_links.h); the tool
// buttons run, enabled and set are recorded. The service table is the
// frame's own over a registry, or one the test keeps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/frame/map_view.h"
#include "platform/window/message_box.h"
#include "tests/support/links/recording_frame_links.h"

namespace linkstest {

class RecordingMapViewFrame : public CMapViewFrame {
 public:
  explicit RecordingMapViewFrame(const CRegistryInfo& registry)
      : own_(std::make_unique<CMapServiceTable>(registry)), table_(*own_) {}
  explicit RecordingMapViewFrame(const CMapServiceTable& table) : table_(table) {}

  int online = 1;
  std::vector<int> netStatuses;
  std::function<void(int)> selectLayer;  // the frame command's layer choice (none: nothing happens)
  std::vector<std::string> messages;
  int messageAnswer = IDOK;
  COLORREF dialogBackground = 0xC0C0C0, splitterColour = 0x808080;
  RecordingFrameLinks links;
  std::vector<std::pair<int, int>> ran, enabled, buttonStates;  // (action, show / enable / state)
  int runAnswer = 0;                                            // what RunToolButton answers
  bool session = true;                                          // the session check's answer
  bool frameEnabled = true;
  int forcedCloses = 0;
  bool searchGate = true;  // the search palette's gating allows (recorded in `ran` as action -1)
  int syncs = 0;           // favourites syncs started

  int GetOnlineFlag() const override { return online; }
  void SetNetStatus(int status) override { netStatuses.push_back(status); }
  bool IsFrameMinimized() const override { return false; }
  void SelectLayer(int index) override {
    if (selectLayer) selectLayer(index);
  }
  int ShowMessageBox(std::string_view text, unsigned, HWND) override {
    messages.emplace_back(text);
    return messageAnswer;
  }
  COLORREF GetDialogBackground() const override { return dialogBackground; }
  COLORREF GetSplitterColor() const override { return splitterColour; }
  const CMapServiceTable& GetServiceTable() const override { return table_; }
  CFrameLinks& Links() override { return links; }
  int RunToolButton(int actionId, int show) override {
    ran.emplace_back(actionId, show);
    return runAnswer;
  }
  void EnableToolButton(int actionId, int enable) override { enabled.emplace_back(actionId, enable); }
  void SetToolButtonState(int actionId, int state) override { buttonStates.emplace_back(actionId, state); }
  bool CheckSession() override { return session; }
  void EnableFrame(bool enable) override { frameEnabled = enable; }
  bool EndFavoriteEdit() override { return true; }
  bool OpenSearchPalette() override {
    ran.emplace_back(-1, searchGate ? 1 : 0);
    return searchGate;
  }
  void SyncFavourites() override { ++syncs; }
  void ForceClose() override { ++forcedCloses; }

 private:
  std::unique_ptr<CMapServiceTable> own_;
  const CMapServiceTable& table_;
};

}  // namespace linkstest
