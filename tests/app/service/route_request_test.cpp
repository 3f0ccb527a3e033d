// The car and pedestrian route requests against the local test service.
#include "app/service/route_request.h"
#include "app/service/route_result_extent.h"

#include <cstring>
#include <functional>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/facility_base.h"
#include "platform/fs/fs.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/route_service.h"
#include "tests/support/street_network.h"

using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::RoutePoint;
using testservice::RouteService;

namespace servicetest {
namespace {

constexpr std::int32_t kAreaLon = testservice::kRouteAreaLon, kAreaLat = testservice::kRouteAreaLat;
// Three points make one via and two legs, which the link walk below relies on when it expects a
// single via flag.
const std::vector<RoutePoint> kPoints = {{kAreaLon, kAreaLat}, {kAreaLon + 3000, kAreaLat + 2000}, {kAreaLon + 6000, kAreaLat - 1000}};

// Reads two bytes, low byte first. The casts stop a byte of 0x80 or more from being sign-extended
// into the upper bits. There is no bounds check, so the caller must know that at + 1 lies inside
// the text.
std::uint32_t U16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
// Joins two low-first halves while still unsigned and converts to signed last, so negative values
// come out right.
std::int32_t I32(const std::string& b, std::size_t at) {
  return static_cast<std::int32_t>(U16(b, at) | (U16(b, at + 2) << 16));
}

// Takes the first point as the start, the last as the destination and those between as vias: three
// points give viaCount 1 with via[0] from points[1]. It needs at least two points, and no more
// vias than the table holds.
tagSROUTECOND Cond(const std::vector<RoutePoint>& points, std::int32_t variant = 0) {
  tagSROUTECOND c{};
  c.stx = points.front().lon;
  c.sty = points.front().lat;
  c.viaCount = static_cast<std::int32_t>(points.size()) - 2;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) c.via[i - 1] = {points[i].lon, points[i].lat};
  c.edx = points.back().lon;
  c.edy = points.back().lat;
  c.chg = c.str = 1;
  c.odt = kRouteOptionNormal;
  c.ost = kRouteOptionSecond;
  c.vt = 1;
  c.variant = variant;
  c.psc = 1;
  c.otf = 0x60;
  return c;
}

// Both requests share one service table, one identity and one cache folder, and all their report
// windows are the same test window. The tests therefore tell car reports from pedestrian ones by
// message alone.
class RouteRequestTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // A fatal failure inside a helper leaves only that helper, so it has to be turned into a stop
    // of SetUp here.
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    routes_ = std::make_unique<RouteService>(service_);
    cache_ = settings_->GetCachePath();
    // The tests build expected paths by plain concatenation, cache_ + "RouteResult/...", which
    // needs the trailing slash.
    ASSERT_TRUE(cache_.ends_with("/"));
    car_ = std::make_unique<CRouteRequest>(*table_);
    walk_ = std::make_unique<CPRouteRequest>(*table_);
    // The casts give both list elements one type; the loop cannot deduce a list from two different
    // pointer types.
    for (CRouteRequestBase* r : {static_cast<CRouteRequestBase*>(car_.get()), static_cast<CRouteRequestBase*>(walk_.get())}) {
      r->SetRequestInfo(Identity());
      r->SetReportWindows(window_.Handle(), window_.Handle(), window_.Handle());
    }
  }
  // The requests go first because destroying them joins their workers, which may still be using
  // the table and the service. The base class is torn down last for the same reason.
  void TearDown() override {
    car_.reset();
    walk_.reset();
    routes_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  // The ampersand and the blank are deliberate: they have to reach the service as M%26C and A+1,
  // so a query built without escaping fails the comparison.
  tagSROUTEREQINFO Identity() const { return {accounts_->Host(), cache_, "M&C", "S1", "A 1", 'L', false}; }
  // The outcome of the read is dropped, so a file that could not be read shows up only through the
  // contents or size the caller compares.
  std::string Read(const std::string& path) const {
    std::string bytes;
    plat::fs::ReadFile(path, bytes);
    return bytes;
  }
  // wParam is unsigned, so a negative code such as kRouteFileFailure arrives as a huge number;
  // narrowing it to 32 signed bits restores the sign.
  static std::int32_t Code(const Received& r) { return static_cast<std::int32_t>(static_cast<LPARAM>(r.wParam)); }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<RouteService> routes_;
  std::unique_ptr<CRouteRequest> car_;
  std::unique_ptr<CPRouteRequest> walk_;
  std::string cache_;
};

