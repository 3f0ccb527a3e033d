// The product skin: pictures drawn on canvases, the definition file built
// alongside from the same layout tables, so every picture the file names is
// written and every position matches its picture.
#include "app/data/product_skin.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/common/html_page.h"
#include "app/data/program_canvas.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace pndata {

namespace {

// Base window size and the frame's bands.
constexpr int kWidth = 800, kHeight = 600;
// Also the x of the map, so the map starts exactly where the left frame part ends.
constexpr int kEdge = 8;        // left and right edges, corner width
// Also the y of the map. The button row's gradient fills what the title row and the two-pixel
// accent line leave, rows 28 to 71.
constexpr int kTop = 72;        // title row and button row
constexpr int kBottom = 24;     // bottom band
constexpr int kTitleRow = 26;   // title row height; the button row follows

// Colours of the frame.
constexpr COLORREF kOuter = RGB(20, 23, 27);
constexpr COLORREF kRim = RGB(75, 83, 94);
// The gradient pairs run from top to bottom. The row pair serves the button row, the bottom band
// and the one-click bar's plate, so changing it recolours the three together.
constexpr COLORREF kTitleTop = RGB(60, 67, 77), kTitleBottom = RGB(36, 40, 47);
constexpr COLORREF kRowTop = RGB(44, 49, 57), kRowBottom = RGB(27, 30, 35);
constexpr COLORREF kAccent = RGB(74, 144, 217);
constexpr COLORREF kSide = RGB(42, 47, 55);
// Drawn into the frame around the map and also written to the definition as the map's border
// colour, so the two agree.
constexpr COLORREF kMapLine = RGB(14, 16, 19);
constexpr COLORREF kLabel = RGB(232, 238, 245);
constexpr COLORREF kLabelDim = RGB(107, 114, 123);
// White pixels of the frame parts are cut out of the window (rounded
// corners); nothing else in them may be pure white.
constexpr COLORREF kCut = RGB(255, 255, 255);

// Saves pictures and remembers the first failure. After one, Save does nothing more, so callers
// may ignore its result and test ok once at the end, and *error keeps the message of the picture
// that failed first. error may be null.
struct Writer {
  std::string folder;
  std::string* error;
  bool ok = true;

