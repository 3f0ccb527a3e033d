// The text index "import.idx" of the point store, parsed into blocks.
//
// The file is CP932 text with CR LF line ends:
//   TotalNum=<stored points>
//   File=<name, ',' written as '*' and '*' as '/'>,<points>,<file time>,<keep mode>,<expiry>
//   <line width>:<r>/<g>/<b>          (kind-2 files only: the style line)
//   <32-digit point id>,<6-digit mesh code>   (one per point, 39 characters)
// A line is recognised by its form. An index that does not read whole is
// kept aside before the store writes it again (the engine's repair). Not
// thread-safe: the engine's lock guards it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stowen {

using PointId = std::array<char, 32>;

struct IndexPoint {
  PointId id;
  std::int32_t mesh;  // -1 when the line's mesh code is not six digits
};

struct IndexFile {
  std::string name;  // as written in the index (',' stored as '*')
  std::int32_t count = 0;
  std::int32_t time = 0;
  std::int32_t keepMode = 0;
  std::int32_t expiry = 0;
  std::string style;  // the style line without CR LF; empty when none
  std::vector<IndexPoint> points;
  // The file line was cut (it lacks fields, or ends a text without its line
  // end): its time, mode and expiry are not known.
  bool cut = false;
};

struct StoreIndex {
  std::int32_t total = 0;
  std::vector<IndexFile> files;  // in the order the files were registered
};

// Parses a whole index text. Point lines before the first file line have no
// file and are dropped. RenderIndex never writes a point whose mesh is not
// a six-digit code (IsStoreMesh), as its line would not read back; its
// block's count and TotalNum then count only the lines written.
// *whole (when given) tells whether the text is one the writer makes:
// false for a text cut or without its CR LF line ends, a line of no known
// form or with other fields, a style line not straight after its file
// line, a block without point lines, and counts that disagree with the
// lines (an empty text is not whole either: it has no TotalNum line).
StoreIndex ParseIndex(std::string_view text, bool* whole = nullptr);
std::string RenderIndex(const StoreIndex& index);

// A file name as the index writes it (',' as '*', '*' as '/'), and back.
// Indexes written before '*' had a form of their own read as they did.
std::string EncodeFileName(std::string_view name);
std::string DecodeFileName(std::string_view name);

// The source times of the stored files, kept beside the index in
// "import.tim": the records carry the time of their import, not the time of
// their source file, so an index rebuilt from the data files takes each
// file's time, and a kind-2 file's style line, from here. One line per
// file, CR LF ended: its name as the index writes it, the earliest date of
// its records when it was registered (the time of that import), its source
// time and, for a file with a style line, that line: "%s,%d,%d" or
// "%s,%d,%d,%s". A line counts only for a rebuilt block of that name whose
// earliest record date is that import time, so a line left from an earlier
// import of the file is never taken for a later one.
struct FileTime {
  std::string name;
  std::int32_t imported = 0;
  std::int32_t source = 0;
  std::string style;  // empty: the file has none
};
// `whole`, when given, tells whether every line read: a line cut or not of
// that form is left out.
std::vector<FileTime> ParseFileTimes(std::string_view text, bool* whole = nullptr);
std::string RenderFileTimes(const std::vector<FileTime>& times);

// The block whose name equals `encoded` exactly; -1 when none.
int FindFileExact(const StoreIndex& index, std::string_view encoded);
// The block a caller's file name stands for, the one rule of every look-up
// by name: the block of exactly that name; without one, the only block whose
// name equals it ignoring ASCII case (a name spelt in other case, as indexes
// written on case-blind systems hold them). -1 when none, and when the name
// matches two blocks ignoring case and neither exactly: two files are never
// taken for one. Registering keys a file by its exact name (FindFileExact).
int FindFile(const StoreIndex& index, std::string_view encoded);

struct PointRef {
  int file = -1;
  int point = -1;
  explicit operator bool() const { return file >= 0; }
};
// The first point line with exactly this id.
PointRef FindPoint(const StoreIndex& index, std::string_view id);

// The style line of a kind-2 file and its reading back: line width flag
// (0 and 1 kept, any other number -1) and colour 0x00BBGGRR.
std::string MakeStyleLine(std::int32_t lineWidth, std::int32_t color);
void ParseStyleLine(std::string_view style, std::int32_t& lineWidth, std::int32_t& color);

// Drops the emptied file blocks and sets each block's count to its lines.
void RecountIndex(StoreIndex& index);

// A mesh code that a point line can carry: six digits, never negative.
constexpr bool IsStoreMesh(std::int32_t mesh) { return mesh >= 0 && mesh <= 999999; }
// Six-digit mesh code as the point lines write it.
std::string MeshText(std::int32_t mesh);

}  // namespace stowen
