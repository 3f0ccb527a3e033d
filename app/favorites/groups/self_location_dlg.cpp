/*
 * Publishes a position picked on the map, with a message, to the groups ticked in a check-box
 * tree. SearchGroups empties the tree and requests the list, OnSearchGroupBox refills it from the
 * answer, OnOK sends the publish request and OnSelfLocation handles its answer. Tree items carry
 * bare pointers to the records owned by groups_, so the two are emptied and filled together. The
 * caption of the publish button doubles as the state: "中止" means a request is running, and OnOK
 * then stops it instead of sending another.
 */
#include "app/favorites/groups/self_location_dlg.h"

#include <mutex>

#include "app/favorites/groups/pos_file.h"
#include "app/service/group_box_manager.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/dialog_template.h"
#include "platform/sync/thread.h"
#include "platform/window/cursor.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace self_location_ids;
using searchpage::CheckBoxStrip;
using searchpage::kCheckedImage;
using searchpage::kUncheckedImage;

namespace {

constexpr int kInvited = 10;
constexpr int kMaxMessageBytes = 1000;
constexpr std::uint32_t kPositionStopPauseMs = 500;

// Builds a two-line item: the group name, then the comment in brackets, indented by three spaces.
// Line breaks inside the comment become single spaces ("a\r\nb" gives "a b") so that the item
// stays at two lines. The loop ends because a replacement cannot form a new "\r\n".
std::string ItemText(const tagSGROUPDATA& g) {
  std::string comment = g.cmt;
  for (std::size_t at; (at = comment.find("\r\n")) != std::string::npos;) comment.replace(at, 2, " ");
  return std::string(g.grnm) + "\r\n   (" + comment + ")";
}

// A tree view keeps the state image index in bits 12 to 15 of the item state, so image 1 becomes
// 0x1000. The result is to be used with TVIS_STATEIMAGEMASK.
UINT StateOf(int image) { return static_cast<UINT>(image) << 12; }

}  // namespace

void RegisterSelfLocationTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 189;
    t.cy = 151;
    t.caption = "みんなに公開するメッセージ"_sj;
    constexpr std::uint32_t kShown = WS_VISIBLE;
    t.items = {
        Item("Static", kTreeLabel, "自分の場所を公開するグループの選択"_sj, kShown | SS_LEFT, 5, 4, 179, 10),
        Item("SysTreeView32", kTree, "", kShown | WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS, 5, 15, 179, 56),
        Item("Static", kMessageLabel, "みんなに公開するメッセージ"_sj, kShown | SS_LEFT, 5, 75, 179, 10),
        Item("Edit", kMessage, "", kShown | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 5, 86,
             179, 27),
        // Two lines: the note is wider than the dialog.
        Item("Static", kNote, "※公開すると自分の場所がﾒﾝﾊﾞｰに見えるようになります。"_sj, kShown | SS_LEFT, 5, 115, 179,
             18),
        Item("Button", IDOK, "公開"_sj, kShown | WS_TABSTOP | BS_OWNERDRAW, 80, 134, 50, 13),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kShown | WS_TABSTOP | BS_OWNERDRAW, 134, 134, 50, 13),
    };
    plat::dlg::RegisterDialogTemplate(kSelfLocationTemplate, t);
  });
}

CSelfLocationDlg::CSelfLocationDlg(HWND parent, CGroupHost& host) : CSkinDlg(kSelfLocationTemplate, parent), host_(host) {
  // The base class has only been given the template's number so far; the template itself has to be
  // registered before Create builds the window from it.
  RegisterSelfLocationTemplate();
  BindControl(kTree, &tree_);
  BindControl(kMessage, &message_);
  BindControl(IDOK, &publish_);
  BindControl(IDCANCEL, &cancel_);
}

// Destroys the window while the bound controls and the group records are still alive; members are
// destroyed only after this body.
CSelfLocationDlg::~CSelfLocationDlg() { Destroy(); }

bool CSelfLocationDlg::Create() { return CSkinDlg::Create(); }

bool CSelfLocationDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(message_.Handle(), true);
  tree_.SetStateImages(CheckBoxStrip(), 16);
  // The new state passed by the tree is ignored, since Toggle works it out from the item's current
  // image.
  tree_.onToggle = [this](HTREEITEM item, bool) { Toggle(item); };
  return true;
}

void CSelfLocationDlg::SearchGroups() {
  tree_.DeleteAllItems();
  groups_.clear();
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // Waits only when the request was really started (1), and no longer than waitLimitMs, so a slow
  // service cannot hold the GUI thread for good.
  if (CGroupDlg::RequestGroupList(host_.Groups()) == 1) host_.Groups().WaitForWorker(kGroupKind, waitLimitMs);
  plat::SetCursor(previous);
}

void CSelfLocationDlg::OnSearchGroupBox() {
  // A new list drops the picked position, so OnOK asks for a click on the map until SetPosition is
  // called again.
  lon_ = lat_ = 0;
  if (!host_.LastAnswerOk()) {
    publish_.Enable(false);
    message_.Enable(false);
  } else {
    tree_.DeleteAllItems();  // its items point at the records
    groups_.clear();
    CGroupBoxManager& groups = host_.Groups();
    const int total = groups.GetTotalCount(kGroupKind);
    for (int i = 0; i < total; ++i) {
      auto record = std::make_unique<tagSGROUPDATA>();
      // A record that cannot be read ends the list; the groups inserted before it stay usable.
      if (groups.GetGroupData(i, record.get()) == 0) break;
      if (record->ustat == kInvited) continue;
      const HTREEITEM item = tree_.InsertItem(ItemText(*record));
      // The pointer stays valid after the move into groups_, because the vector holds unique_ptrs
      // and the record itself does not move when the vector grows.
      tree_.SetItemData(item, reinterpret_cast<LPARAM>(record.get()));
      const bool ticked = host_.PositionFlags().Contains(record->gid);
      tree_.SetItemState(item, StateOf(ticked ? kCheckedImage : kUncheckedImage), TVIS_STATEIMAGEMASK);
      groups_.push_back(std::move(record));
    }
    message_.Enable(true);
    EnablePublish();
  }
  // Done for a failed answer too, so that the main window does not stay disabled.
  host_.EnableMainWindow(true);
}