  bool Save(const Canvas& c, const char* name) {
    if (!ok) return false;
    const std::string path = plat::fs::Join(folder, name);
    if (!c.SaveBmp(path)) {
      ok = false;
      if (error != nullptr) *error = "cannot write " + path;
    }
    return ok;
  }
};

// The whole frame at its base size; the eight parts are cut out of it and
// the pictures that sit on it take their background from it.
Canvas FramePicture() {
  // The side colour fills the whole canvas first and stays visible in the side bands; the bands,
  // lines and outline are then painted over it, so the order of the calls matters.
  Canvas c(kWidth, kHeight, kSide);
  c.VerticalGradient(RECT{0, 0, kWidth, kTitleRow}, kTitleTop, kTitleBottom);
  c.Fill(RECT{0, kTitleRow, kWidth, kTitleRow + 2}, kAccent);
  c.VerticalGradient(RECT{0, kTitleRow + 2, kWidth, kTop}, kRowTop, kRowBottom);
  c.VerticalGradient(RECT{0, kHeight - kBottom, kWidth, kHeight}, kRowTop, kRowBottom);
  // Sides: rim, band, and a dark line along the map.
  for (int x : {kEdge - 1, kWidth - kEdge}) c.Fill(RECT{x, kTop, x + 1, kHeight - kBottom}, kMapLine);
  // The dark lines lie just outside the map's rectangle: row 71 is the last of the top band and
  // row 576 the first of the bottom band, while the map takes rows 72 to 575. The map therefore
  // does not cover them.
  c.Fill(RECT{kEdge, kTop - 1, kWidth - kEdge, kTop}, kMapLine);
  c.Fill(RECT{kEdge, kHeight - kBottom, kWidth - kEdge, kHeight - kBottom + 1}, kMapLine);
  // Outline with a light rim inside it.
  c.Frame(RECT{1, 1, kWidth - 1, kHeight - 1}, kRim);
  // Drawn after the rim and the bands, so the outermost pixel line has this colour on the four
  // sides.
  c.Frame(RECT{0, 0, kWidth, kHeight}, kOuter);
  // Rounded corners: cut outside a quarter circle of radius 6.
  const int r = 6;
  // Has to come last, since a later fill or frame would paint over the cut pixels. One corner is
  // computed and mirrored to the other three.
  for (int y = 0; y < r; ++y) {
    for (int x = 0; x < r; ++x) {
      // The distance is measured from the pixel's centre to the centre of the circle. In the top
      // row x = 3 gives 2.5² + 5.5² = 36.5, above 36, and is cut; x = 4 gives 32.5 and stays. So
      // the top row loses four pixels at each end.
      const double dx = r - x - 0.5, dy = r - y - 0.5;
      if (dx * dx + dy * dy <= r * r) continue;
      for (POINT p : {POINT{x, y}, POINT{kWidth - 1 - x, y}, POINT{x, kHeight - 1 - y},
                      POINT{kWidth - 1 - x, kHeight - 1 - y}}) {
        c.dc().SetPixel(p.x, p.y, kCut);
      }
    }
  }
  return c;
}

// A copy of a piece of the frame picture.
Canvas Cut(Canvas& frame, int x, int y, int w, int h) {
  // The fill colour does not show as long as the rectangle lies inside the source, because the
  // copy covers the whole new canvas.
  Canvas c(w, h, 0);
  c.dc().BitBlt(0, 0, w, h, frame.dc(), x, y, SRCCOPY);
  return c;
}

// A button of the frame: its action, label and place at the base size.
struct FrameButton {
  // Written to the definition and also used for the picture's name, so it must be unique among the
  // frame's buttons.
  int action;
  const char* label;  // CP932
  int x, y, w, h;
  // Written as the button's FIX value: 0 in the command row, 1 for the title row buttons, which
  // are kept at the right.
  int fixX;
  int glyph;  // 0 label, 1 minimise, 2 maximise, 3 close
};

// The look of one cell of a button strip.
struct Look {
  COLORREF fill, edge, text;
  // Pixels by which the label or glyph moves right and down; 1 in the pressed cell makes the
  // button look pushed in.
  int shift;
};
// The index is the cell's place in the strip, so the order of these rows must stay as it is.
constexpr Look kLooks[4] = {
    {RGB(53, 59, 69), RGB(75, 83, 94), kLabel, 0},             // normal
    {RGB(63, 110, 158), RGB(111, 168, 224), RGB(250, 252, 254), 0},  // hover
    {RGB(31, 78, 130), RGB(14, 45, 82), RGB(250, 252, 254), 1},     // pressed
    {RGB(44, 48, 54), RGB(58, 63, 70), kLabelDim, 0},            // disabled
};

// Draws around the centre of r with fixed sizes, so the mark does not grow with the button. In the
// first cell of a 22 x 20 button the centre is (11, 10) and the minimise bar covers x 6 to 15, y
// 13 to 14. A glyph number outside 1 to 3 draws nothing.
void Glyph(Canvas& c, const RECT& r, int glyph, COLORREF colour) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (glyph) {
    case 1: c.Fill(RECT{cx - 5, cy + 3, cx + 5, cy + 5}, colour); break;
    case 2:
      c.Frame(RECT{cx - 5, cy - 5, cx + 5, cy + 5}, colour);
      c.Fill(RECT{cx - 5, cy - 5, cx + 5, cy - 3}, colour);
      break;
    case 3:
      c.Line(cx - 4, cy - 4, cx + 5, cy + 5, colour, 2);
      c.Line(cx + 4, cy - 4, cx - 5, cy + 5, colour, 2);
      break;
    default: break;
  }
}

