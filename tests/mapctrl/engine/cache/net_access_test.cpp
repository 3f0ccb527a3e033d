// The map-data client against the map-data routes of the in-process test
// service, in a sandbox whose "Service.dat" points services 2, 3, 4, 80 and
// 89 at that service; nothing here reaches the network.
#include "mapctrl/engine/cache/net_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/le_bytes.h"
#include "platform/fs/fs.h"
#include "platform/messages/registered_message.h"
#include "platform/text/sjis_literal.h"
#include "tests/service/map_data_service.h"
#include "tests/support/frame_builder.h"
#include "tests/support/kill_loop.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"
#include "tests/mapctrl/engine/recording_poster.h"

using namespace plat::literals;
using namespace std::chrono_literals;

namespace {

using testservice::Fault;
using testservice::MapDataService;
using testservice::RecordedRequest;
using testservice::Reply;

using enginetest::Posted;
using enginetest::RecordingPoster;

std::string LE32(uint32_t v) {
  std::string s;
  AppendLE32(s, v);
  return s;
}
std::string LE16(uint32_t v) {
  std::string s;
  AppendLE16(s, v);
  return s;
}

// A rectangle-list answer with status 0 and items of itemSize bytes, each
// zx, zy, versions 1..16 = seed + n, and seed + 100 in any bytes beyond.
std::string RectAnswer(uint32_t itemSize, uint32_t count, uint16_t seed) {
  // The counts go into the header as given, so a caller can cut the result afterwards and get an
  // answer that announces more than it holds.
  std::string out = LE32(0) + LE32(itemSize) + LE32(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string item = LE16(100 + i) + LE16(200 + i);
    for (int n = 1; n <= 16; ++n) item += LE16(seed + n);
    while (item.size() < itemSize) item += LE16(seed + 100);
    // The loop above appends whole words, so an odd size overshoots and is cut here: 37 grows from
    // 36 to 38 and loses a byte. A size of 35 is cut from the 36 bytes that are always built.
    out += item.substr(0, itemSize);
  }
  return out;
}

// Pairs of kind letter and map number for the service to offer in place of its default list.
testservice::MapDataOptions Maps(std::vector<std::pair<char, int32_t>> maps) {
  testservice::MapDataOptions o;
  o.maps = std::move(maps);
  return o;
}

// Status 200 with a binary content type, for routes that stand in for a regular map-data answer.
Reply Binary(std::string body) {
  Reply r(200, std::move(body));
  r.contentType = "application/octet-stream";
  return r;
}

// Gives a test its own sandbox, running service, endpoint table and message recorder. Clients made
// by MakeClient hold references to the table, the poster and the fixture's log, so they must end
// before the fixture does; the tests keep them as locals. Building a new MapDataService on the
// same service puts the regular routes back.
class NetAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    // Requests to the local service never go through a proxy of the environment.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_TRUE(service_.Start());
    // The service has to be running by now: its port goes into the table text, which must be on
    // disk before table_.Load reads it. The check of service 4 below proves that this port came
    // through.
    mapData_ = std::make_unique<MapDataService>(service_);
    // The control reads its endpoint table from "Service.dat" in the program folder.
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Service.dat", mapData_->ServiceTableText()));
    ASSERT_EQ(table_.Load(nullptr, 0), 1);
    ASSERT_EQ(table_.GetServiceURL(4), "127.0.0.1:" + std::to_string(service_.Port()) + "/cgi-bin/GetMap.cgi");
    cache_ = sandbox_->Path("cache");
    ASSERT_EQ(CalcFrameNo('g', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx_, &zy_), 0);
  }

  std::unique_ptr<CNetAccess> MakeClient() {
    NetAccessHooks hooks;
    // The hook may be called from several request threads at once, hence the lock around the
    // shared text.
    hooks.log = [this](std::string_view text) {
      std::lock_guard lock(logMutex_);
      log_ += text;
    };
    auto net = std::make_unique<CNetAccess>(table_, hooks);
    net->SetSecure(false);  // the local service speaks plain http
    net->SetNotifyWindow(&poster_);
    return net;
  }
  // A client with identities and a cache folder; its usable-map list is
  // loaded (SetCacheDir with a known host does it).
  std::unique_ptr<CNetAccess> Connected(const char* cid = "C1", const char* sid = "S1", const char* aid = "A1") {
    auto net = MakeClient();
    // Host, cid, sid and aid are set before the cache folder because SetCacheDir fetches the
    // usable-map list at once, and that request carries all three identities. Afterwards exactly
    // one usable-map request has been recorded, which tests that compare the whole request list
    // count on.
    EXPECT_EQ(net->SetMapServerInfo("maps.example", cid, sid), 0);
    EXPECT_EQ(net->SetAID(aid), 0);
    EXPECT_EQ(net->SetCacheDir(cache_.c_str()), 0);
    EXPECT_EQ(net->GetMapNo('g'), 11);
    return net;
  }

  std::vector<RecordedRequest> RequestsTo(const char* path) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : service_.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // VORN_CHANGENETMODE posts with this wParam (and lParam 0), from the first'th post on.
  int ChangeNetModePosts(std::uintptr_t wParam, std::size_t first = 0) const {
    // One snapshot of the posts is taken and searched. Passing an earlier post count as first
    // leaves out what previous clients of the same test posted.
    const std::vector<Posted> posts = poster_.Posts();
    int n = 0;
    for (std::size_t i = first; i < posts.size(); ++i)
      n += posts[i].msg == VORN_CHANGENETMODE && posts[i].wParam == wParam && posts[i].lParam == 0;
    return n;
  }
  std::string Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  std::string FramePath(const char* under, char kind, uint16_t zx, uint16_t zy) const {
    char rel[128];
    // The folders come from the frame numbers without their lowest hex digit, so 16 x 16
    // neighbouring frames share one. Kind 'g' with zx 0x1234 and zy 0x5678 gives
    // "g00/FRM2/0123/0567/12345678.BgF". The under part, such as "Temp/" or "Admin/", goes in
    // front and must end in a slash.
    std::snprintf(rel, sizeof rel, "%c00/FRM2/%04X/%04X/%04X%04X.B%cF", kind, zx >> 4, zy >> 4, zx, zy, kind);
    return cache_ + "/MapData_P2/" + under + rel;
  }
  // The content of a file named by a system path; empty when missing.
  static std::string FileText(const std::string& path) {
    std::string text;
    plat::fs::ReadFile(path, text);
    return text;
  }
  // Matches the default arguments of Connected; change both together.
  std::string Identity() const { return "cid=C1&sid=S1&aid=A1"; }

  // Members are destroyed in reverse order, so mapData_ goes before the service_ it was built on,
  // and the sandbox goes last.
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService service_;
  std::unique_ptr<MapDataService> mapData_;
  vistrel::CMapServiceTable table_;
  RecordingPoster poster_;
  std::mutex logMutex_;
  std::string log_;
  std::string cache_;
  uint16_t zx_ = 0, zy_ = 0;  // a frame of kind 'g' in the middle of the world
};

