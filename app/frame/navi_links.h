// The program's links between the main frame and its modules: the search
// palette's part (CSearchLinks), and the members of each further module,
// which forward to that module's own object. One object for the program's
// run, created before the main frame. GUI thread only.
#pragma once

#include <memory>

#include "app/common/setting_info.h"
#include "app/favorites/import_manager.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/search/search_links.h"

class CNaviLinks final : public CSearchLinks {
 public:
  CNaviLinks() = default;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;

  // Import manager: made and set up once the map control exists; expired
  // imports are dropped at start and at close.
  void SetUpImportManager(CMainFrame& frame) override {
    const AppIniValues& ini = frame.App().Settings().AppIni().Values();
    if (!importManager_) importManager_ = std::make_unique<CImportManager>();
    importManager_->SetUp(ini.importLogOutput, ini.importMaxCount, ini.importFileMaxCount);
  }
  void DeleteExpiredImports() override {
    if (importManager_) importManager_->DeleteExpired();
  }
  CImportManager* ImportManager() { return importManager_.get(); }

 private:
  std::unique_ptr<CImportManager> importManager_;
};
