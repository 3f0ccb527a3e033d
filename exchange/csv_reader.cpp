#include "exchange/csv_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <type_traits>

#include "exchange/attachments.h"
#include "exchange/csv_records.h"
#include "exchange/import_helpers.h"
#include "exchange/parsora_engine.h"
#include "exchange/record_array.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

constexpr std::string_view kFormatMark = "PelmaroNaviImportCSV";

std::string_view Column(const std::vector<std::string_view>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::string_view();
}

constexpr const char* kUnclean = "control character or broken double-byte character";

// A file is cut into parts of at least this size, and into at most
// kMaxParts parts: below it a thread costs more than it saves.
constexpr std::size_t kMinPartBytes = 1u << 20;
constexpr int kMaxParts = 8;

std::atomic<int> partsForTest{0};

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// How often `c` occurs in [from, to) of the content.
long long CountByte(std::string_view content, std::size_t from, std::size_t to, char c) {
  long long n = 0;
  for (const char *p = content.data() + from, *end = content.data() + to;
       p < end && (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr; ++p)
    ++n;
  return n;
}

// The byte that lines are counted by: LF, or CR in a file without LFs.
char LineByte(std::string_view content) {
  return std::memchr(content.data(), '\n', content.size()) != nullptr ? '\n' : '\r';
}

// The most records a content can hold: one a line (a comment over several
// lines makes fewer). Lines are counted by their LFs, or by their CRs in a
// file without LFs: exact for CR LF, LF and CR line ends; a file that
// mixes bare CRs with LFs may hold more, and the array then grows.
long long RecordsAtMost(std::string_view content) {
  return CountByte(content, 0, content.size(), LineByte(content)) + 1;
}

// How many parts the `bytes` after the header are read in.
int PartsFor(std::size_t bytes) {
  if (int parts = partsForTest.load(); parts > 0) return parts;
  const std::size_t byBytes = bytes / kMinPartBytes;
  const unsigned threads = std::thread::hardware_concurrency();
  return static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>({byBytes, threads, kMaxParts})));
}

// Where each part begins: `from`, then up to `parts - 1` cuts, each at the
// first character after the line breaks that follow an even share of the
// text. A cut is where a record would begin if no quoted field crosses it.
std::vector<std::size_t> Cuts(std::string_view content, std::size_t from, int parts) {
  std::vector<std::size_t> cuts{from};
  const std::size_t size = content.size();
  for (int k = 1; k < parts; ++k) {
    std::size_t at = from + (size - from) / static_cast<std::size_t>(parts) * static_cast<std::size_t>(k);
    while (at < size && !IsBreak(content[at])) ++at;
    while (at < size && IsBreak(content[at])) ++at;
    if (at >= size) break;
    if (at > cuts.back()) cuts.push_back(at);
  }
  return cuts;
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

int CsvReader::Fill(const std::vector<std::string_view>& f, tagSREGPOINTDATA& p, std::string& comment) const {
  const tagSHEADERINFO& header = engine_.Header();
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
    comment.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        comment += "\r\n";
        ++i;
      } else {
        comment += raw[i];
      }
    }
    SetField(p.comment, comment);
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
  return 1;
}

int CsvReader::Fill(const std::vector<std::string_view>& f, tagSREGROUTEDATA& r, std::string&) const {
  const tagSHEADERINFO& header = engine_.Header();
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
  return 1;
}

// One part of the records: where it begins and where the next one
// begins, its run of the array, and how its scan ended. Lines are counted
// from 1 at the part's beginning.
template <typename Record>
struct CsvReader::Part {
  enum class End { kLimit, kUnclean, kFull };

  std::size_t begin = 0;
  std::size_t limit = 0;  // records that begin here or later belong to the parts after
  typename RecordArray<Record>::Run run;
  int seen = 0;      // clean records met
  int skipLine = 0;  // the first record skipped, 0 when none
  End end = End::kLimit;
  // kLimit: the first record at or past the limit (or the content's end);
  // kFull: the record that found no room; kUnclean: its line only.
  std::size_t endOffset = 0;
  int endLine = 0;
  std::exception_ptr error;  // what the scan threw; the part stops there
};