void CSelfLocationDlg::Toggle(HTREEITEM item) {
  if (item == 0) return;
  const bool ticked = tree_.GetItemState(item, TVIS_STATEIMAGEMASK) == StateOf(kCheckedImage);
  tree_.SetItemState(item, StateOf(ticked ? kUncheckedImage : kCheckedImage), TVIS_STATEIMAGEMASK);
  tree_.SelectItem(item);
  EnablePublish();
}

std::vector<std::string> CSelfLocationDlg::TickedIds() const {
  std::vector<std::string> ids;
  // Walking the root's siblings reaches all groups, because OnSearchGroupBox inserts them without
  // a parent.
  for (HTREEITEM item = tree_.GetRootItem(); item != 0; item = tree_.GetNextSiblingItem(item)) {
    if (tree_.GetItemState(item, TVIS_STATEIMAGEMASK) != StateOf(kCheckedImage)) continue;
    const auto* record = reinterpret_cast<const tagSGROUPDATA*>(tree_.GetItemData(item));
    if (record != nullptr) ids.emplace_back(record->gid);
  }
  return ids;
}

void CSelfLocationDlg::EnablePublish() { publish_.Enable(!TickedIds().empty()); }

void CSelfLocationDlg::OnOK() {
  host_.ResetPublishButton();
  CGroupBoxManager& groups = host_.Groups();
  if (publish_.GetWindowText() == "中止"_sj) {
    // Stopping blocks the GUI thread: the request is told to stop, the worker is waited for up to
    // waitLimitMs, and a pause of 500 ms follows. The caption returns to "公開" only then, so the
    // next click counts as a new publication.
    publish_.Enable(false);
    Enable(true);
    groups.StopRequest(kPositionKind, 0);
    groups.WaitForWorker(kPositionKind, waitLimitMs);
    plat::Sleep(kPositionStopPauseMs);
    publish_.SetWindowText("公開"_sj);
    publish_.Enable(true);
    cancel_.Enable(true);
    return;
  }
  // Zero in either coordinate counts as no position picked, matching the reset in
  // OnSearchGroupBox.
  if (lon_ == 0 || lat_ == 0) {
    host_.ShowMessage("登録する地点を地図上でクリックしてください。"_sj, MB_OK);
    return;
  }
  std::string ids;
  // Each id is followed by a comma, and the last comma is taken off before sending: "a,b," becomes
  // "a,b". An empty string here means that nothing is ticked.
  for (const std::string& id : TickedIds()) ids += id + ",";
  if (ids.empty()) {
    host_.ShowMessage("グループを１つ以上選択してください。"_sj, MB_OK);
    return;
  }
  const std::string message = host_.CleanText(message_.GetWindowText(), kMaxMessageBytes);
  // The buttons change before the request goes out, so they already show the running state when an
  // answer arrives.
  publish_.SetWindowText("中止"_sj);
  cancel_.Enable(false);
  ids.pop_back();
  Enable(true);
  const std::string title = host_.AccountId();
  // Any result but 1 is treated as not started. No answer is waited for, so the buttons are put
  // back here and not in OnSelfLocation.
  if (groups.AddSelfLocation(ids.c_str(), lon_, lat_, "1", title.c_str(), message.c_str()) != 1) {
    publish_.SetWindowText("公開"_sj);
    cancel_.Enable(true);
    return;
  }
  if (CGroupDlg* window = host_.GroupWindow()) window->EnableControls(false);
}

void CSelfLocationDlg::OnSelfLocation() {
  Enable(true);
  CGroupDlg* window = host_.GroupWindow();
  if (!host_.LastAnswerOk()) {
    if (window != nullptr) window->EnableControls(true);
  } else {
    // Remembered until the dialog is cancelled, where it decides whether the group list has to be
    // requested again.
    published = true;
    ShowWindow(false);
    // Set before the list is requested, so that the flag is in place when the refresh is answered.
    if (window != nullptr) window->startRadarAfterRefresh = true;
    CGroupDlg::RequestGroupList(host_.Groups());
  }
  publish_.SetWindowText("公開"_sj);
  cancel_.Enable(true);
  host_.EndPublishMode(message_.GetWindowText());
}

void CSelfLocationDlg::OnCancel() {
  // Cancel is disabled while a publication runs; a cancel that arrives by another way than the
  // button is ignored as well.
  if (!cancel_.IsEnabled()) return;
  host_.ClosePublishMode();
  CGroupDlg* window = host_.GroupWindow();
  // The list is refreshed only when the group window is visible and a publication succeeded since
  // the last cancel. Its list and buttons are switched off before the request.
  if (window != nullptr && window->IsWindowVisible() && published) {
    window->ListPage().UpdateButtons(false);
    window->ListPage().List().Enable(false);
    CGroupDlg::RequestGroupList(host_.Groups());
  }
  published = false;
}
