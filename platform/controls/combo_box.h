// The combo box: a Qt combo box inside the control's window, so that input
// methods work in its edit field. CBS_DROPDOWN has an edit field and a
// list; CBS_DROPDOWNLIST shows the selected item's text and only the list.
//
// Items (CP932 text and a value) are kept in the order added. The window
// text is the edit field's text (CBS_DROPDOWN) or the selected item's
// (CBS_DROPDOWNLIST); CB_SETCURSEL also puts the item's text there, -1
// empties it. The control's window is as high as its closed face (font cell
// + 8 pixels); the height given at creation bounds the open list.
//
// The parent gets WM_COMMAND (id, code, combo) with CBN_SELCHANGE when the
// user chooses an item from the list (the window text is already the
// item's), CBN_EDITCHANGE after the user changed the edit field's text,
// CBN_DROPDOWN and CBN_CLOSEUP when the list opens and closes, and
// CBN_SETFOCUS / CBN_KILLFOCUS. Changes made by messages (CB_SETCURSEL,
// WM_SETTEXT) notify nobody. Typing clears the selection (CB_GETCURSEL -1).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_AUTOHSCROLL = 0x0040;

inline constexpr UINT CB_LIMITTEXT = 0x0141;       // wParam characters the user may type (0: no limit)
inline constexpr UINT CB_SETEDITSEL = 0x0142;      // lParam start (low word), end (high word, -1: the end)
inline constexpr UINT CB_ADDSTRING = 0x0143;       // lParam const char*; returns the index
inline constexpr UINT CB_DELETESTRING = 0x0144;    // wParam index; returns the count left
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;       // wParam index, lParam char* buffer; returns the length
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;    // wParam index (-1: at the end)
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;       // wParam index (-1: none); CB_ERR for a bad index
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;    // wParam open
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;     // wParam index, lParam data
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr LRESULT CB_ERR = -1;

inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;

namespace plat::ctl {

class ComboBox : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  ComboBox();
  ~ComboBox() override;

  // A child combo box (WS_CHILD is added) with CBS_DROPDOWN or CBS_DROPDOWNLIST.
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  int AddString(std::string_view text) { return InsertString(-1, text); }
  int InsertString(int index, std::string_view text);
  int DeleteString(int index) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index), 0)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  int GetCurSel() const { return cur_; }
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  std::string GetLBText(int index) const;  // empty for a bad index
  std::uintptr_t GetItemData(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  void ShowDropDown(bool open) { SendMessage(CB_SHOWDROPDOWN, open ? 1 : 0, 0); }
  // The edit field: at most `characters` typed (texts set by messages are
  // not cut); a range of its text selected (end -1: to the end).
  void LimitText(int characters) { SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(characters), 0); }
  void SetEditSel(int start, int end) { SendMessage(CB_SETEDITSEL, 0, MakeLParam(start, end)); }
  bool GetDroppedState() const { return dropped_; }
  bool HasEdit() const { return (GetStyle() & 0x3) == CBS_DROPDOWN; }

  // What the user does, for tests without a pointer: chooses item `index`
  // from the list, or types `text` into the edit field.
  void UserChoose(int index);
  void UserType(std::string_view text);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnSetFocus(HWND) override { NotifyParent(CBN_SETFOCUS); }
  void OnKillFocus(HWND) override { NotifyParent(CBN_KILLFOCUS); }

 private:
  struct Impl;
  struct Item {
    std::string text;
    std::uintptr_t data = 0;
  };
  void NotifyParent(UINT code);
  void SetShownText(const std::string& text);  // window text and the face, no notification
  void OnEdited();                              // the user changed the edit field
  void OnActivated(int index);                  // the user chose from the list
  void SyncItems();                             // the widget's items from items_

  std::unique_ptr<Impl> impl_;
  std::vector<Item> items_;
  int cur_ = -1;
  bool dropped_ = false;
};

}  // namespace plat::ctl