// The names are spelled out here because RegisterWindowMessage numbers a message by its name:
// another spelling would give a number that a receiver registering the expected name would not
// recognise.
TEST(ControlMessages, SevenNamesInOrderWithTheirNumbers) {
  const char* names[] = {"VORN_DRAWMAP_DONE",   "VORN_READDATA_DONE", "VORN_BEGINNETACCESS", "VORN_ENDNETACCESS",
                         "VORN_CHANGENETMODE",  "VORN_CERTIFYERROR",  "VORN_GROUPBOXDONE"};
  const unsigned* variables[] = {&VORN_DRAWMAP_DONE,  &VORN_READDATA_DONE, &VORN_BEGINNETACCESS, &VORN_ENDNETACCESS,
                                 &VORN_CHANGENETMODE, &VORN_CERTIFYERROR,  &VORN_GROUPBOXDONE};
  const auto table = ControlMessages();
  ASSERT_EQ(table.size(), 7u);
  std::set<unsigned> numbers;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].name, names[i]);
    EXPECT_EQ(table[i].number, plat::RegisterWindowMessage(names[i]));
    // The global variable that the engine posts with must hold the same number as the table entry,
    // or posts and table would disagree.
    EXPECT_EQ(*variables[i], table[i].number);
    // Registered messages start at 0xC000 on Windows, above the ranges for fixed message numbers.
    EXPECT_GE(table[i].number, 0xC000u);
    numbers.insert(table[i].number);
  }
  EXPECT_EQ(numbers.size(), 7u);
}

TEST(NetAnswer, CountsAndRecordSizesAreCheckedAgainstTheLength) {
  // An 8-byte header and one 40-byte item, 48 bytes in all. The same 48 bytes with a count of 2
  // must be refused, since 8 + 2 * 40 = 88 are needed.
  const std::string usable1 = LE32(0) + LE16(0) + LE16(1) + std::string(40, '\0');
  const std::string block5 = LE32(0) + LE32(5) + "abcde";
  // With status 0 the length must fit the header: 8 + 40 * count for the usable list, 12 + size *
  // count for rectangles, 8 + size for a block, where one byte too many also fails. A non-zero
  // status is whole with its four bytes alone. Rectangle items need at least 36 bytes and an even
  // size.
  const struct {
    const char* what;
    bool (*check)(std::string_view);
    std::string answer;
    bool whole;
  } cases[] = {
      {"usable empty", UsableAnswerIsWhole, "", false},
      {"usable error status alone", UsableAnswerIsWhole, LE32(7), true},
      {"usable no items", UsableAnswerIsWhole, LE32(0) + LE32(0), true},
      {"usable one item", UsableAnswerIsWhole, usable1, true},
      {"usable one item short", UsableAnswerIsWhole, usable1.substr(0, usable1.size() - 1), false},
      {"usable two announced", UsableAnswerIsWhole, LE32(0) + LE16(0) + LE16(2) + std::string(40, '\0'), false},
      {"rect header short", RectListAnswerIsWhole, LE32(0) + LE32(36) + "\0\0\0", false},
      {"rect 36 x 2", RectListAnswerIsWhole, RectAnswer(36, 2, 0), true},
      {"rect 38 x 2 short", RectListAnswerIsWhole, RectAnswer(38, 2, 0).substr(0, 12 + 75), false},
      {"rect item too small", RectListAnswerIsWhole, RectAnswer(35, 1, 0), false},
      {"rect item half a version", RectListAnswerIsWhole, RectAnswer(37, 1, 0), false},
      {"rect huge counts", RectListAnswerIsWhole, LE32(0) + LE32(0xFFFFFFFF) + LE32(0xFFFFFFFF) + "x", false},
      {"rect error status alone", RectListAnswerIsWhole, LE32(3), true},
      {"block empty image", BlockAnswerIsWhole, LE32(0) + LE32(0), true},
      {"block image", BlockAnswerIsWhole, block5, true},
      {"block image short", BlockAnswerIsWhole, block5.substr(0, block5.size() - 1), false},
      {"block image long", BlockAnswerIsWhole, block5 + "f", false},
      {"block status cut", BlockAnswerIsWhole, LE32(0).substr(0, 3), false},
      {"block error status alone", BlockAnswerIsWhole, LE32(3), true},
  };
  // The huge-counts case is 13 bytes long on purpose or not, yet it matters: in 32 bits 0xFFFFFFFF
  // * 0xFFFFFFFF wraps to 1, and 12 + 1 would match that length.
  for (const auto& c : cases) EXPECT_EQ(c.check(c.answer), c.whole) << c.what;

  // The administrative version is read only when the items hold it.
  const std::vector<RectListItem> narrow = ParseRectList(RectAnswer(36, 2, 10));
  // A 40-byte item has two words after the sixteen versions, both 110 here. The first one lands in
  // element 18 and the second is passed over, while the 36-byte items leave element 18 at 0.
  const std::vector<RectListItem> wide = ParseRectList(RectAnswer(40, 2, 10));
  ASSERT_EQ(narrow.size(), 2u);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(narrow[1], (RectListItem{101, 201, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0}));
  EXPECT_EQ(wide[1], (RectListItem{101, 201, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 110}));
}

