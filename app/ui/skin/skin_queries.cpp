// The read operations of the skin object: frame geometry, list lookups, hit
// test and bitmap sizes.
#include "app/ui/skin/skin_data.h"

RECT CSkinData::GetFramePartRect(int part) const {
  if (part < 0 || part >= static_cast<int>(frameParts.size())) return RECT{0, 0, 0, 0};
  return frameParts[static_cast<std::size_t>(part)];
}

// Spans from the top-left corner of part 0 to the bottom-right corner of part 7, so the parts must
// be stored in that order.
RECT CSkinData::GetFrameRect() const {
  if (frameParts.size() < 8) return RECT{0, 0, 0, 0};
  return RECT{frameParts[0].left, frameParts[0].top, frameParts[7].right, frameParts[7].bottom};
}

// The area inside the frame, bounded by the inner edges of parts 3, 1, 4 and 6. If part 3 ends at
// x 8, part 1 at y 30, part 4 begins at x 792 and part 6 at y 590, the result is {8, 30, 792,
// 590}.
RECT CSkinData::GetFrameClientRect() const {
  if (frameParts.size() < 8) return RECT{0, 0, 0, 0};
  return RECT{frameParts[3].right, frameParts[1].bottom, frameParts[4].left, frameParts[6].top};
}

// An empty list gives 4 and an index past the end of a filled one gives 5, whereas GetButton and
// GetToolButton give 4 for both. The path points into the record and is not a copy.
int CSkinData::GetBGImageFile(int index, const char** path) const {
  if (index < 0 || bgImages.empty()) return 4;
  if (index >= static_cast<int>(bgImages.size())) return 5;
  const tagSSKINBGIMAGE& entry = *bgImages[static_cast<std::size_t>(index)];
  if (entry.image[0] == '\0') return 5;
  if (path != nullptr) *path = entry.image;
  return 0;
}

// A null output pointer is allowed, for callers that just ask whether the entry exists.
int CSkinData::GetButton(int index, tagSSKINBUTTON** button) const {
  if (index < 0 || index >= static_cast<int>(buttons.size())) return 4;
  tagSSKINBUTTON* found = buttons[static_cast<std::size_t>(index)].get();
  if (found == nullptr) return 5;
  if (button != nullptr) *button = found;
  return 0;
}

// Right and bottom edges are exclusive. With x 700, width 40, fixX 1 and cx 100 the button covers
// x 800 to 839; with fixX 0 it stays at 700 to 739.
tagSSKINBUTTON* CSkinData::HitTestButton(POINT point, int cx, int cy) const {
  for (const auto& b : buttons) {
    const int left = b->x + b->fixX * cx;
    const int top = b->y + b->fixY * cy;
    if (point.x >= left && point.x < left + b->width && point.y >= top && point.y < top + b->height) return b.get();
  }
  return nullptr;
}

// Asking for action 0 also finds buttons whose action was not set, because actionId starts at 0.
int CSkinData::HasButtonAction(int actionId) const {
  if (actionId < 0) return 0;
  for (const auto& b : buttons) {
    if (b->actionId == actionId) return 1;
  }
  return 0;
}

int CSkinData::GetAccessory(int index, tagSSKINACCESSORY** accessory) const {
  if (index < 0 || accessories.empty()) return 4;
  if (index >= static_cast<int>(accessories.size())) return 5;
  if (accessory != nullptr) *accessory = accessories[static_cast<std::size_t>(index)].get();
  return 0;
}

int CSkinData::GetToolButton(int index, tagSSKINTOOLBUTTON** button) const {
  if (index < 0 || index >= static_cast<int>(toolButtons.size())) return 4;
  tagSSKINTOOLBUTTON* found = toolButtons[static_cast<std::size_t>(index)].get();
  if (found == nullptr) return 5;
  if (button != nullptr) *button = found;
  return 0;
}

// Null stands both for an index outside 0 to 2 and for a button whose image the skin did not give.
const char* CSkinData::GetPreviewButtonFile(int index) const {
  const char* paths[] = {previewBackImage, previewForwardImage, previewPrintImage};
  if (index < 0 || index > 2 || paths[index][0] == '\0') return nullptr;
  return paths[index];
}

int CSkinData::GetDodeZezeImage(int index, tagSSKINTPIMAGE** image) const {
  if (index < 0 || dodeZezeImages.empty()) return 4;
  if (index >= static_cast<int>(dodeZezeImages.size())) return 5;
  tagSSKINTPIMAGE* entry = dodeZezeImages[static_cast<std::size_t>(index)].get();
  if (entry->bgColor == kSkinColorUnset || entry->textColor == kSkinColorUnset) return 5;
  if (image != nullptr) *image = entry;
  return 0;
}

// Decodes the file anew at each call and drops the bitmap on return. It touches no member, which
// is why it does not depend on the GUI thread.
plat::draw::Size CSkinData::GetBitmapFileSize(const char* path) const {
  if (path == nullptr || *path == '\0') return {};
  const plat::draw::Bitmap bitmap = plat::draw::Bitmap::LoadBmp(path);
  if (!bitmap) return {};
  return plat::draw::Size{bitmap.Width(), bitmap.Height()};
}
