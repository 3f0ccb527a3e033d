// A recording double of the local contents store's owner
// (CLocalContentsOwner): the user, the cache folder and the limit it
// answers with, the favourites client it hands over, and counters of what
// the store asked of it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/store/local_contents.h"

namespace linkstest {

class RecordingLocalContentsOwner : public CLocalContentsOwner {
 public:
  std::string UserId() const override { return userId; }
  std::string CacheFolder() const override { return cacheFolder; }
  int MaxMyBox() const override { return maxMyBox; }
  CMyBoxFacility* MyBox() override { return myBox; }
  void MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const override {
    *cid = "MB1";
    *sid = "S1";
    *aid = aidValue;
  }
  bool IsClosing() const override { return closing; }
  void RefreshFavourites() override { ++refreshes; }
  bool TakeDetailViewMarker() override {
    const bool was = detailMarker;
    detailMarker = false;
    return was;
  }
  bool SyncStopRequested() const override { return stop; }
  void ShowSyncProgress(std::string_view text) override {
    if (progress) progress(text);
  }
  void TellChangeRefused() override { ++refusals; }
  void TellSaveFailed(const std::string& path) override { saveFailures.push_back(path); }
  // The question about a favourite changed elsewhere: recorded, answered
  // by `overwrite` (no: the other change stays).
  bool AskOverwrite(std::string_view title) override {
    askedOverwrite.emplace_back(title);
    return overwrite;
  }
  // The question about a favourite changed here and deleted elsewhere:
  // recorded, answered by `keepDeleted`.
  bool AskKeepDeletedElsewhere(std::string_view title) override {
    askedKeep.emplace_back(title);
    return keepDeleted;
  }

  std::string userId = "taro";
  std::string cacheFolder;
  int maxMyBox = 100;
  CMyBoxFacility* myBox = nullptr;  // null: no service
  std::string aidValue = "taro";
  bool closing = false;
  bool detailMarker = false;
  std::atomic<bool> stop{false};
  int refreshes = 0;
  int refusals = 0;  // changes refused and told
  std::vector<std::string> saveFailures;  // the paths of the failed saves told
  std::vector<std::string> askedOverwrite;
  bool overwrite = false;
  std::vector<std::string> askedKeep;
  bool keepDeleted = false;
  std::function<void(std::string_view)> progress;
};

}  // namespace linkstest
