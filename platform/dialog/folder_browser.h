// The folder browser: a modal window with a tree of folders under a
// virtual "コンピュータ" node, a status line and OK and Cancel buttons,
// shaped after the shell's browser so that a caller written against it
// works unchanged.
//
// SHBrowseForFolder runs the browser modally and returns the chosen item
// (free it with ILFree), or null when the user cancelled. The caller's
// callback gets BFFM_INITIALIZED once (lParam 0) and BFFM_SELCHANGED
// (lParam the selected item, valid during the call) for the first selection
// and every later one, with the browser window, which takes BFFM_ENABLEOK
// (lParam 0 or 1), BFFM_SETSELECTION (wParam TRUE, lParam const char* path)
// and BFFM_SETSTATUSTEXT (lParam const char*). Its OK button has the id
// IDOK. A virtual node has no file-system path: SHGetPathFromIDList fails
// for it.
//
// The browser is a modal dialog owned by hwndOwner, whose top-level window
// waits disabled under it. It opens with the keyboard in its tree on the
// selected folder; Tab goes round the tree, OK and Cancel, Enter presses OK
// (while it is enabled) and Escape cancels. A folder with sub-folders shows
// its expand button before they are listed; opening it lists them.
//
// With a responder installed (SetFolderBrowserResponder) the responder
// stands in for the person: it is called after BFFM_INITIALIZED with the
// browser and chooses through the browser's members below.
//
// Paths are CP932. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/control.h"

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_STATUSTEXT = 0x0004;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100;
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
inline constexpr UINT BFFM_SETSELECTION = WM_USER + 102;

// An item of the browser: a folder, or a virtual node (empty path).
struct ITEMIDLIST {
  std::string path;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND browser, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFO {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // null: the whole tree
  char* pszDisplayName;    // 260 bytes: the chosen item's name
  const char* lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

namespace plat::dlg {

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
// Copies the item's path (at most 259 bytes and a NUL) into `path`; false
// for a virtual node or no item.
bool SHGetPathFromIDList(LPCITEMIDLIST item, char* path);
void ILFree(LPITEMIDLIST item);

class FolderBrowserWindow;
using FolderBrowserResponder = std::function<void(FolderBrowserWindow&)>;
// An empty responder brings back the real browser.
void SetFolderBrowserResponder(FolderBrowserResponder responder);

// The browser as the responder sees it.
class FolderBrowserWindow {
 public:
  virtual ~FolderBrowserWindow() = default;
  virtual HWND Handle() const = 0;
  // The user selects a folder (an empty path: the virtual node).
  virtual void Select(const std::string& path) = 0;
  // The path of the selection; empty on the virtual node.
  virtual std::string Selection() const = 0;
  virtual std::string StatusText() const = 0;
  virtual bool OkEnabled() const = 0;
  // The user presses OK (nothing while it is disabled) or Cancel.
  virtual void PressOk() = 0;
  virtual void Cancel() = 0;
};

}  // namespace plat::dlg
