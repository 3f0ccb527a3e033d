// The date and time picker: a Qt date/time editor inside the control's
// window. The value is a wall-clock time (plat::LocalTime, no time zone,
// seconds kept). By style the control shows the date (DTS_SHORTDATEFORMAT,
// "yyyy/MM/dd", with a calendar that drops down) or the time
// (DTS_TIMEFORMAT, "HH:mm:ss"); DTS_UPDOWN gives up-down arrows in place of
// the calendar. DTM_SETFORMAT sets another display format (the letters as
// the editor reads them: yyyy, MM, dd, HH, mm, ss). These default formats
// are the same under every locale.
//
// DTM_SETRANGE limits what the user can pick; DTM_SETSYSTEMTIME sets the
// value (pulled into the range) without telling the parent. Each value the
// user makes (an arrow step, a day picked in the calendar, typing once it
// is finished: Enter or leaving the field) reaches the parent as WM_NOTIFY
// with DTN_DATETIMECHANGE (NMDATETIMECHANGE); focus comes as NM_SETFOCUS
// and NM_KILLFOCUS (NMHDR). The parent reflects as dialogs do.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string_view>

#include "platform/controls/control.h"
#include "platform/sync/local_time.h"

inline constexpr std::uint32_t DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr std::uint32_t DTS_UPDOWN = 0x0001;
inline constexpr std::uint32_t DTS_TIMEFORMAT = 0x0009;  // up-down arrows included

inline constexpr UINT DTM_GETSYSTEMTIME = 0x1001;  // lParam plat::LocalTime*; returns GDT_VALID
inline constexpr UINT DTM_SETSYSTEMTIME = 0x1002;  // wParam GDT_VALID, lParam const plat::LocalTime*
inline constexpr UINT DTM_GETRANGE = 0x1003;       // lParam plat::LocalTime[2]; returns GDTR_ bits
inline constexpr UINT DTM_SETRANGE = 0x1004;       // wParam GDTR_ bits, lParam const plat::LocalTime[2]
inline constexpr UINT DTM_SETFORMAT = 0x1005;      // lParam const char* (null: the style's format)
inline constexpr WPARAM GDT_VALID = 0;
inline constexpr WPARAM GDTR_MIN = 0x1, GDTR_MAX = 0x2;

inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
inline constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  std::uint32_t dwFlags;  // GDT_VALID
  plat::LocalTime st;
};

namespace plat::ctl {

class DateTimePicker : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  DateTimePicker();
  ~DateTimePicker() override;

  // A child picker (WS_CHILD is added) with the DTS_ bits of `style`.
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  LocalTime GetTime() const { return value_; }
  void SetTime(const LocalTime& t) { SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)); }
  void SetRange(const LocalTime& min, const LocalTime& max);
  void SetFormat(std::string_view format);
  // The text the field shows (CP932).
  std::string ShownText() const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnSetFocus(HWND) override;
  void OnKillFocus(HWND) override;
  void OnEnable(bool) override;

 private:
  struct Impl;
  void Notify(UINT code);
  void OnEditorChanged();  // the user made a value
  void ApplyValue();       // the value into the editor, without a notification

  std::unique_ptr<Impl> impl_;
  LocalTime value_{};
  LocalTime min_{1752, 9, 14, 0, 0, 0}, max_{9999, 12, 31, 23, 59, 59};
};

}  // namespace plat::ctl
