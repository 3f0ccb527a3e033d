// The main frame's traffic fetch over the traffic CGI of the local test
// service, with a recording host in place of the frame, view and control.
#include "app/tools/vics_fetch.h"

#include <gtest/gtest.h>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/tools/vics_store.h"
#include "platform/sync/local_time.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/traffic_service.h"

using namespace plat::literals;

namespace servicetest {
namespace {

using testservice::TrafficService;

// Milliseconds of a degree of the south-west corner of a second-level
// mesh, plus an offset inside it.
constexpr std::int32_t Lat(int p, int q, int in = 1000) { return p * 2400000 + q * 300000 + in; }
constexpr std::int32_t Lon(int u, int v, int in = 1000) { return (u + 100) * 3600000 + v * 450000 + in; }

TEST(VicsMeshTest, PositionsAndAreas) {
  struct {
    std::int32_t lon, lat;
    const char* text;
    int number;
  } points[] = {
      {503161200, 128451600, "533946", 533946},              // 35.681N 139.767E
      {Lon(39, 7, 449999), Lat(53, 7, 299999), "533977", 533977},  // last millisecond of a first-level mesh
      {Lon(40, 0, 0), Lat(54, 0, 0), "544000", 544000},      // exactly on both first-level borders
  };
  for (const auto& c : points) {
    const VicsMesh m = VicsMesh::Of(c.lon, c.lat);
    EXPECT_EQ(c.text, m.Text());
    EXPECT_EQ(c.number, m.Number());
  }

  struct {
    VicsMesh ll, ur;
    std::vector<std::string> meshes;
  } areas[] = {
      // Inside one mesh.
      {{53, 39, 4, 5}, {53, 39, 4, 5}, {"533945"}},
      // Across a first-level row border: south row first.
      {{53, 39, 7, 5}, {54, 39, 0, 6}, {"533975", "533976", "543905", "543906"}},
      // Across both borders: first-level rows south to north, columns west to east.
      {{53, 39, 7, 7}, {54, 40, 0, 0}, {"533977", "534070", "543907", "544000"}},
      // Two rows inside one first-level mesh: rows, then columns ascending.
      {{53, 39, 3, 6}, {53, 39, 4, 7}, {"533936", "533937", "533946", "533947"}},
  };
  for (const auto& a : areas) {
    std::vector<std::string> meshes;
    EXPECT_TRUE(ListVicsMeshes(a.ll, a.ur, CVicsFetch::kMaxMeshes, &meshes));
    EXPECT_EQ(a.meshes, meshes);
  }
}

// The list is bounded: an area of more meshes than it holds is refused,
// never written past its end; reversed corners give nothing.
TEST(VicsMeshTest, AreaBeyondTheListIsRefused) {
  std::vector<std::string> meshes{"x"};
  EXPECT_TRUE(ListVicsMeshes({53, 39, 0, 0}, {53, 40, 7, 7}, 128, &meshes));  // 8 x 16
  EXPECT_EQ(128u, meshes.size());
  EXPECT_FALSE(ListVicsMeshes({53, 39, 0, 0}, {54, 40, 0, 7}, 128, &meshes));  // 9 x 16
  EXPECT_TRUE(meshes.empty());
  EXPECT_FALSE(ListVicsMeshes({54, 39, 0, 0}, {53, 39, 0, 0}, 128, &meshes));
  EXPECT_FALSE(ListVicsMeshes({0, 0, 0, 0}, {99, 99, 7, 7}, 128, &meshes));
}

TEST(VicsFetchTexts, ContentBitsAndStatusTexts) {
  EXPECT_EQ(0x11110 | 0x22220 | 3, VicsContentBits(0x11100));
  EXPECT_EQ(0x88880 | 0x44440, VicsContentBits(0x11));
  EXPECT_EQ(0, VicsContentBits(0));

  const VicsStatusTexts now = MakeVicsStatusTexts(0, "2026/12/14 09:35");
  EXPECT_EQ(std::string("2026/12/14 09:35") + " 現在"_sj, now.dataTime);
  EXPECT_EQ("渋滞情報提供時間"_sjv, now.heading);
  EXPECT_EQ("更新"_sjv, now.fetchCaption);
  EXPECT_EQ("（情報提供：VICS/JARTIC）"_sjv, now.source);
  EXPECT_EQ("渋滞情報の提供範囲外です"_sjv, MakeVicsStatusTexts(0, VicsOutOfRangeText()).dataTime);
  const VicsStatusTexts at = MakeVicsStatusTexts(1, "2026/12/14 09:30");
  EXPECT_EQ("2026/12/14 09:30", at.dataTime);
  EXPECT_EQ("渋滞統計提供時間"_sjv, at.heading);
  EXPECT_EQ("取得"_sjv, at.fetchCaption);
  EXPECT_EQ("", at.source);
  EXPECT_EQ("閉じる"_sjv, at.closeCaption);

  EXPECT_EQ("ネットワーク接続エラー"_sjv, VicsFailureText(kVicsNetFailure));
  EXPECT_EQ("渋滞情報取得に失敗しました。"_sjv, VicsFailureText(0x4020099));
}

class VicsFetchTest : public ServiceClientTest, public CVicsFetchHost {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    traffic_ = std::make_unique<TrafficService>(service_);
    cache_ = settings_->GetCachePath();
    request_ = std::make_unique<CVicsRequest>(*table_, store_);
    request_->SetNotifyWindow(window_.Handle());
    fetch_ = std::make_unique<CVicsFetch>(*this, *request_, store_);
    // The service's now: statistics of 2026-12-14 from 08:30 on are given.
    plat::SetLocalTimeSource([] { return plat::LocalTime{2026, 12, 14, 8, 0, 0}; });
  }
  void TearDown() override {
    plat::SetLocalTimeSource(nullptr);
    fetch_.reset();
    request_.reset();
    traffic_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }

  // CVicsFetchHost
  double MapScale() override { return scale_; }
  void CgiParam(std::int32_t* flags, std::int32_t* edt) override { *flags = 0x11100, *edt = 1; }
  void MapCorners(std::int32_t* llLon, std::int32_t* llLat, std::int32_t* urLon, std::int32_t* urLat) override {
    *llLon = ll_[0], *llLat = ll_[1], *urLon = ur_[0], *urLat = ur_[1];
  }
  tagSVICSCONNINFO ConnInfo() override { return {accounts_->Host(), kVicsCid, kVicsSid, "A1", false}; }
  std::string CacheFolder() override { return cache_; }
  void ShowMessage(std::string_view text, bool) override { messages_.emplace_back(text); }
  void EnableDialogs(bool on) override { enabled_ = on; }
  void Pause(int ms) override { pauses_.push_back(ms); }
  void ClearControlFiles() override { control_.clear(); }
  void AddControlFile(const std::string& path) override { control_.push_back(path); }
  bool TickerShown() override { return ticker_; }
  void ToggleTicker() override { ticker_ = !ticker_; }
  void CloseStatusDialog() override { statusClosed_ = true; }
  void FocusMap() override {}
  void HideTimeDialog() override {}
  void RefreshTimeRange() override {}
  void ShowStatus(int mode, std::string_view text) override { status_ = {mode, std::string(text)}; }

