// The events of the map control that the map view sinks, as virtual
// handlers with empty defaults (named after the event, with "Vistrel" at
// the end so that they stay apart from the window's own mouse handlers),
// and their event ids. The control fires
// them synchronously on the GUI thread from inside its own message
// handling, so a handler may call the control again.
//
// MouseMove, the middle-button events, KeyPress and CertifyError are not
// sunk.
#pragma once

#include <cstdint>

namespace vistrel_event {
inline constexpr int kBeginNetAccess = 1;
inline constexpr int kEndNetAccess = 2;
inline constexpr int kUpdateMap = 3;
inline constexpr int kChangeNetMode = 4;
inline constexpr int kLButtonDown = 5;
inline constexpr int kLButtonDblClk = 6;
inline constexpr int kRButtonDown = 7;
inline constexpr int kRButtonDblClk = 8;
inline constexpr int kLButtonUp = 9;
inline constexpr int kRButtonUp = 10;
inline constexpr int kKeyDownEx = 11;
inline constexpr int kKeyUpEx = 12;
inline constexpr int kAnyEvent = 18;
inline constexpr int kCursorMove = 19;
inline constexpr int kSelChangedVicsSymbol = 20;
}  // namespace vistrel_event

class CVistrelEvents {
 public:
  virtual ~CVistrelEvents() = default;
  virtual void OnBeginNetAccessVistrel() {}
  virtual void OnEndNetAccessVistrel() {}
  virtual void OnUpdateMapVistrel(std::int32_t /*lon*/, std::int32_t /*lat*/, double /*scale*/, double /*angle*/) {}
  virtual void OnChangeNetModeVistrel(std::int16_t /*online*/) {}
  // Mouse events: window x and y, then longitude and latitude.
  virtual void OnLButtonDownVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnLButtonDblClkVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnRButtonDownVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnRButtonDblClkVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnLButtonUpVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnRButtonUpVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  // Key events: the virtual-key code and the key message's flags word.
  virtual void OnKeyDownExVistrel(std::int32_t /*ch*/, std::int32_t /*flag*/) {}
  virtual void OnKeyUpExVistrel(std::int32_t /*ch*/, std::int32_t /*flag*/) {}
  virtual void OnAnyEventVistrel(std::int32_t /*type*/, std::int32_t /*param1*/, std::int32_t /*param2*/) {}
  // Window x and y and two more values.
  virtual void OnCursorMoveVistrel(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  virtual void OnSelChangedVicsSymbolVistrel() {}
};
