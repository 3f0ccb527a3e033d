// The map control's dispatch members called by id with the argument types
// of the interface: rubber band, scale limits, view fitting, bulk blocks
// and hit tests, and the answers of the route members without a route.
#include <cstring>
#include <string>

#include "platform/component/global_memory.h"
#include "platform/text/sjis_literal.h"
#include "tests/mapctrl/engine/control/vistrel_ctrl_fixture.h"

using namespace vistreltest;
using namespace plat::literals;

namespace {

// A view 640 x 480 at 1:10,000 around this centre: one pixel is 120 ms of
// longitude and 100 ms of latitude.
constexpr int32_t kLon = 503168140, kLat = 128428680;

// Short forms of the value factories keep the argument tables below readable; L is the 32-bit
// integer type of the interface and D the double.
Value L(int32_t v) { return Value::Long(v); }
Value D(double v) { return Value::Double(v); }

// Starts each test from a known view, so offsets in ms can be read as pixels: at 1:10,000, 1200 ms
// of longitude is 10 pixels.
class VistrelMembers : public VistrelTest {
 protected:
  void SetUp() override {
    // The base creates the control and its window, and the UpdateMap call below goes through that
    // object, so this has to run first.
    VistrelTest::SetUp();
    CallLong(id::kUpdateMap, {L(kLon), L(kLat), D(10000.0), D(0.0)});
  }
  // Gives -1 when there is no rubber band at all, which is different from 0 for a band without
  // points.
  int32_t RubberCount() { return CallLong(id::kGetRubberPointNum); }
  double Scale() { return Get(id::kScale).AsDouble(); }
};

// A global memory block with the given bytes.
HGLOBAL Block(const std::string& bytes, std::size_t extra = 0) {
  // GHND makes the block movable and zero-filled, so any extra bytes after the data read as zero.
  // A movable block has to be locked to get a pointer to it. The caller owns the handle and frees
  // it.
  const HGLOBAL h = plat::GlobalAlloc(GHND, bytes.size() + extra);
  std::memcpy(plat::GlobalLock(h), bytes.data(), bytes.size());
  plat::GlobalUnlock(h);
  return h;
}
// Appends the four bytes in the machine's own order, as the control reads them from memory.
void Put32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Layout shared by both kinds of bulk block: four integers, the text's length in bytes, then the
// text without a terminator. The fixed part is 20 bytes, so a record with the text "A" takes 21.
// Icon info starts a record with longitude and latitude; a point list puts the point's id first
// and the position after it.
std::string Record(int32_t a, int32_t b, int32_t c, int32_t d, const std::string& text) {
  std::string r;
  for (int32_t v : {a, b, c, d, static_cast<int32_t>(text.size())}) Put32(r, v);
  return r + text;
}
// A block whose head claims `claimed` bytes (0: the real length).
std::string BulkBlock(const std::string& head, const std::string& records, uint32_t claimed = 0) {
  // The size at the front counts its own four bytes: a single 21-byte record gives a claim of 25.
  // Since 0 selects the real length, a block claiming exactly 0 bytes can't be built with this
  // helper.
  std::string body = head + records;
  std::string out;
  Put32(out, static_cast<int32_t>(claimed != 0 ? claimed : body.size() + 4));
  return out + body;
}

TEST_F(VistrelMembers, RubberBandStateMachine) {
  struct Step {
    const char* what;
    DispId member;
    std::vector<Value> args;
    int32_t result;
    int32_t count;  // GetRubberPointNum afterwards
  };
  // The rows run in order on one control, and each depends on the state left by the one before, so
  // a row can't be moved or removed alone. EndRubber with 1 stops the input but keeps the points,
  // with 0 it removes the band; BeginRubber with -1 resumes input on the points already there.
  const Step steps[] = {
      {"no band yet", id::kCancelRubberPoint, {}, 16, -1},
      {"begin a line", id::kBeginRubber, {L(1), L(0), L(255)}, 0, 0},
      {"zero is ignored", id::kAddRubberPoint, {L(0), L(kLat)}, 0, 0},
      {"first", id::kAddRubberPoint, {L(kLon), L(kLat)}, 0, 1},
      {"second", id::kAddRubberPoint, {L(kLon + 1000), L(kLat - 500)}, 0, 2},
      {"third", id::kAddRubberPoint, {L(kLon + 3000), L(kLat + 700)}, 0, 3},
      {"swap out of range", id::kReplaceRubberPoint, {L(0), L(3)}, 16, 3},
      {"swap with itself", id::kReplaceRubberPoint, {L(1), L(1)}, 16, 3},
      {"swap first and last", id::kReplaceRubberPoint, {L(0), L(2)}, 0, 3},
      {"delete past the end", id::kDelRubberPoint, {L(3)}, 16, 3},
      {"input stops", id::kEndRubber, {L(1), L(0)}, 0, 3},
      {"no input, no point", id::kAddRubberPoint, {L(kLon), L(kLat)}, 0, 3},
      {"re-activate keeps points", id::kBeginRubber, {L(-1), L(0), L(0)}, 0, 3},
      {"delete the last", id::kDelRubberPoint, {L(2)}, 0, 2},
      {"cancel the last", id::kCancelRubberPoint, {}, 0, 1},
      {"reverse", id::kSwitchRoutePoints, {L(1), L(0xFF00)}, 0, 1},
      {"remove", id::kEndRubber, {L(0), L(0)}, 0, -1},
      {"nothing to reverse", id::kSwitchRoutePoints, {L(0), L(0)}, -1, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(CallLong(s.member, s.args), s.result);
    // Checked after refused calls too, which shows that a status of 16 leaves the points as they
    // were.
    EXPECT_EQ(RubberCount(), s.count);
  }
}

TEST_F(VistrelMembers, RubberPointsReadBackInOrderAndBoundTheRouteRect) {
  CallLong(id::kBeginRubber, {L(2), L(0), L(255)});
  CallLong(id::kAddRubberPoint, {L(kLon), L(kLat)});
  CallLong(id::kAddRubberPoint, {L(kLon + 1000), L(kLat - 500)});
  // This point is the furthest west and north, while the second is the furthest east and south, so
  // the rectangle below has to combine edges from different points.
  CallLong(id::kAddRubberPoint, {L(kLon - 3000), L(kLat + 700)});
  int32_t lon = 0, lat = 0;
  EXPECT_EQ(CallLong(id::kGetRubberPoint, {L(1), Value::Ref(&lon), Value::Ref(&lat)}), 0);
  EXPECT_EQ(lon, kLon + 1000);
  EXPECT_EQ(lat, kLat - 500);
  // Three points have the indexes 0 to 2. A failed read overwrites both outputs with -1 instead of
  // leaving the values of the previous call.
  EXPECT_EQ(CallLong(id::kGetRubberPoint, {L(3), Value::Ref(&lon), Value::Ref(&lat)}), 16);
  EXPECT_EQ(lon, -1);
  EXPECT_EQ(lat, -1);
  // No route: the box around the points (west, north, east, south).
  int32_t rect[4] = {};
  EXPECT_EQ(CallLong(id::kGetRouteRect, {Value::Ref(std::span<int32_t>(rect))}), 1);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{kLon - 3000, kLat + 700, kLon + 1000, kLat - 500}));
}

