#include "exchange/csv_reader.h"

#include <cstring>

#include "exchange/attachments.h"
#include "exchange/csv_records.h"
#include "exchange/import_helpers.h"
#include "exchange/parsora_engine.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

constexpr std::string_view kFormatMark = "PelmaroNaviImportCSV";

std::string_view Column(const std::vector<std::string_view>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::string_view();
}

// The most records a content can hold: one a line (a comment over several
// lines makes fewer). Lines are counted by their LFs, or by their CRs in a
// file without LFs: exact for CR LF, LF and CR line ends; a file that
// mixes bare CRs with LFs may hold more, and the array then grows.
long long RecordsAtMost(std::string_view content) {
  auto count = [&](char c) {
    long long n = 0;
    if (content.empty()) return n;
    for (const char *p = content.data(), *end = p + content.size();
         (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr; ++p)
      ++n;
    return n;
  };
  long long lines = count('\n');
  return (lines > 0 ? lines : count('\r')) + 1;
}

// "r/g/b", three numbers 0-255, to red + green * 256 + blue * 65536.
bool ParseColour(std::string_view text, std::int32_t* colour) {
  std::vector<std::string> parts;
  if (!SplitFields(text, "/", parts) || parts.size() != 3) return false;
  std::int32_t value = 0;
  for (int k = 0; k < 3; ++k) {
    if (!IsNumber(parts[k])) return false;
    int c = ToInteger(parts[k]);
    if (c < 0 || c > 255) return false;
    value += c << (8 * k);
  }
  *colour = value;
  return true;
}

// The retention column: "0", "1", "3", or "2/" and a date; mode 2 keeps
// the points to the last second of that day.
bool ParseRetention(std::string_view text, tagSHEADERINFO& header) {
  if (text == "0" || text == "1" || text == "3") {
    header.keepMode = text[0] - '0';
    header.expiry = 0;
    return true;
  }
  std::vector<std::string> parts;
  std::int32_t day = 0;
  if (!SplitFields(text, "/", parts) || parts.size() != 2 || parts[0] != "2" || !ParseDate(parts[1], &day))
    return false;
  header.keepMode = 2;
  header.expiry = day + 86399;
  return true;
}

// A coordinate pair of a record: both non-zero and inside the service area.
bool ParsePosition(std::string_view lonText, std::string_view latText, int unit, std::int32_t* lon,
                   std::int32_t* lat) {
  return ParseCoordinate(lonText, unit, lon) && *lon != 0 && ParseCoordinate(latText, unit, lat) && *lat != 0 &&
         IsInServiceArea(*lon, *lat);
}

}  // namespace

int CsvReader::ParseCsvHeader(const std::vector<std::string_view>& f, tagSHEADERINFO& header) {
  if (f.size() < 6 || f[0] != kFormatMark) return 0;
  if (f[1].empty() || !IsNumber(f[1]) || ToDecimal(f[1]) != 1.0) return 0;
  if (f[2] != "0" && f[2] != "1" && f[2] != "2") return 0;
  header.kind = f[2][0] - '0';
  if (f[3] != "0") return 0;  // WGS84 ("1") is known and refused
  header.datum = 0;
  if (f[4] != "0" && f[4] != "1") return 0;
  header.notation = f[4][0] - '0';
  if (!ParseRetention(f[5], header)) return 0;
  header.lineColor = 0;
  if (header.kind == 2) {
    if (f.size() > 6) {
      if (!f[6].empty() && f[6] != "0" && f[6] != "1") return 0;
      header.lineWidth = f[6] == "1" ? 1 : 0;
    }
    std::int32_t colour = 0;
    if (f.size() > 7 && ParseColour(f[7], &colour)) header.lineColor = colour;  // malformed: ignored
  }
  return 1;
}

