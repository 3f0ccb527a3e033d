/*
 * Keeps a check tree in step with a node model: a change of texts, data or nesting rebuilds all
 * items, otherwise only check images and branch states that differ are touched. Items are recorded
 * in pre-order, the order in which the model is flattened again, so both lists pair up by index.
 */
#include "app/search/kind_tree_show.h"

using dodezeze::KindNode;

namespace searchpage {

namespace {

bool SameShape(const std::vector<KindNode>& a, const std::vector<KindNode>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].data != b[i].data || !SameShape(a[i].children, b[i].children)) return false;
  return true;
}

// The nodes in pre-order.
void Flatten(const std::vector<KindNode>& nodes, std::vector<const KindNode*>* out) {
  for (const KindNode& node : nodes) {
    out->push_back(&node);
    Flatten(node.children, out);
  }
}

}  // namespace

// Leaves are numbered across the whole tree: a branch with two leaves followed by a lone leaf
// gives -1, 0, 1, 2.
void KindTreeShow::Insert(CCheckTree& tree, const std::vector<KindNode>& nodes, HTREEITEM parent, int* leaf) {
  for (const KindNode& node : nodes) {
    // An index, because the recursion grows shown_ and could invalidate a reference.
    const std::size_t at = shown_.size();
    shown_.push_back({tree.InsertItem(node.text, parent), node.children.empty() ? (*leaf)++ : -1, false});
    Insert(tree, node.children, shown_[at].handle, leaf);
  }
}

void KindTreeShow::Show(CCheckTree& tree, const std::vector<KindNode>& model) {
  if (tree.Handle() == 0) return;
  // The count also catches a tree emptied elsewhere, whose recorded handles would be stale.
  if (!SameShape(model, shape_) || tree.GetCount() != static_cast<int>(shown_.size())) {
    tree.DeleteAllItems();
    shown_.clear();
    int leaf = 0;
    Insert(tree, model, TVI_ROOT, &leaf);
  }
  shape_ = model;
  std::vector<const KindNode*> nodes;
  Flatten(model, &nodes);
  for (std::size_t i = 0; i < nodes.size() && i < shown_.size(); ++i) {
    Shown& s = shown_[i];
    if (s.leaf >= 0) {
      const UINT image = nodes[i]->checked ? kCheckedImage : kUncheckedImage;
      if (tree.GetItemState(s.handle, TVIS_STATEIMAGEMASK) != (image << 12))
        tree.SetItemState(s.handle, image << 12, TVIS_STATEIMAGEMASK);
    } else if (s.expanded != nodes[i]->expanded) {
      // Only a change of the model opens or closes a branch; the user's own
      // opening stays as it is.
      tree.Expand(s.handle, nodes[i]->expanded ? TVE_EXPAND : TVE_COLLAPSE);
      s.expanded = nodes[i]->expanded;
    }
  }
}

int KindTreeShow::LeafOf(HTREEITEM item) const {
  for (const Shown& s : shown_)
    if (s.handle == item) return s.leaf;
  return -1;
}

// Branches store -1, so without the leaf >= 0 test asking for -1 would return a branch.
HTREEITEM KindTreeShow::HandleOfLeaf(int leaf) const {
  for (const Shown& s : shown_)
    if (s.leaf == leaf && leaf >= 0) return s.handle;
  return 0;
}

}  // namespace searchpage
