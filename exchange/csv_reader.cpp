#include "exchange/csv_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

#include "exchange/attachments.h"
#include "exchange/csv_records.h"
#include "exchange/import_source.h"
#include "exchange/import_helpers.h"
#include "exchange/parsora_engine.h"
#include "exchange/packed_points.h"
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
std::atomic<std::size_t> recordLimitForTest{0};

std::size_t RecordLimit() {
  const std::size_t limit = recordLimitForTest.load();
  return limit > 0 ? limit : kMaxRecordBytes;
}

std::string LongRecordMessage() { return "record longer than " + std::to_string(RecordLimit()) + " bytes"; }

// The piece of the file a window takes in at a time: large where the
// window is read in parts, small where it is read one record after the
// other (then a piece only has to hold a few records).
constexpr std::size_t kPartsPiece = 16u << 20;
constexpr std::size_t kPiece = 1u << 20;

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

// How many parts the `bytes` after the header are read in. Points are
// read one after the other: each is packed as it is read, so the memory
// brought in is about what the points keep, and threads would each bring
// in fresh memory of their own (blocks, stacks, allocator arenas), whose
// page faults cost more than the parsing they share.
int PartsFor(std::size_t bytes, bool points) {
  if (int parts = partsForTest.load(); parts > 0) return parts;
  if (points) return 1;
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
// the points to the last second of that day, or to the largest time the
// field holds when that second lies past it.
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
  header.expiry = ClampTime(static_cast<std::int64_t>(day) + 86399);
  return true;
}

// A coordinate pair of a record: both non-zero and inside the service area.
bool ParsePosition(std::string_view lonText, std::string_view latText, int unit, std::int32_t* lon,
                   std::int32_t* lat) {
  return ParseCoordinate(lonText, unit, lon) && *lon != 0 && ParseCoordinate(latText, unit, lat) && *lat != 0 &&
         IsInServiceArea(*lon, *lat);
}

}  // namespace

// A window on the file: the bytes from where the scan stands up to as far
// as the file has been read.
class CsvReader::Window {
 public:
  explicit Window(ImportSource& source) : source_(source) {}
  std::string_view Text() const { return std::string_view(buf_.Data() + start_, size_ - start_); }
  // The text runs to the end of the file.
  bool AtEnd() const { return end_; }
  // A double quote may lie in the file after the text.
  bool QuoteBeyond() const { return quoteBeyond_; }
  // Where the text begins in the file.
  std::uint64_t Base() const { return base_; }
  void SetPiece(std::size_t piece) { piece_ = piece; }

  // The first n bytes of the text have been read.
  void Drop(std::size_t n) {
    start_ += n;
    base_ += n;
  }
  // Takes in the next piece of the file. False when it cannot be read.
  bool Fill() {
    if (end_) return true;
    if (start_ > 0) {
      std::memmove(buf_.Data(), buf_.Data() + start_, size_ - start_);
      size_ -= start_;
      start_ = 0;
    }
    // Room for what the source will hand over: the piece, or what is left
    // of the file when that is less, so a small file costs its size.
    const std::size_t want = source_.ReadSize(piece_);
    const std::size_t old = size_;
    if (!buf_.Reserve(static_cast<long long>(old + want) + 1)) throw std::bad_alloc();
    const std::size_t got = source_.Read(buf_.Data() + old, want);
    size_ = old + got;
    if (source_.Failed()) return false;
    if (got == 0) end_ = true;
    return true;
  }
  // Drops the text up to the next CR or LF, reading on as far as needed.
  bool SkipLine() {
    for (;;) {
      const std::string_view text = Text();
      const std::size_t at = text.find_first_of("\r\n");
      if (at != std::string_view::npos) {
        Drop(at);
        return true;
      }
      Drop(text.size());
      if (end_) return true;
      if (!Fill()) return false;
    }
  }
  // Finds out whether a double quote lies in the file after the text: reads
  // on to the first one (or the end) without keeping what it reads, then
  // comes back. False when the file cannot be read.
  bool LookForQuote() {
    if (end_ || !quoteBeyond_) return true;
    const std::uint64_t back = source_.Offset();
    std::string piece(64u << 10, '\0');
    bool found = false;
    for (std::size_t n; !found && (n = source_.Read(piece.data(), piece.size())) > 0;)
      found = std::string_view(piece.data(), n).find('"') != std::string_view::npos;
    if (source_.Failed() || !source_.Seek(back)) return false;
    quoteBeyond_ = found;
    return true;
  }

