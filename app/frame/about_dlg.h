// The about box (product name and version) and the staff roll (a credits
// text that scrolls up until it reaches the middle of the dialog). Both are
// modal skinned dialogs captioned "バージョン情報" by their opener.
//
// GUI thread only.
#pragma once

#include <string>

#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/draw/font.h"

inline constexpr unsigned kAboutDlgTemplate = 131;
inline constexpr unsigned kStaffRollTemplate = 259;
inline constexpr int kAboutProductName = 1080, kAboutVersion = 1118, kAboutNotice1 = 1119, kAboutNotice2 = 1120,
                     kAboutOk = 1001, kAboutIcon = 1791;
inline constexpr int kStaffRollText = 1450, kStaffRollOk = 1451;

class CAboutDlg : public CSkinDlg {
 public:
  // versionText: the program's version ("?.?.?" when the ini has none).
  CAboutDlg(HWND parent, std::string versionText);
  ~CAboutDlg() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The dialog, then the program icon at the top-left of the hidden icon
  // control.
  void OnPaint(plat::PaintContext& pc) override;

 private:
  std::string version_;
  CSkinStatic name_, versionLine_, notice1_, notice2_;
  CSkinButton ok_;
};

class CStaffRollDlg : public CSkinDlg {
 public:
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr unsigned kPeriodMs = 30;
  static constexpr int kLineHeight = 16;

  explicit CStaffRollDlg(HWND parent);
  ~CStaffRollDlg() override;

  // The credits static (for tests): its top and whether it still moves.
  plat::ctl::Static& Credits() { return credits_; }
  int CreditsTop() const { return top_; }
  bool IsRolling() const { return rolling_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void Stop();

  CSkinButton ok_;
  plat::ctl::Static credits_;
  plat::draw::Font font_;
  int top_ = 0, height_ = 0;
  bool rolling_ = false;
};

// Runs the about box, or the staff roll, modally over `parent` with the
// caption "バージョン情報", the program icon and the skinned frame.
int RunAboutBox(HWND parent, const std::string& versionText);
int RunStaffRoll(HWND parent);