TEST_F(VistrelMembers, RubberMaximumIsTwelveByDefaultAndNeverBeyondTheList) {
  // The high word of the flag sets the maximum: 5 << 16 allows 5 points, 0 means the default of
  // 12, and 1000 << 16 is cut to the 200 the list can hold.
  struct Case {
    int32_t flag;
    int32_t expected;
  } cases[] = {{0, 12}, {5 << 16, 5}, {1000 << 16, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Beginning again with a line drops the points of the previous case; otherwise the second case
    // would still count 12 instead of 5.
    CallLong(id::kBeginRubber, {L(1), L(c.flag), L(255)});
    // 250 attempts exceed even the largest maximum of 200, so each case runs into its limit.
    for (int i = 0; i < 250; ++i) CallLong(id::kAddRubberPoint, {L(kLon + i), L(kLat + i)});
    EXPECT_EQ(RubberCount(), c.expected);
  }
}

TEST_F(VistrelMembers, ScaleLimits) {
  struct Step {
    const char* what;
    DispId member;
    double value;
    double max, min, scale;  // afterwards
  };
  // The rows build on each other, starting from limits of 750 and 20,000,000. In the fourth row
  // 9000 lies above the maximum of 8000 set just before, so the call is ignored like the second
  // one. In the last row 12,000 is within the limits but above the current scale of 8000, so the
  // scale rises with it.
  const Step steps[] = {
      {"max below min is ignored", id::kSetMaxScale, 500.0, 2.0e7, 750.0, 10000.0},
      {"min above max is ignored", id::kSetMinScale, 3.0e7, 2.0e7, 750.0, 10000.0},
      {"max below the scale pulls it down", id::kSetMaxScale, 8000.0, 8000.0, 750.0, 8000.0},
      {"min above the scale pushes it up", id::kSetMinScale, 9000.0, 8000.0, 750.0, 8000.0},
      {"min within bounds", id::kSetMinScale, 5000.0, 8000.0, 5000.0, 8000.0},
      {"max clamped to the top", id::kSetMaxScale, 9.0e7, 2.0e7, 5000.0, 8000.0},
      {"min raises the scale", id::kSetMinScale, 12000.0, 2.0e7, 12000.0, 12000.0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The setters return an empty value whether or not they accept the limit, so the result has to
    // be read back through the getters.
    EXPECT_TRUE(Call(s.member, {D(s.value)}).IsEmpty());
    EXPECT_EQ(Call(id::kGetMaxScale), D(s.max));
    EXPECT_EQ(Call(id::kGetMinScale), D(s.min));
    EXPECT_EQ(Scale(), s.scale);
  }
  // UpdateMap draws within the limits; setting Scale too.
  CallLong(id::kUpdateMap, {L(0), L(0), D(5.0e7), D(0.0)});
  // The limits left by the table are 12,000 and 20,000,000: 50,000,000 is cut to the upper one
  // here, and 100 is raised to the lower one below.
  EXPECT_EQ(Scale(), 2.0e7);
  Put(id::kScale, D(100.0));
  EXPECT_EQ(Scale(), 12000.0);
}

TEST_F(VistrelMembers, UpdateMapKeepsWhatItIsNotGiven) {
  struct Case {
    int32_t lon, lat;
    double scale;
    int32_t wantLon, wantLat;
    double wantScale;
  } cases[] = {
      {0, 0, 0.0, kLon, kLat, 10000.0},                        // a reload: the view stays
      {-1, -1, -1.0, kLon, kLat, 10000.0},                     // the same
      {-7, kLat + 10, 20000.0, kLon, kLat + 10, 20000.0},      // only latitude and scale
      {kLon + 5, 0, -3.0, kLon + 5, kLat + 10, 20000.0},       // only longitude
  };
  // The view carries over from row to row: the last row expects the latitude and scale that the
  // third one set. Zero and negative values both mean that the current one is kept.
  for (const Case& c : cases) {
    CallLong(id::kUpdateMap, {L(c.lon), L(c.lat), D(c.scale), D(c.lon == -1 ? -1.0 : 0.0)});
    EXPECT_EQ(Get(id::kLongitude), L(c.wantLon));
    EXPECT_EQ(Get(id::kLatitude), L(c.wantLat));
    EXPECT_EQ(Scale(), c.wantScale);
  }
}

TEST_F(VistrelMembers, UpdateMap2FitsTheRectangleInsideTheMargins) {
  // The client less 50 pixels a side is 540 x 380 pixels: 64,800 ms of
  // longitude and 38,000 ms of latitude at 1:10,000.
  EXPECT_EQ(CallLong(id::kUpdateMap2, {L(kLon), L(kLat), L(kLon + 129600), L(kLat + 19000)}), 0);
  // 129,600 / 64,800 = 2 asks for 1:20,000 and 19,000 / 38,000 = 0.5 for 1:5,000. The larger scale
  // wins, so that both spans fit.
  EXPECT_EQ(Scale(), 20000.0);  // the longitude span needs twice the scale, the latitude span half
  EXPECT_EQ(Get(id::kLongitude), L(kLon + 64800));
  EXPECT_EQ(Get(id::kLatitude), L(kLat + 9500));
  // A single point zooms in as far as allowed, around it.
  EXPECT_EQ(CallLong(id::kUpdateMap2, {L(kLon + 7), L(kLat - 9), L(kLon + 7), L(kLat - 9)}), 0);
  // A span of zero asks for no particular scale, and the result stops at the lower limit of 750.
  EXPECT_EQ(Scale(), 750.0);
  EXPECT_EQ(Get(id::kLongitude), L(kLon + 7));
  // A client area no wider than its margins keeps the scale and only moves the view.
  ASSERT_TRUE(plat::Window::FromHandle(hwnd_) != nullptr);
  // A width of 90 less 50 on each side is -10, which leaves no width to divide the span by.
  plat::Window::FromHandle(hwnd_)->Move(RECT{0, 0, 90, 480});
  CallLong(id::kUpdateMap2, {L(kLon), L(kLat), L(kLon + 129600), L(kLat + 19000)});
  // This is the scale left by the single point above, while the centre still moves to the middle
  // of the rectangle.
  EXPECT_EQ(Scale(), 750.0);
  EXPECT_EQ(Get(id::kLongitude), L(kLon + 64800));
}

TEST_F(VistrelMembers, IconInfoAndPointListAreHitAtTheirPositions) {
  // Icon info: reference position 0 (no fitting), two records 3 pixels apart.
  std::string head;
  // An icon info block has a head of two integers, the longitude and latitude of the reference
  // position, before its records.
  Put32(head, 0);
  Put32(head, 0);
  // The query below at kLon + 120 is 1 pixel from the first record and 2 from the second, so the
  // later record wins even though the other is nearer. The tab inside its text comes back
  // unchanged after the two tabs that separate the position.
  const std::string first = Record(kLon, kLat, 3, 0, "駅"_sj), second = Record(kLon + 360, kLat, 4, 0, "店\thttp://x"_sj);
  HGLOBAL info = Block(BulkBlock(head, first + second));
  EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Handle(info)}), 0);
  plat::GlobalFree(info);  // the control keeps a copy of its own
  // Both lie within 8 pixels of the point: the last one wins.
  EXPECT_EQ(Call(id::kGetIconString, {L(kLon + 120), L(kLat)}),
            Value::String(std::to_string(kLon + 360) + "\t" + std::to_string(kLat) + "\t" + "店\thttp://x"_sj));
  // 5000 ms is about 42 pixels, far outside the 8-pixel reach.
  EXPECT_EQ(Call(id::kGetIconString, {L(kLon + 5000), L(kLat)}), Value::String(""));

  // Two points 20 pixels apart.
  const std::string points = Record(41, kLon, kLat, 2, "A") + Record(42, kLon + 2400, kLat, 2, "B");
  // A point list has no head: its records follow the size directly.
  HGLOBAL list = Block(BulkBlock("", points));
  EXPECT_EQ(CallLong(id::kSetPointList, {Value::Handle(list)}), 0);
  plat::GlobalFree(list);
  EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon + 2400 + 600), L(kLat)}), 42);  // 5 pixels off
  // 1200 ms is 10 pixels from either point. On such a tie the first record answers, unlike icon
  // info, where the last one does.
  EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon + 1200), L(kLat)}), 41);        // near both: the first
  EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon), L(kLat + 2000)}), -1);        // 20 pixels off
  // A null handle is accepted and empties the list, so the point that was hit before is no longer
  // found.
  EXPECT_EQ(CallLong(id::kSetPointList, {Value::Handle(0)}), 0);
  EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon), L(kLat)}), -1);
}

