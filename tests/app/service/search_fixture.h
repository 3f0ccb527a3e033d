// The fixture of the search client tests: the service-client sandbox with
// the search CGIs on the local test service, an endpoint table pointing
// every service at it, a window that records what the client posts and
// sends (answering VornNetForPC_GetServerStatus), and the client.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/service/search_facility.h"
#include "tests/app/service/service_fixture.h"
#include "tests/service/search_service.h"

namespace servicetest {

// The search identities of the fixture's Serverinfo.ini and the access
// identities the client is given.
inline constexpr char kSearchCid[] = "30001", kSearchSid[] = "30002";
inline constexpr char kClientAid[] = "AID 1";
inline constexpr char kDefaultPtwye[] = "%2A%8V%7R%Q0%12b%63%U7%5H%8T%34%S4";

// The centre of the search service's data set.
inline constexpr long kLon = testservice::SearchService::kCentreLon, kLat = testservice::SearchService::kCentreLat;

class SearchWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  std::vector<Received> Of(UINT msg) const;

  std::vector<Received> received;
  LRESULT serverStatus = 1;  // the answer to VornNetForPC_GetServerStatus
  // Runs inside the sent nearby answers.
  std::function<void(UINT, WPARAM, LPARAM)> onNear;
};

class SearchClientTest : public ServiceClientTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes Serverinfo.ini with the search identities (and extra [NETINFO]
  // lines), loads the settings and makes a new client.
  void LoadSettings(const std::string& extraNetInfo = "");
  // Pumps the GUI thread until the window holds count messages msg.
  bool WaitMsg(UINT msg, std::size_t count = 1);
  // The POST requests to a CGI tag, in order.
  std::vector<testservice::RecordedRequest> RequestsTo(const std::string& tag) const;
  // A form value of a request ("" when absent).
  static std::string Value(const testservice::RecordedRequest& r, const std::string& key);

  std::unique_ptr<testservice::SearchService> search_;
  std::unique_ptr<CMapServiceTable> table_;
  SearchWindow win_;
  std::unique_ptr<CSearchFacility> client_;
};

// A node of the drill-down with the codes down to its level.
tagSADDRESSNODE Node(int level, std::vector<std::string> codes);
tagSNEARSEARCHREQ PoiBlock(std::uint32_t id, const char* large, const char* genre);
tagSNEARSEARCHREQ TPBlock(std::uint32_t id, const char* large, const char* middle, const char* small);

}  // namespace servicetest
