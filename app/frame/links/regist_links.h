// The main frame's links to the favourite register panel and the icon
// selection window: the program's links object (CNaviLinks) forwards the
// register mode's calls here. The panel lives in the palette column and is
// made when the column first asks for it; the icon window floats over the
// map view and is made and destroyed with the register mode. Both reach
// the main frame, the map view, the local contents store, the import
// manager and the favourites palette through this object.
//
// Ownership: the links object owns both dialogs, the favourite genre list
// they read and the genre icon set of the icon window. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/favorites/rules/genre_list.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/frame/frame_links.h"

class CMainFrame;
class CImportManager;
class CGenreIconSet;

// What the links take from the rest of the program.
struct RegistLinksSources {
  std::function<CLocalContents*()> store;
  std::function<CImportManager*()> importManager;
  // The favourites palette (while its window exists): its current search
  // again after a change ended; the rows of an edited imported point; an
  // imported point deleted with its rows on the imported-data pages
  // (false: no palette, nothing done).
  std::function<void()> refreshCurrentSearch;
  std::function<void(std::string_view)> refreshEditedImport;
  std::function<bool(std::string_view)> deleteImportPoint;
  // The user's favourites limit (MaxMyBox).
  std::function<int()> maxMyBox;
  // The favourites palette's detail page of an imported point.
  std::function<void(const tagSREGPOINTDATA&)> showImportDetail;
  // The program's genre icon set (loaded at start-up); when not given, the
  // panel loads a set of its own on first use.
  std::function<const CGenreIconSet*()> icons;
};

class CRegistLinks final : public CMyBoxRegistHost, public CIconSelectHost {
 public:
  explicit CRegistLinks(RegistLinksSources sources);
  ~CRegistLinks() override;
  CRegistLinks(const CRegistLinks&) = delete;
  CRegistLinks& operator=(const CRegistLinks&) = delete;

  void Attach(CMainFrame* frame) { frame_ = frame; }

  // The frame's calls (CFrameLinks members of the same names).
  plat::Window* PaletteWindow();
  void CreateRegistDialog();
  void DestroyRegistDialog();
  void ResetRegistDialog();
  void ShowIconDialog(bool show);
  // The icon window made when missing but not shown (the register mode
  // shows it), the register dialog made in the column with it.
  void CreateIconDialog();
  void OpenFavouriteRecord(const tagSMYBOXDETAIL& record, bool showDetails);
  void ResetIconDialog();
  void SetIconTarget(int dataNumber, int mark, std::string_view importId, POINT position);
  void OpenNewFavourite(const tagSMYBOXDETAIL& record);
  // The map view's clicks in the register mode.
  std::string ChosenIconNumber();
  void PlaceNewFavourite(int lon, int lat);
  void MoveEditedPoint(int lon, int lat);
  // The item menu's icon change: see CFrameLinks.
  void StartMenuIconChange(int pendingIcon);
  bool IconChoicePending();
  // The store's answers: after an add the pending steps of the register
  // panel (the imported point deleted, or the next favourite of a
  // multiple registration); after a delete the panel is told.
  void FavouriteAdded();
  bool Deliver(FrameReply to, WPARAM wParam, LPARAM lParam);

  // The dialogs while they have a window; null otherwise.
  CMyBoxRegistDlg* RegistDialog();
  CIconSelectDlg* IconDialog();
  bool ImportRegistration() const { return importRegistration_; }
  // The favourites palette's imported point: the icon window selects its
  // icon (empty: none) as an imported point's; a registration from imported
  // data hides the window's cancel button and ends the register mode once
  // its favourite was added, instead of going on to the next one.
  void SelectPointIcon(std::string_view icon);
  void MarkImportRegistration();

  // CFavouriteEditHost.
  CLocalContents* Store() override;
  int ShowMessage(std::string_view text, unsigned type) override;
  int EditState() override;
  void SetEditState(int state) override;
  bool StartedFromPalette() override;
  void ClearPaletteFlag() override;
  void RunToolButton(int action, int show) override;
  void EndRegistMode() override;
  void PostCloseRegist() override;
  void RedrawMap() override;
  void RefreshCurrentSearch() override;
  void RefreshEditedImport(std::string_view pointId) override;

  // CMyBoxRegistHost.
  CGenreList& Genres() override { return genres_; }
  bool LoadFavoriteGenres() override;
  CMyBoxFacility* MyBox() override;
  bool IsOnline() override;
  int MaxMyBox() override;
  int ToolMode() override;
  void SetFolderChoiceOpen(bool open) override;
  int ShowMessageOver(std::string_view text, unsigned type, HWND over) override;
  void SetLastIcon(int icon) override { lastIcon_ = icon; }
  void SetImportRegistration(bool on) override { importRegistration_ = on; }
  void EnableMainWindow(bool enable) override;
  void ClearMapCursor() override;
  void DeleteImportPoint(std::string_view id) override;
  long UpdateImportPoint(const tagSREGPOINTDATA& point) override;
  void RestartRegistMode() override;
  void ShowDetailPage(const std::string& path) override;
  void ShowImportDetail(const tagSREGPOINTDATA& point) override;

  // CIconSelectHost.
  const CGenreIconSet* Icons() override;
  void SetRegistIcon(int icon) override;
  void SetCursorMode(int mode) override;
  void SetTempIcon(int icon, std::int32_t lon, std::int32_t lat) override;
  void SetShowRegist(bool on) override;
  void FocusMap() override;
  long ChangeImportIcon(std::string_view id, int icon) override;
  POINT SavedPosition() override;
  void SavePosition(POINT topLeft) override;

 private:
  CMyBoxRegistDlg* EnsureRegistDialog();
  CIconSelectDlg* EnsureIconDialog();

  RegistLinksSources sources_;
  CMainFrame* frame_ = nullptr;
  CGenreList genres_;
  std::unique_ptr<CGenreIconSet> icons_;
  int lastIcon_ = -1;
  bool importRegistration_ = false;
  std::unique_ptr<CMyBoxRegistDlg> regist_;
  std::unique_ptr<CIconSelectDlg> icon_;
};
