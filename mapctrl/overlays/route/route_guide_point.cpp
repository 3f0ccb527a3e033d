// Reading a guide record and the texts of a guide point.
#include "mapctrl/overlays/route/route_guide_point.h"

#include "mapctrl/overlays/route/route_bytes.h"
#include <algorithm>

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// A text pair: a head word with the word counts of both texts, then the texts.
bool ReadTextPair(RouteBytes& in, std::string& first, std::string& second) {
  // The low byte counts the words of the first text, the high byte those of the second: 0x0305 is
  // 5 words, then 3. The && chain also fixes the reading order.
  uint16_t head = 0;
  return in.U16(head) && in.Text(head & 0xFF, first) && in.Text(head >> 8, second);
}

// Whether text holds word, walking whole CP932 characters so that a trail
// byte never starts a match.
bool Contains(std::string_view text, std::string_view word) {
  // Adding to i instead of subtracting the word's length from the text's keeps the test right when
  // the text is shorter than the word.
  for (std::size_t i = 0; i + word.size() <= text.size(); i += plat::text::CharLength(text, i))
    if (text.compare(i, word.size(), word) == 0) return true;
  return false;
}

// A missing road counts as no highway. Class 10 is included here, while GetTurn picks its angle
// table by classes 0 and 1 alone.
bool IsHighwayClass(const CGuideRoadTable::Road* road) {
  if (road == nullptr) return false;
  const int c = road->RoadClass();
  return c == 0 || c == 1 || c == 10;
}

}  // namespace

// Also sets every section length to 0, which the loaders rely on: they read lengths only for
// sections whose mask bit is set. The picture sets are not touched here.
void CRouteGuidePoint::Reset() {
  damaged_ = false;
  kind_ = linkIndex_ = 0;
  lon_ = lat_ = 0;
  crossWord0_ = crossMask_ = 0;
  std::fill(std::begin(crossWords_), std::end(crossWords_), 0);
  imageFlag_ = crossUnread_ = 0;
  crossName_.clear();
  crossName2_.clear();
  secondPair_[0].clear();
  secondPair_[1].clear();
  names_ = CGuideNameTable();
  turns_ = CGuideTurnList();
  landmarks_ = CGuideLandmarkList();
  roads_ = CGuideRoadTable();
  std::fill(std::begin(tollHead_), std::end(tollHead_), 0);
  std::fill(std::begin(tollWords_), std::end(tollWords_), 0);
  tollUnread_ = 0;
  pointName_.clear();
  exitName_.clear();
  toll_ = 0;
  saPaWords_ = 0;
  saPaText_.clear();
  serviceCodes_.clear();
}

// Callers need both the result and Damaged(). An empty record gives kRouteBadArgument without the
// damaged mark; kRouteUnreadable comes with the mark for a bad record, and without it when a
// junction picture could not be written.
int CRouteGuidePoint::Load(RouteBytes& record, int kind, int linkIndex, int32_t lon, int32_t lat) {
  Reset();
  if (record.Size() == 0) return kRouteBadArgument;
  kind_ = kind;
  linkIndex_ = linkIndex;
  lon_ = lon;
  lat_ = lat;
  int jctStatus = kRouteOk;
  const bool ok = kind == kGuideTollRecord ? LoadToll(record) : LoadCrossing(record, jctStatus);
  if (!ok) {
    // Reset clears damaged_, so the mark has to be set after it.
    Reset();
    damaged_ = true;
    return kRouteUnreadable;
  }
  return jctStatus;
}

