#include "app/search/address_tree.h"

#include <cstdlib>
#include <cstring>

#include "app/service/search_facility.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

using plat::ctl::TreeView;

struct Prefecture {
  const char* name;
  const char* code;
};
struct Region {
  const char* name;
  std::vector<Prefecture> prefectures;
};

const std::vector<Region>& Regions() {
  static const std::vector<Region> regions = {
      {"北海道・東北地方"_sj,
       {{"北海道"_sj, "01"}, {"青森県"_sj, "02"}, {"岩手県"_sj, "03"}, {"宮城県"_sj, "04"}, {"秋田県"_sj, "05"},
        {"山形県"_sj, "06"}, {"福島県"_sj, "07"}}},
      {"関東地方"_sj,
       {{"東京都"_sj, "13"}, {"神奈川県"_sj, "14"}, {"埼玉県"_sj, "11"}, {"千葉県"_sj, "12"}, {"群馬県"_sj, "10"},
        {"栃木県"_sj, "09"}, {"茨城県"_sj, "08"}}},
      {"北陸地方"_sj, {{"新潟県"_sj, "15"}, {"富山県"_sj, "16"}, {"石川県"_sj, "17"}, {"福井県"_sj, "18"}}},
      {"中部地方"_sj,
       {{"愛知県"_sj, "23"}, {"山梨県"_sj, "19"}, {"静岡県"_sj, "22"}, {"長野県"_sj, "20"}, {"岐阜県"_sj, "21"}}},
      {"関西地方"_sj,
       {{"大阪府"_sj, "27"}, {"京都府"_sj, "26"}, {"兵庫県"_sj, "28"}, {"滋賀県"_sj, "25"}, {"奈良県"_sj, "29"},
        {"和歌山県"_sj, "30"}, {"三重県"_sj, "24"}}},
      {"中国地方"_sj,
       {{"広島県"_sj, "34"}, {"岡山県"_sj, "33"}, {"山口県"_sj, "35"}, {"鳥取県"_sj, "31"}, {"島根県"_sj, "32"}}},
      {"四国地方"_sj, {{"香川県"_sj, "37"}, {"徳島県"_sj, "36"}, {"愛媛県"_sj, "38"}, {"高知県"_sj, "39"}}},
      {"九州地方"_sj,
       {{"福岡県"_sj, "40"}, {"佐賀県"_sj, "41"}, {"長崎県"_sj, "42"}, {"熊本県"_sj, "43"}, {"大分県"_sj, "44"},
        {"宮崎県"_sj, "45"}, {"鹿児島県"_sj, "46"}, {"沖縄県"_sj, "47"}}},
  };
  return regions;
}

int Depth(const TreeView* tree, HTREEITEM item) {
  int depth = 0;
  for (; item != 0; item = tree->GetParentItem(item)) ++depth;
  return depth;
}

}  // namespace

const char* CAddressTree::PrefectureName(int code) {
  for (const Region& region : Regions())
    for (const Prefecture& pref : region.prefectures)
      if (std::atoi(pref.code) == code) return pref.name;
  return nullptr;
}

// The bound tree may be gone already: only the nodes are freed.
CAddressTree::~CAddressTree() = default;

tagSADDRESSNODE* CAddressTree::AddNode(const tagSADDRESSNODE& node) {
  nodes_.push_back(std::make_unique<tagSADDRESSNODE>(node));
  return nodes_.back().get();
}

tagSADDRESSNODE* CAddressTree::NodeOf(const TreeView* tree, HTREEITEM item) {
  if (tree == nullptr || item == 0 || !tree->ItemExists(item)) return nullptr;
  return reinterpret_cast<tagSADDRESSNODE*>(tree->GetItemData(item));
}

bool CAddressTree::IsPlaceholder(const TreeView* tree, HTREEITEM item) {
  return item != 0 && NodeOf(tree, item) == nullptr && tree->GetItemText(item) == kAddressPlaceholder;
}

HTREEITEM CAddressTree::InsertNodeItem(TreeView* tree, std::string_view text, tagSADDRESSNODE* node,
                                       HTREEITEM parent) {
  return tree->InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0,
                          reinterpret_cast<LPARAM>(node), parent == 0 ? TVI_ROOT : parent,
                          TVI_LAST);
}

void CAddressTree::ResetItem(TreeView* tree, HTREEITEM item) {
  if (tree == nullptr || item == 0 || !tree->ItemExists(item)) return;
  while (const HTREEITEM child = tree->GetChildItem(item)) tree->DeleteItem(child);
  InsertNodeItem(tree, kAddressPlaceholder, nullptr, item);
  tree->Expand(item, TVE_COLLAPSE);
}

