/*
 * Selects and paints the map's point overlays, keeping the selected records in the caller's
 * PointIconData between drawings. DrawImportPoints turns the view into a longitude and latitude
 * rectangle and asks the file reader or the store again only when that rectangle changed or a
 * requery is demanded; the private drawing members then work from the cached blocks.
 * GetImportPointIdAt tests against the same imported block, so it knows only points fetched by an
 * earlier drawing. Phone positions take a separate path, from a history object that
 * ReloadPhoneHistory fills.
 */
#include "mapctrl/overlays/icons/point_icon_layers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/search/dlp_history.h"
#include "mapctrl/engine/definitions/draw_style.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/own_icon_image.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::draw::DC;

namespace {

constexpr char kNoPhone[] = "99999999999";
// Marks a colour field of a record as not set; it has to be tested before the field is cast to
// COLORREF.
constexpr int32_t kNoColour = -1;

bool Has(int bits, int bit) { return (bits & bit) != 0; }
// Cuts towards zero, so the tests T(mx) == 1 treat every scale from 1.0 up to just below 2.0 as
// screen size.
int T(double v) { return static_cast<int>(v); }

POINT ToWindow(int32_t lon, int32_t lat, const OverlayView& v) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(lon, lat, v.lon, v.lat, v.client, v.scale, &x, &y);
  return {x, y};
}

