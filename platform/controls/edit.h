// The edit control: a Qt line editor (or a plain-text editor for
// ES_MULTILINE) inside the control's window, so that input methods work.
//
// Text crosses this interface in CP932 (WM_SETTEXT, WM_GETTEXT,
// GetWindowText); the editor holds Unicode. A multi-line edit shows "\n"
// and answers "\r\n". Selection positions (EM_SETSEL, EM_GETSEL) are CP932
// byte offsets of that text; an offset inside a double-byte character
// counts as the character's start.
//
// The limit (EM_LIMITTEXT, 32767 at first, 0 for the largest) counts CP932
// bytes and applies to what the user types, pastes or commits from an
// input method and to EM_REPLACESEL: an insertion that would pass it is cut
// before the first character that does not fit. WM_SETTEXT is not limited.
//
// In a dialog a multi-line edit takes Return itself with ES_WANTRETURN,
// and Ctrl+Return always: Return, Enter, Shift+Return and Ctrl+Return
// that reach it break the line ("\r\n" in its text). Tab leaves it.
//
// The parent gets WM_COMMAND (id, EN_CHANGE, edit) after every change of
// the text, WM_SETTEXT included, and EN_SETFOCUS / EN_KILLFOCUS. Colours
// are asked of the parent with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read
// only or disabled) at creation and when those states change; an answered
// brush gives the background, the DC's text colour the text.
//
// GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/controls/control.h"

inline constexpr std::uint32_t ES_LEFT = 0x0000;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_READONLY = 0x0800;
inline constexpr std::uint32_t ES_WANTRETURN = 0x1000;

inline constexpr UINT EM_GETSEL = 0x00B0;       // wParam int* start, lParam int* end (either 0); returns MakeLParam
inline constexpr UINT EM_SETSEL = 0x00B1;       // wParam start, lParam end; start -1: none, end -1: to the end
inline constexpr UINT EM_SCROLLCARET = 0x00B7;  // the caret scrolled into view
inline constexpr UINT EM_REPLACESEL = 0x00C2;   // lParam const char* (CP932)
inline constexpr UINT EM_LIMITTEXT = 0x00C5;    // wParam bytes (0: the largest)
inline constexpr UINT EM_SETREADONLY = 0x00CF;  // wParam read only
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;

namespace plat::ctl {

class Edit : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  Edit();
  ~Edit() override;

  // A child edit (WS_CHILD is added) with the ES_ bits of `style`.
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  void SetLimitText(std::size_t bytes) { SendMessage(EM_LIMITTEXT, bytes, 0); }
  std::size_t GetLimitText() const { return limit_; }
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSel(int& start, int& end);
  void ReplaceSel(std::string_view text);
  void SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly ? 1 : 0, 0); }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnSetFocus(HWND) override;
  void OnKillFocus(HWND) override;
  void OnEnable(bool) override;

 private:
  struct Impl;
  void NotifyParent(UINT code);
  void OnEditorChanged();  // the editor's text changed
  void ApplyColors();

  std::unique_ptr<Impl> impl_;
  std::size_t limit_ = 32767;
};

}  // namespace plat::ctl