// Follows the five calls below through both ends: the requests the service recorded and the files
// left in the cache. The first expected request, the usable-map list, comes from Connected.
TEST_F(NetAccessTest, EveryRequestUsesItsUrlAndWritesItsFile) {
  auto net = Connected();
  const std::string port = std::to_string(service_.Port());
  const std::string frame = "&zx=" + std::to_string(zx_) + "&zy=" + std::to_string(zy_);

  std::vector<RectListItem> items;
  ASSERT_EQ(net->GetRectList('g', zx_, zy_, zx_ + 1, zy_ + 2, items), 0);
  uint32_t size = 0;
  std::string path;
  // The same frame is fetched four times, as map and administrative block, with the second last
  // argument 0 and 1. The four results go to different folders, so no download replaces another's
  // file and all can be compared at the end.
  ASSERT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x0410, &size, 0, &path), 0);
  std::string tempPath;
  ASSERT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 1, &tempPath), 0);
  uint32_t adminSize = 0;
  std::string adminPath;
  ASSERT_EQ(net->DownloadAdminBlock('g', zx_, zy_, &adminSize, 0, &adminPath), 0);
  std::string adminTempPath;
  ASSERT_EQ(net->DownloadAdminBlock('g', zx_, zy_, nullptr, 1, &adminTempPath), 0);

  const struct {
    const char* path;
    std::string query;
  } expected[] = {
      {testservice::kUsableMapPath, Identity()},
      {testservice::kRectListPath, Identity() + "&mpno=11&z1x=" + std::to_string(zx_) + "&z1y=" + std::to_string(zy_) +
                                       "&z2x=" + std::to_string(zx_ + 1) + "&z2y=" + std::to_string(zy_ + 2) + "&ki=4"},
      {testservice::kGetMapPath, Identity() + "&mpno=11" + frame + "&bi=0410&ki=0"},
      {testservice::kGetMapPath, Identity() + "&mpno=11" + frame + "&bi=8000&ki=0"},
      {testservice::kGetMapPath, Identity() + "&mpno=11" + frame + "&bi=0&ki=4"},
      {testservice::kGetMapPath, Identity() + "&mpno=11" + frame + "&bi=0&ki=4"},
  };
  const std::vector<RecordedRequest> got = service_.Requests();
  // The exact count also shows that no call sent an extra request; the loop then relies on the two
  // lists having equal length.
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].method, "GET") << i;
    EXPECT_EQ(got[i].path, expected[i].path) << i;
    // The query is compared as one string, so the order of the parameters counts, as does the form
    // of bi: four hex digits for a map block (0x0410 gives 0410) but a plain 0 for an
    // administrative one.
    EXPECT_EQ(got[i].query, expected[i].query) << i;
    EXPECT_EQ(got[i].Header("User-Agent"), "VORN") << i;
  }

  // The files hold the answers' images, where the kind, zx and zy put them.
  const std::string image = pntest::BuildWorldBlocks('g', zx_, zy_, 0x0410);
  // Makes sure the synthetic frame has real content, so that the file comparison below is not
  // between two nearly empty strings.
  ASSERT_GT(image.size(), 16u);
  // The client returns paths in its own form, so they are turned into system paths before they are
  // compared with FramePath.
  EXPECT_EQ(plat::fs::ToNative(path), FramePath("", 'g', zx_, zy_));
  EXPECT_EQ(FileText(path), image);
  EXPECT_EQ(size, image.size());
  EXPECT_EQ(plat::fs::ToNative(tempPath), FramePath("Temp/", 'g', zx_, zy_));
  EXPECT_EQ(FileText(tempPath), pntest::BuildWorldBlocks('g', zx_, zy_, 0x8000));
  const std::string adminImage = pntest::BuildWorldAdminFrame('g', zx_, zy_);
  ASSERT_FALSE(adminImage.empty());
  EXPECT_EQ(plat::fs::ToNative(adminPath), FramePath("Admin/", 'g', zx_, zy_));
  EXPECT_EQ(FileText(adminPath), adminImage);
  EXPECT_EQ(adminSize, adminImage.size());
  EXPECT_EQ(plat::fs::ToNative(adminTempPath), FramePath("Admin/Temp/", 'g', zx_, zy_));
  EXPECT_EQ(FileText(adminTempPath), adminImage);
  EXPECT_TRUE(poster_.Posts().empty());
  EXPECT_EQ(Log(), "");  // nothing failed
}

