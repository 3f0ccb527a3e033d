// The choice dialog: a skinned pop-up (template 360) with up to four
// labelled buttons and a close button. The owner sets the labels (indexes
// 0, 1, ... without gaps: the first unset label ends the list), the owner id
// and the position, then creates it; the dialog lays itself out to its
// buttons and places itself at the position.
//
// Every command posts MenuDialog_MenuButton (owner id, button index 0-3, or
// -1 for the close button, Enter, Escape and any other command) to the
// owner, and so does losing the activation (-1). The dialog never closes
// itself: the owner destroys it when the message arrives.
//
// GUI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"

inline constexpr unsigned kMenuDialogTemplate = 360;
// Control ids of the four choice buttons, by index.
inline constexpr std::array<int, 4> kMenuDialogButtonIds = {1304, 1768, 1766, 1767};

class CMenuDlg : public CSkinDlg {
 public:
  explicit CMenuDlg(HWND owner);
  ~CMenuDlg() override;

  // 1, with the label copied and the flag stored; 0 (nothing changed) for a
  // null label or an index outside 0-3.
  int SetButton(const char* label, int index, int enabled);

  int ownerId = 0;  // first parameter of every MenuDialog_MenuButton
  int x = 0, y = 0;  // screen position of the top left corner

  CSkinButton& ChoiceButton(int index) { return buttons_[static_cast<std::size_t>(index)]; }
  CSkinButton& CloseButton() { return close_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void PostChoice(int index);

  HWND owner_;
  std::array<CSkinButton, 4> buttons_;
  CSkinButton close_;
  std::array<std::optional<std::string>, 4> labels_;
  std::array<int, 4> enabled_ = {1, 1, 1, 1};
};
