// The skinned tab control, which paints its tabs in the skin's dialog
// colours (the three phone-directory tabs can take their faces from the
// skin's phone-directory images), and the page switcher that puts one page
// window under each tab. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/tab_ctrl.h"

class CSkinTabCtrl : public plat::ctl::TabCtrl {
 public:
  struct Item {
    std::string name;
    int enabled = 1;
  };

  // Appends a copy of the name with its flag; nothing for a null name.
  void AddItem(const char* name, int enabled);
  const std::vector<Item>& Items() const { return items_; }
  // The face colour of tab i (the phone-directory image's background for
  // its three tabs when that image is set, else the dialog background).
  COLORREF FaceColor(int index) const;

  int stripHeight = 0;        // rows x tab height + 4, set by the page switcher
  // With repaintPartner set, the area the tabs painted is invalidated (not
  // erased) in the partner window too while that window has the keyboard
  // focus (the search palette's nearby genre tree, which the tabs' painting
  // would leave stale).
  unsigned char repaintPartner = 0;
  std::function<plat::Window*()> partner;

 protected:
  void OnPaint(plat::PaintContext& pc) override;

 private:
  // The phone-directory image number of tab i (0-2), or -1.
  int PhoneImageIndex(int index) const;

  std::vector<Item> items_;
};

class CTabPageSwitcher {
 public:
  CTabPageSwitcher() = default;
  ~CTabPageSwitcher() { RemoveAllPages(); }
  CTabPageSwitcher(const CTabPageSwitcher&) = delete;
  CTabPageSwitcher& operator=(const CTabPageSwitcher&) = delete;

  void SetTabCtrl(CSkinTabCtrl* tabs) { tabs_ = tabs; }
  CSkinTabCtrl* TabCtrl() const { return tabs_; }
  // Adds a tab with its page at the end; false without a tab control or name.
  bool AddPage(const char* name, plat::ctl::Control* page);
  void ShowPage(int index);
  // SW_SHOW shows the current tab's page (and hides the others); any other
  // command goes to every page.
  void ShowPages(int showCommand);
  // Moves every page to the tab control's rectangle less the strip.
  void LayoutPages();
  void RemoveAllPages() { entries_.clear(); }
  int PageCount() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    plat::ctl::Control* page;
    const char* name;  // not copied
  };
  CSkinTabCtrl* tabs_ = nullptr;
  std::vector<Entry> entries_;
};
