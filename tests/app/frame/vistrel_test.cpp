// The control wrapper against the recording stand-in of the control: each
// member makes one call with the member's dispatch id and argument types,
// outputs reach the caller, results come back unchanged, calls from a
// worker run on the GUI thread, and events reach the handler.
#include "app/frame/vistrel.h"

#include <atomic>
#include <functional>
#include <thread>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/app/frame/fake_vistrel_fixture.h"

namespace {

using plat::component::Value;
using L = CVistrel::L;

class VistrelTest : public pntest::FakeVistrelTest {
 protected:
  // The base set-up comes first and the parent is created before the control, because the
  // control's Create takes the parent's handle. A failed ASSERT here makes the test framework skip
  // the test body, so no test runs against a control that was never made.
  void SetUp() override {
    FakeVistrelTest::SetUp();
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 640, 480}, 0));
    ASSERT_TRUE(vistrel_.Create("Vistrel", WS_CHILD | WS_VISIBLE, RECT{10, 0, 640, 480}, parent_.Handle(), 139))
        << vistrel_.LastCreateMessage();
    // Drops anything recorded during creation, so the first entry a test sees comes from its own
    // call.
    Calls().clear();
  }
  // Takes things down in the reverse order of SetUp: the child control goes before the parent that
  // holds it, and the base fixture last.
  void TearDown() override {
    vistrel_.Destroy();
    parent_.Destroy();
    FakeVistrelTest::TearDown();
  }

  plat::Window parent_;
  CVistrel vistrel_;
};

// One line of the table of calls. Results are compared as text so that members returning numbers,
// strings or nothing at all can share one column.
struct Row {
  // Takes the control as an argument, so the rows do not capture it. Rows with outputs capture the
  // test's locals by reference, and those locals must outlive the table.
  std::function<std::string(CVistrel&)> call;
  const char* record;
  const char* result;
};

std::string N(L v) { return std::to_string(v); }