// west, north, east, south of the view's client rectangle.
RECT ViewArea(const OverlayView& v) {
  // Longitudes go into left and right, latitudes into top and bottom. As top is the north edge, it
  // is normally greater than bottom, unlike in a window rectangle.
  RECT a{};
  ConvWindowToLonlat(v.client.left, v.client.top, v.lon, v.lat, v.client, v.scale, 0.0, &a.left, &a.top);
  ConvWindowToLonlat(v.client.right, v.client.bottom, v.lon, v.lat, v.client, v.scale, 0.0, &a.right, &a.bottom);
  return a;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Bounded by the field size, so a field filled to its last byte without a terminator is read
// correctly. The view points into the record and must not outlive it.
std::string_view Text(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

// Grey only when printing at another size than the screen's.
int GreyFor(double mx, int grey) { return T(mx) != 1 && grey != 0 ? 1 : 0; }

struct Header {
  tagSHEADERINFO info{};
  int kind() const { return info.kind; }
};

}  // namespace

CPointIconLayers::CPointIconLayers(const CIconImageStore& icons) : icons_(icons) {}

std::string CPointIconLayers::OwnIconFile(const tagSREGRECTDATA& point) {
  const std::string_view folder = Text(point.attachFolder, sizeof point.attachFolder);
  std::string name(Text(point.origFileName, sizeof point.origFileName));
  if (folder.empty()) return {};
  // The source file's own name only, never a path out of the folder.
  const std::size_t sep = name.find_last_of("\\/");
  // Both separators count: "C:\data\shops.csv" becomes "shops.csv" here and "shops.ico" at the
  // end.
  if (sep != std::string::npos) name.erase(0, sep + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes, so "a.b.csv" gives "a.b.ico". A name such as ".csv" ends up
  // empty and is refused below.
  if (dot != std::string::npos) name.erase(dot);
  if (name.empty() || name == "..") return {};
  return plat::fs::Join(folder, name + ".ico");
}

int CPointIconLayers::ReadLocalContents(const PointLayerFolders& folders, PointIconData& data) {
  const RECT& a = data.localRect;
  if (a.left == 0 || a.top == 0 || a.right == 0 || a.bottom == 0) return 0;
  reader_.SetSource(folders.cacheFolder, folders.userId);
  const int r = reader_.SelectArea(a.left, a.top, a.right, a.bottom, data.local);
  // A failed selection has emptied the vector, so the count falls to 0 with it instead of keeping
  // its old value.
  data.localCount = static_cast<int>(data.local.size());
  return r;
}

int CPointIconLayers::DrawImportPoints(DC& dc, const OverlayView& view, int execMode, int keepLocal, int requery,
                                       int grey, double mx, double my, const PointLayerFolders& folders,
                                       PointIconData& data) {
  const RECT area = ViewArea(view);
  // With keepLocal set, the records already in data are drawn even if the view has moved since
  // they were selected.
  if (keepLocal == 0 && (!SameRect(area, data.localRect) || requery != 0)) {
    data.local.clear();
    data.localCount = 0;
    // Kept for the comparison at the next drawing, and for ReadLocalContents, which repeats the
    // selection for this same area.
    data.localRect = area;
    reader_.SetSource(folders.cacheFolder, folders.userId);
    if (const int r = reader_.SelectArea(area.left, area.top, area.right, area.bottom, data.local); r != 0) return r;
    data.localCount = static_cast<int>(data.local.size());
  }
  // Drawn before the imported points, so those lie on top where icons overlap.
  DrawLocalContents(dc, view, execMode, grey, mx, my, data);

  // Beyond the scale limit or without the flag the store is not even searched; the block read
  // earlier stays in data.
  if (!Has(execMode, 0x10000) || view.scale > kPointLayerMaxScale) return 0;
  if (!SameRect(area, data.importedRect) || requery != 0) {
    tagSREGRECTDATA* block = nullptr;
    int n = 0;
    // The store is given the south-west and the north-east corner, hence left with bottom and
    // right with top.
    const long r = stowen_.SearchByRect(POINT{area.left, area.bottom}, POINT{area.right, area.top}, &block, &n);
    if (r != 0) {
      // The store cannot be read now (another program holds it, say): the
      // points read last stay drawn, and the next drawing asks again.
      std::free(block);
      // An all-zero rectangle does not match the view's area, which is what forces the new search.
      // The block and count from the last good search are left untouched for the drawing below.
      data.importedRect = RECT{};
      DrawImported(dc, view, execMode, grey, mx, my, data);
      return static_cast<int>(r);
    }
    // Takes ownership and releases the previous block with std::free, so any pointer into the old
    // block is invalid from here on.
    data.imported.reset(block);
    data.importedCount = block != nullptr ? n : 0;
    data.importedRect = area;
  }
  DrawImported(dc, view, execMode, grey, mx, my, data);
  return 0;
}

void CPointIconLayers::DrawLocalContents(DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my,
                                         const PointIconData& data) {
  if (!Has(execMode, 0x08)) return;
  plat::draw::FontSpec spec;
  spec.height = T(12 * mx);
  spec.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font oldFont = dc.SelectFont(plat::draw::Font::Create(spec));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
  // Guards against a count that disagrees with the vector, as both are plain members of a
  // structure others can change.
  const int n = std::min(data.localCount, static_cast<int>(data.local.size()));
  for (int i = 0; i < n; ++i) {
    const tagSLOCALCONTENT& rec = data.local[i];
    if (std::strncmp(rec.genre, "A1000", sizeof rec.genre) == 0) continue;
    // Favourites have icon numbers below 2000 and vanish above the scale limit; members, 2000 and
    // 2001, stay visible.
    if (view.scale > kPointLayerMaxScale && rec.iconNumber < kMemberIcon) continue;
    const POINT p = ToWindow(rec.lon, rec.lat, view);
    icons_.DrawGenreIcon(dc, p.x, p.y, rec.iconNumber, GreyFor(mx, grey), mx, my);
    if (!Has(execMode, 0x10)) continue;
    const std::string_view title = Text(rec.title, sizeof rec.title);
    dc.SetTextColor(RGB(255, 255, 255));
    // Eight white copies around the offset (18, 8) form an outline for the title. The black copy
    // must come last, or the white ones would cover it.
    for (int dy = 7; dy <= 9; ++dy)
      for (int dx = 17; dx <= 19; ++dx)
        if (dx != 18 || dy != 8) dc.TextOut(p.x + T(dx * mx), p.y - T(dy * my), title);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(p.x + T(18 * mx), p.y - T(8 * my), title);
  }
  // The loop above leaves records only with continue, so the device context always gets its
  // colour, mode and font back here.
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
  dc.SelectFont(oldFont);
}

void CPointIconLayers::DrawImported(DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my,
                                    const PointIconData& data) {
  const tagSREGRECTDATA* points = data.imported.get();
  const int n = points != nullptr ? data.importedCount : 0;
  const int colourMode = grey != 0 ? 1 : 0;
  const RECT& c = view.client;
  // Asked only when the file name differs from the previous record's, which saves an index lookup
  // per point. Points of one file therefore need to be adjacent in the block; a file split in two
  // gets two separate lines.
  auto headerOf = [&](const tagSREGRECTDATA& rec, Header& h) {
    h.info = tagSHEADERINFO{};
    // A file without a header in the index is drawn as kind 0.
    if (stowen_.GetFileInfo(rec.origFileName, &h.info) != 0) h.info.kind = 0;
  };

  // First pass: the lines joining the points of styled files.
  Header header;
  POINT previous{};
  for (int i = 0; i < n; ++i) {
    const tagSREGRECTDATA& rec = points[i];
    const POINT p = ToWindow(rec.lon, rec.lat, view);
    const bool newRun = i == 0 || std::strncmp(rec.origFileName, points[i - 1].origFileName, sizeof rec.origFileName) != 0;
    // The first point of a run only sets the start, so a file with 4 points gets 3 segments and
    // files are never joined to each other.
    if (newRun) {
      headerOf(rec, header);
    } else if (header.kind() == 2) {
      // Clipping works on copies. previous keeps the unclipped point, so the next segment starts
      // at the true position and keeps its slope.
      double x1 = previous.x, y1 = previous.y, x2 = p.x, y2 = p.y;
      if (ClipLineToRect(0, &x1, &y1, &x2, &y2, c.left, c.top, c.right, c.bottom) != 0) {
        const COLORREF colour = ConvColorMode(static_cast<COLORREF>(header.info.lineColor), colourMode);
        const plat::draw::Pen old = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, header.info.lineWidth == 1 ? 2 : 0, colour));
        const POINT line[2] = {{T(x1), T(y1)}, {T(x2), T(y2)}};
        dc.Polyline(line, 2);
        dc.SelectPen(old);
      }
    }
    previous = p;
  }

  // Second pass: icons and labels.
  CDrawStyle style;
  // A separate pass, so that no connecting line runs over an icon or label drawn earlier.
  for (int i = 0; i < n; ++i) {
    const tagSREGRECTDATA& rec = points[i];
    if (i == 0 || std::strncmp(rec.origFileName, points[i - 1].origFileName, sizeof rec.origFileName) != 0)
      headerOf(rec, header);
    const POINT p = ToWindow(rec.lon, rec.lat, view);
    int icon = rec.iconId;
    bool drawn = false;
    if (icon == 0) {
      const std::string file = OwnIconFile(rec);
      CSmallIconImage own;
      // Load also returns 0 for an existing file without a readable icon. Such a point counts as
      // drawn and shows no icon; the default icons are used only when there is no file or loading
      // fails.
      if (!file.empty() && own.Load(file.c_str()) == 0) {
        own.Draw(dc, p.x, p.y, mx, my, colourMode, ConvColorMode);
        drawn = true;
      } else {
        icon = header.kind() == 2 ? kStyledPointIcon : kImportedPointIcon;
      }
    }
    if (!drawn) {
      // At screen size the icon is drawn unscaled and in colour, even if grey is set.
      if (T(mx) == 1)
        icons_.DrawGenreIcon(dc, p.x, p.y, icon, 0, 1.0, 1.0);
      else
        icons_.DrawGenreIcon(dc, p.x, p.y, icon, colourMode, mx, my);
    }

    // A styled label appears whatever the flags say. For other points bit 0x20000 decides, since
    // DrawImportPoints has already required 0x10000.
    const bool styledLabel = header.kind() == 2 && (rec.frameColor != kNoColour || rec.textColor != kNoColour);
    const std::string_view name = Text(rec.name, sizeof rec.name);
    if (!(styledLabel || (Has(execMode, 0x10000) && Has(execMode, 0x20000))) || name.empty()) continue;
    std::string_view label = name;
    // Only the part before the first double full-width colon is shown: "Cafe：：note" is labelled
    // "Cafe".
    if (const std::size_t cut = label.find("：："_sjv); cut != std::string_view::npos) label = label.substr(0, cut);
    const bool plain = header.kind() == 0 || (rec.frameColor == kNoColour && rec.textColor == kNoColour);
    // Defaults for plain labels: black 12-point-size-value text with a white halo. For styled ones
    // each colour that is set adds its bit, so an outline and a frame without a background give
    // 0x05.
    int decoration = 0x01, size = 12;
    COLORREF text = 0, halo = RGB(255, 255, 255), box = 0, frame = 0;
    if (!plain) {
      decoration = 0;
      text = rec.textColor != kNoColour ? static_cast<COLORREF>(rec.textColor) : 0;
      if (rec.outlineColor != kNoColour) decoration |= 0x01, halo = static_cast<COLORREF>(rec.outlineColor);
      if (rec.backColor != kNoColour) decoration |= 0x02, box = static_cast<COLORREF>(rec.backColor);
      if (rec.frameColor != kNoColour) decoration |= 0x04, frame = static_cast<COLORREF>(rec.frameColor);
      // 0 and 255 both leave the default of 12.
      if (rec.fontSize != 0 && rec.fontSize != 255) size = rec.fontSize;
    }
    // Kind 2 places the label by the record's own offsets; the others use 16 right and 7 down,
    // which at scale 2 becomes 32 and 14.
    const int x = header.kind() == 2 ? p.x + T(mx * rec.offsetX) : p.x + T(16 * mx);
    const int y = header.kind() == 2 ? p.y + T(my * rec.offsetY) : p.y + T(7 * my);
    style.SetTextStyle(&dc, decoration, "ＭＳ ゴシック"_sjv, size, kSizeNormal, 0, 0, 0, ConvColorMode(text, colourMode),
                       ConvColorMode(box, colourMode), ConvColorMode(frame, colourMode), ConvColorMode(halo, colourMode),
                       mx);
    if (rec.shadow != 0 && !plain) {
      RECT placed{};
      // This call is made for the rectangle it returns in placed. The shadow has to be filled
      // before the final DrawLabel, so that the label covers all but the shifted edge.
      style.DrawLabel(true, 0, label, x, y, false, plat::draw::Size{0, 0}, true, &placed);
      // Each channel is darkened by 20 but not below 0: a box of (10, 100, 200) gives a shadow of
      // (0, 80, 180). Without a background colour box is 0 and the shadow is black.
      const auto shade = [](int v) { return std::max(v - 20, 0); };
      const COLORREF back = box;
      const COLORREF shadow = RGB(shade(GetRValue(back)), shade(GetGValue(back)), shade(GetBValue(back)));
      const RECT moved{placed.left + 5, placed.top + 5, placed.right + 5, placed.bottom + 5};
      dc.FillRect(moved, plat::draw::Brush::Solid(ConvColorMode(shadow, colourMode)));
    }
    style.DrawLabel(true, 0, label, x, y, false, plat::draw::Size{0, 0}, false, nullptr);
  }
  style.Release();
}

void CPointIconLayers::DrawPhonePositions(DC& dc, const OverlayView& view, const CDLPHistory& history,
                                          const std::string& phone, int printMode, double mx, double my) {
  if (phone.empty() || phone == kNoPhone) return;
  const int count = history.GetPositionCount(phone.c_str());
  const bool scaled = T(mx) != 1;
  const int grey = scaled && Has(printMode, 4) ? 1 : 0;
  // Runs from the oldest position to the newest, so the newest, index 0 with icon 2004, ends on
  // top. Index 9 gets icon 2013.
  for (int index = count - 1; index >= 0; --index) {
    const tagSDLPPOINT* pos = history.GetPosition(phone.c_str(), index);
    if (pos == nullptr) continue;
    const POINT p = ToWindow(pos->lon, pos->lat, view);
    icons_.DrawGenreIcon(dc, p.x, p.y, kPhoneNewestIcon + index, grey, scaled ? mx : 1.0, scaled ? my : 1.0);
  }
}

void CPointIconLayers::ReloadPhoneHistory(CDLPHistory& history, const std::string& phone,
                                          const PointLayerFolders& folders) {
  if (phone.empty() || phone == kNoPhone) return;
  // The folder must be set before Load, which is given only the user id.
  history.SetFolder(folders.cacheFolder.c_str());
  history.Load(folders.userId.c_str());
}

