/*
 * Generates skin pictures and XML on disk and reads rendered windows back, so UI tests can check
 * what was really drawn. FrameImages takes each picture's size from FrameSize and writes it
 * through WriteBmp; the list it returns can serve as the body of WriteSkinXml. ShowsGridLines
 * judges a list by probing pixels of the image Render gives it.
 */
#include "tests/app/ui/ui_test_util.h"

#include "platform/controls/system_metrics.h"

#include "platform/fs/fs.h"

namespace uitest {

bool WriteBmp(const std::string& path, int width, int height, const std::function<COLORREF(int, int)>& color) {
  plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(width, height);
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up: with height 10, y = 0 goes to stored row 9, so callers count y
    // from the top.
    std::uint8_t* row = bitmap.Bits() + static_cast<std::ptrdiff_t>(height - 1 - y) * bitmap.Stride();
    for (int x = 0; x < width; ++x) {
      const COLORREF c = color(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  return bitmap.SaveBmp(path);
}

bool WriteSkinXml(const std::string& folder, std::u8string_view body) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vn_Skin>\n";
  text.append(reinterpret_cast<const char*>(body.data()), body.size());
  text += "\n</Vn_Skin>\n";
  return plat::fs::WriteFileAtomic(plat::fs::Join(folder, "Vn-XML.xml"), text);
}

plat::draw::Size FrameSize(int part) {
  static const plat::draw::Size sizes[] = {{10, 20}, {30, 22}, {12, 24}, {9, 40},
                                           {11, 41}, {10, 8},  {31, 7},  {12, 6}};
  return part >= 0 && part < 8 ? sizes[part] : plat::draw::Size{5, 5};
}

std::u8string FrameImages(const std::string& folder, int count) {
  std::u8string xml = u8"<Vn_BGImageList>";
  for (int i = 0; i < count; ++i) {
    const std::string name = "frame" + std::to_string(i) + ".bmp";
    const plat::draw::Size size = FrameSize(i);
    // Red steps by 10 per frame to tell the pictures apart: frame 3 is RGB(30, 100, 200).
    WriteSolidBmp(plat::fs::Join(folder, name), size.cx, size.cy, RGB(10 * i, 100, 200));
    xml += u8"<Vn_BGImage>";
    xml.append(name.begin(), name.end());
    xml += u8"</Vn_BGImage>";
  }
  xml += u8"</Vn_BGImageList>";
  return xml;
}

std::string UiTest::Folder(std::string_view relative) {
  const std::string path = sandbox_->Path(relative);
  plat::fs::MakeDirectories(path);
  return path;
}

plat::WindowImage Render(HWND hwnd) {
  plat::WindowImage image;
  EXPECT_TRUE(plat::RenderWindow(hwnd, &image));
  return image;
}

bool ShowsGridLines(const plat::ctl::ListView& list) {
  const plat::WindowImage image = Render(list.Handle());
  // Client coordinates in the image, which holds the whole window.
  const RECT window = list.GetWindowRect(), client = list.GetClientRect();
  const POINT origin = list.ClientToScreen(POINT{0, 0});
  const int dx = origin.x - window.left, dy = origin.y - window.top;
  const int header = list.GetHeaderHeight(), h = list.GetRowHeight();
  // Bottom pixel of the last whole row place: header 20, row height 16 and client bottom 105 give
  // 20 + 85 / 16 * 16 - 1 = 99.
  const int lastPlace = header + (client.bottom - header) / h * h - 1;
  const int edge = list.GetColumnWidth(0) - 1;
  // Without room for a whole row, lastPlace is header - 1, and the probes below would mean
  // nothing.
  if (lastPlace <= header || edge <= 0 || edge + 2 >= client.right || dx + client.right > image.width ||
      dy + client.bottom > image.height)
    return false;
  const COLORREF line = plat::ctl::GetSysColor(COLOR_BTNFACE);
  // The pixel above the row line must differ, or a background filled with the face colour would
  // pass as grid lines.
  return image.Pixel(dx + edge, dy + client.bottom - 1) == line && image.Pixel(dx + edge + 2, dy + lastPlace) == line &&
         image.Pixel(dx + edge + 2, dy + lastPlace - 1) != line;
}

}  // namespace uitest
