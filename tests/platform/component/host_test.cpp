// Hosting the test component: creation by class id, calls by id and by
// name with every argument kind, errors, events and calls from workers.
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/component/global_memory.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window.h"
#include "tests/platform/component/hosting_fixture.h"

using namespace plat::literals;
using namespace std::string_literals;
using namespace plat::component;

namespace pntest::component {
namespace {

// Hosts a test component library and calls its members by id and by name, as methods and as
// properties. ComponentHost registers the library, creates one object per test and connects sink_,
// which records each event with its arguments and thread. Calls answer with a status, a value and
// the index of a bad argument. Members run on the GUI thread unless declared for any thread, so a
// test that starts a worker must process events before it joins it. The last tests need no working
// object and check how creation fails.
struct Fired {
  DispId id;
  std::string name;
  std::vector<Value> args;
  std::thread::id thread;
};

// Keeps the events in the order they arrive. The list has no lock, which holds only while events
// are delivered on the GUI thread, where the tests read it.
class RecordingSink : public EventSink {
 public:
  void OnEvent(const EventMember& e, std::span<Value> args) override {
    // Recorded before the throw below, so an event whose sink fails is still in the list.
    fired.push_back({e.id, std::string(e.name), {args.begin(), args.end()}, std::this_thread::get_id()});
    // Writes through the reference into the component's own variable, so a key of 65 comes back as
    // 165.
    if (e.id == event::kKeyPress && args[0].ShortRef() != nullptr) *args[0].ShortRef() += 100;
    if (throwOnEvent) throw std::runtime_error("sink failed");
  }
  std::vector<Fired> fired;
  // Makes OnEvent throw after recording, to play a failing host.
  bool throwOnEvent = false;
};

class ComponentHost : public HostingTest {
 protected:
  // A failed ASSERT here makes gtest skip the test body, but TearDown still runs, then with an
  // empty obj_.
  void SetUp() override {
    HostingTest::SetUp();
    ASSERT_TRUE(RegisterServer(kLibrary).ok());
    CreateResult created = CreateComponent(kClassId);
    ASSERT_TRUE(created.result.ok()) << created.result.message;
    obj_ = std::move(created.object);
    ASSERT_TRUE(obj_->Advise(&sink_));
  }
  void TearDown() override {
    // The object goes before the base class takes down the surroundings it was created in.
    obj_.reset();
    HostingTest::TearDown();
  }
  // For members that return a long. The type is checked as well as the number, since a short with
  // the same number would be a different Value.
  std::int32_t CallLong(DispId id, std::vector<Value> args = {}) {
    InvokeResult r = obj_->Call(id, std::move(args));
    EXPECT_TRUE(r.ok()) << DispStatusText(r.status);
    EXPECT_EQ(r.value.type(), VarType::Long);
    return r.value.AsLong();
  }

