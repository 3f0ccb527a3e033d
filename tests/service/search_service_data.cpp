/*
 * Builds the fixed tables that the search handlers filter, and measures places and matches text
 * for them. A table is a function-local static: the first call builds it, even when several
 * threads make that call at once, and it lives until the program ends, so handlers may keep
 * pointers into it. At turns metre offsets into coordinates, and DistanceMetres and InSquare
 * divide by the same factor. Searches that do not sort by distance answer in table order.
 */
#include "tests/service/search_service_data.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "platform/text/sjis_literal.h"
#include "tests/service/search_service.h"

using namespace plat::literals;

namespace testservice::searchdata {

namespace {

std::string Num(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Where set, the text just before At repeats the number of direct children by hand: 2 districts
// for city 101, and 1234 and 3 for the loop limits below. It and the flags must change with the
// rows.
std::vector<AddressNode> MakeAddressNodes() {
  const std::string pref = "13";
  // Child flags: character k tells whether level k + 3 (大字, 字/丁目, block,
  // parcel, branch number) exists below the place.
  std::vector<AddressNode> nodes = {
      {{"13", "101"}, "千代田区"_sj, "ちよだく"_sj, "2", At(0, 0), "1111100"},
      {{"13", "102"}, "中央区"_sj, "ちゅうおうく"_sj, "0", At(2000, 0), "0000000"},
      {{"13", "103"}, "港区"_sj, "みなとく"_sj, "0", At(0, -3000), "0000000"},
      {{"27", "127"}, "大阪市北区"_sj, "おおさかしきたく"_sj, "0", At(-400000, -100000), "0000000"},
      {{"13", "101", "001"}, "丸の内"_sj, "まるのうち"_sj, "2", At(100, 0), "1111000"},
      {{"13", "101", "002"}, "大手町"_sj, "おおてまち"_sj, "1", At(100, 300), "0100000"},
      {{"13", "101", "001", "001"}, "一丁目"_sj, "", "1234", At(110, 0), "1110000"},
      {{"13", "101", "001", "002"}, "二丁目"_sj, "", "3", At(120, 0), "0010000"},
      {{"13", "101", "002", "001"}, "一丁目"_sj, "", "", At(100, 310), "0000000"},
  };
  // With the default cnt of 200 these blocks fill six pages and leave 34 for a seventh. Only block
  // 00001 has flags set, since the parcels and branches below hang from it alone.
  for (int n = 1; n <= 1234; ++n)
    nodes.push_back({{pref, "101", "001", "001", Num("%05d", n)}, std::to_string(n) + "番"_sj, "", "",
                     At(110 + n, 0), n == 1 ? "0001100" : "0000000"});
  for (int n = 1; n <= 3; ++n)
    nodes.push_back({{pref, "101", "001", "002", Num("%05d", n)}, std::to_string(n) + "番"_sj, "", "",
                     At(120, n), "0000000"});
  for (int n = 1; n <= 3; ++n)
    nodes.push_back({{pref, "101", "001", "001", "00001", Num("%05d", n)}, std::to_string(n) + "番地"_sj, "", "",
                     At(111, n), n == 1 ? "0000100" : "0000000"});
  for (int n = 1; n <= 2; ++n)
    nodes.push_back({{pref, "101", "001", "001", "00001", "00001", Num("%05d", n)}, std::to_string(n) + "号"_sj, "",
                     "", At(111, 10 + n), ""});
  return nodes;
}

std::vector<Facility> MakeFacilities() {
  std::vector<Facility> list;
  for (int n = 1; n <= 120; ++n)
    list.push_back({Num("R%03d", n), "ラーメン店"_sj + Num("%03d", n), "大阪府大阪市北区"_sj, "5300001",
                    Num("06-0000-0%03d", n), "27", "127", "01001", "", At(-400000 + n, -100000)});
  // From the centre, rad 700 takes N4 at (700,700) but not N5 at (600,800), although their
  // distances, 990 and 1000 metres, are close.
  const struct {
    const char* id;
    std::string name, genre;
    int east, north;
  } nearby[] = {
      {"N1", "麺屋一"_sj, "01001", 0, 100},     {"N2", "麺屋二"_sj, "01001", 300, 0},
      {"N3", "麺屋三"_sj, "01001", 0, -500},    {"N4", "麺屋四"_sj, "01001", 700, 700},
      {"N5", "麺屋五"_sj, "01001", 600, 800},   {"N6", "麺屋六"_sj, "01001", 800, 800},
      {"N7", "麺屋七"_sj, "01001", 1200, 0},    {"C1", "喫茶一"_sj, "01002", 0, 200},
      {"C2", "喫茶二"_sj, "01002", 400, 300},   {"P1", "駐車場一"_sj, "02001", 100, 0},
  };
  for (const auto& f : nearby)
    list.push_back({f.id, f.name, "東京都千代田区"_sj, "1000001", "03-0000-0000", "13", "101", f.genre,
                    "note " + std::string(f.id), At(f.east, f.north)});
  return list;
}

}  // namespace

Place At(int eastMetres, int northMetres) {
  return Place{SearchService::kCentreLon + eastMetres * SearchService::kMsPerMetre,
               SearchService::kCentreLat + northMetres * SearchService::kMsPerMetre};
}

// Divides as double and rounds once at the end: offsets of 700 and 700 metres give 989.95, so 990.
int DistanceMetres(Place a, Place b) {
  const double dx = static_cast<double>(a.lon - b.lon) / SearchService::kMsPerMetre;
  const double dy = static_cast<double>(a.lat - b.lat) / SearchService::kMsPerMetre;
  return static_cast<int>(std::lround(std::hypot(dx, dy)));
}

// The whole-number division drops part metres, so an offset of 15029 counts as 500 and passes rad
// 500. The edge is included; rad 0 takes only places less than a metre off on both axes.
bool InSquare(Place a, Place centre, long rad) {
  const long dx = std::labs(static_cast<long>(a.lon) - centre.lon) / SearchService::kMsPerMetre;
  const long dy = std::labs(static_cast<long>(a.lat) - centre.lat) / SearchService::kMsPerMetre;
  return dx <= rad && dy <= rad;
}

const std::vector<AddressNode>& AddressNodes() {
  static const std::vector<AddressNode> nodes = MakeAddressNodes();
  return nodes;
}

// Written out apart from AddressNodes, so codes and places must be kept equal in both: 13, 101,
// 001, 001 lies at At(110, 0) in each. AddressString tells city rows by their empty sub.
const std::vector<FreeAddress>& FreeAddresses() {
  static const std::vector<FreeAddress> list = {
      {"", "13", "101", "", "", At(0, 0), "11111", "東京都千代田区"_sj},
      {"", "13", "102", "", "", At(2000, 0), "00000", "東京都中央区"_sj},
      {"", "13", "103", "", "", At(0, -3000), "00000", "東京都港区"_sj},
      {"***", "13", "101", "001", "001", At(110, 0), "00110", "東京都千代田区丸の内一丁目"_sj},
      {"***", "13", "101", "001", "002", At(120, 0), "00100", "東京都千代田区丸の内二丁目"_sj},
      {"***", "13", "101", "002", "001", At(100, 310), "00000", "東京都千代田区大手町一丁目"_sj},
      {"", "27", "127", "", "", At(-400000, -100000), "00000", "大阪府大阪市北区"_sj},
  };
  return list;
}

const std::vector<Genre>& Genres() {
  static const std::vector<Genre> list = [] {
    std::vector<Genre> genres = {
        {"01000", "飲食"_sj, "01001", "ラーメン"_sj},       {"01000", "飲食"_sj, "01002", "カフェ"_sj},
        {"01000", "飲食"_sj, "01003", "寿司"_sj},           {"02000", "交通"_sj, "02001", "駐車場"_sj},
        {"02000", "交通"_sj, "02002", "ガソリンスタンド"_sj},
    };
    // The padding makes n = 7 into 09007. An empty word finds 355 genres in all, 200 on the first
    // default page and 155 on the second.
    for (int n = 1; n <= 350; ++n) genres.push_back({"09000", "テスト"_sj, Num("09%03d", n), "分類"_sj + Num("%03d", n)});
    return genres;
  }();
  return list;
}

const std::vector<Facility>& Facilities() {
  static const std::vector<Facility> list = MakeFacilities();
  return list;
}

const std::vector<ZipEntry>& Zips() {
  static const std::vector<ZipEntry> list = {
      {"1000001", "東京都千代田区千代田"_sj, At(0, 0)},
      {"1000005", "東京都千代田区丸の内"_sj, At(110, 0)},
  };
  return list;
}

// The first three lie 250, 500 and 1273 metres from the centre, so a search there with rad 900
// takes these three and none of the others.
const std::vector<Station>& Stations() {
  static const std::vector<Station> list = {
      {"ST01", "東京駅"_sj, "東京都千代田区丸の内"_sj, "1000005", "03-1000-0001", "13", "L01", At(0, 250)},
      {"ST02", "有楽町駅"_sj, "東京都千代田区有楽町"_sj, "1000006", "03-1000-0002", "13", "L02", At(500, 0)},
      {"ST03", "新橋駅"_sj, "東京都港区新橋"_sj, "1050004", "03-1000-0003", "13", "L03", At(900, 900)},
      {"ST04", "新宿駅"_sj, "東京都新宿区新宿"_sj, "1600022", "03-1000-0004", "13", "L04", At(-9000, 3000)},
      {"ST05", "品川駅"_sj, "東京都港区高輪"_sj, "1080074", "03-1000-0005", "13", "L05", At(-2000, -7000)},
      {"ST06", "大阪駅"_sj, "大阪府大阪市北区梅田"_sj, "5300001", "06-1000-0006", "27", "L06", At(-400000, -100000)},
      {"ST07", "新大阪駅"_sj, "大阪府大阪市淀川区"_sj, "5320011", "06-1000-0007", "27", "L07", At(-400000, -97000)},
  };
  return list;
}

// Listings picks kinds by index, so a new row belongs at the end; one put in earlier would shift
// the kinds of existing listings.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> list = {
      {"10000", "飲食店"_sj, "10100", "和食"_sj, "10101", "寿司"_sj},
      {"10000", "飲食店"_sj, "10100", "和食"_sj, "10102", "そば"_sj},
      {"10000", "飲食店"_sj, "10200", "洋食"_sj, "10201", "イタリア料理"_sj},
      {"20000", "病院"_sj, "20100", "内科"_sj, "20101", "内科医院"_sj},
  };
  return list;
}

