// Links clicked in a web page, followed once the page's engine has finished
// handling the click: navigating from inside the engine's own click handler
// would tear down the page that is still handling it. The window posts
// itself the queue's message and follows the link when it arrives.
//
// GUI thread only.
#pragma once

#include <deque>
#include <string>

#include "platform/messages/registered_message.h"
#include "platform/window/message_loop.h"

class CDeferredLinks {
 public:
  // Queues the link and posts the window the message that follows it.
  void Push(HWND window, const std::string& url) {
    links_.push_back(url);
    plat::PostMessage(window, Message(), 0, 0);
  }

  // True when msg is the queue's message; *url is then the next link, or
  // empty when none is left.
  bool Take(UINT msg, std::string* url) {
    if (msg != Message()) return false;
    url->clear();
    if (!links_.empty()) {
      *url = std::move(links_.front());
      links_.pop_front();
    }
    return true;
  }

 private:
  static UINT Message() {
    static const UINT id = plat::RegisterWindowMessage("PelmaroFollowLink");
    return id;
  }

  std::deque<std::string> links_;
};
