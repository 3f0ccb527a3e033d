// The dialog templates of the print panel, the measuring bar and panel,
// the map link panel and the printer setup.
#include <mutex>

#include "app/tools/tool_windows.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;
using namespace tool_ids;

using namespace dlgstyle;
// The layout and colour lists share the common combo style. The speed box does not use it, because
// it must also accept typed text.
constexpr std::uint32_t kList = kCombo;
// Marks items that share one id because no control is bound to them, such as captions and unit
// labels.
constexpr int kNoId = -1;

// The page is 150 units wide with content from 4 to 146, so a margin of 4 stays on both sides.
void RegisterPrintPanel() {
  DialogTemplate t = plat::dlg::ChildTemplate(150, 344);
  // The order of the items is also the tab order. The two margin rows are 16 units apart and the
  // right column repeats the left one 66 units further on, so a field moved in one place needs its
  // partner moved too. The comment box takes Enter as a new line instead of passing it to the
  // default button. The low resolution box is created with its visible bit removed and so starts
  // hidden. The 80 units of a combo box include its dropped list.
  t.items = {
      Item("Static", kNoId, "用紙サイズ"_sj, kVisible, 4, 4, 60, 9),
      Item("Static", kPaperName, "", kVisible | SS_NOPREFIX, 8, 14, 138, 9),
      Item("Static", kNoId, "レイアウト"_sj, kVisible, 4, 28, 60, 9),
      Item("ComboBox", kLayout, "", kList, 8, 38, 138, 80),
      Item("Button", kMarginGroup, "余白サイズ"_sj, kVisible | BS_GROUPBOX, 4, 54, 142, 44),
      Item("Static", kNoId, "左"_sj, kVisible, 10, 66, 10, 9),
      Item("Edit", kLeft, "", kEdit, 22, 64, 30, 12),
      Item("Static", kNoId, "mm", kVisible, 54, 66, 14, 9),
      Item("Static", kNoId, "右"_sj, kVisible, 76, 66, 10, 9),
      Item("Edit", kRight, "", kEdit, 88, 64, 30, 12),
      Item("Static", kNoId, "mm", kVisible, 120, 66, 14, 9),
      Item("Static", kNoId, "上"_sj, kVisible, 10, 82, 10, 9),
      Item("Edit", kTop, "", kEdit, 22, 80, 30, 12),
      Item("Static", kNoId, "mm", kVisible, 54, 82, 14, 9),
      Item("Static", kNoId, "下"_sj, kVisible, 76, 82, 10, 9),
      Item("Edit", kBottom, "", kEdit, 88, 80, 30, 12),
      Item("Static", kNoId, "mm", kVisible, 120, 82, 14, 9),
      Item("Button", kNoAutoUpdate, "自動更新を行わない"_sj, kCheck, 4, 102, 142, 10),
      Item("Button", kApplyTexts, "タイトル/コメントを反映"_sj, kPush, 58, 114, 88, 13),
      Item("Static", kNoId, "タイトル"_sj, kVisible, 4, 132, 60, 9),
      Item("Button", kTitleFont, "ﾌｫﾝﾄ"_sj, kPush, 116, 130, 30, 12),
      Item("RichEdit20A", kTitle, "", kEdit, 4, 144, 142, 14),
      Item("Static", kNoId, "コメント"_sj, kVisible, 4, 162, 60, 9),
      Item("Button", kCommentFont, "ﾌｫﾝﾄ"_sj, kPush, 116, 160, 30, 12),
      Item("RichEdit20A", kComment, "", kEdit | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, 4, 174,
           142, 52),
      Item("Button", kColourGroup, "地図表示色設定"_sj, kVisible | BS_GROUPBOX, 4, 230, 142, 30),
      Item("ComboBox", kColour, "", kList, 10, 242, 130, 80),
      Item("Button", kAdmin, "行政界を印刷"_sj, kCheck, 4, 264, 80, 10),
      Item("Button", kLowResolution, "低解像度印刷"_sj, kCheck & ~kVisible, 86, 264, 60, 10),
      Item("Button", kBackground, "背景色を印刷"_sj, kCheck, 4, 276, 80, 10),
      Item("Button", kMonochrome, "モノクロ印刷"_sj, kCheck, 4, 288, 80, 10),
      Item("Button", kResultIcons, "検索結果アイコンを印刷"_sj, kCheck, 4, 300, 110, 10),
      Item("Button", kPrinterSetup, "プリンタの設定"_sj, kPush, 4, 314, 60, 14),
      Item("Button", IDOK, "印    刷"_sj, kPush, 68, 314, 50, 14),
      Item("Button", IDCANCEL, "×"_sj, kPush, 122, 314, 24, 14),
  };
  plat::dlg::RegisterDialogTemplate(kPrintPanelTemplate, t);
}

