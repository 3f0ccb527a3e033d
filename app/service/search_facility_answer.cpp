#include "app/service/search_facility_answer.h"

#include <algorithm>
#include <cstring>

#include "platform/text/text.h"

namespace {

std::string_view Text(const AnswerFields& f, std::size_t n) { return n <= f.size() ? std::string_view(f[n - 1]) : ""; }
std::int32_t Num(const AnswerFields& f, std::size_t n) { return DecimalValue(Text(f, n)); }

template <std::size_t N>
void Put(char (&field)[N], const AnswerFields& f, std::size_t n) {
  plat::text::CopyToField(field, N, Text(f, n));
}
void Put(std::int32_t& number, const AnswerFields& f, std::size_t n) { number = Num(f, n); }

// Puts fields n, n + 1, ... of the line into the given members, in order.
template <class... Members>
void PutInOrder(const AnswerFields& f, std::size_t n, Members&... members) {
  (Put(members, f, n++), ...);
}

// Clears the record, then puts fields 1, 2, ... into the given members.
template <class R, class... Members>
void FillInOrder(const AnswerFields& f, R& r, Members&... members) {
  std::memset(&r, 0, sizeof r);
  PutInOrder(f, 1, members...);
}

// The leading fields of the drill-down records: the codes from the
// prefecture down to the record's own level, in this order.
template <class R>
void PutCodes(R& r, const AnswerFields& f) {
  Put(r.prefCode, f, 1);
  Put(r.cityCode, f, 2);
  if constexpr (requires { r.districtCode; }) Put(r.districtCode, f, 3);
  if constexpr (requires { r.subDistrictCode; }) Put(r.subDistrictCode, f, 4);
  if constexpr (requires { r.blockCode; }) Put(r.blockCode, f, 5);
  if constexpr (requires { r.parcelCode; }) Put(r.parcelCode, f, 6);
  if constexpr (requires { r.branchCode; }) Put(r.branchCode, f, 7);
}

// Levels 1 to 3: codes, name, second text, number, latitude, longitude, flags.
template <class R>
void FillUpper(const AnswerFields& f, R& r, std::size_t codes) {
  std::memset(&r, 0, sizeof r);
  PutCodes(r, f);
  PutInOrder(f, codes + 1, r.name, r.secondText);
  r.number = ChildNumber(Text(f, codes + 3));
  PutInOrder(f, codes + 4, r.latitude, r.longitude, r.levelFlags);
}

// Levels 4 to 6: codes, name, latitude, longitude (and flags but at level 6).
template <class R>
void FillLower(const AnswerFields& f, R& r, std::size_t codes) {
  std::memset(&r, 0, sizeof r);
  PutCodes(r, f);
  PutInOrder(f, codes + 1, r.name, r.latitude, r.longitude);
  if constexpr (requires { r.levelFlags; }) Put(r.levelFlags, f, codes + 4);
}

}  // namespace

SearchPage ReadSearchPage(std::string_view answer, LineEnd end, std::initializer_list<int> recordCodes) {
  SearchPage page;
  const std::optional<CountedHead> head = ReadCountedHead(answer);
  if (!head) return page;  // 2000000: not the service's answer, or its code cut short
  const bool records = std::find(recordCodes.begin(), recordCodes.end(), head->code) != recordCodes.end();
  // A page of records tells how many it holds: a head cut before its
  // count and total is no page of none.
  if (records && (!head->count || !head->total)) return page;
  page.code = head->code;
  page.count = head->count.value_or(0);
  page.total = head->total.value_or(0);
  if (!records) return page;

  TokenReader reader(head->rest);
  answer = head->rest;
  const std::string_view lineDelimiters = end == LineEnd::CrLf ? "\r\n" : "\n";
  for (int i = 0; i < page.count && page.lines.size() < kMaxPageLines; ++i) {
    const auto line = reader.Next(lineDelimiters);
    // An answer cut short (a connection closed early, with no length to
    // tell) is a failed exchange: fewer lines than its head announces, or
    // a last line without its end.
    if (!line || line->data() + line->size() == answer.data() + answer.size()) return SearchPage{};
    AnswerFields fields;
    FieldTokenizer tokenizer;
    for (auto field = tokenizer.Next(*line, "\t"); field && fields.size() < kMaxLineFields;
         field = tokenizer.Next(std::nullopt, "\t"))
      fields.emplace_back(*field);
    page.lines.push_back(std::move(fields));
  }
  return page;
}