TEST_F(RouteRequestTest, CarResultLandsInTheFolderOfItsVariant) {
  struct Case {
    std::int32_t variant;
    const char* file;
  };
  // Variants 0 and 1 share a folder, 2 and 3 have folders of their own, and 4 puts the file
  // straight into the cache folder.
  const Case cases[] = {{0, "RouteResult/RouteResult.dat"}, {1, "RouteResult/RouteResult.dat"},
                        {2, "RouteResult-/RouteResult.dat"}, {3, "RouteResult+/RouteResult.dat"}, {4, "RouteResult.dat"}};
  std::size_t n = 0;
  for (const Case& c : cases) {
    const tagSROUTECOND cond = Cond(kPoints, c.variant);
    ASSERT_TRUE(car_->SearchRoute(cond));
    // Messages pile up in the window over the whole loop, so each round waits for one more than
    // the last and then looks at the newest.
    ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo, ++n)) << c.variant;
    const Received got = window_.Of(VornNetForPC_GetRouteInfo).back();
    EXPECT_EQ(Code(got), 0) << c.variant;
    // Whole metres divided by 500, but at least 1: 1700 m gives 3, while 300 m would give 0 and is
    // raised to 1.
    EXPECT_EQ(got.lParam, std::max(1, testservice::CarRouteLengthMetres(kPoints) / 500)) << c.variant;  // the head's value
    EXPECT_EQ(car_->GetResultPath(), cache_ + c.file) << c.variant;
    EXPECT_EQ(Read(cache_ + c.file), testservice::CarRouteBody(kPoints)) << c.variant;

    const RecordedRequest sent = service_.Requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, RouteService::kCarPath);
    // The three escaped identity values come first, then the parameter text unchanged. The variant
    // is not part of that text, so it affects only where the answer is stored.
    EXPECT_EQ(sent.query, "cid=M%26C&sid=S1&aid=A+1&" + CRouteRequest::MakeParam(&cond));
    EXPECT_EQ(sent.Header("Cache-Control"), "no-cache");
  }
  EXPECT_TRUE(window_.Of(VornNetForPC_GetPRouteInfo).empty());
}

TEST_F(RouteRequestTest, CarAnswerIsAReadableRouteFile) {
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo));
  const std::string file = Read(car_->GetResultPath());
  // Guards the reads at fixed offsets below, the furthest of which is byte 32.
  ASSERT_GE(file.size(), 36u);
  EXPECT_EQ(static_cast<unsigned char>(file[4]), 33u);  // header length
  ASSERT_GE(U16(file, 6), 2u);                           // street pieces, at least one per leg
  ASSERT_GE(U16(file, 18), 1u);                          // the start and each turn
  EXPECT_EQ(static_cast<unsigned char>(file[32]), 14u);  // fixed part of a link
  // Walk the links as the route overlay reads them: each delta is 10 ms.
  std::size_t at = static_cast<std::size_t>(I32(file, 8));
  std::uint32_t guides = 0;
  std::int32_t lon = 0, lat = 0;
  int vias = 0;
  for (std::uint32_t link = 0; link < U16(file, 6); ++link) {
    // Makes sure the fixed part of the link is inside the file before its fields are read.
    ASSERT_LE(at + 14, file.size());
    // Each link starts with absolute coordinates, so the position is set afresh here and only the
    // end of the last link is left after the loop.
    lon = I32(file, at);
    lat = I32(file, at + 4);
    // The low four bits of the flags count guide entries of 8 bytes, which sit between the fixed
    // part and the deltas. Flags 0x12 with 3 deltas make a link of 14 + 2 * 8 + 3 * 4 = 42 bytes.
    const std::uint32_t flags = U16(file, at + 8), deltas = U16(file, at + 12);
    vias += (flags & 0x10) != 0;  // the second leg starts at the via point
    guides += flags & 0x0F;
    at += 14 + (flags & 0x0F) * 8;
    for (std::uint32_t d = 0; d < deltas; ++d, at += 4) {
      // The cast to a signed 16-bit value allows steps west and south: 0xFFFF is -1, a move of -10
      // ms, not 655350.
      lon += static_cast<std::int16_t>(U16(file, at)) * 10;
      lat += static_cast<std::int16_t>(U16(file, at + 2)) * 10;
    }
  }
  // The guide entries found link by link must add up to the total announced in the header.
  EXPECT_EQ(guides, U16(file, 18));
  EXPECT_EQ(vias, 1);
  // A wrong size for any link part would shift the walk, so ending exactly at the offset stored in
  // the header confirms the whole layout.
  EXPECT_EQ(at, static_cast<std::size_t>(I32(file, 20)));  // the guide section follows the links
  // The route ends at the street node nearest to the destination.
  const POINT end = pntest::NearestStreetNode(POINT{kPoints.back().lon, kPoints.back().lat});
  EXPECT_EQ(lon, end.x);
  EXPECT_EQ(lat, end.y);
}

