/*
 * Formats a listing for display, groups kind records into a tree of three levels and collects the
 * leaves of that tree. BuildKindTree compares each record only with the one before it, so records
 * of one kind have to stand together. Leaves returns pointers into the tree, which hold only while
 * its nodes are not added, removed or moved.
 */
#include "app/search/dodezeze_common.h"

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace dodezeze {

std::string ListingLine(std::string_view name, std::string_view phone, std::string_view address) {
  std::string line(name);
  line += "\r\n  ";
  if (!phone.empty()) {
    line += "℡"_sj;
    line += phone;
    line += "   ";
  }
  line += address;
  return line;
}

std::vector<KindNode> BuildKindTree(const std::vector<tagSTPDATA>& kinds) {
  std::vector<KindNode> tree;
  const tagSTPDATA* previous = nullptr;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const tagSTPDATA& k = kinds[i];
    // Large codes in the order A, B, A give three large nodes, the two A nodes apart.
    bool newLarge = previous == nullptr || std::string_view(previous->largeCode) != k.largeCode;
    if (newLarge) tree.push_back(KindNode{k.largeName, -1, false, false, {}});
    // previous is null only for the first record, where newLarge is already true and keeps it from
    // being read.
    if (newLarge || std::string_view(previous->middleCode) != k.middleCode)
      tree.back().children.push_back(KindNode{k.middleName, -1, false, false, {}});
    tree.back().children.back().children.push_back(KindNode{k.smallName, static_cast<int>(i), false, false, {}});
    previous = &k;
  }
  return tree;
}

std::vector<KindNode*> Leaves(std::vector<KindNode>& tree) {
  std::vector<KindNode*> leaves;
  for (const KindNode* leaf : Leaves(static_cast<const std::vector<KindNode>&>(tree)))
    leaves.push_back(const_cast<KindNode*>(leaf));
  return leaves;
}

std::vector<const KindNode*> Leaves(const std::vector<KindNode>& tree) {
  std::vector<const KindNode*> leaves;
  for (const KindNode& large : tree)
    for (const KindNode& middle : large.children)
      for (const KindNode& leaf : middle.children) leaves.push_back(&leaf);
  return leaves;
}

}  // namespace dodezeze