  // Declared before obj_ and so destroyed after it: the object is given the sink's address by
  // Advise and must not outlive it.
  RecordingSink sink_;
  std::unique_ptr<ComponentObject> obj_;
};

TEST_F(ComponentHost, PropertiesGetAndPutWithConversion) {
  // The component's own starting value; the test of bad calls compares with it again to show that
  // nothing was changed.
  EXPECT_EQ(obj_->Get(id::kLongitude).value, Value::Long(503168140));
  EXPECT_TRUE(obj_->Put(id::kLongitude, Value::Long(1234)).ok());
  EXPECT_EQ(obj_->Get(id::kLongitude).value, Value::Long(1234));
  EXPECT_TRUE(obj_->Put(id::kScale, Value::Long(5000)).ok());  // long -> double
  EXPECT_EQ(obj_->Get(id::kScale).value, Value::Double(5000.0));
  // 0x5C is also the code of the backslash, so the text survives only if no step takes that byte
  // for a separator or an escape.
  const std::string dir = "C:\\地図\\表示"_sj;  // "表" ends in 0x5C
  EXPECT_TRUE(obj_->Put(id::kCacheDir, Value::String(dir)).ok());
  EXPECT_EQ(obj_->Get(id::kCacheDir).value, Value::String(dir));
  EXPECT_EQ(obj_->Get(id::kVicsRestrict).value, Value::String("渋滞"_sj));
  EXPECT_EQ(obj_->Get(id::kHwnd).value.type(), VarType::Handle);
}

TEST_F(ComponentHost, ComponentCreatesItsChildWindowInTheHostsWindow) {
  plat::Window host;
  ASSERT_TRUE(host.Create(0, RECT{0, 0, 400, 300}, 0));
  EXPECT_EQ(obj_->Get(id::kHwnd).value, Value::Handle(0));  // no window yet

  // Asked from a worker thread, the window is still made on the GUI thread.
  std::atomic<HWND> child{1};
  // The start value 1 means "no answer yet", as a failed creation gives 0. The loop below ends on
  // either answer, and the check for 0 follows the join.
  std::thread t([&] { child = obj_->CreateControlWindow(host.Handle(), RECT{10, 20, 210, 170}); });
  plat::Application::ProcessEventsUntil([&] { return child.load() != 1; }, 60000);
  // Joining before the events are processed would deadlock: the worker waits for the GUI thread,
  // which would be waiting for the worker.
  t.join();
  ASSERT_NE(child.load(), 0u);
  ASSERT_TRUE(plat::IsWindow(child));
  EXPECT_EQ(obj_->Get(id::kHwnd).value, Value::Handle(child));
  plat::Window* w = plat::Window::FromHandle(child);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Parent(), host.Handle());
  // The rectangle holds edges, not sizes: 210 - 10 = 200 wide and 170 - 20 = 150 high.
  EXPECT_EQ(RectWidth(w->GetClientRect()), 200);
  EXPECT_EQ(RectHeight(w->GetClientRect()), 150);

  // The window goes with the component.
  obj_.reset();
  EXPECT_FALSE(plat::IsWindow(child));
}

TEST_F(ComponentHost, MethodsConvertArgumentsAndResults) {
  // Exact types, then a short, a long and a bool where longs and doubles are declared.
  EXPECT_EQ(CallLong(id::kUpdateMap, {Value::Long(1), Value::Long(2), Value::Double(3.0), Value::Double(0.0)}), 0);
  EXPECT_EQ(CallLong(id::kUpdateMap, {Value::Short(7), Value::Long(8), Value::Long(25000), Value::Bool(false)}), 0);
  // Read back to show that the converted values reached the member: the short 7 as a long, the
  // long 25000 as a double.
  EXPECT_EQ(obj_->Get(id::kLongitude).value, Value::Long(7));
  EXPECT_EQ(obj_->Get(id::kScale).value, Value::Double(25000.0));

  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Long(1)}), 0);  // long -> short
  EXPECT_EQ(obj_->Call(id::kGetNetMode).value, Value::Short(1));
  EXPECT_EQ(obj_->Call(id::kGetIconString, {Value::Long(5), Value::Long(-6)}).value,
            Value::String("5\t-6\t"s + "駅"_sj));
  // A method without result answers Empty.
  InvokeResult none = obj_->Call(id::kSetPreviewMul, {Value::Double(2.0)});
  EXPECT_TRUE(none.ok());
  // Empty differs from a long 0, so a host can tell "no result" from a result of zero.
  EXPECT_TRUE(none.value.IsEmpty());
  // BOOL arguments: -1 is true, 0.0 is false.
  EXPECT_EQ(CallLong(id::kSetResultBoxTrans, {Value::Long(-1)}), -1);
  EXPECT_EQ(CallLong(id::kSetResultBoxTrans, {Value::Double(0.0)}), 0);
}

