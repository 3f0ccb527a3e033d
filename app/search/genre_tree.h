// The genre tree of the facility and nearby pages as the pages see it: a
// root heading per run of records with the same genre code (its name as
// text) and a child per record (the sub-genre name) with a check box.
// Children carry the index of their record in the list the tree was built
// from. The page's window draws it.
#pragma once

#include <string>
#include <vector>

#include "app/service/search_records.h"

struct GenreTreeItem {
  std::string text;
  bool heading = false;
  int record = -1;    // index of the record (children), -1 for headings
  int parent = -1;    // index of the heading item (children)
  bool checked = false;
  bool expanded = false;
};

class CGenreTree {
 public:
  // Appends headings and children for the records (existing items stay).
  void Add(const std::vector<tagSPOIGENRE>& records, bool expand);
  void Clear() { items_.clear(); }
  void UncheckAll();
  void CollapseAll();
  bool Empty() const { return items_.empty(); }
  int ChildCount() const;
  // The first child whose record holds both codes; -1 when none.
  int FindChild(const std::vector<tagSPOIGENRE>& records, std::string_view genre, std::string_view sub) const;

  std::vector<GenreTreeItem>& Items() { return items_; }
  const std::vector<GenreTreeItem>& Items() const { return items_; }

 private:
  std::vector<GenreTreeItem> items_;
};
