/*
 * Turns a class id into a live component or property page and carries calls to it over to the GUI
 * thread. Creation runs through registry lookup, library load, factory check and the factory's
 * create function, and the first step that fails ends it with its own status. The objects handed
 * out keep raw pointers to what the library made and delete it on the GUI thread. Their calls
 * travel as closures given to RunOnGuiThreadAndWait; those that create, invoke or show something
 * catch exceptions inside the closure and turn them into a status, 0 or false.
 */
#include "platform/component/host.h"

#include <dlfcn.h>

#include <cctype>

#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"

namespace plat::component {

namespace {

// The library path registered for a class: the per-user entry wins over
// the machine's, as the merged class view of the registry does.
std::optional<std::string> RegisteredLibrary(std::string_view classId) {
  const std::string key = "Software\\Classes\\CLSID\\" + std::string(classId) + "\\InprocServer32";
  // The order of this list is the precedence. A hive whose default value is missing or empty
  // counts as having no entry, so an empty per-user value does not hide the machine's path.
  for (reg::Hive hive : {reg::Hive::CurrentUser, reg::Hive::LocalMachine}) {
    std::string path;
    if (auto k = reg::RegKey::Open(hive, key); k && k->QueryString("", path) && !path.empty()) return path;
  }
  return std::nullopt;
}

ComponentResult Fail(ComponentStatus status, std::string message) { return {status, std::move(message)}; }

}  // namespace

const char* ComponentStatusText(ComponentStatus status) {
  switch (status) {
    case ComponentStatus::Ok: return "success";
    case ComponentStatus::BadClassId: return "invalid class id";
    case ComponentStatus::ClassNotRegistered: return "class not registered";
    case ComponentStatus::LibraryNotFound: return "component library not found";
    case ComponentStatus::LoadFailed: return "component library does not load";
    case ComponentStatus::NoFactory: return "component library exports no factory";
    case ComponentStatus::BadFactory: return "component factory is not usable";
    case ComponentStatus::ClassNotAvailable: return "class not available from the library";
    case ComponentStatus::CreateFailed: return "component could not be created";
    case ComponentStatus::NoGuiThread: return "no GUI thread to create the component";
    case ComponentStatus::TypeLibraryRegistration: return "type description registration failed";
    case ComponentStatus::ClassRegistration: return "class registration failed";
  }
  return "unknown status";
}

bool IsClassIdText(std::string_view t) {
  // 38 characters are 32 digits, 4 hyphens and 2 braces. The size is tested first, so front() and
  // back() are not reached for an empty text.
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    // With the brace at 0, the groups of 8, 4, 4, 4 and 12 digits fill 1-8, 10-13, 15-18, 20-23
    // and 25-36, which leaves the hyphens at 9, 14, 19 and 24.
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    // The cast matters because isxdigit is undefined for negative values, which a plain char above
    // 0x7F can give.
    if (hyphen ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

ComponentResult LoadComponentLibrary(std::string_view libraryPath, const ComponentFactory*& factory) {
  // Stays null on every failure; it is set only after the last check has passed.
  factory = nullptr;
  const std::string where = std::string(libraryPath);
  const std::string native = fs::ToNative(libraryPath);
  // Only an absolute path: a bare name would make the loader search its
  // library path for whatever file carries that name.
  if (native.empty() || native.front() != '/')
    return Fail(ComponentStatus::LibraryNotFound, "not an absolute library path: " + where);
  if (!fs::IsFile(libraryPath)) return Fail(ComponentStatus::LibraryNotFound, "no such library: " + where);
  // RTLD_NOW makes unresolved functions fail here as LoadFailed instead of at some later call.
  // RTLD_LOCAL keeps the symbols apart, as every component library exports its factory under the
  // same name.
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return Fail(ComponentStatus::LoadFailed, why != nullptr ? why : where);
  }
  dlerror();
  auto get = reinterpret_cast<GetFactoryFunction>(dlsym(handle, kFactorySymbol));
  if (get == nullptr) {
    dlclose(handle);
    return Fail(ComponentStatus::NoFactory, std::string(kFactorySymbol) + " missing in " + where);
  }
  const ComponentFactory* f = get();
  // The version is tested before the other fields, since a factory of another version may lay them
  // out differently. Past this point type, create and classId can be used without further checks.
  if (f == nullptr || f->abiVersion != kComponentAbiVersion || f->type == nullptr || f->create == nullptr ||
      !IsClassIdText(f->classId)) {
    // Closing is possible here because nothing from the library has been handed out. f may point
    // into it, so it must not be read afterwards.
    dlclose(handle);
    return Fail(ComponentStatus::BadFactory, "unusable factory in " + where);
  }
  // The handle is kept open for the life of the process.
  factory = f;
  return {};
}

namespace {

// The factory of the library registered for classId, loaded; `path` is the
// library's path.
ComponentResult RegisteredFactory(std::string_view classId, const ComponentFactory*& factory, std::string& path) {
  // Checked before the id becomes part of a registry path: a text that passes holds only braces,
  // hyphens and hex digits, so it cannot name a different key.
  if (!IsClassIdText(classId)) return Fail(ComponentStatus::BadClassId, "invalid class id: " + std::string(classId));
  const std::optional<std::string> registered = RegisteredLibrary(classId);
  if (!registered) return Fail(ComponentStatus::ClassNotRegistered, "class not registered: " + std::string(classId));
  path = *registered;
  return LoadComponentLibrary(path, factory);
}

// Runs `make` on the GUI thread; what it made, or null with the failure in
// `result` (no GUI thread, or nothing made: null or thrown).
template <typename T, typename Make>
T* MakeOnGuiThread(Make make, std::string_view classId, ComponentResult& result) {
  T* made = nullptr;
  const bool ran = RunOnGuiThreadAndWait([&] {
    // The catch has to sit inside the closure, so that an exception from the component's code does
    // not pass through RunOnGuiThreadAndWait.
    try {
      made = make();
    } catch (...) {
      made = nullptr;
    }
  });
  // made is null in both failure cases, so whether the closure ran is asked first. On success
  // result is left untouched and keeps the Ok of the load.
  if (!ran)
    result = Fail(ComponentStatus::NoGuiThread, "no GUI thread");
  else if (made == nullptr)
    result = Fail(ComponentStatus::CreateFailed, "create failed: " + std::string(classId));
  return made;
}

}  // namespace

CreateResult CreateComponent(std::string_view classId) {
  CreateResult out;
  const ComponentFactory* factory = nullptr;
  std::string path;
  out.result = RegisteredFactory(classId, factory, path);
  if (!out.result.ok()) return out;
  // The registry may point an id at a library that makes another class. Case is ignored because
  // the same id can be written with a-f or A-F.
  if (!text::EqualsNoCase(factory->classId, classId)) {
    out.result = Fail(ComponentStatus::ClassNotAvailable, path + " makes " + std::string(factory->classId));
    return out;
  }
  // From here the ComponentObject owns the component. On failure object stays null and out.result
  // already holds the reason.
  if (Component* created = MakeOnGuiThread<Component>(factory->create, classId, out.result))
    out.object.reset(new ComponentObject(factory, created));
  return out;
}

// PropertyPageObject's constructor is private and this struct is its friend, which is how
// CreatePropertyPage gets to it; std::make_unique could not call it.
struct PageMaker {
  static std::unique_ptr<PropertyPageObject> Make(PropertyPage* page) {
    return std::unique_ptr<PropertyPageObject>(new PropertyPageObject(page));
  }
};

PageResult CreatePropertyPage(std::string_view classId) {
  PageResult out;
  const ComponentFactory* factory = nullptr;
  std::string path;
  out.result = RegisteredFactory(classId, factory, path);
  if (!out.result.ok()) return out;
  // A page has a class id of its own, registered for the same library, so it is compared with the
  // page's entry and not with factory->classId.
  const PropertyPageInfo& info = factory->propertyPage;
  if (info.create == nullptr || !text::EqualsNoCase(info.classId, classId)) {
    out.result = Fail(ComponentStatus::ClassNotAvailable, path + " makes no page " + std::string(classId));
    return out;
  }
  if (PropertyPage* created = MakeOnGuiThread<PropertyPage>(info.create, classId, out.result))
    out.page = PageMaker::Make(created);
  return out;
}

PropertyPageObject::~PropertyPageObject() {
  PropertyPage* p = page_;
  auto destroy = [p] { delete p; };
  // When the closure could not be handed over it has not run, so it runs here and the page is
  // deleted exactly once.
  if (!RunOnGuiThreadAndWait(destroy)) destroy();
}

std::string PropertyPageObject::Caption() const {
  std::string caption;
  // The text is copied while still on the GUI thread, so the caller's string does not depend on
  // the page's storage. Without a GUI thread the caption is empty.
  if (!RunOnGuiThreadAndWait([&] { caption = std::string(page_->Caption()); })) caption.clear();
  return caption;
}

HWND PropertyPageObject::CreatePageWindow(HWND parent, POINT origin) {
  // Stays 0 when there is no GUI thread, so the result of the hand-over need not be looked at.
  HWND made = 0;
  RunOnGuiThreadAndWait([&] {
    try {
      made = page_->CreatePageWindow(parent, origin);
    } catch (...) {
      made = 0;
    }
  });
  return made;
}

ComponentObject::ComponentObject(const ComponentFactory* factory, Component* component)
    : factory_(factory), component_(component) {}

ComponentObject::~ComponentObject() {
  Component* c = component_;
  auto destroy = [c] {
    // The sink goes first, so that an event fired while the component is being torn down does not
    // reach the host.
    c->SetEventSink(nullptr);
    delete c;
  };
  // Without a GUI thread any more there is nobody else to run it.
  if (!RunOnGuiThreadAndWait(destroy)) destroy();
}

// Reads only the type description, on the calling thread, so it also works without a GUI thread.
std::optional<DispId> ComponentObject::GetIdOfName(std::string_view name) const {
  const DispatchMember* m = type().FindMember(name);
  if (m == nullptr) return std::nullopt;
  return m->id;
}

InvokeResult ComponentObject::Invoke(DispId id, InvokeKind kind, std::vector<Value> args) {
  InvokeResult r;
  const DispatchMember* member = type().FindMember(id);
  if (member == nullptr) {
    r.status = DispStatus::MemberNotFound;
    return r;
  }
  // Runs on the calling thread and on this call's own args, before any hand-over. When it fails
  // the component is not called, and badArgument tells which argument was at fault.
  r.status = PrepareArguments(*member, kind, args, r.badArgument);
  if (!r.ok()) return r;
  // Capturing r and args by reference works because both ways of running the closure finish before
  // this method returns.
  auto call = [&] {
    try {
      r.status = component_->Invoke(*member, kind, args, r.value);
    } catch (...) {
      r.status = DispStatus::Exception;
    }
    // Only a successful call has its result converted, and a failed conversion fails the call. The
    // next line then empties the value, so a failure never carries a partial result.
    if (r.ok()) r.status = PrepareResult(*member, kind, r.value);
    if (!r.ok()) r.value = Value();
  };
  if (member->anyThread) {
    call();
  } else if (!RunOnGuiThreadAndWait(call)) {
    r.status = DispStatus::NoGuiThread;
  }
  return r;
}

InvokeResult ComponentObject::InvokeByName(std::string_view name, InvokeKind kind, std::vector<Value> args) {
  const std::optional<DispId> id = GetIdOfName(name);
  // An unknown name gives UnknownName, while an unknown id given to Invoke gives MemberNotFound;
  // -1 says that no argument was at fault.
  if (!id) return InvokeResult{DispStatus::UnknownName, Value(), -1};
  return Invoke(*id, kind, std::move(args));
}

bool ComponentObject::Advise(EventSink* sink) {
  // False means there was no GUI thread and the component's sink is unchanged.
  return RunOnGuiThreadAndWait([&] { component_->SetEventSink(sink); });
}

HWND ComponentObject::CreateControlWindow(HWND parent, const RECT& rect) {
  HWND hwnd = 0;
  RunOnGuiThreadAndWait([&] {
    try {
      hwnd = component_->CreateControlWindow(parent, rect);
    } catch (...) {
      hwnd = 0;
    }
  });
  return hwnd;
}

bool ComponentObject::DoVerb(Verb verb, HWND parent) {
  // False covers three cases: the component declined, it threw, or there was no GUI thread.
  bool done = false;
  RunOnGuiThreadAndWait([&] {
    try {
      done = component_->DoVerb(verb, parent);
    } catch (...) {
      done = false;
    }
  });
  return done;
}

}  // namespace plat::component