namespace {

template <typename Record>
RecordArray<Record>& Array(CParsoraEngine& engine) {
  if constexpr (std::is_same_v<Record, tagSREGROUTEDATA>)
    return engine.Routes();
  else
    return engine.Points();
}

template <typename Record>
constexpr bool kIsRoute = std::is_same_v<Record, tagSREGROUTEDATA>;

}  // namespace

void CsvReader::SetPartsForTest(int parts) { partsForTest.store(parts); }

template <typename Record>
long CsvReader::ReadOneByOne(CsvScanner& scanner, long result) {
  CsvRecord record;
  std::string comment;
  Record spare;  // a point past the keep limit: checked, then dropped
  for (unsigned n = 1; scanner.Next(record); ++n) {
    if (n % 1024 == 0) engine_.NoteProgress(scanner.Offset(), contentSize_);
    if (!record.clean) return Note(kErrData, kUnclean, record.line);
    Record* slot = nullptr;
    bool keep = true;
    if constexpr (kIsRoute<Record>) {
      slot = engine_.NextRouteSlot();
    } else {
      keep = engine_.KeepsPoint();
      if (keep) {
        slot = engine_.NextPointSlot();
      } else if (engine_.Initialised()) {
        spare = Record{};
        slot = &spare;
      }
    }
    // No slot: not initialised, or no memory.
    const int ok = slot != nullptr && Fill(record.fields, *slot, comment);
    if (ok && keep) Array<Record>(engine_).Commit();
    if constexpr (!kIsRoute<Record>)
      if (ok && !keep) engine_.CountPointDropped();
    if constexpr (kIsRoute<Record>)
      engine_.CountRouteSeen();
    else
      engine_.CountPointSeen();
    if (!ok && result == kOk) result = Note(kErrData, kIsRoute<Record> ? "route skipped" : "point skipped", record.line);
  }
  return result;
}

template <typename Record>
void CsvReader::FillPart(std::string_view content, Part<Record>& part) const {
  using End = typename Part<Record>::End;
  try {
    CsvScanner scanner(content, part.begin, 1);
    CsvRecord record;
    std::string comment;
    while (scanner.Next(record)) {
      if (record.offset >= part.limit) {
        part.endOffset = record.offset;
        part.endLine = record.line;
        return;
      }
      if (!record.clean) {
        part.end = End::kUnclean;
        part.endLine = record.line;
        return;
      }
      Record* slot = part.run.Next();
      if (slot == nullptr) {
        part.end = End::kFull;
        part.endOffset = record.offset;
        part.endLine = record.line;
        return;
      }
      if (Fill(record.fields, *slot, comment)) part.run.Keep();
      else if (part.skipLine == 0) part.skipLine = record.line;
      ++part.seen;
    }
    part.endOffset = scanner.Offset();
    part.endLine = scanner.Line();
  } catch (...) {
    part.error = std::current_exception();
  }
}

