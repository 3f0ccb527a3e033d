/*
 * Checks calls, events and results against a component's type description. A caller finds the
 * member or event by id or name, passes its arguments through the matching Prepare function before
 * running it, and passes a member's result through PrepareResult afterwards. Methods, property
 * access and events share one conversion loop, so they report a wrong count or a failed conversion
 * in the same way.
 */
#include "platform/component/dispatch.h"

#include <algorithm>

#include "platform/text/text.h"

namespace plat::component {

namespace {

DispStatus FromConvert(ConvertStatus st) {
  switch (st) {
    case ConvertStatus::Ok: return DispStatus::Ok;
    case ConvertStatus::Overflow: return DispStatus::Overflow;
    case ConvertStatus::TypeMismatch: break;
  }
  return DispStatus::TypeMismatch;
}

// Converts in place and stops at the first failure, so a failed call can leave args partly
// converted. With three arguments whose second does not convert, args[0] already has its declared
// type, args[1] and args[2] are untouched and badArgument is 1. A wrong count leaves it at -1,
// since no single argument is to blame.
DispStatus ConvertAll(std::span<const VarType> types, std::vector<Value>& args, int& badArgument) {
  badArgument = -1;
  if (args.size() != types.size()) return DispStatus::BadParamCount;
  for (std::size_t i = 0; i < args.size(); ++i) {
    Value converted;
    const DispStatus st = FromConvert(ChangeType(args[i], types[i], converted));
    if (st != DispStatus::Ok) {
      badArgument = static_cast<int>(i);
      return st;
    }
    args[i] = std::move(converted);
  }
  return DispStatus::Ok;
}

}  // namespace

const char* DispStatusText(DispStatus status) {
  switch (status) {
    case DispStatus::Ok: return "success";
    case DispStatus::MemberNotFound: return "member not found";
    case DispStatus::TypeMismatch: return "type mismatch";
    case DispStatus::UnknownName: return "unknown name";
    case DispStatus::Exception: return "exception occurred";
    case DispStatus::Overflow: return "out of present range";
    case DispStatus::BadParamCount: return "invalid number of parameters";
    case DispStatus::NoGuiThread: return "no GUI thread to run the call";
    case DispStatus::PropertyReadOnly: return "property is read-only";
  }
  return "unknown status";
}

// The result points into members, so it holds only while that vector is unchanged. If an id occurs
// twice, the first entry wins.
const DispatchMember* TypeDescription::FindMember(DispId id) const {
  auto it = std::find_if(members.begin(), members.end(), [&](const DispatchMember& m) { return m.id == id; });
  return it != members.end() ? &*it : nullptr;
}

const DispatchMember* TypeDescription::FindMember(std::string_view name) const {
  auto it = std::find_if(members.begin(), members.end(),
                         [&](const DispatchMember& m) { return text::EqualsNoCase(m.name, name); });
  return it != members.end() ? &*it : nullptr;
}

const EventMember* TypeDescription::FindEvent(DispId id) const {
  auto it = std::find_if(events.begin(), events.end(), [&](const EventMember& e) { return e.id == id; });
  return it != events.end() ? &*it : nullptr;
}

DispStatus PrepareArguments(const DispatchMember& member, InvokeKind kind, std::vector<Value>& args,
                            int& badArgument) {
  badArgument = -1;
  if (member.kind == MemberKind::Method) {
    if (kind != InvokeKind::Method) return DispStatus::MemberNotFound;
    return ConvertAll(member.params, args, badArgument);
  }
  switch (kind) {
    case InvokeKind::Method: return DispStatus::MemberNotFound;
    // An empty type list makes a get with one or more arguments fail with BadParamCount.
    case InvokeKind::PropertyGet: return ConvertAll({}, args, badArgument);
    case InvokeKind::PropertyPut:
      if (member.readOnly) return DispStatus::PropertyReadOnly;
      // Views the property's single type as a one-element list, so a put needs exactly one value.
      return ConvertAll(std::span<const VarType>(&member.type, 1), args, badArgument);
  }
  return DispStatus::MemberNotFound;
}

DispStatus PrepareEventArguments(const EventMember& event, std::vector<Value>& args, int& badArgument) {
  return ConvertAll(event.params, args, badArgument);
}

DispStatus PrepareResult(const DispatchMember& member, InvokeKind kind, Value& result) {
  if (kind == InvokeKind::PropertyPut || member.type == VarType::Empty) {
    result = Value();
    return DispStatus::Ok;
  }
  Value converted;
  // Overflow and mismatch both become Exception here, because the bad value came from the member
  // and not from the caller's arguments.
  if (ChangeType(result, member.type, converted) != ConvertStatus::Ok) return DispStatus::Exception;
  result = std::move(converted);
  return DispStatus::Ok;
}

}  // namespace plat::component
