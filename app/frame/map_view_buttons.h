// The action ids of the skin's tool buttons (and of the one-click bar's)
// that the map view's and the main frame's files turn on, off and press,
// and the scale above which map items are not picked.
#pragma once

inline constexpr int kSearchButton = 1, kRouteButton = 2, kPrintButton = 3, kMeasureButton = 8,
                     kFavouritesButton = 9, kMemoButton = 11, kStationButton = 12, kWeatherButton = 22,
                     kRegistButton = 31, kSelfLocationButton = 32, kPositionExchangeButton = 33, kDlpButton = 36,
                     kTelephoneButton = 46, kBrowserPaletteButton = 53, kSecondBrowserButton = 54;
inline constexpr double kSelectScaleLimit = 600000.0;
