// What the phone-directory pages share: the list line of a listing and the
// business-kind tree built from kind records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/service/search_records.h"

namespace dodezeze {

// "<name>\r\n  ℡<phone>   <address>", or "<name>\r\n  <address>" without a phone.
std::string ListingLine(std::string_view name, std::string_view phone, std::string_view address);

// One node of a business-kind tree: a large kind, a middle kind below it,
// or a small kind (a leaf) below that. A leaf's data is the record's index.
struct KindNode {
  std::string text;
  int data = -1;  // leaves only
  bool expanded = false;
  bool checked = false;  // leaves only
  std::vector<KindNode> children;
};

// Builds the tree from records in list order: a record opens a new large
// node when its large code differs from the previous record's, a new middle
// node when its middle code differs or a large node was opened; every
// record adds a leaf (its small name, data = its index).
std::vector<KindNode> BuildKindTree(const std::vector<tagSTPDATA>& kinds);

// Every leaf, in tree order.
std::vector<KindNode*> Leaves(std::vector<KindNode>& tree);
std::vector<const KindNode*> Leaves(const std::vector<KindNode>& tree);

}  // namespace dodezeze
