// The skin object: loading procedure, clearing, frame parts, value readers.
#include "app/ui/skin/skin_data.h"

#include "app/common/ini_values.h"
#include "app/ui/skin/skin_loader.h"
#include "platform/text/text.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads up to two hex digits and stops at the end of the text or at the first other character. "8"
// gives 8, and "G1" gives 0.
int ReadPair(std::string_view text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) break;
    value = value * 16 + d;
  }
  return value;
}

}  // namespace

// The text is in red, green, blue order: "FF8000" gives RGB(255, 128, 0). Missing digits count as
// absent, so "FF8" gives RGB(255, 8, 0).
COLORREF ReadSkinColor(std::string_view text) {
  return RGB(ReadPair(text, 0), ReadPair(text, 2), ReadPair(text, 4));
}

int ReadSkinInt(std::string_view text) { return ParseDecimal(text); }

// Only the fields named here are reset. LoadSkin relies on that, since it sets skinFolder before
// calling this.
void CSkinData::Clear() {
  bgImages.clear();
  buttons.clear();
  toolButtons.clear();
  accessories.clear();
  dodeZezeImages.clear();
  frameParts.clear();
  toolBarImage[0] = '\0';
  previewBackImage[0] = previewForwardImage[0] = previewPrintImage[0] = '\0';
  toolBarWidth = toolBarHeight = 0;
  previewButtonWidth = previewButtonHeight = 0;
}

int CSkinData::LoadSkin(const char* folder) {
  if (folder == nullptr) return 4;
  // Read into a copy: the values that clearing keeps carry over, and the
  // live object changes only when the whole load succeeded.
  CSkinData staged = *this;
  // The copy starts without the retired resources; this object's own list is extended and put back
  // at the end.
  staged.retired_.clear();
  std::string stored = folder;
  if (stored.empty() || (stored.back() != '\\' && stored.back() != '/')) stored += '\\';
  staged.skinFolder = stored;
  staged.Clear();
  char file[260];
  plat::text::CopyToField(file, sizeof file, stored + "Vn-XML.xml");

  CSkinLoader loader(staged);
  int result = loader.Load(file);
  // The frame parts are computed from the background images, so this must follow the load.
  if (result == 0) result = staged.ComputeFrameParts();
  if (result != 0) return result;

  // The old resources stay owned after a reload, so pointers to them that are still held remain
  // valid. They must be collected before the assignment below replaces the vectors, and retired_
  // is set after it, because the assignment overwrites that as well.
  std::vector<std::shared_ptr<const void>> retired = std::move(retired_);
  for (const auto& r : bgImages) retired.push_back(r);
  for (const auto& r : buttons) retired.push_back(r);
  for (const auto& r : toolButtons) retired.push_back(r);
  for (const auto& r : accessories) retired.push_back(r);
  for (const auto& r : dodeZezeImages) retired.push_back(r);
  *this = std::move(staged);
  retired_ = std::move(retired);
  return 0;
}

// Lays the eight background images out as a frame: 0 to 2 along the top, 3 and 4 at the sides, 5
// to 7 along the bottom. Each position builds on earlier parts, so the order matters. If part 0 is
// 10 by 20 and part 1 is 100 wide, parts 2 and 4 both start at x = 110, and part 4 at y = 20.
int CSkinData::ComputeFrameParts() {
  std::vector<RECT> parts;
  for (int i = 0; i < 8; ++i) {
    const char* path = nullptr;
    const int r = GetBGImageFile(i, &path);
    if (r != 0) return r;
    const plat::draw::Size size = GetBitmapFileSize(path);
    if (size.cx == 0 || size.cy == 0) return 6;
    int left = 0, top = 0;
    switch (i) {
      case 0: break;
      case 1: left = parts[0].right; break;
      case 2: left = parts[1].right; break;
      case 3: top = parts[0].bottom; break;
      case 4: left = parts[2].left; top = parts[0].bottom; break;
      case 5: top = parts[3].bottom; break;
      case 6: left = parts[5].right; top = parts[3].bottom; break;
      case 7: left = parts[6].right; top = parts[4].bottom; break;
      default: break;
    }
    parts.push_back(RECT{left, top, left + size.cx, top + size.cy});
  }
  // Stored only once all eight parts are known, so an error return leaves the previous frame parts
  // unchanged.
  frameParts = std::move(parts);
  return 0;
}