int ChildNumber(std::string_view text) {
  if (text.find_first_not_of("0123456789") != std::string_view::npos) return -1;
  return DecimalValue(text);
}

void FillRecord(const AnswerFields& f, tagSADDRESSDATA& r) {
  FillInOrder(f, r, r.hitMarker, r.prefCode, r.cityCode, r.districtCode, r.subDistrictCode, r.latitude, r.longitude,
              r.levelFlags, r.address);
}

void FillRecord(const AnswerFields& f, tagSUNDERADDRESS1& r) { FillUpper(f, r, 2); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS2& r) { FillUpper(f, r, 3); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS3& r) { FillUpper(f, r, 4); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS4& r) { FillLower(f, r, 5); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS5& r) { FillLower(f, r, 6); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS6& r) { FillLower(f, r, 7); }

void FillRecord(const AnswerFields& f, tagSADDRESSSTR& r) {
  FillInOrder(f, r, r.levelText, r.addressCode, r.latitude, r.longitude, r.address);
}

// Facility genres and icon-list genres read the same six texts.
template <class R>
void FillGenre(const AnswerFields& f, R& r) {
  FillInOrder(f, r, r.firstText, r.secondText, r.largeGenreCode, r.largeGenreName, r.genreCode, r.genreName);
}

void FillRecord(const AnswerFields& f, tagSPOIGENRE& r) { FillGenre(f, r); }
void FillRecord(const AnswerFields& f, tagSICONGENRE& r) { FillGenre(f, r); }

// Facility, listing and station records share their first seven fields:
// id, latitude, longitude, name, address, postal code, phone.
template <class R, std::size_t N>
void FillPlace(const AnswerFields& f, R& r, char (R::*id)[N]) {
  FillInOrder(f, r, r.*id, r.latitude, r.longitude, r.name, r.address, r.postalCode, r.phone);
}

void FillRecord(const AnswerFields& f, tagSPOIDATA& r) {
  FillPlace(f, r, &tagSPOIDATA::facilityId);
  PutInOrder(f, 8, r.prefCode, r.cityCode, r.genreCode1, r.genreCode2, r.genreCode3, r.additionalText);
}

void FillRecord(const AnswerFields& f, tagSNEARPOIDATA& r) {
  FillPlace(f, r, &tagSNEARPOIDATA::facilityId);
  PutInOrder(f, 8, r.distance, r.genreCode1, r.genreCode2, r.genreCode3, r.additionalText);
}

void FillRecord(const AnswerFields& f, tagSZIPDATA& r) {
  FillInOrder(f, r, r.latitude, r.longitude, r.address);
}

void FillRecord(const AnswerFields& f, tagSTPDATA& r) {
  FillPlace(f, r, &tagSTPDATA::listingId);
  PutInOrder(f, 8, r.prefCode, r.largeCode, r.largeName, r.middleCode, r.middleName, r.smallCode, r.smallName);
}

void FillRecord(const AnswerFields& f, tagSTPNEARDATA& r) {
  FillPlace(f, r, &tagSTPNEARDATA::listingId);
  PutInOrder(f, 8, r.distance, r.largeCode, r.middleCode, r.smallCode);
}

void FillRecord(const AnswerFields& f, tagSTPTELDATA& r) { FillPlace(f, r, &tagSTPTELDATA::listingId); }

void FillRecord(const AnswerFields& f, tagSSTATIONDATA& r) {
  FillPlace(f, r, &tagSSTATIONDATA::stationId);
  PutInOrder(f, 8, r.prefCode, r.lastCode);
}

void FillRecord(const AnswerFields& f, tagSNEARSTATIONDATA& r) {
  FillPlace(f, r, &tagSNEARSTATIONDATA::stationId);
  Put(r.distance, f, 8);
}
