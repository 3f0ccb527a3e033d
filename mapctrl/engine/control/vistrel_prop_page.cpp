/*
 * Creates the property page's window with its single text and publishes the record by which a host
 * makes the page. PropertyPageClass hands out the ids, the title and a factory; the object made by
 * the factory gives the caption and passes window creation on to the page it holds.
 */
#include "mapctrl/engine/control/vistrel_prop_page.h"

#include "mapctrl/engine/control/vistrel_module.h"

#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kPointSize = 9;  // the page's font, "ＭＳ Ｐゴシック" 9 point

}  // namespace

bool CVistrelPropPage::Create(HWND parent, POINT origin) {
  // Mapped from 0,0, so right and bottom serve as the width and height; origin is added afterwards
  // because it takes no part in the mapping.
  const RECT size = plat::dlg::MapDialogRect(RECT{0, 0, 250, 62}, kPointSize);
  if (!plat::Window::Create(parent, RECT{origin.x, origin.y, origin.x + size.right, origin.y + size.bottom},
                            WS_CHILD | WS_VISIBLE))
    return false;
  const RECT text = plat::dlg::MapDialogRect(RECT{7, 25, 7 + 229, 25 + 16}, kPointSize);
  return text_.Create("TODO: Vistrel Control のﾌﾟﾛﾊﾟﾃｨを処理するｺﾝﾄﾛｰﾙを配置"_sjv, WS_VISIBLE, text, Handle());
}

namespace vistrel {

const char* LoadModuleString(int id) {
  switch (id) {
    case 1: return "Vistrel Control";
    case 2: return "Vistrel Property Page";
    case 200: return "General";
    case 201: return "PelmaroNavi.exe";
    case 202: return "Software\\QUELMA\\XeltNet\\PC";
    default: return nullptr;
  }
}

namespace {

// The control's property page as hosts make it by the page's class id.
class VistrelPropertyPage final : public plat::component::PropertyPage {
 public:
  std::string_view Caption() const override {
    const char* caption = LoadModuleString(200);
    // A string_view must not be built from a null pointer, which LoadModuleString returns for
    // unknown ids.
    return caption != nullptr ? caption : "General";
  }
  HWND CreatePageWindow(HWND parent, POINT origin) override {
    return page_.Create(parent, origin) ? page_.Handle() : 0;
  }

 private:
  CVistrelPropPage page_;
};

plat::component::PropertyPage* CreatePropertyPage() { return new VistrelPropertyPage; }

}  // namespace

const plat::component::PropertyPageInfo& PropertyPageClass() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const plat::component::PropertyPageInfo page{kPageClassId, kPageProgId, LoadModuleString(2),
                                                      &CreatePropertyPage};
  return page;
}

}  // namespace vistrel
