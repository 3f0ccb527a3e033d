// The address tree model: the fixed regions and prefectures, placeholders,
// expansion requests and the one-branch rules.
#include "app/search/address_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/controls/tree_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

using namespace plat::literals;


namespace {

// Drives CAddressTree against a real tree control in a popup window, with no server behind it. The
// model fills the control with regions and prefectures; expanding a prefecture then copies its
// node into an expand target and signals a request, which the fixture only counts. The helpers
// play the part of the answer by inserting child items, after which the collapse rules compare the
// selected item with the one remembered from the previous call. Those rules therefore depend on
// call order: select or expand first, then collapse.
class AddressTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<plat::Application>();
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 300, 400}, WS_POPUP | WS_VISIBLE));
    tree_ = std::make_unique<plat::ctl::TreeView>();
    ASSERT_TRUE(tree_->Create(WS_VISIBLE, RECT{0, 0, 300, 400}, parent_.Handle(), 1027));
    model_.SetExpandTarget(&expanding_);
    model_.SetRequestStarted([this] { ++requests_; });
    model_.InitTree(tree_.get(), 1, 0);
  }
  void TearDown() override {
    // The model is cleared while the control still exists, because Clear also removes the items
    // from it; the child control then goes before its parent window.
    model_.Clear();
    tree_.reset();
    parent_.Destroy();
    app_.reset();
  }
  // Depth-first search in display order that returns the first item with exactly this text, or 0
  // if there is none.
  HTREEITEM Find(std::string_view text, HTREEITEM under = TVI_ROOT) {
    for (HTREEITEM it = tree_->GetChildItem(under); it != 0; it = tree_->GetNextSiblingItem(it)) {
      if (tree_->GetItemText(it) == text) return it;
      if (const HTREEITEM found = Find(text, it)) return found;
    }
    return 0;
  }
  // Opens an item as the user does: expansion request, children added as
  // an answer would add them, then the one-branch rule.
  HTREEITEM AddChild(HTREEITEM parent, const std::string& text, int level) {
    // Copying the parent's node lets the child inherit its codes, so only the level has to be
    // changed.
    tagSADDRESSNODE node = *CAddressTree::NodeOf(tree_.get(), parent);
    node.level = level;
    const HTREEITEM item = CAddressTree::InsertNodeItem(tree_.get(), text, model_.AddNode(node), parent);
    // The placeholder carries a null node and gives the new item a child, so the model accepts a
    // later Expand on it.
    CAddressTree::InsertNodeItem(tree_.get(), kAddressPlaceholder, nullptr, item);
    return item;
  }
  void Open(HTREEITEM item, std::initializer_list<std::string> children = {}, int childLevel = 2) {
    ASSERT_EQ(1, model_.Expand(tree_.get(), 0, item));
    // Expand has removed the placeholder, so the children go in before the control is told to open
    // the item.
    for (const std::string& c : children) AddChild(item, c, childLevel);
    tree_->Expand(item, TVE_EXPAND);
    model_.CollapseOthers(tree_.get());
  }
  // Reset means collapsed with a single child, the placeholder, so the next expansion asks for the
  // children again.
  bool IsReset(HTREEITEM item) {
    const HTREEITEM first = tree_->GetChildItem(item);
    return first != 0 && tree_->GetNextSiblingItem(first) == 0 && CAddressTree::IsPlaceholder(tree_.get(), first) &&
           (tree_->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0;
  }

  std::unique_ptr<plat::Application> app_;
  plat::Window parent_;
  std::unique_ptr<plat::ctl::TreeView> tree_;
  CAddressTree model_;
  // Filled through the pointer given to SetExpandTarget; opening 東京都 leaves level 1 and prefCode
  // "13" here.
  tagSADDRESSNODE expanding_{};
  int requests_ = 0;
};

TEST_F(AddressTreeTest, FilledTreeHasRegionsAndPrefecturesWithPlaceholders) {
  int roots = 0, prefectures = 0;
  for (HTREEITEM r = tree_->GetChildItem(TVI_ROOT); r != 0; r = tree_->GetNextSiblingItem(r), ++roots) {
    EXPECT_EQ(0, CAddressTree::NodeOf(tree_.get(), r)->level);
    for (HTREEITEM p = tree_->GetChildItem(r); p != 0; p = tree_->GetNextSiblingItem(p), ++prefectures) {
      EXPECT_EQ(1, CAddressTree::NodeOf(tree_.get(), p)->level);
      EXPECT_TRUE(IsReset(p));
    }
  }
  EXPECT_EQ(8, roots);
  EXPECT_EQ(47, prefectures);
  // 8 regions plus 47 prefectures make 55; the placeholders are tree items but add no nodes.
  EXPECT_EQ(55, model_.NodeCount());
  EXPECT_EQ("関東地方"_sjv, tree_->GetItemText(tree_->GetParentItem(Find("東京都"_sj))));
  EXPECT_STREQ("47", CAddressTree::NodeOf(tree_.get(), Find("沖縄県"_sj))->prefCode);
  model_.Clear();
  EXPECT_EQ(0, tree_->GetCount());
  EXPECT_EQ(0, model_.NodeCount());
}

