/*
 * Turns the pages of a point package into points and hands them to the import engine. Read first
 * copies icon files lying beside the package, then opens the container and passes each ".html"
 * entry to ReadQpoPage. That method locates the comment markers, checks page type and version, and
 * writes the page's settings into the engine's header before ReadIpoBlocks parses the coordinates
 * with them. The header and the copied icon folder are shared by the pages of a package, so pages
 * are handled one after the other. A page's failure becomes the result of Read, while later pages
 * are still read.
 */
#include "exchange/qpo_reader.h"

#include "exchange/attachments.h"
#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "importstore/folder_helpers.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

// The opening and the closing line of the data both start with this prefix and differ after its
// trailing space, so one search text finds both; the second hit serves as the end bound.
constexpr std::string_view kIpoMarker = "<!--QUELMA IPO ";
constexpr std::string_view kCoreStart = "<!--CORE\r\n";
constexpr std::string_view kCoreEnd = "CORE-->\r\n";
constexpr std::string_view kFigStart = "<!--QUELMA FIG OBJECT\r\n";
constexpr std::string_view kFigEnd = "QUELMA FIG OBJECT-->\r\n";
constexpr std::size_t kNameField = 263;
constexpr std::size_t kCoordinateSize = 255;

// The size test comes first: for a name shorter than the suffix the subtraction would wrap and
// substr would throw.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && plat::text::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// A marker's first position; 0 when it is missing.
std::size_t MarkerAt(const CByteBuffer& page, std::string_view marker, std::size_t start = 0) {
  std::size_t at = page.FindText(marker, start);
  return at == std::string::npos ? 0 : at;
}

