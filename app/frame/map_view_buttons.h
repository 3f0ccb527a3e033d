// The action ids of the skin's tool buttons that the map view's files turn
// on, off and press, and the scale above which map items are not picked.
#pragma once

inline constexpr int kSearchButton = 1, kRouteButton = 2, kPrintButton = 3, kMeasureButton = 8,
                     kFavouritesButton = 9, kMemoButton = 11, kWeatherButton = 22, kRegistButton = 31,
                     kSelfLocationButton = 32, kDlpButton = 36, kSettingsButton = 4, kBrowserPaletteButton = 53,
                     kSecondBrowserButton = 54;
inline constexpr double kSelectScaleLimit = 600000.0;
