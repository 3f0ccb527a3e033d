// Values that cross a component's dispatch interface.
//
// A Value holds one argument, result, property value or event argument:
// nothing, a 32-bit long, a 16-bit short, a double, a bool, a string (CP932
// bytes, the ANSI strings of the interface) or a handle id of the process
// handle table (windows, device contexts, memory blocks travel as such ids).
// A by-reference value points at a caller's variable that the callee may
// read and write during the call; a null pointer is allowed and the callee
// checks it. Two by-reference forms carry more than one long: a buffer of a
// fixed count (a rectangle of four longs) and a list the callee may append
// to (an array object of the caller).
//
// A Value is a small copyable object with no thread affinity; by-reference
// values are valid only while the variables they point at live.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/handles/handles.h"

namespace plat::component {

// The order matches the alternatives of Value's storage.
enum class VarType : std::uint8_t {
  Empty, Long, Short, Double, Bool, String, Handle,
  LongRef, ShortRef, DoubleRef, BoolRef, StringRef, HandleRef, LongBufferRef, LongListRef
};

const char* VarTypeName(VarType type);
constexpr bool IsByRef(VarType t) { return t >= VarType::LongRef; }

class Value {
 public:
  Value() = default;  // Empty
  static Value Long(std::int32_t v) { return Value(Storage(std::in_place_index<1>, v)); }
  static Value Short(std::int16_t v) { return Value(Storage(std::in_place_index<2>, v)); }
  static Value Double(double v) { return Value(Storage(std::in_place_index<3>, v)); }
  static Value Bool(bool v) { return Value(Storage(std::in_place_index<4>, v)); }
  static Value String(std::string v) { return Value(Storage(std::in_place_index<5>, std::move(v))); }
  static Value Handle(HandleId v) { return Value(Storage(std::in_place_index<6>, v)); }
  static Value Ref(std::int32_t* p) { return Value(Storage(std::in_place_index<7>, p)); }
  static Value Ref(std::int16_t* p) { return Value(Storage(std::in_place_index<8>, p)); }
  static Value Ref(double* p) { return Value(Storage(std::in_place_index<9>, p)); }
  static Value Ref(bool* p) { return Value(Storage(std::in_place_index<10>, p)); }
  static Value Ref(std::string* p) { return Value(Storage(std::in_place_index<11>, p)); }
  static Value HandleRef(HandleId* p) { return Value(Storage(std::in_place_index<12>, p)); }
  static Value Ref(std::span<std::int32_t> buffer) { return Value(Storage(std::in_place_index<13>, buffer)); }
  static Value Ref(std::vector<std::int32_t>* list) { return Value(Storage(std::in_place_index<14>, list)); }

  VarType type() const { return static_cast<VarType>(v_.index()); }
  bool IsEmpty() const { return type() == VarType::Empty; }

  // The held value when the type matches; otherwise 0, false, "" or null.
  std::int32_t AsLong() const { return Get<1>(0); }
  std::int16_t AsShort() const { return Get<2>(0); }
  double AsDouble() const { return Get<3>(0.0); }
  bool AsBool() const { return Get<4>(false); }
  const std::string& AsString() const;
  HandleId AsHandle() const { return Get<6>(0u); }
  std::int32_t* LongRef() const { return Get<7>(nullptr); }
  std::int16_t* ShortRef() const { return Get<8>(nullptr); }
  double* DoubleRef() const { return Get<9>(nullptr); }
  bool* BoolRef() const { return Get<10>(nullptr); }
  std::string* StringRef() const { return Get<11>(nullptr); }
  HandleId* HandleRef() const { return Get<12>(nullptr); }
  std::span<std::int32_t> LongBuffer() const { return Get<13>(std::span<std::int32_t>()); }
  std::vector<std::int32_t>* LongList() const { return Get<14>(nullptr); }

  // Same type and same content (by-reference values: same pointer).
  bool operator==(const Value& other) const;

 private:
  using Storage = std::variant<std::monostate, std::int32_t, std::int16_t, double, bool, std::string, HandleId,
                               std::int32_t*, std::int16_t*, double*, bool*, std::string*, HandleId*,
                               std::span<std::int32_t>, std::vector<std::int32_t>*>;
  explicit Value(Storage v) : v_(std::move(v)) {}
  template <std::size_t I, typename D>
  auto Get(D fallback) const -> std::variant_alternative_t<I, Storage> {
    if (const auto* p = std::get_if<I>(&v_)) return *p;
    return fallback;
  }
  Storage v_;
};

// Outcome of a conversion; the numbers are the Automation codes.
enum class ConvertStatus : std::uint32_t { Ok = 0, TypeMismatch = 0x80020005, Overflow = 0x8002000A };

// Converts a value to another type as Automation does for the types above:
// long, short, double and bool convert among themselves (true is -1, a
// double is rounded half to even, out-of-range numbers are Overflow), a
// handle and a long convert bit for bit. Strings, Empty and by-reference
// values convert only to their own type (a by-reference value keeps its
// pointer); everything else is TypeMismatch. out is set only on Ok.
ConvertStatus ChangeType(const Value& in, VarType to, Value& out);

}  // namespace plat::component