// A four-cell strip (normal, hover, pressed, disabled) over the background
// `back` (w x h), each cell a rounded box with one or two label lines or a glyph.
Canvas Strip(Canvas& back, int w, int h, const std::vector<std::string>& lines, int glyph, int textPixels,
             const Look* looks = kLooks) {
  // The cells stand side by side, so cell i begins at x = i * w. With glyph 0, lines must hold one
  // or two texts; with another glyph it is not read.
  Canvas c(4 * w, h, 0);
  for (int i = 0; i < 4; ++i) {
    const Look& look = looks[i];
    const int left = i * w;
    // The background goes in first because the rounded box is inset by one pixel and leaves its
    // corners free; there the frame shows through and the button blends into its place.
    c.Paste(left, 0, back);
    c.RoundBox(RECT{left + 1, 1, left + w - 1, h - 1}, 4, look.fill, look.edge);
    // Both edges move by the shift, so the box keeps its size and the content moves without being
    // squeezed.
    const RECT box{left + look.shift, look.shift, left + w + look.shift, h + look.shift};
    if (glyph != 0) {
      Glyph(c, box, glyph, look.text);
    } else if (lines.size() == 1) {
      c.Text(box, lines[0], textPixels, look.text, true);
    } else {
      // The two line boxes overlap by two pixels to keep the lines close. In a 48-pixel cell
      // without shift, half is 24, so the first line gets rows 2 to 24 and the second rows 23 to
      // 45.
      const int half = (box.top + box.bottom) / 2;
      c.Text(RECT{box.left, box.top + 2, box.right, half + 1}, lines[0], textPixels, look.text, true);
      c.Text(RECT{box.left, half - 1, box.right, box.bottom - 2}, lines[1], textPixels, look.text, true);
    }
  }
  return c;
}


// XML pieces.
std::string Num(int v) { return std::to_string(v); }
// A COLORREF holds red in its lowest byte, so the bytes are taken from low to high to give the
// order RRGGBB: RGB(74, 144, 217) becomes "4A90D9". The buffer's eight bytes hold the six digits
// and the closing zero.
std::string Hex(COLORREF c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
  return text;
}
// Inserts the value unescaped, because it is often nested elements. Free text that may hold markup
// characters must be escaped by the caller, as is done for the web page address.
std::string El(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }

std::string ThreeD(COLORREF hi, COLORREF light, COLORREF shadow, COLORREF dark) {
  return El("Vn_3DColor", El("Vn_HILIGHT", Hex(hi)) + El("Vn_LIGHT", Hex(light)) + El("Vn_SHADOW", Hex(shadow)) +
                              El("Vn_DKSHADOW", Hex(dark)));
}

// Used twice, once inside the button element and once at the top level, so the same element name
// carries a different set depending on its parent.
std::string TextColours(COLORREF normal, COLORREF selected, COLORREF disabled) {
  return El("Vn_TextColor", El("Vn_テキストデフォルト"_sj, Hex(normal)) + El("Vn_テキスト選択"_sj, Hex(selected)) +
                                El("Vn_テキスト使用不可"_sj, Hex(disabled)));
}

}  // namespace

// WriteProductSkin takes its tab labels from here, for kinds 7 to 9, so a label changed here
// changes the tab pictures as well. Another kind gives an empty text, not null.
const char* PhoneTabLabel(int pageKind) {
  switch (pageKind) {
    case 7: return "業種検索"_sj;
    case 8: return "最寄り検索"_sj;
    case 9: return "TEL検索"_sj;
    default: return "";
  }
}

