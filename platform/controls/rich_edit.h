// The rich edit control: a Qt rich-text editor inside the control's window,
// with coloured and underlined runs of text.
//
// Text crosses this interface in CP932 with "\r\n" between lines
// (WM_SETTEXT, WM_GETTEXT, EM_GETSELTEXT). Character positions (selection,
// EM_POSFROMCHAR, EM_LINEINDEX, EM_LINELENGTH) are CP932 byte offsets of
// that text, so an offset found by scanning WM_GETTEXT's text selects the
// same characters; an offset inside a double-byte character or between CR
// and LF counts as the character's start.
//
// Lines (EM_GETLINECOUNT, EM_LINEINDEX) are the lines as shown, after
// wrapping. EM_POSFROMCHAR answers the top-left corner of a character's
// cell in client coordinates (the end of the text: where the caret would
// stand).
//
// The parent gets WM_COMMAND (id, EN_CHANGE, control) after every change of
// the text (typing, pasting, WM_SETTEXT, EM_REPLACESEL) while the event
// mask (EM_SETEVENTMASK) holds ENM_CHANGE; a change of formats alone is no
// change of the text. Mouse moves and presses over the text reach
// WindowProc as WM_MOUSEMOVE and WM_LBUTTONDOWN before the editor handles
// them; a WM_LBUTTONDOWN sent by code puts the caret at the point.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/controls/edit.h"  // ES_ styles, EN_CHANGE

inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;    // wParam line (-1: the caret's); returns its first position, -1 past the end
inline constexpr UINT EM_LINELENGTH = 0x00C1;   // wParam a position; returns the length of its line in bytes
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;  // wParam POINT*, lParam position
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;  // lParam CHARRANGE*
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;  // lParam const CHARRANGE*
inline constexpr UINT EM_GETSELTEXT = WM_USER + 62;  // lParam char* (large enough); returns the length
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;  // wParam SCF_, lParam const CHARFORMAT*
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;  // lParam ENM_ bits; returns the old mask
inline constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;   // lParam characters typing may reach (0: no limit)
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67; // lParam the background colour
// EM_SETREADONLY (wParam read only) as for the edit control.

inline constexpr WPARAM SCF_DEFAULT = 0x0000;    // the format of text typed from now on
inline constexpr WPARAM SCF_SELECTION = 0x0001;  // the selection (empty: the typing format)
inline constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFM_COLOR = 0x40000000;
inline constexpr std::uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr LPARAM ENM_CHANGE = 0x00000001;

struct CHARRANGE {
  int cpMin;
  int cpMax;  // -1 with cpMin 0: everything
};

struct CHARFORMAT {
  std::uint32_t dwMask;     // CFM_ bits: which of the fields below apply
  std::uint32_t dwEffects;  // CFE_ bits
  COLORREF crTextColor;
};

namespace plat::ctl {

class RichEdit : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  RichEdit();
  ~RichEdit() override;

  // A child rich edit (WS_CHILD is added); ES_READONLY and ES_MULTILINE
  // (always multi-line) as for the edit control.
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  void SetSel(int start, int end);
  void GetSel(int& start, int& end);
  std::string GetSelText();
  void SetSelectionCharFormat(const CHARFORMAT& cf) { SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)); }
  void SetDefaultCharFormat(const CHARFORMAT& cf) { SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)); }
  int GetLineCount() { return static_cast<int>(SendMessage(EM_GETLINECOUNT, 0, 0)); }
  int LineIndex(int line) { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line), 0)); }
  int LineLength(int position) { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(position), 0)); }
  POINT PosFromChar(int position);
  void SetEventMask(LPARAM mask) { SendMessage(EM_SETEVENTMASK, 0, mask); }
  void SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly ? 1 : 0, 0); }
  void SetBackgroundColor(COLORREF color) { SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(color)); }
  // Typing and pasting that would make the text longer than `characters`
  // characters is undone; WM_SETTEXT is not limited.
  void LimitText(int characters) { SendMessage(EM_EXLIMITTEXT, 0, characters); }
  // Replaces the selection as if typed (EN_CHANGE follows).
  void ReplaceSel(const std::string& text);

  // The colour and underline of the character at `position` (tests and
  // drawing checks).
  CHARFORMAT CharFormatAt(int position);
  // Height in pixels of one shown line of text in the editor's font.
  int LineHeight() const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnSetFocus(HWND) override;
  void OnKillFocus(HWND) override;

 private:
  struct Impl;
  void OnEditorChanged();

  std::unique_ptr<Impl> impl_;
  LPARAM eventMask_ = 0;
  int limit_ = 0;
};

}  // namespace plat::ctl