TEST_F(VistrelTest, EachMemberMakesOneCallWithItsIdAndTypes) {
  // Shared output slots for the rows that need pointers. Their contents are not checked here,
  // since this table is about ids and types; OutputsReachTheCaller checks the values.
  L a = 0, b = 0, c = 0, d = 0, e = 0;
  std::string s1, s2;
  L rect[4] = {};
  std::vector<L> list;
  const Row rows[] = {
      {[](CVistrel& v) { return N(v.UpdateMap(503000000, 128000000, 25000.0, 0.0)); },
       "8 M L:503000000 L:128000000 D:25000 D:0", "1008"},
      {[](CVistrel& v) { return N(v.Initalize()); }, "10 M", "1010"},
      {[](CVistrel& v) { return N(v.ClearCache()); }, "11 M", "1011"},
      {[](CVistrel& v) { return N(v.DrawMapToDC(7, 1, 2, 3000.0, 0.0, 10, 20, 30, 40)); },
       "12 M L:7 L:1 L:2 D:3000 D:0 L:10 L:20 L:30 L:40", "1012"},
      {[](CVistrel& v) { return N(v.SetNetMode(1)); }, "13 M S:1", "1013"},
      {[](CVistrel& v) { return N(v.UpdateMap2(1, 2, 3, 4)); }, "15 M L:1 L:2 L:3 L:4", "1015"},
      {[](CVistrel& v) { return N(v.SetLayerFileNum(3)); }, "16 M S:3", "1016"},
      {[](CVistrel& v) { return N(v.SetRouteFileName("RouteResult.dat", 1, 2, 30, 4)); },
       "17 M T:RouteResult.dat L:1 L:2 L:30 L:4", "1017"},
      {[](CVistrel& v) { return N(v.ClearRouteFile()); }, "18 M", "1018"},
      {[](CVistrel& v) { return N(v.BeginRubber(1, 0x000C0003, 255)); }, "19 M L:1 L:786435 L:255", "1019"},
      {[](CVistrel& v) { return N(v.EndRubber(2, 0xFF)); }, "20 M L:2 L:255", "1020"},
      {[&](CVistrel& v) { return N(v.CalcWindowToLonlat(5, 6, &a, &b)); }, "21 M L:5 L:6 &L &L", "1021"},
      {[&](CVistrel& v) { return N(v.GetRouteInfo(1, &a, &b, &c)); }, "22 M S:1 &L &L &L", "1022"},
      {[](CVistrel& v) { return N(v.SetAID("aid1")); }, "23 M T:aid1", "1023"},
      {[](CVistrel& v) { return N(v.SetBoxServerInfo("h", "c", "s")); }, "24 M T:h T:c T:s", "1024"},
      {[](CVistrel& v) { return N(v.SetUID("U1")); }, "25 M T:U1", "1025"},
      {[](CVistrel& v) { return N(v.SetMapServerInfo("", "10002", "")); }, "26 M T: T:10002 T:", "1026"},
      {[](CVistrel& v) { return N(v.SetScaleFileNum(1)); }, "28 M S:1", "0"},  // the stand-in loads its tables
      {[&](CVistrel& v) { return N(v.CalcLonlatToWindow(1, 2, &a, &b)); }, "29 M L:1 L:2 &L &L", "1029"},
      {[](CVistrel& v) { return N(v.SetPrintMode(1)); }, "30 M L:1", "1030"},
      {[](CVistrel& v) { return N(v.CancelRubberPoint()); }, "31 M", "1031"},
      {[](CVistrel& v) { return N(v.GetRubberPointNum()); }, "32 M", "1032"},
      {[&](CVistrel& v) { return N(v.GetRubberPoint(2, &a, &b)); }, "33 M L:2 &L &L", "1033"},
      {[](CVistrel& v) { return N(v.SetTempIcon(5, 10, 20)); }, "34 M S:5 L:10 L:20", "1034"},
      {[](CVistrel& v) { return N(v.DrawMapToDC2(7, 8, 1, 2, 3000.0, 0.0, 10, 20, 30, 40, 1.5)); },
       "35 M L:7 L:8 L:1 L:2 D:3000 D:0 L:10 L:20 L:30 L:40 D:1.5", "1035"},
      {[](CVistrel& v) { return N(v.GetMapType(25000.0)); }, "36 M D:25000", "1036"},
      {[](CVistrel& v) { return v.GetIconString(1, 2); }, "37 M L:1 L:2", "r37"},
      {[](CVistrel& v) { return N(v.SetIconInfo(9)); }, "38 M L:9", "1038"},
      {[&](CVistrel& v) { return N(v.SearchFigureID2(1, 2, &a, &b, &c, &d, &e)); }, "39 M L:1 L:2 &L &L &B &L &L",
       "1039"},
      {[](CVistrel& v) { return N(v.SetCursorMode(3 * 65536 + 4)); }, "40 M L:196612", "1040"},
      {[](CVistrel& v) { return N(v.UpdateServiceInfo()); }, "41 M", "1041"},
      {[](CVistrel& v) { return N(v.UpdateServiceInfoFromFile("<Login>")); }, "49 M T:<Login>", "1049"},
      {[](CVistrel& v) { return N(v.SetSecureRequests(0)); }, "101 M S:0", "1101"},
      {[](CVistrel& v) { return v.SetPreviewMul(1.5), std::string(); }, "42 M D:1.5", ""},
      {[&](CVistrel& v) { return N(v.GetRouteSimInfo(100, 1, &a, &b, &c, &d, &e, &s1)); },
       "52 M L:100 L:1 &L &L &L &L &L &T", "1052"},
      {[](CVistrel& v) { return N(v.AddRubberPoint(1, 2)); }, "53 M L:1 L:2", "1053"},
      {[&](CVistrel& v) { return N(v.GetRouteRect(rect)); }, "55 M [4]", "1055"},
      {[&](CVistrel& v) { return N(v.SearchCrossPointByLonlat(1, 2, &a, &b)); }, "57 M L:1 L:2 &L &L", "1057"},
      {[&](CVistrel& v) { return N(v.GetRouteTollInfo(3, &s1, &s2, &a, &b, &c)); }, "58 M L:3 &T &T &L &L &L",
       "1058"},
      {[&](CVistrel& v) { return N(v.GetNearRouteMapList(9, 1, &list)); }, "59 M S:9 S:1 &V", "1059"},
      {[&](CVistrel& v) { return N(v.GetMapData(9, 100, 200, 3, &a, &s1)); }, "60 M S:9 S:100 S:200 S:3 &L &T",
       "1060"},
      {[](CVistrel& v) { return N(v.SetMemberPopupInfo(-1, -1, "")); }, "61 M L:-1 L:-1 T:", "1061"},
      {[](CVistrel& v) { return N(v.ReadLocalContentsFile()); }, "62 M", "1062"},
      {[](CVistrel& v) { return N(v.GetMapTotalSize()); }, "63 M", "1063"},
      {[](CVistrel& v) { return v.UpdateSymbol(), std::string(); }, "64 M", ""},
      {[](CVistrel& v) { return v.UpdateIcon(), std::string(); }, "65 M", ""},
      {[](CVistrel& v) { return N(v.SetDLPTelNo("09012345678")); }, "66 M T:09012345678", "1066"},
      {[](CVistrel& v) { return v.GetDLPTelNo(); }, "67 M", "r67"},
      {[&](CVistrel& v) { return v.SearchFigureID3(1, 2, &a, &b); }, "68 M L:1 L:2 &B &B", "r68"},
      {[](CVistrel& v) { return N(v.UpdateMap3(1, 2, 'j', 0.0)); }, "69 M L:1 L:2 S:106 D:0", "1069"},
      {[](CVistrel& v) { return N(v.SetTempIcon2(2, 1, 2, "a.ico")); }, "70 M S:2 L:1 L:2 T:a.ico", "1070"},
      {[](CVistrel& v) { return N(v.SetPaperInfo(1, 2, 3, 4, 5, 6, 7, 8)); }, "71 M L:1 L:2 L:3 L:4 L:5 L:6 L:7 L:8",
       "1071"},
      {[](CVistrel& v) { return N(v.SetDownloadArea(1, 2, 3, 4, 5)); }, "72 M L:1 L:2 L:3 L:4 L:5", "1072"},
      {[&](CVistrel& v) { return N(v.GetDownloadMapSize(7, &a, &b, &c)); }, "74 M L:7 &L &L &L", "1074"},
      {[](CVistrel& v) { return N(v.DownloadMap(1)); }, "75 M L:1", "1075"},
      {[](CVistrel& v) { return N(v.ReleaseDownloadArea()); }, "76 M", "1076"},
      {[](CVistrel& v) { return N(v.DeletePopupWindow()); }, "77 M", "1077"},
      {[](CVistrel& v) { return N(v.SetVicsFile("v.dat")); }, "78 M T:v.dat", "1078"},
      {[](CVistrel& v) { return N(v.ClearVicsFiles()); }, "79 M", "1079"},
      {[&](CVistrel& v) { return N(v.GetVicsCgiParam(&a, &b)); }, "81 M &L &L", "1081"},
      {[](CVistrel& v) { return N(v.SetVicsDispInfo(0, 1)); }, "82 M L:0 L:1", "1082"},
      {[&](CVistrel& v) { return N(v.GetRouteGuideInfo(2, &a, &s1, &b, &c, &d, &e)); },
       "83 M L:2 &L &T &L &L &L &L", "1083"},
      {[](CVistrel& v) { return N(v.SetRouteColor(1, 2, 3, 4, 5, 6, 7, 1, 9, 10, 11, 12, 13, 14)); },
       "84 M L:1 L:2 L:3 L:4 L:5 L:6 L:7 B:1 L:9 L:10 L:11 L:12 L:13 L:14", "1084"},
      {[](CVistrel& v) { return N(v.SwitchRoutePoints(1, 255)); }, "85 M L:1 L:255", "1085"},
      {[](CVistrel& v) { return N(v.SetPointList(9)); }, "86 M L:9", "1086"},
      {[](CVistrel& v) { return N(v.GetPointList(1, 2)); }, "87 M L:1 L:2", "1087"},
      {[](CVistrel& v) { return N(v.SetTempIcon3(1, 2, 3, 4)); }, "88 M S:1 L:2 L:3 S:4", "1088"},
      {[&](CVistrel& v) { return N(v.GetRouteCutInfo(-2, &a, 320, 240, "cut.dat")); },
       "89 M L:-2 &L L:320 L:240 T:cut.dat", "1089"},
      {[](CVistrel& v) { return N(v.DrawMapToDC3(7, 1, 2, 3000.0, 0.0, 10, 20, 30, 40, 500)); },
       "90 M L:7 L:1 L:2 D:3000 D:0 L:10 L:20 L:30 L:40 L:500", "1090"},
      {[](CVistrel& v) { return v.ActiveRoute(1), std::string(); }, "91 M L:1", ""},
      {[](CVistrel& v) { return N(v.ReplaceRubberPoint(0, 1)); }, "92 M L:0 L:1", "1092"},
      {[](CVistrel& v) { return N(v.DelRubberPoint(2)); }, "93 M L:2", "1093"},
      {[](CVistrel& v) { return v.SetScrollMode(1), std::string(); }, "94 M L:1", ""},
      {[&](CVistrel& v) { return N(v.DrawRouteGuide(7, rect, 2, 1, 0)); }, "96 M L:7 [4] L:2 L:1 L:0", "1096"},
      {[&](CVistrel& v) { return N(v.GetSaPaDataSize(1, &a, &b)); }, "97 M L:1 &L &L", "1097"},
      {[&](CVistrel& v) { return N(v.GetSaPaData(1, &s1, &a)); }, "98 M L:1 &T &L", "1098"},
      {[&](CVistrel& v) { return N(v.GetRouteGuideInformationEx(1, 0x40, &a, &s1, &s2, &b, &c)); },
       "99 M L:1 L:64 &L &T &T &L &L", "1"},
  };
  // The record is cleared for each row, so a member that made two calls, or none, fails on its own
  // row and does not disturb the next one.
  for (const Row& row : rows) {
    Calls().clear();
    const std::string result = row.call(vistrel_);
    // Must be an ASSERT: with no call recorded, reading Calls()[0] below would run past the end of
    // the list. The expected record is printed to tell which row failed.
    ASSERT_EQ(Calls().size(), 1u) << row.record;
    EXPECT_EQ(Calls()[0], row.record);
    EXPECT_EQ(result, row.result) << row.record;
  }
}

