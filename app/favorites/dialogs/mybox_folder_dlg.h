// CMyBoxFolderDlg: the last step of registering a new favourite. It shows
// the favourite's title and the user's folder tree (from the local contents
// store, three levels at most); the user picks the folder to file the
// favourite in and may create a new folder there first. Modeless, hidden
// rather than destroyed when it closes; it keeps the folder chosen last and
// the folder to select next between uses. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/rules/folder_ids.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"
#include "platform/controls/tree_view.h"

inline constexpr unsigned kMyBoxFolderTemplate = 246;
inline constexpr int kFolderExplain = 1422;
inline constexpr int kFolderNameLabel2 = 1419;
inline constexpr int kFolderTitleEdit = 1073;
inline constexpr int kFolderTreeLabel = 1418;
inline constexpr int kFolderTree = 1365;
inline constexpr int kNewFolderButton = 1304;


// What the folder dialog asks of the dialog it belongs to (the favourite
// register dialog).
class CFolderChoiceHost {
 public:
  virtual ~CFolderChoiceHost() = default;
  // Has the store list the child folders of the folder (18 characters) and
  // gives each to the folder dialog's AddFolderNode; false when refused.
  virtual bool LoadChildFolders(std::string_view folderId) = 0;
  // The service allows another folder.
  virtual bool CheckFolderCount() = 0;
  // Creates the folder on the service and, when accepted, in the store
  // (the dialog's folder to select next becomes its id).
  virtual bool AddFolder(std::string_view name, std::string_view parentId) = 0;
  virtual void StopFolderRequest() = 0;
  // The folder choice ended: 0 after OK, -1 after Cancel.
  virtual int EndFolderChoice(int result) = 0;
  virtual bool IsOnline() = 0;
  virtual void SetFolderDialogOpen(bool open) = 0;
  // The program's message dialog over a window of the folder choice; the
  // button pressed.
  virtual int ShowFolderMessage(std::string_view text, unsigned type, HWND over) = 0;
};

class CMyBoxFolderDlg : public CSkinDlg {
 public:
  CMyBoxFolderDlg(HWND parent, CFolderChoiceHost& host);
  ~CMyBoxFolderDlg() override;

  // Prepares the dialog for one favourite: the title shown read-only, the
  // whole tree read from the store, the folder to select selected.
  void ShowForTitle(std::string_view title);
  // Adds a child folder under the node being loaded; false when it cannot.
  bool AddFolderNode(const tagSMYFOLDER& record);
  // The service's answer to a new folder: -1 when it failed, else 0.
  int OnAddMyFolder(bool failed);
  // Empties the tree down to the root node with its placeholder.
  void InitFolderTree();
  void OnNewFolder();

  // The chosen folder (the result), the last chosen one and the one to
  // select next.
  std::string chosenId{kRootFolderId};
  std::string lastChosenId{kRootFolderId};
  std::string selectNextId;
  std::string title;  // exchanged with the title field

  plat::ctl::TreeView& Tree() { return tree_; }
  CSkinButton& NewFolderButton() { return newFolder_; }
  plat::ctl::Edit& TitleEdit() { return titleEdit_; }
  // The folder id of a node ("000000000000000000" for the root or none).
  std::string FolderIdOf(HTREEITEM node) const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  bool OnInitDialog() override;

 private:
  bool LoadChildren(HTREEITEM node);
  void LoadSubtree(HTREEITEM node, int level);
  void RebuildTree();
  void OnSelChanged(HTREEITEM oldNode, HTREEITEM newNode, bool byUser);
  void SelectByProgram(HTREEITEM node);
  void ApplyDepthRule(HTREEITEM node);
  void Close(int result);

  CFolderChoiceHost& host_;
  plat::ctl::TreeView tree_;
  plat::draw::Bitmap stateImages_;  // 1 a folder, 2 the selected folder
  CSkinButton ok_, cancel_, newFolder_;
  CSkinStatic explain_, nameLabel_, treeLabel_;
  plat::ctl::Edit titleEdit_;
  std::vector<std::unique_ptr<tagSMYFOLDER>> folders_;
  std::string newFolderName_;
  HTREEITEM current_ = 0, newFolderNode_ = 0, toSelect_ = 0;
};
