#include "app/service/mybox_records.h"

#include <optional>

#include "app/service/answer_framing.h"
#include "platform/text/text.h"

namespace {

// The fields of one record in order. Two BEL in a row give an empty field;
// the last field ends at the next BEL or the end of the record, and what
// follows it is never asked for. A field beyond the record reads empty.
class RecordFields {
 public:
  explicit RecordFields(std::string_view record) : first_(record) {}

  std::string_view Next() {
    const std::optional<std::string_view> field =
        started_ ? tokenizer_.Next(std::nullopt, std::string_view(&kBel, 1)) : tokenizer_.Next(first_, std::string_view(&kBel, 1));
    started_ = true;
    return field.value_or(std::string_view());
  }

  template <std::size_t N>
  void Text(char (&field)[N]) {
    plat::text::CopyToField(field, N, Next());
  }

  void Number(std::int32_t& value, std::int32_t whenEmpty) {
    const std::string_view text = Next();
    value = text.empty() ? whenEmpty : DecimalValue(text);
  }

 private:
  std::string_view first_;
  bool started_ = false;
  FieldTokenizer tokenizer_;
};

// Fields 1 to 13, shared by the list item and the full favourite.
template <typename Record>
void ReadFavouriteHead(RecordFields& f, Record& out) {
  f.Text(out.head);
  f.Number(out.dtno, 0);
  f.Text(out.gnrcd);
  f.Text(out.subgnr);
  f.Number(out.lat, 0);
  f.Number(out.lon, 0);
  f.Text(out.mkid);
  f.Text(out.fid);
  f.Number(out.number1, 0);
  f.Number(out.number2, 2);
  f.Text(out.firstdt);
  f.Text(out.lstupdt);
  f.Text(out.regdt);
}

}  // namespace

void ReadMyBoxData(std::string_view record, tagSMYBOXDATA& out) {
  RecordFields f(record);
  ReadFavouriteHead(f, out);
  f.Text(out.title);
  f.Text(out.cmt);
}

void ReadMyBoxDetail(std::string_view record, tagSMYBOXDETAIL& out) {
  RecordFields f(record);
  ReadFavouriteHead(f, out);
  f.Text(out.cmt);
  f.Text(out.adr);
  f.Text(out.acs);
  f.Text(out.title);
  f.Text(out.postno);
  f.Text(out.tel);
  f.Text(out.url);
  f.Text(out.ptm);
  f.Text(out.cl);
  f.Text(out.pkg);
  f.Text(out.snum);
  f.Text(out.price);
  f.Text(out.cstm);
  f.Text(out.rtsearch);
}

void ReadMyFolder(std::string_view record, tagSMYFOLDER& out) {
  RecordFields f(record);
  f.Text(out.fid);
  f.Text(out.title);
  f.Text(out.lstupdt);
  f.Number(out.number, 0);
  f.Number(out.childCount, 0);
}

void ReadMyBoxGenre(std::string_view record, tagSMYBOXGENRE& out) {
  RecordFields f(record);
  f.Text(out.gnrcd);
  f.Text(out.name);
  f.Text(out.mkid);
  f.Text(out.text);
  f.Number(out.subCount, 0);
  out.subgenres = nullptr;
}

void ReadMyBoxSubGenre(std::string_view record, tagSMYBOXSUBGENRE& out) {
  RecordFields f(record);
  f.Text(out.gnrcd);
  f.Text(out.subgnr);
  f.Text(out.name);
  f.Text(out.mkid);
  f.Text(out.text);
}