// Properties use the same id space as the methods but are recorded as G and P. The test makes all
// its accesses first and compares the complete list once, which also proves that no getter or
// setter makes an extra call.
TEST_F(VistrelTest, PropertiesGetAndPutByTheirIds) {
  EXPECT_EQ(vistrel_.GetLongitude(), 503168140);
  EXPECT_EQ(vistrel_.GetLatitude(), 128428680);
  EXPECT_DOUBLE_EQ(vistrel_.GetScale(), 10000.0);
  // Written and then read back, so the value has to survive the trip both ways. In the record
  // 0x10047 appears as 65536 + 71 = 65607, and the cache size 30 << 20 below as 31457280.
  vistrel_.SetExecMode(0x10047);
  EXPECT_EQ(vistrel_.GetExecMode(), 0x10047);
  vistrel_.SetCacheSize(30 << 20);
  EXPECT_EQ(vistrel_.GetCacheSize(), 30 << 20);
  vistrel_.SetCacheDir("/cache/");
  EXPECT_EQ(vistrel_.GetCacheDir(), "/cache/");
  EXPECT_EQ(vistrel_.GetVicsRestrict(), "");
  // The order matters here: each P stands directly before the G of the same id, while ids 1, 2, 3
  // and 7 are only read.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1 G", "2 G", "3 G", "4 P L:65607", "4 G", "5 P L:31457280", "5 G",
                                               "6 P T:/cache/", "6 G", "7 G"}));
}