// The characters chosen would break the query if sent as they are: '&' and '=' would split it, and
// '+' would be read as a space. A space itself becomes '+', and '%' becomes %25.
TEST_F(NetAccessTest, IdentitiesAreFormEncodedInTheQuery) {
  auto net = Connected("C 1&x=y", "S%1", "A+1");
  const std::vector<RecordedRequest> got = RequestsTo(testservice::kUsableMapPath);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "cid=C+1%26x%3Dy&sid=S%251&aid=A%2B1");
  EXPECT_EQ(net->IdentityQuery(), got[0].query);
}

TEST_F(NetAccessTest, NothingIsSentWithoutWhatARequestNeeds) {
  auto net = Connected();
  service_.ClearRequests();
  uint32_t size = 99;
  // A mask of 0 counts as success and leaves size alone; 99 is a marker that would show a write.
  EXPECT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0, &size, 0, nullptr), 0);  // no sub-block asked
  EXPECT_EQ(size, 99u);

  // A kind that the usable-map list lacks has no map number.
  mapData_ = std::make_unique<MapDataService>(service_, Maps({{'j', 14}, {'k', 15}}));
  ASSERT_EQ(net->GetUseableMap(), 0);
  EXPECT_EQ(net->GetMapNo('g'), 0);
  EXPECT_EQ(net->GetMapNo('k'), 15);
  // Reloading the list has just sent a request, so the record is emptied again before the count of
  // 0 is checked.
  service_.ClearRequests();
  std::vector<RectListItem> items;
  // Result 9 means that the kind has no map number. It is returned before anything is sent, for
  // all three kinds of request.
  EXPECT_EQ(net->GetRectList('g', 1, 1, 2, 2, items), 9);
  EXPECT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 0, nullptr), 9);
  EXPECT_EQ(net->DownloadAdminBlock('g', zx_, zy_, nullptr, 0, nullptr), 9);
  EXPECT_EQ(service_.RequestCount(), 0u);

  // No cache folder: no block request.
  auto bare = MakeClient();
  ASSERT_EQ(bare->SetMapServerInfo("maps.example", "C1", "S1"), 0);
  ASSERT_EQ(bare->GetUseableMap(), 0);
  service_.ClearRequests();
  // Kind 'j' is in the list that was just loaded, so the missing folder is what stops these two.
  // Unlike a missing map number this gives 0, so a caller can't tell from the result alone that no
  // file was written.
  EXPECT_EQ(bare->DownloadMapBlock('j', 1, 1, 0x8000, nullptr, 0, nullptr), 0);
  EXPECT_EQ(bare->DownloadAdminBlock('j', 1, 1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(service_.RequestCount(), 0u);
  EXPECT_EQ(bare->SetMapServerInfo(nullptr, "C1", "S1"), 5);
  EXPECT_EQ(bare->SetBoxServerInfo("box", nullptr, "S1"), 5);
}

TEST_F(NetAccessTest, RectangleListHoldsTheServersVersionsAndIsKeptForItsKey) {
  auto net = Connected();
  uint16_t x1, y1, x2, y2;
  ASSERT_TRUE(pntest::WorldFrameRange('g', x1, y1, x2, y2));
  std::vector<RectListItem> items;
  ASSERT_EQ(net->GetRectList('g', x1, y1, x2, y2, items), 0);
  ASSERT_FALSE(items.empty());
  std::set<std::pair<int, int>> frames;
  for (const RectListItem& item : items) {
    // Elements 0 and 1 are the frame's zx and zy, 2 to 17 the sixteen sub-block versions and 18
    // the administrative version.
    const auto world = pntest::WorldFrameVersions('g', item[0], item[1]);
    EXPECT_EQ(item, world) << item[0] << "," << item[1];
    EXPECT_EQ(item[18], 1) << "ki=4 brings the administrative version";
    frames.insert({item[0], item[1]});
  }
  // Fewer set entries than items would mean that the server listed a frame twice.
  EXPECT_EQ(frames.size(), items.size());

  // The same key again is answered from the kept copy; another kind or
  // corner asks the server, and only the last list is kept.
  const std::size_t before = RequestsTo(testservice::kRectListPath).size();
  std::vector<RectListItem> again;
  ASSERT_EQ(net->GetRectList('g', x1, y1, x2, y2, again), 0);
  EXPECT_EQ(again, items);
  EXPECT_EQ(RequestsTo(testservice::kRectListPath).size(), before);
  // Three requests follow: 'h' is another kind, y2 + 1 another corner, and the third call repeats
  // the first key, whose list has been replaced by then. That makes before + 3.
  ASSERT_EQ(net->GetRectList('h', x1, y1, x2, y2, again), 0);
  ASSERT_EQ(net->GetRectList('g', x1, y1, x2, y2 + 1, again), 0);
  ASSERT_EQ(net->GetRectList('g', x1, y1, x2, y2, again), 0);
  EXPECT_EQ(again, items);
  EXPECT_EQ(RequestsTo(testservice::kRectListPath).size(), before + 3);

  // Items of 36 bytes carry no administrative version.
  service_.Route("GET", testservice::kRectListPath, [](const RecordedRequest&) { return Binary(RectAnswer(36, 3, 0)); });
  // A key not used before, so the kept list can't answer and the replaced route is reached.
  ASSERT_EQ(net->GetRectList('j', 1, 2, 3, 4, items), 0);
  ASSERT_EQ(items.size(), 3u);
  for (const RectListItem& item : items) EXPECT_EQ(item[18], 0);

  // Offline: no items and no request.
  net->PostNetMode(0);
  const std::size_t count = service_.RequestCount();
  // Kind 'k' was not asked for before, so the kept list doesn't apply. The three items of the last
  // call are still in the vector, which shows that it is emptied and not just left alone.
  EXPECT_EQ(net->GetRectList('k', 1, 2, 3, 4, items), 0);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(service_.RequestCount(), count);
}

// One failing answer and what the client must make of it. The reply replaces the route at path,
// the fault is applied to the same path, and offline tells whether the client must switch itself
// offline.
struct StatusCase {
  const char* what;
  const char* path;
  Reply reply;
  Fault fault;
  int request;  // 0 map block, 1 rectangle list, 2 usable-map list
  int result;
  bool offline;
  const char* logged;  // in the log text; "" when nothing is logged
};

TEST_F(NetAccessTest, StatusCodesAndTheSwitchOffline) {
  const std::string errorPage = "<HTML><BODY>Error: Internal</BODY></HTML>";
  // Three kinds of failure are kept apart. A body that arrives in full but holds less than it
  // announces (18 bytes where 8 + 30 are due) gives 3 and stays online. A connection cut after 12
  // bytes gives 13 and goes offline. A refusal by status gives 18 for blocks and rectangles, or 8
  // for the usable list; the rectangle list is the one that stays online.
  const StatusCase cases[] = {
      {"http 404", testservice::kGetMapPath, Reply(404, "not found"), {}, 0, 404, false, "[404]"},
      {"html error page", testservice::kGetMapPath, Reply(200, errorPage), {}, 0, 12, true, "[12]"},
      {"html error page with 500", testservice::kGetMapPath, Reply(500, errorPage), {}, 0, 12, true, "[12]"},
      {"block status", testservice::kGetMapPath, Binary(LE32(4) + LE32(0)), {}, 0, 18, true, ""},
      {"block short", testservice::kGetMapPath, Binary(LE32(0) + LE32(30) + "0123456789"), {}, 0, 3, false, "[3]"},
      {"block cut short", testservice::kGetMapPath, Binary(LE32(0) + LE32(30) + std::string(30, 'x')),
       Fault{.cutAfter = 12}, 0, 13, true, "Error[12030]"},
      {"rect status", testservice::kRectListPath, Binary(LE32(4) + LE32(38) + LE32(0)), {}, 1, 18, false, ""},
      {"rect short", testservice::kRectListPath, Binary(RectAnswer(38, 3, 1).substr(0, 12 + 38 * 2)), {}, 1, 3, false,
       "[3]"},
      {"usable status", testservice::kUsableMapPath, Binary(LE32(4) + LE32(0)), {}, 2, 8, true, ""},
      {"usable short", testservice::kUsableMapPath, Binary(LE32(0) + LE16(0) + LE16(2) + std::string(40, 'g')), {}, 2,
       3, false, "[3]"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    mapData_ = std::make_unique<MapDataService>(service_);  // the regular routes again
    log_.clear();
    // A new client per case, because going offline lasts and would stop the next request. The
    // identities share the text "s3cret" so that a single search finds any of them in the log.
    auto net = Connected("Cs3cret", "Ss3cret", "As3cret");
    // The poster is shared by all cases, so only posts after this point belong to the current one.
    const std::size_t postsBefore = poster_.Posts().size();
    // Set after Connected has loaded its list over the regular routes; earlier, the usable-map
    // cases would already fail during the setup.
    service_.Route("GET", c.path, [reply = c.reply](const RecordedRequest&) { return reply; });
    service_.SetFault(c.path, c.fault);

    std::vector<RectListItem> items;
    uint32_t size = 77;
    int result = -1;
    if (c.request == 0) result = net->DownloadMapBlock('g', zx_, zy_, 0x8000, &size, 0, nullptr);
    if (c.request == 1) result = net->GetRectList('g', zx_, zy_, zx_, zy_, items);
    if (c.request == 2) result = net->GetUseableMap();
    service_.ClearFault(c.path);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(net->IsOnline(), !c.offline);
    EXPECT_EQ(poster_.Posts().size() - postsBefore, c.offline ? 1u : 0u);
    if (c.offline) {
      EXPECT_EQ(ChangeNetModePosts(0, postsBefore), 1);
    }
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(size, 77u);
    // A failed answer must not leave a frame file, since later reads would take it for cached
    // data.
    EXPECT_FALSE(plat::fs::Exists(FramePath("", 'g', zx_, zy_)));
    EXPECT_EQ(net->GetMapNo('g'), 11);  // a failed list request keeps the list in use
    const std::string log = Log();
    if (*c.logged == '\0') {
      EXPECT_EQ(log, "");
    } else {
      // The URL is logged with its identities masked, whatever the error was.
      EXPECT_NE(log.find("GetServerData URL:[http://127.0.0.1:" + std::to_string(service_.Port()) + c.path +
                         "?cid=****&sid=****&aid=****"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_NE(log.find("リターンコード:["_sj), std::string::npos) << log;
      EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    }
  }
}

TEST_F(NetAccessTest, EmptyBlockAnswerWritesAnEmptyFile) {
  auto net = Connected();
  service_.Route("GET", testservice::kGetMapPath, [](const RecordedRequest&) { return Binary(LE32(0) + LE32(0)); });
  uint32_t size = 77;
  std::string path;
  // The size goes from 77 to 0, so an empty image is reported as a result; the failing cases above
  // leave size at its old value.
  ASSERT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, &size, 0, &path), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(plat::fs::FileSize(path), 0);
  EXPECT_TRUE(net->IsOnline());
}

TEST_F(NetAccessTest, ADownloadClearsWhatAKilledWriteLeftInItsFolder) {
  auto net = Connected();
  std::string path;
  ASSERT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 0, &path), 0);
  // The child has ended and been waited for, so its process id belongs to no running writer. The
  // leftover file carries that id in its name, which marks it as abandoned.
  const pid_t gone = pntest::SpawnChild([] {});
  ASSERT_EQ(pntest::WaitChild(gone), 0);
  // The temporary file of a writer that was killed before its rename.
  const std::string leftover = plat::fs::Join(
      plat::fs::DirName(path), "." + std::string(plat::fs::BaseName(path)) + "." + std::to_string(gone) + "-0-0badf00d.tmp");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(leftover, "half a frame"));
  // Another sub-block of the same frame, so the download works in the folder that holds the
  // leftover.
  ASSERT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x4000, nullptr, 0, &path), 0);
  EXPECT_FALSE(plat::fs::Exists(leftover));
  EXPECT_GT(plat::fs::FileSize(path), 0);
}

