// SPDX-License-Identifier: MIT
// The shortcut for common tokens must give exactly what the token loop gives.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/shortcut.h"
#include "tests/test_support.h"

namespace morvik {
namespace {

using testing::convert;

// The shortcut finds its stops by the map (where the processor has the
// instructions for it) and by the table of pairs alike.
void expect_same(const std::string& text, std::size_t chunk) {
  for (bool numbered : {false, true}) {
    const std::string expected = convert(text, numbered, chunk, true);
    for (StopScan scan : {StopScan::Table, StopScan::Map, StopScan::Chosen}) {
      set_stop_scan(scan);
      EXPECT_EQ(convert(text, numbered, chunk), expected)
          << "input: " << ::testing::PrintToString(text) << " chunk " << chunk << " scan "
          << static_cast<int>(scan);
    }
    set_stop_scan(StopScan::Chosen);
  }
}

// 150 Greek letters: 300 bytes without a break.
const std::string kGreekRun = [] {
  std::string run;
  for (int i = 0; i < 150; ++i) run += "\xce\xb1";
  return run;
}();

// Pieces that meet at every kind of boundary the shortcut decides on:
// keywords and near-keywords, identifiers with underscores, the one-byte
// tokens that join with what follows, blanks, line ends and comments.
const std::vector<std::string> kPieces = {
    " ",  "  ", "\t", "\n", "(",  "*",  ")",  "(*", "*)", "-",  ">",   "=",   "[",  "]",   "|",  ":",
    "_",  ",",  ".",  "+",  "/",  "@",  "!",  ";",  "?",  "'",  "\"",  "$",   "\\", "\r",  "\x80", "a",
    "x1", "i",  "I",  "in", "is", "process", "Process", "ProcessX", "stop", "endproc", "EndProc", "s",
    "seq_no", "of", "ofsort", "specification", "choice", "0", "[]", "->", ":=", "|||",
    "for", "forall", "FormalSorts", "formal", "endtype", "endtypes", "i_",
    // UTF-8: characters of two, three and four bytes, which stay in the
    // shortcut's stretches, a run of them long enough for the breaks of
    // long words, and malformed bytes, which are shown by their value:
    // truncated, a surrogate, an over-long form, a stray continuation.
    "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", std::string(300, 'x') + "\xce\xb1", kGreekRun,
    "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\xbf", std::string(1, '\0'),
};

TEST(Shortcut, AgreesWithTheTokenLoop) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 60);
    for (int i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    // Small reads put the buffer's end at every place in the text.
    expect_same(text, 1 + random() % 13);
  }
}

// A word longer than the limit of a run is split before a character,
// never inside one: the limit falls at every offset of characters of
// two, three and four bytes.
TEST(Shortcut, SplitsLongWordsOfUtf8BetweenCharacters) {
  for (std::string_view character : {"\xce\xb1", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
      std::string text(offset, 'x');
      while (text.size() < 2000) text += character;
      text += "\n";
      for (std::size_t chunk : {std::size_t{8192}, std::size_t{61}}) expect_same(text, chunk);
    }
  }
}

// The map of stops covers 64 bytes at a time and looks at the bytes on
// either side of each: every kind of stop falls at every offset of a
// block, after a letter (inside an identifier) and after a space.
TEST(Shortcut, AgreesAtEveryOffsetOfTheMap) {
  for (std::string_view piece :
       {"in", "i ", "I(", "is_x", "  ", "(*", "*)", ":=", ",,", "\t", "\xc3\xa9", "x_y", "\n"}) {
    for (std::size_t offset = 0; offset < 140; ++offset) {
      const std::string text = std::string(offset, 'a') + std::string(piece) + " " + std::string(offset, ' ') +
                               std::string(piece) + " stop\n";
      expect_same(text, 8192);
    }
  }
}

TEST(Shortcut, AgreesOnTheExample) {
  std::ifstream in(MORVIK_EXAMPLE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_GT(text.str().size(), 1000u);
  for (std::size_t chunk : {std::size_t{8192}, std::size_t{97}, std::size_t{1}}) expect_same(text.str(), chunk);
}

}  // namespace
}  // namespace morvik
