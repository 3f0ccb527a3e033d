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
#include "platform/fs/fs.h"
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

// The box that refuses a folder whose name the system cannot hold: the
// folder as the operating system spells it (UTF-8), whole, as the file
// dialogs tell such file names.
std::string UnusableFolderText(const std::string& onDisk) {
  return text::ToUtf8(
             "次のフォルダ名には使用できない文字が含まれています。\r\nフォルダ名を変更してから選択してください。"_sj) +
         "\r\n" + onDisk;
}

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
        Item("Static", kStatusId, "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, 5, 212, 12),
        Item("SysTreeView32", kTreeId, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 7, 20, 212, 184),
        Item("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 112, 214, 50, 14),
        Item("Button", IDCANCEL, "キャンセル"_sj, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 169, 214, 50, 14),
    };
    RegisterDialogTemplate(kBrowserTemplate, std::move(t));
  });
}

// Whether a folder holds a folder the browser lists (not a hidden one).
bool HasSubFolder(const std::string& onDisk) {
  std::error_code ec;
  for (stdfs::directory_iterator it(stdfs::path(onDisk), stdfs::directory_options::skip_permission_denied, ec), end;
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
    if (!ok_.IsEnabled()) return;
    if (const auto unheld = unheld_.find(tree_.GetSelectedItem()); unheld != unheld_.end()) {
      MessageBoxUtf8(Handle(), UnusableFolderText(unheld->second), GetWindowText(), MB_OK | MB_ICONWARNING);
      return;
    }
    Finish(true);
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
    const HTREEITEM top = tree_.InsertItem(root);
    paths_[top] = "/";
    onDisk_[top] = "/";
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
    const auto path = onDisk_.find(item);
    const bool has = path != onDisk_.end() && HasSubFolder(path->second);
    hasChildren_[item] = has;
    return has;
  }

  // Adds the sub-folders of a folder item once, each announcing whether it
  // has sub-folders of its own. Each one's path is built from its name on
  // disk; one whose name (or a parent's) the system cannot hold has no
  // path of the system's text: it is listed, and refused when chosen.
  void Fill(HTREEITEM item) {
    if (filled_.count(item) != 0) return;
    filled_[item] = true;
    const auto disk = onDisk_.find(item);
    if (disk == onDisk_.end()) return;
    const std::string onDisk = disk->second, path = paths_[item];
    const bool held = unheld_.count(item) == 0;
    struct Sub {
      std::string shown, onDisk;  // CP932 (lossy for a name not held); as on disk
      bool held;
    };
    std::vector<Sub> subs;
    std::error_code ec;
    for (stdfs::directory_iterator it(stdfs::path(onDisk), stdfs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code dirEc;
      if (!it->is_directory(dirEc)) continue;
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      Sub sub{{}, name, false};
      sub.held = plat::fs::HeldName(name, &sub.shown) && held;
      subs.push_back(std::move(sub));
    }
    std::sort(subs.begin(), subs.end(), [](const Sub& a, const Sub& b) {
      return a.shown != b.shown ? a.shown < b.shown : a.onDisk < b.onDisk;
    });
    for (const Sub& sub : subs) {
      TVINSERTSTRUCT child;
      child.hParent = item;
      child.item.mask = TVIF_TEXT | TVIF_CHILDREN;
      child.item.pszText = sub.shown.c_str();
      child.item.cChildren = I_CHILDRENCALLBACK;
      const HTREEITEM added = tree_.InsertItem(child);
      const std::string subOnDisk = onDisk == "/" ? "/" + sub.onDisk : onDisk + "/" + sub.onDisk;
      onDisk_[added] = subOnDisk;
      if (sub.held)
        paths_[added] = path == "/" ? "/" + sub.shown : path + "/" + sub.shown;
      else
        unheld_[added] = subOnDisk;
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
        if (unheld_.count(c) == 0 && tree_.GetItemText(c) == name) next = c;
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

  // A folder whose name cannot be held reaches the caller as an item
  // without a path; the browser tells so in its status line and leaves OK
  // to be pressed, which refuses it with the folder's name.
  void Announce(HTREEITEM item) {
    ITEMIDLIST selected{paths_[item]};
    Callback(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&selected));
    if (unheld_.count(item) != 0) {
      status_.SetWindowText("このフォルダ名には使用できない文字が含まれています。"_sj);
      ok_.Enable(true);
    }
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
  std::map<HTREEITEM, std::string> paths_;   // CP932; empty for the virtual node and a folder not held
  std::map<HTREEITEM, std::string> onDisk_;  // as the operating system spells it (no entry: virtual node)
  std::map<HTREEITEM, std::string> unheld_;  // folders whose path the system cannot hold, as on disk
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
