// SPDX-License-Identifier: MIT
// The byte tables that the matcher and the shortcut are built on must say
// exactly what the matcher does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scanner/byte_rules.h"
#include "scanner/matcher.h"

namespace morvik {
namespace {

// Words are made of bytes in the same order on every processor, whether
// loaded from memory or packed at compile time.
TEST(ByteRules, WordsAreLittleEndian) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(load_little_endian<std::uint16_t>(bytes), 0x0201u);
  EXPECT_EQ(load_little_endian<std::uint32_t>(bytes), 0x04030201u);
  EXPECT_EQ(load_little_endian<std::uint64_t>(bytes), 0x0807060504030201u);
  static_assert(pack_little_endian<std::uint32_t>("\x01\x02\x03", 0) == 0x030201u);
  static_assert(pack_little_endian<std::uint64_t>("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 1) == 0x0908070605040302u);
  EXPECT_EQ(pair_at(bytes), pair_index(0x01, 0x02));
}

#ifdef MORVIK_BYTE_ORDER
// A cross build runs where its toolchain file says, not on the build machine.
TEST(ByteRules, RunsOnTheByteOrderOfTheTarget) {
  const std::uint32_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  EXPECT_STREQ(first == 1 ? "little" : "big", MORVIK_BYTE_ORDER);
  EXPECT_STREQ(std::endian::native == std::endian::big ? "big" : "little", MORVIK_BYTE_ORDER);
}
#endif

// The first token of `text` when it is the whole input, at a line start.
std::size_t first_token_length(const std::string& text) {
  std::array<unsigned char, 64> buffer{};
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[text.size()] = buffer[text.size() + 1] = static_cast<unsigned char>(kEndMarker);
  return match_token(buffer.data(), buffer.data() + text.size(), true, true).length;
}

// For every pair of bytes: the token that begins with the first is longer
// than one byte only when the pair joins, and a pair that joins makes a
// longer token before at least one of a few endings (a symbol run gives its
// "*" up before ")", an identifier takes "_" only before a letter, a UTF-8
// sequence of four bytes needs two more).
TEST(ByteRules, PairsJoinExactlyWhenTheMatcherMakesALongerToken) {
  const std::vector<std::string> endings = {" ", "x", "0", "_", "*", ")", "(", "\n", "\t", "|", "=", "\x80", "\x80\x80"};
  for (std::size_t a = 0; a < 256; ++a) {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      bool longer_somewhere = first_token_length(pair) > 1;
      for (const std::string& c : endings) {
        if (first_token_length(pair + c) > 1) longer_somewhere = true;
        EXPECT_TRUE(first_token_length(pair + c) == 1 || kJoins.contains(a, b))
            << "bytes " << a << " " << b << " " << ::testing::PrintToString(c) << " make a longer token";
      }
      EXPECT_EQ(longer_somewhere, kJoins.contains(a, b)) << "bytes " << a << " " << b;
    }
  }
}

bool listed(std::string_view text) { return std::find(kKeywords.begin(), kKeywords.end(), text) != kKeywords.end(); }

// Whether the identifier `word`, followed by a blank, is a keyword.
bool looked_up(std::string_view word) {
  const std::string text = std::string(word) + std::string(16, ' ');
  return is_keyword(reinterpret_cast<const unsigned char*>(text.data()), word.size());
}

// The lookup finds each keyword, and of the words one step away from one
// (its starts, a letter in the other case) just those that are listed.
TEST(ByteRules, KeywordLookup) {
  for (std::string_view keyword : kKeywords) {
    for (std::size_t length = 1; length <= keyword.size(); ++length) {
      EXPECT_EQ(looked_up(keyword.substr(0, length)), listed(keyword.substr(0, length))) << keyword.substr(0, length);
    }
    for (std::size_t i = 0; i < keyword.size(); ++i) {
      std::string changed(keyword);
      changed[i] = static_cast<char>(changed[i] ^ 0x20);
      EXPECT_EQ(looked_up(changed), listed(changed)) << changed;
    }
  }
}

}  // namespace
}  // namespace morvik
