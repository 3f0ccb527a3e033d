/*
 * Checks the photo reader, which takes a point's position, name and map datum from the EXIF block
 * of a JPEG. Most tests build a photo in memory, write it to a file, import it through the engine
 * and then look at the stored points and the header. The tables for rational numbers and for the
 * datum conversion call those functions directly. Broken blocks are made by damaging a good one in
 * a single place, so that each row fails for its own reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "exchange/datum.h"
#include "exchange/jpeg_reader.h"
#include "exchange_fixture.h"
#include "exif_builder.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace exif_test;
using namespace parsora;

namespace {

using Rationals3 = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// 35 39 29.37 N, 139 44 28.50 E: (35*3600 + 39*60 + 29) s and
// (139*3600 + 44*60 + 28) s, the hundredths dropped.
const Rationals3 kLat = {{35, 1}, {39, 1}, {2937, 100}};
const Rationals3 kLon = {{139, 1}, {44, 1}, {2850, 100}};
constexpr std::int32_t kLatMs = 128369000, kLonMs = 503068000;

// The defaults describe a complete photo in little-endian order, north and east, with no datum. An
// empty optional leaves the entry out of the directory altogether, which is a different case from
// an entry holding an empty text.
struct Photo {
  bool big = false;
  std::optional<std::string> latRef = "N", lonRef = "E";
  Rationals3 lat = kLat, lon = kLon;
  std::optional<std::string> datum;
  std::optional<std::string> description;
};

// The numbers are EXIF tags: 270 is the image description in the first directory; in the GPS
// directory 1 and 3 are the latitude and longitude references, 2 and 4 the values and 18 the map
// datum. They are added in rising order, as TIFF asks of a directory. The position itself is
// written in every photo made here.
std::string MakePhoto(const Photo& p) {
  ExifBuilder b(p.big);
  std::vector<Entry> ifd0, gps;
  if (p.description) ifd0.push_back(b.Ascii(270, *p.description));
  if (p.latRef) gps.push_back(b.Ascii(1, *p.latRef));
  gps.push_back(b.Rationals(2, p.lat));
  if (p.lonRef) gps.push_back(b.Ascii(3, *p.lonRef));
  gps.push_back(b.Rationals(4, p.lon));
  if (p.datum) gps.push_back(b.Ascii(18, *p.datum));
  return Jpeg(b.Tiff(ifd0, gps), App0());
}

using JpegTest = ExchangeTest;

TEST_F(JpegTest, BothByteOrdersGiveTheSamePoint) {
  // The same photo is imported in both byte orders and must give the same numbers. The second
  // import replaces the first, so one point is expected each time and not two.
  for (bool big : {false, true}) {
    Photo photo;
    photo.big = big;
    photo.description = std::string("東京タワー"_sjv);
    std::string path = Put("photo.jpg", MakePhoto(photo));
    ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0) << big << engine_.LastMessage();
    auto p = Points();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(PointsSeen(), 1);
    EXPECT_EQ(p[0].lat, kLatMs) << big;
    EXPECT_EQ(p[0].lon, kLonMs) << big;
    EXPECT_EQ(Str(p[0].name), std::string("東京タワー"_sjv));
    EXPECT_EQ(Str(p[0].genre), std::string("ジャンルなし"_sjv));
    EXPECT_EQ(Str(p[0].subGenre), std::string("サブジャンルなし"_sjv));
    EXPECT_EQ(Str(p[0].origFileName), "photo.jpg");
    EXPECT_EQ(strlen(p[0].pointId), 32u);
    EXPECT_EQ(p[0].frameColor, 0);  // the photo reader leaves the label fields at 0
    EXPECT_EQ(p[0].backColor, 0);
    // The photo itself is its attachment.
    EXPECT_EQ(p[0].attachFlag, 1);
    EXPECT_EQ(Bytes(Str(p[0].attachFolder) + "photo.jpg"), MakePhoto(photo));
    tagSHEADERINFO h = Header();
    EXPECT_EQ(h.kind, 0);
    EXPECT_EQ(h.datum, -1);  // no map datum: taken as Tokyo, not converted
    EXPECT_EQ(h.notation, 0);
    EXPECT_EQ(h.keepMode, 0);
  }
}

TEST(JpegRationals, DegreesMinutesSecondsToMilliseconds) {
  // The fraction of the minutes counts only when no seconds are given. 39.5 minutes with 0 seconds
  // become 39 min 30 s, or 126000 + 2370 = 128370 s, but 39.25 minutes with 10 seconds become 39
  // min 10 s, or 128350 s. Seconds of 0/0 stand for none, whereas 5/0 is refused like a zero
  // denominator in degrees or minutes.
  struct Case {
    ExifRational d, m, s;
    bool ok;
    std::int32_t ms;
  } cases[] = {
      {{35, 1}, {39, 1}, {2937, 100}, true, 128369000},  // hundredths of a second dropped
      {{35, 1}, {3950, 100}, {0, 1}, true, 128370000},   // fractional minutes give 30 s
      {{70, 2}, {79, 2}, {0, 1}, true, 128370000},       // 35 deg 39.5 min
      {{35, 1}, {3950, 100}, {0, 0}, true, 128370000},   // seconds unused
      {{35, 1}, {3925, 100}, {10, 1}, true, 128350000},  // seconds given: minute fraction lost
      {{35, 1}, {39, 1}, {0, 1}, true, 128340000},
      {{35, 1}, {3933, 100}, {0, 1}, true, 128359800},  // 0.33 min = 19.8 s, exactly
      {{35, 0}, {39, 1}, {0, 1}, false, 0},
      {{35, 1}, {39, 0}, {0, 1}, false, 0},
      {{35, 1}, {39, 1}, {5, 0}, false, 0},
      {{4000000000u, 1}, {0, 1}, {0, 1}, false, 0},  // beyond 32 bits
  };
  for (const Case& c : cases) {
    const ExifRational dms[3] = {c.d, c.m, c.s};
    std::int32_t v = -1;
    EXPECT_EQ(RationalsToMilliseconds(dms, &v), c.ok) << c.d.num << " " << c.m.num << "/" << c.m.den;
    // The value is compared only on success; what a refusal leaves behind is not part of the
    // contract tested here.
    if (c.ok) {
      EXPECT_EQ(v, c.ms) << c.m.num << "/" << c.m.den;
    }
  }
}

TEST_F(JpegTest, SouthernAndWesternReferencesAreRefused) {
  // A position in the south or west is refused and never read as its northern or eastern mirror.
  // The letter's case does not matter, and a photo without references is taken as north and east.
  struct Case {
    std::optional<std::string> lat, lon;
    long result;
  } cases[] = {{"S", "E", kErrData}, {"s", "E", kErrData}, {"N", "W", kErrData},
               {"N", "w", kErrData}, {"N", "E", 0},        {std::nullopt, std::nullopt, 0}};
  for (const Case& c : cases) {
    Photo photo;
    photo.latRef = c.lat;
    photo.lonRef = c.lon;
    EXPECT_EQ(engine_.AnalysisFile(Put("ref.jpeg", MakePhoto(photo)).c_str()), c.result) << c.lat.value_or("-");
    EXPECT_EQ(Points().size(), c.result == 0 ? 1u : 0u);
  }
}

TEST_F(JpegTest, WgsPositionsAreConvertedToTokyo) {
  // 35 40 52.45 N, 139 46 1.65 E (Tokyo Station, WGS84), read as whole
  // seconds: 128452000 / 503161000. The Tokyo values were computed
  // independently (Python, Bowring's formula, same datum shift).
  const Rationals3 lat = {{35, 1}, {40, 1}, {5245, 100}}, lon = {{139, 1}, {46, 1}, {165, 100}};
  // The header's datum is -1 when the photo names none, 0 for a name that is not WGS 84 and 1 for
  // WGS 84, however the name is spelled here. Only the last is converted: the latitude falls by
  // 11662 ms and the longitude grows by 11643 ms. "ITRF" counts as 0, so its position stays as
  // written.
  struct Case {
    std::optional<std::string> datum;
    int headerDatum;
    std::int32_t lat, lon;
  } cases[] = {{std::nullopt, -1, 128452000, 503161000},
               {"TOKYO", 0, 128452000, 503161000},
               {"ITRF", 0, 128452000, 503161000},
               {"WGS-84", 1, 128440338, 503172643},
               {"wgs84", 1, 128440338, 503172643}};
  for (const Case& c : cases) {
    Photo photo;
    photo.lat = lat;
    photo.lon = lon;
    photo.datum = c.datum;
    ASSERT_EQ(engine_.AnalysisFile(Put("datum.jpg", MakePhoto(photo)).c_str()), 0) << c.datum.value_or("-");
    auto p = Points();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Header().datum, c.headerDatum) << c.datum.value_or("-");
    EXPECT_EQ(p[0].lat, c.lat) << c.datum.value_or("-");
    EXPECT_EQ(p[0].lon, c.lon) << c.datum.value_or("-");
  }
}

TEST_F(JpegTest, NameFromDescriptionOrFileName) {
  const std::string cut = std::string(199, 'a') + std::string("あ"_sjv);  // 201 bytes
  // A missing, empty or blank description gives way to the file name, with its extension and its
  // case kept. In the 201-byte description the last character takes bytes 200 and 201, so a name
  // limited to 200 bytes has to drop it whole.
  struct Case {
    std::optional<std::string> description;
    std::string name;
  } cases[] = {{std::nullopt, "IMG_0001.JPG"},
               {"  ", "IMG_0001.JPG"},
               {"", "IMG_0001.JPG"},
               {cut, std::string(199, 'a')},  // never half a character
               {"Harbour", "Harbour"}};
  for (const Case& c : cases) {
    Photo photo;
    photo.description = c.description;
    ASSERT_EQ(engine_.AnalysisFile(Put("IMG_0001.JPG", MakePhoto(photo)).c_str()), 0);
    EXPECT_EQ(Str(Points().at(0).name), c.name);
  }
}

TEST_F(JpegTest, IconBesideThePhotoIsCopiedToo) {
  // The icon must share the photo's whole base name: "photograph.ico" merely begins with "photo"
  // and stays behind.
  std::string path = Put("photo.jpg", MakePhoto({}));
  Put("photo.ico", "icon");
  Put("photograph.ico", "other");
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  tagSREGPOINTDATA p = Points().at(0);
  EXPECT_EQ(p.attachFlag, 1);
  EXPECT_EQ(Bytes(Str(p.attachFolder) + "photo.ico"), "icon");
  EXPECT_TRUE(plat::fs::Exists(Str(p.attachFolder) + "photo.jpg"));
  EXPECT_FALSE(plat::fs::Exists(Str(p.attachFolder) + "photograph.ico"));
  // Clearing the engine deletes the attachment folder on disk. The record copied out before still
  // holds the path, but nothing is there any more.
  engine_.Clear();
  EXPECT_FALSE(plat::fs::Exists(Str(p.attachFolder)));
}

TEST_F(JpegTest, App1MustComeBeforeOtherSegments) {
  // The search for APP1 steps over an APP0 segment and gives up at any other kind tried here, such
  // as a quantisation table. The last check also shows that the points of the earlier good files
  // do not outlive a failed import.
  ExifBuilder b(false);
  std::string tiff = b.Tiff({}, {b.Rationals(2, kLat), b.Rationals(4, kLon)});
  EXPECT_EQ(engine_.AnalysisFile(Put("a.jpg", Jpeg(tiff)).c_str()), 0);
  EXPECT_EQ(engine_.AnalysisFile(Put("b.jpg", Jpeg(tiff, App0())).c_str()), 0);
  EXPECT_EQ(engine_.AnalysisFile(Put("c.jpg", Jpeg(tiff, QuantisationTable())).c_str()), kErrData);
  EXPECT_EQ(engine_.AnalysisFile(Put("d.jpg", std::string("\xFF\xD8\xFF\xD9", 4)).c_str()), kErrData);
  EXPECT_EQ(Points().size(), 0u);
}

// Blocks whose offsets, counts, types or structure are broken: each is
// refused with 0x1000002, without reading outside the file.
TEST_F(JpegTest, MalformedBlocksAreRefused) {
  // The two entries are kept apart from the finished block so that a row can reuse the latitude's
  // valid data under a false type or count, leaving that as the only defect.
  ExifBuilder b(false);
  const Entry lat = b.Rationals(2, kLat), lon = b.Rationals(4, kLon);
  auto tiffWith = [&](const Entry& latitude) { return b.Tiff({}, {latitude, lon}); };
  const std::string good = b.Tiff({}, {lat, lon});
  // Overwrites bytes in place, so the length and all other offsets stay right. In the TIFF header
  // the byte order is at 0, the number 42 at 2 and the offset of the first directory at 4.
  auto patched = [&](std::size_t at, const std::string& bytes) {
    std::string t = good;
    t.replace(at, bytes.size(), bytes);
    return t;
  };
  // Some rows aim at arithmetic: 0x20000001 rationals of 8 bytes are 0x100000008 bytes, which 32
  // bits would cut to a harmless 8. A directory at the last byte has no room for its two-byte
  // entry count. A segment length includes its own two bytes, so 1 is impossible; a length of 10
  // leaves, after those two and the six of the Exif signature, only two bytes for an eight-byte
  // TIFF header.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"signature", [&] {
         std::string j = Jpeg(good);
         j[j.find("Exif") + 3] = 'g';
         return j;
       }()},
      {"byte order", Jpeg(patched(0, "XX"))},
      {"magic number", Jpeg(patched(2, b.U16(43)))},
      {"first directory beyond the block", Jpeg(patched(4, b.U32(0xFFFFFFF0u)))},
      {"too many entries", Jpeg(std::string("II") + b.U16(42) + b.U32(8) + b.U16(0xFFFF) + std::string(30, '\0'))},
      {"directory at the block's last byte", Jpeg(patched(4, b.U32(static_cast<std::uint32_t>(good.size() - 1))))},
      {"GPS directory beyond the block", Jpeg(b.Tiff({b.Long(34853, 0x7FFFFF00u)}, {}))},
      {"data beyond the block", Jpeg(tiffWith(Entry{2, 5, 3, b.U32(0xFFFFFFF0u)}))},
      {"count overflowing the size", Jpeg(tiffWith(Entry{2, 5, 0x20000001u, b.U32(8)}))},
      {"signed rationals", Jpeg(tiffWith(Entry{2, 10, 3, lat.data}))},
      {"two rationals", Jpeg(tiffWith(Entry{2, 5, 2, lat.data.substr(0, 16)}))},
      {"unknown type", Jpeg(tiffWith(Entry{2, 13, 3, lat.data}))},
      {"zero denominator", Jpeg(tiffWith(b.Rationals(2, {{35, 0}, {39, 1}, {0, 1}})))},
      {"APP1 longer than the file", [&] {
         // With no APP0 in front, bytes 4 and 5 are the length of APP1, after the start marker and
         // the segment marker. They now claim 65535 bytes.
         std::string j = Jpeg(good);
         j[4] = j[5] = '\xFF';
         return j;
       }()},
      {"APP0 length 1", std::string("\xFF\xD8\xFF\xE0\x00\x01\xFF\xE1", 8) + std::string(40, '\0')},
      {"APP1 too short for a TIFF header", std::string("\xFF\xD8\xFF\xE1\x00\x0A", 6) + "Exif" + std::string(8, '\0')},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Put("bad.jpg", bytes).c_str()), kErrData) << what;
    EXPECT_EQ(Points().size(), 0u) << what;
  }
}

TEST_F(JpegTest, EveryCutOfAPhotoIsReadSafely) {
  Photo photo;
  photo.big = true;
  photo.description = "cut";
  photo.datum = "WGS-84";
  const std::string whole = MakePhoto(photo);
  // Every proper prefix from one byte up is imported. Either a point or a data error is accepted,
  // since a cut near the end can leave the block whole; a crash or another code is not.
  for (std::size_t n = 1; n < whole.size(); ++n) {
    long r = engine_.AnalysisFile(Put("cut.jpg", whole.substr(0, n)).c_str());
    EXPECT_TRUE(r == kErrData || r == 0) << n;
  }
  // The block reaches two bytes past APP1, so a file that ends right after
  // the end marker still reads.
  EXPECT_EQ(engine_.AnalysisFile(Put("cut.jpg", whole).c_str()), 0);
}

TEST_F(JpegTest, DirectoriesThatPointInACircleAreReadOnce) {
  for (bool big : {false, true}) {
    ExifBuilder b(big);
    // The GPS directory points at itself (as GPS) and back at the first
    // directory (as Exif); the first directory points at the GPS one.
    const std::size_t gpsAt = 8 + ExifBuilder::DirectorySize({b.Long(34853, 0)});
    // Tag 34853 points to a GPS directory and 34665 to an Exif one. Offset 8 is the first
    // directory, straight after the eight-byte header, so both pointers here lead to directories
    // already visited.
    std::vector<Entry> gps = {b.Rationals(2, kLat), b.Rationals(4, kLon), b.Long(34665, 8),
                              b.Long(34853, static_cast<std::uint32_t>(gpsAt))};
    // The block is joined by hand because the pointers have to know where each directory lands:
    // the first at 8, the GPS one right behind it at gpsAt.
    std::string tiff = std::string(big ? "MM" : "II") + b.U16(42) + b.U32(8) +
                       b.Directory({b.Long(34853, static_cast<std::uint32_t>(gpsAt))}, 8) + b.Directory(gps, gpsAt);
    ASSERT_EQ(engine_.AnalysisFile(Put("loop.jpg", Jpeg(tiff)).c_str()), 0) << big;
    EXPECT_EQ(Points().at(0).lat, kLatMs);

    // The reader is also opened on its own, to see what it collected: one entry in the first
    // directory, four in the GPS one, and none under Exif.
    CExifReader exif;
    exif.Open(Jpeg(tiff));
    EXPECT_EQ(exif.BigEndian(), big);
    EXPECT_EQ(exif.Directory(0).size(), 1u);
    EXPECT_EQ(exif.Directory(2).size(), 0u);  // the Exif pointer led back to the first directory
    EXPECT_EQ(exif.Directory(3).size(), 4u);
  }
}

TEST(DatumConversion, MatchesIndependentlyComputedPoints) {
  // Expected values: Python, geodetic -> geocentric on GRS80, shift, then
  // Bowring's inverse on Bessel 1841, rounded to whole milliseconds.
  struct Case {
    // The shift is not a constant. Latitude falls by 11662 ms at Tokyo Station but by 8729 ms near
    // Sapporo, so one point alone would not prove the formula.
    std::int32_t lat, lon, tokyoLat, tokyoLon;
  } cases[] = {
      {128452450, 503161650, 128440788, 503173293},  // Tokyo Station
      {124985000, 487768400, 124973332, 487778586},  // near Osaka
      {155000000, 509000000, 154991271, 509013482},  // near Sapporo
  };
  for (const Case& c : cases) {
    std::int32_t lat = 0, lon = 0;
    geo141_ITRF94toTokyo97_msec(c.lat, c.lon, &lat, &lon);
    EXPECT_EQ(lat, c.tokyoLat) << c.lat;
    EXPECT_EQ(lon, c.tokyoLon) << c.lon;
  }
  // The adapter takes longitude first and calls the converter with the
  // latitude first.
  CDatumCvt cvt;
  std::int32_t lon = 0, lat = 0;
  // Swapped arguments would still compile, as all are 32-bit integers; the expected values catch
  // it. One millisecond of rounding is allowed here, and a null output pointer must give 0 instead
  // of a result.
  ASSERT_EQ(cvt.WgsToTokyo(503161650, 128452450, &lon, &lat), 1);
  EXPECT_NEAR(lat, 128440788, 1);
  EXPECT_NEAR(lon, 503173293, 1);
  EXPECT_EQ(cvt.WgsToTokyo(503161650, 128452450, nullptr, &lat), 0);
  EXPECT_EQ(cvt.IsAvailable(), 1);
}

}  // namespace