TEST_F(RouteRequestTest, PedestrianResultAndItsLength) {
  const tagSROUTECOND cond = Cond(kPoints);
  ASSERT_TRUE(walk_->SearchRoute(cond));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetPRouteInfo));
  const Received got = window_.Of(VornNetForPC_GetPRouteInfo)[0];
  EXPECT_EQ(Code(got), 0);
  // For pedestrians lParam is a length taken from the route body, unlike the car report, which
  // passes on the second value of the answer's head.
  EXPECT_EQ(got.lParam, testservice::RouteLengthMetres(kPoints));
  // The plain car result uses the same folder, so only the file name keeps the two apart.
  EXPECT_EQ(walk_->GetResultPath(), cache_ + "RouteResult/PRouteResult.dat");
  EXPECT_EQ(Read(walk_->GetResultPath()), testservice::PedestrianRouteBody(kPoints));
  const RecordedRequest sent = service_.Requests().back();
  EXPECT_EQ(sent.path, RouteService::kPedestrianPath);
  EXPECT_EQ(sent.query, "cid=M%26C&sid=S1&aid=A+1&" + CPRouteRequest::MakeParam(&cond));
  EXPECT_EQ(sent.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(sent.Header("Pragma"), "no-cache");

  // The length is read only from a body of more than 20 bytes.
  std::string body(21, '\0');
  body[16] = '\x34';
  body[17] = '\x12';
  body[18] = '\x7f';  // above the low 16 bits
  for (std::size_t size : {20u, 21u}) {
    // Le(0) + Le(0) is the 8-byte head, a success code and a zero value. It is not stored, which
    // is why the file size below equals the body size alone.
    service_.Route("GET", RouteService::kPedestrianPath,
                   [&body, size](const RecordedRequest&) { return Reply(200, Le(0) + Le(0) + body.substr(0, size)); });
    ASSERT_TRUE(walk_->SearchRoute(cond));
    // The search at the top already produced the first message, so these two rounds wait for the
    // second and the third.
    ASSERT_TRUE(WaitFor(VornNetForPC_GetPRouteInfo, size == 20 ? 2 : 3));
    EXPECT_EQ(window_.Of(VornNetForPC_GetPRouteInfo).back().lParam, size == 20 ? 0 : 0x1234) << size;
    EXPECT_EQ(Read(walk_->GetResultPath()).size(), size);
  }
}

// A route file cut at any byte is told from a whole one, however short the
// route: the header, the links it counts and the guide records they
// announce reach the file's last byte.
TEST(RouteResultExtent, AFileCutAtAnyByteIsNotWhole) {
  // The end lies 10 ms from the start, a single delta step, to give a file with as little in it as
  // possible.
  const std::vector<testservice::RoutePoint> shortRoute = {kPoints.front(), {kPoints.front().lon + 10, kPoints.front().lat}};
  const struct {
    const char* name;
    std::string body;
    bool car;
  } files[] = {
      {"car", testservice::CarRouteBody(kPoints), true},
      {"car with guide pictures", testservice::CarRouteBody(kPoints, true), true},
      {"short car route", testservice::CarRouteBody(shortRoute), true},
      {"pedestrian", testservice::PedestrianRouteBody(kPoints), false},
      {"short pedestrian route", testservice::PedestrianRouteBody(shortRoute), false},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(IsWholeRouteResult(f.body, f.car));
    // Runs from the empty file to one byte short of the whole. The assertion stops at the first
    // wrong cut, so one mistake does not print a failure for each remaining length.
    for (std::size_t cut = 0; cut < f.body.size(); ++cut)
      ASSERT_FALSE(IsWholeRouteResult(std::string_view(f.body).substr(0, cut), f.car)) << "cut at " << cut;
  }
}

