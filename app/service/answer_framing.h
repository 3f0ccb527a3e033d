// The three answer framings of the online services and the tokenizers they
// are read with:
// - v4 answers (favourites, folders, groups, objects, positions,
//   announcements, news): the CGI name, BEL, the eight-digit result code,
//   BEL, the total, BEL, the count, ESC, then the records, each ended by
//   ESC, their fields separated by BEL;
// - search answers: code, count and total separated by TAB or LF, then one
//   record per line with TAB-separated fields;
// - binary answers (authentication, environment): little-endian 32-bit
//   integers and counted byte blocks, read without ever passing the end of
//   the bytes received.
// Everything here is a pure function of its input; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/win_types.h"

inline constexpr char kBel = '\x07';
inline constexpr char kEsc = '\x1b';

// Result codes of the v4 answers: success, and the client's own
// communication failure.
inline constexpr char kV4Success[] = "03000000";
inline constexpr char kV4CommFailure[] = "00000001";
// The search clients' communication failure.
inline constexpr int kSearchCommFailure = 2000000;

// Fields of a text in order: two delimiters in a row give an empty field,
// so fields keep their places. Given a text, reading starts at its
// beginning; given none, it goes on where the last call stopped. The end of
// the text ends the last field, after which no field is returned.
class FieldTokenizer {
 public:
  std::optional<std::string_view> Next(std::optional<std::string_view> text, std::string_view delimiters);

 private:
  std::optional<std::string_view> rest_;
};

// Tokens of a text where runs of delimiters collapse and leading ones are
// skipped; each call may name other delimiters. One delimiter after a
// token is used up with it.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> Next(std::string_view delimiters);

 private:
  std::string_view rest_;
};

// The decimal value of a text as a C library reads it: leading blanks, a
// sign, then digits up to the first other byte (0 without digits).
int DecimalValue(std::string_view text);

// Whether the first token of a text answer can be the service's result
// code: digits only (a CR before the line's LF aside). A page of another
// server answering in its place (a proxy's error page, a maintenance
// notice) has none, and is a failed exchange, never a code 0.
bool IsResultCodeToken(std::string_view token);

// The service's code line at the start of a text answer: a whole line of
// digits only, ended by LF (a CR before the LF allowed). Anything else is
// not the service's code: another server's page, or an answer cut inside
// or right after its code.
struct CodeLine {
  int code = 0;
  std::string_view rest;  // the answer behind the line's LF
};
std::optional<CodeLine> ReadCodeLine(std::string_view answer);

// The head of a search answer: code, count and total as tokens over TAB
// and LF (runs collapse). The code must be a whole token of digits (a
// delimiter behind it); count and total are there only when they are
// whole tokens of digits as well, rest is the answer behind the delimiter
// that ended the last token read. nullopt: not the service's head.
struct CountedHead {
  int code = 0;
  std::optional<int> count, total;
  std::string_view rest;
};
std::optional<CountedHead> ReadCountedHead(std::string_view answer);

// The head of a v4 answer: CGI name, code and total up to BEL, count up to
// ESC (runs of delimiters collapse). The service's head has an eight-digit
// code ended by BEL; with the success code its total and count are digits
// too and the count is ended by its ESC. nullopt for anything else (a page
// of another server, a head cut short). A head with another code may end
// after its code (total and count 0).
struct V4Head {
  std::string_view cgi;
  std::string code;
  int total = 0;
  int count = 0;
  std::string_view rest;  // the answer behind the ESC that ends the count
};
std::optional<V4Head> ReadV4Head(std::string_view answer);

// The next count records of a v4 answer, each a token ended by its ESC
// (runs collapse). nullopt when fewer arrive, when the last one has no
// ESC (an answer cut short), or when count is negative or above
// kMaxV4Records. after, when given, is set behind the last ESC read.
std::optional<std::vector<std::string_view>> ReadV4Records(std::string_view rest, int count,
                                                           std::string_view* after = nullptr);

// The result code at the start of a binary answer of recordSize bytes,
// when it is the service's: the whole record arrived, and the code is one
// of the service's numbers, whose high byte is 0 (or 0xFF when negative).
// A text in its place (another server's page) has a character there, and
// an answer shorter than its record was cut: nullopt for both.
std::optional<std::int32_t> ReadBinaryCode(std::string_view bytes, std::size_t recordSize);

// The status word at the start of a binary answer of recordSize bytes
// whose codes carry their service in the high byte (the route's 0x03...,
// the traffic's 0x04...), when it is the service's: the whole record
// arrived, and the high byte is one no text has there (a control byte
// other than TAB, LF and CR, or 0xFF when negative). Another server's page
// has a character there, and an answer shorter than its record was cut:
// nullopt for both.
std::optional<std::int32_t> ReadBinaryStatus(std::string_view bytes, std::size_t recordSize);

struct V4Answer {
  std::string code = kV4CommFailure;  // a missing code is a failure
  int total = 0;
  int count = 0;
  std::vector<std::vector<std::string>> records;  // read only on success
};

// Bounds of what one v4 answer makes, far above any list the services send
// (their lists are paged and limited to hundreds): a record count, and the
// fields of one record (no record has more than 27). An answer may be up to
// kMaxAnswerBytes, and without them a few MB of short records or of BELs
// would make millions of records or strings.
inline constexpr int kMaxV4Records = 65536;
inline constexpr std::size_t kMaxV4RecordFields = 64;

// Reads a v4 answer. A head that is not the service's (ReadV4Head) reads
// "00000001". The records are read only when the code is "03000000" and
// the CGI name is expectedCgi; another CGI name turns the code into
// "00000001", and so do records fewer than the count or a last record cut
// short (ReadV4Records). A record keeps at most kMaxV4RecordFields fields.
V4Answer ReadV4Answer(std::string_view answer, std::string_view expectedCgi);

struct SearchAnswer {
  int code = kSearchCommFailure;  // a missing code reads 2000000
  int count = 0;
  int total = 0;
  std::vector<std::vector<std::string>> records;  // every further line, empty fields kept
};

SearchAnswer ReadSearchAnswer(std::string_view answer);

// lParam of the free-word address search: count and total, 16 bits each.
LPARAM CountTotalLParam(int count, int total);

// Reads little-endian values from a byte block; a read that would pass the
// end fails and leaves the position where it was.
class LeReader {
 public:
  explicit LeReader(std::string_view bytes) : bytes_(bytes) {}
  bool ReadInt32(std::int32_t& value);
  bool ReadUInt16(std::uint16_t& value);
  bool ReadBytes(std::size_t count, std::string_view& out);
  bool Skip(std::size_t count);
  std::size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// A fixed text field of a binary answer: its bytes up to the first NUL.
std::string FixedFieldText(std::string_view field);
