// The import manager's genre table over the favourite genres of the local
// contents store: the store's genre records with their sub-genres, read
// from the store at each look-up, so a sync that renews the genres is seen
// at once. Before the store exists the table is empty.
//
// A record handed out stays valid until the next call for the same index
// or until the store's genres change. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "app/favorites/imports/import_manager.h"
#include "app/favorites/store/local_contents.h"

class CLocalGenreTable final : public CImportGenreTable {
 public:
  // The store's genres, or null while there is no store.
  using Source = std::function<const std::vector<LocalGenre>*()>;
  explicit CLocalGenreTable(Source source) : source_(std::move(source)) {}

  int GenreCount() const override;
  const tagSMYBOXGENRE* Genre(int index) const override;

 private:
  Source source_;
  mutable std::vector<tagSMYBOXGENRE> records_;
};
