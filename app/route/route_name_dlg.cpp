/*
 * Builds the route name prompt and decides what OK does with the typed text. The caller sets name
 * and rename before the dialog runs; OnInitDialog keeps the starting name in original_, and OnOK
 * hands that, the text and the saved routes to CheckRouteName. A refusal leaves the dialog open,
 * and name changes only on acceptance.
 */
#include "app/route/route_name_dlg.h"

#include <mutex>

#include "platform/controls/input_method.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

void RegisterRouteNameTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.cx = 200;
    t.cy = 52;
    t.caption = "ルート保存"_sj;
    t.items = {
        Item("Static", 1310, "名称："_sj, WS_VISIBLE, 6, 9, 28, 9),
        Item("Edit", kRouteNameEdit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 34, 7, 160, 13),
        Item("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 88, 32, 50, 14),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 144, 32, 50, 14),
    };
    plat::dlg::RegisterDialogTemplate(kRouteNameTemplate, t);
  });
}

}  // namespace

CRouteNameDlg::CRouteNameDlg(HWND parent, const CSavedRouteList& list, std::function<void(std::string_view)> message)
    : CSkinDlg(kRouteNameTemplate, parent), list_(list), message_(std::move(message)) {
  // The template has to be registered before the dialog is created from its number; later dialogs
  // pass through call_once without effect.
  RegisterRouteNameTemplate();
  BindControl(kRouteNameEdit, &edit_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

// The window goes here, while the bound controls still exist: they are members, gone before the
// base destructor runs.
CRouteNameDlg::~CRouteNameDlg() { Destroy(); }

bool CRouteNameDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(edit_.Handle(), true);
  original_ = name;
  // The name goes into the favourite's title: the edit holds no more.
  edit_.SetLimitText(kRouteNameBytes);
  edit_.SetWindowText(CutRouteName(name));
  return true;
}

void CRouteNameDlg::OnOK() {
  std::string accepted;
  switch (CheckRouteName(edit_.GetWindowText(), rename, original_, list_, &accepted)) {
    case RouteNameVerdict::Empty:
      if (message_) message_("ルート名称を入力してください。"_sj);
      return;
    case RouteNameVerdict::Used:
      if (message_) message_("このルート名称はすでに登録されています。\n違う名称を入力してください。"_sj);
      return;
    case RouteNameVerdict::Unchanged:
      EndDialog(IDCANCEL);
      return;
    case RouteNameVerdict::Accepted:
      name = accepted;
      EndDialog(IDOK);
      return;
  }
}