template <typename Record>
long CsvReader::ReadRecords(std::string_view content, CsvScanner& scanner) {
  RecordArray<Record>& array = Array<Record>(engine_);
  const std::size_t from = scanner.Offset();
  const int parts = engine_.Initialised() ? PartsFor(content.size() - from) : 1;
  const long long most = engine_.Initialised() ? RecordsAtMost(content) : 0;
  // More points than are kept: the parts would each need room for all of
  // their own, so the records are read one after the other.
  long long kept = most;
  if constexpr (!kIsRoute<Record>)
    if (engine_.PointKeepLimit() > 0) kept = std::min<long long>(most, engine_.PointKeepLimit());
  if (parts <= 1 || kept < most) {
    // Room for every record kept up front: the array never moves while it fills.
    if (engine_.Initialised()) array.Reserve(kept);
    return ReadOneByOne<Record>(scanner, kOk);
  }

  // Each part gets room for one record a line that begins in it: the
  // records beginning in [begin, limit) follow the line bytes in
  // [begin - 1, limit - 1) (a bare CR among LFs makes more lines, and that
  // part then runs out of room).
  const std::vector<std::size_t> cuts = Cuts(content, from, parts);
  const std::size_t n = cuts.size();
  if (n == 1) {
    array.Reserve(RecordsAtMost(content));
    return ReadOneByOne<Record>(scanner, kOk);
  }
  const char lineByte = LineByte(content);
  std::vector<Part<Record>> part(n);
  std::vector<long long> room(n);
  // The line bytes before the parts and the last byte, with the parts'
  // own: every line byte of the content, as RecordsAtMost counts them.
  long long lines = CountByte(content, 0, from, lineByte) + (content.back() == lineByte ? 1 : 0);
  for (std::size_t k = 0; k < n; ++k) {
    part[k].begin = cuts[k];
    part[k].limit = k + 1 < n ? cuts[k + 1] : content.size();
    room[k] = CountByte(content, k == 0 ? from : cuts[k] - 1, part[k].limit - 1, lineByte);
    lines += room[k];
  }
  array.Reserve(lines + 1);
  long long at = array.Count();
  for (std::size_t k = 0; k < n; ++k) {
    if (at + room[k] > array.Capacity()) return ReadOneByOne<Record>(scanner, kOk);  // no room: one by one
    part[k].run = array.MakeRun(static_cast<int>(at), static_cast<int>(at + room[k]));
    at += room[k];
  }

  {
    // The first part on this thread, the others on threads of their own;
    // a part whose thread cannot be started is read here after the first.
    std::vector<std::jthread> threads;
    threads.reserve(n - 1);
    std::size_t started = 1;
    try {
      for (; started < n; ++started) threads.emplace_back([this, content, &part, started] { FillPart(content, part[started]); });
    } catch (const std::system_error&) {
    }
    FillPart(content, part[0]);
    for (std::size_t k = started; k < n; ++k) FillPart(content, part[k]);
  }  // every thread joined
  for (const Part<Record>& p : part) array.Written(p.run);  // parts read again leave bytes behind

  // The parts in file order, as one read would have met their records.
  using End = typename Part<Record>::End;
  long result = kOk;
  std::size_t offset = from;
  int line = scanner.Line();
  for (std::size_t k = 0; k < n; ++k) {
    Part<Record>& p = part[k];
    if (p.begin != offset) break;  // a record of the part before crossed the cut
    array.Adopt(p.run);
    if constexpr (kIsRoute<Record>)
      engine_.CountRouteSeen(p.seen);
    else
      engine_.CountPointSeen(p.seen);
    const int base = line - 1;
    if (p.skipLine != 0 && result == kOk)
      result = Note(kErrData, kIsRoute<Record> ? "route skipped" : "point skipped", base + p.skipLine);
    if (p.error) std::rethrow_exception(p.error);
    if (p.end == End::kUnclean) return Note(kErrData, kUnclean, base + p.endLine);
    offset = p.endOffset;
    line = base + p.endLine;
    if (p.end == End::kFull) break;
  }
  CsvScanner rest(content, offset, line);
  return ReadOneByOne<Record>(rest, result);
}

long CsvReader::Read(std::string_view path, std::string_view content) {
  contentSize_ = content.size();
  CopyIconsBeside(path, engine_.Attachments(), &attachFlag_, &attachFolder_);
  CsvScanner scanner(content);
  CsvRecord record;
  if (!scanner.Next(record)) return Note(kErrData, "no header line");
  if (!record.clean || !ParseCsvHeader(record.fields, engine_.Header())) {
    engine_.Clear();
    return Note(kErrForm, "header line not accepted", record.line);
  }
  if (engine_.Header().kind == 1) return ReadRecords<tagSREGROUTEDATA>(content, scanner);
  return ReadRecords<tagSREGPOINTDATA>(content, scanner);
}

}  // namespace parsora
