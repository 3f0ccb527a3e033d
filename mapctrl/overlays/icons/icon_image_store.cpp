/*
 * Loads the icon sets of the Image folder and draws from them while another thread may be
 * reloading. LoadImages fills a new set object privately and swaps it in under the mutex; readers
 * take a shared pointer through Snapshot and work on it without the lock. A published set is not
 * changed again, which is what makes reading without the lock possible. Old sets live until the
 * last reader drops its pointer.
 */
#include "mapctrl/overlays/icons/icon_image_store.h"

#include <utility>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

using iconset::TextFile;

namespace {

std::string ImageFile(const char* name) { return plat::fs::ProgramFile(std::string("Image\\") + name); }

void Report(const std::string& path) { iconset::ShowLoadFailure(path, "Error Message"); }

// The route attributes of PRouteAttr.ini; false when a value is empty.
bool ReadRouteAttributes(const std::string& path, std::vector<iconset::RouteAttribute>& out) {
  // The count in the file decides how many numbered keys are read. With a count of 0 nothing is
  // read and the result is true with an empty list.
  const int n = static_cast<int>(plat::ini::GetPrivateProfileInt("ATTRIBUTE_INFO", "AttributeNum", 0, path.c_str()));
  for (int i = 1; i <= n; ++i) {
    char value[256] = {};
    const std::string key = "AttributeInfo" + std::to_string(i);
    plat::ini::GetPrivateProfileString("ATTRIBUTE_INFO", key.c_str(), "", value, sizeof value, path.c_str());
    iconset::RouteAttribute a;
    // An absent key yields the empty default, which the parser refuses, so a gap in the numbering
    // fails the whole list: count 3 without AttributeInfo2 stops at 2. The entries already added
    // stay in out for the caller to discard.
    if (!iconset::ParseRouteAttribute(value, &a)) return false;
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace

// Starts with an empty set rather than null; Release and LoadImages also store only non-null
// pointers, so the result of Snapshot can be used without a null check.
CIconImageStore::CIconImageStore(iconset::ColourConvert convert)
    : convert_(convert), sets_(std::make_shared<const IconStoreSets>()) {}

std::shared_ptr<const IconStoreSets> CIconImageStore::Snapshot() const {
  std::lock_guard lock(mutex_);
  return sets_;
}

void CIconImageStore::Release() {
  // Declared before the lock so that it is destroyed after the lock is released. Freeing the old
  // bitmaps therefore does not hold up threads waiting in Snapshot.
  std::shared_ptr<const IconStoreSets> old;
  std::lock_guard lock(mutex_);
  old = std::exchange(sets_, std::make_shared<const IconStoreSets>());
}

int CIconImageStore::LoadImages(const char* programName) {
  programName_ = programName != nullptr ? programName : "";
  // From here until publish runs, drawing finds empty sets and returns 0, because the old icons
  // are dropped before the files are read.
  Release();
  auto sets = std::make_shared<IconStoreSets>();
  // Each way out of the function calls this once, as its last action on the sets. Changing the set
  // object after the swap would race with threads that are drawing.
  auto publish = [&] {
    std::shared_ptr<const IconStoreSets> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(sets_, sets);
  };
  // A missing or unreadable index stops the loading there; what was read stays.
  std::string text;
  // The comma expression publishes what was read so far and then returns 0. An empty genre index
  // is accepted here, while the two lists below also stop on empty text.
  if (iconset::ReadSetText(ImageFile("GenreIconInfo.ini"), &text, Report) != TextFile::Read) return publish(), 0;
  sets->genre.info = iconset::ParseGenreIconInfo(text);
  text.clear();
  if (iconset::ReadSetText(ImageFile("VICSSymbol.ini"), &text, Report) != TextFile::Read || text.empty()) return publish(), 0;
  sets->vics.pairs = iconset::ParseCellPairs(text);
  text.clear();
  if (iconset::ReadSetText(ImageFile("PointlistImage.ini"), &text, Report) != TextFile::Read || text.empty())
    return publish(), 0;
  sets->pointList.pairs = iconset::ParseCellPairs(text);

  // Sheets are loaded only after all three text files have been read, so an early stop above
  // publishes tables without any pictures.
  sets->genre.sheet = iconset::LoadSheet(ImageFile("GenreIconImage.bmp"), ImageFile("GenreIconImage_Mask.bmp"), Report);
  sets->vics.sheet = iconset::LoadSheet(ImageFile("VICSSymbol.bmp"), ImageFile("VICSSymbol_mask.bmp"), Report);
  sets->pointList.sheet =
      iconset::LoadSheet(ImageFile("PointlistImage.bmp"), ImageFile("PointlistImage_mask.bmp"), Report);

  bool attributesRead = true;
  const std::string attributes = ImageFile("PRouteAttr.ini");
  if (!plat::fs::IsFile(attributes)) {
    Report(attributes);
  } else {
    attributesRead = ReadRouteAttributes(attributes, sets->attributes);
    sets->attributeSheet = iconset::LoadSheet(ImageFile("PRouteAttr.bmp"), ImageFile("PRouteAttr_mask.bmp"), Report);
  }
  // The route attributes are kept whole or not at all: one bad entry also drops the earlier
  // entries and their sheet.
  if (!attributesRead) {
    sets->attributes.clear();
    sets->attributeSheet = iconset::CellSheet{};
  }
  publish();
  return attributesRead ? 1 : 0;
}

int CIconImageStore::DrawGenreIcon(plat::draw::DC& dc, int x, int y, int code, int grey, double mx, double my) const {
  // The temporary pointer from Snapshot lives to the end of this statement, which keeps the sheet
  // alive while it is drawn. Any non-zero grey becomes colour mode 1.
  return Snapshot()->genre.Draw(dc, x, y, code, mx, my, grey != 0 ? 1 : 0, convert_) ? 1 : 0;
}

int CIconImageStore::DrawVicsSymbol(plat::draw::DC& dc, int x, int y, int number, int grey, double mx,
                                    double my) const {
  return Snapshot()->vics.Draw(dc, x, y, number, mx, my, grey != 0 ? 1 : 0, convert_) ? 1 : 0;
}

int CIconImageStore::DrawPointListImage(plat::draw::DC& dc, int x, int y, int id, int grey, double mx,
                                        double my) const {
  return Snapshot()->pointList.Draw(dc, x, y, id, mx, my, grey != 0 ? 1 : 0, convert_) ? 1 : 0;
}

int CIconImageStore::DrawRouteAttribute(plat::draw::DC& dc, int x, int y, int cell, int grey, double mx,
                                        double my) const {
  // The cell goes straight to the grid without a table lookup; callers can get it from
  // FindRouteAttribute. The named pointer holds the sheet until drawing is done.
  const std::shared_ptr<const IconStoreSets> sets = Snapshot();
  const std::optional<iconset::CellRect> rect = iconset::GridCell(cell);
  return rect && iconset::DrawCell(dc, sets->attributeSheet, *rect, x, y, mx, my, grey != 0 ? 1 : 0, convert_) ? 1 : 0;
}

int CIconImageStore::DrawBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height,
                                    int grey, double mx, double my) const {
  // Uses no loaded set: the file is read again on every call, so this also works before
  // LoadImages.
  return iconset::DrawKeyedBitmapFile(path, dc, x, y, width, height, mx, my, grey != 0 ? 1 : 0, convert_) ? 1 : 0;
}

// These three look only at the tables. True does not promise that drawing succeeds, since the cell
// or its sheet may still be unusable.
bool CIconImageStore::HasGenreIcon(int code) const { return Snapshot()->genre.Find(code) != nullptr; }
bool CIconImageStore::HasVicsSymbol(int number) const { return Snapshot()->vics.Find(number) != nullptr; }
bool CIconImageStore::HasPointListImage(int id) const { return Snapshot()->pointList.Find(id) != nullptr; }

bool CIconImageStore::FindRouteAttribute(int key1, int key2, std::string* text, int* cell) const {
  // Outputs are reset first, so a caller that ignores the return value sees empty text and cell -1
  // on a miss.
  if (text != nullptr) text->clear();
  if (cell != nullptr) *cell = -1;
  const std::shared_ptr<const IconStoreSets> sets = Snapshot();
  for (const iconset::RouteAttribute& a : sets->attributes) {
    if (a.key1 != key1 || a.key2 != key2) continue;
    if (text != nullptr) *text = a.text;
    // A missing or zero cell number was stored as -1 by the parser, and a negative one lower
    // still; all of them are returned as -1.
    if (cell != nullptr && a.cell >= 0) *cell = a.cell;
    return true;
  }
  return false;
}
