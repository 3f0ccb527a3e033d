// The folder browser window over our tree view, buttons and static text.
#include "platform/dialog/folder_browser.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace plat::dlg {

namespace {

constexpr int kTreeId = 100;
constexpr int kStatusId = 101;

FolderBrowserResponder& BrowserResponder() {
  static FolderBrowserResponder responder;
  return responder;
}

namespace stdfs = std::filesystem;

stdfs::path FsPath(const std::string& cp932) { return stdfs::path(text::ToUtf8(cp932)); }

std::string LastName(const std::string& path) {
  if (path == "/") return path;
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The browser's own template, numbered out of the program's range.
constexpr unsigned kBrowserTemplate = 0xFB01;

void RegisterBrowserTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 226;
    t.cy = 236;
    t.caption = "フォルダの参照"_sj;
    t.items = {
        Item("Static", kStatusId, "", WS_VISIBLE | SS_LEFT, 7, 5, 212, 12),
        Item("SysTreeView32", kTreeId, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 7, 20, 212, 184),
        Item("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 112, 214, 50, 14),
        Item("Button", IDCANCEL, "キャンセル"_sj, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 169, 214, 50, 14),
    };
    RegisterDialogTemplate(kBrowserTemplate, std::move(t));
  });
}

// Whether a folder holds a folder the browser lists (not a hidden one).
bool HasSubFolder(const std::string& path) {
  std::error_code ec;
  for (stdfs::directory_iterator it(FsPath(path), stdfs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code dirEc;
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.' && it->is_directory(dirEc)) return true;
  }
  return false;
}

class BrowserWindow : public Dialog, public FolderBrowserWindow {
 public:
  explicit BrowserWindow(BROWSEINFO* info) : Dialog(kBrowserTemplate, info->hwndOwner), info_(info) {
    RegisterBrowserTemplate();
    BindControl(kStatusId, &status_);
    BindControl(kTreeId, &tree_);
    BindControl(IDOK, &ok_);
    BindControl(IDCANCEL, &cancel_);
  }
  ~BrowserWindow() override { Destroy(); }

  // Runs the browser: modal, or through the responder; true after OK.
  bool Run() {
    if (!BrowserResponder()) return DoModal() == IDOK;
    Window* owner = Window::FromHandle(info_->hwndOwner);
    const bool ownerWasEnabled = owner != nullptr && owner->IsEnabled();
    if (ownerWasEnabled) owner->Enable(false);
    if (Create() && !ended_) {
      BrowserResponder()(*this);
      if (!ended_) Finish(false);
    }
    if (ownerWasEnabled && Window::FromHandle(info_->hwndOwner) == owner) owner->Enable(true);
    Destroy();
    return ok_result_;
  }

  // FolderBrowserWindow
  HWND Handle() const override { return Dialog::Handle(); }
  void Select(const std::string& path) override { Select(Find(path)); }
  std::string Selection() const override {
    const auto it = paths_.find(tree_.GetSelectedItem());
    return it != paths_.end() ? it->second : std::string();
  }
  std::string StatusText() const override { return status_.GetWindowText(); }
  bool OkEnabled() const override { return ok_.IsEnabled(); }
  void PressOk() override {
    if (ok_.IsEnabled()) Finish(true);
  }
  void Cancel() override { Finish(false); }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case BFFM_ENABLEOK: ok_.Enable(lParam != 0); return 0;
      case BFFM_SETSTATUSTEXT:
        status_.SetWindowText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
      case BFFM_SETSELECTION:
        if (wParam != 0 && lParam != 0) Select(Find(reinterpret_cast<const char*>(lParam)));
        return 0;
      case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr == nullptr || hdr->idFrom != static_cast<UINT_PTR>(kTreeId)) break;
        if (hdr->code == TVN_GETDISPINFO) {
          auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
          info->item.cChildren = HasChildren(info->item.hItem) ? 1 : 0;
          return 0;
        }
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
        if (hdr->code == TVN_ITEMEXPANDING && nm->action == TVE_EXPAND) Fill(nm->itemNew.hItem);
        if (hdr->code == TVN_SELCHANGED) Announce(nm->itemNew.hItem);
        return 0;
      }
      default: break;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
  }

  std::string chosen;

 protected:
  bool OnInitDialog() override {
    if (info_->lpszTitle != nullptr && *info_->lpszTitle != '\0') SetWindowText(info_->lpszTitle);
    status_.Show((info_->ulFlags & BIF_STATUSTEXT) != 0);
    computer_ = tree_.InsertItem("コンピュータ"_sj);
    paths_[computer_] = "";
    TVINSERTSTRUCT root;
    root.hParent = computer_;
    root.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    root.item.pszText = "/";
    root.item.cChildren = I_CHILDRENCALLBACK;
    paths_[tree_.InsertItem(root)] = "/";
    tree_.Expand(computer_, TVE_EXPAND);
    // The program's own start: its callback selects the start folder.
    Callback(BFFM_INITIALIZED, 0);
    if (ended_) return false;
    if (tree_.GetSelectedItem() == 0) Select(computer_);
    // The keyboard starts in the tree, on the folder shown.
    GotoDlgCtrl(tree_.Handle());
    return false;
  }
  void OnOK() override { PressOk(); }
  void OnCancel() override { Finish(false); }

 private:
  int Callback(UINT message, LPARAM lParam) {
    return info_->lpfn != nullptr ? info_->lpfn(Handle(), message, lParam, info_->lParam) : 0;
  }

  // Whether a folder item has sub-folders: its own when filled, else the
  // disk's answer, kept.
  bool HasChildren(HTREEITEM item) {
    if (filled_.count(item) != 0) return tree_.GetChildItem(item) != 0;
    const auto known = hasChildren_.find(item);
    if (known != hasChildren_.end()) return known->second;
    const auto path = paths_.find(item);
    const bool has = path != paths_.end() && !path->second.empty() && HasSubFolder(path->second);
    hasChildren_[item] = has;
    return has;
  }

  // Adds the sub-folders of a folder item once, each announcing whether it
  // has sub-folders of its own.
  void Fill(HTREEITEM item) {
    if (filled_.count(item) != 0) return;
    filled_[item] = true;
    const std::string path = paths_[item];
    if (path.empty()) return;
    std::vector<std::string> names;
    std::error_code ec;
    for (stdfs::directory_iterator it(FsPath(path), stdfs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code dirEc;
      if (!it->is_directory(dirEc)) continue;
      const std::string name = text::FromUtf8(it->path().filename().string());
      if (!name.empty() && name[0] != '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      TVINSERTSTRUCT child;
      child.hParent = item;
      child.item.mask = TVIF_TEXT | TVIF_CHILDREN;
      child.item.pszText = name.c_str();
      child.item.cChildren = I_CHILDRENCALLBACK;
      paths_[tree_.InsertItem(child)] = path == "/" ? "/" + name : path + "/" + name;
    }
  }

  // The deepest item on the way to `path` (the virtual node for an empty path).
  HTREEITEM Find(const std::string& path) {
    HTREEITEM item = computer_;
    if (path.empty() || path[0] != '/') return item;
    item = tree_.GetChildItem(computer_);
    std::size_t at = 1;
    while (at < path.size()) {
      const std::size_t slash = path.find('/', at);
      const std::string name = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
      at = slash == std::string::npos ? path.size() : slash + 1;
      if (name.empty()) continue;
      Fill(item);
      HTREEITEM next = 0;
      for (HTREEITEM c = tree_.GetChildItem(item); c != 0; c = tree_.GetNextSiblingItem(c)) {
        if (tree_.GetItemText(c) == name) next = c;
      }
      if (next == 0) break;
      item = next;
    }
    return item;
  }

  // Selects an item as the browser's own request does: the tree opens its
  // parents and announces the selection, which reaches the caller.
  void Select(HTREEITEM item) {
    if (item == 0) return;
    if (tree_.GetSelectedItem() == item) {
      tree_.EnsureVisible(item);
      Announce(item);
    } else {
      tree_.SelectItem(item);
    }
  }

  void Announce(HTREEITEM item) {
    ITEMIDLIST selected{paths_[item]};
    Callback(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&selected));
  }

  void Finish(bool ok) {
    if (ended_) return;
    ended_ = true;
    ok_result_ = ok;
    if (ok) chosen = Selection();
    EndDialog(ok ? IDOK : IDCANCEL);
  }

  BROWSEINFO* info_;
  ctl::Static status_;
  ctl::TreeView tree_;
  ctl::Button ok_, cancel_;
  HTREEITEM computer_ = 0;
  std::map<HTREEITEM, std::string> paths_;
  std::map<HTREEITEM, bool> filled_;
  std::map<HTREEITEM, bool> hasChildren_;
  bool ended_ = false;
  bool ok_result_ = false;
};

}  // namespace

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info) {
  if (info == nullptr) return nullptr;
  BrowserWindow browser(info);
  if (!browser.Run()) return nullptr;
  if (info->pszDisplayName != nullptr) text::CopyToField(info->pszDisplayName, 260, LastName(browser.chosen));
  return new ITEMIDLIST{browser.chosen};
}

bool SHGetPathFromIDList(LPCITEMIDLIST item, char* path) {
  if (path != nullptr) *path = '\0';
  if (item == nullptr || path == nullptr || item->path.empty()) return false;
  text::CopyToField(path, 260, item->path);
  return true;
}

void ILFree(LPITEMIDLIST item) { delete item; }

void SetFolderBrowserResponder(FolderBrowserResponder responder) { BrowserResponder() = std::move(responder); }

}  // namespace plat::dlg
