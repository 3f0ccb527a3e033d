// The facility searches of the search client: genres by free word,
// facilities by free word and genre, and postal codes.
#include "app/common/registered_messages.h"
#include "app/service/search_facility.h"
#include "app/service/search_facility_paging.h"

namespace {

constexpr int kPoiGenreService = 34;
constexpr int kFreePoiService = 94;
constexpr int kZipService = 39;
// Fields the client keeps of the arguments (terminator included).
constexpr std::size_t kPrefField = 3, kWordField = 101, kGenreField = 6, kZipField = 8;

}  // namespace

// StopSearch runs before the word is tested, so an empty word still stops the search in progress
// and then returns 0 without beginning a job.
int CSearchFacility::SearchFreePoiGenre(std::string_view prefCode, std::string_view word) {
  StopSearch();
  if (word.empty()) return 0;
  // The lambda holds cut copies of both arguments. It must not capture the string_views
  // themselves, since the caller's text need not outlive this call.
  return Begin(NewJob(), "SearchFreePoiGenre", -1,
               [this, pref = CutText(prefCode, kPrefField), word = CutText(word, kWordField)](const Job& job) {
                 PagedSpec spec;
                 spec.service = kPoiGenreService;
                 spec.end = LineEnd::CrLf;
                 spec.done = 2210000;
                 spec.more = 2210001;
                 spec.kind = kResultPoiGenre;
                 // TwoPages calls the form builder once for each page, with that page's position
                 // and count. If the first page answers 2210001 with a total of 350, the second
                 // asks for 150 records from position 201, provided 350 is below
                 // spec.secondBelowTotal, which keeps its default here.
                 SearchResult result = TwoPages<tagSPOIGENRE>(job, spec, [&](int pos, int cnt) {
                   return FormHead(job, pos, std::to_string(cnt)) + "&tod=" + UrlEncode(pref) +
                          "&frewd=" + UrlEncode(word) + "&Ptwye=" + job.key;
                 });
                 DeliverAndEnd(job, std::move(result), VornNetForPC_GetFreeWordPilotGenre, 0, 0);
               });
}

// Fetches one page of 50 records from pos; later pages need further calls with a higher pos. An
// empty word is sent like any other, unlike in SearchFreePoiGenre. The unnamed last argument is
// ignored.
int CSearchFacility::SearchFreePoi(int pos, std::string_view prefCode, std::string_view largeGenre,
                                   std::string_view genre, std::string_view word, int) {
  StopSearch();
  return Begin(NewJob(), "SearchFreePoi", -1,
               [this, pos, pref = CutText(prefCode, kPrefField), large = CutText(largeGenre, kGenreField),
                genre = CutText(genre, kGenreField), word = CutText(word, kWordField)](const Job& job) {
                 const std::string form = FormHead(job, pos, "50") + "&tod=" + UrlEncode(pref) +
                                          "&jnrmn=" + UrlEncode(large) + "&jnr=" + UrlEncode(genre) +
                                          "&frewd=" + UrlEncode(word) + "&Ptwye=" + job.key;
                 const SearchPage page = Exchange(job, kFreePoiService, form, LineEnd::Lf, {2620000, 2620001},
                                                  SearchQuery::Form);
                 // 2621000: found nothing, which is a success; other codes carry no records.
                 const bool success = page.code == 2620000 || page.code == 2620001 || page.code == 2621000;
                 // PageResult takes the code, count and total from the page whatever the code, so
                 // a failure still reports its own code and only the kind tells the two cases
                 // apart.
                 DeliverAndEnd(job, PageResult<tagSPOIDATA>(page, success ? kResultPoi : kResultNone),
                               VornNetForPC_GetFreePilot, 0, 0);
               });
}

// The field of 8 bytes leaves room for seven characters, which fits seven digits without a hyphen.
// The unnamed last argument is ignored.
int CSearchFacility::SearchZip(int pos, std::string_view postalCode, int) {
  StopSearch();
  return Begin(NewJob(), "SearchZip", -1, [this, pos, zip = CutText(postalCode, kZipField)](const Job& job) {
    const std::string form = FormHead(job, pos, "50") + "&zno=" + UrlEncode(zip);
    const SearchPage page = Exchange(job, kZipService, form, LineEnd::Lf, {2310000, 2310001, 2311000});
    DeliverAndEnd(job, PageResult<tagSZIPDATA>(page, kResultZip), VornNetForPC_GetZipInfo, 0, 0);
  });
}
