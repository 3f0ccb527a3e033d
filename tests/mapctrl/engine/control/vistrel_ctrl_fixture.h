// Shared by the map control's tests: a sandbox with the synthetic world's
// definitions, the control library registered in the sandbox registry and
// created by class id inside a host window, and a sink that records the
// control's events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/component/host.h"
#include "platform/component/registration.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "tests/mapctrl/engine/engine_test_world.h"

namespace plat::component {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) {
  *os << VarTypeName(v.type()) << ' ';
  switch (v.type()) {
    case VarType::Long: *os << v.AsLong(); break;
    case VarType::Short: *os << v.AsShort(); break;
    case VarType::Double: *os << v.AsDouble(); break;
    case VarType::Bool: *os << v.AsBool(); break;
    case VarType::String: *os << '"' << v.AsString() << '"'; break;
    case VarType::Handle: *os << v.AsHandle(); break;
    default: break;
  }
}
}  // namespace plat::component

namespace vistreltest {

using plat::component::ComponentObject;
using plat::component::DispId;
using plat::component::Value;
namespace id = vistrel::dispid;
namespace ev = vistrel::event;

inline const std::string kLibrary = PN_VISTREL_PATH;

struct FiredEvent {
  DispId id;
  std::vector<Value> args;
};

class RecordingSink : public plat::component::EventSink {
 public:
  void OnEvent(const plat::component::EventMember& event, std::span<Value> args) override {
    events.push_back(FiredEvent{event.id, std::vector<Value>(args.begin(), args.end())});
  }
  int Count(DispId which) const {
    int n = 0;
    for (const FiredEvent& e : events) n += e.id == which;
    return n;
  }
  const FiredEvent* Last(DispId which) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->id == which) return &*it;
    return nullptr;
  }
  std::vector<FiredEvent> events;
};

class VistrelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok());
    const plat::component::ComponentResult reg =
        plat::component::RegisterServer(kLibrary, plat::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.ok()) << reg.message;
    plat::component::CreateResult created = plat::component::CreateComponent(vistrel::kControlClassId);
    ASSERT_TRUE(created.result.ok()) << created.result.message;
    obj_ = std::move(created.object);
    ASSERT_TRUE(obj_->Advise(&sink_));
    ASSERT_TRUE(host_.Create(0, RECT{0, 0, 640, 480}, 0));
    hwnd_ = obj_->CreateControlWindow(host_.Handle(), RECT{0, 0, 640, 480});
    ASSERT_NE(hwnd_, 0u);
  }
  void TearDown() override { obj_.reset(); }

  // A member's result; the call itself must succeed.
  Value Call(DispId member, std::vector<Value> args = {}) {
    plat::component::InvokeResult r = obj_->Call(member, std::move(args));
    EXPECT_TRUE(r.ok()) << "member " << member << ": " << plat::component::DispStatusText(r.status);
    return r.value;
  }
  int32_t CallLong(DispId member, std::vector<Value> args = {}) { return Call(member, std::move(args)).AsLong(); }
  Value Get(DispId property) { return obj_->Get(property).value; }
  void Put(DispId property, Value v) { ASSERT_TRUE(obj_->Put(property, std::move(v)).ok()); }
  // Delivers what is queued for the control's window.
  static void Pump() { plat::Application::ProcessPendingEvents(); }
  // The control over a running map service (a testservice::MapDataService):
  // the service's table in the registry and read, the world's cache folder,
  // plain requests, an AID.
  template <class MapService>
  void UseMapService(const MapService& maps) {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, "Software\\QUELMA\\XeltNet\\PC");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetBinary("ServiceInfo", maps.ServiceTableText()));
    ASSERT_EQ(CallLong(id::kInitalize), 0);
    Put(id::kCacheDir, Value::String(world_.cache()));
    ASSERT_EQ(CallLong(id::kSetSecureRequests, {Value::Short(0)}), 0);
    ASSERT_EQ(CallLong(id::kUpdateServiceInfo), 0);
    ASSERT_EQ(CallLong(id::kSetAID, {Value::String("A1")}), 0);
  }

  enginetest::WorldSandbox world_;
  RecordingSink sink_;
  plat::Window host_;
  std::unique_ptr<ComponentObject> obj_;
  HWND hwnd_ = 0;
};

}  // namespace vistreltest
