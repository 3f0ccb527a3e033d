// Message boxes, with a responder that answers them instead of a person
// (tests and headless runs).
#pragma once

#include <functional>
#include <string_view>

#include "platform/window/win_types.h"

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_RETRYCANCEL = 0x05;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace plat {

struct MessageBoxRequest {
  HWND owner;
  std::string_view text;     // CP932 ('?' for a character CP932 lacks)
  std::string_view caption;  // CP932
  unsigned flags;            // MB_ values
  std::string_view utf8Text = {};  // the text whole, in UTF-8, as the box shows it
};
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;

// Installs the responder for every later box (any thread); it is called on
// the thread that asks for the box. An empty one brings back real boxes.
void SetMessageBoxResponder(MessageBoxResponder responder);

// Shows a modal box (posted messages are still delivered meanwhile) and
// returns the ID value of the button chosen, or the responder's answer.
// From another thread the box is shown on the GUI thread. 0 when no box can
// be shown (no Application).
int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags);
// The same box for a text in UTF-8, which may hold characters that CP932
// lacks (the names of files as the operating system spells them): they
// are shown as they are. The caption is CP932.
int MessageBoxUtf8(HWND owner, std::string_view utf8Text, std::string_view caption, unsigned flags);

// Answers each box open now (GUI thread) that `which` picks by its owner
// and its caption (CP932) as its Escape key would (IDCANCEL where Escape
// has no button to press): the box's caller goes on once the box's own
// loop has returned. True when any box was answered.
bool CancelMessageBoxes(const std::function<bool(HWND owner, std::string_view caption)>& which);

}  // namespace plat
