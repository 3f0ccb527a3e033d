// CMemberSearchDlg: finding users by user ID or mail address, and the
// templates of the group edit and member search dialogs.
#include <mutex>

#include "app/favorites/groups/group_edit_dlg.h"
#include "app/service/group_box_manager.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
namespace sids = member_search_ids;

namespace {

// Both limits are compared with std::string sizes, so they count bytes and a double-byte character
// uses two. The larger one also sizes the buffer in Search, which therefore holds either kind of
// word.
constexpr std::size_t kIdChars = 32, kMailChars = 128;

// The search text trimmed of blanks with every full-width space removed.
std::string SearchWord(std::string_view typed) {
  const std::string wide = "　"_sj;
  std::string text(typed);
  for (std::size_t at = 0; (at = text.find(wide, at)) != std::string::npos;) {
    // Only a space that starts on a character boundary.
    std::size_t i = 0;
    // Walks the text from its start, because a trail byte followed by an ASCII character can look
    // like the full-width space (81 40). In "メ@", bytes 83 81 40, find reports 1, but i steps from
    // 0 to 2, so nothing is erased and the search goes on from 2.
    while (i < at) i += (static_cast<unsigned char>(text[i]) >= 0x81 && static_cast<unsigned char>(text[i]) <= 0x9F) ||
                                (static_cast<unsigned char>(text[i]) >= 0xE0 && static_cast<unsigned char>(text[i]) <= 0xFC)
                            ? 2
                            : 1;
    if (i == at) {
      // The position stays where it is after an erase, so a run of full-width spaces is removed
      // one by one.
      text.erase(at, wide.size());
    } else {
      at = i;
    }
  }
  // Trimming comes after the removal, so blanks that stood next to a full-width space at either
  // end go too. Text of blanks alone gives an empty word.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

CMemberSearchDlg::CMemberSearchDlg(HWND parent, CGroupEditDlg& edit, CGroupEditHost& host)
    : CSkinDlg(kMemberSearchTemplate, parent), edit_(edit), host_(host) {
  // The template has to be registered before the window can be made from it; repeated calls do
  // nothing.
  RegisterGroupEditTemplates();
  BindControl(sids::kGroupLabel, &groupLabel_);
  BindControl(sids::kGroupName, &groupName_);
  BindControl(sids::kText, &text_);
  BindControl(sids::kResults, &results_);
  BindControl(sids::kCount, &count_);
  BindControl(sids::kSearch, &search_);
  BindControl(sids::kAdd, &add_);
  BindControl(sids::kCancel, &cancel_);
  BindControl(sids::kById, &byId_);
  BindControl(sids::kByMail, &byMail_);
}

// The window goes while the bound control members still exist; they are destroyed before the base
// class destructor runs.
CMemberSearchDlg::~CMemberSearchDlg() { Destroy(); }

bool CMemberSearchDlg::OnInitDialog() {
  ModifyStyle(WS_CAPTION | WS_SYSMENU, 0);
  // Both choices are owner-drawn buttons in the template, so each is told its partner here. ID
  // search is the initial choice.
  byId_.SetPartner(0, &byMail_);
  byMail_.SetPartner(0, &byId_);
  byId_.SetCheckState(1);
  byId_.FitTemplateRow();
  byMail_.FitTemplateRow();
  search_.Enable(false);
  add_.Enable(false);
  count_.ShowWindow(false);
  groupLabel_.ShowWindow(false);
  return true;
}

// Prepares the window for another use, since it is hidden rather than destroyed after adding or
// cancelling. With found_ at 0, selecting a row cannot enable the add button until ShowResult
// reports a hit. The member count is a snapshot that AddChosen relies on.
void CMemberSearchDlg::Open(int memberCount, std::string_view groupName) {
  memberCount_ = memberCount;
  found_ = 0;
  text_.SetWindowText("");
  add_.Enable(false);
  search_.SetWindowText("検索"_sj);
  search_.Enable(false);
  groupName_.SetWindowText(groupName);
}

// Ends a running search: the caption returns to "検索" whether or not anything was found, so the
// next click searches again. The rows must already be in the list, because the first one is
// selected here.
void CMemberSearchDlg::ShowResult(int found) {
  found_ = found;
  if (found > 0) {
    add_.Enable(true);
    results_.SetFocus();
    results_.SetSel(0, true);
  } else {
    host_.ShowMessage("該当するユーザを見つけることができませんでした。"_sj, MB_OK);
  }
  search_.SetWindowText("検索"_sj);
}

void CMemberSearchDlg::Search() {
  edit_.FreeCandidates();
  CGroupBoxManager& groups = host_.Groups();
  // The button's caption is the search state: anything but "検索" means a request is running, and
  // this click stops it. The button stays disabled during the bounded wait, and the caption is
  // restored whatever the wait returns.
  if (search_.GetWindowText() != "検索"_sj) {
    search_.Enable(false);
    groups.StopRequest(1, 100);
    groups.WaitForWorker(1, kGroupWaitLimitMs);
    search_.SetWindowText("検索"_sj);
    search_.Enable(true);
    return;
  }
  const bool byMail = byMail_.GetCheckState() == 1;
  const std::size_t limit = byMail ? kMailChars : kIdChars;
  const std::string word = SearchWord(text_.GetWindowText());
  // An ID of 16 double-byte characters is 32 bytes and passes; 17 make 34 and are refused before
  // anything is sent.
  if (word.size() > limit) {
    std::string message = "指定できる文字列は【%d】文字までです"_sj;
    message.replace(message.find("%d"), 2, std::to_string(limit));
    host_.ShowMessage(message, MB_OK);
    text_.SetFocus();
    return;
  }
  // string::copy writes no terminator; the zero fill supplies it, and the extra byte keeps it even
  // for a 128-byte word.
  char buffer[kMailChars + 1] = {};
  word.copy(buffer, word.size());
  // The check edits the buffer in place, so the request carries the cleaned text. A refusal
  // returns before the old results are cleared.
  if (!host_.ValidateInputText(buffer, text_.Handle(), sizeof buffer)) return;
  results_.ResetContent();
  add_.Enable(false);
  search_.SetWindowText("中止"_sj);
  // A result of 0 puts the caption back at once; otherwise it stays "中止" until ShowResult or a
  // stop.
  if (groups.SearchUser(byMail ? 2 : 1, buffer) == 0) search_.SetWindowText("検索"_sj);
}

void CMemberSearchDlg::AddChosen() {
  const int chosen = static_cast<int>(results_.GetSelItems().size());
  // Reaching the limit exactly is allowed: with a limit of 10 and 8 members, two chosen users pass
  // and three are refused.
  if (chosen + memberCount_ > host_.MaxGroupMembers()) {
    host_.ShowMessage("メンバー数の上限を超えてしまうために、選択されているメンバーを追加できません。"_sj, MB_OK);
    return;
  }
  // The window stays open when AddSelected returns false, so the selection can be changed.
  if (edit_.AddSelected(true)) ShowWindow(false);
}

void CMemberSearchDlg::OnCancel() {
  edit_.AddSelected(false);
  ShowWindow(false);
}

bool CMemberSearchDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // Return in the text field is consumed even while the button is disabled, so it never reaches
  // the base class handling. During a search it stops the request, as a click would.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == text_.Handle()) {
    if (search_.IsEnabled()) Search();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CMemberSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == sids::kText && code == EN_CHANGE) {
    // Tests the cleaned word, so typing only blanks or full-width spaces leaves the button
    // disabled.
    search_.Enable(!SearchWord(text_.GetWindowText()).empty());
    return true;
  }
  if (id == sids::kResults) {
    if (code == LBN_SELCHANGE) add_.Enable(found_ > 0 && !results_.GetSelItems().empty());
    return true;
  }
  if (code == BN_CLICKED) {
    if (id == sids::kSearch) {
      Search();
      return true;
    }
    if (id == sids::kAdd) {
      AddChosen();
      return true;
    }
    if (id == sids::kCancel) {
      OnCancel();
      return true;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;

void RegisterGroupEdit() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 163;
  t.cy = 198;
  namespace g = group_edit_ids;
  // The right-hand controls end at 159 (4 + 155 for the frame, 121 + 38 for the last button),
  // which leaves a margin of 4 in the width of 163.
  t.items = {
      Item("Static", g::kNameLabel, "グループ名"_sj, kVisible, 6, 6, 43, 9),
      Item("Edit", g::kName, "", kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 4, 107, 12),
      Item("Static", g::kCommentLabel, "詳細"_sj, kVisible, 6, 22, 40, 10),
      Item("Edit", g::kComment, "", kVisible | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 48, 20, 109,
           28),
      Item("Button", g::kPublish, "このグループに自己位置を公開する"_sj, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 52,
           151, 10),
      Item("Button", g::kGroupBox, "現在のメンバー"_sj, kVisible | BS_GROUPBOX, 4, 64, 155, 112),
      Item("ListBox", g::kMembers, "",
           kVisible | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_OWNERDRAWVARIABLE, 8,
           74, 147, 80),
      Item("Button", g::kAddMember, "メンバー追加"_sj, kSkinButton, 8, 158, 60, 13),
      Item("Button", g::kDeleteMember, "メンバー削除"_sj, kSkinButton, 72, 158, 60, 13),
      Item("Button", g::kLeave, "脱退"_sj, kSkinButton, 4, 180, 36, 13),
      Item("Button", g::kJoin, "参加中止"_sj, kSkinButton, 42, 180, 36, 13),
      Item("Button", g::kConfirm, "作成"_sj, kSkinButton, 80, 180, 38, 13),
      Item("Button", g::kClose, "戻る"_sj, kSkinButton, 121, 180, 38, 13),
  };
  plat::dlg::RegisterDialogTemplate(kGroupEditTemplate, t);
}

void RegisterMemberSearch() {
  DialogTemplate t;
  // OnInitDialog takes the caption and system menu off again.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The skinned choices draw their labels beside a 20-pixel mark in the
  // 13-pixel face: wide enough for "メールアドレスで検索" whole.
  t.cx = 172;
  t.cy = 170;
  namespace s = member_search_ids;
  // The group label and the count have no visible style, and OnInitDialog hides them as well; the
  // label's place is covered by the group name field. The rows end at 166 (6 + 160, 129 + 37, 122
  // + 44), except the mail choice, which needs 168 for its label.
  t.items = {
      Item("Static", s::kGroupLabel, "グループ名"_sj, 0, 6, 6, 43, 9),
      Item("Edit", s::kGroupName, "", kVisible | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 6, 4, 160, 12),
      Item("Button", s::kById, "ID で検索"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 6, 20, 57, 10),
      Item("Button", s::kByMail, "メールアドレスで検索"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 64, 20, 104, 10),
      Item("Edit", s::kText, "", kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 34, 119, 12),
      Item("Button", s::kSearch, "検索"_sj, kSkinButton, 129, 34, 37, 13),
      Item("ListBox", s::kResults, "", kVisible | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL,
           6, 50, 160, 96),
      Item("Static", s::kCount, "", 0, 6, 148, 80, 10),
      Item("Button", s::kAdd, "追加"_sj, kSkinButton, 75, 152, 44, 13),
      Item("Button", s::kCancel, "ｷｬﾝｾﾙ"_sj, kSkinButton, 122, 152, 44, 13),
  };
  plat::dlg::RegisterDialogTemplate(kMemberSearchTemplate, t);
}

}  // namespace

void RegisterGroupEditTemplates() {
  static std::once_flag once;
  // Registers both templates together, so whichever dialog is made first also prepares the other.
  std::call_once(once, [] {
    RegisterGroupEdit();
    RegisterMemberSearch();
  });
}
