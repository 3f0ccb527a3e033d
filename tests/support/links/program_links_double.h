// A recording double of the program's own parts (CProgramFrameLinks).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/frame/links/program_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingProgramLinks : public virtual CProgramFrameLinks, public virtual CallLog {
 public:
  std::vector<std::string> commandLines;  // the command lines run
  // The answers handed on.
  struct Reply {
    FrameReply to;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Reply&) const = default;
  };
  std::vector<Reply> replies;
  std::map<int, plat::Window*> palettes;  // the column's palette windows by code
  bool itemMenu = false;                  // the item menu exists
  std::vector<int> menuModes;             // the modes the item menu was shown with

  void BuildImages() override {}
  void ReloadGenreIcons() override { Call("genre-icons"); }
  void RunCommandLine(CMainFrame&, std::string_view text, HWND) override { commandLines.emplace_back(text); }
  void Deliver(FrameReply to, WPARAM w, LPARAM l) override { replies.push_back(Reply{to, w, l}); }
  void ShowPalette(int palette, bool show) override { Switch("palette-" + std::to_string(palette), show); }
  plat::Window* PaletteWindow(int palette) override {
    const auto it = palettes.find(palette);
    return it != palettes.end() ? it->second : nullptr;
  }
  void FrameReady(CMainFrame&) override {}
  bool HasItemMenu() override { return itemMenu; }
  bool IsItemMenuVisible() override { return false; }
  void HideMenus() override {}
  void HideItemMenu() override {}
  void ShowItemMenu(int mode, POINT) override { menuModes.push_back(mode); }
  void ShowAboutBox(CMainFrame&) override {}
  void ShowStaffRoll(CMainFrame&) override { Call("staff-roll"); }
};

}  // namespace linkstest
