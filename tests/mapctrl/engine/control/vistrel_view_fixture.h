// Shared by the map control's painting and input tests: the control,
// registered in the sandbox registry and created by class id, in a
// 1024 x 768 window over the synthetic world's definitions and cached
// frames, offline, with a log of its events. Input goes through the
// window's message path; timers are driven by the test.
//
// At 1:10,000 a pixel is 120 ms of longitude and 100 ms of latitude, and
// the client centre (512, 384) is the view's centre.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <vector>

#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/component/host.h"
#include "platform/component/registration.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/support/gui_environment.h"

namespace viewtest {

using plat::component::Value;
namespace ev = vistrel::event;
namespace id = vistrel::dispid;

struct FiredEvent {
  int32_t id;
  std::vector<double> args;  // longs, shorts (also by reference) and doubles as numbers
};

class EventLog : public plat::component::EventSink {
 public:
  void OnEvent(const plat::component::EventMember& event, std::span<Value> args) override {
    FiredEvent e{event.id, {}};
    for (const Value& v : args) {
      switch (v.type()) {
        case plat::component::VarType::Double: e.args.push_back(v.AsDouble()); break;
        case plat::component::VarType::Short: e.args.push_back(v.AsShort()); break;
        // A short passed by reference (the stock KeyPress): the value it points at.
        case plat::component::VarType::ShortRef: e.args.push_back(v.ShortRef() != nullptr ? *v.ShortRef() : -1); break;
        default: e.args.push_back(v.AsLong()); break;
      }
    }
    events.push_back(e);
  }
  int Count(int32_t eventId) const {
    int n = 0;
    for (const FiredEvent& e : events) n += e.id == eventId;
    return n;
  }
  // AnyEvent codes in firing order.
  std::vector<int> AnyCodes() const {
    std::vector<int> codes;
    for (const FiredEvent& e : events)
      if (e.id == ev::kAnyEvent) codes.push_back(static_cast<int>(e.args[1]));
    return codes;
  }
  const FiredEvent* Last(int32_t eventId) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->id == eventId) return &*it;
    return nullptr;
  }
  std::vector<FiredEvent> events;
};

class ViewTest : public ::testing::Test {
 protected:
  static constexpr int32_t kLon = pntest::kWorldCentreLon, kLat = pntest::kWorldCentreLat;

  void SetUp() override {
    ASSERT_TRUE(world_.ok());
    world_.WriteFrames(enginetest::ViewFrames(enginetest::View{}, 'h'));
    const auto reg = plat::component::RegisterServer(PN_VISTREL_PATH, plat::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.ok()) << reg.message;
    plat::component::CreateResult created = plat::component::CreateComponent(vistrel::kControlClassId);
    ASSERT_TRUE(created.result.ok()) << created.result.message;
    obj_ = std::move(created.object);
    ASSERT_TRUE(obj_->Advise(&log_));
    ASSERT_TRUE(host_.Create(0, RECT{0, 0, 1024, 768}, WS_VISIBLE));
    hwnd_ = obj_->CreateControlWindow(host_.Handle(), RECT{0, 0, 1024, 768});
    ASSERT_NE(0u, hwnd_);
  }
  void TearDown() override {
    HoldDraws(false);
    obj_.reset();
  }

