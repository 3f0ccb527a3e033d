// Reading the elements of a map record. Every read is checked against the
// record's body: an element that would run past it ends the record.
#include "mapctrl/engine/frames/frame_record.h"

#include "mapctrl/engine/frames/le_bytes.h"

namespace {

// Group values are multiples of 8 because they are compared with byte 1 of the head after its low
// three variant bits are masked off.
constexpr uint8_t kShortLine = 0x08, kLine = 0x10, kArea = 0x18, kAreaWide = 0x20;
constexpr uint8_t kLabel = 0x38, kLabelDir = 0x40, kSymbol = 0x58, kNumbered = 0x60, kSymbolLabel = 0x68;

}  // namespace

RecordReader::RecordReader(const uint8_t* record, std::size_t available) {
  if (record == nullptr || available < 4) return;
  const uint16_t word = LoadLE16(record + 2);
  // A word of 0x0805 means a body of 5 words, so 10 bytes, and a level mask of 1.
  const std::size_t body = std::size_t{word & 0x3FFu} * 2;
  // Leaving early keeps body_ null, which makes Valid() and Next() return false.
  if (body > available - 4) return;
  code_ = record[0];
  group_ = record[1] & 0xF8;
  variant_ = record[1] & 0x07;
  levelMask_ = static_cast<uint8_t>(word >> 11);
  body_ = record + 4;
  size_ = body;
}

bool RecordReader::Next(RecordElement& e) {
  if (body_ == nullptr || pos_ + 1 >= size_) return false;  // fewer than two bytes left
  e = RecordElement{};
  const std::size_t left = size_ - pos_;
  bool ok = false;
  switch (group_) {
    case kShortLine:
    case kLine:
    case kArea:
    case kAreaWide:
      ok = NextShape(e, left);
      break;
    case kLabel:
    case kLabelDir:
    case kSymbol:
    case kNumbered:
    case kSymbolLabel:
      ok = NextPoint(e, left);
      break;
    default:
      break;  // groups without drawn elements end the record
  }
  // Moving to the end makes the failure final: the start of the following element is unknown, so
  // later calls return false too.
  if (!ok) pos_ = size_;
  return ok;
}

bool RecordReader::NextShape(RecordElement& e, std::size_t left) {
  const uint8_t* p = body_ + pos_;
  const bool area = group_ == kArea || group_ == kAreaWide;
  std::size_t need = group_ == kShortLine ? 3 : group_ == kAreaWide ? 6 : 4;
  if (left < need) return false;
  int count, encoding;
  POINT first;
  std::size_t stream = need;
  if (group_ == kShortLine) {
    // A first byte of 0x43 means 3 + 2 = 5 points in encoding 1.
    count = (p[0] & 0x3F) + 2;
    encoding = p[0] >> 6;
    first = {p[1], p[2]};
  } else {
    count = p[0];
    encoding = group_ == kLine ? (p[1] >> 5) & 7 : (p[1] >> 3) & 7;
    first = group_ == kAreaWide ? POINT{p[4], p[5]} : POINT{p[2], p[3]};
    if (group_ == kAreaWide && variant_ != 2) stream = 4;  // the first point doubles as the stream's start
  }
  std::size_t consumed = 0;
  const int filled = DecodeShapeStream(encoding, first.x, first.y, p + stream, left - stream, count, points_, &consumed);
  if (filled < 0) return false;
  std::size_t end = stream + consumed;
  if (area && (p[1] & 0x04) != 0) {
    // The order matters: the count byte must be known to exist before it is read, and then the
    // list it announces must fit in the remainder.
    if (end >= left || p[end] > left - end - 1) return false;
    e.hidden = p + end + 1;
    e.hiddenCount = p[end];
    end += 1 + e.hiddenCount;
  }
  pos_ += end;
  // These two groups pad to a word boundary, so position 7 becomes 8. The body size is even, so
  // rounding up cannot pass its end.
  if (group_ == kLine || group_ == kAreaWide) pos_ = (pos_ + 1) & ~std::size_t{1};
  e.type = area ? ElementType::Area : ElementType::Line;
  e.count = filled;
  // The buffer is overwritten by the next shape, so a caller that needs the points longer must
  // copy them.
  e.points = points_;
  e.outline = area && (p[1] & 0x02) != 0;
  return true;
}

bool RecordReader::NextPoint(RecordElement& e, std::size_t left) {
  const uint8_t* p = body_ + pos_;
  std::size_t length = group_ == kNumbered ? 6 : group_ == kSymbolLabel ? 8 : 4;
  if (left < length) return false;
  e.at = {p[0], p[1]};
  switch (group_) {
    case kLabel:
    case kLabelDir:
      e.type = ElementType::Label;
      e.centred = (p[2] & 0x40) != 0;
      e.horizontal = group_ == kLabel || (p[2] & 0x80) != 0;
      // The text length is known only after the fixed part is read, hence the second check. The
      // view points into the record's bytes, which must outlive the element.
      length += p[3];
      if (left < length) return false;
      e.text = std::string_view(reinterpret_cast<const char*>(p + 4), p[3]);
      break;
    case kSymbol:
      e.type = ElementType::Symbol;
      e.id = LoadLE16(p + 2);
      break;
    case kNumbered:
      e.type = ElementType::Numbered;
      e.id = LoadLE16(p + 2);
      e.number = LoadLE16(p + 4);
      break;
    default: {
      // Flags of 0xA600 give level 3, placement 2 and horizontal text.
      const uint16_t flags = LoadLE16(p + 2);
      e.type = ElementType::SymbolLabel;
      e.labelLevel = (flags >> 9) & 7;
      e.placement = (flags >> 12) & 7;
      e.horizontal = (flags & 0x8000) != 0;
      e.id = LoadLE16(p + 4);
      const std::size_t t = LoadLE16(p + 6);
      // left >= length was checked above, so the subtraction cannot wrap.
      if (left - length < t) return false;
      e.text = std::string_view(reinterpret_cast<const char*>(p + 8), t);
      length += t;
      break;
    }
  }
  pos_ += length;
  return true;
}
