// The traffic request against the traffic CGI of the local test service.
#include "app/tools/vics_request.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/tools/vics_store.h"
#include "platform/sync/local_time.h"
#include "platform/fs/fs.h"
#include "platform/net/session.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/traffic_service.h"

namespace servicetest {
namespace {

using testservice::Fault;
using testservice::TrafficService;

tagSVICSREQPARAM Param(std::string ld2, std::string ru2, std::string tma = {}) {
  tagSVICSREQPARAM p;
  p.ld2 = std::move(ld2);
  p.ru2 = std::move(ru2);
  p.tma = std::move(tma);
  p.odt = 0x11113;
  p.edt = 7;
  return p;
}

TEST(VicsRequestParam, AreaFormsAndOptionalParts) {
  struct Case {
    std::int32_t z1x, z1y, z2x, z2y;
    const char* ld2;
    const char* ru2;
    std::int32_t ldx, rux, ruy, odt, lmt;
    const char* tma;
    bool ok;
    const char* tail;
  } cases[] = {
      {1, 2, 3, 4, "533945", "", 0, 0, 0, 0x11110, 0, "", true, "z1x=1&z1y=2&z2x=3&z2y=4&odt=11110&edt=7"},
      {1, 2, 3, 0, "", "", 0, 0, 0, 1, 0, "", true, "z1x=1&z1y=2&odt=1&edt=7"},
      {1, 0, 0, 0, "533945", "533946", 0, 0, 0, 0xABC, 0, "", true, "ld2=533945&ru2=533946&odt=ABC&edt=7"},
      {0, 0, 0, 0, "", "", 0, 9, 8, 1, 65535, "", true, "ldx=0&ldy=0&rux=9&ruy=8&odt=1&edt=7&lmt=65535"},
      {0, 0, 0, 0, "533945", "", 0, 0, 0, 1, 65536, "202612140900", true, "ld2=533945&odt=1&edt=7&tma=202612140900"},
      {5, 0, 0, 0, "", "", 0, 9, 0, 1, 0, "", false, ""},  // z1y 0, no ld2, ruy 0: no area
  };
  for (const Case& c : cases) {
    tagSVICSREQPARAM p = Param(c.ld2, c.ru2, c.tma);
    p.z1x = c.z1x, p.z1y = c.z1y, p.z2x = c.z2x, p.z2y = c.z2y;
    p.ldx = c.ldx, p.rux = c.rux, p.ruy = c.ruy, p.odt = c.odt, p.lmt = c.lmt;
    std::string tail = "x";
    EXPECT_EQ(c.ok, CVicsRequest::BuildAreaParam(p, &tail));
    EXPECT_EQ(c.tail, tail);
  }
}

TEST(VicsRequestParam, DataTimeOnlyFromBytesThatArrived) {
  std::string body = testservice::TrafficFileBytes(testservice::WorldTraffic());
  EXPECT_EQ(testservice::kTrafficStamp, CVicsRequest::DataStamp(body));
  EXPECT_EQ(testservice::kTrafficStamp, CVicsRequest::DataStamp(body.substr(0, 38)));
  EXPECT_EQ("200000000000", CVicsRequest::DataStamp(body.substr(0, 37)));
  EXPECT_EQ("200000000000", CVicsRequest::DataStamp(""));
}

class VicsRequestTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    traffic_ = std::make_unique<TrafficService>(service_);
    cache_ = settings_->GetCachePath();
    store_.SetCacheFolder(cache_);
    request_ = std::make_unique<CVicsRequest>(*table_, store_);
    request_->SetConnInfo({accounts_->Host(), kVicsCid, kVicsSid, "A 1", false});
    request_->SetNotifyWindow(window_.Handle());
    // The service's now: statistics of 2026-12-14 from 08:30 on are given.
    plat::SetLocalTimeSource([] { return plat::LocalTime{2026, 12, 14, 8, 0, 0}; });
  }
  void TearDown() override {
    plat::SetLocalTimeSource(nullptr);
    request_.reset();
    traffic_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  std::string Read(const std::string& path) const {
    std::string bytes;
    plat::fs::ReadFile(path, bytes);
    return bytes;
  }
  static std::int32_t Code(const Received& r) { return static_cast<std::int32_t>(static_cast<LPARAM>(r.wParam)); }
  std::string Current() const { return plat::fs::Join(cache_, "VICSMap/vics.dat"); }
  static tagSVICSREQPARAM View() { return Param("533945", "533946"); }
  // What the main frame does for statistics: every mesh not yet stored.
  void RequestMeshes(const std::vector<std::string>& meshes, const std::string& tma) {
    store_.SetMode(1);
    store_.ClearDataFileList();
    for (const std::string& mesh : meshes) {
      if (store_.AddDataFile(mesh, tma)) continue;
      ASSERT_TRUE(request_->Request(Param(mesh, "", tma)));
    }
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<TrafficService> traffic_;
  CVicsStore store_;
  std::unique_ptr<CVicsRequest> request_;
  std::string cache_;
};

TEST_F(VicsRequestTest, CurrentTrafficIsStoredWithItsDataTime) {
  store_.SetMode(0);
  ASSERT_TRUE(request_->Request(View()));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetVICSInfo));
  const std::string body = testservice::TrafficFileBytes(testservice::WorldTraffic());
  const Received r = window_.Of(VornNetForPC_GetVICSInfo).front();
  EXPECT_EQ(0, Code(r));
  EXPECT_EQ(static_cast<LPARAM>(body.size()), r.lParam);
  EXPECT_EQ(body, Read(Current()));
  EXPECT_EQ(testservice::kTrafficStamp, store_.DataTime());
  EXPECT_EQ(std::vector<std::string>{Current()}, store_.DataFiles());
  const auto sent = service_.Requests().back();
  EXPECT_EQ(TrafficService::kPath, sent.path);
  EXPECT_EQ(std::string("cid=") + kVicsCid + "&sid=" + kVicsSid + "&aid=A+1&bo=L&ld2=533945&ru2=533946&odt=11113&edt=7",
            sent.query);
  // The session identifiers never reach the log.
  EXPECT_EQ(std::string::npos, RuntimeLog().find(kVicsSid));
}

