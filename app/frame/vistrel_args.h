// Argument helpers of the CVistrel members: strings, rectangles and BOOL
// outputs in the forms the dispatch layer passes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/component/variant.h"

namespace vistrel_args {

using plat::component::Value;

inline Value Str(std::string_view s) { return Value::String(std::string(s)); }

// A rectangle of four longs of the caller (null passes an empty buffer).
inline Value Rect(std::int32_t* p) {
  return p != nullptr ? Value::Ref(std::span<std::int32_t>(p, 4)) : Value::Ref(std::span<std::int32_t>());
}

// A BOOL output: the control writes a bool, the caller's variable gets
// TRUE (1) or FALSE (0) when the call is over.
class BoolOut {
 public:
  explicit BoolOut(std::int32_t* target) : target_(target), value_(target != nullptr && *target != 0) {}
  ~BoolOut() {
    if (target_ != nullptr) *target_ = value_ ? 1 : 0;
  }
  BoolOut(const BoolOut&) = delete;
  BoolOut& operator=(const BoolOut&) = delete;
  Value Arg() { return Value::Ref(target_ != nullptr ? &value_ : static_cast<bool*>(nullptr)); }

 private:
  std::int32_t* target_;
  bool value_;
};

}  // namespace vistrel_args
