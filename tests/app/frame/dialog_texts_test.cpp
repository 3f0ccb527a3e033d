// Every static text of the program's dialog, page and palette templates fits
// its control. Skinned statics paint in the fixed-pitch face at the height
// of their control, plain ones in the dialog's font: a one-line label must
// take its text whole in the larger of the two.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "app/favorites/detail_preview_dlg.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/folder_name_dlg.h"
#include "app/favorites/groups/group_edit_dlg.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/import_pages.h"
#include "app/favorites/mybox_organize_dlg.h"
#include "app/favorites/mybox_regist_dlg.h"
#include "app/favorites/groups/radar_page.h"
#include "app/frame/about_dlg.h"
#include "app/frame/login_templates.h"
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
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

bool IsStatic(const plat::dlg::DialogItemTemplate& item) {
  std::string name = item.className;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::uint32_t type = item.style & 0x1F;  // SS_TYPEMASK
  return name == "static" && type <= 2;          // left, centred or right text
}

int TextWidth(const plat::draw::FontSpec& spec, const std::string& text) {
  auto dc = plat::draw::DC::CreateImage(1, 1, 96, 96);
  dc->SelectFont(plat::draw::Font::Create(spec));
  return dc->GetTextExtent(text).cx;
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
  const CAboutDlg about(0, "");  // registers its templates as it is made

  std::string cut;
  int checked = 0;
  for (unsigned number : plat::dlg::DialogTemplateNumbers()) {
    plat::dlg::DialogTemplate tpl;
    ASSERT_TRUE(plat::dlg::FindDialogTemplate(number, &tpl));
    plat::draw::FontSpec dialogFont;
    dialogFont.height = -(tpl.pointSize * 96 + 36) / 72;
    dialogFont.face = tpl.fontFace;
    for (const auto& item : tpl.items) {
      if (!IsStatic(item) || item.text.empty() || item.text.find('\n') != std::string::npos) continue;
      const RECT r = plat::dlg::MapDialogRect(RECT{0, 0, item.cx, item.cy}, tpl.pointSize);
      // Taller controls wrap their text over more lines.
      if (r.bottom >= 2 * -dialogFont.height) continue;
      plat::draw::FontSpec skinned;
      skinned.height = r.bottom;
      skinned.face = "ＭＳ ゴシック"_sj;
      const int need = std::max(TextWidth(dialogFont, item.text), TextWidth(skinned, item.text));
      ++checked;
      if (need > r.right) {
        cut += "template " + std::to_string(number) + " id " + std::to_string(item.id) + " \"" +
               plat::text::ToUtf8(item.text) + "\": " + std::to_string(need) + " px in " + std::to_string(r.right) +
               "\n";
      }
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_TRUE(cut.empty()) << cut;
}

}  // namespace