// The record is a head word, a mask, the lengths and values the mask announces, then the sections
// and the image block. Pictures are handled last so that damage in the other sections is found
// before any file is made.
bool CRouteGuidePoint::LoadCrossing(RouteBytes& in, int& jctStatus) {
  static constexpr uint16_t kSectionBits[9] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800,
                                               0x0400, 0x0200, 0x0100, 0x0080};
  if (!in.U16(crossWord0_) || !in.U16(crossMask_)) return false;
  // Lengths are stored without gaps: mask 0xA000 brings two words, which go to slots 0 and 2
  // (sections A and C).
  for (int s = 0; s < 9; ++s)
    if ((crossMask_ & kSectionBits[s]) && !in.U16(crossWords_[s])) return false;
  if ((crossMask_ & 0x0040) && !in.U32(imageFlag_)) return false;
  if ((crossMask_ & 0x0020) && !in.U32(crossUnread_)) return false;
  // The low byte of the first word is where section A starts, so any further head bytes are
  // stepped over.
  if (!in.Seek(crossWord0_ & 0xFF)) return false;
  // Sections A to I, each a window of its own word count.
  RouteBytes section[9];
  // An absent section has length 0 and takes no bytes. Sections F and H are not parsed, but their
  // windows must still be cut to bring the position to the following section and finally to the
  // image block.
  for (int s = 0; s < 9; ++s)
    if (!in.Sub(2 * std::size_t{crossWords_[s]}, section[s])) return false;
  if (crossWords_[0] && !ReadTextPair(section[0], crossName_, crossName2_)) return false;
  if (crossWords_[1] && !ReadTextPair(section[1], secondPair_[0], secondPair_[1])) return false;
  if (crossWords_[2] && !names_.Read(section[2])) return false;
  if (crossWords_[4] && !turns_.Read(section[4])) return false;
  if (crossWords_[6] && !landmarks_.Read(section[6])) return false;
  if (crossWords_[8] && !roads_.Read(section[8])) return false;
  // The image block follows the last section; check it before writing
  // any picture.
  if (imageFlag_ != 0) {
    images_.SetFolder(cacheFolder_);
    RouteBytes block;
    if (!in.From(in.Pos(), block) || !images_.Read(block)) return false;
  }
  if (crossWords_[3]) {
    jct_.SetFolder(routeFolder_);
    // A failed write leaves Count() above 0, so the record is kept and its status passed on
    // through jctStatus.
    jctStatus = jct_.Read(section[3]);
    if (jctStatus == kRouteUnreadable && jct_.Count() == 0) return false;  // the block did not fit
  }
  return true;
}

// Same scheme as a crossing record, with a fixed head whose byte 0 gives the start of the sections
// and bytes 12-13 the mask. Six lengths may be present, but only the first four sections are
// opened.
bool CRouteGuidePoint::LoadToll(RouteBytes& in) {
  static constexpr uint16_t kSectionBits[6] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400};
  for (uint8_t& b : tollHead_)
    if (!in.U8(b)) return false;
  const uint16_t mask = static_cast<uint16_t>(tollHead_[12] | (tollHead_[13] << 8));
  for (int s = 0; s < 6; ++s)
    if ((mask & kSectionBits[s]) && !in.U16(tollWords_[s])) return false;
  if ((mask & 0x0200) && !in.U32(tollUnread_)) return false;
  if (!in.Seek(tollHead_[0])) return false;
  RouteBytes section[4];
  for (int s = 0; s < 4; ++s)
    if (!in.Sub(2 * std::size_t{tollWords_[s]}, section[s])) return false;
  std::string unused;
  if (tollWords_[0] && !ReadTextPair(section[0], pointName_, unused)) return false;
  if (tollWords_[1] && !ReadTextPair(section[1], exitName_, unused)) return false;
  // An entry is two words, so a length of 5 words gives 2 entries. Amounts equal to kNoToll are
  // left out of the sum, and toll_ stays 0 when no entry has one.
  for (std::size_t e = 0; e < tollWords_[2] / 2u; ++e) {
    uint16_t skip = 0, toll = 0;
    if (!section[2].U16(skip) || !section[2].U16(toll)) return false;
    if (toll != kNoToll) toll_ += toll;
  }
  // Order in the section: text length in words, number of codes, the text, the codes. The count is
  // checked against the bytes left before the vector is sized.
  if (tollWords_[3]) {
    uint16_t codes = 0;
    if (!section[3].U16(saPaWords_) || !section[3].U16(codes) || !section[3].Text(saPaWords_, saPaText_)) return false;
    if (codes * std::size_t{2} > section[3].Left()) return false;
    serviceCodes_.resize(codes);
    for (uint16_t& c : serviceCodes_)
      if (!section[3].U16(c)) return false;
  }
  return true;
}

