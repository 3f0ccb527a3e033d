// The phone-directory and station searches of the search client.
#include "app/common/registered_messages.h"
#include "app/service/search_facility.h"
#include "platform/net/session.h"
#include "app/service/search_facility_paging.h"

namespace {

constexpr int kTPFreeService = 98;
constexpr int kTPTelService = 100;
constexpr int kFreeStationService = 41;
constexpr int kNearStationService = 42;
constexpr int kTPDone = 3210000, kTPMore = 3210001;
constexpr int kTPFreeGenreLimit = 1000;  // from this total on, the first page stands alone
// Fields the client keeps of the arguments (terminator included).
constexpr std::size_t kTPPrefField = 3, kTPWordField = 103, kStationWordField = 101, kPhoneField = 16,
                      kKindField = 6;

// Shared by the genre list and the genre search, which differ only in the first page's count and
// in the total that rules out a second page. That bound is exclusive: with 1000, a total of 999
// still gets a second page and 1000 does not.
PagedSpec TPSpec(int firstCnt, int secondBelowTotal) {
  PagedSpec spec;
  spec.service = kTPFreeService;
  spec.end = LineEnd::CrLf;
  spec.done = kTPDone;
  spec.more = kTPMore;
  spec.kind = kResultTP;
  spec.firstCnt = firstCnt;
  spec.emptyFails = true;
  spec.secondBelowTotal = secondBelowTotal;
  return spec;
}

}  // namespace

// Builds the form for every request to kTPFreeService. Callers that do not narrow by business kind
// pass "all" for the three kind codes.
std::string CSearchFacility::TPForm(const Job& job, int pos, int cnt, const std::string& pref,
                                    const std::string& large, const std::string& middle, const std::string& small,
                                    const std::string& word) const {
  // A count of zero goes out as "00", not "0". It comes from LoadTPGenreList, whose first page has
  // a count of 0.
  return FormHead(job, pos, cnt == 0 ? std::string("00") : std::to_string(cnt)) + "&tod=" + UrlEncode(pref) +
         "&ljnrd=" + UrlEncode(large) + "&mjnrd=" + UrlEncode(middle) + "&sjnrd=" + UrlEncode(small) +
         "&frewd=" + UrlEncode(word) + "&Ptwye=" + job.key;
}

// Loads the whole genre list before returning, and does not call StopSearch. The result is true
// only if the last page fetched ended with kTPDone; with any other code the records received are
// still committed but the caller gets false.
bool CSearchFacility::LoadTPGenreList() {
  WaitCursor cursor;
  // Readers on other threads find an empty list while the request runs, not the previous result.
  results_.Clear();
  Job job = NewJob();  // token 0: a synchronous call with a session of its own
  job.session = std::make_shared<plat::net::Session>(plat::net::SessionOptions{.userAgent = kServiceAgent});
  SearchResult result;
  // The lambda fills result by reference and the next statement uses it, so RunSynchronous must
  // not return before the lambda has finished.
  RunSynchronous(job, [&] {
    // The highest int as limit lets practically any total have its second page. A total of 450
    // with kTPMore leads to a request for 250 records from position 201.
    result = TwoPages<tagSTPDATA>(job, TPSpec(0, 0x7FFFFFFF), [&](int pos, int cnt) {
      return TPForm(job, pos, cnt, "00", "all", "all", "all", "");
    });
  });
  // TwoPages leaves the request id at 0, so it is set here before the result is committed.
  result.request = job.id;
  const int code = result.code;
  results_.Commit(std::move(result));
  EndLine(job, code);
  return code == kTPDone;
}

// As in SearchFreePoiGenre, an empty word stops the current search and starts none.
int CSearchFacility::SearchTPFreeGenre(std::string_view prefCode, std::string_view word) {
  StopSearch();
  if (word.empty()) return 0;
  return Begin(NewJob(), "SearchTPFreeGenre", -1,
               [this, pref = CutText(prefCode, kTPPrefField), word = CutText(word, kTPWordField)](const Job& job) {
                 // With kTPMore and a total of 700, the second page asks for 500 records from
                 // position 201. From a total of 1000 on, the result holds the first page's
                 // records while total still gives the full number.
                 SearchResult result = TwoPages<tagSTPDATA>(job, TPSpec(200, kTPFreeGenreLimit), [&](int pos, int cnt) {
                   return TPForm(job, pos, cnt, pref, "all", "all", "all", word);
                 });
                 DeliverAndEnd(job, std::move(result), VornNetForPC_GetFreeWordDodeZezeGenre, 0, 0);
               });
}

