// The component side of component hosting: the base class of a component
// object, the event sink a host implements, and the factory a component
// library exports.
//
// A component library is a shared library with one exported C function,
//   extern "C" PN_COMPONENT_EXPORT const plat::component::ComponentFactory*
//   PnGetComponentFactory();
// returning a static factory: class id, ProgID, type name, the type
// description (dispatch and event interfaces), the property page and the
// create function. Hosts load it with platform/component/host.h;
// registration writes its entries (platform/component/registration.h).
//
// One platform layer per process: a component shares the host's handle
// table, registered messages, windows and GUI thread, so it must not carry a
// copy of the platform libraries of its own. It links `pn_component_sdk`
// (headers only) and its platform calls resolve to the host's when the
// library is loaded; a host executable links `pn_platform_component` with
// ENABLE_EXPORTS (see pn_component_host in this folder's CMakeLists.txt).
//
// Threading: Invoke, SetEventSink and the events run on the GUI thread,
// except the members a component declares anyThread, which Invoke runs on
// whatever thread called them. The host layer marshals the other calls made
// on other threads (platform/component/host.h); FireEvent called on another
// thread marshals to the GUI thread itself and waits.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/component/dispatch.h"
#include "platform/window/win_types.h"

namespace plat::component {

class Component;

// The standard verbs a host asks a component to carry out (DoVerb).
enum class Verb : std::int32_t {
  Properties = -7,  // show the component's property pages
};

// A property page of a component class: a child window a host shows for a
// component of that class (its Properties). Made by the page class's
// create function; the host deletes it on the GUI thread, which destroys
// its window. GUI thread only.
class PropertyPage {
 public:
  virtual ~PropertyPage() = default;
  // The page's caption, the text of its tab (CP932).
  virtual std::string_view Caption() const = 0;
  // Creates the page's window as a child of parent with its top-left corner
  // at origin (the parent's client coordinates); its handle, or 0.
  virtual HWND CreatePageWindow(HWND parent, POINT origin) = 0;

  // The component the page is shown for; null until the property frame
  // sets it, before it makes the page's window.
  Component* Object() const { return object_; }
  void SetObject(Component* object) { object_ = object; }

 private:
  Component* object_ = nullptr;
};

// The identity of a property page class and what makes its pages.
struct PropertyPageInfo {
  std::string_view classId;
  std::string_view progId;
  std::string_view typeName;
  // A new page owned by the caller, or null. Called on the GUI thread.
  PropertyPage* (*create)() = nullptr;
};

// A host's receiver of a component's events. GUI thread. args hold the
// event's declared types; by-reference arguments may be written back.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void OnEvent(const EventMember& event, std::span<Value> args) = 0;
};

class Component {
 public:
  explicit Component(const TypeDescription& type) : type_(type) {}
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const TypeDescription& type() const { return type_; }

  // Runs a member. args are checked and converted to the member's declared
  // types; by-reference ones point at the caller's variables. Returns Ok
  // with result set (converted to the declared type afterwards), or an
  // error status. An exception thrown here becomes DispStatus::Exception.
  virtual DispStatus Invoke(const DispatchMember& member, InvokeKind kind, std::span<Value> args,
                            Value& result) = 0;

  // Connects the host's sink (null disconnects). GUI thread.
  void SetEventSink(EventSink* sink) { sink_ = sink; }

  // A component that shows itself in a window creates it here as a child
  // of parent at rect (the parent's client coordinates) and returns its
  // handle, which its stock property hWnd (kDispIdHwnd) reports from then
  // on. The window belongs to the component and goes with it. 0: no window
  // (the default), or creation failed. GUI thread.
  virtual HWND CreateControlWindow(HWND /*parent*/, const RECT& /*rect*/) { return 0; }

  // Carries out a standard verb the host asks; parent is the host's window,
  // whose top-level window owns what the verb shows. True when it was done;
  // false for a verb the component does not answer (the default: none) or
  // when it could not be done. GUI thread.
  virtual bool DoVerb(Verb /*verb*/, HWND /*parent*/) { return false; }

  // The component's property pages, in the order of their tabs (none by
  // default).
  virtual std::span<const PropertyPageInfo> PropertyPages() const { return {}; }

 protected:
  // The standard answer to the Properties verb: shows the component's
  // property pages, each made for this component, in a modal property frame
  // titled "<objectName> のプロパティ" (one tab per page, OK and キャンセル)
  // owned by parent's top-level window, and returns when the frame is
  // closed. False when the component has no page or the frame or a page
  // could not be made. objectName: CP932. GUI thread.
  bool OnProperties(HWND parent, std::string_view objectName);

  // Fires an event synchronously: checks and converts args against the
  // event's declaration and calls the sink. Ok also when no sink is
  // connected; MemberNotFound for an undeclared event; Exception when the
  // sink threw. By-reference arguments carry the sink's writes back.
  DispStatus FireEvent(DispId id, std::vector<Value> args);

 private:
  const TypeDescription& type_;
  EventSink* sink_ = nullptr;
};

inline constexpr std::uint32_t kComponentAbiVersion = 5;

struct ComponentFactory {
  std::uint32_t abiVersion = kComponentAbiVersion;
  std::string_view classId;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string_view progId;
  std::string_view typeName;
  std::uint32_t miscStatus = 0;
  const TypeDescription* type = nullptr;
  PropertyPageInfo propertyPage;  // classId empty: none
  // A new object owned by the caller, or null. Called on the GUI thread.
  Component* (*create)() = nullptr;
};

// The exported function's name and type.
inline constexpr const char kFactorySymbol[] = "PnGetComponentFactory";
using GetFactoryFunction = const ComponentFactory* (*)();

}  // namespace plat::component

#define PN_COMPONENT_EXPORT __attribute__((visibility("default")))
