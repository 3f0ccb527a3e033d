// The skin object: everything read from a skin folder's "Vn-XML.xml" (the
// frame images, colours, buttons, accessories, tool buttons, zoom bar,
// communication indicators, tool bar, preview buttons and phone-directory
// entries), with the queries of its lists and of the window frame.
//
// The values are public and read directly by the frame, the dialogs and the
// controls; they read them at every paint, so a new skin shows at the next
// repaint. Records are owned by the object and keep their addresses for the
// object's whole life: a reload retires the old records instead of freeing
// them, so a record pointer that a window holds stays valid.
//
// LoadSkin reads the new skin into a separate object and takes it over only
// when the whole load succeeded; a failed load leaves the object as it was.
//
// Threading: GUI thread only (GetBitmapFileSize: any thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/draw/geometry_types.h"

// A record colour that the skin did not set.
inline constexpr COLORREF kSkinColorUnset = 0xFFFFFFFF;

// LoadSkin results besides 0 (loaded) and the query results 4, 5, 6.
inline constexpr int kSkinNoMemory = 1;
inline constexpr int kSkinNoXmlObject = 0x10000001;
inline constexpr int kSkinXmlLoadFailed = 0x10000002;
inline constexpr int kSkinNodeNameFailed = 0x10000003;
inline constexpr int kSkinNoNodes = 0x10000004;
inline constexpr int kSkinEmptyFramePath = 0x30000001;

struct tagSSKINBGIMAGE {
  char image[260] = {};  // skin folder + text
  plat::draw::Bitmap bitmap;  // filled by the record's user; freed with the record
};

struct tagSSKINBUTTON {
  int x = 0, y = 0, width = 0, height = 0;  // client coordinates at the skin's base size
  std::string image;  // bitmap strip, cells side by side; the cell index is the state
  int fixX = 0, fixY = 0;
  int state = 0;  // the cell shown
  int actionId = 0;
  std::string addon;  // a URL or file address (actions 47, 52, 53)
  std::string tip;    // tooltip text (actions 47, 53, 54)
};

struct tagSSKINTOOLBUTTON : tagSSKINBUTTON {
  char genre[6] = {};
  char subGenre[6] = {};
  char toolTip[51] = {};
};

struct tagSSKINACCESSORY {
  int x = 0, y = 0;
  std::string image;
  int fixX = 0, fixY = 0;
};

struct tagSSKINTPIMAGE {
  char image[260] = {};
  int drawWidth = 0, drawHeight = 0;
  COLORREF bgColor = kSkinColorUnset;
  COLORREF textColor = kSkinColorUnset;
};

class CSkinData {
 public:
  CSkinData() = default;
  ~CSkinData() = default;
  CSkinData(const CSkinData&) = default;  // shares the records
  CSkinData& operator=(const CSkinData&) = default;

  // Loads the skin of `folder` (with or without a trailing separator);
  // 0, or the result code of the first failing step.
  int LoadSkin(const char* folder);

  // Queries (result 0 found, 4 index out of range or no list, 5 no entry).
  RECT GetFramePartRect(int part) const;  // empty unless parts were computed
  RECT GetFrameRect() const;              // empty while fewer than eight parts exist
  RECT GetFrameClientRect() const;
  int GetBGImageFile(int index, const char** path) const;
  int GetButton(int index, tagSSKINBUTTON** button) const;
  // The first button, in file order, whose rectangle moved by (fix x * cx,
  // fix y * cy) holds the point; growth is the window's size over the base.
  tagSSKINBUTTON* HitTestButton(POINT point, int cx, int cy) const;
  int HasButtonAction(int actionId) const;
  int GetAccessory(int index, tagSSKINACCESSORY** accessory) const;
  int GetToolButton(int index, tagSSKINTOOLBUTTON** button) const;
  const char* GetPreviewButtonFile(int index) const;  // 0 back, 1 forward, 2 print
  // 0 only when the entry exists and both its colours are set.
  int GetDodeZezeImage(int index, tagSSKINTPIMAGE** image) const;
  // Width and height of a BMP file; (0, 0) when it cannot be loaded.
  plat::draw::Size GetBitmapFileSize(const char* path) const;

  std::string skinFolder;  // with a trailing separator
  std::vector<RECT> frameParts;  // the eight frame parts once computed
  std::vector<std::shared_ptr<tagSSKINBGIMAGE>> bgImages;
  COLORREF dialogBG = 0;
  COLORREF dialogHilight = 0, dialogLight = 0, dialogShadow = 0, dialogDkShadow = 0;
  std::vector<std::shared_ptr<tagSSKINBUTTON>> buttons;
  std::vector<std::shared_ptr<tagSSKINTOOLBUTTON>> toolButtons;
  int logoX = 0, logoY = 0, logoWidth = 0, logoHeight = 0;
  std::string logoImage;
  int mapX = 0, mapY = 0, mapWidth = 0, mapHeight = 0;
  COLORREF mapFrameColor = kSkinColorUnset;  // unset: no map border
  COLORREF buttonFace = 0, buttonSelected = 0, buttonDisabled = 0;
  COLORREF buttonTextDefault = 0, buttonTextSelected = 0, buttonTextDisabled = 0;
  COLORREF buttonHilight = 0, buttonLight = 0, buttonShadow = 0, buttonDkShadow = 0;
  COLORREF textDefault = 0, textSelected = 0, textDisabled = 0;
  std::vector<std::shared_ptr<tagSSKINACCESSORY>> accessories;
  std::string zoomUpImage, zoomDownImage, zoomThumbImage;
  COLORREF zoomBG = 0;
  COLORREF zoomHilight = 0, zoomLight = 0, zoomShadow = 0, zoomDkShadow = 0;
  int statusX = 0, statusY = 0;
  std::string statusOnlineImage, statusOfflineImage, statusAccessImage;
  int statusFixX = 0, statusFixY = 0;
  int switchX = 0, switchY = 0;
  std::string switchOnImage, switchOffImage;
  int switchFixX = 0, switchFixY = 0;
  int switchWidth = 0, switchHeight = 0;
  int switchSplit = 0;  // 0: left and right halves, else top and bottom
  char toolBarImage[261] = {};
  int toolBarWidth = 0, toolBarHeight = 0;
  int previewButtonWidth = 0, previewButtonHeight = 0;
  char previewBackImage[261] = {}, previewForwardImage[261] = {}, previewPrintImage[261] = {};
  std::vector<std::shared_ptr<tagSSKINTPIMAGE>> dodeZezeImages;
  int sizeFixed = 0, sizeX = 0, sizeY = 0;

 private:
  friend class CSkinLoader;
  // Empties the lists, the frame parts, the tool-bar and preview paths and sizes.
  void Clear();
  int ComputeFrameParts();

  // Records of earlier skins, kept alive for pointers that windows hold.
  std::vector<std::shared_ptr<const void>> retired_;
};

// Reads a colour text RRGGBB: each pair on its own in base 16, reading
// stopping at the first character that is not a hexadecimal digit (a
// missing character ends the pair too).
COLORREF ReadSkinColor(std::string_view text);
// The C library's atoi: leading blanks and a sign, digits up to the first
// other character, 0 without digits.
int ReadSkinInt(std::string_view text);