int CsvReader::ParseCsvPointLine(const std::vector<std::string_view>& f) {
  const tagSHEADERINFO& header = engine_.Header();
  tagSREGPOINTDATA* slot = engine_.NextPointSlot();
  if (slot == nullptr) return 0;  // not initialised, or no memory
  tagSREGPOINTDATA& p = *slot;
  FillPointData(header, &p);
  SetField(p.genre, "ジャンルなし"_sjv);
  SetField(p.subGenre, "サブジャンルなし"_sjv);
  p.textColor = -1;
  p.fontSize = 255;
  p.attachFlag = attachFlag_;
  SetField(p.attachFolder, attachFolder_);
  if (!ParsePosition(Column(f, 0), Column(f, 1), header.notation, &p.lon, &p.lat)) return 0;
  if (!Column(f, 2).empty()) SetField(p.genre, Column(f, 2));
  if (!Column(f, 3).empty()) SetField(p.subGenre, Column(f, 3));
  SetField(p.name, Column(f, 4));
  std::string_view raw = Column(f, 5);
  if (raw.find("\\n") == std::string_view::npos) {
    SetField(p.comment, raw);
  } else {
    comment_.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        comment_ += "\r\n";
        ++i;
      } else {
        comment_ += raw[i];
      }
    }
    SetField(p.comment, comment_);
  }
  SetField(p.postalCode, Column(f, 6));
  SetField(p.phone, Column(f, 7));
  SetField(p.address, Column(f, 8));
  SetField(p.url, Column(f, 9));
  SetField(p.businessHours, Column(f, 10));
  SetField(p.holidays, Column(f, 11));
  SetField(p.parking, Column(f, 12));
  SetField(p.access, Column(f, 13));
  SetField(p.budget, Column(f, 14));
  SetField(p.seats, Column(f, 15));
  SetField(p.customers, Column(f, 16));
  if (header.kind == 2) {
    ParseColour(Column(f, 17), &p.frameColor);
    p.textColor = p.frameColor == -1 ? -1 : 0;
    ParseColour(Column(f, 18), &p.textColor);
    ParseColour(Column(f, 19), &p.outlineColor);
    ParseColour(Column(f, 20), &p.backColor);
    auto byteColumn = [&](std::size_t i, std::uint8_t& out) {
      if (!Column(f, i).empty() && IsNumber(Column(f, i))) out = static_cast<std::uint8_t>(ToInteger(Column(f, i)));
    };
    byteColumn(21, p.fontSize);
    byteColumn(22, p.shadow);
    std::vector<std::string> offset;
    if (SplitFields(Column(f, 23), "/", offset) && offset.size() == 2) {
      p.offsetX = static_cast<std::int8_t>(ToInteger(offset[0]));
      p.offsetY = static_cast<std::int8_t>(ToInteger(offset[1]));
    }
  }
  engine_.Points().Commit();
  return 1;
}

int CsvReader::ParseCsvRouteLine(const std::vector<std::string_view>& f) {
  const tagSHEADERINFO& header = engine_.Header();
  tagSREGROUTEDATA* slot = engine_.NextRouteSlot();
  if (slot == nullptr) return 0;  // not initialised, or no memory
  tagSREGROUTEDATA& r = *slot;
  FillRouteData(header, &r);
  r.attachFlag = attachFlag_;
  SetField(r.attachFolder, attachFolder_);
  if (Column(f, 0).empty()) return 0;
  plat::text::CopyToField(r.name, 201, Column(f, 0));
  int n = ToInteger(Column(f, 1));
  if (n < 1 || n > 12 || f.size() < static_cast<std::size_t>(2 * n + 2)) return 0;
  // The first two positions must be valid even for a one-point route.
  for (int k = 0; k < (n < 2 ? 2 : n); ++k) {
    std::int32_t lon = 0, lat = 0;
    if (!ParsePosition(Column(f, 2 + 2 * k), Column(f, 3 + 2 * k), header.notation, &lon, &lat)) return 0;
    if (k < n) r.points[k] = {lon, lat};
  }
  r.pointCount = n;
  if (f.size() > 26) r.conditionA = ToInteger(f[26]);
  if (f.size() > 27) r.conditionB = ToInteger(f[27]);
  engine_.Routes().Commit();
  return 1;
}

long CsvReader::Read(std::string_view path, std::string_view content) {
  CopyIconsBeside(path, engine_.Attachments(), &attachFlag_, &attachFolder_);
  CsvScanner scanner(content);
  CsvRecord record;
  if (!scanner.Next(record)) return Note(kErrData, "no header line");
  if (!record.clean || !ParseCsvHeader(record.fields, engine_.Header())) {
    engine_.Clear();
    return Note(kErrForm, "header line not accepted", record.line);
  }
  const bool routes = engine_.Header().kind == 1;
  // Room for every record up front: the array never moves while it fills.
  if (engine_.Initialised()) {
    if (routes)
      engine_.Routes().Reserve(RecordsAtMost(content));
    else
      engine_.Points().Reserve(RecordsAtMost(content));
  }
  long result = kOk;
  while (scanner.Next(record)) {
    if (!record.clean) return Note(kErrData, "control character or broken double-byte character", record.line);
    int ok = routes ? ParseCsvRouteLine(record.fields) : ParseCsvPointLine(record.fields);
    if (routes)
      engine_.CountRouteSeen();
    else
      engine_.CountPointSeen();
    if (!ok && result == kOk) result = Note(kErrData, routes ? "route skipped" : "point skipped", record.line);
  }
  return result;
}

}  // namespace parsora