TEST_F(RouteRequestTest, AFailedOrRefusedSearchKeepsThePreviousFile) {
  // A good search first leaves the file that each failing case below must preserve.
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo));
  const std::string path = car_->GetResultPath();
  const std::string before = Read(path);
  ASSERT_FALSE(before.empty());

  DeadPort dead;
  const std::string carPath = RouteService::kCarPath;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::int32_t code;
    bool headArrived = false;  // lParam carries the head's value once the head said success
  };
  // The order matters, since each case starts from what the one before left behind. The refusal
  // code 7 is reset by the next case, the fault is cleared before a handler of its own is
  // installed, and the case that reloads the table comes last because it redirects later searches.
  const Case cases[] = {
      {"refused by the service", [&] { routes_->SetCode(7); }, 7},
      {"server error", [&] { routes_->SetCode(0); service_.SetFault(carPath, Fault{.status = 500}); }, kRouteNetFailure},
      {"cut in the body", [&] { service_.SetFault(carPath, Fault{.cutAfter = 8 + 60}); }, kRouteNetFailure, true},
      // Without a length the client cannot tell the cut from the end: the
      // route file's own structure tells it.
      {"cut without a length in the links",
       [&] { service_.SetFault(carPath, Fault{.cutAfter = 8 + 60, .noLength = true}); }, kRouteNetFailure, true},
      {"cut without a length before its last byte",
       [&] {
         // Leaves out just the last byte of the route file, the hardest cut to notice when no
         // length was announced.
         const auto whole = static_cast<long>(8 + testservice::CarRouteBody(kPoints).size());
         service_.SetFault(carPath, Fault{.cutAfter = whole - 1, .noLength = true});
       },
       kRouteNetFailure, true},
      {"cut in the head", [&] { service_.SetFault(carPath, Fault{.cutAfter = 5}); }, kRouteNetFailure},
      // Its first four bytes would read as a code the service refused with.
      {"another server's page",
       [&] { service_.SetFault(carPath, Fault{.page = "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n"}); },
       kRouteNetFailure},
      {"shorter than its head",
       [&] {
         service_.ClearFault(carPath);
         // Five zero bytes are fewer than the 8 of a head. Their first four alone would read as
         // code 0, so the size has to be checked before the code is believed.
         service_.Route("GET", carPath, [](const RecordedRequest&) { return Reply(200, std::string(5, '\0')); });
       },
       kRouteNetFailure},
      {"longer than the answer size limit",
       [&] {
         // A good head and route, padded so the whole answer is one byte too long.
         std::string answer(8, '\0');
         const std::int32_t minutes = std::max(1, testservice::CarRouteLengthMetres(kPoints) / 500);
         // Writes the head's second value low byte first into bytes 4 to 7; bytes 0 to 3 stay
         // zero, the success code. A value of 258 is stored as 02 01 00 00.
         for (int i = 0; i < 4; ++i) answer[4 + i] = static_cast<char>((minutes >> (8 * i)) & 0xFF);
         answer += testservice::CarRouteBody(kPoints);
         answer.resize(kMaxAnswerBytes + 1, '\0');
         // The answer is captured by copy because the handler runs after this function has
         // returned.
         service_.Route("GET", carPath, [answer](const RecordedRequest&) { return Reply(200, answer); });
       },
       kRouteNetFailure, true},
      {"unreachable",
       [&] {
         const std::string text = "<SrchRoute>\r\nhost=" + dead.Host() + "\r\ncgi=/cgi-bin/SrchRoute.cgi\r\n</SrchRoute>\r\n";
         // Reloads the table that car_ was built with, so the next search goes to the dead host
         // without a new request object. The assertion leaves only this lambda, not the test.
         ASSERT_EQ(table_->Load(text.c_str(), text.size()), 1);
       },
       kRouteNetFailure},
  };
  // Starts at 1 to account for the report of the successful search above.
  std::size_t n = 1;
  for (const Case& c : cases) {
    c.arrange();
    ASSERT_TRUE(car_->SearchRoute(Cond(kPoints)));
    // One case reads a 64 MiB answer, which under a loaded sanitizer run
    // takes more than the usual bound.
    ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo, ++n, 120000)) << c.name;
    const Received got = window_.Of(VornNetForPC_GetRouteInfo).back();
    EXPECT_EQ(Code(got), c.code) << c.name;
    // A failure after a good head still carries the head's value, so lParam alone does not tell
    // success from failure; the code does.
    EXPECT_EQ(got.lParam, c.headArrived ? std::max(1, testservice::CarRouteLengthMetres(kPoints) / 500) : 0) << c.name;
    // The path is emptied on failure even though the earlier file is still on disk, so a caller
    // cannot take the old route for the new one.
    EXPECT_EQ(car_->GetResultPath(), "") << c.name;
    EXPECT_TRUE(Read(path) == before) << c.name;  // compared whole, not printed: it may be megabytes
    std::vector<plat::fs::DirEntry> entries;
    ASSERT_TRUE(plat::fs::ListDirectory(cache_ + "RouteResult", entries));
    EXPECT_EQ(entries.size(), 1u) << c.name;  // no temporary file left behind
  }
}

