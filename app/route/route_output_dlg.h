// The base of the route outputs' dialogs (the map download along a route,
// the phone route images): a skinned dialog whose labels, check boxes,
// radio buttons and group captions take the skin's dialog colours, so they
// stand on the dialog's own ground; edits keep their white.
//
// GUI thread only.
#pragma once

#include "app/ui/dialogs/skin_dlg.h"
#include "platform/draw/objects.h"

class CRouteOutputDlg : public CSkinDlg {
 public:
  using CSkinDlg::CSkinDlg;

 protected:
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  plat::draw::Brush brush_;  // the brush last handed out
};