// A window that asks to be painted again every 20 ms and counts its
// paints: it goes on painting while the GUI thread is free.
class ProbeWindow : public plat::Window {
 public:
  std::atomic<int> paints{0};
  std::atomic<int> paintsUnderTheWaitCursor{0};  // whatever window the pointer is over

 protected:
  void OnPaint(plat::PaintContext&) override {
    ++paints;
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (shown != nullptr && shown->shape() == Qt::WaitCursor) ++paintsUnderTheWaitCursor;
  }
  void OnTimer(UINT_PTR) override { Invalidate(false); }
};

// While the traffic service holds back its answer, the windows go on
// painting under the wait cursor; the request still ends synchronously for
// its caller, its completion message queued, and the cursor comes back.
TEST_F(VicsRequestTest, WindowsPaintUnderTheWaitCursorWhileTheServiceIsSilent) {
  ProbeWindow probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(probe.SetTimer(1, 20));
  const HCURSOR wait = plat::LoadStandardCursor(IDC_WAIT);
  testservice::HeldAnswer held;
  service_.SetFault(TrafficService::kPath, held.Hold());
  // Watched from aside: once the request has reached the service, the probe
  // must paint while the answer is held.
  std::atomic<int> paintsInWait{-1};
  std::atomic<bool> waitCursor{false};
  std::thread watcher([&] {
    if (held.WaitReached(std::chrono::seconds(30))) {
      const int before = probe.paints.load();
      std::this_thread::sleep_for(std::chrono::seconds(2));
      paintsInWait = probe.paints.load() - before;
      waitCursor = plat::ShownCursorForTest() == wait;
    } else {
      paintsInWait = 0;
    }
    held.Release();
  });
  store_.SetMode(0);
  const bool started = request_->Request(View());
  watcher.join();
  EXPECT_TRUE(started);
  EXPECT_GT(paintsInWait.load(), 0);
  EXPECT_TRUE(waitCursor.load());
  EXPECT_GT(probe.paintsUnderTheWaitCursor.load(), 0) << "the wait cursor showed only where the pointer was";
  EXPECT_NE(plat::ShownCursorForTest(), wait);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_TRUE(WaitFor(VornNetForPC_GetVICSInfo));
  EXPECT_EQ(0, Code(window_.Of(VornNetForPC_GetVICSInfo).front()));
  probe.Destroy();
}

// The data time is decoded from the bytes that hold it even when the
// answer arrives a byte at a time.
TEST_F(VicsRequestTest, ShortReadsStillGiveTheDataTime) {
  Fault slow;
  slow.trickle = std::chrono::milliseconds(1);
  service_.SetFault(TrafficService::kPath, slow);
  store_.SetMode(0);
  ASSERT_TRUE(request_->Request(View()));
  EXPECT_EQ(0, request_->LastResult());
  EXPECT_EQ(testservice::kTrafficStamp, store_.DataTime());
  EXPECT_EQ(testservice::TrafficFileBytes(testservice::WorldTraffic()), Read(Current()));
}