TEST_F(ComponentHost, OutParametersReachTheCallersVariables) {
  std::int32_t lon = 0, lat = 0;
  EXPECT_EQ(CallLong(id::kCalcWindowToLonlat, {Value::Long(3), Value::Long(4), Value::Ref(&lon), Value::Ref(&lat)}), 0);
  // The test component answers a thousand times the window position: 3 gives 3000 and 4 gives
  // 4000.
  EXPECT_EQ(lon, 3000);
  EXPECT_EQ(lat, 4000);
  // Null out-pointers are passed on for the member to check.
  EXPECT_EQ(CallLong(id::kCalcWindowToLonlat,
                     {Value::Long(3), Value::Long(4), Value::Ref(static_cast<std::int32_t*>(nullptr)), Value::Ref(&lat)}),
            0);

  // One variable of each out type, each starting with a value other than the expected one, so that
  // an output left unwritten shows.
  std::int32_t l = 0;
  std::int16_t s = 0;
  double d = 0;
  bool b = false;
  std::string str;
  HGLOBAL h = 0;
  InvokeResult all = obj_->Call(id::kFillOutputs, {Value::Ref(&l), Value::Ref(&s), Value::Ref(&d), Value::Ref(&b),
                                                   Value::Ref(&str), Value::HandleRef(&h)});
  EXPECT_EQ(all.value, Value::Bool(true));
  EXPECT_EQ(l, -123456);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(d, 2.5);
  EXPECT_TRUE(b);
  EXPECT_EQ(str, "料金所"_sj);
  EXPECT_EQ(h, 77u);

  // The span carries its length with the pointer, which lets the member see whether four values
  // fit before it writes any.
  std::int32_t rect[4] = {};
  EXPECT_EQ(CallLong(id::kGetRouteRect, {Value::Ref(std::span<std::int32_t>(rect))}), 1);
  EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), (std::vector<std::int32_t>{100, 400, 300, 200}));
  std::int32_t tooSmall[2] = {9, 9};  // a buffer shorter than a rectangle is left alone
  // The result 0 tells the caller that nothing was written.
  EXPECT_EQ(CallLong(id::kGetRouteRect, {Value::Ref(std::span<std::int32_t>(tooSmall))}), 0);
  EXPECT_EQ(tooSmall[0], 9);

  // A vector passed by reference is appended to, not replaced: the -1 stays in front. Behind it
  // come two triples, 0 5 7 and 1 5 7, each with its index and the 5 passed in.
  std::vector<std::int32_t> list = {-1};
  EXPECT_EQ(CallLong(id::kGetNearRouteMapList, {Value::Short(2), Value::Short(5), Value::Ref(&list)}), 1);
  EXPECT_EQ(list, (std::vector<std::int32_t>{-1, 0, 5, 7, 1, 5, 7}));
}

TEST_F(ComponentHost, BadCallsGiveStatusCodesAndChangeNothing) {
  std::int32_t lon = 0;
  std::int16_t shortVar = 0;
  // badArgument counts from 0 and is -1 when the fault does not lie in one argument. The kind is
  // spelled out because Call, Get and Put each fix it, which would leave no way to ask for a
  // property as a method.
  struct Case {
    const char* what;
    DispId id;
    InvokeKind kind;
    std::vector<Value> args;
    DispStatus status;
    int badArgument;
  };
  const Value l = Value::Long(1), d = Value::Double(1.0);
  // A long 70000 is Overflow and not TypeMismatch: the types convert, but a short ends at 32767. A
  // string is not parsed as a number, not even "1". Out arguments are matched exactly, with no
  // conversion between a short and a long reference.
  const Case cases[] = {
      {"unknown id", 555, InvokeKind::Method, {}, DispStatus::MemberNotFound, -1},
      {"too few", id::kUpdateMap, InvokeKind::Method, {l, l, d}, DispStatus::BadParamCount, -1},
      {"too many", id::kUpdateMap, InvokeKind::Method, {l, l, d, d, d}, DispStatus::BadParamCount, -1},
      {"string for double", id::kUpdateMap, InvokeKind::Method, {l, l, Value::String("1"), d}, DispStatus::TypeMismatch, 2},
      {"short overflow", id::kSetNetMode, InvokeKind::Method, {Value::Long(70000)}, DispStatus::Overflow, 0},
      {"value for out", id::kCalcWindowToLonlat, InvokeKind::Method, {l, l, l, Value::Ref(&lon)}, DispStatus::TypeMismatch, 2},
      {"short* for long*", id::kCalcWindowToLonlat, InvokeKind::Method, {l, l, Value::Ref(&lon), Value::Ref(&shortVar)},
       DispStatus::TypeMismatch, 3},
      {"empty for long", id::kUpdateMap, InvokeKind::Method, {Value(), l, d, d}, DispStatus::TypeMismatch, 0},
      {"property as method", id::kLongitude, InvokeKind::Method, {}, DispStatus::MemberNotFound, -1},
      {"method as property", id::kUpdateMap, InvokeKind::PropertyGet, {}, DispStatus::MemberNotFound, -1},
      {"get with argument", id::kLongitude, InvokeKind::PropertyGet, {l}, DispStatus::BadParamCount, -1},
      {"put without value", id::kLongitude, InvokeKind::PropertyPut, {}, DispStatus::BadParamCount, -1},
      {"put string to long", id::kLongitude, InvokeKind::PropertyPut, {Value::String("9")}, DispStatus::TypeMismatch, 0},
      {"put read-only", id::kVicsRestrict, InvokeKind::PropertyPut, {Value::String("x")}, DispStatus::PropertyReadOnly, -1},
      {"member throws", id::kThrow, InvokeKind::Method, {}, DispStatus::Exception, -1},
      {"result of wrong type", id::kBadResult, InvokeKind::Method, {}, DispStatus::Exception, -1},
  };
  for (const Case& c : cases) {
    InvokeResult r = obj_->Invoke(c.id, c.kind, c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.badArgument, c.badArgument) << c.what;
    EXPECT_TRUE(r.value.IsEmpty()) << c.what;
  }
  // The refused kUpdateMap calls carried 1 as longitude. The old value shows that no member runs
  // until all its arguments have been accepted.
  EXPECT_EQ(obj_->Get(id::kLongitude).value, Value::Long(503168140));
  // lon was a valid reference in two of the calls, yet it stays untouched because the other
  // argument was refused.
  EXPECT_EQ(lon, 0);
  // kUpdateMap fires an event when it runs, so an empty list is further proof that it did not.
  EXPECT_TRUE(sink_.fired.empty());
}

