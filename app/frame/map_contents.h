// The local contents store (the favourites kept on this computer) as the
// map view reaches it: looking a favourite up by its data number, and
// adding and updating the memos written on the map. The favourites module
// implements it over its store (CFavouritesMapContents); the defaults below
// find and store nothing, for a view that runs without that module.
//
// GUI thread only.
#pragma once

#include "app/service/mybox_records.h"

class CMapContents {
 public:
  virtual ~CMapContents() = default;

  // Answer flags the view adds to its requester number 2: its edit flag
  // (0x100) and its URL flag (0x1000).
  static constexpr int kEditFlag = 0x100;
  static constexpr int kUrlFlag = 0x1000;

  // Puts the favourite into the store's detail result list and posts
  // VornNetForPC_SearchMyBox (3000000, 2 | flags) to the main window; false
  // when nothing will be posted.
  virtual bool SearchObjectByDtno(int /*dataNumber*/, int /*flags*/) { return false; }
  // The same lookup with the store's notification window cleared while it
  // runs (nothing is posted), and the found record; false when not found.
  virtual bool FindQuietly(int /*dataNumber*/, tagSMYBOXDETAIL* /*out*/) { return false; }
  // Entry index of the detail result list; false when out of range.
  virtual bool GetDetailResult(int /*index*/, tagSMYBOXDETAIL* /*out*/) { return false; }
  // Store a new favourite or update one (non-empty texts overwrite, -1
  // positions keep); each posts its answer to the main window.
  virtual void AddObject(const tagSMYBOXADD& /*record*/) {}
  virtual void UpdateObject(const tagSMYBOXUPD& /*record*/, int /*flag*/) {}
};
