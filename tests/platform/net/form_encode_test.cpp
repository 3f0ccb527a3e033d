#include "platform/net/form_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text/sjis_literal.h"

namespace {

using namespace plat::literals;
using plat::net::FormEncode;

TEST(FormEncode, EncodesByteByByte) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"", ""},
      {"a b", "a+b"},
      {"x&y=z", "x%26y%3Dz"},
      {"AZaz09_-.*", "AZaz09_-.*"},
      {"~/?%+", "%7E%2F%3F%25%2B"},
      {std::string_view("a\0b", 3), "a%00b"},
      {"\xab\xff\x01", "%AB%FF%01"},
      // CP932 0x92 0x6E and 0x90 0x7D: each byte on its own, so the trail
      // byte 0x6E ("n") is kept as a letter.
      {"地図"_sjv, "%92n%90%7D"},
      {"\r\n\t", "%0D%0A%09"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormEncode(c.in), c.out) << "input: " << std::string(c.in);
}

}  // namespace
