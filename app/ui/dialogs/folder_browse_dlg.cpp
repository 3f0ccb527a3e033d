/*
 * Wraps the platform's folder browser in an object whose address travels through lParam, so that
 * the static callback can hand each browser message back to the instance. BFFM_INITIALIZED
 * preselects the start folder, and BFFM_SELCHANGED keeps current_, the status line and the OK
 * button in step with the selection. DoModal turns the item that comes back into a path in
 * chosen_, which BrowseForFolder returns together with the kind of drive.
 */
#include "app/ui/dialogs/folder_browse_dlg.h"

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

namespace {
// Counts bytes of the path without the three dots, so a 36-byte path comes out as 38 bytes at
// most.
constexpr std::size_t kStatusBytes = 35;
}  // namespace

CFolderBrowseDlg::CFolderBrowseDlg(const char* folder, UINT flags, plat::ctl::Control* owner)
    : current_(folder != nullptr ? folder : "") {
  info_.hwndOwner = owner != nullptr ? owner->Handle() : 0;
  info_.pidlRoot = nullptr;
  info_.pszDisplayName = displayName_;
  info_.lpszTitle = "";
  // Without BIF_STATUSTEXT the browser has no status line for SetStatusText to fill.
  info_.ulFlags = flags | BIF_STATUSTEXT;
  info_.lpfn = &CFolderBrowseDlg::BrowseCallback;
  info_.lParam = reinterpret_cast<LPARAM>(this);
  info_.iImage = 0;
}

int CFolderBrowseDlg::DoModal() {
  // Saved before the browser runs, because OnSelChanged overwrites current_ with each selection
  // and a cancel must still answer the start folder.
  chosen_ = current_;
  LPITEMIDLIST item = plat::dlg::SHBrowseForFolder(&info_);
  int result = IDCANCEL;
  // An item without a file-system path, such as a virtual folder, ends as IDCANCEL and leaves
  // chosen_ alone.
  if (item != nullptr && plat::dlg::SHGetPathFromIDList(item, path_)) {
    chosen_ = path_;
    result = IDOK;
  }
  // The item list belongs to the caller, so it is freed whether or not a path came out of it.
  plat::dlg::ILFree(item);
  browser_ = 0;
  return result;
}

std::string CFolderBrowseDlg::ShortenPath(const std::string& path) {
  if (path.size() <= kStatusBytes) return path;
  return path.substr(0, plat::text::SafeCutLength(path, kStatusBytes)) + "...";
}

int CFolderBrowseDlg::BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
  if (data != 0) reinterpret_cast<CFolderBrowseDlg*>(data)->OnBrowseMessage(browser, message, lParam);
  return 0;
}

void CFolderBrowseDlg::OnBrowseMessage(HWND browser, UINT message, LPARAM lParam) {
  browser_ = browser;
  if (message == BFFM_INITIALIZED) OnInitialized();
  if (message == BFFM_SELCHANGED) OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
}

void CFolderBrowseDlg::OnInitialized() {
  SetSelection(current_.c_str());
  SetStatusText(ShortenPath(current_).c_str());
  EnableOK(false);
}

void CFolderBrowseDlg::OnSelChanged(LPCITEMIDLIST item) {
  // Cleared first, so that a failed lookup leaves an empty path and not the previous one; the
  // empty path then disables OK and blanks the status line.
  path_[0] = '\0';
  plat::dlg::SHGetPathFromIDList(item, path_);
  current_ = path_;
  EnableOK(path_[0] != '\0');
  SetStatusText(ShortenPath(current_).c_str());
}

void CFolderBrowseDlg::EnableOK(bool enable) {
  plat::SendMessage(browser_, BFFM_ENABLEOK, 0, enable ? 1 : 0);
  if (plat::Window* w = plat::Window::FromHandle(browser_)) {
    if (plat::ctl::Control* ok = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(*w, IDOK))) ok->Enable(enable);
  }
}

void CFolderBrowseDlg::SetSelection(const char* path) {
  // The 1 in wParam says that lParam is a path string and not an item list.
  plat::SendMessage(browser_, BFFM_SETSELECTION, 1, reinterpret_cast<LPARAM>(path));
}

void CFolderBrowseDlg::SetStatusText(const char* text) {
  plat::SendMessage(browser_, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::optional<BrowsedFolder> BrowseForFolder(const std::string& start, plat::ctl::Control* owner) {
  CFolderBrowseDlg browser(start.c_str(), 0, owner);
  if (browser.DoModal() != IDOK) return std::nullopt;
  BrowsedFolder chosen;
  chosen.path = browser.GetFolderPath();
  chosen.drive = plat::fs::DriveKindOf(plat::fs::ToNative(chosen.path));
  return chosen;
}
