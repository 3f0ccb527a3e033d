// CVistrel: creation of the control, the dispatch helpers, the properties
// and the event sink.
#include "app/frame/vistrel.h"

#include "platform/window/window.h"

using plat::component::DispStatus;
using plat::component::EventMember;
using plat::component::InvokeKind;
using plat::component::InvokeResult;
using plat::component::Value;
using plat::component::VarType;

namespace {

// The result as a number of the wanted type, whatever numeric type the
// control declares; fallback when it is none.
template <typename T>
T Number(const InvokeResult& r, VarType type, T fallback, T (Value::*get)() const) {
  // Two failures end in the same fallback: a call that did not succeed, and a result that
  // ChangeType cannot turn into the wanted type. The second leaves LastCallStatus untouched, since
  // Invoke has already stored its status by then.
  Value out;
  if (!r.ok() || plat::component::ChangeType(r.value, type, out) != plat::component::ConvertStatus::Ok) return fallback;
  return (out.*get)();
}

}  // namespace

// Decodes the control's events by id into the handler's calls; events the
// view does not sink are dropped here.
class CVistrel::Sink : public plat::component::EventSink {
 public:
  // Not owned. While it is set, the receiver must outlive it or be taken out again with
  // SetEventHandler(nullptr).
  CVistrelEvents* handler = nullptr;

  void OnEvent(const EventMember& event, std::span<Value> a) override {
    if (handler == nullptr) return;
    namespace ev = vistrel_event;
    // An argument the control did not send reads as 0, so a mouse event with two arguments, 120
    // and 80, arrives as (120, 80, 0, 0) instead of reading past the span.
    auto l = [&](std::size_t i) { return i < a.size() ? a[i].AsLong() : 0; };
    switch (event.id) {
      case ev::kBeginNetAccess: handler->OnBeginNetAccessVistrel(); break;
      case ev::kEndNetAccess: handler->OnEndNetAccessVistrel(); break;
      case ev::kUpdateMap:
        // Here the count must match exactly. With three or five arguments the event is dropped,
        // not padded with zeros as the mouse and key events are.
        if (a.size() == 4) handler->OnUpdateMapVistrel(a[0].AsLong(), a[1].AsLong(), a[2].AsDouble(), a[3].AsDouble());
        break;
      case ev::kChangeNetMode:
        if (a.size() == 1) handler->OnChangeNetModeVistrel(a[0].AsShort());
        break;
      case ev::kLButtonDown: handler->OnLButtonDownVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kLButtonDblClk: handler->OnLButtonDblClkVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kRButtonDown: handler->OnRButtonDownVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kRButtonDblClk: handler->OnRButtonDblClkVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kLButtonUp: handler->OnLButtonUpVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kRButtonUp: handler->OnRButtonUpVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kKeyDownEx: handler->OnKeyDownExVistrel(l(0), l(1)); break;
      case ev::kKeyUpEx: handler->OnKeyUpExVistrel(l(0), l(1)); break;
      case ev::kAnyEvent: handler->OnAnyEventVistrel(l(0), l(1), l(2)); break;
      case ev::kCursorMove: handler->OnCursorMoveVistrel(l(0), l(1), l(2), l(3)); break;
      case ev::kSelChangedVicsSymbol: handler->OnSelChangedVicsSymbolVistrel(); break;
      default: break;
    }
  }
};

// The sink lives as long as this object, not as long as the control, so a handler may be set
// before Create and stays set through Destroy and a new Create.
CVistrel::CVistrel() : sink_(std::make_unique<Sink>()) {}

// Destroy must run before the members go: sink_ is declared after object_ and would be freed
// first, leaving the control advised of a dead sink.
CVistrel::~CVistrel() { Destroy(); }

bool CVistrel::Create(std::string_view windowName, std::uint32_t style, const RECT& rect, HWND parent, int id) {
  (void)windowName;  // windows carry no names on this platform
  // An earlier control goes first, so a failed Create leaves none at all rather than the old one.
  Destroy();
  plat::component::CreateResult created = plat::component::CreateComponent(kClassId);
  if (!created.result.ok()) {
    createMessage_ = created.result.message;
    return false;
  }
  // The new control stays in the local until its window exists. On the failure return below it is
  // released there, and IsCreated stays false.
  const HWND hwnd = created.object->CreateControlWindow(parent, rect);
  if (hwnd == 0) {
    createMessage_ = std::string("the control made no window: ") + kClassId;
    return false;
  }
  // CreateControlWindow takes no style, so WS_VISIBLE is the one bit of it that has an effect:
  // without it the window is hidden afterwards.
  if ((style & WS_VISIBLE) == 0) {
    if (plat::Window* w = plat::Window::FromHandle(hwnd)) w->Show(false);
  }
  object_ = std::move(created.object);
  hwnd_ = hwnd;
  id_ = id;
  createMessage_.clear();
  // Connected last, so that a handler called from here on finds object_ and hwnd_ set and can call
  // the control.
  object_->Advise(sink_.get());
  return true;
}

