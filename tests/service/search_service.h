// The search CGIs of the local test service, over a small fixed data set.
//
// Routes: POST "/cgi-bin/<tag>.cgi" for the tags SrchFreeAddr, SrchAddr2 to
// SrchAddr6, SrchAddr7, FreeAddrStr, SrchFreePOIGnr, FreePOI2, NearPOI2, Zip,
// GnrGet, FreeEki, NearEki, t_frepoi, t_nearpoi and t_telpoi (the paths of
// AccountService::ServiceTableText), and GET "/icons/<name>" for the icon
// images. Form values are percent-decoded. Answers: "code\tcount\ttotal"
// and one TAB-separated line per record (latitude before longitude), lines
// ended by LF, or by CR LF for SrchFreePOIGnr, GnrGet and the t_ CGIs.
// Paging: pos (1-based) and cnt (0 or missing: 200) cut the hits; the more
// code when hits remain after the page, the done code otherwise, and the
// service's "none" code (xxx1000) when nothing matches.
//
// The data set (texts CP932):
// Places are laid out in metres around the centre of the synthetic world
// (tests/support/synthetic_world.h): those within 1500 m lie on its map.
// - Addresses of 東京都 (13): cities 千代田区 101, 中央区 102, 港区 103; in
//   101 the districts 丸の内 001 and 大手町 002; in 101-001 the
//   sub-districts 一丁目 001 and 二丁目 002, in 101-002 一丁目 001; in
//   101-001-001 1234 blocks 00001 to 01234 named "<n>番"; in 101-001-002
//   three blocks; in block 00001 the parcels 00001 to 00003 ("<n>番地"), in
//   parcel 00001 the branches 00001 and 00002 ("<n>号"). 大阪府 (27) has
//   the city 大阪市北区 127. Free-word hits are the cities and sub-districts
//   whose full address holds the word.
// - Facility genres: 飲食 01000 (ラーメン 01001, カフェ 01002, 寿司 01003),
//   交通 02000 (駐車場 02001, ガソリンスタンド 02002) and 350 genres
//   分類001 to 分類350 (09001 to 09350) of 09000.
// - Facilities: 120 ラーメン店001 to ラーメン店120 of 01001 in 大阪府 (far
//   from the centre); near the centre, by metre offsets (east, north):
//   01001 麺屋一 (0,100), 麺屋二 (300,0), 麺屋三 (0,-500), 麺屋四
//   (700,700), 麺屋五 (600,800), 麺屋六 (800,800), 麺屋七 (1200,0);
//   01002 喫茶一 (0,200), 喫茶二 (400,300); 02001 駐車場一 (100,0), all in
//   東京都. Nearby searches by distance answer every facility of the genre
//   within a square of half-side rad around lttd/lgtd, by count the knsu
//   nearest; distances are metres rounded, at kMsPerMetre milliseconds of
//   arc per metre on both axes; hits come nearest first.
// - Postal codes 1000001 (千代田区千代田) and 1000005 (千代田区丸の内).
// - Stations 東京駅 (0,250), 有楽町駅 (500,0), 新橋駅 (900,900) and the far
//   新宿駅, 品川駅 (13), 大阪駅, 新大阪駅 (27).
// - Phone directory kinds 飲食店 10000 / 和食 10100 / 寿司 10101 and そば
//   10102, 洋食 10200 / イタリア料理 10201; 病院 20000 / 内科 20100 / 内科医院
//   20101. Listings: 寿司太郎 (10101, 03-1234-5678, 13, (0,100)), そば花子
//   (10102, 03-1234-5679, 13, (300,0)), 寿司次郎 (10101, 06-1111-2222, 27,
//   far), 中央内科 (20101, 03-3333-4444, 13, (0,-600)), イタリア亭 (10201,
//   03-5555-6666, 13, (2000,0)). With all three kind codes "all" t_frepoi
//   answers business kinds (the kinds of the listings that match word and
//   tod; every kind for an empty word), else listings; "all" in one code
//   matches any.
// - Icons: DefaultIconGenres (replaceable) with BMP images served at
//   /icons/<name>.
//
// Threading: handlers run on the service's threads; the setters may be
// called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/service/test_service.h"
#include "tests/support/synthetic_world.h"

namespace testservice {

class SearchService {
 public:
  // Installs the routes on service, which must be started.
  explicit SearchService(TestService& service);

  static std::string PathOf(std::string_view tag) { return "/cgi-bin/" + std::string(tag) + ".cgi"; }

  // The centre of the synthetic world, so that the places near it lie on
  // the map that the map data service draws.
  static constexpr std::int32_t kCentreLon = pntest::kWorldCentreLon;
  static constexpr std::int32_t kCentreLat = pntest::kWorldCentreLat;
  static constexpr int kMsPerMetre = 30;

  struct IconGenre {
    std::string largeCode, largeName, code, name;
    std::string image;  // a name under /icons/, a whole URL (with "://"), or "" for none
  };
  // 250 genres 50001 to 50250 ("アイコン<n>" of 50000 "アイコン"); genre n
  // has the image "i<n>.bmp" of width n, except every 25th, which has none.
  static std::vector<IconGenre> DefaultIconGenres();
  void SetIconGenres(std::vector<IconGenre> genres);
  // Serves bytes at /icons/<name>; the images of the default genres are there at first.
  void SetImage(std::string name, std::string bytes);
  std::string ImageUrl(std::string_view name) const;
  // A 24-bit BMP file of width x 1 pixels.
  static std::string Bitmap(int width);
  // The genres of the world's facilities (ラーメン, カフェ and 駐車場, each
  // with facilities around the centre) as the icon list, each with a
  // 16 x 16 picture: what the demo's genre trees show.
  void UseWorldGenres();
  // A 24-bit BMP file of 16 x 16 pixels: a disc of the colour (0xRRGGBB)
  // with a dark rim on white.
  static std::string Picture(std::uint32_t rgb);

 private:
  Reply Icons(const RecordedRequest& request) const;
  Reply Image(const RecordedRequest& request) const;

  TestService& service_;
  mutable std::mutex mutex_;  // guards the values below
  std::vector<IconGenre> icons_;
  std::map<std::string, std::string> images_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice
