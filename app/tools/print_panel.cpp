/*
 * Holds the print panel's settings and turns the default printer's measurements into the smallest
 * margins the page may have. MeasurePrinter fills the capabilities and minimums that the margin
 * checks, the text heights and the print job read, so Open and PrinterChanged run it before they
 * touch a margin. Input from the window goes through the setters, which store the value and then
 * ask the host for a new preview; for margins, title and comment this waits while automatic
 * refresh is off. Each margin exists twice, as a number and as its edit's text: SetMarginText goes
 * from text to number, WriteMarginTexts back. The print job starts from the texts.
 */
#include "app/tools/print_panel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/mapif/print_map.h"
#include "app/tools/print_job.h"
#include "platform/draw/dc.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// The index is the layout number that TitleEnabled, CommentEnabled and RunPrintJob test, so the
// order is fixed: 3 puts the title above and the comment below, 4 the reverse.
constexpr std::array<const char*, 5> kLayouts = {
    "地図のみ"_sj, "地図＋タイトル"_sj, "地図＋コメント"_sj, "地図+ﾀｲﾄﾙ(上)+ｺﾒﾝﾄ(下)"_sj, "地図+ﾀｲﾄﾙ(下)+ｺﾒﾝﾄ(上)"_sj};

// Paper names by paper code (1 to 118), for drivers that cannot list their papers.
constexpr const char* kPaperNames[] = {
    "Letter、8 1/2 × 11 インチ"_sj, "Letter Small、8 1/2 × 11 インチ"_sj, "Tabloid、11 × 17 インチ"_sj,
    "Ledger、17 × 11 インチ"_sj, "Legal、8 1/2 × 14 インチ"_sj, "Statement、5 1/2 × 8 1/2 インチ"_sj,
    "Executive、7 1/4 × 10 1/2 インチ"_sj, "A3 シート、297 × 420 mm"_sj, "A4 シート、210 × 297 mm"_sj,
    "A4 small シート、210 × 297 mm"_sj, "A5 シート、148 × 210 mm"_sj, "B4 シート、250 × 354 mm"_sj,
    "B5 シート、182 × 257 mm"_sj, "Folio、8 1/2 × 13 インチ"_sj, "Quarto、215 × 275 mm"_sj,
    "10 × 14 インチ シート"_sj, "11 × 17 インチ シート"_sj, "Note、 8 1/2 × 11 インチ"_sj,
    "#9 Envelope、3 7/8 × 8 7/8 インチ"_sj, "#10 Envelope、4 1/8 × 9 1/2 インチ"_sj,
    "#11 Envelope、4 1/2 × 10 3/8 インチ"_sj, "#12 Envelope、4 3/4 × 11 インチ"_sj,
    "#14 Envelope、5 × 11 1/2 インチ"_sj, "C シート、17 × 22 インチ"_sj, "D シート、22 × 34 インチ"_sj,
    "E シート、34 × 44 インチ"_sj, "DL Envelope、110 × 220 mm"_sj, "C5 Envelope、162 × 229 mm"_sj,
    "C3 Envelope、324 × 458 mm"_sj, "C4 Envelope、229 × 324 mm"_sj, "C6 Envelope、114 × 162 mm"_sj,
    "C65 Envelope、114 × 229 mm"_sj, "B4 Envelope、250 × 353 mm"_sj, "B5 Envelope、176 × 250 mm"_sj,
    "B6 Envelope、176 × 125 mm"_sj, "Italy Envelope、110 × 230 mm"_sj, "Monarch Envelope、3 7/8 × 7 1/2 インチ"_sj,
    "6 3/4 Envelope、3 5/8 × 6 1/2 インチ"_sj, "US Std Fanfold、14 7/8 × 11 インチ"_sj,
    "German Std Fanfold、8 1/2 × 12 インチ"_sj, "German Legal Fanfold、8 1/2 × 13 インチ"_sj,
    // 42 and up: the driver's English descriptions (0xBD is the byte for one half).
    "B4 (ISO) 250 x 353 mm",  // 42
    "Japanese Postcard 100 x 148 mm",  // 43
    "9 x 11 in",  // 44
    "10 x 11 in",  // 45
    "15 x 11 in",  // 46
    "Envelope Invite 220 x 220 mm",  // 47
    "RESERVED--DO NOT USE",  // 48
    "RESERVED--DO NOT USE",  // 49
    "Letter Extra 9\xBD x 12 in",  // 50
    "Legal Extra 9\xBD x 15 in",  // 51
    "Tabloid Extra 11.69 x 18 in",  // 52
    "A4 Extra 9.27 x 12.69 in",  // 53
    "Letter Transverse 8\xBD x 11 in",  // 54
    "A4 Transverse 210 x 297 mm",  // 55
    "Letter Extra Transverse 9\xBD x 12 in",  // 56
    "SuperA/SuperA/A4 227 x 356 mm",  // 57
    "SuperB/SuperB/A3 305 x 487 mm",  // 58
    "Letter Plus 8.5 x 12.69 in",  // 59
    "A4 Plus 210 x 330 mm",  // 60
    "A5 Transverse 148 x 210 mm",  // 61
    "B5 (JIS) Transverse 182 x 257 mm",  // 62
    "A3 Extra 322 x 445 mm",  // 63
    "A5 Extra 174 x 235 mm",  // 64
    "B5 (ISO) Extra 201 x 276 mm",  // 65
    "A2 420 x 594 mm",  // 66
    "A3 Transverse 297 x 420 mm",  // 67
    "A3 Extra Transverse 322 x 445 mm",  // 68
    "Japanese Double Postcard 200 x 148 mm",  // 69
    "A6 105 x 148 mm",  // 70
    "Japanese Envelope Kaku #2",  // 71
    "Japanese Envelope Kaku #3",  // 72
    "Japanese Envelope Chou #3",  // 73
    "Japanese Envelope Chou #4",  // 74
    "Letter Rotated 11 x 8 1/2 11 in",  // 75
    "A3 Rotated 420 x 297 mm",  // 76
    "A4 Rotated 297 x 210 mm",  // 77
    "A5 Rotated 210 x 148 mm",  // 78
    "B4 (JIS) Rotated 364 x 257 mm",  // 79
    "B5 (JIS) Rotated 257 x 182 mm",  // 80
    "Japanese Postcard Rotated 148 x 100 mm",  // 81
    "Double Japanese Postcard Rotated 148 x 200 mm",  // 82
    "A6 Rotated 148 x 105 mm",  // 83
    "Japanese Envelope Kaku #2 Rotated",  // 84
    "Japanese Envelope Kaku #3 Rotated",  // 85
    "Japanese Envelope Chou #3 Rotated",  // 86
    "Japanese Envelope Chou #4 Rotated",  // 87
    "B6 (JIS) 128 x 182 mm",  // 88
    "B6 (JIS) Rotated 182 x 128 mm",  // 89
    "12 x 11 in",  // 90
    "Japanese Envelope You #4",  // 91
    "Japanese Envelope You #4 Rotated",  // 92
    "PRC 16K 146 x 215 mm",  // 93
    "PRC 32K 97 x 151 mm",  // 94
    "PRC 32K(Big) 97 x 151 mm",  // 95
    "PRC Envelope #1 102 x 165 mm",  // 96
    "PRC Envelope #2 102 x 176 mm",  // 97
    "PRC Envelope #3 125 x 176 mm",  // 98
    "PRC Envelope #4 110 x 208 mm",  // 99
    "PRC Envelope #5 110 x 220 mm",  // 100
    "PRC Envelope #6 120 x 230 mm",  // 101
    "PRC Envelope #7 160 x 230 mm",  // 102
    "PRC Envelope #8 120 x 309 mm",  // 103
    "PRC Envelope #9 229 x 324 mm",  // 104
    "PRC Envelope #10 324 x 458 mm",  // 105
    "PRC 16K Rotated",  // 106
    "PRC 32K Rotated",  // 107
    "PRC 32K(Big) Rotated",  // 108
    "PRC Envelope #1 Rotated 165 x 102 mm",  // 109
    "PRC Envelope #2 Rotated 176 x 102 mm",  // 110
    "PRC Envelope #3 Rotated 176 x 125 mm",  // 111
    "PRC Envelope #4 Rotated 208 x 110 mm",  // 112
    "PRC Envelope #5 Rotated 220 x 110 mm",  // 113
    "PRC Envelope #6 Rotated 230 x 120 mm",  // 114
    "PRC Envelope #7 Rotated 230 x 160 mm",  // 115
    "PRC Envelope #8 Rotated 309 x 120 mm",  // 116
    "PRC Envelope #9 Rotated 324 x 229 mm",  // 117
    "PRC Envelope #10 Rotated 458 x 324 mm",  // 118
};
// Paper code n is found at index n - 1, so one entry dropped or added would shift the names after
// it; the count catches that, but not two entries swapped.
static_assert(std::size(kPaperNames) == 118);

// One decimal matches the tenths that MinimumMargin produces, so a minimum of 4.2 is shown as
// "4.2" and reads back through atof as 4.2.
std::string Format1(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// The physical offset in millimetres cut to tenths, plus 0.1 mm.
double MinimumMargin(int sizeMm, int res, int offset) {
  // A driver that reports no printable pixels would otherwise cause a division by zero.
  if (res <= 0) return 0.0;
  // The constant 10.0 keeps the division in floating point. For 200 mm over 4800 pixels and an
  // offset of 100 pixels, the product is 41.67, cut to 41; one more tenth gives 4.2 mm, just above
  // the real 4.17 mm. An offset of 0 gives 0.1 mm.
  return (1 + std::trunc(10.0 * sizeMm / res * offset)) * 0.1;
}

}  // namespace

// Only the reference is kept, so the host must outlive the panel. No printer is asked here; the
// margins stay at -1 until Open.
CPrintPanel::CPrintPanel(CPrintHost& host) : host_(host), titleFont_(DefaultFont()), commentFont_(DefaultFont()) {}

plat::draw::FontSpec CPrintPanel::DefaultFont() {
  plat::draw::FontSpec font;
  // TextHeight and the print job drop the sign before scaling, so at a factor of 6 this becomes 78
  // pixels.
  font.height = -13;
  font.weight = 400;
  font.face = "ＭＳ ゴシック"_sj;
  return font;
}

