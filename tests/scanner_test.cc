// SPDX-License-Identifier: MIT
// The rule table: which text becomes which kind of token, and how long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/token_rules.h"
#include "tests/test_support.h"

namespace morvik {
namespace {

using testing::tokens_of;
using Tokens = std::vector<std::pair<TokenKind, std::size_t>>;

// One-letter names keep the tables below short: {"+*)", {{W, 1}, {C, 2}}} expects a Word of one
// byte, then a CommentDelimiter of two.
constexpr TokenKind L = TokenKind::LeadingSpaces;
constexpr TokenKind S = TokenKind::SpaceRun;
constexpr TokenKind T = TokenKind::TabRun;
constexpr TokenKind E = TokenKind::LineEnd;
constexpr TokenKind C = TokenKind::CommentDelimiter;
constexpr TokenKind O = TokenKind::Operator;
constexpr TokenKind K = TokenKind::Keyword;
constexpr TokenKind W = TokenKind::Word;

// Both sides of a comparison are turned into text here, so a failed check prints kinds and lengths
// side by side.
std::string describe(const Tokens& tokens) {
  std::string s;
  for (const auto& [kind, length] : tokens) {
    s += std::string(token_kind_name(kind)) + "(" + std::to_string(length) + ") ";
  }
  return s;
}

// The text is only a view: whatever it points to must outlive the call of check. Literals do, and
// so does a named local string.
struct Case {
  std::string_view text;
  Tokens expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(describe(tokens_of(c.text)), describe(c.expected)) << "input: " << ::testing::PrintToString(std::string(c.text));
  }
}

// A run of symbols may not end in "*" when ")" follows, so it gives that star up to "*)". In
// "***)" the run of three shrinks to two; in "=*)" only "=" is left, which is an Operator by
// itself. "(*)" opens a comment first and leaves ")" over.
TEST(Scanner, RejectedStarBeforeCloseParen) {
  check({
      {"+*)", {{W, 1}, {C, 2}}},
      {"=*)", {{O, 1}, {C, 2}}},
      {"***)", {{W, 2}, {C, 2}}},
      {"**)", {{W, 1}, {C, 2}}},
      {"->*)", {{O, 2}, {C, 2}}},
      {",*)", {{O, 1}, {C, 2}}},
      {"*)", {{C, 2}}},
      {"(*)", {{C, 2}, {O, 1}}},
      {"(***)", {{C, 2}, {W, 1}, {C, 2}}},
      {"+*", {{W, 2}}},    // no ")" follows at the end of the input
      {"+* )", {{W, 2}, {W, 1}, {O, 1}}},
  });
}

TEST(Scanner, KeywordsInExactlyTwoSpellings) {
  check({
      {"accept", {{K, 6}}},
      {"Accept", {{K, 6}}},
      {"ACCEPT", {{W, 6}}},
      {"accepted", {{W, 8}}},
      {"EndProc", {{K, 7}}},
      {"Endproc", {{W, 7}}},
      {"endProc", {{W, 7}}},
      {"i", {{K, 1}}},
      {"I", {{K, 1}}},
      {"i1", {{W, 2}}},
      {"stop1", {{W, 5}}},
      {"exit_code", {{W, 9}}},
      {"Specification", {{K, 13}}},
      {"specifications", {{W, 14}}},
      {"ActualizedBy", {{K, 12}}},
  });
  // Each spelling in the table, as the whole input, must come back as a single Keyword.
  for (std::string_view keyword : kKeywords) {
    EXPECT_EQ(describe(tokens_of(keyword)), describe({{K, keyword.size()}})) << keyword;
  }
}

// An underscore joins a word only if a letter or digit comes after the underscores. In "a__ b" a
// blank follows them, so each becomes an Operator of its own.
TEST(Scanner, IdentifiersAndUnderscores) {
  check({
      {"a_b", {{W, 3}}},
      {"a__b", {{W, 4}}},
      {"a_", {{W, 1}, {O, 1}}},
      {"a__ b", {{W, 1}, {O, 1}, {O, 1}, {W, 1}, {W, 1}}},
      {"_a", {{O, 1}, {W, 1}}},
      {"1st", {{W, 3}}},
      {"in_", {{K, 2}, {O, 1}}},
  });
}

// The longest match wins: "-->" is one Word although it ends in "->". Bars do not run on like
// that, so "||||" is "|||" and a lone "|".
TEST(Scanner, OperatorsAndSymbolRuns) {
  check({
      {"||||", {{O, 3}, {W, 1}}},
      {"|", {{W, 1}}},
      {"||", {{O, 2}}},
      {"|[a]|", {{O, 2}, {W, 1}, {O, 2}}},
      {"||[", {{O, 2}, {O, 1}}},
      {"[]", {{O, 2}}},
      {"[>", {{O, 2}}},
      {"[x]", {{O, 1}, {W, 1}, {O, 1}}},
      {":=", {{O, 2}}},
      {":", {{O, 1}}},
      {"->", {{O, 2}}},
      {"-->", {{W, 3}}},
      {">>>", {{W, 3}}},
      {"==", {{W, 2}}},
      {"<>", {{W, 2}}},
      {">=", {{W, 2}}},
      {"-", {{W, 1}}},
      {">", {{W, 1}}},
      {"=>", {{O, 2}}},
      {",,", {{W, 2}}},
      {"!?;)", {{O, 1}, {O, 1}, {O, 1}, {O, 1}}},
      {"\"$'`", {{W, 1}, {W, 1}, {W, 1}, {W, 1}}},
  });
}

// A single blank is LeadingSpaces at the start of a line but a Word elsewhere, even right after a
// tab.
TEST(Scanner, BlanksAndLineStarts) {
  check({
      {"   x", {{L, 3}, {W, 1}}},
      {" x", {{L, 1}, {W, 1}}},
      {"x  y", {{W, 1}, {S, 2}, {W, 1}}},
      {"x y ", {{W, 1}, {W, 1}, {W, 1}, {W, 1}}},
      {"\t x", {{T, 1}, {W, 1}, {W, 1}}},
      {"\t\t  x", {{T, 2}, {S, 2}, {W, 1}}},
      {"x\n y", {{W, 1}, {E, 1}, {L, 1}, {W, 1}}},
      {"\n\n", {{E, 1}, {E, 1}}},
  });
}

TEST(Scanner, EveryByteIsInput) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of the literal; without it the text would end at its first zero
  // byte.
  check({
      {"a\0b"sv, {{W, 1}, {W, 1}, {W, 1}}},
      {"x\r\n", {{W, 1}, {W, 1}, {E, 1}}},
      {"\x80\xff", {{W, 1}, {W, 1}}},
      {"\0"sv, {{W, 1}}},
  });
  EXPECT_TRUE(tokens_of("").empty());
}

TEST(Scanner, TokensDoNotDependOnReadSizes) {
  const std::string text = "process P [a, b] (x_1 : Nat) : noexit :=\n  a ! x_1 ; (* c *) ||| b [> stop\n***)\n";
  const auto whole = tokens_of(text);
  for (std::size_t chunk = 1; chunk < 8; ++chunk) {
    EXPECT_EQ(describe(tokens_of(text, chunk)), describe(whole)) << "chunk " << chunk;
  }
}

// The identifier fills bytes 8190 to 8195, so a read of 8192 bytes ends after "ab".
TEST(Scanner, IdentifierAcrossTheReadBoundary) {
  const std::string text = std::string(8190, ' ') + "abcdef\n";
  check({{text, {{L, 8190}, {W, 6}, {E, 1}}}});
}

}  // namespace
}  // namespace morvik