 private:
  ImportSource& source_;
  // Mapped memory that takes large pieces in huge pages, not in thousands
  // of page faults: [0, size_) holds bytes of the file.
  RecordArray<char> buf_;
  std::size_t size_ = 0;
  std::size_t start_ = 0;
  std::uint64_t base_ = 0;
  std::size_t piece_ = kPiece;
  bool end_ = false;
  bool quoteBeyond_ = true;
};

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
// The engine's array of a kind of record: points are held packed.
template <typename Record>
using ArrayOf = std::conditional_t<std::is_same_v<Record, tagSREGPOINTDATA>, PackedPoints, RecordArray<Record>>;

template <typename Record>
struct CsvReader::Part {
  enum class End { kLimit, kAgain, kFull };

  std::size_t begin = 0;
  std::size_t limit = 0;  // records that begin here or later belong to the parts after
  typename ArrayOf<Record>::Run run;
  int seen = 0;      // clean records met
  int skipLine = 0;  // the first record skipped, 0 when none
  End end = End::kLimit;
  // kLimit: the first record at or past the limit (or the content's end);
  // kFull: the record that found no room; kAgain: a record to be read
  // again one by one (an unclean or too long one).
  std::size_t endOffset = 0;
  int endLine = 0;
  std::exception_ptr error;  // what the scan threw; the part stops there
};

namespace {

template <typename Record>
ArrayOf<Record>& Array(CParsoraEngine& engine) {
  if constexpr (std::is_same_v<Record, tagSREGROUTEDATA>)
    return engine.Routes();
  else
    return engine.Points();
}

template <typename Record>
constexpr bool kIsRoute = std::is_same_v<Record, tagSREGROUTEDATA>;

}  // namespace

void CsvReader::SetPartsForTest(int parts) { partsForTest.store(parts); }

void CsvReader::SetRecordLimitForTest(std::size_t bytes) { recordLimitForTest.store(bytes); }

bool CsvReader::IsValidPoint(const std::vector<std::string_view>& f) const {
  std::int32_t lon = 0, lat = 0;
  return ParsePosition(Column(f, 0), Column(f, 1), engine_.Header().notation, &lon, &lat);
}

template <typename Record>
CsvReader::Stretch CsvReader::ReadOneByOne(CsvScanner& scanner, long result) {
  CsvRecord record;
  std::string comment;
  for (unsigned n = 1; scanner.Next(record); ++n) {
    if (n % 1024 == 0) engine_.NoteProgress(base_ + scanner.Offset(), fileSize_);
    if (scanner.Offset() - record.offset > RecordLimit()) {
      // Too long, whether or not the window held all of it: skipped to
      // the end of its first line, as one that runs past the window is.
      if constexpr (kIsRoute<Record>)
        engine_.CountRouteSeen();
      else
        engine_.CountPointSeen();
      if (result == kOk) result = Note(kErrData, LongRecordMessage(), record.line);
      const std::size_t eol = scanner.Content().find_first_of("\r\n", record.offset);
      scanner.Resume(eol == std::string_view::npos ? scanner.Content().size() : eol, record.line);
      continue;
    }
    if (!record.clean) return {true, Note(kErrData, kUnclean, record.line)};
    if constexpr (!kIsRoute<Record>) {
      if (engine_.Initialised() && !engine_.KeepsPoint()) {
        // Past the keep limit: counted and checked, never built.
        engine_.CountPointSeen();
        if (IsValidPoint(record.fields))
          engine_.CountPointDropped();
        else if (result == kOk)
          result = Note(kErrData, "point skipped", record.line);
        continue;
      }
    }
    Record* slot = nullptr;
    if constexpr (kIsRoute<Record>)
      slot = engine_.NextRouteSlot();
    else
      slot = engine_.NextPointSlot();
    // No slot: not initialised, or no memory.
    const int ok = slot != nullptr && Fill(record.fields, *slot, comment) && Array<Record>(engine_).Commit();
    if constexpr (kIsRoute<Record>)
      engine_.CountRouteSeen();
    else
      engine_.CountPointSeen();
    if (!ok && result == kOk) result = Note(kErrData, kIsRoute<Record> ? "route skipped" : "point skipped", record.line);
  }
  return {!scanner.NeedsMore(), result, scanner.Offset(), scanner.Line()};
}

