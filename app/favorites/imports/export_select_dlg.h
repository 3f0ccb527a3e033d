// CExportSelectDlg: the favourites and imported points offered for export
// in one multiple-selection list; the chosen rows are written into one
// exchange file chosen with the export file dialog.
//
// Rows own their records (kept until the dialog goes); favourite rows are
// told from imported ones by an empty point id. Points of a file imported
// with a retention period are not offered. GUI thread only.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/rules/import_point_array.h"
#include "app/favorites/lists/mybox_list_box.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"

class CImportManager;
class CLocalContents;

inline constexpr unsigned kExportSelectTemplate = 312;
inline constexpr int kExportShowFavourites = 1567, kExportShowImported = 1568, kExportList = 1492;

// What the dialog needs of the program around it.
class CExportSelectHost {
 public:
  virtual ~CExportSelectHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The store of favourites and the import manager (either may be null).
  virtual CLocalContents* Store() = 0;
  virtual CImportManager* Manager() = 0;
  // The file dialog's filter of the enabled point export formats, and the
  // extension of its 1-based entry.
  virtual std::string ExportFilter() = 0;
  virtual std::string ExportExt(int filterIndex) = 0;
};

class CExportSelectDlg : public CSkinDlg {
 public:
  enum Show { kFavourites = 1, kImported = 2, kBoth = 3 };
  CExportSelectDlg(CExportSelectHost& host, HWND parent);
  ~CExportSelectDlg() override;

  void SetShowMode(int mode) { showMode_ = mode; }
  // Rows pre-selected: ",dtno,dtno," and ",pointId,pointId,".
  void SetFavouriteSelection(std::string numbers) { favouriteSelection_ = std::move(numbers); }
  void SetImportSelection(std::string ids) { importSelection_ = std::move(ids); }

  CImportDataListBox& List() { return list_; }
  plat::ctl::Button& ShowFavourites() { return showFavourites_; }
  plat::ctl::Button& ShowImported() { return showImported_; }
  // The record of a row (null for a bad index).
  const tagSIMPORTLISTDATA* Row(int index) const;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  struct Record {
    tagSIMPORTLISTDATA data{};
    bool favourite = false;
  };
  int AddRow(const Record& record, bool selected);
  void AddFavourites();
  long AddImported();
  void ShowKind(bool favourites, bool show);
  void UpdateButtons();

  CExportSelectHost& host_;
  int showMode_ = kBoth;
  std::string favouriteSelection_, importSelection_;
  std::deque<Record> records_;  // stable addresses: rows point at them
  CImportDataListBox list_;
  plat::ctl::Button showFavourites_, showImported_, export_, cancel_;
  plat::draw::Brush switchBrush_;  // the show switches' background
};

// Registers the export selection dialog's template (once).
void RegisterExportSelectTemplate();