TEST_F(VistrelTest, OutputsReachTheCaller) {
  L id = 0, mark = 0, memo = 0, lon = 0, lat = 0;
  vistrel_.SearchFigureID2(1, 2, &id, &mark, &memo, &lon, &lat);
  EXPECT_EQ((std::vector<L>{id, mark, memo, lon, lat}), (std::vector<L>{102, 103, 1, 105, 106}));

  std::string start, end;
  L toll = 0, dist = 0, count = 0;
  // Text outputs are filled as "out" and the position, giving out1 and out2 for the two names,
  // while count at position 5 gets 105.
  vistrel_.GetRouteTollInfo(0, &start, &end, &toll, &dist, &count);
  EXPECT_EQ(start, "out1");
  EXPECT_EQ(end, "out2");
  EXPECT_EQ(count, 105);

  L rect[4] = {};
  vistrel_.GetRouteRect(rect);
  EXPECT_EQ((std::vector<L>(rect, rect + 4)), (std::vector<L>{1, 2, 3, 4}));
  // The list starts with one element on purpose: 5 stays in front and the values 2, 7 and 9 follow
  // it, so callers who want only the new values must pass an empty list.
  std::vector<L> list{5};
  vistrel_.GetNearRouteMapList(0, 0, &list);
  EXPECT_EQ(list, (std::vector<L>{5, 2, 7, 9}));

  // Null outputs are passed on as null.
  Calls().clear();
  // A null output does not stop the call: the results still come back, and the record marks each
  // null with a 0 after the type, as in &B0, [0] and &V0.
  EXPECT_EQ(vistrel_.SearchFigureID3(1, 2, nullptr, nullptr), "r68");
  EXPECT_EQ(vistrel_.GetRouteRect(nullptr), 1055);
  vistrel_.GetNearRouteMapList(0, 0, nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"68 M L:1 L:2 &B0 &B0", "55 M [0]", "59 M S:0 S:0 &V0"}));
}