// The time line has no visible style and starts hidden. It begins at 14 while the text line covers
// 8 to 17, so where they stand here the two would overlap if both were shown.
void RegisterMeasureBar() {
  DialogTemplate t = plat::dlg::ChildTemplate(250, 26);
  // The mode button's caption here is only its first text. The last button ends at 222 + 24 = 246,
  // which leaves 4 of the 250 units.
  t.items = {
      Item("Static", kBarText, "", kVisible, 4, 8, 120, 9),
      Item("Static", kBarTime, "", 0, 4, 14, 120, 9),
      Item("Button", kDetail, "詳細"_sj, kPush, 128, 6, 28, 14),
      Item("Button", kBarClear, "クリア"_sj, kPush, 158, 6, 28, 14),
      Item("Button", kModeButton, "距離"_sj, kPush, 188, 6, 28, 14),
      Item("Button", IDCANCEL, "×"_sj, kPush, 222, 6, 24, 14),
  };
  plat::dlg::RegisterDialogTemplate(kMeasureBarTemplate, t);
}

// The unit buttons are owner-drawn because the window binds them to skin radio buttons, which
// paint their own mark.
void RegisterMeasurePanel() {
  DialogTemplate t = plat::dlg::ChildTemplate(160, 150);
  // The speed box is an editable drop-down, so a speed that is not in its list can be typed. The
  // section list keeps its selection visible without the focus, and starts at 64, below the group
  // that ends at 2 + 58 = 60.
  t.items = {
      Item("Button", kNoId, "単位の設定"_sj, kVisible | BS_GROUPBOX, 4, 2, 152, 58),
      Item("Static", kUnitLabel, "距離 ："_sj, kVisible, 10, 14, 32, 9),
      // The round mark needs a button 13 units high to show its dot.
      Item("Button", kMetres, "m", kPush | BS_OWNERDRAW, 44, 10, 36, 13),
      Item("Button", kKilometres, "km", kPush | BS_OWNERDRAW, 84, 10, 36, 13),
      Item("Static", kTimeLabel, "時間 ："_sj, kVisible, 10, 28, 32, 9),
      Item("Button", kMinutes, "分"_sj, kPush | BS_OWNERDRAW, 44, 26, 36, 13),
      Item("Button", kHours, "時間"_sj, kPush | BS_OWNERDRAW, 84, 26, 36, 13),
      Item("Static", kSpeedLabel, "時速 ："_sj, kVisible, 10, 44, 32, 9),
      Item("ComboBox", kSpeed, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 44, 42, 50, 80),
      Item("Static", kSpeedUnit, "km/h", kVisible, 98, 44, 20, 9),
      Item("SysListView32", kSectionList, "", kVisible | LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 4, 64, 152,
           82),
  };
  plat::dlg::RegisterDialogTemplate(kMeasurePanelTemplate, t);
}

void RegisterMailLink() {
  DialogTemplate t = plat::dlg::ChildTemplate(250, 22);
  // The link text needs the no-prefix style, since a URL may contain "&", which a static control
  // would otherwise turn into an underline. The edit-control style makes a long link break as it
  // would in a multi-line edit.
  t.items = {
      Item("Static", kLinkText, "URL", kVisible | SS_EDITCONTROL | SS_NOPREFIX, 4, 7, 180, 9),
      Item("Button", kCopy, "コピー"_sj, kPush, 188, 4, 32, 14),
      Item("Button", IDCANCEL, "×"_sj, kPush, 222, 4, 24, 14),
  };
  plat::dlg::RegisterDialogTemplate(kMailLinkTemplate, t);
}

}  // namespace

void RegisterToolTemplates() {
  static std::once_flag once;
  // May be called before every window creation: the templates are registered on the first call and
  // later calls return at once. If a registration throws, the flag stays unset and the next call
  // runs all four again.
  std::call_once(once, [] {
    RegisterPrintPanel();
    RegisterMeasureBar();
    RegisterMeasurePanel();
    RegisterMailLink();
  });
}
