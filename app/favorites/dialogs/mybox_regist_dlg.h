// CMyBoxRegistDlg: the panel of the palette column in which the user
// registers a new favourite, edits or deletes a stored one, edits an
// imported point or registers an imported point as a favourite. Favourites
// go to the local contents store, imported points to the import manager;
// a new favourite is filed through the folder choice dialog (a hidden
// child), whose new folders are made on the favourites service.
//
// Everything outside the panel (the store, the genre list, the favourites
// client, the map, the main frame's state and messages) is reached through
// CMyBoxRegistHost. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/favorites/dialogs/favourite_edit_host.h"
#include "app/favorites/rules/field_rules.h"
#include "app/favorites/rules/genre_list.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "importstore/stowen_records.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"

class CLocalContents;
class CMyBoxFacility;

inline constexpr unsigned kMyBoxRegistTemplate = 227;
inline constexpr int kRegistGenreLabel = 1343, kRegistGenreCombo = 1344;
inline constexpr int kRegistSubGenreLabel = 1417, kRegistSubGenreCombo = 1345;
inline constexpr int kRegistGenreNameLabel = 1399, kRegistGenreNameEdit = 1574;
inline constexpr int kRegistSubNameLabel = 1418, kRegistSubNameEdit = 1575;
inline constexpr int kRegistPreview = 1436, kRegistClear = 1170, kRegistCancel = 1440, kRegistDelete = 1361,
                     kRegistButton = 1460, kRegistClose = 1304;

// What the register dialog asks of the program besides the common part.
class CMyBoxRegistHost : public CFavouriteEditHost {
 public:
  // The favourite genre list's full set, and the main frame's loading of
  // it when not loaded yet (false on failure).
  virtual CGenreList& Genres() = 0;
  virtual bool LoadFavoriteGenres() = 0;
  // The favourites client for the folder services; null when none.
  virtual CMyBoxFacility* MyBox() = 0;
  virtual bool IsOnline() = 0;
  virtual int MaxMyBox() = 0;
  // The main frame's state: the tool mode (31 register mode), the flag
  // that the folder choice is open, the last icon of a new favourite, and
  // whether a new favourite comes from an imported point.
  virtual int ToolMode() = 0;
  virtual void SetFolderChoiceOpen(bool open) = 0;
  // The main frame's message dialog over a window of the folder choice
  // (which has the main window disabled); the button pressed.
  virtual int ShowMessageOver(std::string_view text, unsigned type, HWND over) = 0;
  virtual void SetLastIcon(int icon) = 0;
  virtual void SetImportRegistration(bool on) = 0;
  // The main window: disabled while the folder choice is open.
  virtual void EnableMainWindow(bool enable) = 0;
  // The map control: cursor mode 0 with the temporary icon removed.
  virtual void ClearMapCursor() = 0;
  // The deletion of an imported point (without a question).
  virtual void DeleteImportPoint(std::string_view id) = 0;
  // The import manager's update of a point (0 success, else its code).
  virtual long UpdateImportPoint(const tagSREGPOINTDATA& point) = 0;
  // The next favourite of a multiple registration: the tool mode reset,
  // the register dialog to be shown, the icon dialog's cell repainted and
  // the register mode run again (tool button 31 with 5).
  virtual void RestartRegistMode() = 0;
  // The detail preview: a written page shown in the preview window, and
  // the page of an imported point (a preview copy of the edited record)
  // written and shown as the favourites palette shows it.
  virtual void ShowDetailPage(const std::string& path) = 0;
  virtual void ShowImportDetail(const tagSREGPOINTDATA& point) = 0;
};

class CMyBoxRegistDlg : public CSkinDlg, private CFolderChoiceHost {
 public:
  // The longest wait for one folder request of the favourites service;
  // the windows keep painting meanwhile.
  static constexpr std::uint32_t kFolderWaitMs = 120000;
  // The client height the layout counts with at least.
  static constexpr int kMinLayoutHeight = 370;
  std::uint32_t folderWaitMs = kFolderWaitMs;

  CMyBoxRegistDlg(HWND parent, CMyBoxRegistHost& host);
  ~CMyBoxRegistDlg() override;

  // Entry operations.
  void SetNewData(const tagSMYBOXADD& add);
  void SetEditData(const tagSMYBOXDETAIL& detail, bool showPreview);
  void SetImportData(const tagSREGPOINTDATA& point, int mode);
  void SetIconId(int icon);
  void SetPosition(std::int32_t lon, std::int32_t lat) {
    lon_ = lon;
    lat_ = lat;
  }
  void CheckAndRegist(bool positionOnly);
  int UpdateImportData(bool positionOnly);
  int EndFolderChoice(int result) override;
  bool FillGenreCombo();
  void FillSubGenreCombo(const tagSMYBOXGENRE& genre);
  void SelectGenre(int genre, int subGenre);
  void ClearGenreCombos();
  // The genre list was read again or emptied: the combos, which point into
  // its records, are filled afresh, the chosen genre and sub-genre kept by
  // name.
  void RefillGenreCombos();
  void EnableGenreCombo();
  void ResetInput();
  void OnDataDeleted(const char* dtno);
  void CheckMultiRegist();
  void FinishImportDelete();

