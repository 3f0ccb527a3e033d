// CImportCountDlg: the outcome of one import run, one row per file with the
// records read, the records registered and the text of the file's result
// code; the last file added stands first. Resizable, at least 327 x 242
// pixels. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/list_view.h"

inline constexpr unsigned kImportCountTemplate = 314;
inline constexpr int kImportCountList = 1492;
inline constexpr int kImportCountMinWidth = 327, kImportCountMinHeight = 242;

class CImportCountDlg : public CSkinDlg {
 public:
  explicit CImportCountDlg(HWND parent);
  ~CImportCountDlg() override;

  // Adds a row for the file (its name after the last "\" or "/"); a null or
  // empty path is ignored.
  void AddResult(const char* path, int read, int registered, std::uint32_t code);

  plat::ctl::ListView& List() { return list_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  struct Row {
    std::string file;
    int read = 0, registered = 0;
    std::uint32_t code = 0;
  };
  void Layout();
  // Widens the window so that the rows' texts (names, counts, results) fit their columns.
  void WidenForTexts();

  std::vector<Row> rows_;
  plat::ctl::ListView list_;
  CSkinButton ok_;
};

// The window rectangle while the edge (WMSZ_) is dragged, with the dragged
// edges moved back so that the window keeps at least minWidth x minHeight.
RECT KeepMinimumSize(int edge, RECT rect, int minWidth, int minHeight);

// Registers the dialog templates of the import dialogs (once).
void RegisterImportDialogTemplates();