TEST_F(ComponentHost, NamesResolveWithoutRegardToCase) {
  EXPECT_EQ(obj_->GetIdOfName("updatemap"), id::kUpdateMap);
  EXPECT_EQ(obj_->GetIdOfName("HWND"), id::kHwnd);
  // The whole name has to match; a known name with something added finds nothing.
  EXPECT_FALSE(obj_->GetIdOfName("UpdateMap4"));
  std::int32_t lon = 0, lat = 0;
  InvokeResult r = obj_->InvokeByName("CALCWINDOWTOLONLAT", InvokeKind::Method,
                                      {Value::Long(1), Value::Long(2), Value::Ref(&lon), Value::Ref(&lat)});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(lat, 2000);
  EXPECT_EQ(obj_->InvokeByName("cachedir", InvokeKind::PropertyPut, {Value::String("x")}).status, DispStatus::Ok);
  // An unknown name has its own status, apart from the MemberNotFound of an unknown id.
  EXPECT_EQ(obj_->InvokeByName("NoSuchMember", InvokeKind::Method, {}).status, DispStatus::UnknownName);
}

TEST_F(ComponentHost, EventsReachTheSinkWithDeclaredTypes) {
  CallLong(id::kUpdateMap, {Value::Long(10), Value::Long(20), Value::Long(30000), Value::Double(45.0)});
  CallLong(id::kSetNetMode, {Value::Short(1)});
  // One event from kUpdateMap and two from kSetNetMode, which reports the network access before
  // the changed mode.
  ASSERT_EQ(sink_.fired.size(), 3u);
  EXPECT_EQ(sink_.fired[0].name, "UpdateMap");
  // The scale was passed as a long and arrives as the declared double. The fourth value is 0.0 and
  // does not repeat the call's 45.0.
  EXPECT_EQ(sink_.fired[0].args, (std::vector<Value>{Value::Long(10), Value::Long(20), Value::Double(30000.0),
                                                     Value::Double(0.0)}));
  EXPECT_EQ(sink_.fired[1].id, event::kBeginNetAccess);
  EXPECT_TRUE(sink_.fired[1].args.empty());
  EXPECT_EQ(sink_.fired[2].id, event::kChangeNetMode);
  EXPECT_EQ(sink_.fired[2].args, std::vector<Value>{Value::Short(1)});

  // A by-reference event argument carries the sink's change back.
  EXPECT_EQ(obj_->Call(id::kFireKeyPress, {Value::Short(65)}).value, Value::Short(165));

  // Events that do not match their declaration are refused before the sink.
  sink_.fired.clear();
  // The argument picks what the component fires, and the result is the status it got back for that
  // event: 0 to 2 are faulty events, 3 is a good one.
  EXPECT_EQ(CallLong(id::kFireChecked, {Value::Long(0)}), static_cast<std::int32_t>(DispStatus::MemberNotFound));
  EXPECT_EQ(CallLong(id::kFireChecked, {Value::Long(1)}), static_cast<std::int32_t>(DispStatus::BadParamCount));
  EXPECT_EQ(CallLong(id::kFireChecked, {Value::Long(2)}), static_cast<std::int32_t>(DispStatus::TypeMismatch));
  EXPECT_TRUE(sink_.fired.empty());
  EXPECT_EQ(CallLong(id::kFireChecked, {Value::Long(3)}), 0);
  ASSERT_EQ(sink_.fired.size(), 1u);
  EXPECT_EQ(sink_.fired[0].args[0], Value::Long(10));  // fired as short, declared long

  // A failing sink is reported to the firing component, not thrown through it.
  sink_.throwOnEvent = true;
  EXPECT_EQ(CallLong(id::kFireChecked, {Value::Long(3)}), static_cast<std::int32_t>(DispStatus::Exception));

  // Disconnected: events go nowhere, members still work.
  sink_.fired.clear();
  // A null sink disconnects. Firing then still counts as a success for the component, so the call
  // below returns 0.
  ASSERT_TRUE(obj_->Advise(nullptr));
  EXPECT_EQ(CallLong(id::kSetNetMode, {Value::Short(0)}), 0);
  EXPECT_TRUE(sink_.fired.empty());
}

