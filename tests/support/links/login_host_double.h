// A double of the login dialog's host (CLoginHost): messages in the plain
// message box with the product caption, web pages through the desktop's
// opener, the logged-in flag and the session timer's period kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/setting_texts.h"
#include "app/frame/login_session.h"
#include "platform/shell/shell.h"
#include "platform/window/message_box.h"

namespace linkstest {

class RecordingLoginHost : public CLoginHost {
 public:
  std::vector<int> webPages;  // the kinds of the service pages opened
  int passwordChangeLogouts = 0;

  int ShowMessageBox(std::string_view text, unsigned type, HWND parent) override {
    if ((type & 0xF0) == 0) type |= MB_ICONEXCLAMATION;
    return plat::MessageBox(parent, text, kProductCaption, type);
  }
  int OpenUrl(const std::string& url) override { return plat::shell::OpenUrl(url) ? 33 : 0; }
  void OpenWebPage(int kind) override { webPages.push_back(kind); }
  bool IsLoggedIn() const override { return loggedIn_; }
  void SetLoggedIn(bool loggedIn) override { loggedIn_ = loggedIn; }
  void StartSessionTimer(std::uint32_t periodMs) override { timerPeriodMs_ = periodMs; }
  void KillSessionTimer() override { timerPeriodMs_ = 0; }
  void BeforePasswordChangeLogout() override { ++passwordChangeLogouts; }
  std::uint32_t TimerPeriodMs() const { return timerPeriodMs_; }

 private:
  bool loggedIn_ = false;
  std::uint32_t timerPeriodMs_ = 0;
};

}  // namespace linkstest
