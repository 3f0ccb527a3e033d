/*
 * Hands out the current icon painter: the one last given to SetIconPainter, or a plain fallback
 * while that is null. Of the drawing methods here only the one for bitmap files draws; the others
 * just report 0.
 */
#include "app/ui/controls/icon_painter.h"

#include <cmath>
#include <memory>

#include "platform/draw/dc.h"

namespace {
CIconPainter* g_painter = nullptr;
}  // namespace

int CIconPainter::DrawIcon(HDC, int, int, unsigned, double, double) { return 0; }

int CIconPainter::DrawBitmapFile(HDC dc, int x, int y, const char* path, int width, int height, double scaleX,
                                 double scaleY) {
  if (dc == nullptr || path == nullptr || width <= 0 || height <= 0) return 0;
  const plat::draw::Bitmap bitmap = plat::draw::Bitmap::LoadBmp(path);
  if (!bitmap) return 0;
  // The scaled size is centred on x, y. A small scale can round a side to 0: 16 times 0.02 gives
  // 0.
  const int w = static_cast<int>(std::lround(width * scaleX)), h = static_cast<int>(std::lround(height * scaleY));
  if (w <= 0 || h <= 0) return 0;
  const std::unique_ptr<plat::draw::DC> src = plat::draw::DC::CreateMemory(dc);
  src->SelectBitmap(bitmap);
  return dc->StretchBlt(x - w / 2, y - h / 2, w, h, *src, 0, 0, bitmap.Width(), bitmap.Height(), SRCCOPY) ? 1 : 0;
}

int CIconPainter::DrawSprite(HDC, int, int, int, int) { return 0; }

int CIconPainter::GetGenreIconNo(const char*) { return -1; }

CIconPainter& GetIconPainter() {
  static CIconPainter fallback;
  return g_painter != nullptr ? *g_painter : fallback;
}

// Keeps the bare pointer, so the painter must stay alive until another one or null is set.
void SetIconPainter(CIconPainter* painter) { g_painter = painter; }