int CAddressTree::InitTree(TreeView* tree, int fill, int) {
  tree_ = tree;
  if (fill == 0 || tree == nullptr) return 1;
  for (const Region& region : Regions()) {
    tagSADDRESSNODE node{};
    const HTREEITEM regionItem = InsertNodeItem(tree, region.name, AddNode(node), 0);
    for (const Prefecture& pref : region.prefectures) {
      tagSADDRESSNODE p{};
      p.level = 1;
      plat::text::CopyToField(p.prefCode, sizeof p.prefCode, pref.code);
      const HTREEITEM item = InsertNodeItem(tree, pref.name, AddNode(p), regionItem);
      InsertNodeItem(tree, kAddressPlaceholder, nullptr, item);
    }
  }
  return 1;
}

void CAddressTree::Clear() {
  if (tree_ != nullptr && tree_->Handle() != 0) tree_->DeleteAllItems();
  nodes_.clear();
  remembered_ = 0;
}

int CAddressTree::Expand(TreeView* tree, int, HTREEITEM item) {
  const tagSADDRESSNODE* node = NodeOf(tree, item);
  if (node == nullptr) return 0;
  tree->SelectItem(item);
  const HTREEITEM first = tree->GetChildItem(item);
  if (first == 0) return 0;
  if (!IsPlaceholder(tree, first)) return 1;
  tree->DeleteItem(first);
  if (expandTarget_ != nullptr) *expandTarget_ = *node;
  if (client_ != nullptr) client_->SearchUnderAddr(node->level, *node, item);
  if (requestStarted_) requestStarted_();
  return 1;
}

HTREEITEM CAddressTree::Remembered(const TreeView* tree) const {
  return remembered_ != 0 && tree->ItemExists(remembered_) ? remembered_ : 0;
}

void CAddressTree::CollapseOthers(TreeView* tree) {
  if (tree == nullptr) return;
  const HTREEITEM cur = tree->GetSelectedItem();
  const HTREEITEM prev = Remembered(tree);
  const tagSADDRESSNODE* curNode = NodeOf(tree, cur);
  const tagSADDRESSNODE* prevNode = NodeOf(tree, prev);
  if (prev != 0 && cur != 0 && cur != prev && curNode != nullptr && prevNode != nullptr) {
    const int c = curNode->level;
    const int p = prevNode->level;
    // The ancestor of prev (or prev) whose node has the level.
    auto ancestorAt = [&](int level) {
      for (HTREEITEM it = prev; it != 0; it = tree->GetParentItem(it)) {
        const tagSADDRESSNODE* n = NodeOf(tree, it);
        if (n != nullptr && n->level == level) return it;
      }
      return HTREEITEM{0};
    };
    if (c == p && c > 0) {
      ResetItem(tree, prev);
    } else if (c == 0 && p == 0) {
      for (HTREEITEM child = tree->GetChildItem(prev); child != 0; child = tree->GetNextSiblingItem(child))
        ResetItem(tree, child);
      tree->Expand(prev, TVE_COLLAPSE);
    } else if (c < p) {
      bool isAncestor = false;
      for (HTREEITEM it = tree->GetParentItem(prev); it != 0 && !isAncestor; it = tree->GetParentItem(it))
        isAncestor = it == cur;
      if (!isAncestor) {
        if (c > 0) {
          ResetItem(tree, ancestorAt(c));
        } else if (const HTREEITEM pref = ancestorAt(1); pref != 0) {
          ResetItem(tree, pref);
          tree->Expand(tree->GetParentItem(pref), TVE_COLLAPSE);
        }
      }
    }
  }
  remembered_ = cur;
}

void CAddressTree::CollapseOthersByDepth(TreeView* tree) {
  if (tree == nullptr) return;
  const HTREEITEM cur = tree->GetSelectedItem();
  const HTREEITEM prev = Remembered(tree);
  if (prev != 0 && cur != 0 && cur != prev) {
    const int dc = Depth(tree, cur);
    const int dp = Depth(tree, prev);
    if (dp >= dc) {
      bool isAncestor = false;
      HTREEITEM atDepth = prev;
      for (int d = dp; atDepth != 0 && d > dc; --d) atDepth = tree->GetParentItem(atDepth);
      for (HTREEITEM it = tree->GetParentItem(prev); it != 0 && !isAncestor; it = tree->GetParentItem(it))
        isAncestor = it == cur;
      if (!isAncestor) ResetItem(tree, atDepth);
    }
  }
  remembered_ = cur;
}
