/*
 * Creates a search palette on a parent window for each test and runs the message loop while a test
 * waits. Icon blocks sent to the host are copied and parsed during the call, so tests look at the
 * copy and not at the handle. A held route keeps its request unanswered until release_ is set, and
 * teardown sets it before destroying the palette and the window.
 */
#include "tests/app/search/page_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "app/common/setting_info.h"
#include "platform/window/message_loop.h"

namespace servicetest {

PageHost::~PageHost() = default;

long PageHost::SetIconInfo(HGLOBAL block) {
  ++iconCalls;
  if (forwardIcons) forwardIcons(block);
  icons.reset();
  iconBytes.clear();
  if (block == 0) return 0;
  const std::size_t size = plat::GlobalSize(block);
  const auto* bytes = static_cast<const unsigned char*>(plat::GlobalLock(block));
  iconBytes.assign(bytes, bytes + size);
  plat::GlobalUnlock(block);
  icons = ParseIconInfoBlock(iconBytes);
  return 0;
}

void SearchPageTest::SetUp() {
  SearchClientTest::SetUp();
  ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 360, 560}, WS_VISIBLE));
  MakePalette();
}

void SearchPageTest::TearDown() {
  release_ = true;
  palette_.reset();
  parent_.Destroy();
  SearchClientTest::TearDown();
}

void SearchPageTest::MakePalette() {
  // Destroys the old palette first; assigning alone would build the new one while the old still
  // lives.
  palette_.reset();
  palette_ = std::make_unique<CSearchPalette>(*settings_, *table_, host_, history_, parent_.Handle());
  ASSERT_TRUE(palette_->Create(RECT{0, 0, 350, 540}));
}

bool SearchPageTest::Pump(const std::function<bool()>& done, unsigned ms) {
  return plat::Application::ProcessEventsUntil(done, ms);
}

// The condition is never met, so events run for the whole time.
void SearchPageTest::PumpFor(unsigned ms) { plat::Application::ProcessEventsUntil([] { return false; }, ms); }

void SearchPageTest::HoldRoute(const std::string& tag) {
  release_ = false;
  service_.Route("POST", testservice::SearchService::PathOf(tag), [this](const testservice::RecordedRequest&) {
    // Gives up after 6000 waits of 5 ms, about 30 seconds.
    for (int i = 0; i < 6000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return testservice::Reply(200, "2110000\t0\t0\n");
  });
}

void SearchPageTest::SetSettingFlag(int flag) {
  const_cast<RegistryValues&>(settings_->Registry().Values()).settingFlag = flag;
}

}  // namespace servicetest
