/*
 * Names, compares and converts the values of a dispatch interface. ChangeType chooses a case by
 * the target type. Targets that are whole numbers go through ToInteger, which works in 64 bits and
 * checks the target's range before anything is narrowed, with doubles rounded on the way. The
 * result is written only after a conversion has succeeded, so the caller's old value survives a
 * failure.
 */
#include "platform/component/variant.h"

#include <cmath>
#include <limits>

namespace plat::component {

namespace {

// Automation rounds a double to an integer half to even.
ConvertStatus RoundToInteger(double d, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  // NaN has to stop here: it compares false with both bounds, so the range test below would let it
  // through to a cast with no defined result.
  if (!std::isfinite(d)) return ConvertStatus::Overflow;
  const double r = std::nearbyint(d);  // the default rounding mode: to nearest, ties to even
  // The range is tested after rounding. For a short, 32767.4 becomes 32767 and fits, while 32767.5
  // goes to the even 32768 and is Overflow.
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return ConvertStatus::Overflow;
  out = static_cast<std::int64_t>(r);
  return ConvertStatus::Ok;
}

// Long, short and bool (true is -1) as one number.
bool AsInteger(const Value& v, std::int64_t& out) {
  switch (v.type()) {
    case VarType::Long: out = v.AsLong(); return true;
    case VarType::Short: out = v.AsShort(); return true;
    case VarType::Bool: out = v.AsBool() ? -1 : 0; return true;
    default: return false;
  }
}

ConvertStatus ToInteger(const Value& in, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (in.type() == VarType::Double) return RoundToInteger(in.AsDouble(), lo, hi, out);
  if (!AsInteger(in, out)) return ConvertStatus::TypeMismatch;
  // An integer input has already been stored in out at this point, so after Overflow it can hold
  // the number that did not fit. Callers must look at the status first.
  return out < lo || out > hi ? ConvertStatus::Overflow : ConvertStatus::Ok;
}

}  // namespace

const char* VarTypeName(VarType type) {
  // Indexed by the enumerator's number, so a new VarType needs its name at the same position.
  static constexpr const char* kNames[] = {"empty",       "long",         "short",          "double",
                                           "bool",        "string",       "handle",         "long*",
                                           "short*",      "double*",      "bool*",          "string*",
                                           "handle*",     "long buffer*", "long list*"};
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kNames) ? kNames[i] : "?";
}

const std::string& Value::AsString() const {
  // Static, because the function returns a reference that must outlive the call even when no
  // string is held.
  static const std::string kEmpty;
  const auto* p = std::get_if<5>(&v_);
  return p != nullptr ? *p : kEmpty;
}

bool Value::operator==(const Value& other) const {
  if (type() != other.type()) return false;
  // A span has no == of its own. Two buffers are equal when they start at the same address and
  // have the same length; the longs in them are not compared.
  if (type() == VarType::LongBufferRef)
    return LongBuffer().data() == other.LongBuffer().data() && LongBuffer().size() == other.LongBuffer().size();
  if (type() == VarType::Double) return AsDouble() == other.AsDouble();
  // Every other alternative compares with ==.
  return std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, std::span<std::int32_t>>) {
          return false;  // handled above
        } else {
          // get_if cannot give null here, since both values were found to hold the same type.
          return a == *std::get_if<T>(&other.v_);
        }
      },
      v_);
}

ConvertStatus ChangeType(const Value& in, VarType to, Value& out) {
  // This is the one way for strings, Empty and by-reference values to succeed; the switch below
  // has no case for them as targets.
  if (in.type() == to) {
    out = in;
    return ConvertStatus::Ok;
  }
  if (IsByRef(in.type()) || IsByRef(to)) return ConvertStatus::TypeMismatch;
  std::int64_t n = 0;
  ConvertStatus st = ConvertStatus::Ok;
  switch (to) {
    case VarType::Long:
      // No range check: a handle id with its top bit set becomes a negative long, and the Handle
      // case below turns it back.
      if (in.type() == VarType::Handle) {
        out = Value::Long(static_cast<std::int32_t>(in.AsHandle()));
        return ConvertStatus::Ok;
      }
      st = ToInteger(in, INT32_MIN, INT32_MAX, n);
      if (st == ConvertStatus::Ok) out = Value::Long(static_cast<std::int32_t>(n));
      return st;
    case VarType::Short:
      st = ToInteger(in, INT16_MIN, INT16_MAX, n);
      if (st == ConvertStatus::Ok) out = Value::Short(static_cast<std::int16_t>(n));
      return st;
    case VarType::Double:
      if (!AsInteger(in, n)) return ConvertStatus::TypeMismatch;
      out = Value::Double(static_cast<double>(n));
      return ConvertStatus::Ok;
    case VarType::Bool:
      // Tested without rounding, so 0.25 is true although it would round to 0 as a long.
      if (in.type() == VarType::Double) {
        out = Value::Bool(in.AsDouble() != 0.0);
        return ConvertStatus::Ok;
      }
      if (!AsInteger(in, n)) return ConvertStatus::TypeMismatch;
      out = Value::Bool(n != 0);
      return ConvertStatus::Ok;
    case VarType::Handle:
      if (in.type() != VarType::Long) return ConvertStatus::TypeMismatch;
      out = Value::Handle(static_cast<HandleId>(in.AsLong()));
      return ConvertStatus::Ok;
    default:
      return ConvertStatus::TypeMismatch;
  }
}

}  // namespace plat::component