// Fetches a single page of 50 listings from pos, narrowed by the three kind codes. Each code is
// cut to five bytes.
int CSearchFacility::SearchTPFree(int pos, std::string_view prefCode, std::string_view large,
                                  std::string_view middle, std::string_view small, std::string_view word) {
  StopSearch();
  return Begin(NewJob(), "SearchTPFree", -1,
               [this, pos, pref = CutText(prefCode, kTPPrefField), large = CutText(large, kKindField),
                middle = CutText(middle, kKindField), small = CutText(small, kKindField),
                word = CutText(word, kTPWordField)](const Job& job) {
                 const SearchPage page = Exchange(job, kTPFreeService, TPForm(job, pos, 50, pref, large, middle, small, word),
                                                  LineEnd::CrLf, {kTPDone, kTPMore}, SearchQuery::None, true);
                 DeliverAndEnd(job, PageResult<tagSTPDATA>(page, kResultTP), VornNetForPC_GetDodeZeze, 0, 0);
               });
}

int CSearchFacility::SearchTPTel(int pos, std::string_view number, int) {
  StopSearch();
  // The digits alone: hyphens and the blanks (half- or full-width) that
  // the number page accepts go no further.
  std::string digits;
  // Testing single bytes works on CP932 text, because the second byte of a double-byte character
  // is never in the range of '0' to '9'. "012-345" becomes "012345".
  for (const char c : number)
    if (c >= '0' && c <= '9') digits += c;
  // The cut comes after the filtering, so the limit of 15 characters counts digits only and
  // separators use up none of it.
  return Begin(NewJob(), "SearchTPTel", -1, [this, pos, tel = CutText(digits, kPhoneField)](const Job& job) {
    const SearchPage page = Exchange(job, kTPTelService, FormHead(job, pos, "50") + "&tno=" + UrlEncode(tel),
                                     LineEnd::CrLf, {3320000, 3320001, 3321000}, SearchQuery::None, true);
    DeliverAndEnd(job, PageResult<tagSTPTELDATA>(page, kResultTPTel), VornNetForPC_GetTPTel, 0, 0);
  });
}

int CSearchFacility::SearchFreeStation(int pos, std::string_view prefCode, std::string_view word) {
  StopSearch();
  return Begin(NewJob(), "SearchFreeStation", 0,
               [this, pos, pref = CutText(prefCode, kTPPrefField), word = CutText(word, kStationWordField)](const Job& job) {
                 const std::string form = FormHead(job, pos, "50") + "&tod=" + UrlEncode(pref) +
                                          "&frewd=" + UrlEncode(word) + "&Ptwye=" + job.key;
                 const SearchPage page = Exchange(job, kFreeStationService, form, LineEnd::Lf, {2410000, 2410001});
                 DeliverAndEnd(job, PageResult<tagSSTATIONDATA>(page, kResultStation), VornNetForPC_GetFreeStation, 0,
                               0);
               });
}

// A radius other than 0 selects the search by distance and count is then unused; radius 0 asks for
// count stations in a single request.
int CSearchFacility::SearchNearStation(long lon, long lat, long radius, long count) {
  StopSearch();  // stations have no queue
  const char* name = radius != 0 ? "SearchNearStationDist" : "SearchNearStationCount";
  // NearParams is filled by position, so the order longitude, latitude, radius, count must match
  // its declaration.
  return Begin(NewJob(), name, -1, [this, p = NearParams{lon, lat, radius, count}](const Job& job) {
    NearSpec spec;
    spec.service = kNearStationService;
    spec.done = 2420000;
    spec.more = 2420001;
    spec.kindDist = kResultNearStationDist;
    spec.kindCount = kResultNearStationCount;
    // By distance, a total of 3200 takes three requests: 1500 records from 1, 1500 from 1501 and
    // 200 from 3001. Records beyond the radius are dropped, so count can end up below total.
    SearchResult result = NearPages<tagSNEARSTATIONDATA>(job, spec, "", p);
    // Read before result is moved into DeliverAndEnd. The message carries the server's total for a
    // search by distance, and the number of records kept for a search by count.
    const LPARAM lParam = p.radius != 0 ? result.total : result.count;
    DeliverAndEnd(job, std::move(result), VornNetForPC_GetNearStation, 0, lParam);
  });
}
