// The control's property page: the "General" page with one static text
// and no bound property (dialog template 200, 250 x 62 dialog units).
// GUI thread only.
#pragma once

#include "platform/controls/static_control.h"
#include "platform/window/window.h"

class CVistrelPropPage : public plat::Window {
 public:
  // A child page of parent with its top-left corner at origin.
  bool Create(HWND parent, POINT origin);
  const plat::ctl::Static& Text() const { return text_; }

 private:
  plat::ctl::Static text_;
};