TEST_F(NetAccessTest, UsableDatIsWrittenOnlineAndReadOffline) {
  auto online = Connected();
  // The answer is stored unchanged: status 0, count 11, "g" as 11 up to "q" as 21.
  std::string expected = LE32(0) + LE16(0) + LE16(11);
  for (int i = 0; i < 11; ++i)
    expected += LE32(11 + i) + std::string(6, '\0') + "ghijklmnopq"[i] + std::string(29, '\0');
  // Eleven items of 4 + 6 + 1 + 29 = 40 bytes after the 8-byte header: 448 bytes.
  EXPECT_EQ(sandbox_->ReadFile("cache/MapData_P2/Usable.dat"), expected);
  EXPECT_EQ(online->GetMapNo('q'), 21);
  EXPECT_EQ(online->GetMapNo('x'), 0);

  // Offline from the start: the list comes from the file, nothing is sent.
  service_.ClearRequests();
  auto offline = MakeClient();
  // Switched offline before the cache folder is set, so that SetCacheDir takes the list from
  // Usable.dat and doesn't ask the server.
  ASSERT_EQ(offline->PostNetMode(0), 0);
  EXPECT_EQ(ChangeNetModePosts(0), 1);
  ASSERT_EQ(offline->SetMapServerInfo("maps.example", "C1", "S1"), 0);
  ASSERT_EQ(offline->SetCacheDir(cache_.c_str()), 0);
  EXPECT_EQ(offline->GetMapNo('j'), 14);
  EXPECT_EQ(service_.RequestCount(), 0u);

  // A damaged file is not taken; the list in use stays.
  ASSERT_TRUE(sandbox_->WriteFile("cache/MapData_P2/Usable.dat", expected.substr(0, expected.size() - 1)));
  // One byte is missing, 447 of 448, so the length check gives 3, the same result as for a short
  // answer from the server.
  EXPECT_EQ(offline->GetUseableMap(), 3);
  EXPECT_EQ(offline->GetMapNo('j'), 14);

  // No file: the list stays as it was and the result is 0.
  auto elsewhere = MakeClient();
  elsewhere->PostNetMode(0);
  ASSERT_EQ(elsewhere->SetMapServerInfo("maps.example", "C1", "S1"), 0);
  ASSERT_EQ(elsewhere->SetCacheDir(sandbox_->Path("other").c_str()), 0);
  // A missing file is no error, unlike a damaged one. This client never had a list, so its map
  // number for 'j' is 0.
  EXPECT_EQ(elsewhere->GetUseableMap(), 0);
  EXPECT_EQ(elsewhere->GetMapNo('j'), 0);

  // Back online, the server's list replaces the file.
  mapData_ = std::make_unique<MapDataService>(service_, Maps({{'j', 40}}));
  ASSERT_EQ(offline->PostNetMode(1), 0);
  EXPECT_EQ(ChangeNetModePosts(1), 1);
  // This client was set up without an aid, so it gets one before its first request to the server.
  ASSERT_EQ(offline->SetAID("A1"), 0);
  ASSERT_EQ(offline->GetUseableMap(), 0);
  EXPECT_EQ(offline->GetMapNo('j'), 40);
  EXPECT_EQ(sandbox_->ReadFile("cache/MapData_P2/Usable.dat"),
            LE32(0) + LE16(0) + LE16(1) + LE32(40) + std::string(6, '\0') + "j" + std::string(29, '\0'));
}

