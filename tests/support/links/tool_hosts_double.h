// Recording doubles of the tools' hosts: the print panel's (CPrintHost),
// the measuring panel's (CMeasureHost) and the map-link panel's
// (CMailLinkHost). One window may serve all three, as the program's tool
// links do: their messages share one list and one answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/vistrel.h"
#include "app/tools/map_link_mail.h"
#include "app/tools/measure_panel.h"
#include "app/tools/print_panel.h"
#include "platform/window/message_box.h"

namespace linkstest {

// The messages the hosts show, answered `answer`.
class HostMessages {
 public:
  virtual ~HostMessages() = default;
  std::vector<std::string> messages;
  int answer = IDOK;

 protected:
  int Shown(std::string_view text) {
    messages.emplace_back(text);
    return answer;
  }
};

class RecordingPrintHost : public CPrintHost, public virtual HostMessages {
 public:
  CVistrel* map = nullptr;  // the map control the test made
  int relayouts = 0, released = 0, savedLayer = -1, dpi = 96;
  std::vector<int> focused;  // the margin edits given the focus
  bool waitCursor = false;

  int ShowMessageBox(std::string_view text, unsigned) override { return Shown(text); }
  CVistrel& Map() override { return *map; }
  void RelayoutColumn(int) override { ++relayouts; }
  void FocusMarginEdit(int margin) override { focused.push_back(margin); }
  void SetWaitCursor(bool on) override { waitCursor = on; }
  int ScreenLogPixelsX() override { return dpi; }
  void SavePrintLayerIndex(int index) override { savedLayer = index; }
  void ReleasePrintButton() override { ++released; }
  void SaveNoAutoUpdate(bool on) override { noAutoUpdate = on ? 1 : 0; }
  int noAutoUpdate = -1;  // the SettingFlag bit as last set (-1: never)
};

class RecordingMeasureHost : public CMeasureHost, public virtual HostMessages {
 public:
  std::vector<std::string> calls;  // the rubber band's and the cursor's requests
  int mainFocus = 0, speedFocus = 0;

  int ShowMessageBox(std::string_view text, unsigned) override { return Shown(text); }
  void BeginRubber(int32_t type, int32_t flag, int32_t rgb) override {
    calls.push_back("begin " + std::to_string(type) + " " + std::to_string(flag) + " " + std::to_string(rgb));
  }
  void EndRubber(int32_t flag, int32_t rgb) override {
    calls.push_back("end " + std::to_string(flag) + " " + std::to_string(rgb));
  }
  void CancelRubberPoint() override { calls.push_back("cancel"); }
  void SetCursorMode(int32_t mode) override { calls.push_back("cursor " + std::to_string(mode)); }
  void FocusMainWindow() override { ++mainFocus; }
  void FocusSpeed() override { ++speedFocus; }
};

class RecordingMailLinkHost : public CMailLinkHost, public virtual HostMessages {
 public:
  // The program ini's recipients: [EXPORT] carwings_* for mode 4,
  // internavi_* for mode 5.
  std::string carName, carAddress, interName, interAddress;
  int popupCloses = 0;

  int ShowMessageBox(std::string_view text, unsigned) override { return Shown(text); }
  void MailRecipient(unsigned mode, std::string* name, std::string* address) override {
    *name = mode == 4 ? carName : interName;
    *address = mode == 4 ? carAddress : interAddress;
  }
  void ClosePopup() override { ++popupCloses; }
};

}  // namespace linkstest
