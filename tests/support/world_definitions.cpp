// The layer definition and symbol pictures that draw the synthetic world.
#include <cmath>
#include <functional>
#include <string>

#include "platform/draw/bitmap.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace pntest {
namespace {

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + "/" + std::to_string(GetGValue(c)) + "/" + std::to_string(GetBValue(c));
}

// Writes one pixel with y counted from the top. The rows lie bottom-up in memory, so in a bitmap
// 24 high y = 0 is row 23, and each pixel is three bytes in the order blue, green, red. x and y
// must lie inside the bitmap.
void Put(plat::draw::Bitmap& bmp, int x, int y, COLORREF c) {
  uint8_t* p = bmp.Bits() + (bmp.Height() - 1 - y) * bmp.Stride() + 3 * x;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

// One symbol cell: inside(dx, dy) relative to the cell centre gives its colour, or nothing.
struct SymbolShape {
  // Index of the 24-pixel column in the symbol strip; the left edge is at cell * 24.
  int cell;
  // Called with offsets from -12 to 11, because the centre is taken as pixel 12 of 24.
  std::function<bool(int, int)> inside;
  COLORREF color;
};

}  // namespace

// Builds the definition as CP932 text with CRLF line ends. The night version differs only in the
// background, land and administrative colours; roads, water, buildings and texts are the same in
// both.
std::string WorldLayerFile(bool night) {
  const std::string face = "ＭＳ ゴシック"_sj;
  const COLORREF back = night ? kWorldNightBackColor : kWorldBackColor;
  const COLORREF land = night ? kWorldNightLandColor : kWorldLandColor;
  std::string s = "; Layer definition of the synthetic test world\r\n[FILEINFO]\r\nBACKCOLOR=" + Rgb(back) +
                  "\r\n[DRAWINFO]\r\n";
  // Lines: core/casing double, styles, widths, colours.
  s += "1,expressway,a,0,1,0,0,0,0,0,0,5,7," + Rgb(kWorldExpresswayColor) + ",0/90/40\r\n";
  // The first number of a row is the code that features carry: MakeFeatures gives its two main
  // roads code 2, and they take their style from this row. A code changed here must change there
  // too.
  s += "2,main road,a,0,1,0,0,0,0,0,0,4,6,255/200/80,150/110/40\r\n";
  s += "3,street,a,0,1,0,0,0,0,0,0,2,4,255/255/255,160/160/160\r\n";
  s += "4,railway,a,0,1,0,0,0,0,1,0,3,5,255/255/255,60/60/60\r\n";
  // Core and casing have the same width and colour, so the river has no edge of its own.
  s += "5,river,a,0,1,0,0,0,0,0,0,3,3," + Rgb(kWorldWaterColor) + "," + Rgb(kWorldWaterColor) + "\r\n";
  // Areas: pattern, shadow, kept, fill, hatch background, kept, outline width and colour, text, fill mode.
  s += "20,land,a,0,2,0,0,0,0,0," + Rgb(land) + "," + Rgb(land) + ",0,0," + Rgb(land) + "\r\n";
  s += "21,park,a,0,2,0,0,0,0,0," + Rgb(kWorldParkColor) + "," + Rgb(kWorldParkColor) + ",0,1,110/170/100\r\n";
  s += "22,water,a,0,2,0,0,0,0,0," + Rgb(kWorldWaterColor) + "," + Rgb(kWorldWaterColor) + ",0,1,90/140/220\r\n";
  s += "23,building,a,0,2,0,0,0,1,0,230/220/200,230/220/200,0,1,150/140/120\r\n";
  s += "24,school,a,0,2,0,0,3,0,0,200/160/120,250/240/225,0,1,150/120/90\r\n";
  // The empty field holds the place of the text, so that the last 1 is read as the fill mode. No
  // other area row sets one.
  s += "25,district,a,0,2,0,0,0,0,0,230/230/255,230/230/255,0,0,230/230/255,,1\r\n";
  // Texts: face, size, font flags, decoration, box, frame, text and halo colours.
  s += "40,place,a,0,3,0,0," + face + ",12,0,1,255/255/255,0/0/0,0/0/0,255/255/255\r\n";
  s += "41,river name,a,0,3,0,0," + face + ",12,0,1,255/255/255,0/0/0,0/70/200,255/255/255\r\n";
  s += "42,road name,a,0,3,0,0," + face + ",11,0,6,255/255/220,120/120/120,0/0/0,255/255/255\r\n";
  s += "50,station,a,0,3,0,0," + face + ",12,1,1,255/255/255,0/0/0,0/0/0,255/255/255\r\n";
  s += "51,facility,a,0,3,0,0," + face + ",10,0,0,255/255/255,0/0/0,0/0/0,255/255/255\r\n";
  s += "[ADMINPOLYINFO]\r\n";
  // Rows are numbered from 1 but the colour arrays from 0, so row 1 holds colour 0.
  for (int i = 0; i < 3; ++i)
    s += std::to_string(i + 1) + "," + Rgb(night ? kWorldNightAdminColors[i] : kWorldAdminColors[i]) + "\r\n";
  return s;
}