const std::array<const char*, 5>& CPrintPanel::LayoutNames() { return kLayouts; }

std::string CPrintPanel::PaperNameOfCode(int code) {
  // Code 9 gives entry 8, the A4 sheet; 0, negative codes and those above 118 fall through to the
  // "unknown" text.
  if (code >= 1 && code <= static_cast<int>(std::size(kPaperNames))) return kPaperNames[code - 1];
  return "不明"_sj;
}

bool CPrintPanel::MeasurePrinter() {
  // Cleared first, so that the minimums are 0 when no printer is found; caps_ then keeps its
  // earlier values, and printerPresent_ tells the two states apart.
  minH_ = minV_ = 0.0;
  const auto printer = plat::print::Printer::CreateDefault();
  if (!printer) {
    printerPresent_ = false;
    printerName_.clear();
    paperName_ = "不明"_sj;
    return false;
  }
  const plat::draw::DC& dc = printer->Dc();
  // The values are listed in the order of PrinterCaps' fields, horizontal before vertical in each
  // pair; a field moved there must be moved here too.
  caps_ = {dc.GetDeviceCaps(PHYSICALOFFSETX), dc.GetDeviceCaps(PHYSICALOFFSETY), dc.GetDeviceCaps(HORZSIZE),
           dc.GetDeviceCaps(VERTSIZE),        dc.GetDeviceCaps(HORZRES),         dc.GetDeviceCaps(VERTRES),
           dc.GetDeviceCaps(LOGPIXELSX),      dc.GetDeviceCaps(LOGPIXELSY),      dc.GetDeviceCaps(PHYSICALWIDTH),
           dc.GetDeviceCaps(PHYSICALHEIGHT)};
  host_.Map().SetPaperInfo(caps_.physWidth, caps_.physHeight, caps_.offsetX, caps_.offsetY, caps_.horzSize,
                           caps_.vertSize, caps_.logPixelsX, caps_.logPixelsY);
  minH_ = MinimumMargin(caps_.horzSize, caps_.horzRes, caps_.offsetX);
  minV_ = MinimumMargin(caps_.vertSize, caps_.vertRes, caps_.offsetY);
  printerPresent_ = true;
  printerName_ = printer->Name();
  // The driver's own name is preferred; the table serves only when that name is empty.
  paperName_ = printer->PaperName().empty() ? PaperNameOfCode(printer->PaperCode()) : printer->PaperName();
  return true;
}

void CPrintPanel::Open(int settingFlag, int printLayerIndex, int layerIndex, int layerCount) {
  MeasurePrinter();
  // All four at -1 means that no margin was ever set, since SetMarginText refuses negative values.
  // Later openings therefore keep the user's margins and options.
  if (margins_[kLeft] == -1.0 && margins_[kRight] == -1.0 && margins_[kTop] == -1.0 && margins_[kBottom] == -1.0) {
    margins_[kLeft] = margins_[kRight] = minH_;
    margins_[kTop] = margins_[kBottom] = minV_;
    flags_ = kAdminBoundaries | kBackground | kResultIcons;
  }
  WriteMarginTexts();
  host_.RelayoutColumn(1);  // the kept layout applied
  // With layers present, a print layer of -1 falls back to the map's own: -1 and 2 give 2. Without
  // layers the index is 0.
  mapColour_ = layerCount > 0 ? (printLayerIndex >= 0 ? printLayerIndex : layerIndex) : 0;
  // Set directly and not through SetNoAutoUpdate, which would write the setting back to the host
  // and might redraw the preview.
  noAutoUpdate_ = (settingFlag & kNoAutoUpdateBit) != 0;
  ApplyPrintMode();
}

void CPrintPanel::Close() {
  // The margins themselves stay, so the next Open finds them set and measures the minimums again.
  // Rewriting the texts replaces a typed value that was refused.
  minH_ = minV_ = 0.0;
  WriteMarginTexts();
  host_.ReleasePrintButton();
}

void CPrintPanel::PrinterChanged() {
  // A copy, because MeasurePrinter overwrites the name. If the printer has gone, the name becomes
  // empty and so counts as changed.
  const std::string before = printerName_;
  MeasurePrinter();
  // Another printer, or margins that leave no room on the paper chosen now.
  if (printerName_ != before || !LeavesRoom(kLeft, margins_[kLeft]) || !LeavesRoom(kTop, margins_[kTop])) {
    margins_[kLeft] = margins_[kRight] = minH_;
    margins_[kTop] = margins_[kBottom] = minV_;
    WriteMarginTexts();
  }
  host_.RelayoutColumn(1);
}

void CPrintPanel::WriteMarginTexts() {
  for (int m = 0; m < 4; ++m) marginTexts_[m] = Format1(margins_[m]);
}

void CPrintPanel::SetLayout(int layout) {
  // A combo box without a selection reports -1; the layout then stays as it was.
  if (layout < 0 || layout >= static_cast<int>(kLayouts.size())) return;
  layout_ = layout;
  host_.RelayoutColumn(1);
}

void CPrintPanel::ApplyPrintMode() {
  // The flags must reach the map before the update, or it would redraw in the old mode.
  host_.Map().SetPrintMode(flags_);
  host_.Map().UpdateMap(-1, -1, -1.0, -1.0);
}

void CPrintPanel::SetOptions(bool adminBoundaries, bool background, bool monochrome, bool resultIcons,
                             bool lowResolution) {
  // The whole set is replaced, so the caller passes the state of all five boxes each time.
  // Boundaries, background and icons together give 0x2 | 0x1 | 0x10 = 0x13.
  flags_ = (adminBoundaries ? kAdminBoundaries : 0) | (background ? kBackground : 0) | (monochrome ? kMonochrome : 0) |
           (resultIcons ? kResultIcons : 0) | (lowResolution ? kLowResolution : 0);
  ApplyPrintMode();
}

bool CPrintPanel::LeavesRoom(Margin margin, double value) const {
  const bool vertical = margin == kTop || margin == kBottom;
  const double size = vertical ? caps_.vertSize : caps_.horzSize;
  const double minimum = vertical ? minV_ : minH_;
  const double other = margins_[OppositeOf(margin)];
  // The job measures margins from the printable area's edge, so the map's width is the size less
  // the sum plus both minimums. With 200 mm and a minimum of 4.2, margins of 100 and 100 still
  // leave 8.4 mm. With a minimum of 0 the same sum leaves nothing, and the second test refuses it.
  if (other < 0) return true;  // not set yet
  // The print job's test, and a map of some width between the two.
  return value + other <= size && value + other - 2 * minimum < size;
}

