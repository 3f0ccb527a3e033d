// The phone route images' pictures, drawn on canvases.
#include "app/data/route_image_pictures.h"

#include "app/data/program_canvas.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace pndata {

namespace {

constexpr COLORREF kNone = RGB(0, 0, 0);  // where a masked picture does not show
constexpr COLORREF kInk = RGB(79, 79, 79);  // the route images' text colour

// The heading band is as wide as the widest image the settings allow; a
// narrower image shows its left part.
constexpr int kBandWidth = 480, kBandHeight = 34;

bool Save(const Canvas& canvas, const std::string& path, std::string* error) {
  if (canvas.SaveBmp(path)) return true;
  if (error != nullptr) *error = "cannot write " + path;
  return false;
}

// Writes a picture drawn on black and its mask: black wherever the
// picture is not black.
bool SaveMasked(Canvas& picture, const std::string& folder, const char* name, std::string* error) {
  const int w = picture.Width(), h = picture.Height();
  Canvas mask(w, h, RGB(255, 255, 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((picture.dc().GetPixel(x, y) & 0xFFFFFF) != kNone) mask.Fill(RECT{x, y, x + 1, y + 1}, RGB(0, 0, 0));
  return Save(picture, plat::fs::Join(folder, std::string(name) + ".bmp"), error) &&
         Save(mask, plat::fs::Join(folder, std::string(name) + "_mask.bmp"), error);
}

}  // namespace

bool WriteRouteImagePictures(std::string_view programFolder, std::string* error) {
  const std::string folder = plat::fs::Join(programFolder, "Image");
  if (!plat::fs::MakeDirectories(folder)) {
    if (error != nullptr) *error = "cannot create " + folder;
    return false;
  }

  // The heading: a blue band with the product's name, and a white last row
  // whose colour the summary's ground takes.
  Canvas band(kBandWidth, kBandHeight, RGB(255, 255, 255));
  band.VerticalGradient(RECT{0, 0, kBandWidth, kBandHeight - 4}, RGB(40, 90, 170), RGB(90, 150, 220));
  band.Fill(RECT{0, kBandHeight - 4, kBandWidth, kBandHeight - 2}, RGB(250, 190, 40));
  band.Text(RECT{8, 0, kBandWidth, kBandHeight - 4}, "PelmaroNavi ルート"_sj, 16, RGB(255, 255, 255), true, DT_LEFT);
  if (!Save(band, plat::fs::Join(folder, "back-image.bmp"), error)) return false;

  // The attribution: dark text in a white box with a grey edge.
  Canvas copyright(78, 14, kNone);
  copyright.Fill(RECT{0, 0, 78, 14}, RGB(255, 255, 255));
  copyright.Frame(RECT{0, 0, 78, 14}, RGB(160, 160, 160));
  copyright.Text(RECT{3, 0, 78, 14}, "(C) Pelmaro", 10, kInk, false, DT_LEFT);
  if (!SaveMasked(copyright, folder, "Copyright", error)) return false;

  // The compass: a white disc with a red needle to the north and a grey
  // one to the south.
  Canvas compass(22, 22, kNone);
  compass.Ellipse(RECT{0, 0, 22, 22}, RGB(255, 255, 255), RGB(120, 120, 120));
  const POINT north[] = {{11, 2}, {15, 11}, {7, 11}};
  const POINT south[] = {{11, 20}, {15, 11}, {7, 11}};
  compass.Polygon(north, 3, RGB(220, 40, 40), RGB(220, 40, 40));
  compass.Polygon(south, 3, RGB(110, 110, 110), RGB(110, 110, 110));
  return SaveMasked(compass, folder, "Compasses", error);
}

}  // namespace pndata
