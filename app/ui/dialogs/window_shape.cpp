// Window shapes: regions from bitmaps and the tool-bar background.
#include "app/ui/dialogs/window_shape.h"

#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"

namespace {

constexpr std::size_t kRegionBatch = 200;

}  // namespace

// Gives one rectangle for each horizontal run of opaque pixels. The loop goes one column past the
// end, so that a run touching the right edge is closed too: in a bitmap 8 wide, opaque pixels 5 to
// 7 give left 5 and right 8.
std::vector<RECT> CWindowShape::BitmapRuns(const plat::draw::Bitmap& bitmap, COLORREF transparent) {
  std::vector<RECT> runs;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int start = -1;
    for (int x = 0; x <= bitmap.Width(); ++x) {
      // A pixel counts as transparent when it has all the bits of the key colour, so white is
      // transparent for every key. The width is tested first, which keeps GetPixel inside the
      // bitmap.
      const bool opaque = x < bitmap.Width() && (bitmap.GetPixel(x, y) & transparent) != transparent;
      if (opaque && start < 0) start = x;
      if (!opaque && start >= 0) {
        runs.push_back(RECT{start, y, x, y + 1});
        start = -1;
      }
    }
  }
  return runs;
}

plat::draw::Region CWindowShape::CreateRegionFromBitmap(const plat::draw::Bitmap& bitmap, COLORREF transparent) {
  // An empty bitmap returns before region_ is touched, so the region made last is kept.
  if (!bitmap) return {};
  region_ = RegionFromBitmap(bitmap, transparent);
  return region_;
}

plat::draw::Region CWindowShape::RegionFromBitmap(const plat::draw::Bitmap& bitmap, COLORREF transparent) {
  if (!bitmap) return {};
  using plat::draw::Region;
  // The runs are joined in batches of 200 rectangles, then each batch into
  // the result.
  Region result = Region::Rect(0, 0, 0, 0);
  Region batch;
  std::size_t inBatch = 0;
  for (const RECT& r : BitmapRuns(bitmap, transparent)) {
    const Region run = Region::Rect(r.left, r.top, r.right, r.bottom);
    // The first run of a batch starts it, as there is nothing yet to combine with.
    batch = batch ? Region::Combine(batch, run, RGN_OR) : run;
    if (++inBatch == kRegionBatch) {
      result = Region::Combine(result, batch, RGN_OR);
      batch = Region();
      inBatch = 0;
    }
  }
  // Adds the unfinished batch: 450 runs make two full batches in the loop and leave 50 for this
  // line. Without opaque pixels the zero-size start region is the result.
  if (batch) result = Region::Combine(result, batch, RGN_OR);
  return result;
}

int CToolBarShape::HasBackground() { return GetAppSkin().toolBarImage[0] != '\0' ? 1 : 0; }

void CToolBarShape::DrawBackground(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr || !HasBackground()) return;
  const plat::draw::Bitmap bitmap = plat::draw::Bitmap::LoadBmp(GetAppSkin().toolBarImage);
  if (!bitmap) return;
  auto memory = plat::draw::DC::CreateMemory(dc);
  memory->SelectBitmap(bitmap);
  // Source and target use the same offsets, so separately painted parts join into one picture; the
  // image is neither stretched nor repeated.
  dc->BitBlt(left, top, right - left, bottom - top, *memory, left, top, SRCCOPY);
}

POINT CToolBarShape::BaseSize() {
  const CSkinData& skin = GetAppSkin();
  // The skin's size counts only when both numbers are set; otherwise the owner's client area is
  // used.
  if (skin.toolBarWidth != 0 && skin.toolBarHeight != 0) return POINT{skin.toolBarWidth, skin.toolBarHeight};
  if (owner_ == nullptr) return POINT{0, 0};
  const RECT client = owner_->GetClientRect();
  return POINT{RectWidth(client), RectHeight(client)};
}

POINT CToolBarShape::GetWindowSize() {
  POINT size = BaseSize();
  if (!HasBackground()) {
    using plat::ctl::GetSystemMetrics;
    // Without an image the window keeps its frame: a base of 200 by 40, borders of 4 and a caption
    // of 16 make 208 by 64.
    size.x += 2 * GetSystemMetrics(SM_CXSIZEFRAME);
    size.y += GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYSIZEFRAME);
  }
  return size;
}

// Changes the owner's styles and returns the region, but does not set it on the window; that is
// left to the caller.
plat::draw::Region CToolBarShape::ApplyShape(COLORREF transparent, HDC) {
  using plat::ctl::GetSystemMetrics;
  if (HasBackground()) {
    if (owner_ != nullptr) {
      owner_->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
      owner_->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    }
    const plat::draw::Bitmap bitmap = plat::draw::Bitmap::LoadBmp(GetAppSkin().toolBarImage);
    if (!bitmap) return {};
    return CreateRegionFromBitmap(bitmap, transparent);
  }
  if (owner_ != nullptr) {
    owner_->ModifyStyle(0, WS_CAPTION);
    owner_->ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
  }
  const POINT base = BaseSize();
  // The same sum as in GetWindowSize without an image, so the rectangle covers frame and caption
  // as well.
  region_ = plat::draw::Region::Rect(0, 0, base.x + 2 * GetSystemMetrics(SM_CXSIZEFRAME),
                                     base.y + GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYSIZEFRAME));
  return region_;
}