// The suffix "交差点" is added only when the name holds none of the listed words and neither the
// entering nor the leaving road is of a highway class. An empty name stays empty.
std::string CRouteGuidePoint::GetCrossingName() const {
  if (crossName_.empty()) return std::string();
  for (std::string_view word : {"ＩＣ"_sjv, std::string_view("IC"), "ＪＣＴ"_sjv, std::string_view("JCT"), "交差点"_sjv})
    if (Contains(crossName_, word)) return crossName_;
  if (IsHighwayClass(roads_.First(0)) || IsHighwayClass(roads_.First(2))) return crossName_;
  return crossName_ + std::string("交差点"_sjv);
}

// Code -1 with an empty text means no turn is known. Code 0 is straight on, with a text only when
// the route follows the road; codes 1 to 6 go clockwise from slight right to slight left.
std::string CRouteGuidePoint::GetTurn(int* turnCode) const {
  static const std::string_view kWords[7] = {std::string_view(), "右斜め前方"_sjv, "右折"_sjv, "右斜め後方"_sjv,
                                             "左斜め後方"_sjv,  "左折"_sjv,       "左斜め前方"_sjv};
  int code = -1;
  std::string word;
  const CGuideRoadTable::Road* in = roads_.First(0);
  const CGuideRoadTable::Road* out = roads_.First(2);
  // Both roads are needed: the leaving one gives the key to look up, the entering one the class
  // that selects the angle table.
  const CGuideTurnList::Entry* turn = out && in ? turns_.Find(out->roadKey) : nullptr;
  if (turn != nullptr) {
    // Nine bits can hold up to 511; angles of 360 and above fall through and leave code at -1.
    const int a = turn->turn & 0x1FF;
    if (turn->turn & 0x4000) {
      code = 0;
      word = "道なり"_sjv;
    } else if (a < 360) {
      static constexpr int kMain[6] = {44, 112, 180, 247, 315, 359};   // upper ends of codes 1-6, class 0 or 1
      static constexpr int kOther[6] = {67, 112, 180, 247, 292, 337};  // the same for other classes
      const bool main = in->RoadClass() == 0 || in->RoadClass() == 1;
      const int* upper = main ? kMain : kOther;
      // For class 0 or 1 only exactly 0 degrees is straight; otherwise 338 through 359 and 0
      // through 22 are.
      if (main ? a == 0 : (a < 23 || a >= 338)) {
        code = 0;
      } else {
        // Takes the first range whose upper end is not below the angle. At 50 degrees, class 0 or
        // 1 passes 44 and gets code 2 (右折), while other classes stop at 67 with code 1 (右斜め前方).
        code = 1;
        while (code < 6 && a > upper[code - 1]) ++code;
      }
      word = kWords[code];
    }
  }
  if (turnCode) *turnCode = code;
  return word;
}

// Joins the crossing name and the direction of the leaving road. Either may be missing: without a
// name there are no leading spaces, and without a direction the name stands alone.
std::string CRouteGuidePoint::GetGuideText(bool withSuffix) const {
  std::string text = withSuffix ? GetCrossingName() : crossName_;
  const CGuideRoadTable::Road* out = roads_.First(2);
  std::string direction;
  // An entry found with an empty text is treated like no entry, so "方面" does not appear by itself.
  if (out != nullptr && names_.FindName(out->roadKey, direction) && !direction.empty()) {
    if (!text.empty()) text += "  ";
    text += direction;
    if (!Contains(direction, "方面"_sjv)) text += "方面"_sjv;
  }
  return text;
}