TEST_F(VistrelMembers, MalformedBulkBlocksYieldNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t wantId;  // GetPointList at (kLon, kLat)
  };
  // One record 20 pixels east of another: reading past the claimed size would find it.
  const std::string whole = Record(41, kLon, kLat, 2, "A"), beyond = Record(42, kLon + 2400, kLat, 2, "B");
  std::string cut = Record(42, kLon, kLat, 2, "a name longer than what is left");
  // The full record is 20 + 31 = 51 bytes, so 25 remain: all five integers but only 5 bytes of a
  // text said to have 31. The numbers alone look valid; only checking the length against what is
  // left reveals the cut.
  cut.resize(cut.size() / 2);
  // One bad record rejects the whole block: in the first two rows record 41 is complete and still
  // isn't found.
  const Case lists[] = {
      {"claims 4 KiB, holds a record and a half", BulkBlock("", whole + cut, 4096), -1},
      {"last record cut at the claimed size", BulkBlock("", whole + cut), -1},
      {"claim short of its own size field", BulkBlock("", whole, 2), -1},
      {"too short to hold its size", std::string("\x02\x00", 2), -1},
      {"bytes past the claim are not read", BulkBlock("", whole + beyond, 4 + whole.size()), 41},
  };
  for (const Case& c : lists) {
    HGLOBAL list = Block(c.bytes);
    // The status is 0 for malformed blocks as well, so only the query that follows tells whether
    // the list was taken.
    EXPECT_EQ(CallLong(id::kSetPointList, {Value::Handle(list)}), 0) << c.what;
    plat::GlobalFree(list);
    EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon), L(kLat)}), c.wantId) << c.what;
  }
  // Uses the list of the last row, which is still loaded. Its claim of 25 bytes ends after record
  // 41, so finding 42 here would mean that the control had read past the claim.
  EXPECT_EQ(CallLong(id::kGetPointList, {L(kLon + 2400), L(kLat)}), -1);

  // Icon info around a reference position: a good block fits the view to
  // its record (half-width 129,600 ms needs 1:40,000), a malformed one
  // neither fits nor answers.
  std::string head;
  // A reference position other than 0 makes SetIconInfo fit the view around it, so the scale shows
  // whether the block was accepted.
  Put32(head, kLon);
  Put32(head, kLat);
  // The view stays centred on the reference, so the record's offset counts on both sides: 259,200
  // ms across is 4 times the 64,800 that fit at 1:10,000. The latitude needs 38,000 ms, which fits
  // without any change.
  const std::string ok = Record(kLon + 129600, kLat + 19000, 1, 0, "ok");
  // Lies at the same position as the good record. As the last match wins, reading past the claim
  // would return "extra" instead of "ok".
  const std::string extra = Record(kLon + 129600, kLat + 19000, 1, 0, "extra");
  // The one good block has to stay last: it moves the scale to 40,000, and each malformed row
  // expects the 10,000 of SetUp. The cuts are one or two bytes into the text: substr(0, 21) keeps
  // 20 bytes of integers and one of "xyz", and a claim of 4 + 8 + 21 is one byte short of the
  // 22-byte record.
  struct IconCase {
    const char* what;
    std::string bytes;
    std::string wantText;
    double wantScale;
  } infos[] = {
      {"claims more than it holds", BulkBlock(head, ok, 4096), "", 10000.0},
      {"text runs past the end", BulkBlock(head, ok + Record(kLon, kLat, 1, 0, "xyz").substr(0, 21)), "", 10000.0},
      {"claim cuts the text", BulkBlock(head, ok, 4 + 8 + 21), "", 10000.0},
      {"claim short of the head", BulkBlock(head, ok, 8), "", 10000.0},
      {"too short to hold its size", std::string("\x02\x00", 2), "", 10000.0},
      {"empty", std::string(), "", 10000.0},
      {"bytes past the claim are not read", BulkBlock(head, ok + extra, 4 + 8 + ok.size()),
       std::to_string(kLon + 129600) + "\t" + std::to_string(kLat + 19000) + "\tok", 40000.0},
  };
  for (const IconCase& c : infos) {
    HGLOBAL info = Block(c.bytes);
    EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Handle(info)}), 0) << c.what;
    plat::GlobalFree(info);
    EXPECT_EQ(Call(id::kGetIconString, {L(kLon + 129600), L(kLat + 19000)}), Value::String(c.wantText)) << c.what;
    EXPECT_EQ(Scale(), c.wantScale) << c.what;
  }
}

