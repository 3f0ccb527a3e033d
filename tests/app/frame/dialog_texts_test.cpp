// Every static text of the program's dialog, page and palette templates fits
// its control. Skinned statics paint in the fixed-pitch face at the height
// of their control, plain ones in the dialog's font: a one-line label must
// take its text whole in the larger of the two. Push buttons and check boxes
// take theirs in the dialog's font beside their frame or box, and the texts a
// pane sets at run time into a one-line static fit it as the template's do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "app/favorites/dialogs/detail_preview_dlg.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/groups/group_edit_dlg.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/favorites/groups/radar_page.h"
#include "app/favorites/groups/self_location_dlg.h"
#include "app/frame/about_dlg.h"
#include "app/frame/login_templates.h"
#include "app/route/route_palette.h"
#include "app/route/route_summary.h"
#include "app/route/route_templates.h"
#include "app/search/place_page_templates.h"
#include "app/search/search_templates.h"
#include "app/search/tp_page_templates.h"
#include "app/tools/setting_templates.h"
#include "app/tools/tool_windows.h"
#include "app/tools/vics_dialogs.h"
#include "platform/dialog/dialog_template.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/controls/control_messages.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

std::string Lower(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

bool IsStatic(const plat::dlg::DialogItemTemplate& item) {
  const std::uint32_t type = item.style & 0x1F;  // SS_TYPEMASK
  return Lower(item.className) == "static" && type <= 2;  // left, centred or right text
}

// The room a button's frame or box takes beside its text; -1: not a
// button with a one-line text of its own (group boxes, owner-drawn ones).
int ButtonChrome(const plat::dlg::DialogItemTemplate& item) {
  if (Lower(item.className) != "button") return -1;
  switch (item.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return 4;  // the frame on both sides
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return 17;  // the 13-pixel box or dot and its gap
    default: return -1;
  }
}

int TextWidth(const plat::draw::FontSpec& spec, const std::string& text) {
  auto dc = plat::draw::DC::CreateImage(1, 1, 96, 96);
  dc->SelectFont(plat::draw::Font::Create(spec));
  return dc->GetTextExtent(text).cx;
}

plat::draw::FontSpec DialogFont(const plat::dlg::DialogTemplate& tpl) {
  plat::draw::FontSpec font;
  font.height = -(tpl.pointSize * 96 + 36) / 72;
  font.face = tpl.fontFace;
  return font;
}

// The width a one-line static's text takes, or -1 when the control is tall
// enough to wrap it over more lines.
int StaticTextNeed(const plat::dlg::DialogTemplate& tpl, const RECT& r, const std::string& text) {
  const plat::draw::FontSpec dialogFont = DialogFont(tpl);
  if (r.bottom >= 2 * -dialogFont.height) return -1;
  plat::draw::FontSpec skinned;
  skinned.height = r.bottom;
  skinned.face = "ＭＳ ゴシック"_sj;
  return std::max(TextWidth(dialogFont, text), TextWidth(skinned, text));
}

std::string CutLine(unsigned number, int id, const std::string& text, int need, int width) {
  return "template " + std::to_string(number) + " id " + std::to_string(id) + " \"" + plat::text::ToUtf8(text) +
         "\": " + std::to_string(need) + " px in " + std::to_string(width) + "\n";
}

TEST(DialogTextsTest, EveryOneLineStaticTextFitsItsControl) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app;
  RegisterFrameDialogTemplates();
  RegisterSearchDialogTemplates();
  RegisterPlacePageTemplates();
  RegisterTPPageTemplates();
  RegisterRouteTemplates();
  RegisterToolTemplates();
  RegisterSettingTemplates();
  RegisterVicsTemplates();
  RegisterFolderDialogTemplates();
  RegisterRegistDialogTemplates();
  RegisterDetailPreviewTemplate();
  RegisterImportPageTemplates();
  RegisterImportDialogTemplates();
  RegisterRadarTemplates();
  RegisterExportSelectTemplate();
  RegisterOrganizeTemplate();
  RegisterGroupTemplates();
  RegisterGroupEditTemplates();
  RegisterSelfLocationTemplate();
  const CAboutDlg about(0, "");  // registers its templates as it is made
  RegisterRoutePaletteTemplate();

  std::string cut;
  int checked = 0;
  for (unsigned number : plat::dlg::DialogTemplateNumbers()) {
    plat::dlg::DialogTemplate tpl;
    ASSERT_TRUE(plat::dlg::FindDialogTemplate(number, &tpl));
    for (const auto& item : tpl.items) {
      if (item.text.empty() || item.text.find('\n') != std::string::npos) continue;
      const RECT r = plat::dlg::MapDialogRect(RECT{0, 0, item.cx, item.cy}, tpl.pointSize);
      int need = -1;
      if (IsStatic(item)) {
        need = StaticTextNeed(tpl, r, item.text);
      } else if (const int chrome = ButtonChrome(item); chrome >= 0) {
        need = TextWidth(DialogFont(tpl), item.text) + chrome;
      }
      if (need < 0) continue;
      ++checked;
      if (need > r.right) cut += CutLine(number, item.id, item.text, need, r.right);
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_TRUE(cut.empty()) << cut;
}

// The route palette's summary lines take the hints and a long result whole.
TEST(DialogTextsTest, TheRoutePalettesSummaryLinesFitTheirControls) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app;
  RegisterRoutePaletteTemplate();
  plat::dlg::DialogTemplate tpl;
  ASSERT_TRUE(plat::dlg::FindDialogTemplate(kRoutePaletteTemplate, &tpl));
  RouteSummaryRecord longest;
  longest.length = 1234567;
  longest.toll = 12345;
  longest.vehicle = 4;
  longest.traffic = 1;
  longest.minutes = 6039;
  const std::vector<RouteSummaryLines> shown = {RouteHintLines(), FormatRouteSummary(longest, 60, 4)};
  const int ids[] = {route_palette_ids::kLine1, route_palette_ids::kLine2, route_palette_ids::kLine3};
  std::string cut;
  for (const RouteSummaryLines& lines : shown) {
    const std::string* texts[] = {&lines.line1, &lines.line2, &lines.line3};
    for (int i = 0; i < 3; ++i) {
      const auto item = std::find_if(tpl.items.begin(), tpl.items.end(), [&](const auto& it) { return it.id == ids[i]; });
      ASSERT_NE(item, tpl.items.end());
      const RECT r = plat::dlg::MapDialogRect(RECT{0, 0, item->cx, item->cy}, tpl.pointSize);
      const int need = StaticTextNeed(tpl, r, *texts[i]);
      if (need > r.right) cut += CutLine(kRoutePaletteTemplate, ids[i], *texts[i], need, r.right);
    }
  }
  EXPECT_TRUE(cut.empty()) << cut;
}

}  // namespace
