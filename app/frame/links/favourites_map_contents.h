// The local contents store as the map view reaches it (CMapContents): a
// favourite looked up by its data number, with the view's answer flags, or
// quietly; and the memos written on the map stored. GUI thread only.
#pragma once

#include "app/favorites/store/local_contents.h"
#include "app/frame/map_contents.h"

class CFavouritesMapContents final : public CMapContents {
 public:
  explicit CFavouritesMapContents(CLocalContents& store) : store_(store) {}

  bool SearchObjectByDtno(int dataNumber, int flags) override;
  bool FindQuietly(int dataNumber, tagSMYBOXDETAIL* out) override;
  bool GetDetailResult(int index, tagSMYBOXDETAIL* out) override { return store_.GetDetailResult(index, out) == 1; }
  void AddObject(const tagSMYBOXADD& record) override { store_.AddObject(record); }
  void UpdateObject(const tagSMYBOXUPD& record, int flag) override { store_.UpdateObject(record, flag); }

 private:
  // Runs the store's lookup with its notification window cleared.
  void SearchSilently(int dataNumber);

  CLocalContents& store_;
};