void CPrintPanel::SetMarginText(Margin margin, std::string_view text) {
  marginTexts_[margin] = std::string(text);
  // An empty or non-numeric text reads as 0, which is in range and is stored.
  const double value = std::atof(marginTexts_[margin].c_str());
  const bool vertical = margin == kTop || margin == kBottom;
  const int limit = vertical ? caps_.vertSize : caps_.horzSize;
  if (value < 0 || value > limit) return;
  // The margin in force is always the one its edit shows, and so the one
  // the print job reads: two that leave the map no room are kept too (the
  // preview shows the page without its map), and the user hears of it at
  // once (once, until they fit again).
  margins_[margin] = value;
  if (!LeavesRoom(margin, value)) {
    // The flag's index is the direction, 0 horizontal and 1 vertical, so opposite margins share
    // one warning and typing on does not repeat it.
    if (!noRoomTold_[vertical]) {
      noRoomTold_[vertical] = true;
      host_.ShowMessageBox(vertical ? "縦方向の余白のサイズが大きすぎます。"_sjv : "横方向の余白のサイズが大きすぎます。"_sjv,
                           MB_OK);
    }
  } else {
    noRoomTold_[vertical] = false;
  }
  if (!noAutoUpdate_) host_.RelayoutColumn(0);
}

void CPrintPanel::SetTitle(std::string_view text) {
  title_ = std::string(text);
  if (!noAutoUpdate_) host_.RelayoutColumn(0);
}

void CPrintPanel::SetComment(std::string_view text) {
  comment_ = std::string(text);
  if (!noAutoUpdate_) host_.RelayoutColumn(0);
}

void CPrintPanel::SetTitleFont(const plat::draw::FontSpec& font) {
  // The preview follows a new font even while automatic refresh is off, unlike a new text.
  titleFont_ = font;
  host_.RelayoutColumn(0);
}

void CPrintPanel::SetCommentFont(const plat::draw::FontSpec& font) {
  commentFont_ = font;
  host_.RelayoutColumn(0);
}

void CPrintPanel::SetNoAutoUpdate(bool on) {
  noAutoUpdate_ = on;
  host_.SaveNoAutoUpdate(on);
  // Catches up with the changes made while the refresh was off.
  if (!on) host_.RelayoutColumn(0);
}

int CPrintPanel::ApplyToSettingFlag(int settingFlag) const {
  return noAutoUpdate_ ? settingFlag | kNoAutoUpdateBit : settingFlag & ~kNoAutoUpdateBit;
}

void CPrintPanel::SetMapColour(int index) {
  mapColour_ = index;
  // The index is narrowed to 16 bits for the map, while mapColour_ and the saved setting keep the
  // full value.
  host_.Map().SetLayerFileNum(static_cast<std::int16_t>(index));
  host_.SavePrintLayerIndex(index);
}

int CPrintPanel::TextHeight(const std::string& text, const plat::draw::FontSpec& font, unsigned format) const {
  if (text.empty() || !printerPresent_ || caps_.logPixelsX <= 0) return 0;
  // Measured at the printer's resolution as the printer measures (the
  // preview asks at every change: no page of the printer is made for it).
  const auto measure = plat::draw::DC::CreateImage(1, 1, caps_.logPixelsX, caps_.logPixelsY);
  if (!measure) return 0;
  plat::draw::DC& dc = *measure;
  const int screen = host_.ScreenLogPixelsX() > 0 ? host_.ScreenLogPixelsX() : 96;
  // A whole number, as in the print job: 600 dpi on a 96 dpi screen gives 6, not 6.25. Both must
  // round alike, or the preview would reserve a different height from the one printed.
  const int factor = caps_.logPixelsX / screen;
  plat::draw::FontSpec scaled = font;
  scaled.height = std::abs(font.height) * factor;
  dc.SelectFont(plat::draw::Font::Create(scaled));
  RECT rect{0, 0, 0, 0};
  // The format must contain DT_CALCRECT, which grows the empty rectangle to the text; without it
  // the height would stay 0. The 3 pixels the job leaves between text and map are not included.
  dc.DrawText(text, rect, format);
  return rect.bottom - rect.top;
}

int CPrintPanel::GetTitleHeight() const { return TextHeight(title_, titleFont_, DT_CALCRECT | DT_SINGLELINE); }
// Without DT_SINGLELINE, line breaks in the comment count towards its height.
int CPrintPanel::GetCommentHeight() const { return TextHeight(comment_, commentFont_, DT_CALCRECT); }

// Returns when the job has ended. The job may raise margins to their minimums and rewrite the
// texts, so the panel's state can differ afterwards.
void CPrintPanel::Print() { RunPrintJob(*this, host_); }