TEST_F(ComponentHost, CallsFromWorkerRunOnTheGuiThread) {
  EXPECT_EQ(obj_->Call(id::kIsOnGuiThread).value, Value::Bool(true));
  std::atomic<bool> done{false};
  InvokeResult onGui, netMode;
  std::thread worker([&] {
    onGui = obj_->Call(id::kIsOnGuiThread);
    netMode = obj_->Call(id::kSetNetMode, {Value::Short(1)});  // fires two events
    // Set last, so both results are complete once the loop below sees it.
    done = true;
  });
  // The worker's calls are carried out inside this loop; without it they would wait for a GUI
  // thread that is stuck in join.
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return done.load(); }, 60000));
  worker.join();
  EXPECT_EQ(onGui.value, Value::Bool(true));
  EXPECT_TRUE(netMode.ok());
  ASSERT_EQ(sink_.fired.size(), 2u);
  // The second call came from the worker, yet its events must arrive on this thread.
  for (const Fired& f : sink_.fired) EXPECT_EQ(f.thread, std::this_thread::get_id());
}

// A member the component declares for any thread runs on the caller's,
// also while the GUI thread is busy and serves nothing.
TEST_F(ComponentHost, AnyThreadMembersRunOnTheCallersThread) {
  // Called from the GUI thread, the member runs there, as that is the caller's own thread.
  EXPECT_EQ(obj_->Call(id::kRunsOnGuiThread).value, Value::Bool(true));
  std::promise<InvokeResult> answer;
  std::future<InvokeResult> answered = answer.get_future();
  std::thread worker([&] { answer.set_value(obj_->Call(id::kRunsOnGuiThread)); });
  // Blocks the GUI thread on purpose, without processing events: an answer can only arrive in time
  // if the member runs on the worker itself.
  const bool inTime = answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // A call handed to the GUI thread is served here, so that the worker ends.
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] {
    return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }, 60000));
  worker.join();
  // Checked after the join and without leaving the test early, because destroying a thread that is
  // not yet joined ends the whole program.
  EXPECT_TRUE(inTime);
  const InvokeResult r = answered.get();
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, Value::Bool(false));
}

