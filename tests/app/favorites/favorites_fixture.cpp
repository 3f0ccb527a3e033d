/*
 * Puts a store in a fresh environment before each test: a window for its messages, a sandbox cache
 * folder, a fixed clock and an owner. The owner is attached last, when its folder exists and the
 * clock is set. Teardown undoes the process-wide settings before the members go.
 */
#include "tests/app/favorites/favorites_fixture.h"

#include <cstdlib>

#include "platform/fs/fs.h"

namespace favtest {

plat::LocalTime TestClock::now{2024, 5, 6, 7, 8, 9};

void StoreFixture::SetUp() {
  // The last argument 0 keeps a platform already set in the environment; this has to come before
  // the application is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  app_ = std::make_unique<plat::Application>();
  ASSERT_TRUE(window_.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
  store_.SetNotifyWindow(window_.Handle());
  sandbox_ = std::make_unique<pntest::Sandbox>();
  ASSERT_TRUE(sandbox_->ok());
  owner_.cacheFolder = sandbox_->Path("cache");
  ASSERT_TRUE(plat::fs::MakeDirectories(owner_.cacheFolder, 0700));
  // The clock is static, so a time set by an earlier test would otherwise carry over.
  TestClock::now = plat::LocalTime{2024, 5, 6, 7, 8, 9};
  plat::SetLocalTimeSource(&TestClock::Read);
  store_.SetOwner(&owner_);
}

void StoreFixture::TearDown() {
  plat::fs::SetFullDiskForTest("");
  plat::SetLocalTimeSource(nullptr);
  window_.Destroy();
  sandbox_.reset();
  app_.reset();
}

std::string StoreFixture::FilePath(const std::string& user) const {
  return plat::fs::Join(owner_.cacheFolder, "VORN_LocalContents_" + user + ".dat");
}

std::string StoreFixture::ReadStoreFile(const std::string& user) const {
  std::string text;
  plat::fs::ReadFile(FilePath(user), text);
  return text;
}

tagSMYBOXADD StoreFixture::Place(std::string_view title, std::string_view genre, std::string_view sub) {
  tagSMYBOXADD add{};
  Set(add.gnrcd, genre);
  Set(add.subgnr, sub);
  add.lon = 502920000;
  add.lat = 128448000;
  Set(add.mkid, "0101");
  Set(add.title, title);
  Set(add.cmt, "comment");
  return add;
}

}  // namespace favtest
