// The host side of component hosting: creating a component by class id and
// calling it through its dispatch interface.
//
// CreateComponent looks the class id up in the registry (the default value
// of "Software\Classes\CLSID\{id}\InprocServer32" in HKEY_CURRENT_USER,
// then in HKEY_LOCAL_MACHINE), loads the library named there (dlopen,
// RTLD_NOW | RTLD_LOCAL), asks its factory for the class and creates the
// object. A library once
// loaded stays loaded until the process ends, so no code of a component can
// vanish under a live object, sink or event.
//
// Threading: a ComponentObject may be used from any thread. Creation,
// every call, Advise and destruction run on the GUI thread; from another
// thread they are handed to the GUI thread and the caller waits
// (plat::RunOnGuiThreadAndWait), so the GUI thread must not be waiting for
// that thread meanwhile. Without a GUI thread they fail with NoGuiThread.
// A member the component declares anyThread runs on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/component.h"

namespace plat::component {

enum class ComponentStatus : std::uint32_t {
  Ok = 0,
  BadClassId = 0x800401F3,          // not a class id text in braces
  ClassNotRegistered = 0x80040154,  // no registry entry, or no library path in it
  LibraryNotFound = 0x8007007E,     // the registered path names no file
  LoadFailed = 0x800700C1,          // the file does not load as a library
  NoFactory = 0x8007007F,           // the library exports no factory
  BadFactory = 0x80004002,          // the factory is null, incomplete or of another layout version
  ClassNotAvailable = 0x80040111,   // the library's factory makes another class
  CreateFailed = 0x80004005,        // the factory's create gave nothing or threw
  NoGuiThread = 0x8001010E,
  TypeLibraryRegistration = 0x80040200,  // registration of the type description failed
  ClassRegistration = 0x80040201,        // registration of a class failed
};
const char* ComponentStatusText(ComponentStatus status);

// Status and a message for logs (names the path or the loader's error).
struct ComponentResult {
  ComponentStatus status = ComponentStatus::Ok;
  std::string message;
  bool ok() const { return status == ComponentStatus::Ok; }
};

// The outcome of a call: the status, the result converted to the member's
// declared type (Empty for none), and the index of an argument that failed
// to convert (-1 for none).
struct InvokeResult {
  DispStatus status = DispStatus::Ok;
  Value value;
  int badArgument = -1;
  bool ok() const { return status == DispStatus::Ok; }
};

struct CreateResult;
// Creates the component registered under classId.
CreateResult CreateComponent(std::string_view classId);

class ComponentObject {
 public:
  ~ComponentObject();  // disconnects the sink and deletes the object
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

  const ComponentFactory& factory() const { return *factory_; }
  const TypeDescription& type() const { return component_->type(); }

  // The dispatch id of a member name (case-insensitive); empty when unknown.
  std::optional<DispId> GetIdOfName(std::string_view name) const;

  InvokeResult Invoke(DispId id, InvokeKind kind, std::vector<Value> args);
  InvokeResult InvokeByName(std::string_view name, InvokeKind kind, std::vector<Value> args);
  InvokeResult Call(DispId id, std::vector<Value> args = {}) { return Invoke(id, InvokeKind::Method, std::move(args)); }
  InvokeResult Get(DispId id) { return Invoke(id, InvokeKind::PropertyGet, {}); }
  InvokeResult Put(DispId id, Value v) { return Invoke(id, InvokeKind::PropertyPut, {std::move(v)}); }

  // Connects the host's event sink (null disconnects). The sink must stay
  // alive until it is disconnected or the object is destroyed.
  bool Advise(EventSink* sink);

  // Lets the component create its window as a child of parent at rect
  // (Component::CreateControlWindow); its handle, or 0.
  HWND CreateControlWindow(HWND parent, const RECT& rect);

  // Asks the component to carry out a standard verb (Component::DoVerb);
  // parent is the host's window, which owns what the verb shows (for
  // Properties: the modal property frame, so the call returns when the
  // person has closed it). True when the component did it.
  bool DoVerb(Verb verb, HWND parent);

  // The component itself, for a host in the same program that needs more
  // than the dispatch interface (tests). GUI thread only.
  Component& component() { return *component_; }

 private:
  friend CreateResult CreateComponent(std::string_view classId);
  ComponentObject(const ComponentFactory* factory, Component* component);
  const ComponentFactory* factory_;
  Component* component_;
};

struct CreateResult {
  ComponentResult result;
  std::unique_ptr<ComponentObject> object;  // null unless result.ok()
};

// A property page made by its class id. Its window is made and the page
// deleted on the GUI thread, as a component's are.
class PropertyPageObject {
 public:
  ~PropertyPageObject();  // deletes the page and its window
  PropertyPageObject(const PropertyPageObject&) = delete;
  PropertyPageObject& operator=(const PropertyPageObject&) = delete;

  std::string Caption() const;
  // The page's window as a child of parent at origin; its handle, or 0.
  HWND CreatePageWindow(HWND parent, POINT origin);

 private:
  friend struct PageMaker;
  explicit PropertyPageObject(PropertyPage* page) : page_(page) {}
  PropertyPage* page_;
};

struct PageResult {
  ComponentResult result;
  std::unique_ptr<PropertyPageObject> page;  // null unless result.ok()
};

// Creates a page of the property page class registered under classId: the
// library registered for it is loaded and its factory's page class makes
// the page (ClassNotAvailable when the factory names another page class or
// makes no pages).
PageResult CreatePropertyPage(std::string_view classId);

// Loads a component library by its path and returns its factory (which
// lives as long as the process). Used by creation and registration.
ComponentResult LoadComponentLibrary(std::string_view libraryPath, const ComponentFactory*& factory);

// True for "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits.
bool IsClassIdText(std::string_view text);

}  // namespace plat::component
