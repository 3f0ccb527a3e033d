// The recording stand-in of the map control (see fake_vistrel.h).
#include "tests/app/frame/fake_vistrel/fake_vistrel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/component/component.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

using namespace plat::component;

namespace {

using VT = VarType;
// Short names for the member table below: this line has the types passed by value, the next one
// those through which a method hands results back.
constexpr VT L = VT::Long, S = VT::Short, D = VT::Double, B = VT::Bool, T = VT::String, E = VT::Empty;
constexpr VT LR = VT::LongRef, BR = VT::BoolRef, TR = VT::StringRef, RC = VT::LongBufferRef, LS = VT::LongListRef;

// The name is a string_view and owns no characters, so it must outlive the description; the string
// literals used below do.
DispatchMember M(DispId id, std::string_view name, VT result, std::vector<VT> params) {
  return {id, name, MemberKind::Method, result, std::move(params), false};
}
// A property keeps its value type in the field where a method has its result type, and takes no
// parameters.
DispatchMember P(DispId id, std::string_view name, VT type, bool readOnly = false) {
  return {id, name, MemberKind::Property, type, {}, readOnly};
}

// Built once, on the first call, and kept until the program ends, so the factory and each
// component can hold on to its address. Ids are not positions: 9, 14 and 27, for example, are not
// used. Events are numbered separately, so property 3 is Scale while event 3 is UpdateMap.
// Properties must stay within 1 to 7, because Invoke uses the id as an index into an array of
// eight.
const TypeDescription& Type() {
  static const TypeDescription type{
      "{AEF20766-B9C8-470D-B3E0-B342AABAA113}", 1, 0, "fake map control", "{F7BA714F-073F-4714-BEBC-CB3DF54969D7}",
      "_DVistrel",
      {
          P(1, "Longitude", L), P(2, "Latitude", L), P(3, "Scale", D), P(4, "ExecMode", L), P(5, "CacheSize", L),
          P(6, "CacheDir", T), P(7, "VicsRestrict", T, true),
          M(8, "UpdateMap", L, {L, L, D, D}), M(10, "Initalize", L, {}), M(11, "ClearCache", L, {}),
          M(12, "DrawMapToDC", L, {L, L, L, D, D, L, L, L, L}), M(13, "SetNetMode", L, {S}),
          M(15, "UpdateMap2", L, {L, L, L, L}), M(16, "SetLayerFileNum", L, {S}),
          M(17, "SetRouteFileName", L, {T, L, L, L, L}), M(18, "ClearRouteFile", L, {}),
          M(19, "BeginRubber", L, {L, L, L}), M(20, "EndRubber", L, {L, L}),
          M(21, "CalcWindowToLonlat", L, {L, L, LR, LR}), M(22, "GetRouteInfo", L, {S, LR, LR, LR}),
          M(23, "SetAID", L, {T}), M(24, "SetBoxServerInfo", L, {T, T, T}), M(25, "SetUID", L, {T}),
          M(26, "SetMapServerInfo", L, {T, T, T}), M(28, "SetScaleFileNum", L, {S}),
          M(29, "CalcLonlatToWindow", L, {L, L, LR, LR}), M(30, "SetPrintMode", L, {L}),
          M(31, "CancelRubberPoint", L, {}), M(32, "GetRubberPointNum", L, {}),
          M(33, "GetRubberPoint", L, {L, LR, LR}), M(34, "SetTempIcon", L, {S, L, L}),
          M(35, "DrawMapToDC2", L, {L, L, L, L, D, D, L, L, L, L, D}), M(36, "GetMapType", L, {D}),
          M(37, "GetIconString", T, {L, L}), M(38, "SetIconInfo", L, {L}),
          M(39, "SearchFigureID2", L, {L, L, LR, LR, BR, LR, LR}), M(40, "SetCursorMode", L, {L}),
          M(41, "UpdateServiceInfo", L, {}), M(42, "SetPreviewMul", E, {D}),
          M(49, "UpdateServiceInfoFromFile", L, {T}),
          M(52, "GetRouteSimInfo", L, {L, L, LR, LR, LR, LR, LR, TR}), M(53, "AddRubberPoint", L, {L, L}),
          M(55, "GetRouteRect", L, {RC}), M(57, "SearchCrossPointByLonlat", L, {L, L, LR, LR}),
          M(58, "GetRouteTollInfo", L, {L, TR, TR, LR, LR, LR}), M(59, "GetNearRouteMapList", L, {S, S, LS}),
          M(60, "GetMapData", L, {S, S, S, S, LR, TR}), M(61, "SetMemberPopupInfo", L, {L, L, T}),
          M(62, "ReadLocalContentsFile", L, {}), M(63, "GetMapTotalSize", L, {}), M(64, "UpdateSymbol", E, {}),
          M(65, "UpdateIcon", E, {}), M(66, "SetDLPTelNo", L, {T}), M(67, "GetDLPTelNo", T, {}),
          M(68, "SearchFigureID3", T, {L, L, BR, BR}), M(69, "UpdateMap3", L, {L, L, S, D}),
          M(70, "SetTempIcon2", L, {S, L, L, T}), M(71, "SetPaperInfo", L, {L, L, L, L, L, L, L, L}),
          M(72, "SetDownloadArea", L, {L, L, L, L, L}), M(74, "GetDownloadMapSize", L, {L, LR, LR, LR}),
          M(75, "DownloadMap", L, {L}), M(76, "ReleaseDownloadArea", L, {}), M(77, "DeletePopupWindow", L, {}),
          M(78, "SetVicsFile", L, {T}), M(79, "ClearVicsFiles", L, {}), M(81, "GetVicsCgiParam", L, {LR, LR}),
          M(82, "SetVicsDispInfo", L, {L, L}), M(83, "GetRouteGuideInfo", L, {L, LR, TR, LR, LR, LR, LR}),
          M(84, "SetRouteColor", L, {L, L, L, L, L, L, L, B, L, L, L, L, L, L}),
          M(85, "SwitchRoutePoints", L, {L, L}), M(86, "SetPointList", L, {L}), M(87, "GetPointList", L, {L, L}),
          M(88, "SetTempIcon3", L, {S, L, L, S}), M(89, "GetRouteCutInfo", L, {L, LR, L, L, T}),
          M(90, "DrawMapToDC3", L, {L, L, L, D, D, L, L, L, L, L}), M(91, "ActiveRoute", E, {L}),
          M(92, "ReplaceRubberPoint", L, {L, L}), M(93, "DelRubberPoint", L, {L}), M(94, "SetScrollMode", E, {L}),
          M(96, "DrawRouteGuide", L, {L, RC, L, L, L}), M(97, "GetSaPaDataSize", L, {L, LR, LR}),
          M(98, "GetSaPaData", L, {L, TR, LR}),
          M(99, "GetRouteGuideInformationEx", B, {L, L, LR, TR, TR, LR, LR}),
          M(101, "SetSecureRequests", L, {S}),
      },
      "{F3136502-D967-4629-83F8-55476123D721}",
      "_DVistrelEvents",
      {
          {1, "BeginNetAccess", {}}, {2, "EndNetAccess", {}}, {3, "UpdateMap", {L, L, D, D}},
          {4, "ChangeNetMode", {S}}, {5, "LButtonDown", {L, L, L, L}}, {6, "LButtonDblClk", {L, L, L, L}},
          {7, "RButtonDown", {L, L, L, L}}, {8, "RButtonDblClk", {L, L, L, L}}, {9, "LButtonUp", {L, L, L, L}},
          {10, "RButtonUp", {L, L, L, L}}, {11, "KeyDownEx", {L, L}}, {12, "KeyUpEx", {L, L}},
          {13, "CertifyError", {}}, {14, "MouseMove", {L, L, L, L}}, {18, "AnyEvent", {L, L, L}},
          {19, "CursorMove", {L, L, L, L}}, {20, "SelChangedVicsSymbol", {}},
      }};
  return type;
}

// Record holds this lock while it appends to gCalls, since a call may come from a thread other
// than the GUI one.
std::mutex gMutex;
std::vector<std::string> gCalls;
// Keyed by method id; an entry replaces the default "r" plus id that Invoke answers.
std::map<int, std::string> gStringAnswers;
std::map<std::pair<int, std::size_t>, std::int32_t> gLongOutputs;  // (method, argument) -> value
class FakeVistrel;
// The control made last and still alive, or null. The exported functions that fire events and set
// properties act on this one.
FakeVistrel* gLast = nullptr;

// Writes a value as a type tag and its content, such as "L:5" or "T:abc". For a reference only its
// presence is shown, "&L" or "&L0" when null, and for a buffer its size, so a test can check how a
// call was made without knowing addresses.
std::string Describe(const Value& v) {
  std::ostringstream out;
  switch (v.type()) {
    case VT::Long: out << "L:" << v.AsLong(); break;
    case VT::Short: out << "S:" << v.AsShort(); break;
    case VT::Double: out << "D:" << v.AsDouble(); break;
    case VT::Bool: out << "B:" << (v.AsBool() ? 1 : 0); break;
    case VT::String: out << "T:" << v.AsString(); break;
    case VT::LongRef: out << (v.LongRef() != nullptr ? "&L" : "&L0"); break;
    case VT::BoolRef: out << (v.BoolRef() != nullptr ? "&B" : "&B0"); break;
    case VT::StringRef: out << (v.StringRef() != nullptr ? "&T" : "&T0"); break;
    case VT::LongBufferRef: out << "[" << v.LongBuffer().size() << "]"; break;
    case VT::LongListRef: out << (v.LongList() != nullptr ? "&V" : "&V0"); break;
    default: out << "?"; break;
  }
  return out.str();
}

// Lines from outside the GUI thread get a leading "!", as in "!77 M", so a test sees calls made on
// the wrong thread in the list itself.
void Record(std::string line) {
  if (!plat::Application::IsGuiThread()) line = "!" + line;
  std::lock_guard<std::mutex> lock(gMutex);
  gCalls.push_back(std::move(line));
}

// Tries each reference accessor on each argument instead of switching on the type; this relies on
// an accessor giving null, or an empty span, for a value of another type.
void FillOutputs(int id, std::span<Value> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Value& a = args[i];
    if (std::int32_t* p = a.LongRef()) {
      // A value set for this method and argument wins; otherwise the output is 100 plus the
      // argument's position. CalcWindowToLonlat (21) has its outputs at positions 2 and 3 and so
      // gives 102 and 103, which shows up swapped arguments.
      const auto replaced = gLongOutputs.find({id, i});
      *p = replaced != gLongOutputs.end() ? replaced->second : static_cast<std::int32_t>(100 + i);
    }
    if (bool* p = a.BoolRef()) *p = true;
    if (std::string* p = a.StringRef()) *p = "out" + std::to_string(i);
    const std::span<std::int32_t> rect = a.LongBuffer();
    // Writes 1, 2, 3, 4 and stops early when the buffer is shorter; elements past the fourth keep
    // their values.
    for (std::size_t k = 0; k < rect.size() && k < 4; ++k) rect[k] = static_cast<std::int32_t>(k + 1);
    // Appends and does not clear, so what the caller already had in the list stays in front. For
    // GetNearRouteMapList (59) the added values are 2, 7, 9.
    if (std::vector<std::int32_t>* list = a.LongList()) list->insert(list->end(), {static_cast<std::int32_t>(i), 7, 9});
  }
}