TEST_F(VistrelMembers, RouteMembersWithoutARouteGiveTheirNoRouteAnswers) {
  // Recognisable starting values: the members get references to these variables, so a write by any
  // of them shows in the checks after the loop.
  int32_t a = 7, b = 7, c = 7;
  std::string text = "kept";
  std::vector<int32_t> list;
  struct Case {
    const char* what;
    DispId member;
    std::vector<Value> args;
    Value result;
  };
  // The answer for a missing route differs by member: 5, 1, 0 or false. A caller can't test for
  // one common value.
  const std::vector<Case> cases = {
      {"route info", id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}, L(5)},
      {"near route", id::kIsNearRoute, {L(kLon), L(kLat)}, L(0)},
      {"map data", id::kGetMapData, {Value::Short(9), Value::Short(1), Value::Short(1), Value::Short(1),
                                     Value::Ref(&a), Value::Ref(&text)}, L(1)},
      {"map list", id::kGetNearRouteMapList, {Value::Short(9), Value::Short(1), Value::Ref(&list)}, L(1)},
      {"guide info", id::kGetRouteGuideInfo, {L(0), Value::Ref(&a), Value::Ref(&text), Value::Ref(&b), Value::Ref(&c),
                                              Value::Ref(&a), Value::Ref(&b)}, L(1)},
      {"cut info", id::kGetRouteCutInfo, {L(-2), Value::Ref(&a), L(100), L(100), Value::String("cut.dat")}, L(0)},
      {"toll info", id::kGetRouteTollInfo, {L(0), Value::Ref(&text), Value::Ref(&text), Value::Ref(&a),
                                            Value::Ref(&b), Value::Ref(&c)}, L(0)},
      {"guide information", id::kGetRouteGuideInformationEx, {L(0), L(0), Value::Ref(&a), Value::Ref(&text),
                                                              Value::Ref(&text), Value::Ref(&b), Value::Ref(&c)},
       Value::Bool(false)},
      {"rectangle", id::kGetRouteRect, {Value::Ref(std::span<int32_t>())}, L(0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Call(k.member, k.args), k.result);
  }
  // The no-route answers leave the caller's outputs alone, unlike GetRubberPoint, which sets them
  // to -1 on failure.
  EXPECT_EQ(a, 7);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(list.empty());

  // A car route asked for with an unknown flag loads nothing but fills the slot.
  EXPECT_EQ(CallLong(id::kSetRouteFileName, {Value::String("none.dat"), L(1), L(5), L(0), L(0)}), 0);
  EXPECT_EQ(CallLong(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}), 0);
  // With the flag 0 the file is really asked for, and the call fails with 6. Slot 0 still counts
  // as filled afterwards, as the check after switching back to it shows.
  EXPECT_EQ(CallLong(id::kSetRouteFileName, {Value::String(world_.box().Path("none.dat")), L(1), L(0), L(0), L(0)}),
            6);
  // Slot 1 is still empty; an index other than 0 or 1 changes nothing.
  Call(id::kActiveRoute, {L(1)});
  EXPECT_EQ(CallLong(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}), 5);
  Call(id::kActiveRoute, {L(7)});
  // Still 5, because slot 1 stays active; a fall back to slot 0 would give 0.
  EXPECT_EQ(CallLong(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}), 5);
  Call(id::kActiveRoute, {L(0)});
  EXPECT_EQ(CallLong(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}), 0);
  EXPECT_EQ(CallLong(id::kClearRouteFile), 0);
  // Clearing empties the active slot, here slot 0, which answered 0 just before.
  EXPECT_EQ(CallLong(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&a), Value::Ref(&b), Value::Ref(&c)}), 5);
}