// The call starts on a worker but has to be carried out by the GUI thread, so this thread must
// keep processing events while the worker waits.
TEST_F(VistrelTest, WorkerCallRunsOnTheGuiThread) {
  std::atomic<bool> done{false};
  L result = 0;
  // The result is stored before the flag is set, and this thread reads it only after join, so the
  // plain variable needs no lock.
  std::thread worker([&] {
    result = vistrel_.SetCursorMode(1);
    done = true;
  });
  // Pumping has to come before join. Joining first would block the GUI thread while the worker
  // waits for that same thread to run its call.
  plat::Application::ProcessEventsUntil([&] { return done.load(); }, 60000);
  worker.join();
  EXPECT_EQ(result, 1040);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"40 M L:1"}));  // no "!": not run on the worker
}

// Uses no fixture, so the control is never created. Each return type has its own failure value: -1
// for long results, an empty string for text and 0.0 for a double.
TEST(VistrelWithoutControl, CallsFailWithoutReportingSuccess) {
  CVistrel v;
  L x = 7;
  EXPECT_EQ(v.UpdateMap(1, 2, 3.0, 0.0), -1);
  EXPECT_EQ(v.CalcWindowToLonlat(1, 2, &x, &x), -1);
  // Outputs are left as they were when the call fails, so x keeps the 7 it started with.
  EXPECT_EQ(x, 7);
  EXPECT_EQ(v.GetIconString(1, 2), "");
  EXPECT_EQ(v.GetScale(), 0.0);
  // The exception among the long results: this member answered 1 in the table of calls, and its
  // failure is 0, not -1.
  EXPECT_EQ(v.GetRouteGuideInformationEx(1, 0, &x, nullptr, nullptr, &x, &x), 0);
  EXPECT_NE(v.LastCallStatus(), plat::component::DispStatus::Ok);
  v.SetPreviewMul(1.0);  // nothing happens
}

// The fixture's own control already exists by now, so the missing registration affects only the
// second wrapper made here.
TEST_F(VistrelTest, CreationFailsWhenTheClassIsNotRegistered) {
  // An ASSERT, because with the class still registered the creation below could succeed and the
  // remaining checks would mean nothing.
  ASSERT_TRUE(plat::component::UnregisterServer(PN_FAKE_VISTREL_PATH, plat::reg::Hive::CurrentUser).ok());
  CVistrel other;
  EXPECT_FALSE(other.Create("Vistrel", WS_CHILD, RECT{0, 0, 10, 10}, parent_.Handle(), 139));
  EXPECT_FALSE(other.IsCreated());
  EXPECT_FALSE(other.LastCreateMessage().empty());
  // A wrapper whose creation failed behaves like one that was never created: calls return the
  // failure value.
  EXPECT_EQ(other.SetNetMode(0), -1);
}