class FakeVistrel : public Component {
 public:
  FakeVistrel() : Component(Type()) { gLast = this; }
  ~FakeVistrel() override {
    // With two controls alive, destroying the older one must not drop the pointer to the newer.
    if (gLast == this) gLast = nullptr;
  }

  // The rectangle is recorded before the window is made, so the "W" line is there even when
  // creation fails and 0 is returned. The window belongs to this object and goes with it.
  HWND CreateControlWindow(HWND parent, const RECT& rect) override {
    Record("W " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom));
    window_ = std::make_unique<plat::Window>();
    if (!window_->Create(parent, rect, WS_CHILD | WS_VISIBLE)) return 0;
    return window_->Handle();
  }

  // Records the call, then answers it from stored properties or made-up results. The line is the
  // id, a letter for method, get or put, and the arguments: setting Scale to 5000 gives "3 P
  // D:5000". It is built before FillOutputs runs, so it shows the arguments as the caller passed
  // them.
  DispStatus Invoke(const DispatchMember& m, InvokeKind kind, std::span<Value> args, Value& result) override {
    std::string line = std::to_string(m.id) + (kind == InvokeKind::Method ? " M" : kind == InvokeKind::PropertyGet ? " G" : " P");
    for (const Value& a : args) line += " " + Describe(a);
    Record(std::move(line));
    if (m.kind == MemberKind::Property) {
      Value& stored = properties_[m.id];
      // A put must bring its new value as the first argument. The result is then the stored value,
      // for a put as well as for a get.
      if (kind == InvokeKind::PropertyPut) stored = args[0];
      result = stored;
      return DispStatus::Ok;
    }
    FillOutputs(m.id, args);
    // The result type comes from the member table. A Long method answers 1000 plus its id, so
    // UpdateMap (8) gives 1008 and a test can tell which method an answer came from.
    switch (m.type) {
      // SetScaleFileNum (28) loads its scale table; the others answer their number.
      case VT::Long: result = Value::Long(m.id == 28 ? 0 : 1000 + m.id); break;
      case VT::Bool: result = Value::Bool(true); break;
      case VT::String: {
        const auto answer = gStringAnswers.find(m.id);
        result = Value::String(answer != gStringAnswers.end() ? answer->second : "r" + std::to_string(m.id));
        break;
      }
      // Methods declared with an empty result leave the caller's result as it was.
      default: break;
    }
    return DispStatus::Ok;
  }

  DispStatus Fire(int id, std::vector<Value> args) { return FireEvent(id, std::move(args)); }
  // Changes the stored value without recording a call or firing an event. Ids outside 1 to 7 are
  // ignored, which keeps the index inside the array.
  void SetProperty(int id, Value v) {
    if (id > 0 && id < 8) properties_[id] = std::move(v);
  }

 private:
  std::unique_ptr<plat::Window> window_;
  // Indexed by property id, so slot 0 is only a filler and the order must follow ids 1 to 7 in the
  // member table.
  Value properties_[8] = {Value(), Value::Long(503168140), Value::Long(128428680), Value::Double(10000.0),
                          Value::Long(0x47), Value::Long(52428800), Value::String(""), Value::String("")};
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by its plain text. The
// factory is a static and stays valid after the return, while each control it creates comes from
// new and is handed over to the caller.
extern "C" PN_COMPONENT_EXPORT const ComponentFactory* PnGetComponentFactory() {
  static const ComponentFactory factory{
      kComponentAbiVersion, "{EF7C6FDA-988D-4DC5-B882-4F4B53AAFE07}", "VISTREL.VistrelCtrl.1", "Vistrel Control",
      0xA0191, &Type(), {}, []() -> Component* { return new FakeVistrel(); }};
  return &factory;
}

