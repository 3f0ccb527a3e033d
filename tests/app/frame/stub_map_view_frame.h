// A map view's frame for the view's own tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/frame/map_view.h"
#include "platform/window/message_box.h"

namespace frametest {

// Online, never minimised, no layer switching, colours 0; the message boxes
// the view asks for are kept in `messages` and answered IDOK. The service
// table is the frame's own over a registry, or one the test keeps.
class StubMapViewFrame : public CMapViewFrame {
 public:
  explicit StubMapViewFrame(const CRegistryInfo& registry)
      : own_(std::make_unique<CMapServiceTable>(registry)), table_(*own_) {}
  explicit StubMapViewFrame(const CMapServiceTable& table) : table_(table) {}

  std::vector<std::string> messages;

  int GetOnlineFlag() const override { return 1; }
  void SetNetStatus(int) override {}
  bool IsFrameMinimized() const override { return false; }
  void SelectLayer(int) override {}
  int ShowMessageBox(std::string_view text, unsigned, HWND) override {
    messages.emplace_back(text);
    return IDOK;
  }
  COLORREF GetDialogBackground() const override { return 0; }
  COLORREF GetSplitterColor() const override { return 0; }
  const CMapServiceTable& GetServiceTable() const override { return table_; }

 private:
  std::unique_ptr<CMapServiceTable> own_;
  const CMapServiceTable& table_;
};

}  // namespace frametest
