/*
 * Looks the genres up through a source callback on each call and copies the requested one into a
 * cache slot of the same index, whose address the caller receives.
 */
#include "app/favorites/imports/local_genre_table.h"

int CLocalGenreTable::GenreCount() const {
  const std::vector<LocalGenre>* genres = source_ ? source_() : nullptr;
  return genres != nullptr ? static_cast<int>(genres->size()) : 0;
}

const tagSMYBOXGENRE* CLocalGenreTable::Genre(int index) const {
  const std::vector<LocalGenre>* genres = source_ ? source_() : nullptr;
  if (genres == nullptr || index < 0 || index >= static_cast<int>(genres->size())) return nullptr;
  // The cache only grows, since resizing can move the records and end earlier pointers.
  if (records_.size() < genres->size()) records_.resize(genres->size());
  // The record points at the store's own sub-genres.
  records_[static_cast<std::size_t>(index)] = (*genres)[static_cast<std::size_t>(index)].Record();
  return &records_[static_cast<std::size_t>(index)];
}
