/*
 * Sets up the search client against the local test service and gives the tests their tools for
 * waiting and looking. SetUp prepares the search answers, creates the window and only then loads
 * the settings, because the client is handed the window's handle. The window stores what it
 * receives, WaitMsg pumps events until enough of it has come, and RequestsTo reads the other side,
 * what the service was sent.
 */
#include "tests/app/service/search_fixture.h"

#include <cstring>

#include "app/common/registered_messages.h"
#include "platform/text/text.h"
#include "tests/app/service/service_table_fixture.h"

namespace servicetest {

// Recording comes first, so a message is already on the list while onNear runs. onNear runs inside
// this call, which holds a sender using SendMessage until it returns.
LRESULT SearchWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  received.push_back(Received{msg, wParam, lParam});
  if (msg == VornNetForPC_GetServerStatus) return serverStatus;
  if ((msg == VornNetForPC_GetNearPilot || msg == VornNetForPC_GetTPNearPilot) && onNear) onNear(msg, wParam, lParam);
  return Window::WindowProc(msg, wParam, lParam);
}

std::vector<Received> SearchWindow::Of(UINT msg) const {
  std::vector<Received> out;
  for (const Received& r : received)
    if (r.msg == msg) out.push_back(r);
  return out;
}

void SearchClientTest::SetUp() {
  ServiceClientTest::SetUp();
  search_ = std::make_unique<testservice::SearchService>(service_);
  ASSERT_TRUE(win_.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
  LoadSettings();
}

void SearchClientTest::TearDown() {
  // The client goes first, as it was built on the table and the settings and given the window.
  // search_ was built on service_, so it goes before the base teardown.
  client_.reset();
  win_.Destroy();
  table_.reset();
  search_.reset();
  ServiceClientTest::TearDown();
}

void SearchClientTest::LoadSettings(const std::string& extraNetInfo) {
  client_.reset();
  // extraNetInfo has to end its lines with a line break itself: it stands right before
  // [SERVERINFO], and without the break that header would join its last line.
  const std::string ini = std::string("[NETINFO]\r\nSearch_CID=") + kSearchCid + "\r\nSearch_SID=" + kSearchSid +
                          "\r\n" + extraNetInfo + "[SERVERINFO]\r\nSecureFlag=0\r\n[LOG]\r\ninilog=1\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  settings_ = std::make_unique<CSettingInfo>();
  ASSERT_EQ(settings_->Load(), 1);
  ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
  client_ = std::make_unique<CSearchFacility>(*settings_, *table_);
  client_->SetAccessInfo(win_.Handle(), kSearchCid, kSearchSid, kClientAid);
}

bool SearchClientTest::WaitMsg(UINT msg, std::size_t count) {
  return plat::Application::ProcessEventsUntil([&] { return win_.Of(msg).size() >= count; }, 60000);
}

std::vector<testservice::RecordedRequest> SearchClientTest::RequestsTo(const std::string& tag) const {
  std::vector<testservice::RecordedRequest> out;
  for (const auto& r : service_.Requests())
    if (r.path == testservice::SearchService::PathOf(tag)) out.push_back(r);
  return out;
}

std::string SearchClientTest::Value(const testservice::RecordedRequest& r, const std::string& key) {
  return testservice::FormValue(r.body, key).value_or("");
}

tagSADDRESSNODE Node(int level, std::vector<std::string> codes) {
  tagSADDRESSNODE node{};
  node.level = level;
  char* fields[] = {node.prefCode, node.cityCode, node.districtCode, node.subDistrictCode, node.blockCode,
                    node.parcelCode};
  // The sizes include the terminating zero: 3 for "13", 4 for "101", 6 for "00001".
  const std::size_t sizes[] = {3, 4, 4, 4, 6, 6};
  for (std::size_t i = 0; i < codes.size() && i < 6; ++i) plat::text::CopyToField(fields[i], sizes[i], codes[i]);
  return node;
}

tagSNEARSEARCHREQ PoiBlock(std::uint32_t id, const char* large, const char* genre) {
  tagSNEARSEARCHREQ block{};
  block.requestId = id;
  std::strcpy(block.genre.largeGenreCode, large);
  std::strcpy(block.genre.genreCode, genre);
  return block;
}

tagSNEARSEARCHREQ TPBlock(std::uint32_t id, const char* large, const char* middle, const char* small) {
  tagSNEARSEARCHREQ block{};
  block.requestId = id;
  std::strcpy(block.tp.largeCode, large);
  std::strcpy(block.tp.middleCode, middle);
  std::strcpy(block.tp.smallCode, small);
  return block;
}

}  // namespace servicetest