TEST_F(RouteRequestTest, AResultFolderThatCannotBeMadeReportsMinusOne) {
  // A plain file takes the name of the folder that variant 2 needs, so the folder cannot be
  // created although the download itself succeeds.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(cache_ + "RouteResult-", "not a folder"));
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints, 2)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo));
  const Received got = window_.Of(VornNetForPC_GetRouteInfo)[0];
  EXPECT_EQ(Code(got), kRouteFileFailure);
  EXPECT_EQ(got.lParam, std::max(1, testservice::CarRouteLengthMetres(kPoints) / 500));  // the head had succeeded
  EXPECT_EQ(car_->GetResultPath(), "");
}

TEST_F(RouteRequestTest, RefusedStartsSendNothingAndKeepTheConditions) {
  struct Case {
    const char* name;
    std::function<void(tagSROUTEREQINFO&, tagSROUTECOND&)> spoil;
  };
  // A coordinate of 0 counts as not set, and each of the four is checked separately, as is each
  // text of the identity.
  const Case cases[] = {
      {"no host", [](tagSROUTEREQINFO& i, tagSROUTECOND&) { i.host.clear(); }},
      {"no cache folder", [](tagSROUTEREQINFO& i, tagSROUTECOND&) { i.cacheFolder.clear(); }},
      {"no cid", [](tagSROUTEREQINFO& i, tagSROUTECOND&) { i.cid.clear(); }},
      {"no sid", [](tagSROUTEREQINFO& i, tagSROUTECOND&) { i.sid.clear(); }},
      {"no aid", [](tagSROUTEREQINFO& i, tagSROUTECOND&) { i.aid.clear(); }},
      {"start longitude 0", [](tagSROUTEREQINFO&, tagSROUTECOND& c) { c.stx = 0; }},
      {"start latitude 0", [](tagSROUTEREQINFO&, tagSROUTECOND& c) { c.sty = 0; }},
      {"end longitude 0", [](tagSROUTEREQINFO&, tagSROUTECOND& c) { c.edx = 0; }},
      {"end latitude 0", [](tagSROUTEREQINFO&, tagSROUTECOND& c) { c.edy = 0; }},
  };
  for (const Case& c : cases) {
    // Starts from fresh, valid values in each round, so exactly one thing is wrong and a refusal
    // can be put down to it.
    tagSROUTEREQINFO info = Identity();
    tagSROUTECOND cond = Cond(kPoints);
    c.spoil(info, cond);
    car_->SetRequestInfo(info);
    EXPECT_FALSE(car_->SearchRoute(cond)) << c.name;
    // The conditions are stored before the start is refused, and the memcmp covers the whole
    // structure, unused via slots included.
    const tagSROUTECOND kept = car_->GetRequestCond();
    EXPECT_EQ(std::memcmp(&kept, &cond, sizeof cond), 0) << c.name;
  }
  // Delivers whatever may have been posted, since otherwise an empty window could just mean that a
  // message was still waiting.
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(service_.RequestCount(), 0u);
  EXPECT_TRUE(window_.Of(VornNetForPC_GetRouteInfo).empty());
}

