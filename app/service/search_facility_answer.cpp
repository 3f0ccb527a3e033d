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
  Put(r.name, f, codes + 1);
  Put(r.secondText, f, codes + 2);
  r.number = ChildNumber(Text(f, codes + 3));
  r.latitude = Num(f, codes + 4);
  r.longitude = Num(f, codes + 5);
  Put(r.levelFlags, f, codes + 6);
}

// Levels 4 to 6: codes, name, latitude, longitude (and flags but at level 6).
template <class R>
void FillLower(const AnswerFields& f, R& r, std::size_t codes) {
  std::memset(&r, 0, sizeof r);
  PutCodes(r, f);
  Put(r.name, f, codes + 1);
  r.latitude = Num(f, codes + 2);
  r.longitude = Num(f, codes + 3);
  if constexpr (requires { r.levelFlags; }) Put(r.levelFlags, f, codes + 4);
}

}  // namespace

SearchPage ReadSearchPage(std::string_view answer, LineEnd end, std::initializer_list<int> recordCodes) {
  SearchPage page;
  TokenReader reader(answer);
  const auto code = reader.Next("\t\n");
  const auto count = reader.Next("\t\n");
  const auto total = reader.Next("\t\n");
  if (code) page.code = DecimalValue(*code);
  if (count) page.count = DecimalValue(*count);
  if (total) page.total = DecimalValue(*total);
  if (!code || std::find(recordCodes.begin(), recordCodes.end(), page.code) == recordCodes.end()) return page;

  const std::string_view lineDelimiters = end == LineEnd::CrLf ? "\r\n" : "\n";
  for (int i = 0; i < page.count; ++i) {
    const auto line = reader.Next(lineDelimiters);
    if (!line) break;
    AnswerFields fields;
    FieldTokenizer tokenizer;
    for (auto field = tokenizer.Next(*line, "\t"); field; field = tokenizer.Next(std::nullopt, "\t"))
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
  std::memset(&r, 0, sizeof r);
  Put(r.hitMarker, f, 1);
  Put(r.prefCode, f, 2);
  Put(r.cityCode, f, 3);
  Put(r.districtCode, f, 4);
  Put(r.subDistrictCode, f, 5);
  r.latitude = Num(f, 6);
  r.longitude = Num(f, 7);
  Put(r.levelFlags, f, 8);
  Put(r.address, f, 9);
}

void FillRecord(const AnswerFields& f, tagSUNDERADDRESS1& r) { FillUpper(f, r, 2); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS2& r) { FillUpper(f, r, 3); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS3& r) { FillUpper(f, r, 4); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS4& r) { FillLower(f, r, 5); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS5& r) { FillLower(f, r, 6); }
void FillRecord(const AnswerFields& f, tagSUNDERADDRESS6& r) { FillLower(f, r, 7); }

void FillRecord(const AnswerFields& f, tagSADDRESSSTR& r) {
  std::memset(&r, 0, sizeof r);
  Put(r.levelText, f, 1);
  Put(r.addressCode, f, 2);
  r.latitude = Num(f, 3);
  r.longitude = Num(f, 4);
  Put(r.address, f, 5);
}

void FillRecord(const AnswerFields& f, tagSPOIGENRE& r) {
  std::memset(&r, 0, sizeof r);
  Put(r.firstText, f, 1);
  Put(r.secondText, f, 2);
  Put(r.largeGenreCode, f, 3);
  Put(r.largeGenreName, f, 4);
  Put(r.genreCode, f, 5);
  Put(r.genreName, f, 6);
}

void FillRecord(const AnswerFields& f, tagSICONGENRE& r) {
  std::memset(&r, 0, sizeof r);
  Put(r.firstText, f, 1);
  Put(r.secondText, f, 2);
  Put(r.largeGenreCode, f, 3);
  Put(r.largeGenreName, f, 4);
  Put(r.genreCode, f, 5);
  Put(r.genreName, f, 6);
}

// Facility, listing and station records share their first seven fields:
// id, latitude, longitude, name, address, postal code, phone.
template <class R, std::size_t N>
void FillPlace(const AnswerFields& f, R& r, char (R::*id)[N]) {
  std::memset(&r, 0, sizeof r);
  Put(r.*id, f, 1);
  r.latitude = Num(f, 2);
  r.longitude = Num(f, 3);
  Put(r.name, f, 4);
  Put(r.address, f, 5);
  Put(r.postalCode, f, 6);
  Put(r.phone, f, 7);
}

void FillRecord(const AnswerFields& f, tagSPOIDATA& r) {
  FillPlace(f, r, &tagSPOIDATA::facilityId);
  Put(r.prefCode, f, 8);
  Put(r.cityCode, f, 9);
  Put(r.genreCode1, f, 10);
  Put(r.genreCode2, f, 11);
  Put(r.genreCode3, f, 12);
  Put(r.additionalText, f, 13);
}

void FillRecord(const AnswerFields& f, tagSNEARPOIDATA& r) {
  FillPlace(f, r, &tagSNEARPOIDATA::facilityId);
  r.distance = Num(f, 8);
  Put(r.genreCode1, f, 9);
  Put(r.genreCode2, f, 10);
  Put(r.genreCode3, f, 11);
  Put(r.additionalText, f, 12);
}

void FillRecord(const AnswerFields& f, tagSZIPDATA& r) {
  std::memset(&r, 0, sizeof r);
  r.latitude = Num(f, 1);
  r.longitude = Num(f, 2);
  Put(r.address, f, 3);
}

void FillRecord(const AnswerFields& f, tagSTPDATA& r) {
  FillPlace(f, r, &tagSTPDATA::listingId);
  Put(r.prefCode, f, 8);
  Put(r.largeCode, f, 9);
  Put(r.largeName, f, 10);
  Put(r.middleCode, f, 11);
  Put(r.middleName, f, 12);
  Put(r.smallCode, f, 13);
  Put(r.smallName, f, 14);
}

void FillRecord(const AnswerFields& f, tagSTPNEARDATA& r) {
  FillPlace(f, r, &tagSTPNEARDATA::listingId);
  r.distance = Num(f, 8);
  Put(r.largeCode, f, 9);
  Put(r.middleCode, f, 10);
  Put(r.smallCode, f, 11);
}

void FillRecord(const AnswerFields& f, tagSTPTELDATA& r) { FillPlace(f, r, &tagSTPTELDATA::listingId); }

void FillRecord(const AnswerFields& f, tagSSTATIONDATA& r) {
  FillPlace(f, r, &tagSSTATIONDATA::stationId);
  Put(r.prefCode, f, 8);
  Put(r.lastCode, f, 9);
}

void FillRecord(const AnswerFields& f, tagSNEARSTATIONDATA& r) {
  FillPlace(f, r, &tagSNEARSTATIONDATA::stationId);
  r.distance = Num(f, 8);
}