// Draws and saves the pictures one group at a time and appends the matching elements to xml as it
// goes. The definition file is written last, and only when each picture was saved. After a failure
// the pictures already written stay in the folder. error may be null, and an empty webPage leaves
// out the address elements.
bool WriteProductSkin(std::string_view folder, std::string* error, std::string_view webPage) {
  Writer out{std::string(folder), error};
  if (!plat::fs::MakeDirectories(out.folder)) {
    if (error != nullptr) *error = "cannot create the folder " + out.folder;
    return false;
  }
  std::string xml;

  // Frame parts: corners kEdge wide, the top band kTop high, the bottom one kBottom.
  Canvas frame = FramePicture();
  // The space left for the map: 800 - 16 = 784 wide and 600 - 72 - 24 = 504 high.
  const int innerW = kWidth - 2 * kEdge, innerH = kHeight - kTop - kBottom;
  struct Part {
    const char* file;
    int x, y, w, h;
  };
  // The parts tile the frame around the map without gap or overlap. The list in the definition
  // gives only file names, without positions or sizes, so the order here, row by row from the top
  // left, must be kept.
  const Part parts[8] = {
      {"frame_tl.bmp", 0, 0, kEdge, kTop},
      {"frame_t.bmp", kEdge, 0, innerW, kTop},
      {"frame_tr.bmp", kWidth - kEdge, 0, kEdge, kTop},
      {"frame_l.bmp", 0, kTop, kEdge, innerH},
      {"frame_r.bmp", kWidth - kEdge, kTop, kEdge, innerH},
      {"frame_bl.bmp", 0, kHeight - kBottom, kEdge, kBottom},
      {"frame_b.bmp", kEdge, kHeight - kBottom, innerW, kBottom},
      {"frame_br.bmp", kWidth - kEdge, kHeight - kBottom, kEdge, kBottom},
  };
  std::string images;
  for (const Part& p : parts) {
    out.Save(Cut(frame, p.x, p.y, p.w, p.h), p.file);
    images += El("Vn_BGImage", p.file);
  }
  xml += El("Vn_BGImageList", images);

  // Dialog, button and text colours: light dialogs under the dark frame.
  xml += El("Vn_DialogBG", El("Vn_ダイアログ背景"_sj, Hex(RGB(228, 232, 238))) +
                               ThreeD(RGB(252, 253, 254), RGB(242, 244, 247), RGB(140, 150, 163), RGB(58, 65, 74)));
  xml += El("Vn_ボタン"_sj, El("Vn_ボタン標準色"_sj, Hex(RGB(211, 217, 225))) + El("Vn_ボタン選択色"_sj, Hex(RGB(175, 196, 222))) +
                             El("Vn_ボタン使用不可色"_sj, Hex(RGB(200, 204, 210))) +
                             TextColours(RGB(28, 35, 44), RGB(13, 63, 122), RGB(138, 144, 152)) +
                             ThreeD(RGB(251, 252, 253), RGB(232, 236, 241), RGB(125, 135, 148), RGB(52, 58, 66)));
  xml += TextColours(RGB(28, 35, 44), RGB(19, 88, 168), RGB(143, 150, 158));

  // The title: the program mark and name, an accessory over the title row.
  {
    // The origin and size of this cut match the accessory's X 12 and Y 3 below; move them
    // together, or the title's background no longer lines up with the gradient around it.
    Canvas title = Cut(frame, 12, 3, 190, 20);
    const POINT pin[] = {{3, 8}, {13, 8}, {8, 18}};
    // The mark is built up in layers: the round head, the triangle that gives it its tip at (8,
    // 18), then the light dot in the middle, which would be hidden if drawn earlier.
    title.Ellipse(RECT{2, 1, 14, 13}, RGB(214, 48, 40), RGB(110, 20, 16));
    title.Polygon(pin, 3, RGB(214, 48, 40), RGB(110, 20, 16));
    title.Ellipse(RECT{6, 4, 10, 8}, RGB(250, 250, 250), RGB(250, 250, 250));
    // The text starts at x 20, clear of the 16-pixel-wide mark, so the logo cut out below contains
    // no part of a letter.
    title.Text(RECT{20, 0, 190, 20}, "ペルマロNAVI(PC)"_sj, 14, kLabel, true, DT_LEFT);
    out.Save(title, "title.bmp");
    xml += El("Vn_AccessoryList",
              El("Vn_Accessory", El("Vn_アクセサリ表示位置"_sj, El("Vn_アクセサリX座標"_sj, "12") + El("Vn_アクセサリY座標"_sj, "3")) +
                                     El("Vn_アクセサリ画像ファイル"_sj, "title.bmp") + El("Vn_アクセサリFIX"_sj, "0")));
    // Taken from the finished title at its left edge, which is why the icon has the same position
    // 12, 3; its size must equal the 16 and 20 written below.
    Canvas logo = Cut(title, 0, 0, 16, 20);
    out.Save(logo, "logo.bmp");
    xml += El("Vn_アイコン"_sj, El("Vn_アイコン表示位置"_sj, El("Vn_アイコンX座標"_sj, "12") + El("Vn_アイコンY座標"_sj, "3")) +
                                El("Vn_アイコンサイズ"_sj, El("Vn_アイコン幅"_sj, "16") + El("Vn_アイコン高さ"_sj, "20")) +
                                El("Vn_アイコン画像ファイル"_sj, "logo.bmp"));
  }

  // The frame's buttons: the command row, laid out from the labels' widths,
  // and the title row's web page, browser palette, add-on page, member
  // page and window buttons (kept at the right).
  std::vector<FrameButton> buttons;
  {
    const struct {
      int action;
      const char* label;
    } row[] = {{1, "検索"_sj},     {2, "ルート"_sj},   {9, "お気に入り"_sj}, {31, "登録"_sj},     {8, "距離計測"_sj},
               {3, "印刷"_sj},     {48, "交通情報"_sj}, {52, "地図色"_sj},    {33, "位置交換"_sj}, {34, "同期"_sj},
               {49, "切り出し"_sj}, {4, "設定"_sj},     {5, "ヘルプ"_sj}};
    int x = kEdge + 2;
    for (const auto& b : row) {
      // The labels are double-byte, so half the byte count is the number of characters, at 12
      // pixels each plus 10 for the margins, and at least 52. A two-character label gives 34 and
      // is raised to 52; a five-character one gives 70.
      const int w = std::max(52, 12 * static_cast<int>(std::string(b.label).size() / 2) + 10);
      buttons.push_back({b.action, b.label, x, kTitleRow + 5, w, 38, 0, 0});
      // Nothing wraps or checks the width. The row now ends at x 752, so one more button, at least
      // 52 wide, would run past the frame's right edge at 792.
      x += w + 2;
    }
    // Title row places are counted back from 792. The four page buttons cover x 264 to 563 with
    // gaps of 4, and the window buttons 722 to 791. The online lamp and switch, placed further
    // down, use the space between, from 570 to 715, so the offsets must be changed with an eye on
    // each other.
    const int right = kWidth - kEdge;
    buttons.push_back({47, "Webページ"_sj, right - 528, 3, 72, 20, 1, 0});
    buttons.push_back({53, "ブラウザ"_sj, right - 452, 3, 72, 20, 1, 0});
    buttons.push_back({54, "アドオン"_sj, right - 376, 3, 72, 20, 1, 0});
    buttons.push_back({6, "会員ページ"_sj, right - 300, 3, 72, 20, 1, 0});
    buttons.push_back({50, "", right - 70, 3, 22, 20, 1, 1});
    buttons.push_back({51, "", right - 46, 3, 22, 20, 1, 2});
    buttons.push_back({7, "", right - 22, 3, 22, 20, 1, 3});
  }
  std::string buttonXml;
  for (const FrameButton& b : buttons) {
    // Each button gets the piece of frame that lies under it, so its corners match the gradient at
    // exactly that place; a button that moves needs its picture drawn again.
    Canvas back = Cut(frame, b.x, b.y, b.w, b.h);
    const std::string file = "btn" + Num(b.action) + ".bmp";
    // The 38-pixel buttons of the command row get 12-pixel text, the 20-pixel ones of the title
    // row 11. The window buttons have an empty label and show their glyph instead.
    out.Save(Strip(back, b.w, b.h, {std::string(b.label)}, b.glyph, b.h > 24 ? 12 : 11), file.c_str());
    // Actions 47 and 53 carry the web page as an extra value, escaped because El inserts it
    // unchanged; without a page the element is left out instead of being written empty.
    buttonXml += El("Vn_BmpButton", El("Vn_ボタン表示位置"_sj, El("Vn_ボタンX座標"_sj, Num(b.x)) + El("Vn_ボタンY座標"_sj, Num(b.y))) +
                                        El("Vn_ボタンサイズ"_sj, El("Vn_ボタン幅"_sj, Num(b.w)) + El("Vn_ボタン高さ"_sj, Num(b.h))) +
                                        El("Vn_ボタン画像ファイル"_sj, file) + El("Vn_ボタンFIX"_sj, Num(b.fixX)) +
                                        El("Vn_ボタンAction"_sj, Num(b.action)) +
                                        ((b.action == 47 || b.action == 53) && !webPage.empty()
                                             ? El("Vn_ボタンAddon"_sj, HtmlEscape(webPage))
                                             : std::string()) +
                                        // The map colour button selects the second map colour set (the
                                        // map starts in the first, the standard one).
                                        (b.action == 52 ? El("Vn_ボタンAddon"_sj, "2") : std::string()));
  }
  xml += El("Vn_BmpBtnList", buttonXml);

  // The same edge and inner size that the frame parts were cut with, so the map fills the opening
  // between them exactly.
  xml += El("Vn_地図"_sj, El("Vn_地図表示位置"_sj, El("Vn_地図X座標"_sj, Num(kEdge)) + El("Vn_地図Y座標"_sj, Num(kTop))) +
                         El("Vn_地図サイズ"_sj, El("Vn_地図幅"_sj, Num(innerW)) + El("Vn_地図高さ"_sj, Num(innerH))) +
                         El("Vn_地図囲み線色"_sj, Hex(kMapLine)));

  // Online/offline: a lamp (online, offline, network access) and a switch
  // of two halves whose lit half shows the state.
  {
    const int right = kWidth - kEdge;
    const int lampX = right - 222, lampY = 5, switchX = right - 200, switchY = 3;
    const struct {
      const char* file;
      COLORREF fill, edge;
    } lamps[] = {{"lamp_online.bmp", RGB(70, 200, 90), RGB(20, 90, 30)},
                 {"lamp_offline.bmp", RGB(120, 126, 134), RGB(60, 64, 70)},
                 {"lamp_access.bmp", RGB(245, 170, 40), RGB(120, 70, 0)}};
    for (const auto& l : lamps) {
      // The three lamps are cut from the same place because the definition holds a single position
      // for them; one can replace another without a visible seam.
      Canvas lamp = Cut(frame, lampX, lampY, 16, 16);
      lamp.Ellipse(RECT{1, 1, 15, 15}, l.fill, l.edge);
      lamp.Ellipse(RECT{4, 3, 8, 7}, Mix(l.fill, RGB(250, 250, 250), 0.6), Mix(l.fill, RGB(250, 250, 250), 0.6));
      out.Save(lamp, l.file);
    }
    // Draws the whole switch once per state. The lit half lies one pixel inside the outer box and
    // the halves meet at x 62, the middle of the 124 pixels.
    for (int online = 1; online >= 0; --online) {
      Canvas sw = Cut(frame, switchX, switchY, 124, 20);
      sw.RoundBox(RECT{0, 0, 124, 20}, 4, RGB(36, 40, 47), kRim);
      const RECT lit = online ? RECT{1, 1, 62, 19} : RECT{62, 1, 123, 19};
      sw.RoundBox(lit, 3, online ? RGB(40, 120, 60) : RGB(150, 60, 50), online ? RGB(90, 190, 110) : RGB(210, 110, 90));
      sw.Text(RECT{0, 0, 62, 20}, "オンライン"_sj, 11, online ? RGB(250, 252, 254) : kLabelDim, true);
      sw.Text(RECT{62, 0, 124, 20}, "オフライン"_sj, 11, online ? kLabelDim : RGB(250, 252, 254), true);
      out.Save(sw, online ? "switch_online.bmp" : "switch_offline.bmp");
    }
    const std::string place = El("Vn_ComBmp表示位置"_sj, El("Vn_ComBmpX座標"_sj, Num(lampX)) + El("Vn_ComBmpY座標"_sj, Num(lampY)));
    const std::string switchPlace =
        El("Vn_ComBmp表示位置"_sj, El("Vn_ComBmpX座標"_sj, Num(switchX)) + El("Vn_ComBmpY座標"_sj, Num(switchY)));
    // Lamp and switch have FIX 1 like the title row buttons on both sides of them, so they are
    // marked to be treated the same way.
    xml += El("Vn_Communication",
              El("Vn_Com_Status", place + El("Vn_OnLineBmpファイル"_sj, "lamp_online.bmp") +
                                      El("Vn_OffLineBmpファイル"_sj, "lamp_offline.bmp") +
                                      El("Vn_OnAccessBmpファイル"_sj, "lamp_access.bmp") + El("Vn_ComBmpFIX", "1")) +
                  El("Vn_Com_Button", switchPlace + El("Vn_OnButtonBmpファイル"_sj, "switch_online.bmp") +
                                          El("Vn_OffButtonBmpファイル"_sj, "switch_offline.bmp") +
                                          El("Vn_ComBmpFIX", "1") + El("Vn_ComBmpStatus", "0")));
  }

  // Zoom bar: up and down button strips and the thumb.
  {
    // The strips are drawn over this colour and it is also written as the bar's background, so the
    // corners around the buttons and the thumb do not show.
    const COLORREF bar = RGB(42, 47, 55);
    Canvas back(20, 20, bar);
    Canvas up = Strip(back, 20, 20, {"+"}, 0, 14);
    Canvas down = Strip(back, 20, 20, {"-"}, 0, 14);
    Canvas thumb(20, 10, bar);
    thumb.RoundBox(RECT{0, 0, 20, 10}, 3, kAccent, RGB(30, 80, 140));
    thumb.Line(5, 5, 15, 5, RGB(200, 225, 250));
    out.Save(up, "zoom_up.bmp");
    out.Save(down, "zoom_down.bmp");
    out.Save(thumb, "zoom_thumb.bmp");
    xml += El("Vn_ZoomWindow", El("Vn_縮尺上ボタン"_sj, "zoom_up.bmp") + El("Vn_縮尺下ボタン"_sj, "zoom_down.bmp") +
                                   El("Vn_縮尺つまみ"_sj, "zoom_thumb.bmp") + El("Vn_縮尺バー背景色"_sj, Hex(bar)) +
                                   ThreeD(RGB(110, 120, 134), RGB(75, 83, 94), RGB(27, 30, 35), kOuter));
  }

  // The one-click bar: a rounded plate (white outside is cut away) with two
  // rows of tool buttons.
  {
    const struct {
      int action;
      const char* top;
      const char* bottom;
    } tools[] = {{11, "新規"_sj, "メモ"_sj},     {12, "最寄"_sj, "駅"_sj},       {14, "ホーム"_sj, ""},     {22, "天気"_sj, "予報"_sj},
                 {23, "携帯"_sj, "送信"_sj},     {32, "自己"_sj, "位置"_sj},     {33, "位置"_sj, "交換"_sj},   {36, "位置"_sj, "検索"_sj},
                 {42, "URL", "メール"_sj},    {43, "カーウィ"_sj, "ングス"_sj}, {44, "インター"_sj, "ナビ"_sj}, {45, "カーナビ"_sj, "メール"_sj},
                 {46, "TEL", "検索"_sj}};
    constexpr int kCell = 48, kGap = 2, kMargin = 6, kPerRow = 7;
    // Rounds up, so a partly filled last row counts: 13 tools at 7 per row give (13 + 6) / 7 = 2
    // rows.
    const int rows = (static_cast<int>(std::size(tools)) + kPerRow - 1) / kPerRow;
    // A gap follows each cell except the last, hence the one subtracted: 12 + 7 * 50 - 2 = 360
    // wide and, for two rows, 12 + 2 * 50 - 2 = 110 high.
    const int barW = 2 * kMargin + kPerRow * (kCell + kGap) - kGap;
    const int barH = 2 * kMargin + rows * (kCell + kGap) - kGap;
    // Starts out in the cut colour, so what the rounded box leaves uncovered at the corners stays
    // white.
    Canvas plate(barW, barH, kCut);
    plate.RoundBox(RECT{0, 0, barW, barH}, 8, kSide, kOuter);
    plate.VerticalGradient(RECT{3, 3, barW - 3, barH - 3}, kRowTop, kRowBottom);
    out.Save(plate, "toolbar.bmp");
    xml += El("Vn_ToolBar", El("Vn_BGImage", "toolbar.bmp") +
                                El("Vn_ToolBarサイズ"_sj, El("Vn_ToolBar幅"_sj, Num(barW)) + El("Vn_ToolBar高さ"_sj, Num(barH))));
    std::string toolXml;
    for (std::size_t i = 0; i < std::size(tools); ++i) {
      // Fills row by row: the ninth tool, i = 8, is in column 1 of row 1, at x = y = 6 + 50 = 56.
      // Positions count from the plate's corner, not the window's.
      const int x = kMargin + static_cast<int>(i % kPerRow) * (kCell + kGap);
      const int y = kMargin + static_cast<int>(i / kPerRow) * (kCell + kGap);
      Canvas back = Cut(plate, x, y, kCell, kCell);
      std::vector<std::string> lines{std::string(tools[i].top)};
      // An empty second line is dropped, not passed on, so that Strip centres the single label in
      // the cell instead of placing it in the upper half.
      if (tools[i].bottom[0] != '\0') lines.push_back(std::string(tools[i].bottom));
      // The prefix differs from that of the frame's buttons because an action may appear in both
      // places, as 33 does; with a shared name one picture would overwrite the other.
      const std::string file = "tool" + Num(tools[i].action) + ".bmp";
      out.Save(Strip(back, kCell, kCell, lines, 0, 11), file.c_str());
      toolXml += El("Vn_ToolButton",
                    El("Vn_Toolボタン位置"_sj, El("Vn_ToolボタンX座標"_sj, Num(x)) + El("Vn_ToolボタンY座標"_sj, Num(y))) +
                        El("Vn_Toolボタンサイズ"_sj, El("Vn_Toolボタン幅"_sj, Num(kCell)) + El("Vn_Toolボタン高さ"_sj, Num(kCell))) +
                        El("Vn_Toolボタン画像ファイル"_sj, file) + El("Vn_ToolボタンFIX"_sj, "0") +
                        El("Vn_ToolボタンAction"_sj, Num(tools[i].action)));
    }
    xml += El("Vn_ToolBtnList", toolXml);
  }

  // Print preview: back, forward and print.
  {
    // Same cell order as kLooks, in colours for a light ground. The background below equals the
    // dialog background written earlier, so the buttons blend into a dialog.
    const Look light[4] = {{RGB(211, 217, 225), RGB(125, 135, 148), RGB(28, 35, 44), 0},
                           {RGB(190, 210, 236), RGB(74, 144, 217), RGB(13, 63, 122), 0},
                           {RGB(160, 186, 220), RGB(52, 58, 66), RGB(13, 63, 122), 1},
                           {RGB(200, 204, 210), RGB(160, 166, 174), RGB(138, 144, 152), 0}};
    Canvas back(64, 24, RGB(228, 232, 238));
    out.Save(Strip(back, 64, 24, {std::string("前へ"_sj)}, 0, 12, light), "preview_back.bmp");
    out.Save(Strip(back, 64, 24, {std::string("次へ"_sj)}, 0, 12, light), "preview_forward.bmp");
    out.Save(Strip(back, 64, 24, {std::string("印刷"_sj)}, 0, 12, light), "preview_print.bmp");
    // Width and height apply to one cell, not the strip, and must equal the 64 and 24 used for the
    // three pictures.
    xml += El("Vn_Preview", El("Vn_ボタン幅"_sj, "64") + El("Vn_ボタン高さ"_sj, "24") + El("Vn_ButtonBack", "preview_back.bmp") +
                                El("Vn_ButtonForward", "preview_forward.bmp") + El("Vn_ButtonPrint", "preview_print.bmp"));
  }

  // Phone-directory tabs: two faces each (normal, selected) in the tab's colours.
  {
    const struct {
      const char* label;
      COLORREF back, text;
    } tabs[] = {{PhoneTabLabel(7), RGB(234, 245, 228), RGB(36, 80, 26)},
                {PhoneTabLabel(8), RGB(226, 240, 251), RGB(13, 63, 122)},
                {PhoneTabLabel(9), RGB(255, 244, 214), RGB(90, 58, 0)}};
    constexpr int kTabW = 80, kTabH = 20;
    std::string tabXml;
    for (std::size_t i = 0; i < std::size(tabs); ++i) {
      Canvas face(2 * kTabW, kTabH, tabs[i].back);
      face.Text(RECT{0, 0, kTabW, kTabH}, std::string(tabs[i].label), 12, tabs[i].text);
      // The selected face, in the right half, is told apart by a three-pixel accent strip at its
      // foot; its label box ends two pixels higher than the normal one to make way for it.
      face.Fill(RECT{kTabW, kTabH - 3, 2 * kTabW, kTabH}, kAccent);
      face.Text(RECT{kTabW, 0, 2 * kTabW, kTabH - 2}, std::string(tabs[i].label), 12, tabs[i].text, true);
      // Numbered by place in the table, 0 to 2, not by the page kind 7 to 9.
      const std::string file = "tab" + Num(static_cast<int>(i)) + ".bmp";
      out.Save(face, file.c_str());
      tabXml += El("Vn_DodeZezeImage", El("Vn_TP画像ファイル"_sj, file) + El("Vn_TP描画幅"_sj, Num(kTabW)) +
                                           El("Vn_TP描画高さ"_sj, Num(kTabH)) + El("Vn_TP背景色"_sj, Hex(tabs[i].back)) +
                                           El("Vn_TPテキスト"_sj, Hex(tabs[i].text)));
    }
    xml += El("Vn_DodeZezeList", tabXml);
  }

  // The positions written above refer to this base size.
  xml += El("Vn_Frame", El("Vn_SizeFix", "0") + El("Vn_SizeX", Num(kWidth)) + El("Vn_SizeY", Num(kHeight)));

  // The one place where the ignored results of Save are accounted for; *error was already set by
  // the picture that failed.
  if (!out.ok) return false;
  const std::string path = plat::fs::Join(out.folder, "Vn-XML.xml");
  // The pieces are CP932 up to this point and are converted together, to agree with the encoding
  // named in the first line. A text added to xml, the web page included, must therefore be CP932
  // and not yet UTF-8.
  if (!plat::fs::WriteFileAtomic(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plat::text::ToUtf8(El("Vn_Skin", xml)) + "\n")) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace pndata
