// The set-up the group tests share: the skin, the service table and the
// group service of the local test service; for the group window tests,
// signed-in accounts, each with its group facade, position flags, the
// window its answers reach and its own group window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/pos_file.h"
#include "app/service/group_box_manager.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/sync/thread.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/group_service.h"

namespace servicetest {

// The skin set, the service table loaded and the group service kept by the
// local test service.
class GroupServiceTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    SetAppSkin(&skin_);
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    service_groups_ = std::make_unique<testservice::GroupService>(service_);
  }
  void TearDown() override {
    service_groups_.reset();
    table_.reset();
    SetAppSkin(nullptr);
    ServiceClientTest::TearDown();
  }

  CSkinData skin_;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<testservice::GroupService> service_groups_;
};

// The result code of a successful group answer.
inline constexpr int kSuccess = 3000000;

// The black pixels of a skinned radio button's dot: those inside its round
// well (7 pixels in from a square of the control's height, inside the
// well's edges), as drawn.
inline int RadioDotPixels(plat::ctl::Control& radio) {
  plat::WindowImage image;
  if (!plat::RenderWindow(radio.Handle(), &image)) return -1;
  const int b = radio.GetClientRect().bottom;
  int black = 0;
  for (int y = 7; y < b - 7; ++y)
    for (int x = 7; x < b - 7; ++x) black += image.Pixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
  return black;
}

// What every test account keeps; what the main frame answers stays with
// each test's account class.
class GroupAccountBase : public CGroupHost {
 public:
  GroupAccountBase(const CMapServiceTable& table, CSettingInfo& settings, std::string user)
      : manager(table, settings), user_(std::move(user)) {}

  CGroupBoxManager& Groups() override { return manager; }
  CPosFile& PositionFlags() override { return flags; }
  std::string UserId() override { return user_; }
  bool LastAnswerOk() override { return lastOk; }
  bool CheckResult(int code, std::string_view text) override {
    if (code != kSuccess) messages.emplace_back(text);
    return true;
  }
  void SaveWindowPos(int, int) override {}
  std::string AccountId() override { return user_; }
  // As the frame's text check: "<" and ">" removed, blanks trimmed, cut to
  // maxBytes without splitting a character.
  std::string CleanText(std::string_view text, int maxBytes) override {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t n = plat::text::CharLength(text, i);
      if (!(n == 1 && (text[i] == '<' || text[i] == '>'))) value.append(text.substr(i, n));
      i += n - 1;
    }
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = value.find_first_not_of(kBlanks);
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
    return value.substr(0, plat::text::SafeCutLength(value, static_cast<std::size_t>(maxBytes)));
  }
  void ResetPublishButton() override {}
  void EndPublishMode(const std::string&) override {}
  void ClosePublishMode() override {}
  CGroupDlg* GroupWindow() override { return nullptr; }
  // No map and no store.
  bool MapCentre(int*, int*) override { return false; }
  void CentreMap(int, int) override {}
  void FocusMainWindow() override {}
  bool SelfLocationPublished(int*, int*) override { return false; }
  void ClearStoredMembers() override {}
  void StoreMember(const tagSGROUPOBJECT&) override {}
  void StoreOwnPosition(int, int) override {}
  void SaveStoreAndRefreshMap() override {}
  int MaxGroupMembers() override { return 20; }
  bool CheckServerResult(int code, const char* text) override {
    return CheckResult(code, text != nullptr ? text : "") && code == kSuccess;
  }
  bool ValidateInputText(char*, HWND, int) override { return true; }

  CGroupBoxManager manager;
  CPosFile flags;
  MessageWindow window;
  std::unique_ptr<CGroupDlg> dlg;
  bool lastOk = true;
  std::vector<std::string> messages;

 private:
  std::string user_;
};

// Taro and Hanako signed in, each with a created group window.
template <class Account>
class GroupAccountsTest : public GroupServiceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GroupServiceTest::SetUp());
    service_groups_->AddAccount("AID-T", "taro", "Taro", "taro@example.jp");
    service_groups_->AddAccount("AID-H", "hanako", "Hanako", "hanako@example.jp");
    AddServiceAccounts();
    taro_ = MakeAccount("taro", "AID-T");
    hanako_ = MakeAccount("hanako", "AID-H");
  }
  void TearDown() override {
    taro_.reset();
    hanako_.reset();
    GroupServiceTest::TearDown();
  }
  // Further accounts the service knows (none signed in here).
  virtual void AddServiceAccounts() {}
  // Called with each account once its group window is created.
  virtual void AccountMade(Account&) {}

  std::unique_ptr<Account> MakeAccount(const std::string& user, const std::string& aid) {
    auto a = std::make_unique<Account>(*table_, *settings_, user);
    EXPECT_TRUE(a->window.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
    EXPECT_EQ(a->manager.SetAccessInfo(a->window.Handle(), settings_->GetMyBoxCID(), settings_->GetMyBoxSID(), aid), 1);
    EXPECT_TRUE(a->flags.Load(sandbox_->root() + "/", user));
    a->dlg = std::make_unique<CGroupDlg>(0, *a);
    EXPECT_TRUE(a->dlg->Create());
    AccountMade(*a);
    return a;
  }
  bool WaitForOn(MessageWindow& w, UINT msg, std::size_t count) {
    for (int i = 0; i < 1000 && w.Of(msg).size() < count; ++i) {
      plat::Application::ProcessPendingEvents();
      plat::Sleep(10);
    }
    return w.Of(msg).size() >= count;
  }

  std::unique_ptr<Account> taro_, hanako_;
};

}  // namespace servicetest
