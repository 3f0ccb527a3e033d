// The model behind an address tree: the eight regions of Japan with their
// 47 prefectures, one address node per tree item (owned here), and lower
// levels loaded when a branch opens. An item that may have children but
// was not loaded carries one placeholder child "Dummy" (no node); opening
// it removes the placeholder and asks the search client for the children.
// Only one branch stays open at a time (CollapseOthers, by address level;
// CollapseOthersByDepth, by tree depth).
//
// Items are the tree's ids, never reused; a remembered item that was
// deleted meanwhile counts as none. The nodes of deleted items stay until
// Clear.
//
// Ownership: the address search page owns the model; the tree and the
// search client are the page's and outlive their binding. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/service/search_records.h"
#include "platform/controls/tree_view.h"

class CSearchFacility;

inline constexpr char kAddressPlaceholder[] = "Dummy";

class CAddressTree {
 public:
  CAddressTree() = default;
  // Frees the nodes; the bound tree is not touched (its window may be gone).
  ~CAddressTree();
  CAddressTree(const CAddressTree&) = delete;
  CAddressTree& operator=(const CAddressTree&) = delete;

  // The client asked for children, the node that receives a copy of the
  // expanded item's node, and what runs after a request started.
  void SetSearchFacility(CSearchFacility* client) { client_ = client; }
  void SetExpandTarget(tagSADDRESSNODE* target) { expandTarget_ = target; }
  void SetRequestStarted(std::function<void()> started) { requestStarted_ = std::move(started); }

  // Binds the tree; with fill the regions and prefectures are inserted. 1.
  int InitTree(plat::ctl::TreeView* tree, int fill, int checkBoxes);
  // Deletes every item of the bound tree and frees every node.
  void Clear();
  // TVN_ITEMEXPANDING: 1 allows the expansion (a request may have started), 0 refuses it.
  int Expand(plat::ctl::TreeView* tree, int clickFlag, HTREEITEM item);
  void CollapseOthers(plat::ctl::TreeView* tree);
  void CollapseOthersByDepth(plat::ctl::TreeView* tree);

  // A new node owned by the model (a copy of node).
  tagSADDRESSNODE* AddNode(const tagSADDRESSNODE& node);
  // The node of an item; null for placeholders and unknown items.
  // The name of prefecture code 1-47; null for another code.
  static const char* PrefectureName(int code);
  static tagSADDRESSNODE* NodeOf(const plat::ctl::TreeView* tree, HTREEITEM item);
  static bool IsPlaceholder(const plat::ctl::TreeView* tree, HTREEITEM item);
  // Deletes the children of item, inserts the placeholder and collapses it.
  static void ResetItem(plat::ctl::TreeView* tree, HTREEITEM item);
  // Inserts an item with text and node (may be null) as the last child of parent.
  static HTREEITEM InsertNodeItem(plat::ctl::TreeView* tree, std::string_view text, tagSADDRESSNODE* node,
                                  HTREEITEM parent);

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  HTREEITEM RememberedItem() const { return remembered_; }

 private:
  HTREEITEM Remembered(const plat::ctl::TreeView* tree) const;

  std::vector<std::unique_ptr<tagSADDRESSNODE>> nodes_;
  plat::ctl::TreeView* tree_ = nullptr;
  HTREEITEM remembered_ = 0;
  CSearchFacility* client_ = nullptr;
  tagSADDRESSNODE* expandTarget_ = nullptr;
  std::function<void()> requestStarted_;
};