const std::vector<Listing>& Listings() {
  static const std::vector<Listing> list = [] {
    const auto& k = Kinds();
    return std::vector<Listing>{
        {"T1", "寿司太郎"_sj, "東京都千代田区丸の内"_sj, "1000005", "03-1234-5678", "13", k[0], At(0, 100)},
        {"T2", "そば花子"_sj, "東京都千代田区大手町"_sj, "1000004", "03-1234-5679", "13", k[1], At(300, 0)},
        {"T3", "寿司次郎"_sj, "大阪府大阪市北区"_sj, "5300001", "06-1111-2222", "27", k[0], At(-400000, -100000)},
        {"T4", "中央内科"_sj, "東京都千代田区丸の内"_sj, "1000005", "03-3333-4444", "13", k[3], At(0, -600)},
        {"T5", "イタリア亭"_sj, "東京都中央区"_sj, "1040061", "03-5555-6666", "13", k[2], At(2000, 0)},
    };
  }();
  return list;
}

bool HasText(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  // Adding word.size() to i, rather than subtracting it from text.size(), keeps the unsigned
  // arithmetic from wrapping when the word is longer than the text; the loop then ends at once.
  for (std::size_t i = 0; i + word.size() <= text.size();) {
    if (text.compare(i, word.size(), word) == 0) return true;
    const auto lead = static_cast<unsigned char>(text[i]);
    // These ranges are the CP932 lead bytes, so i steps over both bytes of such a character. ソ is
    // 83 5C: the search jumps past the 5C, and a lone backslash does not match there.
    i += ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
  }
  return false;
}

}  // namespace testservice::searchdata
