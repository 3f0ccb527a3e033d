// The keys of a keyword combo with its search button: which run the
// search, which open or close the combo's list, and which go on.
#include "app/ui/controls/keyword_combo_keys.h"

#include "platform/controls/button.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Holds a visible popup with a drop-down combo of two entries, the search button and a second
// button that stands for a focus target outside the pair. All windows are real, because the
// handler is judged by window handles and by the state of the combo's list.
class KeywordComboKeysTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
    ASSERT_TRUE(keyword_.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{10, 10, 200, 200}, parent_.Handle(), 1));
    keyword_.AddString("walk");
    keyword_.AddString("park");
    ASSERT_TRUE(search_.Create("search", WS_VISIBLE, RECT{210, 10, 280, 30}, parent_.Handle(), 2));
    ASSERT_TRUE(other_.Create("other", WS_VISIBLE, RECT{210, 40, 280, 60}, parent_.Handle(), 3));
  }
  void TearDown() override {
    // A case that stops at its ASSERT can leave the list open, so it is closed here while the
    // combo still exists.
    keyword_.ShowDropDown(false);
    other_.Destroy();
    search_.Destroy();
    keyword_.Destroy();
    parent_.Destroy();
    UiTest::TearDown();
  }

  plat::ctl::Control parent_;
  plat::ctl::ComboBox keyword_;
  plat::ctl::Button search_, other_;
};

TEST_F(KeywordComboKeysTest, ReturnSearchesArrowsOpenOtherKeysCloseAndGoOn) {
  enum Where { kKeyword, kSearch, kOther };
  struct Case {
    const char* what;
    Where where;
    UINT message;
    WPARAM key;
    bool openBefore;
    // usedUp is the handler's return value, searched tells whether the callback ran. The two are
    // independent of openAfter: 'A' in the open list returns false, so the key goes on, yet the
    // list is closed.
    bool usedUp, searched, openAfter;
  } cases[] = {
      {"Return in the combo", kKeyword, WM_KEYDOWN, VK_RETURN, false, true, true, false},
      {"Return in the open combo keeps it open", kKeyword, WM_KEYDOWN, VK_RETURN, true, true, true, true},
      {"Return on the button", kSearch, WM_KEYDOWN, VK_RETURN, false, true, true, false},
      {"Return elsewhere", kOther, WM_KEYDOWN, VK_RETURN, false, false, false, false},
      {"Down opens the closed list", kKeyword, WM_KEYDOWN, VK_DOWN, false, true, false, true},
      {"Up opens the closed list", kKeyword, WM_KEYDOWN, VK_UP, false, true, false, true},
      {"Down in the open list moves in it", kKeyword, WM_KEYDOWN, VK_DOWN, true, false, false, true},
      {"a letter closes the open list", kKeyword, WM_KEYDOWN, 'A', true, false, false, false},
      {"a letter in the closed combo", kKeyword, WM_KEYDOWN, 'A', false, false, false, false},
      {"Down on the button", kSearch, WM_KEYDOWN, VK_DOWN, false, false, false, false},
      {"a key release", kKeyword, WM_KEYUP, VK_RETURN, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one combo, so each sets the list's state itself and does not depend on the
    // case before it.
    keyword_.ShowDropDown(c.openBefore);
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(keyword_.GetDroppedState(), c.openBefore);
    const HWND target = c.where == kKeyword  ? keyword_.Handle()
                        : c.where == kSearch ? search_.Handle()
                                             : other_.Handle();
    bool searched = false;
    const plat::ctl::MSG msg{target, c.message, c.key, 1};
    // The message is passed straight to the handler and never dispatched to the combo. The state
    // checked below is therefore the handler's own work, not the combo's reaction to the key.
    EXPECT_EQ(KeywordComboKeys(keyword_, search_, msg, [&] { searched = true; }), c.usedUp);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(keyword_.GetDroppedState(), c.openAfter);
  }
}

}  // namespace
}  // namespace uitest
