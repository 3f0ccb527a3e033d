// The windows of the phone position search: the entry dialog (phone
// number, password, the box "パスワードを保存する") and the searching/result
// dialog it embeds. They show the state of CDLPEntryForm and CDLPSearch and
// hand their buttons and keys to them; the search dialog's timers run on
// its own window.
//
// Ownership: the opener owns the entry dialog, which owns the search
// dialog; the host outlives both. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/search/dlp_search.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kDlpEntryTemplate = 302;
inline constexpr unsigned kDlpSearchTemplate = 303;

namespace dlp_ids {
inline constexpr int kPrompt1 = 1081;
inline constexpr int kPrompt2 = 1298;
inline constexpr int kIdLabel = 1552;
inline constexpr int kTelLabel = 1128;
inline constexpr int kPhoneEdit = 1549;
inline constexpr int kPassLabel = 1553;
inline constexpr int kPasswordEdit = 1550;
inline constexpr int kSaveCheck = 1551;
inline constexpr int kProgress = 1209;
inline constexpr int kLine1 = 1210;
inline constexpr int kLine2 = 1554;
}  // namespace dlp_ids

class CDLPEntryDlg;

class CDLPSearchDlg : public CSkinDlg {
 public:
  CDLPSearchDlg(CDLPEntryDlg& entry, CDLPSearchHost& host, HWND parent);
  ~CDLPSearchDlg() override;

  void StartSearch(std::string_view phone, std::string_view password);
  void OnReferencePos(int code);
  void OnGetPos(int code);
  // The controls show the search's view.
  void Sync();

  const CDLPSearch& Search() const { return search_; }
  // The dialog's full height and the height of its button row (window
  // pixels); without either button it is that much shorter.
  int FullHeight() const { return fullHeight_; }
  int ButtonRowHeight() const { return rowHeight_; }
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;      // 閉じる
  void OnCancel() override;  // 戻る
  void OnTimer(UINT_PTR id) override;

 private:
  // The outer host with the timers on this window.
  class WindowHost : public CDLPSearchHost {
   public:
    WindowHost(CDLPSearchDlg& dlg, CDLPSearchHost& outer) : dlg_(dlg), outer_(outer) {}
    CDLPFacility& Locator() override { return outer_.Locator(); }
    CDLPHistory& PositionHistory() override { return outer_.PositionHistory(); }
    CSettingInfo& Settings() override { return outer_.Settings(); }
    std::string MapPhone() override { return outer_.MapPhone(); }
    void SetMapPhone(std::string_view phone) override { outer_.SetMapPhone(phone); }
    void UpdateMap(long lon, long lat, double scale, double angle) override { outer_.UpdateMap(lon, lat, scale, angle); }
    void RefreshPhoneList() override { outer_.RefreshPhoneList(); }
    void StartTimer(UINT_PTR id) override { dlg_.SetTimer(id, 500); }
    void StopTimer(UINT_PTR id) override { dlg_.KillTimer(id); }
    std::int64_t NowSeconds() override { return outer_.NowSeconds(); }
    void CloseDialogs() override { outer_.CloseDialogs(); }
    void TellHistoryNotSaved(const std::string& path) override { outer_.TellHistoryNotSaved(path); }

   private:
    CDLPSearchDlg& dlg_;
    CDLPSearchHost& outer_;
  };

  CDLPEntryDlg& entry_;
  WindowHost host_;
  CDLPSearch search_;
  CSkinStatic progress_, line1_, line2_;
  CSkinButton close_, back_;
  int fullHeight_ = 0, rowHeight_ = 0;
};

class CDLPEntryDlg : public CSkinDlg {
 public:
  CDLPEntryDlg(HWND parent, CDLPSearchHost& host);
  ~CDLPEntryDlg() override;

  // Creates both windows (hidden); false when either cannot be made.
  bool Create();
  // The entry form filled from the settings: shown, the search dialog
  // hidden, the focus on the phone number with its text selected.
  void ShowEntry();
  void Sync();

  CDLPSearchDlg& SearchDialog() { return search_; }
  const CDLPEntryForm& Form() const { return form_; }
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;      // 位置を確認
  void OnCancel() override;  // 閉じる
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  CDLPSearchHost& host_;
  CDLPEntryForm form_;
  CDLPSearchDlg search_;
  plat::ctl::Edit phone_, password_;
  plat::ctl::Button save_;
  CSkinButton ok_, cancel_;
  plat::draw::Brush saveBrush_;  // the check box's background, made again at every request
  bool syncing_ = false;
};
