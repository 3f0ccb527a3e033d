// A small component for the hosting tests: properties, methods and events
// of the kinds the map control uses, built as a library of its own.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/component/component.h"
#include "platform/component/global_memory.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/platform/component/test_component/test_component_ids.h"

using namespace plat::literals;
using namespace plat::component;

namespace pntest::component {
namespace {

using VT = VarType;

// The description is a function-local static, so it is complete when kFactory takes its address
// while the library is being loaded, and the same object serves every TestComponent.
const TypeDescription& Type() {
  // A member row holds id, name, kind, result type and argument types, then up to two flags. The
  // first is true for the read-only properties, the second only for RunsOnGuiThread, which may run
  // on any thread. The argument types must agree with the indexes and accessors Invoke uses for
  // that id.
  static const TypeDescription type{
      kLibraryId, 1, 0, "Test component library", kDispatchId, "_DTestComponent",
      {
          {id::kLongitude, "Longitude", MemberKind::Property, VT::Long, {}, false},
          {id::kScale, "Scale", MemberKind::Property, VT::Double, {}, false},
          {id::kCacheDir, "CacheDir", MemberKind::Property, VT::String, {}, false},
          {id::kVicsRestrict, "VicsRestrict", MemberKind::Property, VT::String, {}, true},
          {id::kUpdateMap, "UpdateMap", MemberKind::Method, VT::Long, {VT::Long, VT::Long, VT::Double, VT::Double}},
          {id::kSetNetMode, "SetNetMode", MemberKind::Method, VT::Long, {VT::Short}},
          {id::kGetNetMode, "GetNetMode", MemberKind::Method, VT::Short, {}},
          {id::kCalcWindowToLonlat, "CalcWindowToLonlat", MemberKind::Method, VT::Long,
           {VT::Long, VT::Long, VT::LongRef, VT::LongRef}},
          {id::kGetIconString, "GetIconString", MemberKind::Method, VT::String, {VT::Long, VT::Long}},
          {id::kSetIconInfo, "SetIconInfo", MemberKind::Method, VT::Long, {VT::Handle}},
          {id::kSetPreviewMul, "SetPreviewMul", MemberKind::Method, VT::Empty, {VT::Double}},
          {id::kFillOutputs, "FillOutputs", MemberKind::Method, VT::Bool,
           {VT::LongRef, VT::ShortRef, VT::DoubleRef, VT::BoolRef, VT::StringRef, VT::HandleRef}},
          {id::kGetRouteRect, "GetRouteRect", MemberKind::Method, VT::Long, {VT::LongBufferRef}},
          {id::kGetNearRouteMapList, "GetNearRouteMapList", MemberKind::Method, VT::Long,
           {VT::Short, VT::Short, VT::LongListRef}},
          {id::kSetResultBoxTrans, "SetResultBoxTrans", MemberKind::Method, VT::Long, {VT::Bool}},
          {id::kIconInfoSize, "IconInfoSize", MemberKind::Method, VT::Long, {}},
          {id::kIsOnGuiThread, "IsOnGuiThread", MemberKind::Method, VT::Bool, {}},
          {id::kRunsOnGuiThread, "RunsOnGuiThread", MemberKind::Method, VT::Bool, {}, false, true},
          {id::kFireKeyPress, "FireKeyPress", MemberKind::Method, VT::Short, {VT::Short}},
          {id::kFireChecked, "FireChecked", MemberKind::Method, VT::Long, {VT::Long}},
          {id::kThrow, "Throw", MemberKind::Method, VT::Long, {}},
          {id::kBadResult, "BadResult", MemberKind::Method, VT::Long, {}},
          {id::kHwnd, "hWnd", MemberKind::Property, VT::Handle, {}, true},
      },
      kEventsId, "_DTestComponentEvents",
      {
          {event::kBeginNetAccess, "BeginNetAccess", {}},
          {event::kUpdateMap, "UpdateMap", {VT::Long, VT::Long, VT::Double, VT::Double}},
          {event::kChangeNetMode, "ChangeNetMode", {VT::Short}},
          {event::kLButtonDown, "LButtonDown", {VT::Long, VT::Long, VT::Long, VT::Long}},
          {event::kKeyPress, "KeyPress", {VT::ShortRef}},
      }};
  return type;
}

// The members work on the private fields and report back through FireEvent. Each id has three
// places that must stay in step: the constant in the ids header, the row in Type() and the case in
// Invoke.
class TestComponent : public Component {
 public:
  TestComponent() : Component(Type()) {}
  // The kept copy belongs to the component; CopyBlock frees it on replacement, and the last one is
  // freed here.
  ~TestComponent() override { plat::GlobalFree(iconInfo_); }

