// Conversions between the value kinds of dispatch calls.
#include "platform/component/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plat::component {
namespace {

TEST(ChangeType, NumbersConvertAsAutomationDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One row is one conversion. Rows that fail leave the last field Empty, and it is not compared
  // for them.
  struct Case {
    Value in;
    VarType to;
    ConvertStatus status;
    Value out;  // when Ok
  };
  // Overflow means that the two kinds convert but this number does not fit; TypeMismatch means
  // that there is no conversion between the kinds, whatever the value. NaN and infinity count as
  // Overflow.
  const ConvertStatus ok = ConvertStatus::Ok, over = ConvertStatus::Overflow, mismatch = ConvertStatus::TypeMismatch;
  // Doubles are rounded first and checked against the range afterwards: 2147483647.4 becomes
  // 2147483647 and fits a long, while 32767.5 becomes 32768 and no longer fits a short.
  const Case cases[] = {
      {Value::Long(5), VarType::Short, ok, Value::Short(5)},
      {Value::Long(-32768), VarType::Short, ok, Value::Short(-32768)},
      {Value::Long(32768), VarType::Short, over, {}},
      {Value::Long(-7), VarType::Double, ok, Value::Double(-7.0)},
      {Value::Long(0), VarType::Bool, ok, Value::Bool(false)},
      {Value::Long(-5), VarType::Bool, ok, Value::Bool(true)},
      {Value::Short(-3), VarType::Long, ok, Value::Long(-3)},
      {Value::Short(300), VarType::Double, ok, Value::Double(300.0)},
      // Doubles round half to even.
      {Value::Double(2.5), VarType::Long, ok, Value::Long(2)},
      {Value::Double(3.5), VarType::Long, ok, Value::Long(4)},
      {Value::Double(-2.5), VarType::Long, ok, Value::Long(-2)},
      {Value::Double(2.4999), VarType::Long, ok, Value::Long(2)},
      {Value::Double(-1.6), VarType::Short, ok, Value::Short(-2)},
      {Value::Double(2147483647.4), VarType::Long, ok, Value::Long(2147483647)},
      {Value::Double(2147483648.0), VarType::Long, over, {}},
      {Value::Double(-2147483649.0), VarType::Long, over, {}},
      {Value::Double(32767.5), VarType::Short, over, {}},  // rounds to 32768
      {Value::Double(nan), VarType::Long, over, {}},
      {Value::Double(inf), VarType::Short, over, {}},
      {Value::Double(0.0), VarType::Bool, ok, Value::Bool(false)},
      {Value::Double(0.1), VarType::Bool, ok, Value::Bool(true)},
      // True is -1.
      {Value::Bool(true), VarType::Long, ok, Value::Long(-1)},
      {Value::Bool(true), VarType::Short, ok, Value::Short(-1)},
      {Value::Bool(true), VarType::Double, ok, Value::Double(-1.0)},
      {Value::Bool(false), VarType::Long, ok, Value::Long(0)},
      // Handles and longs bit for bit; nothing else becomes a handle.
      {Value::Handle(0xFFFFFFFFu), VarType::Long, ok, Value::Long(-1)},
      {Value::Long(-1), VarType::Handle, ok, Value::Handle(0xFFFFFFFFu)},
      {Value::Handle(3), VarType::Double, mismatch, {}},
      {Value::Short(3), VarType::Handle, mismatch, {}},
      // Strings and Empty convert to nothing else.
      {Value::String("12"), VarType::Long, mismatch, {}},
      {Value::Long(12), VarType::String, mismatch, {}},
      {Value(), VarType::Long, mismatch, {}},
      {Value::Long(1), VarType::Empty, mismatch, {}},
      {Value::String("x"), VarType::String, ok, Value::String("x")},
  };
  for (const Case& c : cases) {
    // No row expects 999, so this start value exposes both a success that forgot to write and a
    // failure that wrote something.
    Value out = Value::Long(999);
    // The loop has no row number to show, so the two type names in the message tell which
    // conversion went wrong.
    EXPECT_EQ(ChangeType(c.in, c.to, out), c.status) << VarTypeName(c.in.type()) << " -> " << VarTypeName(c.to);
    if (c.status == ok)
      EXPECT_EQ(out, c.out) << VarTypeName(c.in.type()) << " -> " << VarTypeName(c.to);
    else
      EXPECT_EQ(out, Value::Long(999)) << "out untouched on failure";
  }
}

// A reference passes only to a parameter of exactly its own type, since the callee writes through
// it and a converted copy would lose what it wrote.
TEST(ChangeType, ByReferenceValuesMatchOnlyTheirOwnType) {
  std::int32_t l = 1;
  std::int16_t s = 2;
  std::int32_t buffer[4] = {};
  std::vector<std::int32_t> list;
  Value out;
  EXPECT_EQ(ChangeType(Value::Ref(&l), VarType::LongRef, out), ConvertStatus::Ok);
  // The same address comes out, so a write by the callee lands in the caller's variable.
  EXPECT_EQ(out.LongRef(), &l);
  // There is no implicit reading through a reference, and in the next check no making of one from
  // a plain value.
  EXPECT_EQ(ChangeType(Value::Ref(&l), VarType::Long, out), ConvertStatus::TypeMismatch);
  EXPECT_EQ(ChangeType(Value::Long(1), VarType::LongRef, out), ConvertStatus::TypeMismatch);
  // Taking a short's address for a long's would let a four-byte write run over a two-byte
  // variable.
  EXPECT_EQ(ChangeType(Value::Ref(&s), VarType::LongRef, out), ConvertStatus::TypeMismatch);
  // A reference to a single long is not a buffer of length one.
  EXPECT_EQ(ChangeType(Value::Ref(&l), VarType::LongBufferRef, out), ConvertStatus::TypeMismatch);
  EXPECT_EQ(ChangeType(Value::Ref(std::span<std::int32_t>(buffer)), VarType::LongBufferRef, out), ConvertStatus::Ok);
  EXPECT_EQ(out.LongBuffer().data(), buffer);
  // The length travels with the buffer, so a callee can check it before writing.
  EXPECT_EQ(out.LongBuffer().size(), 4u);
  EXPECT_EQ(ChangeType(Value::Ref(&list), VarType::LongListRef, out), ConvertStatus::Ok);
  EXPECT_EQ(out.LongList(), &list);
}

TEST(Value, AccessorsOfAnotherKindGiveNeutralValues) {
  const Value s = Value::String("abc");
  // Asking for the wrong kind gives zero, null or empty and does not throw. The text is not parsed
  // either, and a null reference is what a callee can test for before it writes.
  EXPECT_EQ(s.AsLong(), 0);
  EXPECT_EQ(s.AsDouble(), 0.0);
  EXPECT_EQ(s.LongRef(), nullptr);
  EXPECT_TRUE(s.LongBuffer().empty());
  EXPECT_EQ(Value::Long(4).AsString(), "");
  EXPECT_TRUE(Value().IsEmpty());
  EXPECT_NE(Value::Long(1), Value::Short(1));  // same number, different kind
}

}  // namespace
}  // namespace plat::component