// Puts the traffic drawing settings together as XML: four link codes with the same display range,
// general arrow and shadow values, then one Line element for each row of the style table.
std::string WorldTrafficDrawDefinition() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVicsDraw>\n<FormatVersion>1.0</FormatVersion>\n"
      "<cgi Param=\"edt\">1</cgi>\n";
  for (int code = 0; code < 4; ++code)
    s += "<Link Code=\"" + std::to_string(code) + "\"><Disp>1</Disp><DispMax>l</DispMax><DispMin>g</DispMin></Link>\n";
  s += "<EmphasisInterval>1</EmphasisInterval>\n<ArrowSize>12</ArrowSize>\n<ArrowDispMax>j</ArrowDispMax>\n"
       "<ArrowDispMin>g</ArrowDispMin>\n<ShadowOffset>2</ShadowOffset>\n";
  // One row per line type. The colours are decimal triples padded to three digits and go into the
  // XML unchanged.
  struct Style {
    const char* type;
    const char* colour;
    int emphasis;
    const char* emphasisColour;
    int arrow;
  } styles[] = {{"Congestion.0", "128,128,128", 0, "000,000,000", 0},
                {"Congestion.1", "000,170,000", 0, "000,000,000", 1},
                {"Congestion.2", "255,150,000", 0, "000,000,000", 1},
                {"Congestion.3", "220,000,000", 1, "255,255,000", 1},
                {"Restriction", "150,000,150", 2, "060,060,060", 0}};
  for (const Style& st : styles) {
    // Only Congestion.0 is switched off with Disp 0; its other values are still written.
    s += std::string("<Line Type=\"") + st.type + "\"><Disp>" + (std::string(st.type) == "Congestion.0" ? "0" : "1") +
         "</Disp><LineColor>" + st.colour + "</LineColor><Emphasis>" + std::to_string(st.emphasis) +
         "</Emphasis><EmphasisColor>" + st.emphasisColour + "</EmphasisColor><Arrow>" + std::to_string(st.arrow) + "</Arrow>";
    // Each map kind gets its own width and offset: 5 for g, h and i, and 3 for j, k and l. The
    // comparison relies on the letters being consecutive.
    for (char kind : std::string("ghijkl"))
      s += std::string("<LineWide Map=\"") + kind + "\">" + (kind <= 'i' ? "5" : "3") + "</LineWide><LineOffset Map=\"" +
           kind + "\">" + (kind <= 'i' ? "5" : "3") + "</LineOffset>";
    s += "</Line>\n";
  }
  return s + "</QVicsDraw>\n";
}

