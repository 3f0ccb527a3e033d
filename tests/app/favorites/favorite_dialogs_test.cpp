// The folder name dialog, the folder choice dialog and the icon grid.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/dialogs/icon_grid.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

TEST(FolderName, BlanksTrimmedThenAnglesRemoved) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"  a<b>c \t", "abc"},
      {"<>", ""},
      {"  < > ", " "},  // the blanks inside stay once the brackets are gone
      {"   ", ""},
      {"\x83\x3e", "\x83\x3e"},  // a double-byte character ending in '>' stays whole
      // Full-width blanks are blanks too; inside a name they stay, and a
      // double-byte character whose second byte is 0x81 is no blank's start.
      {"\x81\x40\x81\x40", ""},
      {"\x81\x40 a\x81\x40" "b \x81\x40", "a\x81\x40" "b"},
      {"\x88\x81\x40", "\x88\x81\x40"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanFolderName(c.in), c.out) << c.in;
}

using FolderDialogsTest = uitest::UiTest;

TEST_F(FolderDialogsTest, EmptyNameIsRefusedAndTheDialogStays) {
  std::vector<std::string> messages;
  HWND messageOver = 0, dialog = 0;
  bool stayedOpen = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CFolderNameDlg&>(d);
    EXPECT_EQ(dlg.NameEdit().GetWindowText(), "old");
    dlg.NameEdit().SetWindowText(" <> ");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    stayedOpen = plat::IsWindow(dlg.Handle());
    dialog = dlg.Handle();
    dlg.NameEdit().SetWindowText("  new<1> ");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    return IDCANCEL;  // not used: OK ended the dialog
  });
  // The message goes the way the caller gives, over the dialog.
  CFolderNameDlg dlg(0, [&](std::string_view text, unsigned, HWND over) {
    messages.emplace_back(text);
    messageOver = over;
    return IDOK;
  });
  dlg.name = "old";
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::dlg::SetModalDialogResponder({});
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "タイトルを指定してください。"_sj);
  EXPECT_EQ(messageOver, dialog);
  EXPECT_EQ(dlg.name, "new1");
}

// A store of folders by parent id, answering as the register dialog does.
class FakeHost : public CFolderChoiceHost {
 public:
  CMyBoxFolderDlg* dlg = nullptr;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> children;  // parent -> (id, name)
  bool online = true, countOk = true;
  std::vector<int> ends;
  std::vector<std::pair<std::string, std::string>> added;

  bool LoadChildFolders(std::string_view id) override {
    if (id.size() != 18) return false;
    for (const auto& [fid, name] : children[std::string(id)]) {
      tagSMYFOLDER r{};
      std::strncpy(r.fid, fid.c_str(), sizeof r.fid - 1);
      std::strncpy(r.title, name.c_str(), sizeof r.title - 1);
      r.childCount = static_cast<std::int32_t>(children[fid].size());
      dlg->AddFolderNode(r);
    }
    return true;
  }
  bool CheckFolderCount() override { return countOk; }
  bool AddFolder(std::string_view name, std::string_view parent) override {
    added.emplace_back(name, parent);
    const std::string id = "F" + std::string(17 - std::to_string(added.size()).size(), '0') + std::to_string(added.size());
    children[std::string(parent)].emplace_back(id, std::string(name));
    dlg->selectNextId = id;
    return true;
  }
  void StopFolderRequest() override {}
  int EndFolderChoice(int result) override {
    ends.push_back(result);
    return result;
  }
  bool IsOnline() override { return online; }
  void SetFolderDialogOpen(bool) override {}
  int ShowFolderMessage(std::string_view text, unsigned, HWND) override {
    messages.emplace_back(text);
    return IDOK;
  }
  std::vector<std::string> messages;
};

std::string Id(int n) {
  std::string s = std::to_string(n);
  return std::string(18 - s.size(), '0') + s;
}

class FolderChoiceTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    host_.children[std::string(kRootFolderId)] = {{Id(1), "A"}, {Id(2), "B"}};
    host_.children[Id(1)] = {{Id(11), "A1"}};
    host_.children[Id(11)] = {{Id(111), "A11"}};
    dlg_ = std::make_unique<CMyBoxFolderDlg>(0, host_);
    host_.dlg = dlg_.get();
    ASSERT_TRUE(dlg_->Create());
  }
  void TearDown() override {
    dlg_.reset();
    uitest::UiTest::TearDown();
  }
  HTREEITEM Find(std::string_view name) {
    auto& tree = dlg_->Tree();
    std::vector<HTREEITEM> todo{tree.GetRootItem()};
    while (!todo.empty()) {
      const HTREEITEM n = todo.back();
      todo.pop_back();
      if (tree.GetItemText(n) == name) return n;
      for (HTREEITEM c = tree.GetChildItem(n); c != 0; c = tree.GetNextSiblingItem(c)) todo.push_back(c);
    }
    return 0;
  }
  // A selection made by the user: a click on the node's label.
  void UserSelects(HTREEITEM node) {
    auto& tree = dlg_->Tree();
    tree.EnsureVisible(node);
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(node, &r, true));
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    tree.SendMessage(WM_LBUTTONUP, 0, MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_EQ(tree.GetSelectedItem(), node);
  }
  UINT StateImage(HTREEITEM node) { return dlg_->Tree().GetItemState(node, TVIS_STATEIMAGEMASK) >> 12; }
  // 新規ﾌｫﾙﾀﾞ, with the name typed into the folder name dialog and OK.
  void NewFolderNamed(std::string name) {
    plat::dlg::SetModalDialogResponder([name](plat::dlg::Dialog& d) {
      auto& ask = dynamic_cast<CFolderNameDlg&>(d);
      ask.NameEdit().SetWindowText(name);
      ask.SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    });
    dlg_->OnNewFolder();
    plat::dlg::SetModalDialogResponder({});
  }

  FakeHost host_;
  std::unique_ptr<CMyBoxFolderDlg> dlg_;
};

TEST_F(FolderChoiceTest, WholeTreeLoadedAndNewFolderLimitedToThreeLevels) {
  dlg_->ShowForTitle("T");
  EXPECT_EQ(dlg_->TitleEdit().GetWindowText(), "T");
  EXPECT_FALSE(dlg_->TitleEdit().IsEnabled());
  ASSERT_NE(Find("A11"), 0u);
  EXPECT_EQ(Find("Dummy"), 0u);  // every placeholder replaced
  EXPECT_EQ(dlg_->Tree().GetSelectedItem(), dlg_->Tree().GetRootItem());
  EXPECT_EQ(StateImage(dlg_->Tree().GetRootItem()), 2u);

  UserSelects(Find("A11"));
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
  EXPECT_EQ(StateImage(Find("A11")), 2u);
  EXPECT_EQ(StateImage(dlg_->Tree().GetRootItem()), 1u);
  UserSelects(Find("A1"));
  EXPECT_TRUE(dlg_->NewFolderButton().IsEnabled());

  host_.online = false;
  dlg_->ShowForTitle("T");
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
  UserSelects(Find("A"));
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
}

// The depth rule follows the program's selections too: the folder offered
// from the last registration and the folder just made.
TEST_F(FolderChoiceTest, NewFolderIsLimitedAfterTheProgramsSelectionsToo) {
  dlg_->ShowForTitle("T");
  UserSelects(Find("A11"));
  dlg_->OnOK();
  dlg_->ShowForTitle("U");
  ASSERT_EQ(dlg_->Tree().GetSelectedItem(), Find("A11"));
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
  EXPECT_EQ(StateImage(Find("A11")), 2u);

  UserSelects(Find("A1"));
  ASSERT_TRUE(dlg_->NewFolderButton().IsEnabled());
  NewFolderNamed("C");
  ASSERT_EQ(dlg_->Tree().GetSelectedItem(), Find("C"));  // a third-level folder
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
}

TEST_F(FolderChoiceTest, FoldersNamingThemselvesAsParentsStopAtThreeLevels) {
  host_.children[Id(111)] = {{Id(1), "A"}};  // a damaged store: a cycle
  dlg_->ShowForTitle("T");
  const HTREEITEM deepest = Find("A11");
  ASSERT_NE(deepest, 0u);
  EXPECT_EQ(dlg_->Tree().GetChildItem(deepest), Find("Dummy"));  // left unread
}

TEST_F(FolderChoiceTest, AFolderNamedLikeThePlaceholderIsAFolder) {
  host_.children[std::string(kRootFolderId)] = {{Id(3), "Dummy"}, {Id(1), "A"}, {Id(2), "B"}};
  dlg_->ShowForTitle("T");
  auto& tree = dlg_->Tree();
  // The right arrow on the root asks for its children once more.
  plat::ctl::MSG key{tree.Handle(), WM_KEYDOWN, VK_RIGHT, 0};
  dlg_->PreTranslateMessage(key);
  std::vector<std::string> top;
  for (HTREEITEM c = tree.GetChildItem(tree.GetRootItem()); c != 0; c = tree.GetNextSiblingItem(c))
    top.push_back(tree.GetItemText(c));
  EXPECT_EQ(top, (std::vector<std::string>{"Dummy", "A", "B"}));
  UserSelects(Find("Dummy"));
  dlg_->OnOK();
  EXPECT_EQ(dlg_->chosenId, Id(3));
}