TEST_F(VicsRequestTest, StatisticsPerMeshAreFetchedOnce) {
  const std::string tma = "202612140900";
  RequestMeshes({testservice::kTrafficWorldMesh, "533946"}, tma);
  const std::string file = plat::fs::Join(cache_, "VICSMap/202612140900/5339/533945.dat");
  EXPECT_TRUE(plat::fs::IsFile(file));
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(cache_, "VICSMap/202612140900/5339/533946.dat")));
  EXPECT_EQ(2u, service_.RequestCount());
  EXPECT_EQ(0x40200C0, request_->LastResult());  // no traffic in the second mesh
  EXPECT_EQ(tma, store_.DataTime());
  // Again: the stored mesh is listed without a download.
  service_.ClearRequests();
  RequestMeshes({testservice::kTrafficWorldMesh}, tma);
  EXPECT_EQ(0u, service_.RequestCount());
  EXPECT_EQ(std::vector<std::string>{file}, store_.DataFiles());
}

// Failures report their codes and keep the stored file.
TEST_F(VicsRequestTest, FailuresKeepTheStoredFile) {
  store_.SetMode(0);
  ASSERT_TRUE(request_->Request(View()));
  const std::string stored = Read(Current());
  ASSERT_FALSE(stored.empty());

  // The answer breaks off mid-way, inside the data time or right after
  // the head; without a length only the head's data size tells it.
  for (const bool noLength : {false, true}) {
    for (const long at : {100L, 20L, 8L}) {
      SCOPED_TRACE(std::to_string(at) + (noLength ? " no length" : ""));
      service_.SetFault(TrafficService::kPath, Fault{.cutAfter = at, .noLength = noLength});
      ASSERT_TRUE(request_->Request(View()));
      EXPECT_EQ(kVicsNetFailure, request_->LastResult());
      EXPECT_EQ(stored, Read(Current()));
    }
  }
  // Another server's page has text where the status is: an access
  // failure, not a status of the traffic service.
  service_.SetFault(TrafficService::kPath, Fault{.page = "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n"});
  ASSERT_TRUE(request_->Request(View()));
  EXPECT_EQ(kVicsNetFailure, request_->LastResult());
  EXPECT_EQ(stored, Read(Current()));
  service_.ClearFault(TrafficService::kPath);

  traffic_->SetStatus(0x4020002);
  ASSERT_TRUE(request_->Request(View()));
  EXPECT_EQ(0x4020002, request_->LastResult());
  ASSERT_TRUE(WaitFor(VornNetForPC_GetVICSInfo, 9));
  EXPECT_EQ(0, window_.Of(VornNetForPC_GetVICSInfo).back().lParam);
  EXPECT_EQ(stored, Read(Current()));
  traffic_->SetStatus(0);

  store_.SetFreeSpaceForTest([](const std::string&) { return std::int64_t{0}; });
  ASSERT_TRUE(request_->Request(View()));
  EXPECT_EQ(kVicsLocalFailure, request_->LastResult());
  EXPECT_EQ(stored, Read(Current()));
}

TEST_F(VicsRequestTest, RefusedWithoutIdentityOrDisplayCode) {
  store_.SetMode(0);
  tagSVICSREQPARAM noCode = View();
  noCode.odt = 0;
  EXPECT_FALSE(request_->Request(noCode));
  for (int field = 0; field < 4; ++field) {
    tagSVICSCONNINFO info{accounts_->Host(), kVicsCid, kVicsSid, "A1", false};
    (field == 0 ? info.host : field == 1 ? info.cid : field == 2 ? info.sid : info.aid).clear();
    request_->SetConnInfo(info);
    EXPECT_FALSE(request_->Request(View()));
  }
  EXPECT_EQ(0u, service_.RequestCount());
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_GetVICSInfo).empty());
}

// With the secure setting the request goes over https, and a plain http
// URL in its place is not used.
TEST_F(VicsRequestTest, SecureSettingUsesHttps) {
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  TrafficService traffic(secure);
  ASSERT_TRUE(secure.Start());
  plat::net::SetExtraCaFile(secure.CaFile());
  std::string text;
  const std::string host = "127.0.0.1:" + std::to_string(secure.Port());
  text = "<SrchVICS>\r\nhost=" + host + "\r\ncgi=/cgi-bin/SrchVICS.cgi\r\n</SrchVICS>\r\n";
  ASSERT_EQ(table_->Load(text.c_str(), text.size()), 1);
  request_->SetConnInfo({host, kVicsCid, kVicsSid, "A1", true});
  store_.SetMode(0);
  ASSERT_TRUE(request_->Request(View()));
  EXPECT_EQ(0, request_->LastResult());
  EXPECT_EQ(1u, secure.RequestCount());
  EXPECT_TRUE(plat::fs::IsFile(Current()));
}

}  // namespace
}  // namespace servicetest