template <typename Record>
void CsvReader::FillPart(const Window& window, Part<Record>& part) const {
  using End = typename Part<Record>::End;
  try {
    CsvScanner scanner(window.Text(), part.begin, 1, !window.AtEnd(), window.QuoteBeyond());
    CsvRecord record;
    std::string comment;
    while (scanner.Next(record)) {
      if (record.offset >= part.limit) {
        part.endOffset = record.offset;
        part.endLine = record.line;
        return;
      }
      if (scanner.Offset() - record.offset > RecordLimit() || !record.clean) {
        // Read again one by one from here, where it is counted and skipped.
        part.end = End::kAgain;
        part.endOffset = record.offset;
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
    // The end of the window (or of a record that runs past it).
    part.endOffset = scanner.Offset();
    part.endLine = scanner.Line();
  } catch (...) {
    part.error = std::current_exception();
  }
}

template <typename Record>
CsvReader::Stretch CsvReader::ReadRecords(const Window& window, int line, long result) {
  ArrayOf<Record>& array = Array<Record>(engine_);
  const std::string_view content = window.Text();
  CsvScanner scanner(content, 0, line, !window.AtEnd(), window.QuoteBeyond());
  const int parts = engine_.Initialised() ? PartsFor(content.size(), !kIsRoute<Record>) : 1;
  const long long most = engine_.Initialised() ? RecordsAtMost(content) : 0;
  // More points than are kept: the parts would each need room for all of
  // their own, so the records are read one after the other.
  bool limited = false;
  if constexpr (!kIsRoute<Record>) limited = engine_.PointKeepLimit() > 0;
  if (parts <= 1 || limited) {
    // Room for every record kept up front: the array never moves while it fills.
    if (engine_.Initialised()) {
      long long room = array.Count() + most;
      if (limited) room = std::min<long long>(room, engine_.PointKeepLimit());
      array.Reserve(room);
    }
    return ReadOneByOne<Record>(scanner, result);
  }

  // Each part gets room for one record a line that begins in it: the
  // records beginning in [begin, limit) follow the line bytes in
  // [begin - 1, limit - 1) (a bare CR among LFs makes more lines, and that
  // part then runs out of room).
  const std::vector<std::size_t> cuts = Cuts(content, 0, parts);
  const std::size_t n = cuts.size();
  if (n == 1) {
    array.Reserve(array.Count() + most);
    return ReadOneByOne<Record>(scanner, result);
  }
  const char lineByte = LineByte(content);
  std::vector<Part<Record>> part(n);
  std::vector<long long> room(n);
  // The window's last byte, with the parts' own: every line byte of the
  // window, as RecordsAtMost counts them.
  long long lines = content.back() == lineByte ? 1 : 0;
  for (std::size_t k = 0; k < n; ++k) {
    part[k].begin = cuts[k];
    part[k].limit = k + 1 < n ? cuts[k + 1] : content.size();
    room[k] = CountByte(content, k == 0 ? 0 : cuts[k] - 1, part[k].limit - 1, lineByte);
    lines += room[k];
  }
  array.Reserve(array.Count() + lines + 1);
  long long at = array.Count();
  for (std::size_t k = 0; k < n; ++k) {
    if (at + room[k] > array.Capacity()) return ReadOneByOne<Record>(scanner, result);  // no room: one by one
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
      for (; started < n; ++started)
        threads.emplace_back([this, &window, &part, started] { FillPart(window, part[started]); });
    } catch (const std::system_error&) {
    }
    FillPart(window, part[0]);
    for (std::size_t k = started; k < n; ++k) FillPart(window, part[k]);
  }  // every thread joined
  for (const Part<Record>& p : part) array.Written(p.run);  // parts read again leave bytes behind

  // The parts in file order, as one read would have met their records.
  using End = typename Part<Record>::End;
  std::size_t offset = 0;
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
    offset = p.endOffset;
    line = base + p.endLine;
    if (p.end == End::kFull || p.end == End::kAgain) break;
  }
  CsvScanner rest(content, offset, line, !window.AtEnd(), window.QuoteBeyond());
  return ReadOneByOne<Record>(rest, result);
}