  HWND CreateControlWindow(HWND parent, const RECT& rect) override {
    // A window that cannot be created is reported as handle 0. The window is a member and so lives
    // as long as the component.
    if (!window_.Create(parent, rect, WS_CHILD | WS_VISIBLE)) return 0;
    return window_.Handle();
  }

  // The values in a are indexed without a look at their number, so a call must bring as many as
  // the member's row in Type() lists; a property put brings the new value in a[0]. The result goes
  // into r, while the return value only says whether the dispatch itself worked.
  DispStatus Invoke(const DispatchMember& m, InvokeKind kind, std::span<Value> a, Value& r) override {
    const bool put = kind == InvokeKind::PropertyPut;
    switch (m.id) {
      // A put stores first and then runs into the read, so both kinds of call answer the value now
      // held. Scale and CacheDir work the same way.
      case id::kLongitude:
        if (put) longitude_ = a[0].AsLong();
        r = Value::Long(longitude_);
        return DispStatus::Ok;
      case id::kScale:
        if (put) scale_ = a[0].AsDouble();
        r = Value::Double(scale_);
        return DispStatus::Ok;
      case id::kCacheDir:
        if (put) cacheDir_ = a[0].AsString();
        r = Value::String(cacheDir_);
        return DispStatus::Ok;
      case id::kVicsRestrict: r = Value::String("渋滞"_sj); return DispStatus::Ok;
      case id::kHwnd: r = Value::Handle(window_.Handle()); return DispStatus::Ok;
      case id::kUpdateMap:
        longitude_ = a[0].AsLong();
        scale_ = a[2].AsDouble();
        // The sink gets the caller's first three arguments and a constant 0.0 as the fourth: a
        // call with (1, 2, 3.0, 4.0) is seen as (1, 2, 3.0, 0.0).
        FireEvent(event::kUpdateMap, {a[0], a[1], a[2], Value::Double(0.0)});
        r = Value::Long(0);
        return DispStatus::Ok;
      case id::kSetNetMode:
        // The mode is stored before the events go out, so a sink that calls GetNetMode from its
        // handler already reads the new one. BeginNetAccess is fired before ChangeNetMode, and a
        // sink can rely on that order.
        online_ = a[0].AsShort();
        FireEvent(event::kBeginNetAccess, {});
        FireEvent(event::kChangeNetMode, {a[0]});
        r = Value::Long(0);
        return DispStatus::Ok;
      case id::kGetNetMode: r = Value::Short(online_); return DispStatus::Ok;
      case id::kCalcWindowToLonlat:
        // With either pointer null neither output is written, and the answer is 0 just as on
        // success. Otherwise the inputs 3 and 4 give 3000 and 4000.
        if (a[2].LongRef() == nullptr || a[3].LongRef() == nullptr) {
          r = Value::Long(0);
          return DispStatus::Ok;
        }
        *a[2].LongRef() = a[0].AsLong() * 1000;
        *a[3].LongRef() = a[1].AsLong() * 1000;
        r = Value::Long(0);
        return DispStatus::Ok;
      case id::kGetIconString:
        // For (3, 7) the string is 3, a tab, 7, a tab and the Japanese text, which the _sj literal
        // supplies in Shift-JIS bytes.
        r = Value::String(std::to_string(a[0].AsLong()) + "\t" + std::to_string(a[1].AsLong()) + "\t" + "駅"_sj);
        return DispStatus::Ok;
      case id::kSetIconInfo: r = Value::Long(CopyBlock(a[0].AsHandle())); return DispStatus::Ok;
      case id::kIconInfoSize: r = Value::Long(static_cast<std::int32_t>(plat::GlobalSize(iconInfo_))); return DispStatus::Ok;
      // Declared with the result type Empty, so r is left as it came in.
      case id::kSetPreviewMul: previewMul_ = a[0].AsDouble(); return DispStatus::Ok;
      case id::kFillOutputs: r = Value::Bool(FillOutputs(a)); return DispStatus::Ok;
      case id::kGetRouteRect: {
        const std::span<std::int32_t> rect = a[0].LongBuffer();
        // A buffer of fewer than four elements is left alone and answered with 0; in a longer one,
        // the elements after the fourth keep their values.
        if (rect.size() < 4) {
          r = Value::Long(0);
          return DispStatus::Ok;
        }
        const std::int32_t box[4] = {100, 400, 300, 200};
        std::memcpy(rect.data(), box, sizeof box);
        r = Value::Long(1);
        return DispStatus::Ok;
      }
      case id::kGetNearRouteMapList:
        // The triples are appended and the caller's earlier entries stay: (2, 5) adds 0, 5, 7, 1,
        // 5, 7. A count of zero or less adds nothing, and a null list is skipped; the answer is 1
        // in all these cases.
        if (std::vector<std::int32_t>* list = a[2].LongList()) {
          for (int i = 0; i < a[0].AsShort(); ++i) list->insert(list->end(), {i, a[1].AsShort(), 7});
        }
        r = Value::Long(1);
        return DispStatus::Ok;
      case id::kSetResultBoxTrans: r = Value::Long(a[0].AsBool() ? -1 : 0); return DispStatus::Ok;
      // Both members run the same code and differ only in their row in Type(), so different
      // answers come from the thread the host picked for the call.
      case id::kIsOnGuiThread:
      case id::kRunsOnGuiThread: r = Value::Bool(plat::Application::IsGuiThread()); return DispStatus::Ok;
      case id::kFireKeyPress: {
        std::int16_t key = a[0].AsShort();
        // The event carries the address of the local variable, so a sink can change the key in
        // place. The pointer is good only during this case, and the result is read after FireEvent
        // so that it includes the sink's change.
        FireEvent(event::kKeyPress, {Value::Ref(&key)});
        r = Value::Short(key);
        return DispStatus::Ok;
      }
      case id::kFireChecked: r = Value::Long(static_cast<std::int32_t>(FireChecked(a[0].AsLong()))); return DispStatus::Ok;
      // The exception leaves Invoke with r unset, which puts the caller's handling of a throwing
      // member to the test.
      case id::kThrow: throw std::runtime_error("member failed");
      // Type() declares a long for this member, so the dispatch succeeds here but the result does
      // not match its declared type.
      case id::kBadResult: r = Value::String("not a number"); return DispStatus::Ok;
    }
    return DispStatus::MemberNotFound;
  }