TEST_F(FolderChoiceTest, NextRegistrationOffersTheChosenOrCancelledFolder) {
  dlg_->ShowForTitle("T");
  UserSelects(Find("A1"));
  dlg_->OnOK();
  EXPECT_EQ(dlg_->chosenId, Id(11));
  ASSERT_EQ(host_.ends, std::vector<int>{0});

  dlg_->ShowForTitle("U");
  EXPECT_EQ(dlg_->Tree().GetSelectedItem(), Find("A1"));
  UserSelects(Find("B"));
  dlg_->OnCancel();
  EXPECT_EQ(host_.ends.back(), -1);

  dlg_->ShowForTitle("V");
  EXPECT_EQ(dlg_->Tree().GetSelectedItem(), Find("B"));
  UserSelects(dlg_->Tree().GetRootItem());
  dlg_->OnOK();
  EXPECT_EQ(dlg_->chosenId, kRootFolderId);
}

TEST_F(FolderChoiceTest, NewFolderIsCreatedUnderTheSelectionAndSelected) {
  dlg_->ShowForTitle("T");
  UserSelects(Find("B"));
  NewFolderNamed(" New<> ");
  ASSERT_EQ(host_.added.size(), 1u);
  EXPECT_EQ(host_.added[0].first, "New");
  EXPECT_EQ(host_.added[0].second, Id(2));
  const HTREEITEM made = Find("New");
  ASSERT_NE(made, 0u);
  EXPECT_EQ(dlg_->Tree().GetParentItem(made), Find("B"));
  EXPECT_EQ(dlg_->Tree().GetSelectedItem(), made);
  EXPECT_EQ(StateImage(made), 2u);
  EXPECT_EQ(dlg_->OnAddMyFolder(false), 0);
  EXPECT_EQ(dlg_->NewFolderButton().GetWindowText(), "新規ﾌｫﾙﾀﾞ"_sj);

  // With the limit reached no name is asked for.
  host_.countOk = false;
  bool asked = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    asked = true;
    return IDCANCEL;
  });
  dlg_->OnNewFolder();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_FALSE(asked);
  EXPECT_EQ(host_.added.size(), 1u);
}

// The selections the dialog makes itself follow the depth rule too: the
// folder remembered from the last registration, and a folder just made,
// both on the third level.
TEST_F(FolderChoiceTest, TheDialogsOwnSelectionsFollowTheDepthRule) {
  dlg_->ShowForTitle("T");
  UserSelects(Find("A11"));
  dlg_->OnOK();
  dlg_->ShowForTitle("U");  // a new folder's button enabled, then A11 selected
  ASSERT_EQ(dlg_->Tree().GetSelectedItem(), Find("A11"));
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());

  UserSelects(Find("A1"));
  ASSERT_TRUE(dlg_->NewFolderButton().IsEnabled());
  plat::dlg::SetModalDialogResponder([](plat::dlg::Dialog& d) {
    dynamic_cast<CFolderNameDlg&>(d).NameEdit().SetWindowText("Deep");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    return IDOK;
  });
  dlg_->OnNewFolder();
  plat::dlg::SetModalDialogResponder({});
  ASSERT_EQ(dlg_->Tree().GetSelectedItem(), Find("Deep"));
  EXPECT_FALSE(dlg_->NewFolderButton().IsEnabled());
}

TEST(IconGrid, ColumnsCellsAndHits) {
  fav::IconGrid g{RECT{10, 50, 10 + 15 + 3 * 25, 300}, 20, 16, 7};
  EXPECT_EQ(g.Columns(), 3);
  const RECT c4 = g.CellRect(4);  // row 1, column 1
  EXPECT_EQ(c4.left, 10 + 10 + 25);
  EXPECT_EQ(c4.top, 50 + 10 + 21);
  EXPECT_EQ(c4.right - c4.left, 20);
  EXPECT_EQ(c4.bottom - c4.top, 16);
  EXPECT_EQ(g.CellAt(POINT{c4.left, c4.top}), 4);
  EXPECT_EQ(g.CellAt(POINT{c4.right, c4.top}), -1);     // the gap between two cells
  EXPECT_EQ(g.CellAt(POINT{c4.left, c4.bottom + 1}), -1);
  EXPECT_EQ(g.CellAt(POINT{20 + 50, 60 + 42}), -1);     // row 2, column 2: cell 8 does not exist
  fav::IconGrid narrow{RECT{0, 0, 30, 100}, 20, 16, 2};  // narrower than W + 20
  EXPECT_EQ(narrow.Columns(), 1);
  EXPECT_EQ(narrow.CellRect(1).top, 10 + 21);
}

}  // namespace