// Bulk arguments: a block of the host's handle table read by the component.
TEST_F(ComponentHost, BulkBlocksCrossAsHandleIds) {
  // Room for six 32-bit values; the first is the size the block claims for itself, which the
  // component compares with the real size.
  const HGLOBAL block = plat::GlobalAlloc(GHND, 24);
  auto* p = static_cast<std::uint32_t*>(plat::GlobalLock(block));
  ASSERT_NE(p, nullptr);
  p[0] = 16;  // the block's own size field may be smaller than the block
  p[1] = 503168140;
  plat::GlobalUnlock(block);

  EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Handle(block)}), 0);
  // The component goes by the claimed 16 bytes, not by the 24 allocated.
  EXPECT_EQ(CallLong(id::kIconInfoSize), 16);
  EXPECT_EQ(plat::GlobalLockCount(block), 0u);  // unlocked again, still the caller's
  EXPECT_EQ(plat::GlobalSize(block), 24u);

  p = static_cast<std::uint32_t*>(plat::GlobalLock(block));
  // One byte more than the 24 allocated is enough for the block to be refused with 5.
  p[0] = 25;  // claims more than the block holds
  plat::GlobalUnlock(block);
  EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Long(static_cast<std::int32_t>(block))}), 5);  // long -> handle
  // A refused block also clears what was set before: the size falls from 16 to 0.
  EXPECT_EQ(CallLong(id::kIconInfoSize), 0);
  EXPECT_EQ(plat::GlobalFree(block), 0u);
  EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Handle(block)}), 5);  // freed: names no block
  // Handle 0 is accepted as "no block", unlike an id whose block has been freed.
  EXPECT_EQ(CallLong(id::kSetIconInfo, {Value::Handle(0)}), 0);
}

// Built on HostingTest, as ComponentHost would already have created an object.
TEST_F(HostingTest, CreationFailuresAreReported) {
  ASSERT_TRUE(RegisterServer(kLibrary).ok());
  const std::string text = sandbox_.Path("bogus.so");
  // The file must exist: a missing one gives LibraryNotFound, while one that cannot be loaded
  // gives LoadFailed.
  ASSERT_TRUE(sandbox_.WriteFile("bogus.so", "not a library"));
  struct Case {
    const char* classId;
    std::string path;  // registered under the class id; empty: none
    ComponentStatus status;
  };
  // Each registered case gets one step further than those before: finding the file, loading it,
  // finding its factory, finding the class in it. A bare file name counts as not found, even
  // though a library of that name may exist elsewhere.
  const Case cases[] = {
      {"{11111111-2222-3333-4444-555555555555}", "", ComponentStatus::ClassNotRegistered},
      {"{bad}", "", ComponentStatus::BadClassId},
      {"{11111111-2222-3333-4444-555555555556}", sandbox_.Path("missing/lib.so"), ComponentStatus::LibraryNotFound},
      {"{11111111-2222-3333-4444-555555555557}", "libpn_test_component.so", ComponentStatus::LibraryNotFound},
      {"{11111111-2222-3333-4444-555555555558}", text, ComponentStatus::LoadFailed},
      {"{11111111-2222-3333-4444-555555555559}", kNotComponent, ComponentStatus::NoFactory},
      {"{11111111-2222-3333-4444-55555555555A}", kLibrary, ComponentStatus::ClassNotAvailable},
  };
  for (const Case& c : cases) {
    // Cases without a path stay unregistered, so their failure comes from the class id alone.
    if (!c.path.empty()) RegisterPath(c.classId, c.path);
    CreateResult r = CreateComponent(c.classId);
    EXPECT_EQ(r.result.status, c.status) << c.classId << ": " << r.result.message;
    EXPECT_FALSE(r.result.message.empty()) << c.classId;
    EXPECT_EQ(r.object, nullptr) << c.classId;
  }

  setenv(kFailCreateVariable, "1", 1);
  EXPECT_EQ(CreateComponent(kClassId).result.status, ComponentStatus::CreateFailed);
  // The variable holds for the whole process; left set, it would make the creation below fail too.
  unsetenv(kFailCreateVariable);
  // The class id compares without regard to case.
  std::string lower = kClassId;
  // tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(CreateComponent(lower).result.ok());
}

// A plain TEST without the hosting fixture, so no GUI thread has been set up for it. Registering
// still works that way; only creating the object is refused.
TEST(ComponentHostWithoutGui, CreationNeedsTheGuiThread) {
  Sandbox sandbox;
  ASSERT_TRUE(RegisterServer(kLibrary).ok());
  EXPECT_EQ(CreateComponent(kClassId).result.status, ComponentStatus::NoGuiThread);
}

}  // namespace
}  // namespace pntest::component
