// The local contents store (the favourites kept on this computer) as the
// map view reaches it: looking a favourite up by its data number, and
// adding and updating the memos written on the map. The favourites module
// implements it over its store (CFavouritesMapContents); CNoMapContents
// finds and stores nothing, for the time before that store exists.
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
  virtual bool SearchObjectByDtno(int dataNumber, int flags) = 0;
  // The same lookup with the store's notification window cleared while it
  // runs (nothing is posted), and the found record; false when not found.
  virtual bool FindQuietly(int dataNumber, tagSMYBOXDETAIL* out) = 0;
  // Entry index of the detail result list; false when out of range.
  virtual bool GetDetailResult(int index, tagSMYBOXDETAIL* out) = 0;
  // Store a new favourite or update one (non-empty texts overwrite, -1
  // positions keep); each posts its answer to the main window.
  virtual void AddObject(const tagSMYBOXADD& record) = 0;
  virtual void UpdateObject(const tagSMYBOXUPD& record, int flag) = 0;
};

// No store yet (the user's file is not read): nothing is found, and what
// the view would store has nowhere to go.
class CNoMapContents final : public CMapContents {
 public:
  bool SearchObjectByDtno(int, int) override { return false; }
  bool FindQuietly(int, tagSMYBOXDETAIL*) override { return false; }
  bool GetDetailResult(int, tagSMYBOXDETAIL*) override { return false; }
  void AddObject(const tagSMYBOXADD&) override {}
  void UpdateObject(const tagSMYBOXUPD&, int) override {}
};
