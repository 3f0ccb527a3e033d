// Reading the search service's answers: the head of code, count and total,
// the record lines, and the records of each request built from a line's
// fields. Pure functions of their input; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/answer_framing.h"
#include "app/service/search_records.h"

using AnswerFields = std::vector<std::string>;

// One page of an answer.
struct SearchPage {
  int code = kSearchCommFailure;  // a missing code reads 2000000
  int count = 0;                  // records announced by this page
  int total = 0;                  // hits in all
  std::vector<AnswerFields> lines;
};

enum class LineEnd { Lf, CrLf };

// The most record lines one page keeps (far more than any page the client
// asks for), and the most fields kept of a line (more than any record has;
// the fields beyond a record's are ignored anyway).
inline constexpr std::size_t kMaxPageLines = 65536;
inline constexpr std::size_t kMaxLineFields = 32;

// Reads the head with a tokenizer over TAB and LF; when recordCodes holds
// the code, then the next count lines (ended by LF, or by CR or LF for
// CrLf; empty lines skipped, at most kMaxPageLines), each split at every
// TAB so that empty fields keep their places (at most kMaxLineFields). An
// answer that runs out before those lines, or whose last line has no end,
// was cut short: the page of a failed exchange (code 2000000, no lines).
SearchPage ReadSearchPage(std::string_view answer, LineEnd end, std::initializer_list<int> recordCodes);

// The records from a line's fields (field n of the answer is fields[n-1]).
// A missing field is empty (numbers 0); texts are cut to their fields;
// numbers are read as decimal numbers (0 when not a number).
void FillRecord(const AnswerFields& f, tagSADDRESSDATA& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS1& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS2& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS3& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS4& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS5& r);
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS6& r);
void FillRecord(const AnswerFields& f, tagSADDRESSSTR& r);
void FillRecord(const AnswerFields& f, tagSPOIGENRE& r);
void FillRecord(const AnswerFields& f, tagSICONGENRE& r);  // icon id 0
void FillRecord(const AnswerFields& f, tagSPOIDATA& r);
void FillRecord(const AnswerFields& f, tagSNEARPOIDATA& r);
void FillRecord(const AnswerFields& f, tagSZIPDATA& r);
void FillRecord(const AnswerFields& f, tagSTPDATA& r);
void FillRecord(const AnswerFields& f, tagSTPNEARDATA& r);
void FillRecord(const AnswerFields& f, tagSTPTELDATA& r);
void FillRecord(const AnswerFields& f, tagSSTATIONDATA& r);
void FillRecord(const AnswerFields& f, tagSNEARSTATIONDATA& r);

// Fills records of type R from every line of a page, in answer order.
template <class R>
void AppendRecords(const SearchPage& page, std::vector<R>& out) {
  for (const AnswerFields& line : page.lines) {
    R record;
    FillRecord(line, record);
    out.push_back(record);
  }
}

// Where a request puts its form besides the body: nowhere, as the whole
// query of the URL, or an empty query ("...cgi?").
enum class SearchQuery { None, Form, Empty };

// A request of one page and, when the first page's code is the more code
// and firstTotal - 200 is above 0, a second page (201, total - 200) - only
// while the total is below secondBelowTotal.
struct PagedSpec {
  int service = 0;
  LineEnd end = LineEnd::Lf;
  int done = 0, more = 0, kind = 0;
  int firstCnt = 200;
  bool emptyFails = false;  // an empty answer is a communication failure
  int secondBelowTotal = 0x7FFFFFFF;
};

// A nearby search: by distance in pages of 1500 (kindDist), by count in
// one page (kindCount).
struct NearSpec {
  int service = 0;
  LineEnd end = LineEnd::Lf;
  int done = 0, more = 0, kindDist = 0, kindCount = 0;
  SearchQuery query = SearchQuery::None;
  bool emptyFails = false;
};

// The file name an icon image is stored under, from its URL in the icon
// answer: the text after the last "/" when that is a plain name that can
// neither leave the icon folder nor replace the list file; empty (refused)
// otherwise.
std::string IconFileName(std::string_view url);
// True when a downloaded icon image can be a BMP file: "BM" and at least
// the file and information headers (54 bytes).
bool LooksLikeBitmap(std::string_view bytes);

// The number of a drill-down child of levels 1 to 3: a text of digits only
// (or an empty one, 0) read as a decimal number; any other text gives -1.
int ChildNumber(std::string_view text);
