// The favourite genres that the favourites, organiser and register windows
// read, in two independent sets: the full set (false) with every genre of
// the service and all its sub-genres, and the counted set (true) with only
// the genres and sub-genres that hold favourites, each sub-genre carrying
// its number of favourites.
//
// Each set is a list of genres and a list of sub-genres. A filler adds a
// genre and then at once all of its sub-genres, so the sub-genres of one
// genre stand together from the genre's first sub-genre position; every
// lookup of a genre's sub-genres stays within that run.
//
// Codes compare byte for byte. Threading: GUI thread only, no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/service/mybox_records.h"

// A sub-genre entry: the service's sub-genre record and the number of
// favourites filed under it (counted set; the full set carries what the
// store holds).
struct tagSSUBGENREITEM {
  tagSMYBOXSUBGENRE rec;
  std::int32_t count;
};

class CGenreList {
 public:
  CGenreList() = default;
  ~CGenreList();
  CGenreList(const CGenreList&) = delete;
  CGenreList& operator=(const CGenreList&) = delete;

  // Frees every entry of the set; the full set also loses its loaded flag.
  void Clear(bool counted);
  int GetGenreCount(bool counted) const;
  // The genre at index (its sub-genre fields are empty); null out of range.
  const tagSMYBOXGENRE* GetGenre(int index, bool counted) const;
  // The first genre with the code becomes the current genre; its sub-genre
  // count. -1 when none matches (the current genre stays).
  int FindGenre(const char* code, bool counted);
  // Sub-genre index of the current genre; null without a current genre of
  // that set or for an index outside its sub-genres.
  const tagSSUBGENREITEM* GetSubGenre(int index, bool counted) const;
  // Appends a copy of the genre (its sub-genre count and array are not
  // taken) and makes the set the target of AddSubGenre. False when memory runs out.
  bool AddGenre(const tagSMYBOXGENRE& genre, bool counted);
  // Appends the sub-genre to the target set and attaches it to the first
  // genre of that set with its genre code (kept unattached when none has).
  bool AddSubGenre(const tagSMYBOXSUBGENRE& sub, std::int32_t count = 0);
  // code: genre code and two-character sub-genre code joined (7 bytes).
  // Fills genreName (and subName when given) with at most 20 bytes of the
  // names, zero-filled, never splitting a character; see the .cpp.
  bool GetGenreNames(const char* code, char* genreName, char* subName) const;

  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }

 private:
  struct GenreItem {
    std::int32_t first = -1;  // position of the first sub-genre, -1 while none
    std::int32_t count = 0;
    tagSMYBOXGENRE rec{};
  };
  struct Set {
    std::vector<std::unique_ptr<GenreItem>> genres;
    std::vector<std::unique_ptr<tagSSUBGENREITEM>> subs;
  };
  Set& Of(bool counted) { return counted ? counted_ : full_; }
  const Set& Of(bool counted) const { return counted ? counted_ : full_; }

  bool loaded_ = false;
  const GenreItem* current_ = nullptr;
  bool currentSet_ = false;
  Set full_;
  bool target_ = false;
  Set counted_;
};

// The icon number of a genre code from the full set's first genre with that
// code; -1 for a null code or when no genre matches.
int GetGenreIconNo(const char* code, const CGenreList& genres);
