// The map servers' protocol as routes of the local test service, serving
// the synthetic world (tests/support/synthetic_world.h):
//   service 2  UseableMap      usable-map list: every kind with its map number
//   service 3  MapUpdateInfo   rectangle list of block versions (ki=4 adds
//                              the administrative version, item size 38)
//   service 4  GetMap          map blocks (ki=0, bi = hexadecimal mask) and
//                              administrative blocks (ki=4)
//   service 80 GetRectMapSize  sub-block sizes (16-bit words of data, at
//                              least 1 for a block the frame has) and versions
//   service 89 GetArea_Shkid   corners of the area of an address code
// Every request carries cid, sid and aid (form-encoded); a request whose
// identities differ from the ones the service was given gets the server's
// HTML error page. An unknown map number gives an answer with status 1;
// frames outside the world are not listed and their blocks are empty.
//
// Threading: the routes run on the service's threads; SetWorld may be
// called from any thread while they run. The routes keep their own state,
// so a MapDataService may be destroyed before its TestService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/service/test_service.h"
#include "tests/support/synthetic_world.h"

namespace testservice {

inline constexpr char kUsableMapPath[] = "/cgi-bin/UseableMap.cgi";
inline constexpr char kRectListPath[] = "/cgi-bin/MapUpdateInfo.cgi";
inline constexpr char kGetMapPath[] = "/cgi-bin/GetMap.cgi";
inline constexpr char kRectMapSizePath[] = "/cgi-bin/GetRectMapSize.cgi";
inline constexpr char kAreaPath[] = "/cgi-bin/GetArea_Shkid.cgi";

// The address code the area lookup knows: the synthetic world's rectangle.
inline constexpr char kWorldAreaCode[] = "13101";

struct MapDataOptions {
  // The identities the service accepts; an empty one accepts any value.
  std::string cid, sid, aid;
  // The kinds served with their map numbers, in list order; by default
  // every kind, "g" as 11 up to "q" as 21.
  std::vector<std::pair<char, int32_t>> maps = DefaultMaps();
  pntest::WorldOptions world;

  static std::vector<std::pair<char, int32_t>> DefaultMaps();
};

class MapDataService {
 public:
  // Registers the five routes on service (started or not).
  explicit MapDataService(TestService& service, MapDataOptions options = {});
  ~MapDataService();

  // The versions the world's blocks carry from now on.
  void SetWorld(const pntest::WorldOptions& world);

  // A service table in the "Service.dat" format that names the host
  // "127.0.0.1:<port>" and the paths above for services 2, 3, 4, 80 and
  // 89; the service must be started.
  std::string ServiceTableText() const;

  struct State;

 private:
  TestService& service_;
  std::shared_ptr<State> state_;
};

}  // namespace testservice