std::string CPointIconLayers::GetImportPointIdAt(int x, int y, const OverlayView& view, const PointIconData& data,
                                                 int* editable, int* iconExists) {
  // Reset before any return, so a miss reports 0 in both outputs. Either pointer may be null.
  if (editable != nullptr) *editable = 0;
  if (iconExists != nullptr) *iconExists = 0;
  const tagSREGRECTDATA* points = data.imported.get();
  if (points == nullptr) return {};
  // Goes backwards through the drawing order, so where icons overlap the topmost one is hit.
  for (int i = data.importedCount - 1; i >= 0; --i) {
    const tagSREGRECTDATA& rec = points[i];
    const POINT q = ToWindow(rec.lon, rec.lat, view);
    // A 32 x 32 square whose right and bottom edges are excluded: for q.x = 100, x from 84 to 115
    // hits. The size does not follow any drawing scale.
    if (x < q.x - 16 || x >= q.x + 16 || y < q.y - 16 || y >= q.y + 16) continue;
    if (editable != nullptr) *editable = rec.keepMode == 0 ? 1 : 0;
    const std::string file = OwnIconFile(rec);
    if (iconExists != nullptr) *iconExists = !file.empty() && plat::fs::IsFile(file) ? 1 : 0;
    return std::string(Text(rec.pointId, sizeof rec.pointId));
  }
  return {};
}