template <typename Record>
bool CsvReader::SkipLongRecord(Window& window, int line, long* result) {
  if constexpr (kIsRoute<Record>)
    engine_.CountRouteSeen();
  else
    engine_.CountPointSeen();
  if (*result == kOk) *result = Note(kErrData, LongRecordMessage(), line);
  return window.SkipLine();
}

template <typename Record>
long CsvReader::ReadAll(Window& window, int line) {
  // Large pieces where the windows are read in parts.
  bool limited = false;
  if constexpr (!kIsRoute<Record>) limited = engine_.PointKeepLimit() > 0;
  const bool inParts = engine_.Initialised() && !limited && PartsFor(kPartsPiece, !kIsRoute<Record>) > 1;
  window.SetPiece(inParts ? kPartsPiece : kPiece);
  long result = kOk;
  for (;;) {
    base_ = window.Base();
    const Stretch s = ReadRecords<Record>(window, line, result);
    result = s.result;
    if (s.stop) return result;
    window.Drop(s.offset);
    line = s.line;
    // The record under way is already longer than a record may be: unless
    // it waits for a quote that the rest of the file does not hold (then it
    // is read again knowing that), it is skipped.
    if (window.Text().size() > RecordLimit()) {
      const bool waited = window.QuoteBeyond();
      if (!window.LookForQuote()) return Note(kErrRead, "the file cannot be read");
      if (waited && !window.QuoteBeyond()) continue;
      if (!SkipLongRecord<Record>(window, line, &result)) return Note(kErrRead, "the file cannot be read");
      continue;
    }
    if (!window.Fill()) return Note(kErrRead, "the file cannot be read");
  }
}

long CsvReader::Read(std::string_view path, ImportSource& source) {
  fileSize_ = source.Size();
  CopyIconsBeside(path, engine_.Attachments(), &attachFlag_, &attachFolder_);
  Window window(source);
  CsvRecord record;
  int line = 1;
  for (;;) {
    CsvScanner scanner(window.Text(), 0, line, !window.AtEnd(), window.QuoteBeyond());
    if (scanner.Next(record)) {
      if (scanner.Offset() - record.offset > RecordLimit() || !record.clean ||
          !ParseCsvHeader(record.fields, engine_.Header())) {
        engine_.Clear();
        return Note(kErrForm, "header line not accepted", record.line);
      }
      window.Drop(scanner.Offset());
      line = scanner.Line();
      break;
    }
    if (!scanner.NeedsMore()) return Note(kErrData, "no header line");
    window.Drop(scanner.Offset());
    line = scanner.Line();
    if (window.Text().size() > RecordLimit()) {
      const bool waited = window.QuoteBeyond();
      if (!window.LookForQuote()) return Note(kErrRead, "the file cannot be read");
      if (waited && !window.QuoteBeyond()) continue;
      engine_.Clear();
      return Note(kErrForm, "header line not accepted", line);
    }
    if (!window.Fill()) return Note(kErrRead, "the file cannot be read");
  }
  if (engine_.Header().kind == 1) return ReadAll<tagSREGROUTEDATA>(window, line);
  return ReadAll<tagSREGPOINTDATA>(window, line);
}

}  // namespace parsora