  // Runs a fetch to its end, handing each posted answer to the fetch as
  // the main window does.
  int Fetch() {
    const int result = fetch_->RequestVicsInfo();
    while (fetch_->Running()) {
      if (!WaitFor(VornNetForPC_GetVICSInfo, ++answers_)) return -100;
      const Received r = window_.Of(VornNetForPC_GetVICSInfo).back();
      fetch_->OnGetVICSInfo(static_cast<int>(static_cast<std::int32_t>(r.wParam)), static_cast<int>(r.lParam));
    }
    return result;
  }
  void AtTime() {
    fetch_->mode = 1;
    fetch_->year = 2026, fetch_->month = 12, fetch_->day = 14, fetch_->hour = 9, fetch_->minute = 30;
  }
  std::string StatFile(const char* mesh) const {
    return plat::fs::Join(cache_, std::string("VICSMap/202612140930/5339/") + mesh + ".dat");
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<TrafficService> traffic_;
  CVicsStore store_;
  std::unique_ptr<CVicsRequest> request_;
  std::unique_ptr<CVicsFetch> fetch_;
  std::string cache_;
  std::size_t answers_ = 0;
  double scale_ = 50000;
  // The synthetic world's mesh 533945 and its eastern neighbour.
  std::int32_t ll_[2] = {Lon(39, 5), Lat(53, 4)}, ur_[2] = {Lon(39, 6), Lat(53, 4)};
  std::vector<std::string> messages_, control_;
  std::vector<int> pauses_;
  bool enabled_ = true, ticker_ = false, statusClosed_ = false;
  std::pair<int, std::string> status_{-1, ""};
};

TEST_F(VicsFetchTest, ScaleLimit) {
  scale_ = 120001;
  EXPECT_EQ(0, Fetch());
  EXPECT_EQ(std::vector<std::string>{"縮尺1/120000より地図を拡大しなければ渋滞情報の表示は出来ません。"_sj}, messages_);
  EXPECT_EQ(0u, service_.RequestCount());
  scale_ = 120000;
  fetch_->mode = 0;
  EXPECT_EQ(1, Fetch());
  EXPECT_EQ(1u, messages_.size());
  EXPECT_EQ(1u, service_.RequestCount());
}

// Current traffic in one mesh: one request whose two meshes are equal; the
// control gets the file, the ticker comes on and the status shows the time.
TEST_F(VicsFetchTest, CurrentTrafficInOneMesh) {
  ur_[0] = ll_[0] + 5000;
  fetch_->mode = 0;
  ASSERT_EQ(1, Fetch());
  ASSERT_EQ(1u, service_.RequestCount());
  EXPECT_NE(std::string::npos, service_.Requests().back().query.find("&ld2=533945&ru2=533945&odt=33333&edt=7"));
  EXPECT_EQ(std::vector<std::string>{plat::fs::Join(cache_, "VICSMap/vics.dat")}, control_);
  EXPECT_TRUE(ticker_);
  EXPECT_TRUE(enabled_);
  EXPECT_EQ(0, status_.first);
  EXPECT_EQ("2026/12/14 09:35", status_.second);
  EXPECT_TRUE(messages_.empty());
}

// Traffic at a time mesh by mesh: a mesh already stored is not downloaded
// again and the next one follows without the pause.
TEST_F(VicsFetchTest, StoredMeshSkipsTheDownload) {
  AtTime();
  ASSERT_EQ(1, Fetch());
  EXPECT_EQ(2u, service_.RequestCount());
  EXPECT_EQ(std::vector<int>{300}, pauses_);
  EXPECT_EQ(std::vector<std::string>{StatFile("533945")}, control_);
  EXPECT_EQ(1, status_.first);
  EXPECT_EQ("2026/12/14 09:30", status_.second);

  service_.ClearRequests();
  pauses_.clear();
  control_.clear();
  ASSERT_EQ(1, Fetch());
  ASSERT_EQ(1u, service_.RequestCount());  // only the mesh without traffic
  EXPECT_NE(std::string::npos, service_.Requests().back().query.find("ld2=533946&"));
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(std::vector<std::string>{StatFile("533945")}, control_);
}

// A mesh failing mid-way: one message, the fetch ends, and the control
// keeps the files it showed before.
TEST_F(VicsFetchTest, FailureMidFetchKeepsTheControlFiles) {
  AtTime();
  ASSERT_EQ(1, Fetch());
  const std::vector<std::string> before = control_;
  ASSERT_FALSE(before.empty());
  ll_[0] = Lon(39, 4);  // 533944 (now asked), 533945 (stored), 533946
  traffic_->SetStatus(0x4020002);
  service_.ClearRequests();
  ASSERT_EQ(1, Fetch());
  EXPECT_EQ(1u, service_.RequestCount());
  EXPECT_EQ(std::vector<std::string>{"取得する日時は現在時刻より30分以降を指定してください。"_sj}, messages_);
  EXPECT_EQ(before, control_);
  EXPECT_TRUE(statusClosed_);
  EXPECT_TRUE(enabled_);
  EXPECT_FALSE(fetch_->Running());
  EXPECT_TRUE(store_.DataFiles().empty());
}

// A statistics time less than 30 minutes ahead of the service's now is
// refused by the service, and its message reaches the person.
TEST_F(VicsFetchTest, ATimeTooSoonIsToldWithTheServicesMessage) {
  plat::SetLocalTimeSource([] { return plat::LocalTime{2026, 12, 14, 9, 10, 0}; });
  AtTime();  // 09:30: 20 minutes ahead
  ASSERT_EQ(1, Fetch());
  EXPECT_EQ(1u, service_.RequestCount());
  EXPECT_EQ(std::vector<std::string>{"取得する日時は現在時刻より30分以降を指定してください。"_sj}, messages_);
  EXPECT_TRUE(store_.DataFiles().empty());
  EXPECT_TRUE(enabled_);
}

// An area of more meshes than the list holds is refused with a message
// before anything is asked.
TEST_F(VicsFetchTest, TooLargeAreaIsRefused) {
  AtTime();
  ll_[0] = Lon(38, 0), ll_[1] = Lat(52, 0);
  ur_[0] = Lon(40, 7), ur_[1] = Lat(54, 7);
  EXPECT_EQ(0, Fetch());
  EXPECT_EQ(1u, messages_.size());
  EXPECT_EQ(0u, service_.RequestCount());
  EXPECT_TRUE(enabled_);
}

}  // namespace
}  // namespace servicetest