// Hands out the live list and not a copy: later calls appear in it, and clearing it through the
// pointer starts a new recording.
extern "C" PN_COMPONENT_EXPORT std::vector<std::string>* FakeVistrelCalls() { return &gCalls; }

extern "C" PN_COMPONENT_EXPORT void FakeVistrelSetStringAnswer(int id, const char* text) {
  // A null text is stored as an empty answer, which still replaces the default.
  gStringAnswers[id] = text != nullptr ? text : "";
}

extern "C" PN_COMPONENT_EXPORT void FakeVistrelSetLongOutput(int id, int arg, long value) {
  // Id 0 drops all replacements at once. Otherwise (21, 2, 500) makes the third argument of method
  // 21 come back as 500 instead of 102, and a negative argument position is ignored.
  if (id == 0) {
    gLongOutputs.clear();
  } else if (arg >= 0) {
    gLongOutputs[{id, static_cast<std::size_t>(arg)}] = static_cast<std::int32_t>(value);
  }
}

extern "C" PN_COMPONENT_EXPORT long FakeVistrelFire(int id, std::vector<Value>* args) {
  // Gives -1 when no control is alive; otherwise the status of the firing. Null args fire the
  // event without arguments, and a given vector is copied, so the caller's own stays intact.
  if (gLast == nullptr) return -1;
  return static_cast<long>(gLast->Fire(id, args != nullptr ? *args : std::vector<Value>()));
}

// Sets a property as the control itself would change it (3: Scale).
extern "C" PN_COMPONENT_EXPORT long FakeVistrelSetProperty(int id, Value* value) {
  if (gLast == nullptr || value == nullptr) return -1;
  gLast->SetProperty(id, *value);
  return 0;
}
