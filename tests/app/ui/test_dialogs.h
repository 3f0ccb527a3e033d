// Dialogs for the UI tests: a skinned dialog that records the commands and
// registered messages it gets, over a template registered once.
#pragma once

#include <vector>

#include "app/ui/dialogs/skin_dlg.h"
#include "platform/dialog/dialog_template.h"

namespace uitest {

// Template numbers of the tests: a plain 300 x 150 pixel top-level area,
// and the same as a child page.
inline constexpr unsigned kPlainTemplate = 9001;
inline constexpr unsigned kChildTemplate = 9002;
inline constexpr unsigned kFramedTemplate = 9003;  // caption and modal frame

inline void RegisterTestTemplates() {
  plat::dlg::DialogTemplate plain;
  plain.style = WS_POPUP | WS_VISIBLE;
  plain.cx = 200;  // 300 pixels at 6 / 4
  plain.cy = 100;  // 150 pixels at 12 / 8
  plat::dlg::RegisterDialogTemplate(kPlainTemplate, plain);
  plat::dlg::DialogTemplate child = plain;
  child.style = WS_CHILD | WS_VISIBLE;
  plat::dlg::RegisterDialogTemplate(kChildTemplate, child);
  plat::dlg::DialogTemplate framed = plain;
  framed.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
  framed.caption = "Framed";
  plat::dlg::RegisterDialogTemplate(kFramedTemplate, framed);
}

struct Command {
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingDlg : public CSkinDlg {
 public:
  explicit RecordingDlg(unsigned templateId = kPlainTemplate, HWND parent = 0) : CSkinDlg(templateId, parent) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(Command{wParam, lParam});
    if (msg >= 0xC000 && msg <= 0xFFFF) registered.push_back(msg);
    return CSkinDlg::WindowProc(msg, wParam, lParam);
  }
  // Commands with this id and notification code 0, sent by the control (true) or without one.
  int Count(int id, bool fromControl) const {
    int n = 0;
    for (const Command& c : commands) {
      if (LoWord(c.wParam) == id && HiWord(c.wParam) == 0 && (c.lParam != 0) == fromControl) ++n;
    }
    return n;
  }
  std::vector<Command> commands;
  std::vector<UINT> registered;
};

}  // namespace uitest