bool Inside(std::size_t at, std::size_t from, std::size_t to, bool boundsIncluded) {
  return boundsIncluded ? from <= at && at <= to : from < at && at < to;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each entity is decoded once and the scan moves on behind it, so "&amp;lt;" becomes the text
// "&lt;" and not "<". An "&" that starts none of the five entities, as in "&nbsp;", is copied as
// it stands.
std::string UnescapeHtml(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// A missing marker counts as 0. A missing start fails here when ipoFirst is above 0, while a
// missing end passes. That end then stays 0 and no key can lie inside its block: without the CORE
// end the coordinates are refused, without the FIG end just the postal code, phone, address and
// URL stay unset.
bool QpoReader::Markers::InOrder() const {
  return coreStart >= ipoFirst && coreEnd <= ipoNext && figStart >= ipoFirst && figEnd <= ipoNext;
}

QpoReader::Markers QpoReader::FindMarkers(const CByteBuffer& page) {
  Markers m;
  std::size_t first = page.FindText(kIpoMarker);
  if (first != std::string::npos) {
    m.ipoFirst = first;
    // Searching from first + 1 steps past the opening marker. Without a closing one ipoNext stays
    // 0, so InOrder refuses a page in which a block end follows.
    m.ipoNext = MarkerAt(page, kIpoMarker, first + 1);
  }
  m.coreStart = MarkerAt(page, kCoreStart);
  m.coreEnd = MarkerAt(page, kCoreEnd);
  m.figStart = MarkerAt(page, kFigStart);
  m.figEnd = MarkerAt(page, kFigEnd);
  return m;
}

// The lines Icon=0,"icon.ico" and action_id=0000000A give the entry name 0000000A\icon.ico: the
// part after the first comma without its quotes, behind the id and a backslash. Names are compared
// without regard to case, and a matching entry that cannot be read does not end the search.
bool QpoReader::FindIcon(const CTarcArchive& archive, const CByteBuffer& page, std::size_t from, CByteBuffer& icon) {
  std::string value, actionId;
  if (!page.FindValue("Icon", kNameField, &value, from)) return false;
  std::size_t comma = value.find(',');
  std::string name;
  for (char c : comma == std::string::npos ? std::string_view() : std::string_view(value).substr(comma + 1))
    if (c != '"') name += c;
  if (page.FindValue("action_id", kNameField, &actionId, from)) name = actionId + "\\" + name;
  for (int i = 0; i < archive.GetCount(); ++i)
    if (plat::text::EqualsNoCase(archive.GetEntry(i)->name, name) && archive.ReadEntry(i, icon)) return true;
  return false;
}

// Needs header.notation set beforehand, since ParseCoordinate gets it. False means bad marker
// order, a missing or unreadable coordinate or a place outside the service area; a missing text is
// no failure and leaves its field as it was.
bool QpoReader::ReadIpoBlocks(const CByteBuffer& page, tagSREGPOINTDATA& point) {
  const Markers m = FindMarkers(page);
  if (!m.InOrder()) return false;
  const tagSHEADERINFO& header = engine_.Header();
  std::string text;
  for (auto [key, target] : {std::pair{"Lat", &point.lat}, std::pair{"Lon", &point.lon}}) {
    // The first line with the key after the opening marker decides: when it lies outside CORE the
    // page is refused, even if a later one lies inside.
    std::size_t at = page.FindKey(key, m.ipoFirst);
    if (at == std::string::npos || !Inside(at, m.coreStart, m.coreEnd, true)) return false;
    if (!page.FindValue(key, kCoordinateSize, &text, at) || !ParseCoordinate(text, header.notation, target))
      return false;
  }
  if (!IsInServiceArea(point.lon, point.lat)) return false;

  // A text of a block: only when the key's first line lies inside it.
  auto blockText = [&](std::string_view key, std::size_t from, std::size_t to, std::size_t maxSize, std::string* out) {
    std::size_t at = page.FindKey(key, m.ipoFirst);
    // The value is fetched practically uncut and shortened after unescaping, so the limit counts
    // decoded bytes and no entity is cut in half: a limit of 20 holds 20 "&" although they take
    // 100 bytes in the page.
    if (at == std::string::npos || !Inside(at, from, to, false) || !page.FindValue(key, 0x7FFFFFFF, out, at))
      return false;
    *out = UnescapeHtml(*out);
    out->resize(plat::text::SafeCutLength(*out, maxSize));
    return true;
  };
  if (blockText("Genre", m.coreStart, m.coreEnd, 40, &text))
    SetField(point.genre, IsNotBlank(text) ? std::string_view(text) : "ジャンルなし"_sjv);
  if (blockText("Title", m.coreStart, m.coreEnd, 200, &text)) SetField(point.name, text);
  if (blockText("Comment", m.coreStart, m.coreEnd, 1000, &text)) SetField(point.comment, text);
  if (blockText("ipo_postal", m.figStart, m.figEnd, 20, &text)) SetField(point.postalCode, text);
  if (blockText("ipo_tel", m.figStart, m.figEnd, 120, &text)) SetField(point.phone, text);
  if (blockText("ipo_address", m.figStart, m.figEnd, 100, &text)) SetField(point.address, text);
  if (blockText("ipo_url", m.figStart, m.figEnd, 1024, &text)) SetField(point.url, text);
  SetField(point.subGenre, "サブジャンルなし"_sjv);
  return true;
}

long QpoReader::ReadQpoPage(const CTarcArchive& archive, const CByteBuffer& page) {
  tagSHEADERINFO& header = engine_.Header();
  // Counted before the checks, so refused pages are in the number too.
  engine_.CountPointSeen();
  std::string_view fileName = FieldText(header.fileName);
  const std::string base(fileName.substr(0, fileName.rfind('.')));

  const Markers m = FindMarkers(page);
  CByteBuffer icon;
  const bool iconFound = FindIcon(archive, page, m.ipoFirst, icon);
  if (!m.InOrder()) return Note(kErrData, "the page's markers are out of order");
  std::string value;
  if (!page.FindValue("type", kNameField, &value, m.ipoFirst) || value != "symbol")
    return Note(kErrForm, "the page is not a symbol page");
  header.kind = 0;
  // A page without IpoVersion is accepted, but a version that cannot be found as a value counts as
  // 0.0 and is refused. The exact comparison works because 1.0, 1.5 and 2.0 have exact binary
  // forms.
  std::size_t at = page.FindKey("IpoVersion", m.ipoFirst);
  if (at != std::string::npos) {
    double version = page.FindValue("IpoVersion", kCoordinateSize, &value, at) ? ToDecimal(value) : 0.0;
    if (!Inside(at, m.coreStart, m.coreEnd, true) || (version != 1.0 && version != 1.5 && version != 2.0))
      return Note(kErrForm, "unknown IpoVersion");
  }
  // Set anew for each page, as the header outlives it: a keepMode of 1 from one page must not
  // reach the next. InitPointData and ReadIpoBlocks both use the header, so this comes before
  // them.
  header.datum = 0;
  header.notation = 2;
  header.keepMode = 0;
  at = page.FindKey("IpoRegist", m.ipoFirst);
  if (at != std::string::npos && Inside(at, m.coreStart, m.coreEnd, false) &&
      page.FindValue("IpoRegist", kCoordinateSize, &value, at) && ToInteger(value) == 1)
    header.keepMode = 1;

  tagSREGPOINTDATA p;
  InitPointData(header, &p);
  if (!ReadIpoBlocks(page, p)) return Note(kErrData, "the page's position is missing or outside the service area");
  if (!engine_.KeepsPoint()) return engine_.KeepPoint(&p);  // past the keep limit: counted, nothing made for it

  // A folder per point id keeps the icons of different pages apart, since they share one file
  // name: a header file name of shops.qpo gives shops.ico. A failed step here does not fail the
  // point; attachFlag is then not set, and the block below may supply the copied folder.
  if (iconFound) {
    std::string parent = CompanionFolder(engine_.Attachments(), base);
    std::string folder =
        parent.empty() ? std::string() : plat::fs::WithSlash(plat::fs::Join(parent, FieldText(p.pointId)));
    if (!folder.empty() && pn::folders::MakeFolderPath(folder, 0) &&
        icon.WriteToFile(plat::fs::SafeChild(folder, base + ".ico"))) {
      SetField(p.attachFolder, folder);
      p.attachFlag = 1;
    }
  }
  if (!p.attachFlag && iconsCopied_) {
    SetField(p.attachFolder, copiedFolder_);
    p.attachFlag = 1;
  }
  long r = engine_.KeepPoint(&p);
  return r == kOk ? kOk : Note(r, "the point cannot be stored");
}

long QpoReader::Read(std::string_view path, ImportSource& source) {
  // Both members are cleared on failure or when nothing was copied, so a folder from an earlier
  // Read cannot reach this package's points. The import goes on without these icons.
  if (!CopyCompanionFiles(path, ".ico", engine_.Attachments(), &iconsCopied_, &copiedFolder_) || !iconsCopied_) {
    iconsCopied_ = 0;
    copiedFolder_.clear();
  }
  std::string_view content;
  if (!source.Whole(&content)) return Note(source.NoMemory() ? kErrMemory : kErrRead, "the file cannot be read");
  // The archive keeps a view of content, not a copy, so the bytes behind it must stay valid until
  // the loop is done.
  CTarcArchive archive;
  if (!archive.Open(content)) return Note(kErrData, "the package's index cannot be read");
  long result = kOk;
  for (int i = 0; i < archive.GetCount(); ++i) {
    if (!EndsWithNoCase(archive.GetEntry(i)->name, ".html")) continue;
    CByteBuffer page;
    long r = archive.ReadEntry(i, page) ? ReadQpoPage(archive, page)
                                        : Note(kErrData, "a page of the package cannot be read");
    // The last failure wins: page results 0, kErrForm, 0 give kErrForm, though the good pages'
    // points have been handed over. A package without pages gives kOk.
    if (r != kOk) result = r;
  }
  archive.Close();
  return result;
}

}  // namespace parsora