TEST_F(NetAccessTest, NetworkFailurePostsTheOfflineChangeOnce) {
  auto net = Connected();
  // Four requests fail together: each has its headers and a part of the
  // answer when the connection breaks.
  service_.Route("GET", testservice::kGetMapPath,
                 [](const RecordedRequest&) { return Binary(LE32(0) + LE32(30) + std::string(30, 'x')); });
  // The pause of one second after 12 bytes keeps the requests open side by side, so that they
  // break at about the same time. Without it the first failure could switch the client offline
  // before the others had started.
  service_.SetFault(testservice::kGetMapPath, Fault{.stall = 1s, .stallAfter = 12, .cutAfter = 12});
  std::vector<std::thread> threads;
  // Each thread writes its own element and the array is read after the joins, so no lock is
  // needed.
  int results[4] = {};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { results[i] = net->DownloadMapBlock('g', zx_, zy_, 0x8000 >> i, nullptr, 0, nullptr); });
  for (auto& t : threads) t.join();
  const std::size_t sent = RequestsTo(testservice::kGetMapPath).size();
  EXPECT_GE(sent, 1u);
  for (int r : results) EXPECT_TRUE(r == 13 || (r == 0 && sent < 4)) << r;  // a late one finds the client offline
  EXPECT_FALSE(net->IsOnline());
  // Several requests may have failed, but only the one that changed the mode posts the message.
  EXPECT_EQ(ChangeNetModePosts(0), 1);
  EXPECT_EQ(poster_.Posts().size(), 1u);

  // Offline, nothing more is sent.
  service_.ClearFault(testservice::kGetMapPath);
  // Offline, a download gives 0 without a request, just as without a cache folder.
  EXPECT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 0, nullptr), 0);
  EXPECT_EQ(RequestsTo(testservice::kGetMapPath).size(), sent);

  // A server that is gone: connecting fails, logged with the identities masked.
  auto other = Connected();
  log_.clear();
  // Stopped after Connected, which needs the service for its list. The next request then finds no
  // listener at the port.
  service_.Stop();
  std::vector<RectListItem> items;
  EXPECT_EQ(other->GetRectList('g', zx_, zy_, zx_, zy_, items), 13);
  EXPECT_FALSE(other->IsOnline());
  // The poster is shared: one post from the first client and one from this one.
  EXPECT_EQ(ChangeNetModePosts(0), 2);
  const std::string log = Log();
  EXPECT_NE(log.find("?cid=****&sid=****&aid=****&mpno=11"), std::string::npos) << log;
  // 12029 is the WinINet number for a failed connect, as 12030 is for a connection that broke off.
  // Both reach the caller as result 13.
  EXPECT_NE(log.find("失敗: Error[12029], Context[1]\n"_sj), std::string::npos) << log;
  EXPECT_NE(log.find("リターンコード:[13]\n\n"_sj), std::string::npos) << log;
}

