/*
 * Looks up icons in the loaded tables and draws their cells, and reads the files those tables and
 * sheets come from. Each Draw goes from number to table entry to cell rectangle to DrawCell, and
 * returns false at the first step that fails. The lookups and Draw methods change nothing in the
 * set, so a loaded set can be shared between threads.
 */
#include "mapctrl/overlays/icons/icon_sets.h"

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace iconset {

// With duplicate codes the first entry wins. The pointer refers into info.icons and is valid only
// while that vector is unchanged.
const GenreIconEntry* GenreIcons::Find(int code) const {
  for (const GenreIconEntry& e : info.icons)
    if (e.code == code) return &e;
  return nullptr;
}

std::optional<CellRect> GenreIcons::CellOf(const GenreIconEntry& entry) const {
  // The rectangle is worked out from the sizes in the index file, not from the picture, so it must
  // then be checked against the sheet really loaded.
  const std::optional<CellRect> cell = NumberedCell(entry.cell, info.cellWidth, info.cellHeight, info.totalWidth);
  if (!cell || !CellFits(sheet, *cell)) return std::nullopt;
  return cell;
}

bool GenreIcons::Draw(plat::draw::DC& dc, int x, int y, int code, double mx, double my, int colourMode,
                      ColourConvert convert) const {
  const GenreIconEntry* entry = Find(code);
  if (entry == nullptr) return false;
  const std::optional<CellRect> cell = CellOf(*entry);
  return cell && DrawCell(dc, sheet, *cell, x, y, mx, my, colourMode, convert);
}

const CellPair* NumberedCells::Find(int number) const {
  for (const CellPair& p : pairs)
    if (p.number == number) return &p;
  return nullptr;
}

bool NumberedCells::Draw(plat::draw::DC& dc, int x, int y, int number, double mx, double my, int colourMode,
                         ColourConvert convert) const {
  const CellPair* pair = Find(number);
  if (pair == nullptr) return false;
  // Unlike the genre icons, these sets carry no cell sizes; the index alone determines the
  // rectangle.
  const std::optional<CellRect> cell = GridCell(pair->index);
  return cell && DrawCell(dc, sheet, *cell, x, y, mx, my, colourMode, convert);
}

// Only a missing file is reported here. A file that exists but cannot be read is signalled by the
// return value alone, so callers must test for Read. The report function may be empty.
TextFile ReadSetText(const std::string& path, std::string* text, const ReportFailure& report) {
  if (!plat::fs::IsFile(path)) {
    if (report) report(path);
    return TextFile::Missing;
  }
  return plat::fs::ReadFile(path, *text) ? TextFile::Read : TextFile::Unreadable;
}

// Picture and mask are loaded independently, so the sheet may come back with only one of them, and
// both failures are reported separately.
CellSheet LoadSheet(const std::string& imagePath, const std::string& maskPath, const ReportFailure& report) {
  CellSheet sheet;
  sheet.image = plat::draw::Bitmap::LoadBmp(imagePath);
  if (!sheet.image && report) report(imagePath);
  sheet.mask = plat::draw::Bitmap::LoadBmp(maskPath);
  if (!sheet.mask && report) report(maskPath);
  return sheet;
}

bool DrawKeyedBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height, double mx,
                         double my, int colourMode, ColourConvert convert) {
  const plat::draw::Bitmap picture = plat::draw::Bitmap::LoadBmp(path);
  if (!picture) return false;
  // A picture smaller than the size asked for is not drawn: the caller
  // draws its built-in icon instead.
  const CellSheet sheet = KeyedSheet(picture, kBitmapFileKey);
  // The rectangle starts at the picture's top left corner, so only that part of a larger picture
  // is used.
  return DrawCell(dc, sheet, CellRect{0, 0, width, height}, x, y, mx, my, colourMode, convert);
}

void ShowLoadFailure(const std::string& path, std::string_view caption) {
  // The path comes first in the message so that the user can tell which of several files failed.
  plat::MessageBox(0, path + std::string("の読み込みに失敗しました"_sjv), caption, MB_OK);
}

}  // namespace iconset
