// CMyBoxOrganizeDlg: the favourites organiser. The user creates, renames
// and deletes folders, deletes favourites, and moves folders and
// favourites to another folder by dragging them in the tree. Every change
// is a request of the favourites client straight to the service; the local
// contents store is brought into line by a full sync when the organiser
// opens and again when it closes.
//
// Folders nest three levels below the root folder at most (the depth every
// local view of the favourites reads): a drop that would put a folder
// deeper is refused and put back, as is a move the service refuses.
//
// Modeless, created hidden and shown and hidden again for each use. While
// it is open the main frame hands the favourites client's answers to the
// On... handlers, after it has evaluated their result code (its last-result
// flag, LastAnswerOk below). Requests run on the client's worker thread;
// after starting one the organiser waits on the GUI thread until that
// worker has ended (it only posts its answer, and the client's transfers
// have time-outs), so the answer arrives through the message queue after
// the wait. GUI thread only.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "app/service/mybox_records.h"
#include "app/ui/controls/icon_tree.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/list_view.h"

class CMyBoxFacility;

inline constexpr unsigned kMyBoxOrganizeTemplate = 234;

namespace organize_ids {
inline constexpr int kExplain1 = 1120, kExplain2 = 1121;
inline constexpr int kNewFolder = 1304, kRename = 1360, kRefresh = 1305, kDelete = 1361;
inline constexpr int kTree = 1365, kDetails = 1363;
}  // namespace organize_ids

// The deepest tree level a folder may have (the root "Myﾌｫﾙﾀﾞ" is level 1).
inline constexpr int kDeepestFolderLevel = 4;

// What the organiser needs of the program: the main frame, the favourites
// palette that owns it and the local contents store.
class CMyBoxOrganizeHost {
 public:
  virtual ~CMyBoxOrganizeHost() = default;
  virtual CMyBoxFacility& MyBox() = 0;
  // The main frame's session check: false ends the command.
  virtual bool CheckSession() = 0;
  // Evaluates a result code as the main frame does (its last-result flag).
  virtual void UpdateServerResult(int code) = 0;
  // The main frame's last-result flag: the last answer succeeded.
  virtual bool LastAnswerOk() = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  // The same over another window (the organiser's folder name dialog).
  virtual int ShowMessageOver(std::string_view text, unsigned type, HWND over) = 0;
  // The palette's folder limit check: one more folder may be made.
  virtual bool CheckFolderLimit() = 0;
  // The user's favourites limit (the count per page of a folder's list).
  virtual int FavouritesLimit() = 0;
  // The full sync of the local contents store with the service.
  virtual void SyncStore() = 0;
  // Genre and sub-genre names of a genre code and sub-genre code joined;
  // false when unknown.
  virtual bool GenreNames(const std::string& code, std::string* genre, std::string* subGenre) = 0;
  // The main frame's organiser-open flag.
  virtual void SetOrganiserOpen(bool open) = 0;
  // The organiser was shown (the main frame window and the palette's
  // organise button disabled) or hidden again (the palette refreshes its
  // pages, the main frame and the button are enabled again).
  virtual void OrganiserShown() = 0;
  virtual void OrganiserClosed() = 0;
  // The main frame's window, the organiser is centred over it (0: none).
  virtual HWND FrameWindow() = 0;
};

class CMyBoxOrganizeDlg : public CSkinDlg {
 public:
  CMyBoxOrganizeDlg(HWND parent, CMyBoxOrganizeHost& host);
  ~CMyBoxOrganizeDlg() override;

  // Creates the hidden window (once); false on failure.
  bool CreateHidden();
  // Opens the organiser: full sync, the root loaded, the dialog shown.
  void Open();
  bool IsOpen() const { return open_; }

  // Loads a folder's sub-folders and favourites under the current folder
  // node (none: the root, with the tree rebuilt). With cont the answers
  // fill the tree when they arrive; without, the load waits for them.
  void LoadFolder(const char* folderId, bool cont);

  // The client's answers, handed on by the main frame.
  void OnSearchMyFolder();
  void OnSearchMyBox();
  void OnAddMyFolder();
  void OnDeleteMyFolder();
  void OnUpdateMyFolder();
  void OnUpdateMyBox();
  void OnDeleteMyBox();

