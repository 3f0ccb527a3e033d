#include "mapctrl/engine/control/vistrel_prop_page.h"

#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kPointSize = 9;  // the page's font, "ＭＳ Ｐゴシック" 9 point

}  // namespace

bool CVistrelPropPage::Create(HWND parent, POINT origin) {
  const RECT size = plat::dlg::MapDialogRect(RECT{0, 0, 250, 62}, kPointSize);
  if (!plat::Window::Create(parent, RECT{origin.x, origin.y, origin.x + size.right, origin.y + size.bottom},
                            WS_CHILD | WS_VISIBLE))
    return false;
  const RECT text = plat::dlg::MapDialogRect(RECT{7, 25, 7 + 229, 25 + 16}, kPointSize);
  return text_.Create("TODO: Vistrel Control のﾌﾟﾛﾊﾟﾃｨを処理するｺﾝﾄﾛｰﾙを配置"_sjv, WS_VISIBLE, text, Handle());
}
