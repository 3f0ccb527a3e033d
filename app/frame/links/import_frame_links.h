// The imported data (the import manager and the favourites palette's
// imported-data pages) as the main frame and the map view reach them.
// GUI thread only.
#pragma once

#include <string_view>

class CMainFrame;
class CImportManager;

class CImportFrameLinks {
 public:
  virtual ~CImportFrameLinks() = default;

  // The import manager: made and set up once the map control exists; null
  // while it does not exist; expired imports dropped at start and close.
  virtual void SetUpImportManager(CMainFrame&) = 0;
  virtual CImportManager* ImportManager() = 0;
  virtual void DeleteExpiredImports() = 0;
  // Tells the copies of damaged store files kept aside since they were last
  // told (after an import's run; the manager's own changes tell them).
  virtual void TellKeptImportFiles(CMainFrame&) = 0;
  // After an import: the favourites palette lists a file that registered
  // points on its imported-data file page (the first of a run opened) and
  // refreshes its imported-data pages.
  virtual void AddImportFile(std::string_view name, bool open) = 0;
  virtual void RefreshImportPages() = 0;
  // An imported point clicked on the map: its detail page.
  virtual void ShowImportDetail(std::string_view id) = 0;
  // The imported point's details carry a URL
  // (CImportManager::GetPointDetails); false when they cannot be read.
  virtual bool ImportHasUrl(std::string_view id) = 0;
  // The item menu's actions on imported points: its file data deleted
  // (DeleteImportFile), opened in the register panel (EditImportData),
  // registered as a favourite (RegistImportAsMyBox).
  virtual void DeleteImportFile(std::string_view id) = 0;
  virtual void EditImportData(std::string_view id) = 0;
  virtual void RegistImportAsMyBox(std::string_view id) = 0;
};
