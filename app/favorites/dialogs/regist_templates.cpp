// The dialog templates of the register panel and the icon selection window.
#include <mutex>

#include "app/favorites/rules/field_rules.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogItemTemplate;
using plat::dlg::DialogTemplate;

constexpr std::uint32_t kList = dlgstyle::kCombo;
using dlgstyle::kEdit;
constexpr std::uint32_t kButton = dlgstyle::kSkinButton;

// Adds WS_VISIBLE to the given style, so every control of both templates starts shown, including
// those laid on the same spot. Which of them is seen has to be settled by hiding the others at run
// time.
DialogItemTemplate Item(const char* cls, int id, const std::string& text, std::uint32_t style, int x, int y, int cx,
                        int cy) {
  return plat::dlg::Item(cls, id, text, style | WS_VISIBLE, x, y, cx, cy);
}

// Builds the panel in dialog units. The genre label and combo box occupy the same place as the
// genre name label and edit, and the sub-genre controls are doubled likewise, so one set must be
// hidden. A combo box's height of 120 includes its dropped list. The combo boxes end at 4 + 104 =
// 108, clear of the close button at 112.
void RegisterRegist() {
  DialogTemplate t = plat::dlg::ChildTemplate(124, 300);
  t.items = {
      Item("Static", kRegistGenreLabel, "ｼﾞｬﾝﾙ選択"_sj, SS_LEFT, 4, 4, 60, 8),
      Item("ComboBox", kRegistGenreCombo, "", kList, 4, 13, 104, 120),
      Item("Static", kRegistGenreNameLabel, "ｼﾞｬﾝﾙ"_sj, SS_LEFT, 4, 4, 60, 8),
      Item("Edit", kRegistGenreNameEdit, "", kEdit, 4, 13, 104, 12),
      Item("Static", kRegistSubGenreLabel, "ｻﾌﾞｼﾞｬﾝﾙ選択"_sj, SS_LEFT, 4, 28, 60, 8),
      Item("ComboBox", kRegistSubGenreCombo, "", kList, 4, 37, 104, 120),
      Item("Static", kRegistSubNameLabel, "ｻﾌﾞｼﾞｬﾝﾙ"_sj, SS_LEFT, 4, 28, 60, 8),
      Item("Edit", kRegistSubNameEdit, "", kEdit, 4, 37, 104, 12),
      Item("Button", kRegistClose, "×"_sj, kButton, 112, 2, 10, 10),
  };
  // Title and comment stacked from the top, the other fields one row each.
  t.items.push_back(Item("Static", FieldLabelId(fav::kTitle), fav::RuleOf(fav::kTitle).label, SS_LEFT, 4, 52, 60, 8));
  t.items.push_back(Item("Edit", fav::RuleOf(fav::kTitle).editId, "", kEdit, 4, 61, 116, 12));
  t.items.push_back(
      Item("Static", FieldLabelId(fav::kComment), fav::RuleOf(fav::kComment).label, SS_LEFT, 4, 76, 60, 8));
  // ES_WANTRETURN lets Enter start a new line in the comment instead of pressing a default button.
  t.items.push_back(Item("Edit", fav::RuleOf(fav::kComment).editId, "",
                         WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, 4, 85, 116, 36));
  int y = 124;
  // Relies on title and comment having indices below kPostNo; otherwise they would get a second
  // box with the same id. Rows start at 124, 138, 152 and so on, and the offset of 2 centres an 8
  // unit label beside its 12 unit box.
  for (int f = fav::kPostNo; f < fav::kFieldCount; ++f, y += 14) {
    t.items.push_back(Item("Static", FieldLabelId(f), fav::RuleOf(f).label, SS_LEFT, 4, y + 2, 40, 8));
    t.items.push_back(Item("Edit", fav::RuleOf(f).editId, "", kEdit, 46, y, 74, 12));
  }
  // After the loop y is one pitch below the last row, so the buttons move down by themselves when
  // a field is added; the template's height of 300 does not.
  t.items.push_back(Item("Button", kRegistPreview, "詳細ﾌﾟﾚﾋﾞｭｰ >>"_sj, kButton, 60, y + 2, 60, 13));
  y += 18;
  // The four buttons stand one unit apart and end at 91 + 29 = 120, flush with the field boxes (46
  // + 74).
  t.items.push_back(Item("Button", kRegistClear, "ｸﾘｱ"_sj, kButton, 4, y, 28, 13));
  t.items.push_back(Item("Button", kRegistCancel, "ｷｬﾝｾﾙ"_sj, kButton, 33, y, 28, 13));
  t.items.push_back(Item("Button", kRegistDelete, "削除"_sj, kButton, 62, y, 28, 13));
  t.items.push_back(Item("Button", kRegistButton, "登録"_sj, kButton, 91, y, 29, 13));
  plat::dlg::RegisterDialogTemplate(kMyBoxRegistTemplate, t);
}

void RegisterIconSelect() {
  DialogTemplate t;
  // Placed by its initialisation at the saved position (never centred over it).
  t.style = WS_POPUP | WS_CAPTION | DS_CENTER;
  t.cx = 150;
  t.cy = 140;
  // The prompt ends at 28 and the buttons begin at 124, which leaves the space between them
  // without a control. IDCANCEL is the id a dialog also sends for Escape.
  t.items = {
      Item("Static", kIconKindLabel, "ｱｲｺﾝの種類："_sj, SS_LEFT, 4, 6, 44, 8),
      Item("ComboBox", kIconKindCombo, "", kList, 52, 4, 90, 100),
      Item("Static", kIconPrompt, "ｱｲｺﾝを選択してください。"_sj, SS_LEFT, 4, 20, 120, 8),
      Item("Button", kIconChange, "ｱｲｺﾝ変更"_sj, kButton, 50, 124, 46, 13),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kButton, 100, 124, 46, 13),
      Item("Button", kIconHiddenClose, "×"_sj, kButton, 138, 2, 10, 10),
  };
  plat::dlg::RegisterDialogTemplate(kIconSelectTemplate, t);
}

}  // namespace

void RegisterRegistDialogTemplates() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent caller waits until both templates are registered.
  std::call_once(once, [] {
    RegisterRegist();
    RegisterIconSelect();
  });
}
