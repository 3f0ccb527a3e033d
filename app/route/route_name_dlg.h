// CRouteNameDlg: asks for a route name, for a new saved route or for a
// rename. The edit holds at most the favourite's title width in bytes; OK
// refuses an empty name and one a saved route already has, and a rename to
// the same name closes as Cancel. GUI thread only; the list outlives the
// dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/route/saved_routes.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kRouteNameTemplate = 276;
inline constexpr int kRouteNameEdit = 1486;

class CRouteNameDlg : public CSkinDlg {
 public:
  // message shows the refusals to the person (the program's message box).
  CRouteNameDlg(HWND parent, const CSavedRouteList& list, std::function<void(std::string_view)> message);
  ~CRouteNameDlg() override;

  std::string name;     // in: the name shown at start; out: the accepted name
  bool rename = false;  // false: a new name

  plat::ctl::Edit& Edit() { return edit_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const CSavedRouteList& list_;
  std::function<void(std::string_view)> message_;
  std::string original_;
  plat::ctl::Edit edit_;
  CSkinButton ok_, cancel_;
};
