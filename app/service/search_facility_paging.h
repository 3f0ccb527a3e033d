// Internal to the search client's sources: the helpers its parts share and
// the paged requests. Not for other modules.
#pragma once

#include <string>
#include <string_view>

#include "app/service/search_facility.h"
#include "platform/window/win_types.h"

// Shows the wait cursor for as long as it lives (GUI thread).
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// text cut to a fixed field of fieldSize bytes (its terminator included).
std::string CutText(std::string_view text, std::size_t fieldSize);

// A POST of form to url with a session of its own (the synchronous
// requests, which must not share the workers' session); false on a failed
// exchange or a status other than 200.
bool FetchWithOwnSession(const std::string& url, const std::string& form, std::string& answer);

// The result of a one-page request: the page's code, count and total, the
// kind given, and records of type R from every line of the page.
template <class R>
SearchResult PageResult(const SearchPage& page, int kind) {
  SearchResult result{0, page.code, page.count, page.total, kind, {}};
  std::vector<R> list;
  AppendRecords(page, list);
  result.records = std::move(list);
  return result;
}

inline constexpr int kSearchPageSize = 200;
inline constexpr long kNearPageSize = 1500;

template <class R>
SearchResult CSearchFacility::TwoPages(const Job& job, const PagedSpec& spec,
                                       const std::function<std::string(int, int)>& form) {
  SearchResult result;
  result.kind = spec.kind;
  std::vector<R> list;
  auto fetch = [&](int pos, int cnt) {
    const SearchPage page =
        Exchange(job, spec.service, form(pos, cnt), spec.end, {spec.done, spec.more}, SearchQuery::None, spec.emptyFails);
    AppendRecords(page, list);
    result.code = page.code;
    result.count = page.count;
    result.total = page.total;
    return page;
  };
  const SearchPage first = fetch(1, spec.firstCnt);
  // A second page that would ask for no record (or fewer) is not sent.
  const int rest = first.total - kSearchPageSize;
  if (first.code == spec.more && first.total < spec.secondBelowTotal && rest > 0) fetch(kSearchPageSize + 1, rest);
  // The count is what the client holds: the records of both pages.
  result.count = static_cast<int>(list.size());
  result.records = std::move(list);
  return result;
}

template <class R>
SearchResult CSearchFacility::NearPages(const Job& job, const NearSpec& spec, const std::string& ownPairs,
                                        const NearParams& p) {
  SearchResult result;
  result.kind = p.radius != 0 ? spec.kindDist : spec.kindCount;
  std::vector<R> list;
  auto fetch = [&](long pos, long cnt, long knsu, long rad) {
    const std::string form = FormHead(job, static_cast<int>(pos), std::to_string(cnt)) + ownPairs +
                             "&lttd=" + std::to_string(p.lat) + "&lgtd=" + std::to_string(p.lon) +
                             "&knsu=" + std::to_string(knsu) + "&rad=" + std::to_string(rad);
    const SearchPage page = Exchange(job, spec.service, form, spec.end, {spec.done, spec.more}, spec.query, spec.emptyFails);
    result.code = page.code;
    if (page.code != spec.done && page.code != spec.more) return page;
    for (const AnswerFields& line : page.lines) {
      R record;
      FillRecord(line, record);
      if (knsu == 0 && record.distance > p.radius) continue;  // outside the circle asked for
      list.push_back(record);
      ++result.count;
    }
    result.total = page.total;
    return page;
  };
  if (p.radius != 0) {
    const SearchPage first = fetch(1, kNearPageSize, 0, p.radius);
    if (first.code == spec.more) {
      long remaining = static_cast<long>(first.total) - kNearPageSize;
      long pos = kNearPageSize + 1;
      for (; remaining > kNearPageSize; remaining -= kNearPageSize, pos += kNearPageSize)
        fetch(pos, kNearPageSize, 0, p.radius);  // a middle page's code is not judged
      if (remaining > 0) fetch(pos, remaining, 0, p.radius);
    }
  } else {
    fetch(1, p.count, p.count, 0);
  }
  result.records = std::move(list);
  return result;
}
