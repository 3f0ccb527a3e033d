/*
 * Checks SHA-256 against fixed hex digests, with input given in one call, in pieces and from a
 * file. The digest comparison is then tested on pairs that must and must not match.
 */
#include "platform/fs/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

// Known digests, including inputs that end next to the 55/56/64-byte
// padding boundaries, and one fed in uneven pieces.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::fs::Sha256Hex(c.input), c.hex) << c.input.size();
    plat::fs::Sha256 pieces;
    // Pieces of 37 bytes don't line up with 64-byte blocks: 64 bytes arrive as 37 and 27. Empty
    // input skips the loop, so FinishHex must also work with no Update.
    for (std::size_t at = 0; at < c.input.size(); at += 37) pieces.Update(std::string_view(c.input).substr(at, 37));
    EXPECT_EQ(pieces.FinishHex(), c.hex) << c.input.size();
  }
}

TEST(Sha256Test, FileDigestAndComparison) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.WriteFile("f.bin", "abc"));
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(plat::fs::FileSha256Hex(sandbox.Path("f.bin")), abc);
  EXPECT_EQ(plat::fs::FileSha256Hex(sandbox.Path("missing.bin")), "");
  std::string upper = abc;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(plat::fs::DigestsMatch(abc, upper));
  // FileSha256Hex gives an empty string for a missing file, so two empty digests must not match.
  EXPECT_FALSE(plat::fs::DigestsMatch("", ""));
  EXPECT_FALSE(plat::fs::DigestsMatch(abc, abc.substr(1) + "0"));
  // Equal strings of the right length still fail, because 'g' is not a hex digit.
  EXPECT_FALSE(plat::fs::DigestsMatch(std::string(64, 'g'), std::string(64, 'g')));
}

}  // namespace