 private:
  // A bulk block: its first 32-bit integer is its total size. The caller's
  // block is copied and kept; 0 on success, 5 for a block that lies about
  // its size; a null handle only frees the previous copy.
  std::int32_t CopyBlock(HGLOBAL from) {
    // The old copy goes before the new block is examined, so a refused block leaves nothing kept.
    // The handle is set to 0 at once, or the destructor would free it a second time.
    plat::GlobalFree(iconInfo_);
    iconInfo_ = 0;
    if (from == 0) return 0;
    const auto* src = static_cast<const unsigned char*>(plat::GlobalLock(from));
    std::uint32_t size = 0;
    // Fewer than four bytes cannot hold the size field. The unlock is needed only where the lock
    // succeeded.
    if (src == nullptr || plat::GlobalSize(from) < 4) {
      if (src != nullptr) plat::GlobalUnlock(from);
      return 5;
    }
    std::memcpy(&size, src, 4);
    std::int32_t result = 5;
    // The stated size must cover its own field and fit into the real block. In a 16-byte block a
    // stated 12 keeps 12 bytes, while 3 or 20 gives 5.
    if (size >= 4 && size <= plat::GlobalSize(from)) {
      iconInfo_ = plat::GlobalAlloc(GHND, size);
      // GHND memory is movable and has to be locked to get a pointer. If that fails, result is
      // still 5.
      if (void* dst = plat::GlobalLock(iconInfo_)) {
        std::memcpy(dst, src, size);
        plat::GlobalUnlock(iconInfo_);
        result = 0;
      }
    }
    // Only the lock on the caller's block is given back; the block itself remains the caller's to
    // free.
    plat::GlobalUnlock(from);
    return result;
  }

