/*
 * Loads two picture sets, genre icons and traffic symbols, from index files and bitmaps, then
 * answers lookups and draws from them. Until LoadImages has run the lists are empty and lookups
 * find nothing. Genres are 0-based for callers but 1-based in the icon entries, hence the + 1 and
 * - 1 in the lookups. GetIconCode turns a place within a genre into an icon code and FindIcon goes
 * the other way; DrawGenreIcon passes through GetIconCode to DrawIcon.
 */
#include "mapctrl/overlays/icons/genre_icon_set.h"

#include "platform/draw/font.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using iconset::TextFile;

namespace {

// Genre numbers above this are not names of the set (they would only make
// the name list huge).
constexpr int kMaxGenreNumber = 9999;
constexpr int kLabelledIcon = 2019;
constexpr int kSecondChoiceCode = 1100;

std::string GenreImageFile(const char* name) { return plat::fs::ProgramFile(std::string("Image\\") + name); }
void ReportMissing(const std::string& path) { iconset::ShowLoadFailure(path, "ペルマロNAVI(PC)"_sjv); }

}  // namespace

void CGenreIconSet::Clear() {
  genre_ = iconset::GenreIcons{};
  symbols_ = iconset::NumberedCells{};
}

int CGenreIconSet::LoadImages(const char* /*moduleName*/) {
  Clear();
  std::string text;
  // The two sets load independently: when the genre index cannot be read, that set stays empty and
  // the symbols are still tried.
  if (iconset::ReadSetText(GenreImageFile("GenreIconInfo.ini"), &text, ReportMissing) == TextFile::Read) {
    genre_.info = iconset::ParseGenreIconInfo(text);
    for (const iconset::GenreIconInfo::Name& n : genre_.info.names) {
      if (n.number > kMaxGenreNumber) continue;
      // The list grows to the highest number seen and never shrinks. Number 5 in an empty list
      // makes five entries, the name at index 4 and empty names before it until they are filled.
      if (names_.size() < static_cast<std::size_t>(n.number)) names_.resize(n.number);
      names_[n.number - 1] = n.name;
    }
    genre_.sheet = iconset::LoadSheet(GenreImageFile("GenreIconImage.bmp"), GenreImageFile("GenreIconImage_Mask.bmp"), ReportMissing);
  }
  text.clear();
  // An index file that is read but empty counts as not read. The text was cleared above so that
  // the genre file's contents cannot pass this test.
  if (iconset::ReadSetText(GenreImageFile("VICSSymbol.ini"), &text, ReportMissing) != TextFile::Read || text.empty()) return 0;
  symbols_.pairs = iconset::ParseCellPairs(text);
  symbols_.sheet = iconset::LoadSheet(GenreImageFile("VICSSymbol.bmp"), GenreImageFile("VICSSymbol_mask.bmp"), ReportMissing);
  return 1;
}

std::string CGenreIconSet::GetGenreName(int index) const {
  if (index < 0 || index >= GetGenreCount()) return {};
  return names_[index];
}

int CGenreIconSet::GetIconCount(int genre) const {
  int n = 0;
  for (const iconset::GenreIconEntry& e : genre_.info.icons) n += e.genre == genre + 1;
  return n;
}

int CGenreIconSet::GetIconCode(int genre, int n) const {
  if (genre < 0 || genre >= GetGenreCount() || n < 0) return -1;
  for (const iconset::GenreIconEntry& e : genre_.info.icons) {
    if (e.genre != genre + 1) continue;
    // n counts down over the genre's entries alone: with n = 1 the first match lowers it to 0 and
    // the second returns its code.
    if (n-- == 0) return e.code;
  }
  return -1;
}

int CGenreIconSet::FindIcon(int code, int* genre, int* position) const {
  if (genre != nullptr) *genre = -1;
  if (position != nullptr) *position = -1;
  const auto& icons = genre_.info.icons;
  // The list's size stands for "nothing chosen", as no entry has that index.
  std::size_t chosen = icons.size(), matches = 0;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    if (icons[i].code != code) continue;
    if (matches++ == 0) chosen = i;
    if (code != kSecondChoiceCode) break;
    if (matches == 2) {
      chosen = i;
      break;
    }
  }
  if (chosen == icons.size()) return -1;
  // 1100 with one entry only: its genre, and the position past all its entries.
  const std::size_t end = code == kSecondChoiceCode && matches == 1 ? icons.size() : chosen;
  // Counts the entries of the same genre ahead of the chosen one, which is the n that GetIconCode
  // takes. With entry genres 1, 2, 1 and the code at index 2, this gives position 1 in genre 0.
  int before = 0;
  for (std::size_t i = 0; i < end; ++i) before += icons[i].genre == icons[chosen].genre;
  if (genre != nullptr) *genre = icons[chosen].genre - 1;
  if (position != nullptr) *position = before;
  return 0;
}

int CGenreIconSet::DrawIcon(plat::draw::DC& dc, int x, int y, uint32_t code, double scaleX, double scaleY) const {
  // For example 0x030007E3 splits into icon 2019 and label 3, which is drawn as "1".
  const int icon = static_cast<int>(code & 0xFFFFFF);
  const int label = static_cast<int>(code >> 24);
  if (!genre_.Draw(dc, x, y, icon, scaleX, scaleY)) return 0;
  if (icon == kLabelledIcon && label != 0) {
    const std::string text = label == 1 ? "S" : label == 2 ? "E" : std::to_string(label - 2);
    plat::draw::FontSpec spec;
    spec.height = static_cast<int>(scaleX * 10);
    spec.face = "ＭＳ ゴシック"_sj;
    const plat::draw::Font old = dc.SelectFont(plat::draw::Font::Create(spec));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(255, 255, 255));
    // At scale 1 the box is 16 wide and 20 high, from (x - 9, y - 13) to (x + 7, y + 7), so the
    // text is centred slightly left of and above the icon's point.
    RECT r{x - static_cast<int>(scaleX * 9), y - static_cast<int>(scaleY * 13), x + static_cast<int>(scaleX * 7),
           y + static_cast<int>(scaleY * 7)};
    dc.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The DC is the caller's, so its colour, mode and font are put back.
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectFont(old);
  }
  return 1;
}

int CGenreIconSet::DrawGenreIcon(plat::draw::DC& dc, int x, int y, int genre, int n, double scaleX,
                                 double scaleY) const {
  const int code = GetIconCode(genre, n);
  if (code != -1) DrawIcon(dc, x, y, static_cast<uint32_t>(code), scaleX, scaleY);
  // 1 even when the genre has no such entry or DrawIcon drew nothing.
  return 1;
}

int CGenreIconSet::DrawBitmapFile(const std::string& file, plat::draw::DC& dc, int x, int y, int width, int height,
                                  double scaleX, double scaleY) const {
  return iconset::DrawKeyedBitmapFile(file, dc, x, y, width, height, scaleX, scaleY) ? 1 : 0;
}
