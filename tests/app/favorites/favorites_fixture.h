// Shared pieces of the favourites tests: an owner of the local contents
// store with a sandbox cache folder, a settable clock and counters of what
// the store asked of it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/favorites/store/local_contents.h"
#include "platform/sync/local_time.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/support/links/local_contents_owner_double.h"
#include "tests/support/sandbox.h"

namespace favtest {

template <std::size_t N>
void Set(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

// The store's owner in these tests.
using FakeOwner = linkstest::RecordingLocalContentsOwner;

// The local clock of the tests: settable, one value for every reader.
struct TestClock {
  static plat::LocalTime now;
  static plat::LocalTime Read() { return now; }
};

struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg >= 0xC000) received.push_back(Posted{msg, wParam, lParam});
    return Window::WindowProc(msg, wParam, lParam);
  }
  // The registered messages delivered so far, after the queue ran.
  std::vector<Posted> Take() {
    plat::Application::ProcessPendingEvents();
    std::vector<Posted> out;
    out.swap(received);
    return out;
  }
  std::vector<Posted> received;
};

// A fresh sandbox with a cache folder and a store owned by a FakeOwner.
class StoreFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string FilePath(const std::string& user = "taro") const;
  std::string ReadStoreFile(const std::string& user = "taro") const;


 public:
  static tagSMYBOXADD Place(std::string_view title, std::string_view genre = "A0100", std::string_view sub = "01");

 protected:
  std::unique_ptr<plat::Application> app_;
  std::unique_ptr<pntest::Sandbox> sandbox_;
  RecordingWindow window_;
  FakeOwner owner_;
  CLocalContents store_;
};

}  // namespace favtest