TEST_F(RouteRequestTest, CacheFolderGetsItsSeparatorAndDeleteTouchesOnlyThePlainResult) {
  tagSROUTEREQINFO info = Identity();
  // Drops the trailing slash. Without its return the result would land beside the cache folder,
  // under a name run together with RouteResult.
  info.cacheFolder = cache_.substr(0, cache_.size() - 1);
  car_->SetRequestInfo(info);
  walk_->SetRequestInfo(info);
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints, 1)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo, 1));
  EXPECT_EQ(car_->GetRequestInfo().cacheFolder, cache_);
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints, 3)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo, 2));
  ASSERT_TRUE(walk_->SearchRoute(Cond(kPoints)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetPRouteInfo, 1));

  // The latest car search used variant 3, yet the plain file is the one removed: the deletion does
  // not follow the last variant, and it leaves the pedestrian file in the same folder alone.
  car_->DeleteResultFile();
  EXPECT_FALSE(plat::fs::Exists(cache_ + "RouteResult/RouteResult.dat"));
  EXPECT_TRUE(plat::fs::Exists(cache_ + "RouteResult+/RouteResult.dat"));
  EXPECT_TRUE(plat::fs::Exists(cache_ + "RouteResult/PRouteResult.dat"));
  walk_->DeleteResultFile();
  EXPECT_FALSE(plat::fs::Exists(cache_ + "RouteResult/PRouteResult.dat"));
  // A repeated deletion has to be harmless when the file is already gone.
  car_->DeleteResultFile();  // nothing left to delete
}

TEST_F(RouteRequestTest, AStoppedSearchPostsNothingAndNeverReplacesTheNextOnesFile) {
  GateOpener slow;
  const std::vector<RoutePoint> first = {{kAreaLon, kAreaLat}, {kAreaLon + 5000, kAreaLat + 5000}};
  service_.Route("GET", RouteService::kCarPath, [gate = slow.gate, first](const RecordedRequest& r) {
    // Tells the two searches apart by their destination: the first ends at kAreaLon + 5000, the
    // second at kAreaLon + 6000. Only the first is held at the gate.
    const bool isFirst = testservice::FormValue(r.query, "edx") == std::to_string(first.back().lon);
    if (isFirst) gate->Wait();
    return Reply(200, Le(0) + Le(1) + testservice::CarRouteBody(isFirst ? first : kPoints));
  });

  ASSERT_TRUE(car_->SearchRoute(Cond(first)));
  // The first request must have reached the service before it is stopped; otherwise it might end
  // before sending and no late answer would be tested.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  // Returns without waiting for the worker, so the second search starts while the first is still
  // held.
  car_->StopRequest(false);
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints)));
  ASSERT_TRUE(WaitFor(VornNetForPC_GetRouteInfo));
  // The gate opens only after the second result is stored, so the stopped search gets its answer
  // at the worst moment, when writing it would replace the newer file.
  slow.gate->Open();
  car_.reset();  // joins the stopped worker too
  // Comes after the join, when no worker is left to post, so a stray message from the stopped
  // search would be in the window for the count below.
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(window_.Of(VornNetForPC_GetRouteInfo).size(), 1u);
  EXPECT_EQ(Code(window_.Of(VornNetForPC_GetRouteInfo)[0]), 0);
  EXPECT_EQ(Read(cache_ + "RouteResult/RouteResult.dat"), testservice::CarRouteBody(kPoints));

  // A stop that waits ends a stalled search at once, and it posts nothing either.
  GateOpener stalled;
  service_.Route("GET", RouteService::kPedestrianPath, [gate = stalled.gate](const RecordedRequest&) {
    gate->Wait();
    return Reply(200, Le(0) + Le(0));
  });
  ASSERT_TRUE(walk_->SearchRoute(Cond(kPoints)));
  // Three requests in total: the two car searches above and this one.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 3; }, 60000));
  // The gate is still closed, so a stop that waited for the answer would hang here; it has to
  // break off the transfer and then wait for the worker.
  walk_->StopRequest(true);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_GetPRouteInfo).empty());
  EXPECT_EQ(walk_->GetResultPath(), "");
}

TEST_F(RouteRequestTest, NoMessageWithoutTheMainWindowButTheResultIsStored) {
  // The other two windows stay valid, which shows that the report is not diverted to them when the
  // main one is missing.
  car_->SetReportWindows(0, window_.Handle(), window_.Handle());
  ASSERT_TRUE(car_->SearchRoute(Cond(kPoints)));
  // With no message to wait for, the result path is polled instead; it becomes non-empty once the
  // search has succeeded.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !car_->GetResultPath().empty(); }, 60000));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_GetRouteInfo).empty());
}

}  // namespace
}  // namespace servicetest
