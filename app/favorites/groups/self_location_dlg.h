// The publish dialog of the own position: the user's groups (invitations
// left out) as a tree with check boxes, pre-ticked from the publication
// flags, and a message; "公開" sends the position picked on the map to the
// ticked groups. While the request runs the button reads "中止" and stops
// it. The map view writes the picked position (SetPosition) and shows the
// dialog; the main frame hands on the answers.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/favorites/groups/group_window.h"
#include "app/search/page_controls.h"
#include "app/service/group_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kSelfLocationTemplate = 278;
namespace self_location_ids {
inline constexpr int kTree = 1421, kMessage = 1083, kTreeLabel = 1537, kMessageLabel = 1081, kNote = 1538;
}

// Registers the dialog's template (once).
void RegisterSelfLocationTemplate();

class CSelfLocationDlg : public CSkinDlg {
 public:
  CSelfLocationDlg(HWND parent, CGroupHost& host);
  ~CSelfLocationDlg() override;
  bool Create();

  // The tree emptied and the group list requested (waiting, bounded).
  void SearchGroups();
  void OnSearchGroupBox();
  void OnSelfLocation();
  void SetPosition(int lon, int lat) { lon_ = lon, lat_ = lat; }
  int Longitude() const { return lon_; }
  int Latitude() const { return lat_; }
  // Ticks or clears a group's box (a click on it, a double click, Space).
  void Toggle(HTREEITEM item);
  // The ids of the ticked groups, in tree order.
  std::vector<std::string> TickedIds() const;

  searchpage::CCheckTree& Tree() { return tree_; }
  plat::ctl::Edit& Message() { return message_; }
  CSkinButton& PublishButton() { return publish_; }
  CSkinButton& CancelButton() { return cancel_; }
  bool published = false;
  std::uint32_t waitLimitMs = kServiceWaitLimitMs;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void EnablePublish();

  CGroupHost& host_;
  searchpage::CCheckTree tree_;
  plat::ctl::Edit message_;
  CSkinButton publish_, cancel_;
  std::vector<std::unique_ptr<tagSGROUPDATA>> groups_;
  int lon_ = 0, lat_ = 0;
};