TEST_F(NetAccessTest, CancelFromAnotherThreadEndsARequestPromptly) {
  auto net = Connected();
  // The server would answer only after 30 s; then the download would succeed.
  service_.SetFault(testservice::kGetMapPath, Fault{.stall = 30s});
  int result = -1;
  std::thread worker([&] { result = net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 0, nullptr); });
  // Waits up to 60 s (6000 steps of 10 ms) until the service has recorded the request, so that the
  // cancel meets one that is under way.
  for (int i = 0; i < 6000 && RequestsTo(testservice::kGetMapPath).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(RequestsTo(testservice::kGetMapPath).size(), 1u);
  std::this_thread::sleep_for(50ms);
  net->CancelRequests();
  worker.join();
  // A cancelled request returns 13 like a network failure; the log tells them apart by 12017, the
  // WinINet number for a cancelled operation. Had the cancel been ignored, the result would be 0.
  EXPECT_EQ(result, 13);
  EXPECT_TRUE(net->IsOnline());  // our own cancel says nothing about the network
  EXPECT_TRUE(poster_.Posts().empty());
  EXPECT_NE(Log().find("Error[12017]"), std::string::npos);

  // Requests started afterwards run normally.
  service_.ClearFault(testservice::kGetMapPath);
  // The cancel must not stick: it ends the requests running at that moment and leaves the client
  // usable.
  EXPECT_EQ(net->DownloadMapBlock('g', zx_, zy_, 0x8000, nullptr, 0, nullptr), 0);
}

TEST_F(NetAccessTest, BlockSizesAndAddressAreasForTheAreaDownload) {
  auto net = Connected();
  uint16_t x1, y1, x2, y2;
  ASSERT_TRUE(pntest::WorldFrameRange('g', x1, y1, x2, y2));
  // Service 80 with the rectangle-list form, ki=0.
  char params[128];
  std::snprintf(params, sizeof params, "&mpno=%d&z1x=%d&z1y=%d&z2x=%d&z2y=%d&ki=0", net->GetMapNo('g'), x1, y1, x2, y2);
  std::string answer;
  ASSERT_EQ(net->GetServerData("http://" + table_.GetServiceURL(80) + "?" + net->IdentityQuery() + params, answer), 0);
  ASSERT_GE(answer.size(), 12u);
  const auto* p = reinterpret_cast<const uint8_t*>(answer.data());
  EXPECT_EQ(LoadLE32(p), 0u);
  // An item of this form is 68 bytes: zx and zy in 4, sixteen sizes in 32 and sixteen versions in
  // 32.
  EXPECT_EQ(LoadLE32(p + 4), 68u);
  const uint32_t count = LoadLE32(p + 8);
  ASSERT_GT(count, 0u);
  ASSERT_EQ(answer.size(), 12 + 68 * count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* item = p + 12 + 68 * i;
    const uint16_t zx = LoadLE16(item), zy = LoadLE16(item + 2);
    const auto versions = pntest::WorldFrameVersions('g', zx, zy);
    const std::string frame = pntest::BuildWorldFrame('g', zx, zy);
    uint32_t words = 0;
    for (int n = 0; n < 16; ++n) {
      // Sizes start at offset 4 and versions at 36, both two bytes apiece; the last pair, n = 15,
      // lies at 34 and 66. A size is 0 exactly when the server has no version of that sub-block.
      const uint16_t size = LoadLE16(item + 4 + 2 * n), version = LoadLE16(item + 36 + 2 * n);
      EXPECT_EQ(version, versions[2 + n]) << zx << "," << zy << " sub-block " << n + 1;
      EXPECT_EQ(size != 0, version != 0) << zx << "," << zy << " sub-block " << n + 1;
      words += size;
    }
    // The blocks' data, in words, lies inside the frame file.
    EXPECT_LT(words * 2, frame.size());
  }

  // Service 89: "http://host/cgi" and the address code of a city.
  const std::string base = "http://" + table_.GetServiceHost(89) + "/" + table_.GetServiceCgi(89);
  ASSERT_EQ(net->GetServerData(base + "?" + net->IdentityQuery() + "&mkd=g&cnt=1&gn1=13101", answer), 0);
  const RECT world = pntest::WorldRect();
  char expected[64];
  // Eight fixed characters, then bottom, left, top and right as ten digits each, 48 characters in
  // total. The second city code below has no area and brings eight characters alone.
  std::snprintf(expected, sizeof expected, "05010000%010d%010d%010d%010d", static_cast<int>(world.bottom),
                static_cast<int>(world.left), static_cast<int>(world.top), static_cast<int>(world.right));
  EXPECT_EQ(answer, expected);
  ASSERT_EQ(net->GetServerData(base + "?" + net->IdentityQuery() + "&mkd=g&cnt=1&gn1=13102", answer), 0);
  EXPECT_EQ(answer, "05011000");
}