// Records the handler calls as text.
class RecordingEvents : public CVistrelEvents {
 public:
  std::vector<std::string> log;
  void Add(std::string s) { log.push_back(std::move(s)); }
  // Puts a space before each number, so the text can be appended straight to an event name: J({5,
  // 6}) gives " 5 6". An empty list gives an empty string.
  static std::string J(std::initializer_list<long> v) {
    std::string s;
    for (long x : v) s += " " + std::to_string(x);
    return s;
  }
  void OnBeginNetAccessVistrel() override { Add("Begin"); }
  void OnEndNetAccessVistrel() override { Add("End"); }
  void OnUpdateMapVistrel(L lon, L lat, double scale, double angle) override {
    // The two doubles are cut to whole numbers to keep the log text simple, so 25000.0 is logged
    // as 25000. A fraction would be lost here and could not be checked through this log.
    Add("UpdateMap" + J({lon, lat, static_cast<long>(scale), static_cast<long>(angle)}));
  }
  void OnChangeNetModeVistrel(std::int16_t online) override { Add("ChangeNetMode" + J({online})); }
  void OnLButtonDownVistrel(L a, L b, L c, L d) override { Add("LDown" + J({a, b, c, d})); }
  void OnLButtonDblClkVistrel(L a, L b, L c, L d) override { Add("LDbl" + J({a, b, c, d})); }
  void OnRButtonDownVistrel(L a, L b, L c, L d) override { Add("RDown" + J({a, b, c, d})); }
  void OnRButtonDblClkVistrel(L a, L b, L c, L d) override { Add("RDbl" + J({a, b, c, d})); }
  void OnLButtonUpVistrel(L a, L b, L c, L d) override { Add("LUp" + J({a, b, c, d})); }
  void OnRButtonUpVistrel(L a, L b, L c, L d) override { Add("RUp" + J({a, b, c, d})); }
  void OnKeyDownExVistrel(L ch, L flag) override { Add("KeyDown" + J({ch, flag})); }
  void OnKeyUpExVistrel(L ch, L flag) override { Add("KeyUp" + J({ch, flag})); }
  void OnAnyEventVistrel(L t, L p1, L p2) override { Add("Any" + J({t, p1, p2})); }
  void OnCursorMoveVistrel(L a, L b, L c, L d) override { Add("CursorMove" + J({a, b, c, d})); }
  void OnSelChangedVicsSymbolVistrel() override { Add("VicsSymbol"); }
};

TEST_F(VistrelTest, SunkEventsReachTheHandlerAndOthersDoNot) {
  RecordingEvents events;
  // The wrapper gets the address of a local object, so the handler has to be taken off again
  // before this function ends. TearDown destroys the control only after the local is gone.
  vistrel_.SetEventHandler(&events);
  auto four = [] { return std::vector<Value>{Value::Long(1), Value::Long(2), Value::Long(3), Value::Long(4)}; };
  const struct {
    int id;
    std::vector<Value> args;
    // Ids 13 and 14 have null here: the control may fire them, yet no handler member is called.
    const char* expected;  // nullptr: not sunk
  } rows[] = {
      {1, {}, "Begin"},
      {2, {}, "End"},
      {3, {Value::Long(5), Value::Long(6), Value::Double(25000.0), Value::Double(0.0)}, "UpdateMap 5 6 25000 0"},
      {4, {Value::Short(1)}, "ChangeNetMode 1"},
      {5, four(), "LDown 1 2 3 4"},
      {6, four(), "LDbl 1 2 3 4"},
      {7, four(), "RDown 1 2 3 4"},
      {8, four(), "RDbl 1 2 3 4"},
      {9, four(), "LUp 1 2 3 4"},
      {10, four(), "RUp 1 2 3 4"},
      {11, {Value::Long(27), Value::Long(65537)}, "KeyDown 27 65537"},
      {12, {Value::Long(27), Value::Long(1)}, "KeyUp 27 1"},
      {13, {}, nullptr},
      {14, four(), nullptr},
      {18, {Value::Long(1), Value::Long(5), Value::Long(0)}, "Any 1 5 0"},
      {19, four(), "CursorMove 1 2 3 4"},
      {20, {}, "VicsSymbol"},
  };
  for (const auto& row : rows) {
    events.log.clear();
    // Firing succeeds for the ids that are not sunk as well, so the control sees no error from an
    // event that is ignored.
    EXPECT_EQ(Fire(row.id, row.args), 0) << row.id;
    // The null case is split off first because a std::string cannot be built from a null pointer.
    if (row.expected == nullptr) {
      EXPECT_TRUE(events.log.empty()) << row.id;
    } else {
      // Comparing with a list of one element also proves that the event arrived just once.
      EXPECT_EQ(events.log, std::vector<std::string>{row.expected}) << row.id;
    }
  }
  // Ends the link to the local handler, then fires event 1 again to show that an event without a
  // handler is dropped quietly.
  vistrel_.SetEventHandler(nullptr);
  events.log.clear();
  Fire(1);
  EXPECT_TRUE(events.log.empty());
}

}  // namespace