  static bool FillOutputs(std::span<Value> a) {
    // A null output clears the flag but does not stop the filling, so the remaining outputs are
    // still written and true means that all six were.
    bool all = true;
    if (auto* p = a[0].LongRef()) *p = -123456; else all = false;
    if (auto* p = a[1].ShortRef()) *p = -2; else all = false;
    if (auto* p = a[2].DoubleRef()) *p = 2.5; else all = false;
    if (auto* p = a[3].BoolRef()) *p = true; else all = false;
    if (auto* p = a[4].StringRef()) *p = "料金所"_sj; else all = false;
    if (auto* p = a[5].HandleRef()) *p = 77; else all = false;
    return all;
  }

  DispStatus FireChecked(std::int32_t which) {
    switch (which) {
      // Type() has no event with this id.
      case 0: return FireEvent(999, {});
      // Two arguments, where LButtonDown is declared with four.
      case 1: return FireEvent(event::kLButtonDown, {Value::Long(1), Value::Long(2)});
      // The right number of arguments, but the second is a string where a long is declared.
      case 2: return FireEvent(event::kLButtonDown, {Value::Long(1), Value::String("x"), Value::Long(3), Value::Long(4)});
      default:  // a well-formed event whose short arguments convert to long
        return FireEvent(event::kLButtonDown, {Value::Short(10), Value::Short(20), Value::Long(30), Value::Long(40)});
    }
  }

  std::int32_t longitude_ = 503168140;
  double scale_ = 10000.0;
  std::string cacheDir_;
  std::int16_t online_ = 0;
  double previewMul_ = 1.0;
  // Owned handle of the block CopyBlock keeps; 0 while there is none.
  HGLOBAL iconInfo_ = 0;
  plat::Window window_;  // created by CreateControlWindow
};

Component* Create() {
  // The variable is read at each creation, so a test can switch the failure on and off while the
  // library stays loaded. Being set is enough; its value does not matter.
  if (std::getenv(kFailCreateVariable) != nullptr) throw std::runtime_error("create refused");
  // The object is handed over to the caller; nothing in this library keeps or deletes it.
  return new TestComponent();
}

// The host receives a pointer to this object, which is valid only as long as the library is
// loaded.
const ComponentFactory kFactory{kComponentAbiVersion,
                                kClassId,
                                kProgId,
                                "Test Component",
                                kMiscStatus,
                                &Type(),
                                {kPageClassId, kPageProgId, "Test Property Page"},
                                &Create};

}  // namespace
}  // namespace pntest::component

// C linkage keeps the exported name unmangled, so a host can look the function up by that name.
extern "C" PN_COMPONENT_EXPORT const plat::component::ComponentFactory* PnGetComponentFactory() {
  return &pntest::component::kFactory;
}