  // Commands.
  void OnSelChangeGenre();
  void OnRegistButton();
  void OnDelete();
  void OnCloseButton();
  void OnClear();
  void OnChangeComment();
  void OnDetailPreview();

  // State.
  int EditMode() const { return editMode_; }
  const std::string& IconId() const { return iconId_; }
  const std::string& FolderId() const { return folderId_; }
  const std::string& PointId() const { return pointId_; }
  std::int32_t Lon() const { return lon_; }
  std::int32_t Lat() const { return lat_; }
  const tagSMYBOXDETAIL& Detail() const { return detail_; }

  // Controls, for the panel's callers and tests.
  plat::ctl::ComboBox& GenreCombo() { return genre_; }
  plat::ctl::ComboBox& SubGenreCombo() { return subGenre_; }
  plat::ctl::Edit& FieldEdit(int field) { return edits_[static_cast<std::size_t>(field)]; }
  plat::ctl::Edit& GenreNameEdit() { return genreNameEdit_; }
  plat::ctl::Edit& SubGenreNameEdit() { return subNameEdit_; }
  CSkinButton& RegistButton() { return regist_; }
  CSkinButton& DeleteButton() { return delete_; }
  CMyBoxFolderDlg* FolderDialog() { return folderDlg_.get(); }

  bool DestroyWindow();
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  void OnOK() override {}
  void OnCancel() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  // CFolderChoiceHost.
  bool LoadChildFolders(std::string_view folderId) override;
  bool CheckFolderCount() override;
  bool AddFolder(std::string_view name, std::string_view parentId) override;
  void StopFolderRequest() override;
  bool IsOnline() override { return host_.IsOnline(); }
  void SetFolderDialogOpen(bool open) override { host_.SetFolderChoiceOpen(open); }
  int ShowFolderMessage(std::string_view text, unsigned type, HWND over) override {
    return host_.ShowMessageOver(text, type, over);
  }
  // Waits for the favourites client's request within kFolderWaitMs while
  // the windows paint; false when it did not end (it is stopped then).
  bool WaitForFolderRequest();

  void ReadBoxes();
  void ShowTexts();
  // After a field's message: the keys to the field's box, its whole text
  // selected and the caret in view.
  void GoToField(int field);
  void ShowNameEdits(bool names);
  void ShowGenreFields(std::string_view genre);
  void ClearEditData();
  void RegistMyBox();
  void ShowLimitMessage();
  // The genre record of the selected entry, or of entry index; null when none.
  const tagSMYBOXGENRE* GenreAt(int index) const;
  const tagSMYBOXSUBGENRE* SelectedSubGenre() const;
  bool SelectGenreByName(std::string_view genre, std::string_view subGenre);
  void AfterChangeOrClose();
  // Stacks the field rows and buttons from the bottom of a client area of
  // height cy (at least kMinLayoutHeight); the comment box takes the rest.
  void LayoutRows(int cy);
  void Relayout();

  CMyBoxRegistHost& host_;
  fav::FieldTexts texts_;
  std::string genreName_, subGenreName_;
  std::int32_t lon_ = 0, lat_ = 0;
  int editMode_ = -1;
  std::string folderId_, iconId_, lastUpdate_;
  tagSMYBOXDETAIL detail_{};
  int genreIndex_ = -1;
  std::string pointId_;
  tagSREGPOINTDATA point_{};
  std::unique_ptr<CMyBoxFolderDlg> folderDlg_;
  // Row geometry taken from the template: the distance of two field rows,
  // a label's offset from its box, the gap above the button row.
  int rowPitch_ = 0, labelOffset_ = 0, buttonGap_ = 0;

  plat::ctl::ComboBox genre_, subGenre_;
  CSkinStatic genreLabel_, subLabel_, genreNameLabel_, subNameLabel_;
  plat::ctl::Edit genreNameEdit_, subNameEdit_;
  std::array<CSkinStatic, fav::kFieldCount> labels_;
  std::array<plat::ctl::Edit, fav::kFieldCount> edits_;
  CSkinButton preview_, clear_, cancel_, delete_, regist_, close_;
};

// The label of each field (control id), in field order.
int FieldLabelId(int field);
// Registers the dialog templates of the register and icon dialogs (once).
void RegisterRegistDialogTemplates();
