// The saved routes: a searched route kept under a name as a favourite of
// genre "A1100" in the local contents store (its name, its route parameter
// text and the name of its file) and a copy of the route result file in the
// saved-route folder "RouteResult/SaveData" under the cache folder.
// CSavedRouteList keeps the folder and a list of the saved routes rebuilt
// from the store; it saves, finds, renames and deletes them.
//
// The file name comes back from the store, whose favourites the server can
// change: only a bare name of the saved-file form ("Route" digits ".dat")
// is ever opened or deleted; any other name counts as "no file", so the
// route is searched again.
//
// Ownership: one object for the program's run; the store outlives it.
// Pointers to list records stay valid until the next LoadList. GUI thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/route_request_cond.h"

class CLocalContents;
struct tagSMYBOXDETAIL;

// The width of a favourite's title: a route name is cut to it, never in the
// middle of a double-byte character.
inline constexpr std::size_t kRouteNameBytes = 200;
std::string CutRouteName(std::string_view name);

// "Route" followed by at least three digits and ".dat", nothing else.
bool IsSavedRouteFileName(std::string_view name);

// The store's update date "%d-%02d-%02d-%02d-%02d-%02d" as the list shows
// it, "%04d/%02d/%02d %02d:%02d:%02d"; a text that does not read shows as is.
std::string SavedRouteDateText(std::string_view stored);

// The name dialog's reading of its edit: "<" and ">" removed, white space
// trimmed at both ends, cut to the title width.
std::string CleanRouteName(std::string_view text);

// The proposed export file name of a route: the characters a file name
// cannot hold in their full-width forms.
std::string RouteExportFileName(std::string_view name);

struct tagSSAVEDROUTE {
  std::string name;     // the favourite's title
  std::string file;     // bare file name; empty when the route has no file
  std::string updated;  // the favourite's update date as the store keeps it
  std::int32_t dtno = 0;
  tagSROUTECOND cond{};  // kind 1 car, 2 pedestrian
};

class CSavedRouteList;

// The name dialog's OK: the name it accepts into *accepted, or why not.
enum class RouteNameVerdict { Accepted, Empty, Unchanged, Used };
RouteNameVerdict CheckRouteName(std::string_view text, bool rename, std::string_view original,
                                const CSavedRouteList& list, std::string* accepted);

class CSavedRouteList {
 public:
  virtual ~CSavedRouteList();

  void SetStore(CLocalContents* store) { store_ = store; }
  // The folder below the cache folder.
  void SetCacheFolder(std::string_view cacheFolder);
  // The saved-route folder itself, as the cache settings give it.
  void SetFolder(std::string_view folder) { folder_ = folder; }
  const std::string& Folder() const { return folder_; }

  // Rebuilds the list from the store: car routes, then pedestrian routes.
  bool LoadList();
  const std::vector<tagSSAVEDROUTE>& Routes() const { return routes_; }
  int Count() const { return static_cast<int>(routes_.size()); }

  // The first "Route%03d.dat" that does not exist in the folder.
  std::string MakeNewFileName() const;
  // "ルート%d" with the first number no saved route is named.
  std::string MakeDefaultName();
  bool IsNameUsed(const char* name) const;

  // Saves a route under the name (cut to the title width) with its
  // conditions (kind 1 car, 2 pedestrian): the result file, when it can be
  // copied, becomes the route's file. False for a missing argument or when
  // the store refuses.
  bool SaveRoute(const char* name, const tagSROUTECOND* cond, int kind, const std::string& resultFile);

  // The list record with the route's favourite number and conditions.
  const tagSSAVEDROUTE* Find(const tagSSAVEDROUTE& route) const;
  // The path of the route's file when it is a saved-route file name and
  // the file exists; empty otherwise.
  std::string FilePath(const tagSSAVEDROUTE& route) const;

  // Writes the record's name and file name back to its favourite; mode 1
  // finds the list record by favourite number, mode 0 by address.
  bool UpdateRoute(const tagSSAVEDROUTE& route, int mode);

  // Deletes the routes (their files and favourites); *shownDeleted tells
  // whether one of them had the conditions of the route on display. Only
  // the chosen routes' files go: the folder is shared by the accounts of
  // this computer, and a file this list does not name may be another
  // account's route (or named by a favourites file kept aside).
  bool DeleteRoutes(const std::vector<const tagSSAVEDROUTE*>& routes, const tagSROUTECOND& shown,
                    bool* shownDeleted);

 private:
  bool ReadFavourite(std::int32_t dtno, tagSMYBOXDETAIL* out) const;

  CLocalContents* store_ = nullptr;
  std::string folder_;
  std::vector<tagSSAVEDROUTE> routes_;
};
