// A recording double of the imported data (CImportFrameLinks): the import
// manager is the one a test gives it (none by default).
#pragma once

#include <string>

#include "app/frame/links/import_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingImportLinks : public virtual CImportFrameLinks, public virtual CallLog {
 public:
  CImportManager* manager = nullptr;
  bool importUrl = false;  // the imported points' details carry a URL

  void SetUpImportManager(CMainFrame&) override {}
  CImportManager* ImportManager() override { return manager; }
  void DeleteExpiredImports() override {}
  void TellKeptImportFiles(CMainFrame&) override { Call("tell-kept-imports"); }
  void AddImportFile(std::string_view name, bool) override { Call("import-file-" + std::string(name)); }
  void RefreshImportPages() override { Call("import-pages"); }
  void ShowImportDetail(std::string_view id) override { Call("import-" + std::string(id)); }
  bool ImportHasUrl(std::string_view) override { return importUrl; }
  void DeleteImportFile(std::string_view id) override { Call("delete-import-" + std::string(id)); }
  void EditImportData(std::string_view id) override { Call("edit-import-" + std::string(id)); }
  void RegistImportAsMyBox(std::string_view id) override { Call("regist-import-" + std::string(id)); }
};

}  // namespace linkstest
