// The route result file writer of the tests.
#include "tests/support/route_file_writer.h"

#include <algorithm>
#include <cstdlib>

namespace pntest {
namespace {

// Builds route files and guide records as byte strings, low byte first. The file writers assemble
// the links before the header, because the header holds counts, sums or offsets known only
// afterwards. CrossingRecord and TollRecord likewise build their sections first, then a mask of
// those present and their lengths, and join the parts last; their results can serve as a guide's
// record in WriteRouteFile. Many lengths count 16-bit words, which is why Even pads odd data.
void Le16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
// Without the zero byte, halving an odd size would drop the last byte from the stored length.
std::string Even(std::string s) {
  if (s.size() % 2) s += '\0';
  return s;
}
// A text pair whose second text is empty.
std::string TextPair(const std::string& text) {
  // "abc" becomes the word count 2 followed by four bytes, the last one zero.
  const std::string t = Even(text);
  std::string b;
  Le16(b, static_cast<uint32_t>(t.size() / 2));
  return b + t;
}

}  // namespace

// The filler depends on seed and position, so pictures with nearby seeds differ; a length below 8
// cuts the signature itself.
std::string FixturePng(int seed, std::size_t length) {
  std::string png = "\x89PNG\r\n\x1a\n";
  while (png.size() < length) png += static_cast<char>('A' + (seed + png.size()) % 26);
  png.resize(length);
  return png;
}

std::string WritePRouteFile(const PRouteFixture& route) {
  std::string links;
  uint32_t total = 0;
  for (const PRouteFixtureLink& l : route.links) {
    const POINT first = l.points.empty() ? POINT{} : l.points.front();
    Le32(links, static_cast<uint32_t>(first.x));
    Le32(links, static_cast<uint32_t>(first.y));
    Le16(links, l.attribute);
    Le16(links, l.metres);
    // The first point is stored in full, so four points give a count of 3; the empty check keeps
    // size() - 1 from wrapping.
    Le16(links, static_cast<uint32_t>(l.points.empty() ? 0 : l.points.size() - 1));
    for (std::size_t k = 1; k < l.points.size(); ++k) {
      // Division drops any remainder, so coordinates should differ by multiples of 10; a step of
      // -30 is stored as 0xFFFD.
      Le16(links, static_cast<uint16_t>((l.points[k].x - l.points[k - 1].x) / 10));
      Le16(links, static_cast<uint16_t>((l.points[k].y - l.points[k - 1].y) / 10));
    }
    total += l.metres;
  }
  // The fields below fill 20 bytes. A smaller headerLength is still written as given, but the
  // links start at byte 20.
  const std::size_t headerBytes = std::max<std::size_t>(route.headerLength, 20);
  std::string header;
  Le32(header, 0);
  header += static_cast<char>(route.headerLength);
  header += '\0';
  Le16(header, static_cast<uint32_t>(route.linkCount < 0 ? route.links.size() : route.linkCount));
  Le32(header, static_cast<uint32_t>(headerBytes));
  Le32(header, 0);
  // A sum beyond 16 bits is capped: 70000 metres are written as 65535.
  Le16(header, route.metres != 0 ? route.metres : std::min<uint32_t>(total, 0xFFFF));
  Le16(header, 0);
  header.resize(headerBytes, '\0');
  return header + links;
}

std::string WriteRouteFile(const RouteFixture& route) {
  // A nonzero fixedBytes must be at least 14, because the unsigned fixed - 14 used for the padding
  // would wrap.
  const std::size_t fixed = route.fixedBytes == 0 ? 14 : route.fixedBytes;
  // The fields take 33 bytes and the size is rounded up to even, so the default header is 34 bytes
  // long.
  const std::size_t headerBytes = (std::max<std::size_t>(route.headerLength, 33) + 1) & ~std::size_t{1};
  std::string links, guides;
  int written = 0;
  for (const RouteFixtureLink& l : route.links) {
    // Bits 0-3, 5 and 6 are rebuilt from the fixture: flags 0x410 with two guides and extra4
    // become 0x432. Four bits limit a link to 15 guides.
    uint16_t flags = static_cast<uint16_t>((l.flags & ~0x6F) | (l.guides.size() & 0x0F));
    if (l.extra6) flags |= 0x40;
    if (l.extra4) flags |= 0x20;
    const POINT first = l.points.empty() ? POINT{} : l.points.front();
    Le32(links, static_cast<uint32_t>(first.x));
    Le32(links, static_cast<uint32_t>(first.y));
    Le16(links, flags);
    Le16(links, l.metres);
    Le16(links, static_cast<uint32_t>(l.points.empty() ? 0 : l.points.size() - 1));
    links.append(fixed - 14, '\0');
    if (l.extra6) links.append(6, '\x66');
    if (l.extra4) links.append(4, '\x44');
    for (const RouteFixtureGuide& g : l.guides) {
      const std::string record = Even(g.record);
      Le16(links, static_cast<uint32_t>(g.kind) << 12);
      Le16(links, static_cast<uint32_t>(record.size() / 2));
      Le32(links, 0);
      // Records gather in the order of their entries, so adding up the entry lengths locates each
      // one.
      guides += record;
      ++written;
    }
    for (std::size_t k = 1; k < l.points.size(); ++k) {
      Le16(links, static_cast<uint16_t>((l.points[k].x - l.points[k - 1].x) / 10));
      Le16(links, static_cast<uint16_t>((l.points[k].y - l.points[k - 1].y) / 10));
    }
  }
  std::string header;
  Le32(header, 0);
  header += static_cast<char>(route.headerLength);
  header += '\0';
  Le16(header, static_cast<uint32_t>(route.links.size()));
  Le32(header, static_cast<uint32_t>(headerBytes));
  Le32(header, 0);
  Le16(header, route.toll);
  Le16(header, static_cast<uint32_t>(route.guideCount < 0 ? written : route.guideCount));
  // Offset of the end of the links, where the skipped words begin.
  Le32(header, static_cast<uint32_t>(headerBytes + links.size()));
  Le32(header, 0);
  Le16(header, route.skipWords);
  Le16(header, route.minutes);
  header += static_cast<char>(route.fixedBytes);
  header.resize(headerBytes, '\0');
  return header + links + std::string(2 * std::size_t{route.skipWords}, '\x5A') + guides;
}

std::string CrossingRecord(const CrossingFixture& c) {
  std::string sections[9];
  if (!c.name.empty()) sections[0] = TextPair(c.name);
  if (!c.directions.empty()) {
    std::string& s = sections[2];
    s += static_cast<char>(c.directions.size());
    s += '\0';
    for (const auto& d : c.directions) {
      const std::string t = Even(d.name);
      // The word count sits in the upper half: a four-byte name gives 0x00020000.
      Le32(s, static_cast<uint32_t>(t.size() / 2) << 16);
      Le32(s, static_cast<uint32_t>(d.roadKey));
      s += t;
    }
  }
  if (!c.junctionPictures.empty()) {
    std::string& s = sections[3];
    s += '\0';
    s += static_cast<char>(c.junctionPictures.size() << 2);
    s.append(4, '\0');
    // All lengths precede all bytes and count words, so an odd-sized picture would shift the ones
    // after it.
    for (const std::string& p : c.junctionPictures) Le16(s, static_cast<uint32_t>(p.size() / 2));
    for (const std::string& p : c.junctionPictures) s += p;
  }
  if (!c.turns.empty()) {
    std::string& s = sections[4];
    Le32(s, 4 | (static_cast<uint32_t>(c.turns.size()) << 8));
    for (const auto& t : c.turns) {
      Le16(s, 0);
      Le16(s, t.turn);
      Le32(s, static_cast<uint32_t>(t.roadKey));
    }
  }
  if (!c.landmarks.empty()) {
    std::string& s = sections[6];
    Le16(s, 2 | (static_cast<uint32_t>(c.landmarks.size()) << 8));
    for (const auto& [x, y] : c.landmarks) {
      Le16(s, 7);
      Le16(s, 0);
      Le16(s, x);
      Le16(s, y);
    }
  }
  bool anyRoad = false;
  for (const auto& list : c.roads) anyRoad |= !list.empty();
  if (anyRoad) {
    std::string head(32, '\0'), body;
    for (int n = 0; n < 4; ++n) {
      head[20 + n] = static_cast<char>(c.roads[n].size());
      // Offsets count from the start of the section, head included. If the first list holds one
      // road of two points without a symbol, 18 bytes, the second list starts at 50.
      const std::size_t at = 32 + body.size();
      head[24 + 2 * n] = static_cast<char>(at & 0xFF);
      head[25 + 2 * n] = static_cast<char>(at >> 8);
      for (const FixtureRoad& r : c.roads[n]) {
        // The class takes the top four bits, and the symbol bit announces two more words before
        // the points: class 3 with a symbol gives 0x30080000.
        Le32(body, (static_cast<uint32_t>(r.roadClass) << 28) | (r.symbol ? 0x080000u : 0u));
        Le32(body, static_cast<uint32_t>(r.key));
        Le16(body, static_cast<uint32_t>(r.points.size()));
        if (r.symbol) {
          Le16(body, 9);
          Le16(body, 1);
        }
        for (const auto& [x, y] : r.points) Le32(body, x | (static_cast<uint32_t>(y) << 16));
      }
    }
    sections[8] = head + body;
  }
  bool anyPicture = false;
  for (const auto& g : c.pictures) anyPicture |= !g.empty();
  static constexpr uint16_t kBits[9] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0x0080};
  uint16_t mask = anyPicture ? 0x0040 : 0;
  std::string counts;
  for (int s = 0; s < 9; ++s) {
    // Padding must come before the count is taken; counts then follow section order, with no entry
    // for an empty section.
    sections[s] = Even(sections[s]);
    if (sections[s].empty()) continue;
    mask |= kBits[s];
    Le16(counts, static_cast<uint32_t>(sections[s].size() / 2));
  }
  if (anyPicture) Le32(counts, 1);
  std::string record;
  // The length covers this word, the mask and the counts: a record with only a name gives 6 and
  // mask 0x8000.
  Le16(record, static_cast<uint32_t>(4 + counts.size()));
  Le16(record, mask);
  record += counts;
  for (const std::string& s : sections) record += s;
  if (anyPicture) {
    std::string block;
    block += static_cast<char>(16);
    block += '\0';
    Le16(block, 0xE000);
    for (const auto& g : c.pictures) Le32(block, g.empty() ? 0 : 1);
    for (const auto& g : c.pictures) {
      if (g.empty()) continue;
      block += '\0';
      block += static_cast<char>(g.size() << 2);
      block.append(4, '\0');
      // Sizes here are 32-bit byte counts, unlike the word counts of the junction pictures.
      for (const std::string& p : g) Le32(block, static_cast<uint32_t>(p.size()));
      for (const std::string& p : g) block += p;
    }
    record += block;
  }
  // A picture of odd length can leave the block odd, so the whole record is padded again.
  return Even(record);
}