  // The commands (buttons 1304, 1360, 1361, 1305, the tree's delete key).
  void OnNewFolder();
  void OnRename();
  void OnDelete();
  void OnRefresh();
  // The icon tree moved a node by drag and drop.
  void OnEndDrag();
  // OK (true) or Cancel and the close box (false).
  void Close(bool viaOk);

  CIconTree& Tree() { return tree_; }
  plat::ctl::ListView& Details() { return details_; }
  CSkinButton& Button(int id);
  HTREEITEM RootNode() const { return root_; }
  // Whether a node is a folder node (it carries a state image).
  bool IsFolderNode(HTREEITEM node) const;
  // A node's records (null for another kind of node or none).
  const tagSMYFOLDER* FolderOf(HTREEITEM node) const;
  const tagSMYBOXDATA* FavouriteOf(HTREEITEM node) const;
  // The folder id of a folder node; the root's for the root node or none.
  std::string FolderIdOf(HTREEITEM node) const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override { Close(true); }
  void OnCancel() override { Close(false); }

 private:
  void UpdateButtons();
  void EnableCommands(bool enable);
  void SetBusy(bool stopText);
  void SetOkText(bool stop);
  void WaitForRequest();
  void FillFolders();
  void FillFavourites();
  void ShowFolderDetails(HTREEITEM node);
  void ShowFavouriteDetails(HTREEITEM node);
  void AddDetailRow(std::string_view label, std::string_view value);
  void OnItemExpanding(HTREEITEM node, UINT action, bool* veto);
  void OnSelChanged(HTREEITEM node);
  // A selection the organiser makes itself: the tree may announce it or
  // not; the selection's buttons and details follow it either way.
  void SelectNode(HTREEITEM node);
  void ReloadCurrentFolder();
  // What a node stands for, to find it again once a reload made it anew.
  struct NodeKey {
    bool root = false;
    std::string folderId;
    std::int32_t dtno = 0;
  };
  NodeKey KeyOf(HTREEITEM node) const;
  // The first node below parent (TVI_ROOT: anywhere) that stands for key.
  HTREEITEM FindNode(HTREEITEM parent, const NodeKey& key) const;
  void DeleteChildren(HTREEITEM node);
  void FreeAll();
  HTREEITEM InsertFolderNode(const tagSMYFOLDER& record, HTREEITEM parent);
  void InsertPlaceholder(HTREEITEM parent);
  bool IsPlaceholder(HTREEITEM node) const;
  void AdjustCount(HTREEITEM node, bool folders, int delta);
  void AnswerMove(bool folder);
  void AnswerDelete(bool folder);
  // The node's level counted from the root folder (1), for a node outside
  // "Myﾌｫﾙﾀﾞ" as if it were inside.
  int EffectiveLevel(HTREEITEM node) const;
  // Deletes the node and its sub-tree with their records.
  void FreeSubtree(HTREEITEM node);
  void PutMovedNodeBack();
  // How many folder levels the folder node spans (itself 1), counted no
  // further than limit; unloaded sub-folders are asked of the service.
  int FolderHeight(HTREEITEM node, int limit);
  // The levels of sub-folders below a folder on the service (0: none).
  int ServiceSubHeight(const std::string& folderId, int limit);

  CMyBoxOrganizeHost& host_;
  CSkinButton newFolder_, rename_, refresh_, delete_;
  CIconTree tree_;
  CSkinButton ok_;
  CSkinStatic explain1_, explain2_;
  plat::ctl::ListView details_;
  bool closing_ = false;
  std::list<std::unique_ptr<tagSMYFOLDER>> folders_;
  std::list<std::unique_ptr<tagSMYBOXDATA>> favourites_;
  HTREEITEM current_ = 0;
  HTREEITEM deletionParent_ = 0;
  std::string currentId_;
  bool renaming_ = false;
  HTREEITEM root_ = 0;
  bool dropping_ = false;
  bool continue_ = false;
  bool loading_ = false;
  bool open_ = false;
  // The move under way: its node, the parent before and after it.
  bool moving_ = false;
  HTREEITEM moveOldParent_ = 0, moveNewParent_ = 0;
};

// Registers the organiser's dialog template (once).
void RegisterOrganizeTemplate();