TEST_F(AddressTreeTest, ExpandingAsksOnceForTheChildren) {
  const HTREEITEM tokyo = Find("東京都"_sj);
  EXPECT_EQ(1, model_.Expand(tree_.get(), 0, tokyo));
  EXPECT_EQ(1, requests_);
  EXPECT_EQ(1, expanding_.level);
  EXPECT_STREQ("13", expanding_.prefCode);
  EXPECT_EQ(tokyo, tree_->GetSelectedItem());
  EXPECT_EQ(0, tree_->GetChildItem(tokyo));  // the placeholder is gone
  EXPECT_EQ(0, model_.Expand(tree_.get(), 0, tokyo));  // no child yet: refused
  AddChild(tokyo, "千代田区"_sj, 2);
  // With a real child present the expansion is allowed but starts no second request, so the
  // counter stays at 1.
  EXPECT_EQ(1, model_.Expand(tree_.get(), 0, tokyo));
  EXPECT_EQ(1, requests_);
  EXPECT_EQ(0, model_.Expand(tree_.get(), 0, 0));
  EXPECT_EQ(0, model_.Expand(tree_.get(), 0, 987654));
}

TEST_F(AddressTreeTest, OneBranchRuleByLevel) {
  const HTREEITEM hokkaido = Find("北海道"_sj);
  Open(hokkaido, {"札幌市"_sj});
  Open(Find("青森県"_sj), {"青森市"_sj});
  EXPECT_TRUE(IsReset(hokkaido));  // same level: the previous prefecture reset

  // A city of the previous prefecture is deeper: nothing changes.
  const HTREEITEM aomori = Find("青森県"_sj);
  Open(Find("青森市"_sj), {"大字A"_sj}, 3);
  EXPECT_FALSE(IsReset(aomori));

  // A region while a city of 青森県 was the last: 青森県 reset, its region collapsed.
  const HTREEITEM tohoku = tree_->GetParentItem(aomori);
  // 東北's region is opened by hand so that its collapse can be seen below.
  tree_->Expand(tohoku, TVE_EXPAND);
  // The remembered item is 青森市 at level 2 and the new selection is a region at level 0, so the
  // rule climbs from the city to its prefecture and region.
  tree_->SelectItem(Find("関東地方"_sj));
  model_.CollapseOthers(tree_.get());
  EXPECT_TRUE(IsReset(aomori));
  EXPECT_EQ(0u, tree_->GetItemState(tohoku, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(AddressTreeTest, OneBranchRuleByDepthAndForgottenItems) {
  // Parent 0 inserts at the root, so A and B have the same depth and A1 lies one below them.
  const HTREEITEM a = CAddressTree::InsertNodeItem(tree_.get(), "A", model_.AddNode(tagSADDRESSNODE{2}), 0);
  const HTREEITEM b = CAddressTree::InsertNodeItem(tree_.get(), "B", model_.AddNode(tagSADDRESSNODE{2}), 0);
  const HTREEITEM a1 = CAddressTree::InsertNodeItem(tree_.get(), "A1", model_.AddNode(tagSADDRESSNODE{3}), a);
  tree_->SelectItem(a1);
  model_.CollapseOthersByDepth(tree_.get());
  tree_->SelectItem(b);
  model_.CollapseOthersByDepth(tree_.get());  // A1 deeper than B: A (depth of B) reset
  EXPECT_TRUE(IsReset(a));
  EXPECT_FALSE(tree_->ItemExists(a1));
  // The remembered item was deleted: no rule applies to it.
  tree_->SelectItem(a);
  model_.CollapseOthersByDepth(tree_.get());
  // The model still remembers A's handle here, so the next call must notice that the item is gone
  // and simply take B as the new remembered item.
  tree_->DeleteItem(a);
  tree_->SelectItem(b);
  model_.CollapseOthersByDepth(tree_.get());
  EXPECT_EQ(b, model_.RememberedItem());
}

}  // namespace
