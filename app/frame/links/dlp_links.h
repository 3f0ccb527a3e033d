// The phone position search in the running program: the entry dialog over
// the main window while it is open, and the search's host over the main
// frame (its locator client and position history, the program's settings,
// the map control's phone and map, the settings palette's phone list).
// Closing ends a search on its way (the locator's request and the search's
// timers) and hides the dialog at once; the dialog is freed at the next
// opening or at the end, as the close may come from inside one of its own
// handlers.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/search/dlp_dialogs.h"
#include "app/search/dlp_search.h"

class CMainFrame;

class CDLPLinks : public CDLPSearchHost {
 public:
  // frame gives the main frame (nullptr before it exists); refreshList
  // has the settings palette list the stored phones again.
  CDLPLinks(std::function<CMainFrame*()> frame, std::function<void()> refreshList);
  ~CDLPLinks() override;

  bool Open();
  void Close();
  bool IsOpen() const { return dialog_ != nullptr; }
  // The locator's answers (wParam: the result code) while the dialog is open.
  void OnReferencePos(WPARAM code);
  void OnGetPos(WPARAM code);
  CDLPEntryDlg* Dialog() { return dialog_.get(); }

  // The host.
  CDLPFacility& Locator() override;
  CDLPHistory& PositionHistory() override;
  CSettingInfo& Settings() override;
  std::string MapPhone() override;
  void SetMapPhone(std::string_view phone) override;
  void UpdateMap(long lon, long lat, double scale, double angle) override;
  void RefreshPhoneList() override { refreshList_(); }
  void StartTimer(UINT_PTR) override {}  // the search dialog runs its timers itself
  void StopTimer(UINT_PTR) override {}
  std::int64_t NowSeconds() override;
  void CloseDialogs() override;
  // Over the search dialog while it is open.
  void TellHistoryNotSaved(const std::string& path) override;

 private:
  CMainFrame& Frame();

  std::function<CMainFrame*()> frame_;
  std::function<void()> refreshList_;
  std::unique_ptr<CDLPEntryDlg> dialog_;
  std::unique_ptr<CDLPEntryDlg> closed_;  // closed, freed at the next opening
};
