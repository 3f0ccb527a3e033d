// The main frame's skin buttons as a set of drawn states by action id:
// enabling, checking and marking buttons, the states saved over a skin
// change, and the tooltip text of each action.
//
// Drawn states: 0 normal, 1 hover, 2 checked (the command is on), 3
// disabled. A browser button (action 53 or 54) without an address is kept
// disabled whatever is asked of it.
//
// The set works on the skin's own button list (the records keep their
// addresses for the skin's life) and tells its owner which button to
// repaint. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct tagSSKINBUTTON;

namespace toolbutton {
inline constexpr int kNormal = 0, kHover = 1, kChecked = 2, kDisabled = 3;
}

// True for a browser button (53, 54) whose address is empty.
bool IsEmptyBrowserButton(const tagSSKINBUTTON& button);

class CToolButtonSet {
 public:
  using Buttons = std::vector<std::shared_ptr<tagSSKINBUTTON>>;
  // Repaints one button; erase asks for the background too.
  using Repaint = std::function<void(const tagSSKINBUTTON&, bool erase)>;

  CToolButtonSet(Buttons& buttons, Repaint repaint) : buttons_(buttons), repaint_(std::move(repaint)) {}

  // The first button with the action id, or null.
  tagSSKINBUTTON* Find(int actionId) const;
  // Every button of the id: enable 1 makes a button in another state
  // normal, 0 disables one not yet disabled; other values change nothing.
  int Enable(int actionId, int enable);
  // The first button whose id and address match: check 1 checks it, 0
  // makes it normal; null when it was already so, or for other values.
  // An empty browser button is made disabled and returned.
  tagSSKINBUTTON* Check(int actionId, std::string_view addon, int check);
  // The action ids of all buttons in the state, in list order.
  std::vector<int> IdsInState(int state) const;
  // Gives each listed id's first button the state, without repainting; a
  // state outside 0..3 does nothing.
  void SetStates(int state, const std::vector<int>& ids);
  // Every hovered button back to normal.
  void ResetHover();
  // Every button of the id: checked when its address is `addon`, else
  // normal when it has an address, else disabled; repainted with erase.
  void MarkByAddon(int actionId, std::string_view addon);
  // Gives the button the state (an empty browser button stays disabled)
  // and repaints it.
  void SetState(tagSSKINBUTTON& button, int state);
  // Every button of the id gets the state, repainted.
  void SetStateOf(int actionId, int state);
  // The first button of the id without an address gets `addon`; null when
  // there is none or `addon` is empty.
  tagSSKINBUTTON* SetEmptyAddon(int actionId, std::string_view addon);

 private:
  Buttons& buttons_;
  Repaint repaint_;
};

// What the tooltips of some actions read besides the button.
struct ToolTipContext {
  std::string productCaption;  // "ペルマロNAVI(PC)"
  std::string memberTip;       // the configured tooltip of the member page
  std::string previewTitle;    // the configured preview title
  bool maximised = false;
};

// The tooltip of a button; empty for an action without one.
std::string ToolButtonToolTip(const tagSSKINBUTTON& button, const ToolTipContext& context);