  // Initalize, the world's cache, offline, the world's centre at 1:10,000.
  void Start() {
    ASSERT_EQ(0, Long(id::kInitalize));
    ASSERT_TRUE(obj_->Put(id::kCacheDir, Value::String(world_.cache())).ok());
    Long(id::kSetNetMode, {Value::Short(0)});
    UpdateMap(kLon, kLat, 10000.0);
    plat::Application::ProcessPendingEvents();
    log_.events.clear();
  }
  void UpdateMap(int32_t lon, int32_t lat, double scale) {
    Long(id::kUpdateMap, {Value::Long(lon), Value::Long(lat), Value::Double(scale), Value::Double(0.0)});
  }
  // Asks the engine for the current view again and paints what comes until
  // the window has settled: by then the bitmap asked for, and any asked
  // before it, is on screen. The log is empty afterwards.
  void ShowMap() {
    UpdateMap(0, 0, 0.0);  // a reload: the next paint asks for a new bitmap
    log_.events.clear();
    Render();
    ASSERT_TRUE(Settle(2)) << "paints: " << log_.AnyCodes().size();
    log_.events.clear();
  }
  // Paints what comes until the window has been quiet for a second (no
  // message queued, no event fired, no draw asked of the engine that has not
  // ended) after at least minPaints paints that fired AnyEvent.
  bool Settle(std::size_t minPaints) {
    std::size_t seen = 0;
    auto quietSince = std::chrono::steady_clock::now();
    bool settled = false;
    plat::Application::ProcessEventsUntil(
        [&] {
          if (settled) return true;
          Render();
          const auto now = std::chrono::steady_clock::now();
          if (log_.events.size() != seen || plat::HasQueuedMessage(hwnd_, 0) || DrawsUnfinished() != 0) {
            seen = log_.events.size();
            quietSince = now;
          }
          settled = log_.AnyCodes().size() >= minPaints && now - quietSince > std::chrono::seconds(1);
          return settled;
        },
        30000);
    return settled;
  }
  // The drawing threads' probe that the control module exports for tests.
  using DrawCountsFn = void (*)(long long*, long long*, long long*);
  using HoldDrawsFn = void (*)(int);
  static void* ModuleSymbol(const char* name) {
    void* module = dlopen(PN_VISTREL_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return nullptr;
    void* symbol = dlsym(module, name);
    dlclose(module);  // the host keeps the module loaded
    return symbol;
  }
  // Draws asked of the engine so far (taken or not), and how many of those
  // it took have not ended.
  static long long DrawsAsked() {
    long long asked = 0;
    if (auto f = reinterpret_cast<DrawCountsFn>(ModuleSymbol("PnVistrelDrawCounts"))) f(&asked, nullptr, nullptr);
    return asked;
  }
  static long long DrawsUnfinished() {
    long long taken = 0, ended = 0;
    if (auto f = reinterpret_cast<DrawCountsFn>(ModuleSymbol("PnVistrelDrawCounts"))) f(nullptr, &taken, &ended);
    return taken - ended;
  }
  // While held, the drawing thread starts no draw it is asked for.
  static void HoldDraws(bool hold) {
    if (auto f = reinterpret_cast<HoldDrawsFn>(ModuleSymbol("PnVistrelHoldDraws"))) f(hold ? 1 : 0);
  }
  void Invalidate() { plat::Window::FromHandle(hwnd_)->InvalidateRect(nullptr, false); }
  // Paints what is invalid (without delivering anything queued) and reads the window.
  plat::WindowImage Render() {
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(hwnd_, &image));
    return image;
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return plat::SendMessage(hwnd_, msg, w, l); }
  LRESULT Mouse(UINT msg, int x, int y, UINT flags = 0) { return Send(msg, flags, MakeLParam(x, y)); }

  Value Call(int32_t member, std::vector<Value> args = {}) {
    const plat::component::InvokeResult r = obj_->Call(member, std::move(args));
    EXPECT_TRUE(r.ok()) << "member " << member << ": " << plat::component::DispStatusText(r.status);
    return r.value;
  }
  int32_t Long(int32_t member, std::vector<Value> args = {}) { return Call(member, std::move(args)).AsLong(); }
  double Scale() { return obj_->Get(id::kScale).value.AsDouble(); }
  int32_t Lon() { return obj_->Get(id::kLongitude).value.AsLong(); }
  int32_t Lat() { return obj_->Get(id::kLatitude).value.AsLong(); }
  void SetExecMode(int32_t bits) { ASSERT_TRUE(obj_->Put(id::kExecMode, Value::Long(bits)).ok()); }

  enginetest::WorldSandbox world_;
  EventLog log_;
  plat::Window host_;
  std::unique_ptr<plat::component::ComponentObject> obj_;
  HWND hwnd_ = 0;
};

}  // namespace viewtest