TEST_F(NetAccessTest, ServesSeveralThreadsAtOnce) {
  auto net = Connected();
  uint16_t x1, y1, x2, y2;
  ASSERT_TRUE(pntest::WorldFrameRange('g', x1, y1, x2, y2));
  std::vector<RectListItem> wholeWorld, corner;
  // Both reference lists are fetched before any thread starts, so the threads have undisturbed
  // answers to compare with.
  ASSERT_EQ(net->GetRectList('g', x1, y1, x2, y2, wholeWorld), 0);
  ASSERT_EQ(net->GetRectList('g', x1, y1, x1, y1, corner), 0);
  // The threads count their errors here, and the main thread checks the total once they have
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        std::vector<RectListItem> items;
        // Alternates between the two keys, in opposite step for odd and even threads. The client
        // keeps one list, so they keep replacing it for each other; a list stored under the wrong
        // key would show up as the wrong items.
        const bool whole = (i + t) % 2 == 0;
        if (net->GetRectList('g', x1, y1, whole ? x2 : x1, whole ? y2 : y1, items) != 0 ||
            items != (whole ? wholeWorld : corner))
          ++wrong;
        if (net->GetMapNo('h') != 12) ++wrong;
        // At i = 0, 5 and 10 each thread also downloads a sub-block of its own, 0x8000 down to
        // 0x1000, all for the same frame.
        if (i % 5 == 0 && net->DownloadMapBlock('g', zx_, zy_, static_cast<uint16_t>(0x8000 >> t), nullptr, 1,
                                                 nullptr) != 0)
          ++wrong;
      }
    });
  }
  // Sets the values already in use while requests run, so the answers stay the same and what is
  // tested is changing settings during requests.
  for (int i = 0; i < 20; ++i) {
    net->SetAID("A1");
    net->SetNotifyWindow(&poster_);
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(net->IsOnline());
}

}  // namespace

// The frames of a view that the server holds keep their order and receive
// the server's versions; a frame the server lacks is dropped.
TEST_F(NetAccessTest, SelectServerFramesKeepsServerFramesWithTheirVersions) {
  auto net = Connected();
  uint16_t x1, y1, x2, y2;
  ASSERT_TRUE(pntest::WorldFrameRange('g', x1, y1, x2, y2));
  std::vector<tagSFRAMEREQ> list(3);
  // The middle frame lies five columns beyond the world's last one, so the server doesn't hold it;
  // the other two are opposite corners.
  const uint16_t frames[3][2] = {{x1, y1}, {static_cast<uint16_t>(x2 + 5), y2}, {x2, y2}};
  for (int i = 0; i < 3; ++i) {
    list[i].kind = 'g';
    list[i].zx = frames[i][0];
    list[i].zy = frames[i][1];
  }
  int count = 3;
  // The count and the vector are both changed in place and must agree afterwards, 2 and 2 here.
  EXPECT_EQ(CCacheUpdInfo::SelectServerFrames(count, list, *net), 0);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(list.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const uint16_t zx = i == 0 ? x1 : x2, zy = i == 0 ? y1 : y2;
    EXPECT_EQ(list[i].zx, zx);
    const auto expected = pntest::WorldFrameVersions('g', zx, zy);
    // Versions start at element 2 of the world's record, after zx and zy, so n = 0 compares with
    // element 2 and n = 15 with element 17.
    for (int n = 0; n < 16; ++n) EXPECT_EQ(list[i].serverVersions[n], expected[2 + n]) << n;
    EXPECT_EQ(list[i].serverAdminVersion, expected[18]);
  }

  // Offline nothing is held: the list empties.
  net->PostNetMode(0);
  std::vector<tagSFRAMEREQ> other(1);
  other[0].kind = 'g';
  other[0].zx = x1;
  other[0].zy = y1;
  int n = 1;
  // An empty selection is a success too, so a caller has to look at the count and not at the
  // result.
  EXPECT_EQ(CCacheUpdInfo::SelectServerFrames(n, other, *net), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(other.empty());
}