// A fixed document with one event class and one restriction class, each holding one detail entry.
// The names are written as byte escapes, so the source file's encoding can't change them. A \x
// escape takes in every hex digit after it, so a plain letter from a to f or a digit must not
// directly follow one.
std::string WorldTrafficEventDefinition() {
  // The names are UTF-8 here; the control keeps them as CP932.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVicsEvent>\n<FormatVersion>1.0</FormatVersion>\n"
         "<Event><Class Code=\"1\" Name=\"\xE4\xBA\x8B\xE6\x95\x85\"><Details Code=\"2\" "
         "Name=\"\xE4\xBA\x8B\xE6\x95\x85\">5</Details></Class></Event>\n"
         "<Restriction><Class Code=\"3\" Name=\"\xE9\x80\x9A\xE8\xA1\x8C\xE6\xAD\xA2\xE3\x82\x81\"><Details "
         "Code=\"4\" Name=\"\xE9\x80\x9A\xE8\xA1\x8C\xE6\xAD\xA2\xE3\x82\x81\">5</Details></Class></Restriction>\n"
         "</QVicsEvent>\n";
}

// Writes the whole set of definition files below folder and returns false at the first failure.
// Files written before that stay on disk, so a false result can leave a partial set.
bool WriteWorldDefinitions(std::string_view folder) {
  if (!plat::fs::WriteFileAtomic(plat::fs::Join(folder, "QVicsDraw.xml"), WorldTrafficDrawDefinition()) ||
      !plat::fs::WriteFileAtomic(plat::fs::Join(folder, "QVicsEvent.xml"), WorldTrafficEventDefinition()))
    return false;
  const std::string image = plat::fs::Join(folder, "Image");
  // The Image folder must exist before Symbol.ini and the two bitmaps are written into it.
  if (!plat::fs::MakeDirectories(image)) return false;
  // Layer00.inf gets the day colours and Layer01.inf the night colours.
  if (!plat::fs::WriteFileAtomic(plat::fs::Join(folder, "Layer00.inf"), WorldLayerFile()) ||
      !plat::fs::WriteFileAtomic(plat::fs::Join(folder, "Layer01.inf"), WorldLayerFile(true)))
    return false;
  // Each line pairs a symbol id with its cell in the strip. The ids are those MakeFeatures uses: 1
  // station, 2 post office, 3 school and 10 route shield, so id 10 is drawn from cell 3.
  if (!plat::fs::WriteFileAtomic(plat::fs::Join(image, "Symbol.ini"), "1,0\r\n2,1\r\n3,2\r\n10,3\r\n")) return false;

  // The cell numbers must agree with the second column of Symbol.ini above.
  const SymbolShape shapes[] = {
      {0, [](int dx, int dy) { return std::abs(dx) <= 8 && std::abs(dy) <= 5; }, RGB(220, 30, 30)},  // station
      {1, [](int dx, int dy) { return dx * dx + dy * dy <= 64; }, RGB(230, 40, 40)},                  // post office
      {2, [](int dx, int dy) { return std::abs(dx) <= 7 && std::abs(dy) <= 7; }, RGB(30, 60, 160)},   // school
      {3, [](int dx, int dy) { return std::abs(dx) <= 10 && std::abs(dy) <= 8; }, RGB(0, 60, 200)},   // route shield
  };
  // A strip of eight cells, 192 by 24 pixels, of which the shapes fill the first four.
  plat::draw::Bitmap color = plat::draw::Bitmap::CreateDibSection(8 * 24, 24);
  plat::draw::Bitmap mask = plat::draw::Bitmap::CreateDibSection(8 * 24, 24);
  if (!color || !mask) return false;
  // The mask starts all white, meaning no symbol. The loop below blackens just the pixels a shape
  // covers, so the unused cells stay white.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 8 * 24; ++x) Put(mask, x, y, RGB(255, 255, 255));
  for (const SymbolShape& s : shapes) {
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        // For the post office, pixel (20, 12) gives dx = 8 and 64 <= 64, so it is painted; (21,
        // 12) gives 81 and is not.
        if (!s.inside(x - 12, y - 12)) continue;
        Put(color, s.cell * 24 + x, y, s.color);
        Put(mask, s.cell * 24 + x, y, RGB(0, 0, 0));
      }
    }
  }
  // The icon sets are written only after both bitmaps have been saved, as && stops at the first
  // failure.
  return color.SaveBmp(plat::fs::Join(image, "symbol.bmp")) && mask.SaveBmp(plat::fs::Join(image, "symbol_mask.bmp")) &&
         vistrel::tools::WriteIconSets(folder, nullptr);
}

}  // namespace pntest
