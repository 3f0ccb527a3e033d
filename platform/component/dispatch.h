// The description of a component's dispatch interface and event interface,
// and the checking of arguments against it.
//
// A component describes each member once, in a static table: its dispatch
// id, its name, whether it is a method or a property, and its types. Hosts
// call members by id (or look the id up by name, without regard to case);
// the layer checks the number of arguments, converts each to its declared
// type (ChangeType) and converts the result to the declared result type.
// The status codes are the Automation codes, so logs read as usual.
//
// The tables are immutable after construction and may be read from any
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/component/variant.h"

namespace plat::component {

using DispId = std::int32_t;

// The stock property hWnd: the handle of a component's window (read-only).
inline constexpr DispId kDispIdHwnd = -515;

enum class DispStatus : std::uint32_t {
  Ok = 0,
  MemberNotFound = 0x80020003,    // no member with that id, or not of the kind asked for
  TypeMismatch = 0x80020005,      // an argument does not convert to its declared type
  UnknownName = 0x80020006,       // no member with that name
  Exception = 0x80020009,         // the member or a sink failed (threw, or gave a bad result)
  Overflow = 0x8002000A,          // a number does not fit its declared type
  BadParamCount = 0x8002000E,     // wrong number of arguments
  NoGuiThread = 0x8001010E,       // called off the GUI thread and there is no GUI thread to run it
  PropertyReadOnly = 0x800A017F,  // put on a property without a setter
};
const char* DispStatusText(DispStatus status);

enum class MemberKind : std::uint8_t { Method, Property };
enum class InvokeKind : std::uint8_t { Method, PropertyGet, PropertyPut };

struct DispatchMember {
  DispId id = 0;
  std::string_view name;
  MemberKind kind = MemberKind::Method;
  // A method's result (Empty: none), or a property's type.
  VarType type = VarType::Empty;
  std::vector<VarType> params;  // methods only, in call order
  bool readOnly = false;        // properties only
  // The component runs the member on the caller's thread and makes it safe
  // there (a long network exchange, for instance): the host does not hand
  // it to the GUI thread.
  bool anyThread = false;
};

struct EventMember {
  DispId id = 0;
  std::string_view name;
  std::vector<VarType> params;
};

// One coclass: its type library, its dispatch interface and its event
// interface. Identifiers are GUID texts in braces.
struct TypeDescription {
  std::string_view libraryId;
  std::uint16_t versionMajor = 1;
  std::uint16_t versionMinor = 0;
  std::string_view libraryHelp;
  std::string_view dispatchId;
  std::string_view dispatchName;
  std::vector<DispatchMember> members;
  std::string_view eventsId;
  std::string_view eventsName;
  std::vector<EventMember> events;

  const DispatchMember* FindMember(DispId id) const;
  const DispatchMember* FindMember(std::string_view name) const;  // without regard to case
  const EventMember* FindEvent(DispId id) const;
};

// Checks a call against a member and converts its arguments in place: a
// method takes exactly its parameters, a get none, a put one value of the
// property's type. On a failed conversion badArgument is the argument's
// index.
DispStatus PrepareArguments(const DispatchMember& member, InvokeKind kind, std::vector<Value>& args,
                            int& badArgument);
// The same for an event's arguments.
DispStatus PrepareEventArguments(const EventMember& event, std::vector<Value>& args, int& badArgument);

// Converts a member's result to its declared type (a get or a method; a put
// and a method without result give Empty). Exception when it does not convert.
DispStatus PrepareResult(const DispatchMember& member, InvokeKind kind, Value& result);

}  // namespace plat::component
