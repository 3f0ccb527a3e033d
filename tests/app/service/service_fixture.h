// Shared pieces of the service client tests: a window that records the
// messages it gets, and a fixture with a sandbox install whose
// Serverinfo.ini points at a local test service with the account CGIs, an
// Application for posted messages, and the loaded settings.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/common/setting_info.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/service/account_service.h"
#include "tests/service/test_service.h"
#include "tests/support/sandbox.h"

namespace servicetest {

// Half the longest stall of the test service (30 s; the gates hold a
// minute): far above a prompt return, also on a busy machine.
inline constexpr std::chrono::seconds kPromptly{15};

// v as four bytes, least significant first.
inline std::string Le(std::int32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return b;
}

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class MessageWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    received.push_back(Received{msg, wParam, lParam});
    return Window::WindowProc(msg, wParam, lParam);
  }
  std::vector<Received> Of(UINT msg) const;
  std::vector<Received> received;
};

// The identities of the fixture's Serverinfo.ini.
inline constexpr char kAuthCid[] = "10001", kAuthSid[] = "20001";
inline constexpr char kVicsCid[] = "0001000070", kVicsSid[] = "00400";
inline constexpr char kEnvCid[] = "10005", kEnvSid[] = "20005";
inline constexpr char kLoginCgi[] = "login_test";
// The fixture install's user and the test service's account for it.
inline constexpr char kUser[] = "taro";
inline constexpr char kPassword[] = "p&a=s+s%w d";

// A gate that route handlers of the test service wait at (up to a minute)
// until the test opens it. Handlers hold it by shared_ptr, so it outlives a
// handler still waking up; the destructor of GateOpener opens it.
class Gate {
 public:
  void Wait();
  void Open();

 private:
  std::mutex m_;
  std::condition_variable opened_;
  bool open_ = false;
};

struct GateOpener {
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  ~GateOpener() { gate->Open(); }
};

// A port of 127.0.0.1 where nothing answers (bound, never listening).
class DeadPort {
 public:
  DeadPort();
  ~DeadPort();
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int socket_ = -1;
  int port_ = 0;
};

class ServiceClientTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes Serverinfo.ini (logging on) and loads the settings anew.
  // extraServerInfo: more "key=value\r\n" lines of [SERVERINFO].
  void UseServers(const std::string& authServer, const std::string& secureServer, const std::string& envServer,
                  int secureFlag, const std::string& extraServerInfo = {});
  // Pumps the GUI thread until the window holds count messages msg.
  // Serves events until `count` messages `msg` arrived, at most timeoutMs
  // (a bound for a stalled client, not a timing check).
  bool WaitFor(UINT msg, std::size_t count = 1, int timeoutMs = 60000);
  std::string RuntimeLog() const;

  std::unique_ptr<plat::Application> app_;
  std::unique_ptr<pntest::Sandbox> sandbox_;
  testservice::TestService service_;
  std::unique_ptr<testservice::AccountService> accounts_;
  std::unique_ptr<CSettingInfo> settings_;
  MessageWindow window_;
};

testservice::AccountOptions FixtureAccountOptions();

}  // namespace servicetest
