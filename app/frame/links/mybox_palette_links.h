// The main frame's links to the favourites palette: the program's links
// object (CNaviLinks) forwards the palette's window, the store's answers and
// the refresh after a change here. The palette is made on its first showing
// in the palette column, over the favourites' local contents store.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/favorites/palette/mybox_palette.h"
#include "app/frame/frame_links.h"

class CMainFrame;
class CSearchStringHistory;

class CMyBoxPaletteLinks final : public CMyBoxPaletteHost {
 public:
  // store: the favourites' store, made when first asked (null: none yet).
  explicit CMyBoxPaletteLinks(std::function<CLocalContents*()> store) : store_(std::move(store)) {}
  ~CMyBoxPaletteLinks() override;

  void Attach(CMainFrame* frame) { frame_ = frame; }
  // The import manager the imported-data pages search (null: none yet).
  void SetImportManager(std::function<CImportManager*()> manager) { manager_ = std::move(manager); }
  // What the palette's organise command opens (the organiser's links).
  void SetOrganiserOpener(std::function<void()> open) { openOrganiser_ = std::move(open); }
  // What the palette's commands hand to the register panel and the icon
  // window: an imported point to edit (mode 1) or to register (mode 0), the
  // position taken, and favourites deleted.
  struct RegistHooks {
    std::function<void(const tagSREGPOINTDATA&, int)> setImportData;
    std::function<void(int, int)> setIconPosition;
    std::function<void(std::string_view)> favouritesDeleted;
    // The icon window: the icon of the point (empty: none) selected, and
    // the registration from imported data marked.
    std::function<void(std::string_view)> selectIcon;
    std::function<void()> markImportRegistration;
  };
  void SetRegistHooks(RegistHooks hooks) { regist_ = std::move(hooks); }
  // The keyword history of the palette column (null: none).
  void SetWordHistory(CSearchStringHistory* words) { words_ = words; }
  plat::Window* PaletteWindow();
  CMyBoxPalette* Palette() { return palette_.get(); }

  // The store's answers handed on by the main frame; false for another reply.
  bool Deliver(FrameReply to, WPARAM wParam, LPARAM lParam);
  void StopSearchTimer();
  void Refresh();
  // The register panel's and icon window's calls, while the palette's
  // window exists: see CMyBoxPalette. DeleteImportPoint: false without one.
  void RefreshCurrentSearch();
  void RefreshEditedImport(std::string_view pointId);
  bool DeleteImportPoint(std::string_view pointId);

  // CMyBoxPaletteHost.
  CLocalContents* Store() override { return store_(); }
  bool IsOnline() override;
  bool IsSessionValid() override;
  bool LastAnswerOk() override;
  bool IsMemoChanging() override;
  bool IsOrganiserOpen() override;
  void UpdateMap(int lon, int lat, double scale, double angle) override;
  void FocusMainFrame() override;
  int ShowMessage(std::string_view text, unsigned type) override;
  void ClosePalette() override;
  CImportManager* ImportManager() override { return manager_ ? manager_() : nullptr; }
  std::vector<std::string> KeywordHistory(int kind) override;
  void AddKeywordHistory(int kind, std::string_view keyword) override;
  bool IsPaletteShown() override;
  bool IsRouteToolVisible() override;
  bool IsMeasureToolVisible() override;
  void RunToolButton(int type, int mode) override;
  void SetPaletteChange(bool on) override;
  void SetDetailRequest(bool on) override;
  void ClearNewRegistration() override;
  void BeginMemoChange(POINT window) override;
  bool EditStateFlag4() override;
  bool CalcLonlatToWindow(int lon, int lat, POINT* window) override;
  void ShowIconDialog() override;
  bool LoadFavoriteGenres() override;
  void StopRouteSimulation() override;
  bool CanAddFavourite() override;
  int FavouriteLimit() override;
  void SetImportData(const tagSREGPOINTDATA& point, int mode) override {
    if (regist_.setImportData) regist_.setImportData(point, mode);
  }
  void SetIconPosition(int lon, int lat) override {
    if (regist_.setIconPosition) regist_.setIconPosition(lon, lat);
  }
  void OnFavouritesDeleted(std::string_view dtnos) override {
    if (regist_.favouritesDeleted) regist_.favouritesDeleted(dtnos);
  }
  void SelectIcon(std::string_view icon) override {
    if (regist_.selectIcon) regist_.selectIcon(icon);
  }
  void MarkImportRegistration() override {
    if (regist_.markImportRegistration) regist_.markImportRegistration();
  }
  std::string ImportFilter() override;
  void RunExport(const std::string& favourites, const std::string& imported) override;
  bool ChooseImportFiles(const std::string& filter, std::vector<std::string>* paths) override;
  void ImportFiles(const std::vector<std::string>& paths) override;
  void OpenOrganiser() override {
    if (openOrganiser_) openOrganiser_();
  }
  // The imported point's detail page written from the imported-data
  // template and shown in the map view's preview window.
  void ShowImportDetailPage(const tagSREGPOINTDATA& point, const std::string& picture) override;
  int AskImportDelete(HWND owner) override { return RunImportDeleteDialog(owner); }

 private:
  std::function<void()> openOrganiser_;
  RegistHooks regist_;
  std::function<CLocalContents*()> store_;
  std::function<CImportManager*()> manager_;
  CMainFrame* frame_ = nullptr;
  CSearchStringHistory* words_ = nullptr;
  std::unique_ptr<CMyBoxPalette> palette_;
};
