// What the settings palette's pages and the cache settings dialog ask of
// the map control: its disk cache, its modes, the phone number it shows
// positions for and the current view. The map control's wrapper (CVistrel)
// implements it; each member makes the control's call of the same name and
// returns its result unchanged (see CVistrel for the types and the failure
// values).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CSettingMap {
 public:
  using L = std::int32_t;

  virtual ~CSettingMap() = default;

  // The view and its modes.
  virtual L GetLongitude() = 0;
  virtual L GetLatitude() = 0;
  virtual L UpdateMap(L lLongitude, L lLatitude, double dScale, double dAngle) = 0;
  virtual L GetExecMode() = 0;
  virtual void SetExecMode(L value) = 0;
  virtual void SetScrollMode(L lMode) = 0;
  virtual L SetScaleFileNum(std::int16_t shScaleFileNum) = 0;
  // Whether the control works online (not 0) or offline (0).
  virtual std::int16_t GetNetMode() = 0;

  // The disk cache.
  virtual L GetCacheSize() = 0;
  virtual void SetCacheSize(L bytes) = 0;
  virtual std::string GetCacheDir() = 0;
  virtual void SetCacheDir(std::string_view folder) = 0;
  virtual L ClearCache() = 0;

  // The phone number whose positions the map shows.
  virtual L SetDLPTelNo(std::string_view pszTelNo) = 0;
  virtual std::string GetDLPTelNo() = 0;
};
