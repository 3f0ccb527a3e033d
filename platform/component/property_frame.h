// The property frame: the modal dialog in which a component's property
// pages are shown for it (Component::OnProperties). One tab per page with
// the page's caption, the page shown under its tab, OK and キャンセル below;
// the frame takes the size of its largest page. A modal dialog responder
// (platform/dialog/dialog.h) sees the frame as this class.
//
// GUI thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/component.h"
#include "platform/controls/tab_ctrl.h"
#include "platform/dialog/dialog.h"

namespace plat::component {

class PropertyFrame : public dlg::Dialog {
 public:
  // The frame for `object`'s pages, owned by owner's top-level window.
  PropertyFrame(Component& object, std::span<const PropertyPageInfo> pages, std::string_view objectName, HWND owner);
  ~PropertyFrame() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage& Page(int index) const { return *pages_[static_cast<std::size_t>(index)]; }
  HWND PageWindow(int index) const { return windows_[static_cast<std::size_t>(index)]; }
  const ctl::TabCtrl& Tabs() const { return tabs_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;

 private:
  void ShowPage(int index);

  Component& object_;
  std::span<const PropertyPageInfo> infos_;
  std::vector<std::unique_ptr<PropertyPage>> pages_;
  std::vector<HWND> windows_;
  std::string title_;
  ctl::TabCtrl tabs_;
};

}  // namespace plat::component
