// Draws a business-kind tree model of the phone-directory pages into a
// check tree: the items are made again when the model's shape changed;
// the leaves' check states and the branches' open states follow the model.
// GUI thread only.
#pragma once

#include <vector>

#include "app/search/dodezeze_common.h"
#include "app/search/page_controls.h"

namespace searchpage {

class KindTreeShow {
 public:
  void Show(CCheckTree& tree, const std::vector<dodezeze::KindNode>& model);
  // The leaf (in tree order) of a tree item; -1 for a branch or an unknown item.
  int LeafOf(HTREEITEM item) const;
  HTREEITEM HandleOfLeaf(int leaf) const;

 private:
  struct Shown {
    HTREEITEM handle = 0;
    int leaf = -1;  // -1 for a branch
    bool expanded = false;
  };
  void Insert(CCheckTree& tree, const std::vector<dodezeze::KindNode>& nodes, HTREEITEM parent, int* leaf);
  std::vector<Shown> shown_;
  std::vector<dodezeze::KindNode> shape_;  // the model as last drawn
};

}  // namespace searchpage
