/*
 * Keeps a two-level genre tree as one flat list, each heading directly before its children, with
 * links held as indexes.
 */
#include "app/search/genre_tree.h"

#include <cstring>

void CGenreTree::Add(const std::vector<tagSPOIGENRE>& records, bool expand) {
  int heading = -1;
  const char* previous = nullptr;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const tagSPOIGENRE& r = records[i];
    // Only neighbouring records are compared, so codes A, A, B give heading 0, children 1 and 2,
    // heading 3 and child 4, while A, B, A would give two A headings.
    if (previous == nullptr || std::strcmp(previous, r.largeGenreCode) != 0) {
      heading = static_cast<int>(items_.size());
      items_.push_back(GenreTreeItem{r.largeGenreName, true, -1, -1, false, expand});
    }
    previous = r.largeGenreCode;
    items_.push_back(GenreTreeItem{r.genreName, false, static_cast<int>(i), heading, false, false});
  }
}

void CGenreTree::UncheckAll() {
  for (GenreTreeItem& item : items_) item.checked = false;
}

void CGenreTree::CollapseAll() {
  for (GenreTreeItem& item : items_) item.expanded = false;
}

int CGenreTree::ChildCount() const {
  int n = 0;
  for (const GenreTreeItem& item : items_) n += item.heading ? 0 : 1;
  return n;
}

int CGenreTree::FindChild(const std::vector<tagSPOIGENRE>& records, std::string_view genre,
                          std::string_view sub) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const GenreTreeItem& item = items_[i];
    // The index counts within the list given to Add, so the same list must be passed here; one
    // past its end is skipped.
    if (item.heading || item.record < 0 || static_cast<std::size_t>(item.record) >= records.size()) continue;
    const tagSPOIGENRE& r = records[static_cast<std::size_t>(item.record)];
    if (genre == r.largeGenreCode && sub == r.genreCode) return static_cast<int>(i);
  }
  return -1;
}
