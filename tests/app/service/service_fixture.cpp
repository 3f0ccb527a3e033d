/*
 * Builds the surroundings a service client needs: settings read from a generated Serverinfo.ini
 * lead it to a local test service, and its posted messages end up in a recording window. SetUp has
 * to create the application, sandbox and service before UseServers, which writes the service's
 * address into the sandbox and loads the settings from there. WaitFor then runs the event loop
 * until enough messages are recorded.
 */
#include "tests/app/service/service_fixture.h"

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "app/common/runtime_log.h"
#include "platform/net/session.h"

namespace servicetest {

// Keeps the order of arrival, so index n - 1 is the nth message of that kind since the window was
// created or its list was cleared.
std::vector<Received> MessageWindow::Of(UINT msg) const {
  std::vector<Received> out;
  for (const Received& r : received)
    if (r.msg == msg) out.push_back(r);
  return out;
}

void Gate::Wait() {
  std::unique_lock lock(m_);
  // The predicate makes a gate that is already open return at once and ignores spurious wakeups.
  // After 60 seconds the wait ends even if the gate is still closed, so a handler can't hang
  // forever.
  opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
}

void Gate::Open() {
  {
    std::lock_guard lock(m_);
    open_ = true;
  }
  // Notifies after the lock is released, so a woken waiter doesn't block on the mutex straight
  // away.
  opened_.notify_all();
}

DeadPort::DeadPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the system picks a free one; getsockname reads it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port_ = ntohs(addr.sin_port);
}

DeadPort::~DeadPort() {
  // The socket stays open until here, which keeps the port from being given to a listener
  // meanwhile.
  if (socket_ >= 0) close(socket_);
}

testservice::AccountOptions FixtureAccountOptions() {
  testservice::AccountOptions o;
  o.loginCgi = kLoginCgi;
  o.map = {kAuthCid, kAuthSid};
  o.vics = {kVicsCid, kVicsSid};
  o.env = {kEnvCid, kEnvSid};
  return o;
}

void ServiceClientTest::SetUp() {
  // The clients use the system's proxy settings; the local service is reached directly.
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  // The 0 keeps a platform already set in the environment. Qt reads the variable when the
  // application is created, so this must come first.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  app_ = std::make_unique<plat::Application>();
  sandbox_ = pntest::SandboxFromFixture("install");
  ASSERT_TRUE(sandbox_->ok());
  ASSERT_TRUE(service_.Start());
  accounts_ = std::make_unique<testservice::AccountService>(service_, FixtureAccountOptions());
  accounts_->AddAccount(kUser, kPassword);
  UseServers(accounts_->Host(), accounts_->Host(), accounts_->Host(), 0);
  ASSERT_TRUE(window_.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
}

void ServiceClientTest::TearDown() {
  window_.Destroy();
  plat::net::SetExtraCaFile("");
  service_.Stop();
  settings_.reset();
  sandbox_.reset();
  app_.reset();
}

void ServiceClientTest::UseServers(const std::string& authServer, const std::string& secureServer,
                                   const std::string& envServer, int secureFlag,
                                   const std::string& extraServerInfo) {
  // extraServerInfo goes in just before [CGI] and so still belongs to [SERVERINFO]; each of its
  // lines needs its own line end.
  const std::string ini = std::string("[NETINFO]\r\nAuth_CID=") + kAuthCid + "\r\nAuth_SID=" + kAuthSid +
                          "\r\nVICSAuth_CID=" + kVicsCid + "\r\nVICSAuth_SID=" + kVicsSid + "\r\nEnv_CID=" + kEnvCid +
                          "\r\nEnv_SID=" + kEnvSid + "\r\n[SERVERINFO]\r\nSecureFlag=" + std::to_string(secureFlag) +
                          "\r\nAuth_Server=" + authServer + "\r\nAuth_SecureServer=" + secureServer +
                          "\r\nEnv_Server=" + envServer + "\r\n" + extraServerInfo + "[CGI]\r\nlogin=" + kLoginCgi +
                          "\r\nlogout=user_logout\r\n[LOG]\r\ninilog=1\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  // This destroys the previous settings object, so a test resets a client built on it before
  // calling UseServers again.
  settings_ = std::make_unique<CSettingInfo>();
  ASSERT_EQ(settings_->Load(), 1);
  ASSERT_EQ(settings_->GetID(), kUser);
  ASSERT_EQ(settings_->WriteRuntimeLog(nullptr, 1), 1);
}

bool ServiceClientTest::WaitFor(UINT msg, std::size_t count, int timeoutMs) {
  return plat::Application::ProcessEventsUntil([&] { return window_.Of(msg).size() >= count; }, timeoutMs);
}

std::string ServiceClientTest::RuntimeLog() const {
  return sandbox_->ReadFile(std::string("UserData/") + kRuntimeLogFileName);
}

}  // namespace servicetest
