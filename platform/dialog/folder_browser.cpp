// The folder browser window over our tree view, buttons and static text.
#include "platform/dialog/folder_browser.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tree_view.h"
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

class BrowserWindow : public ctl::Control, public FolderBrowserWindow {
 public:
  explicit BrowserWindow(BROWSEINFO* info) : info_(info) {}
  ~BrowserWindow() override { Destroy(); }

  bool Open() {
    const std::string title = info_->lpszTitle != nullptr && *info_->lpszTitle != '\0' ? info_->lpszTitle : "フォルダの参照"_sj;
    if (!CreateEx(0, title, WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{0, 0, 340, 380}, info_->hwndOwner, 0)) return false;
    const RECT c = GetClientRect();
    if (!status_.Create("", WS_VISIBLE | SS_LEFT, RECT{10, 8, c.right - 10, 26}, Handle(), kStatusId)) return false;
    if (!tree_.Create(WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                      RECT{10, 30, c.right - 10, c.bottom - 46}, Handle(), kTreeId)) {
      return false;
    }
    if (!ok_.Create("OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{c.right - 180, c.bottom - 36, c.right - 100, c.bottom - 10},
                    Handle(), IDOK) ||
        !cancel_.Create("キャンセル"_sj, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        RECT{c.right - 90, c.bottom - 36, c.right - 10, c.bottom - 10}, Handle(), IDCANCEL)) {
      return false;
    }
    status_.Show((info_->ulFlags & BIF_STATUSTEXT) != 0);
    computer_ = tree_.InsertItem("コンピュータ"_sj);
    paths_[computer_] = "";
    const HTREEITEM root = tree_.InsertItem("/", computer_);
    paths_[root] = "/";
    Fill(root);
    tree_.Expand(computer_, TVE_EXPAND);
    CenterWindow();
    return true;
  }

  int Run() {
    Callback(BFFM_INITIALIZED, 0);
    if (!ended_ && tree_.GetSelectedItem() == 0) Select(computer_, true);
    if (BrowserResponder()) {
      BrowserResponder()(*this);
      if (!ended_) Finish(false);
      return ok_result_ ? 1 : 0;
    }
    ShowWindow(true);
    if (!ended_) loop_.Run();
    return ok_result_ ? 1 : 0;
  }

  // FolderBrowserWindow
  HWND Handle() const override { return Control::Handle(); }
  void Select(const std::string& path) override { Select(Find(path), true); }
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
        if (wParam != 0 && lParam != 0) Select(Find(reinterpret_cast<const char*>(lParam)), true);
        return 0;
      case WM_COMMAND:
        if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == IDOK) PressOk();
        if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == IDCANCEL) Cancel();
        return 0;
      case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
        if (nm != nullptr && nm->hdr.idFrom == kTreeId) {
          if (nm->hdr.code == TVN_ITEMEXPANDING && nm->action == TVE_EXPAND) {
            for (HTREEITEM c = tree_.GetChildItem(nm->itemNew.hItem); c != 0; c = tree_.GetNextSiblingItem(c)) Fill(c);
          }
          if (nm->hdr.code == TVN_SELCHANGED) Select(nm->itemNew.hItem, false);
        }
        return 0;
      }
      case WM_CLOSE: Cancel(); return 0;
      default: return Control::WindowProc(msg, wParam, lParam);
    }
  }

  std::string chosen;

 private:
  int Callback(UINT message, LPARAM lParam) {
    return info_->lpfn != nullptr ? info_->lpfn(Handle(), message, lParam, info_->lParam) : 0;
  }

  // Adds the sub-folders of a folder item once.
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
      const HTREEITEM child = tree_.InsertItem(name, item);
      paths_[child] = path == "/" ? "/" + name : path + "/" + name;
    }
  }

  // The deepest item on the way to `path` (the virtual node for an empty path).
  HTREEITEM Find(const std::string& path) {
    HTREEITEM item = computer_;
    if (path.empty() || path[0] != '/') return item;
    item = tree_.GetChildItem(computer_);
    std::string sofar = "/";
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

  bool Select(HTREEITEM item, bool move) {
    if (item == 0) return false;
    if (move) {
      tree_.SelectItem(item);
      for (HTREEITEM c = tree_.GetChildItem(item); c != 0; c = tree_.GetNextSiblingItem(c)) Fill(c);
    }
    ITEMIDLIST selected{paths_[item]};
    Callback(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&selected));
    return true;
  }

  void Finish(bool ok) {
    if (ended_) return;
    ended_ = true;
    ok_result_ = ok;
    if (ok) chosen = Selection();
    if (loop_.IsRunning()) loop_.End(0);
  }

  BROWSEINFO* info_;
  ctl::Static status_;
  ctl::TreeView tree_;
  ctl::Button ok_, cancel_;
  HTREEITEM computer_ = 0;
  std::map<HTREEITEM, std::string> paths_;
  std::map<HTREEITEM, bool> filled_;
  ModalLoop loop_;
  bool ended_ = false;
  bool ok_result_ = false;
};

}  // namespace

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info) {
  if (info == nullptr) return nullptr;
  BrowserWindow browser(info);
  if (!browser.Open()) return nullptr;
  Window* owner = Window::FromHandle(info->hwndOwner);
  const bool ownerWasEnabled = owner != nullptr && owner->IsEnabled();
  if (ownerWasEnabled) owner->Enable(false);
  const int ok = browser.Run();
  if (ownerWasEnabled) owner->Enable(true);
  if (ok == 0) return nullptr;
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
