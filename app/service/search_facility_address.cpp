// The address searches of the search client: free word, drill-down and
// address string.
#include <cstring>

#include "app/common/registered_messages.h"
#include "app/service/search_facility.h"
#include "app/service/search_facility_paging.h"
#include "platform/window/message_loop.h"

namespace {

constexpr int kFreeAddrService = 28;
constexpr int kAddrStrService = 96;
// Both the size of a full drill-down page and the step between page positions, so pages start at
// 1, 501, 1001 and so on.
constexpr int kUnderAddrPage = 500;

// An answer with the code "more" makes UnderAddrPages ask for further pages; "kind" tags the
// result. Level n sits at index n - 1 of the table below.
struct LevelRequest {
  int service, done, more, kind;
};
// Drill-down levels 1 to 6.
constexpr LevelRequest kLevels[] = {
    {29, 2130000, 2130001, 2},   {30, 2140000, 2140001, 3}, {31, 2150000, 2150001, 4},
    {32, 2160000, 2160001, 5},   {33, 2170000, 2170001, 6}, {103, 2180000, 2180001, kResultUnderAddr6},
};

// The node's codes down to the level: tod, shk, oaz, azc, gik, tbn.
std::string LevelPairs(int level, const tagSADDRESSNODE& node) {
  // The order of the rows matters, because a level sends the first "level" rows: level 2 gives
  // "&tod=..&shk=..". Six rows allow a level of at most 6.
  const struct {
    const char* key;
    const char* value;
    std::size_t size;
  } codes[] = {
      {"tod", node.prefCode, sizeof node.prefCode},       {"shk", node.cityCode, sizeof node.cityCode},
      {"oaz", node.districtCode, sizeof node.districtCode}, {"azc", node.subDistrictCode, sizeof node.subDistrictCode},
      {"gik", node.blockCode, sizeof node.blockCode},     {"tbn", node.parcelCode, sizeof node.parcelCode},
  };
  std::string pairs;
  for (int i = 0; i < level; ++i) {
    // The length is bounded by the field's size, so a code that fills its array without a
    // terminating zero is not read past its end.
    const std::string_view value(codes[i].value, strnlen(codes[i].value, codes[i].size));
    pairs += std::string("&") + codes[i].key + "=" + CFacilityBase::UrlEncode(value);
  }
  return pairs;
}

}  // namespace

int CSearchFacility::SearchFreeAddr(int pos, std::string_view prefCode, std::string_view word, int) {
  StopSearch();
  // The texts are copied into the job because the caller's views may be gone by the time the
  // worker reads them.
  return Begin(NewJob(), "SearchFreeAddr", 0, [this, pos, pref = std::string(prefCode), word = std::string(word)](const Job& job) {
    // The prefecture code "00" selects the search type 999, any other code 100; the code itself is
    // sent as "tod" in both cases.
    const std::string form = FormHead(job, pos, "50") + "&sch=" + (pref == "00" ? "999" : "100") +
                             "&tod=" + UrlEncode(pref) + "&frewd=" + UrlEncode(word) + "&Ptwye=" + job.key;
    const SearchPage page = Exchange(job, kFreeAddrService, form, LineEnd::Lf, {2110000, 2110001, 2111000});
    SearchResult result;
    result.code = page.code;
    result.count = page.count;
    result.total = page.total;
    result.kind = kResultFreeAddr;
    // With a total of 0, as after a failed exchange, the records keep their default state instead
    // of becoming an empty address list.
    if (page.total != 0) {
      std::vector<tagSADDRESSDATA> list;
      AppendRecords(page, list);
      result.records = std::move(list);
    }
    DeliverAndEnd(job, std::move(result), VornNetForPC_GetFreeWordAddress, static_cast<WPARAM>(page.code),
                  CountTotalLParam(page.count, page.total));
  });
}

int CSearchFacility::SearchUnderAddr(int level, const tagSADDRESSNODE& node, std::uint32_t nodeHandle) {
  StopSearch();
  // The running search has already been stopped here, so a level out of range ends it, starts
  // nothing and still returns 1.
  if (level < 1 || level > 6) return 1;
  // Set before the worker starts, since UnderAddrWork compares its own handle with this one to see
  // whether its node is still the wanted one.
  nodeHandle_ = nodeHandle;
  Job job = NewJob();
  // The mark is on the stack before the worker exists, above every stop
  // mark so far; without it no drill-down runs.
  if (reqStack_.Push(1, job.id) != 0) return 0;
  return Begin(std::move(job), "SearchUnderAddr", 0,
               [this, level, node, nodeHandle](const Job& j) { UnderAddrWork(j, level, node, nodeHandle); });
}

// Runs on the worker. The job's id serves as its mark: the answer is delivered if that mark is
// still on top of the stack after the paging and the node handle is unchanged. Otherwise the
// window gets the handle with -1 in place of a result.
void CSearchFacility::UnderAddrWork(const Job& job, int level, const tagSADDRESSNODE& node, std::uint32_t handle) {
  // A superseded drill-down tells the window that its node's answer was dropped.
  auto dropped = [&] {
    plat::PostMessage(pattern_.NotifyWindow(), VornNetForPC_GetUnderAddress, static_cast<WPARAM>(handle), -1);
  };
  if (reqStack_.GetCount() == 0) return;
  const std::uint32_t mark = reqStack_.GetTopValue();
  if (mark != job.id) {  // a newer drill-down or a stop came before this one began
    dropped();
    return;
  }
  SearchReqMark top;
  if (reqStack_.Pop(&top) != 0 || top.value != mark) return;
  reqStack_.Push(top.kind, top.value);

  const SearchResult result = UnderAddrPages(job, level, node, mark);
  const int code = result.code;
  if (reqStack_.Pop(&top) != 0) return;
  if (top.value != mark || nodeHandle_.load() != handle) {
    // Kind 1 is what SearchUnderAddr pushes. Putting such a mark back lets the newer worker find
    // it on top; a mark of another kind stays popped.
    if (top.kind == 1) reqStack_.Push(top.kind, top.value);  // another drill-down's mark stays its own
    dropped();
  } else {
    Deliver(job, result, VornNetForPC_GetUnderAddress, static_cast<WPARAM>(handle), 0);
  }
  EndLine(job, code);
}

