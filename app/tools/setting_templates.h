// Templates and control ids of the settings palette (139), its display
// (262) and general (264) pages, and the cache settings dialog (156).
#pragma once

// Each number is both the key of a registered template and what a dialog class passes to CSkinDlg,
// so the four must differ.
inline constexpr unsigned kSettingPaletteTemplate = 139;
inline constexpr unsigned kCacheSettingTemplate = 156;
inline constexpr unsigned kDisplaySettingTemplate = 262;
inline constexpr unsigned kGeneralSettingTemplate = 264;

namespace setting_ids {
// The palette.
inline constexpr int kTabs = 1463;
// The display page.
inline constexpr int kCentreMark = 1004, kBarScale = 1005, kReadout = 1006, kSkinCombo = 1007;
inline constexpr int kMapColourCombo = 1064, kMapColourGroup = 1066, kDisplayGroup = 1067, kSkinGroup = 1068;
// Several names here also exist in display_flags with another meaning: kOneClick is control 1200
// here but bit 0x8000 there. Code that opens both namespaces must qualify them.
inline constexpr int kOneClick = 1200, kFavouriteIcons = 1395, kImportIcons = 1396, kDragGrab = 1406;
inline constexpr int kFavouriteTitles = 1427, kImportTitles = 1428, kFavouriteFrame = 1429, kImportFrame = 1430;
inline constexpr int kCopyResults = 1572, kClipboardGroup = 1573, kNewsGroup = 1728, kNews = 1729;
// kApplySkin lies among the standard dialog ids, just after IDCANCEL (2), and equals IDABORT,
// which the same page therefore can't use for another control.
inline constexpr int kDragGroup = 1780, kDragToCursor = 1781, kApplySkin = 3;
// The general page.
inline constexpr int kReloginCache = 1065, kPhoneLabel = 1128, kBandCombo = 1196, kBandGroup = 1198;
inline constexpr int kStoreHome = 1274, kRelogin = 1275, kHomeGroup = 1276, kHomeLat = 1277, kHomeLon = 1278;
inline constexpr int kGoHome = 1289, kHomeState = 1290, kHistoryCountCombo = 1444, kHistoryLabel = 1464;
inline constexpr int kHomeNameEdit = 1465, kHistoryCountGroup = 1467, kHistoryCountSet = 1468, kHistoryClear = 1304;
inline constexpr int kHistorySearch = 1360, kPhoneCombo = 1472, kNoticeGroup = 1540, kSeenNotices = 1541;
inline constexpr int kGroupNews = 1542, kPhoneErase = 1555, kPhoneGroup = 1556;
// The cache dialog.
inline constexpr int kCacheGroup = 1069, kCacheFolderLabel = 1070, kCacheSizeLabel = 1071, kCacheTrack = 1072;
inline constexpr int kCacheSize = 1073, kCacheMb = 1074, kCacheChangeFolder = 1075, kCacheClear = 1076;
// The cache template has its track bar under kCacheTrack and no item under kCacheSlider, so
// looking up the latter finds a control only once code has created one with that id.
inline constexpr int kCacheFolder = 1077, kCacheSlider = 4001;
}  // namespace setting_ids

// Registers the four templates (once).
void RegisterSettingTemplates();