std::string TollRecord(const TollFixture& t) {
  std::string sections[4];
  if (!t.pointName.empty()) sections[0] = TextPair(t.pointName);
  if (!t.exitName.empty()) sections[1] = TextPair(t.exitName);
  for (uint16_t v : t.tolls) {
    Le16(sections[2], 0);
    Le16(sections[2], v);
  }
  // The flag alone creates the section: with no text or codes it still holds two zero words and
  // sets its mask bit.
  if (t.serviceArea) {
    const std::string text = Even(t.serviceText);
    Le16(sections[3], static_cast<uint32_t>(text.size() / 2));
    Le16(sections[3], static_cast<uint32_t>(t.serviceCodes.size()));
    sections[3] += text;
    for (uint16_t c : t.serviceCodes) Le16(sections[3], c);
  }
  uint16_t mask = 0;
  std::string counts;
  static constexpr uint16_t kBits[4] = {0x8000, 0x4000, 0x2000, 0x1000};
  for (int s = 0; s < 4; ++s) {
    if (sections[s].empty()) continue;
    mask |= kBits[s];
    Le16(counts, static_cast<uint32_t>(sections[s].size() / 2));
  }
  std::string head(14, '\0');
  // The counts follow the fixed 14 bytes, so one section present gives 16.
  head[0] = static_cast<char>(14 + counts.size());
  head[5] = static_cast<char>(t.facilities);
  head[12] = static_cast<char>(mask & 0xFF);
  head[13] = static_cast<char>(mask >> 8);
  std::string record = head + counts;
  for (const std::string& s : sections) record += s;
  return record;
}

}  // namespace pntest
