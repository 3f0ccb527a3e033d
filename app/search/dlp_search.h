// The phone position search: the entry form (phone number and password of
// a GPS phone, with the choice to keep the password) and the search that
// asks the locator service to locate the phone, waits, fetches its
// position (retrying while the phone cannot be located yet), stores it in
// the position history, shows it on the map and tells its accuracy.
//
// The logic is kept apart from the windows: CDLPEntryForm and CDLPSearch
// hold what the two dialogs show (their View) and act on their buttons;
// CDLPSearchHost is what they ask of the program (the locator client, the
// history, the settings, the map, the dialog timers and the closing).
//
// The search has an explicit state. A locator answer is taken only in the
// state that waits for it (Locating for ReferencePos, Fetching for GetPos);
// an answer that arrives after Back, a close or another answer is ignored.
// Back stops the running request. An answer with code 0 that carries no
// position is handled like "not located yet", never as a found position.
//
// GUI thread only. The host outlives the objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/win_types.h"

class CDLPFacility;
class CDLPHistory;
class CSettingInfo;
struct tagSDLPPOSITION;

class CDLPSearchHost {
 public:
  virtual ~CDLPSearchHost() = default;
  virtual CDLPFacility& Locator() = 0;
  virtual CDLPHistory& PositionHistory() = 0;
  virtual CSettingInfo& Settings() = 0;
  // The phone the map control draws the stored positions of (GetDLPTelNo,
  // SetDLPTelNo) and UpdateMap.
  virtual std::string MapPhone() = 0;
  virtual void SetMapPhone(std::string_view phone) = 0;
  virtual void UpdateMap(long lon, long lat, double scale, double angle) = 0;
  // The general settings page lists the stored phones again.
  virtual void RefreshPhoneList() = 0;
  // The search dialog's timers (500 ms each; a new one replaces the running one).
  virtual void StartTimer(UINT_PTR id) = 0;
  virtual void StopTimer(UINT_PTR id) = 0;
  // Seconds on a steady clock (the wait given to GetPos).
  virtual std::int64_t NowSeconds() = 0;
  // Closes both dialogs (the map view's toggle).
  virtual void CloseDialogs() = 0;
  // Tells that the history could not be saved into its file at path.
  virtual void TellHistoryNotSaved(const std::string& path) = 0;
};

// The entry form: the phone number (DLP ID), the password and the box
// "パスワードを保存する".
class CDLPEntryForm {
 public:
  struct View {
    std::string phone, password;
    bool savePassword = false;
    bool okEnabled = false;
  };

  explicit CDLPEntryForm(CDLPSearchHost& host) : host_(host) {}

  // Fills the form from the settings.
  void Fill();
  void SetPhone(std::string_view text);
  void SetPassword(std::string_view text);
  void SetSavePassword(bool on) { view_.savePassword = on; }
  // OK is allowed for a password and a phone of 11 ASCII digits (a text of
  // 12 or 13 characters may hold hyphens).
  static bool CanStart(std::string_view phone, std::string_view password);
  // The phone number as searched: hyphens removed.
  static std::string PhoneDigits(std::string_view phone);
  // Saves the login (the password only when the box is ticked) and gives
  // the phone and password to search with; false when OK is not allowed.
  bool Accept(std::string* phone, std::string* password);

  const View& GetView() const { return view_; }

 private:
  CDLPSearchHost& host_;
  View view_;
};

class CDLPSearch {
 public:
  enum class State {
    Idle,       // nothing runs (the entry form, or a result is shown)
    Locating,   // ReferencePos runs
    Waiting,    // the service locates the phone (timer 4, 45 s)
    Fetching,   // GetPos runs
    Retrying,   // the phone was not located yet (timer 5, 15 s)
    Found,      // the position is shown; the dialog closes after 5 s (timer 6)
  };
  // The rows of the dialog (bits of SetLayout).
  enum Layout : int { kProgressRow = 1, kResultRows = 2, kCloseButton = 4, kBackButton = 8 };
  struct View {
    std::string progress, line1, line2;
    int layout = 0;
    bool backEnabled = true;
    bool shown = false;
  };
  static constexpr UINT_PTR kLocateTimer = 2, kFetchTimer = 3, kWaitTimer = 4, kRetryTimer = 5, kCloseTimer = 6;

  explicit CDLPSearch(CDLPSearchHost& host) : host_(host) {}

  void StartSearch(std::string_view phone, std::string_view password);
  // The locator's answers (wParam of its two messages).
  void OnReferencePos(int code);
  void OnGetPos(int code);
  void OnTimer(UINT_PTR id);
  // "戻る": the request stops, the entry form comes back (the caller shows it).
  void Back();
  // "閉じる" and the automatic close.
  void Close();

  // The accuracy text of an error radius in metres (negative: unknown).
  static std::string AccuracyText(double metres);

  State GetState() const { return state_; }
  const View& GetView() const { return view_; }
  const std::string& Phone() const { return phone_; }

 private:
  void SetLayout(int flags);
  void ReplaceTimer(UINT_PTR id);
  void EndTimer();
  void StartGetPos();
  void NotLocatedYet();
  void ShowSystemError();
  void PositionFound(const tagSDLPPOSITION& position);

  CDLPSearchHost& host_;
  View view_;
  State state_ = State::Idle;
  std::string phone_, password_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  int retries_ = 0;
  std::int64_t referenceSent_ = 0;
};
