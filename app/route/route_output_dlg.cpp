/*
 * Gives labels and button-class controls the skin's dialog background and text colour, and leaves
 * edits and other controls to CSkinDlg.
 */
#include "app/route/route_output_dlg.h"

#include "app/ui/skin/skin_access.h"
#include "platform/controls/edit.h"

HBRUSH CRouteOutputDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  const bool label = ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_BTN;
  // The edit is recognised by type because a read-only or disabled edit also asks as
  // CTLCOLOR_STATIC.
  if (!label || dynamic_cast<plat::ctl::Edit*>(plat::ctl::ControlFromHandle(control)) != nullptr)
    return CSkinDlg::OnCtlColor(dc, control, ctlColor);
  const CSkinData& skin = GetAppSkin();
  return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
}