// Collects the pages of one level into a single list, while code, count and total are those of the
// last page read. The level must be 1 to 6, which SearchUnderAddr has checked.
SearchResult CSearchFacility::UnderAddrPages(const Job& job, int level, const tagSADDRESSNODE& node,
                                             std::uint32_t mark) {
  const LevelRequest& spec = kLevels[level - 1];
  const std::string ownPairs = LevelPairs(level, node);
  SearchResult result;
  result.kind = spec.kind;
  // The empty vector passed in fixes the record type R, and with it the FillRecord overload that
  // reads the lines.
  auto run = [&]<class R>(std::vector<R> list) {
    auto fetch = [&](int pos, int cnt) {
      const SearchPage page =
          Exchange(job, spec.service, FormHead(job, pos, std::to_string(cnt)) + ownPairs, LineEnd::Lf, {spec.done, spec.more});
      for (const AnswerFields& line : page.lines) {
        // Checked before each line, since the stack can change while a page is being read.
        // UnderAddrWork compares the mark again before it delivers.
        if (reqStack_.GetTopValue() != mark) break;  // a newer drill-down or a stop ends the reading
        R record;
        FillRecord(line, record);
        list.push_back(record);
      }
      result.code = page.code;
      result.count = page.count;
      result.total = page.total;
      return page.code;
    };
    if (fetch(1, kUnderAddrPage) == spec.more) {
      // Taken from the first page's total. With 1234 hits, 734 remain: the loop asks for 500 from
      // 501, then the last request is for 234 from 1001. With exactly 1000 the loop is skipped and
      // the last request asks for 500 from 501.
      int remaining = result.total - kUnderAddrPage;
      int pos = kUnderAddrPage + 1;
      bool broken = false;
      for (; remaining > kUnderAddrPage && !broken; remaining -= kUnderAddrPage, pos += kUnderAddrPage)
        broken = fetch(pos, kUnderAddrPage) != spec.more;
      // Paging that would ask for no record (or fewer) stops with the code it has.
      if (!broken && remaining > 0) fetch(pos, remaining);
    }
    // Done even when no line was read, so the records hold the level's own type, if only as an
    // empty list.
    result.records = std::move(list);
  };
  switch (level) {
    case 1: run(std::vector<tagSUNDERADDRESS1>()); break;
    case 2: run(std::vector<tagSUNDERADDRESS2>()); break;
    case 3: run(std::vector<tagSUNDERADDRESS3>()); break;
    case 4: run(std::vector<tagSUNDERADDRESS4>()); break;
    case 5: run(std::vector<tagSUNDERADDRESS5>()); break;
    default: run(std::vector<tagSUNDERADDRESS6>()); break;
  }
  return result;
}

int CSearchFacility::SearchFreeAddrStr(int pos, int count, std::string_view text) {
  StopSearch();
  // Strings of an earlier search are dropped at once, so they cannot be taken for this search's
  // answer while it runs.
  results_.ClearAddressStrings();
  return Begin(NewJob(), "SearchFreeAddrStr", 0, [this, pos, count, text = std::string(text)](const Job& job) {
    AddressStringWork(job, pos, count, text, VornNetForPC_GetFreeAddressString);
  });
}

// Sends the same request as SearchFreeAddrStr; the first text is ignored, and the message posted
// at the end is what differs.
int CSearchFacility::SearchFreeAddrStrforGUI(int pos, int count, std::string_view, std::string_view text) {
  StopSearch();
  results_.ClearAddressStrings();
  return Begin(NewJob(), "SearchFreeAddrStrforGUI", 0, [this, pos, count, text = std::string(text)](const Job& job) {
    AddressStringWork(job, pos, count, text, VornNetForPC_GetFreeAddressStringforGUI);
  });
}

// Asks for one page of "count" records and does not page further, whatever the total. The message
// carries no data, so its receiver has to look in the stored results.
void CSearchFacility::AddressStringWork(const Job& job, int pos, int count, const std::string& text, UINT msg) {
  const std::string form =
      FormHead(job, pos, std::to_string(count)) + "&frewd=" + UrlEncode(text) + "&Ptwye=" + job.key;
  const SearchPage page = Exchange(job, kAddrStrService, form, LineEnd::Lf, {3110000, 3110001, 3111000});
  std::vector<tagSADDRESSSTR> list;
  AppendRecords(page, list);
  const HWND notify = pattern_.NotifyWindow();
  // Storing and posting share one check of the job's token, so a superseded request neither
  // replaces the stored strings nor announces them.
  pattern_.IfCurrent(job.token, [&] {
    if (!plat::IsWindow(notify)) return;
    // Stored before the message is posted, so the strings are in place when the window handles it.
    results_.CommitAddressStrings(job.id, page.code, page.count, page.total, std::move(list));
    plat::PostMessage(notify, msg, 0, 0);
  });
  // Reached even when nothing was stored or posted, because the line state depends on the exchange
  // and not on the delivery.
  EndLine(job, page.code);
}