TEST_F(VistrelMembers, ApplyTemplateAnswersZeroOnlyWhenTheLayerFileLoaded) {
  struct Case {
    const char* what;
    std::string path;
    int32_t result;
  };
  // The folder exists but can't be loaded as a layer file, so 3 covers more than a missing path.
  const Case cases[] = {
      {"the world's layer file", world_.box().Path("Bin/Layer00.inf"), 0},
      {"a missing file", world_.box().Path("Bin/Layer77.inf"), 3},
      {"a folder", world_.box().Path("Bin"), 3},
      {"an empty path", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CallLong(id::kApplyTemplate, {Value::String(c.path), Value::Short(0)}), c.result);
  }
}

TEST_F(VistrelMembers, HitTestsAnswerNothingFoundWhenSwitchedOffOrEmpty) {
  // Starts at a value that no check expects, so the 0 below proves that the output is cleared even
  // while the search is switched off.
  int32_t figure = 99;
  EXPECT_EQ(CallLong(id::kSearchFigureID, {L(kLon), L(kLat), Value::Ref(&figure)}), 14);  // ExecMode lacks 0x8
  EXPECT_EQ(figure, 0);
  // Adds the search bit to the mode. The status stays 14, so a caller can't tell a search that is
  // switched off from one that found nothing.
  Put(id::kExecMode, L(0x47 | 0x8));
  EXPECT_EQ(CallLong(id::kSearchFigureID, {L(kLon), L(kLat), Value::Ref(&figure)}), 14);  // no favourites
  // Starts as true so that the false below has to come from the call.
  bool editable = true, exists = true;
  EXPECT_EQ(Call(id::kSearchFigureID3, {L(kLon), L(kLat), Value::Ref(&editable), Value::Ref(&exists)}),
            Value::String(""));
  EXPECT_FALSE(editable);
  // This search returns 0 although nothing was found; the -1 in both outputs is what says so.
  int32_t cross = 5, jct = 5;
  EXPECT_EQ(CallLong(id::kSearchCrossPointByLonlat, {L(kLon), L(kLat), Value::Ref(&cross), Value::Ref(&jct)}), 0);
  EXPECT_EQ(cross, -1);
  EXPECT_EQ(jct, -1);
  int32_t wide = 5, road = 5, city = 5;
  EXPECT_NE(CallLong(id::kGetDownloadMapSize, {L(1), Value::Ref(&wide), Value::Ref(&road), Value::Ref(&city)}), 0);
  EXPECT_EQ(wide, 0);  // set before the manager is asked
  // Keeps its starting value: the failing call resets the first output but not this one.
  EXPECT_EQ(road, 5);
}

}  // namespace
