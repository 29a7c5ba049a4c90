#include "platform/base/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Md5Case {
  std::string input;
  const char* hex;
};

TEST(Md5, MatchesKnownDigests) {
  const Md5Case cases[] = {
      // The published RFC 1321 suite.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890"
       "123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Around the padding boundaries: 55 bytes still fit the length in the last block, 56 do
      // not, and 64 / 128 end exactly on a block.
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(63, 'x'), "7dc2ca208106a2f703567bdff99d8981"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
      {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
      {std::string(127, 'x'), "a0b28c1da68705c2ff883fe279b72753"},
      {std::string(128, 'x'), "d69cb61a6ee87200676eb0d4b90edbcb"},
      // Many blocks.
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      // Bytes above 0x7f must be hashed as unsigned values, whatever char's signedness.
      {"M\xC3\xB6we \xC3\xBC"
       "ber dem Meer \xE2\x80\x94 \xE2\x98\x80\xF0\x9F\x8C\x8A",
       "1f6a26065a3ead26516247adeba106a9"},
      {std::string("\x00\xff\x80\x7f", 4), "35913419231430075897c28e5e159b65"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sw::Md5Hex(c.input), c.hex) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Md5, DigestDependsOnTheViewNotTheBufferAroundIt) {
  // A view into the middle of a larger buffer must hash only its own bytes.
  const std::string buffer = "xxabcxx";
  EXPECT_EQ(sw::Md5Hex(std::string_view(buffer).substr(2, 3)), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