void CVistrel::Destroy() {
  if (object_ == nullptr) return;
  // The sink is disconnected before the release, so events fired during teardown do not reach the
  // handler.
  object_->Advise(nullptr);
  object_.reset();  // the control destroys its window with itself
  hwnd_ = 0;
}

void CVistrel::SetEventHandler(CVistrelEvents* handler) { sink_->handler = handler; }

void CVistrel::MoveWindow(const RECT& rect) {
  if (plat::Window* w = plat::Window::FromHandle(hwnd_)) w->Move(rect);
}

void CVistrel::ShowWindow(bool show) {
  if (plat::Window* w = plat::Window::FromHandle(hwnd_)) w->Show(show);
}

void CVistrel::SetFocus() {
  if (plat::Window* w = plat::Window::FromHandle(hwnd_)) w->SetFocus();
}

// Every dispatch call passes through here and overwrites lastStatus_. With calls from several
// threads it holds the status of whichever finished last. Having no control counts as Exception.
InvokeResult CVistrel::Invoke(int id, InvokeKind kind, std::vector<Value> args) {
  InvokeResult r;
  if (object_ == nullptr) {
    r.status = DispStatus::Exception;
  } else {
    r = object_->Invoke(id, kind, std::move(args));
  }
  lastStatus_ = r.status;
  return r;
}

CVistrel::L CVistrel::CallLong(int id, std::vector<Value> args) {
  return Number<L>(Invoke(id, InvokeKind::Method, std::move(args)), VarType::Long, -1, &Value::AsLong);
}

// The fallback is 0 instead of -1, so a failed call reads the same as offline.
std::int16_t CVistrel::GetNetMode() {
  return Number<std::int16_t>(Invoke(14, InvokeKind::Method, {}), VarType::Short, 0, &Value::AsShort);
}

void CVistrel::CallVoid(int id, std::vector<Value> args) { Invoke(id, InvokeKind::Method, std::move(args)); }

// An empty string may be the control's answer or a failed call; LastCallStatus tells them apart.
std::string CVistrel::CallString(int id, std::vector<Value> args) {
  const InvokeResult r = Invoke(id, InvokeKind::Method, std::move(args));
  return r.ok() ? r.value.AsString() : std::string();
}

CVistrel::L CVistrel::GetLong(int id) {
  return Number<L>(Invoke(id, InvokeKind::PropertyGet, {}), VarType::Long, -1, &Value::AsLong);
}

std::string CVistrel::GetString(int id) {
  const InvokeResult r = Invoke(id, InvokeKind::PropertyGet, {});
  return r.ok() ? r.value.AsString() : std::string();
}

// The result is dropped, so a refused write shows up in LastCallStatus alone.
void CVistrel::Put(int id, Value v) { Invoke(id, InvokeKind::PropertyPut, {std::move(v)}); }

// Properties: DISPIDs 1 to 7.
CVistrel::L CVistrel::GetLongitude() { return GetLong(1); }
CVistrel::L CVistrel::GetLatitude() { return GetLong(2); }
double CVistrel::GetScale() {
  return Number<double>(Invoke(3, InvokeKind::PropertyGet, {}), VarType::Double, 0.0, &Value::AsDouble);
}

// A failed call and a FALSE answer both give 0, unlike CallLong, whose -1 marks the failure.
CVistrel::L CVistrel::CallBool(int id, std::vector<Value> args) {
  return Number<bool>(Invoke(id, InvokeKind::Method, std::move(args)), VarType::Bool, false, &Value::AsBool) ? 1 : 0;
}
CVistrel::L CVistrel::GetExecMode() { return GetLong(4); }
void CVistrel::SetExecMode(L value) { Put(4, Value::Long(value)); }
CVistrel::L CVistrel::GetCacheSize() { return GetLong(5); }
void CVistrel::SetCacheSize(L bytes) { Put(5, Value::Long(bytes)); }
std::string CVistrel::GetCacheDir() { return GetString(6); }
void CVistrel::SetCacheDir(std::string_view folder) { Put(6, Value::String(std::string(folder))); }
std::string CVistrel::GetVicsRestrict() { return GetString(7); }
