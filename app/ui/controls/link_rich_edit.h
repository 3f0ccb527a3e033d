// The link rich edit: a rich edit that, after every change of its text,
// shows the mail and web addresses in it underlined (mail blue, web green),
// shows the hand cursor over them and opens them when clicked, through the
// desktop's opener (plat::shell::OpenUrl): a web link as it is, a mail link
// as "mailto:" and the address. Nothing else is ever started from the text.
//
// The owner turns on change notifications (SetEventMask(ENM_CHANGE)) and
// reflects its WM_COMMAND to the control (a dialog does so by itself).
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/ui/controls/link_scan.h"
#include "platform/controls/rich_edit.h"

class CLinkRichEdit : public plat::ctl::RichEdit {
 public:
  // Colours of the links and of plain text.
  static constexpr COLORREF kMailColor = RGB(0, 0, 255);
  static constexpr COLORREF kWebColor = RGB(0, 128, 0);

  // The range under a client point, or nullptr.
  const LinkRange* GetLinkAtPoint(int x, int y);
  // One rectangle per shown line that the range covers (client coordinates).
  std::vector<RECT> GetRangeRects(int start, int end);

  const std::vector<LinkRange>& MailRanges() const { return mail_; }
  const std::vector<LinkRange>& WebRanges() const { return web_; }

  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Finds the links again and formats the text.
  virtual void OnChange();

 private:
  void Format(int start, int end, const CHARFORMAT& cf);

  std::vector<LinkRange> mail_;
  std::vector<LinkRange> web_;
};
