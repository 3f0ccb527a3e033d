/*
 * Turns the ordered fields of one answer record into fixed-layout structs. Each function clears
 * its struct and then pulls the fields through a FieldReader, a cursor that moves one field on
 * with each call. The order of the calls is therefore the order of the fields in the answer, and
 * swapping two of them puts values into the wrong members. A short record is no error: the cursor
 * runs dry and the remaining members keep their empty values.
 */
#include "app/service/group_facility_records.h"

#include <cstring>

#include "app/service/answer_framing.h"
#include "platform/text/text.h"

namespace {

// Holds a reference to the fields, so it must not outlive them; one reader serves one record.
class FieldReader {
 public:
  explicit FieldReader(const AnswerFields& fields) : fields_(fields) {}

  template <std::size_t N>
  void Text(char (&field)[N]) {
    const std::string* f = Next();
    if (f != nullptr && !f->empty()) plat::text::CopyToField(field, N, *f);
  }
  int Number(int empty) {
    const std::string* f = Next();
    return f != nullptr && !f->empty() ? DecimalValue(*f) : empty;
  }
  char Char(char empty) {
    const std::string* f = Next();
    return f != nullptr && !f->empty() ? f->front() : empty;
  }
  template <std::size_t N>
  void Flags(int (&flags)[N]) {
    // The whole array takes a single field: "10" read into three flags gives 1, 0, 0.
    const std::string* f = Next();
    for (std::size_t k = 0; k < N; ++k) flags[k] = f != nullptr && k < f->size() && (*f)[k] == '1' ? 1 : 0;
  }

 private:
  // An empty field still uses up its place, so later fields stay aligned. Past the end the cursor
  // stands still and each further call gives null.
  const std::string* Next() { return next_ < fields_.size() ? &fields_[next_++] : nullptr; }

  const AnswerFields& fields_;
  std::size_t next_ = 0;
};

template <typename T>
T Cleared() {
  T record;
  // Text leaves the array alone for an empty or absent field, so these zero bytes are what makes
  // it an empty string. T must stay a plain struct for this to be valid.
  std::memset(&record, 0, sizeof record);
  return record;
}

}  // namespace

tagSGROUPDATA ReadGroupData(const AnswerFields& fields) {
  auto r = Cleared<tagSGROUPDATA>();
  FieldReader f(fields);
  f.Text(r.gid);
  f.Text(r.grnm);
  f.Text(r.cmt);
  r.attr4 = f.Number(1);
  f.Text(r.attr5);
  f.Text(r.attr6);
  r.attr7 = f.Number(0);
  r.attr8 = f.Number(0);
  r.attr9 = f.Number(0);
  f.Text(r.date);
  f.Text(r.lstupdt);
  r.audit = f.Number(1);
  f.Text(r.attr13);
  f.Text(r.attr14);
  r.ustat = f.Number(0);
  r.ulank = f.Char('U');
  f.Text(r.ulstupdt);
  f.Flags(r.flags);
  return r;
}

tagSGROUPUSER ReadGroupUser(const AnswerFields& fields) {
  auto r = Cleared<tagSGROUPUSER>();
  FieldReader f(fields);
  f.Text(r.uqid);
  f.Text(r.name);
  return r;
}

tagSGROUPMEMBER ReadGroupMember(const AnswerFields& fields) {
  auto r = Cleared<tagSGROUPMEMBER>();
  FieldReader f(fields);
  f.Text(r.uqid);
  f.Text(r.name);
  r.ulank = f.Char(0);
  r.ustat = f.Number(0);
  f.Text(r.date);
  r.attr6 = f.Number(0);
  f.Flags(r.flags);
  return r;
}

tagSGROUPOBJECT ReadGroupObject(const AnswerFields& fields) {
  auto r = Cleared<tagSGROUPOBJECT>();
  FieldReader f(fields);
  f.Text(r.uqid);
  f.Text(r.name);
  r.attr3 = f.Number(0);
  f.Text(r.date4);
  f.Text(r.date5);
  r.attr6 = f.Number(0);
  f.Text(r.attr7);
  f.Text(r.title);
  f.Text(r.gnrcd);
  f.Text(r.subgnrcd);
  f.Text(r.attr11);
  r.lat = f.Number(0);
  r.lon = f.Number(0);
  f.Text(r.cmt);
  f.Text(r.attr15);
  f.Text(r.time);
  // Five separate fields, one for each element, unlike Flags, which reads its array from one
  // field.
  for (int& value : r.attr17) value = f.Number(0);
  f.Flags(r.flags);
  return r;
}

// Announcements and news share their first five fields: date, value,
// title, body, link.
template <class R>
R ReadNotice(FieldReader& f) {
  auto r = Cleared<R>();
  f.Text(r.date);
  r.value = f.Number(0);
  f.Text(r.title);
  f.Text(r.body);
  f.Text(r.link);
  return r;
}

tagSANNOUNCE ReadAnnounce(const AnswerFields& fields) {
  FieldReader f(fields);
  // The reader is passed by reference and now stands behind the link, so the next Text takes the
  // sixth field.
  auto r = ReadNotice<tagSANNOUNCE>(f);
  f.Text(r.extra);
  return r;
}

tagSNEWSDATA ReadNews(const AnswerFields& fields) {
  FieldReader f(fields);
  return ReadNotice<tagSNEWSDATA>(f);
}

tagSSELFLOCATION ReadSelfLocation(const AnswerFields& fields) {
  auto r = Cleared<tagSSELFLOCATION>();
  FieldReader f(fields);
  f.Text(r.gid);
  f.Text(r.text);
  return r;
}

std::string WholeRecord(const AnswerFields& fields) {
  std::string whole;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The separator goes between fields only, and empty fields keep their place: "a", "", "b"
    // gives two BELs in a row.
    if (i > 0) whole += kBel;
    whole += fields[i];
  }
  return whole;
}
