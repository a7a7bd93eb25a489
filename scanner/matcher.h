// SPDX-License-Identifier: MIT
// The matcher: which token lies at a place in the buffered input. Inline,
// so that the loops that call it can keep their state in registers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner/byte_rules.h"
#include "scanner/input_buffer.h"
#include "scanner/spellings.h"
#include "scanner/token_rules.h"

namespace morvik {
namespace matching {

// ---------------------------------------------------------------------------
// Byte classes.

// What the first byte of a token can begin.
enum StartClass : std::uint8_t {
  kOtherByte,      // a one-byte Word
  kLetterOrDigit,  // an identifier
  kSymbolStart,    // a symbol run, or one of the operators made of symbol characters
  kSpaceStart,
  kTabStart,
  kLineFeed,
  kSpellingStart,  // an operator or comment delimiter that begins with another byte
  kLoneOperator,   // an operator of one byte that begins no longer spelling
  kUtf8Lead,       // a UTF-8 sequence, or a one-byte Word when none is there
};

// Which runs a byte may continue.
enum RunBits : std::uint8_t {
  kIdentifierBit = 1,  // letters and digits
  kUnderscoreBit = 2,  // inside identifiers only
  kSymbolBit = 4,
  kSpaceBit = 8,
  kTabBit = 16,
};

// The operators that a symbol run can spell: those made of symbol
// characters only. Every other operator begins with a byte that is not a
// symbol character, so a run never has to look inside one.
constexpr bool is_symbol_spelling(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return kIsSymbolChar[byte_of(c)]; });
}
static_assert(std::all_of(kOperators.begin(), kOperators.end(),
                          [](std::string_view op) { return is_symbol_spelling(op) || !kIsSymbolChar[byte_of(op[0])]; }));
static_assert(!kIsSymbolChar[byte_of(kCommentOpen[0])] && kIsSymbolChar[byte_of(kCommentClose[0])] &&
              !kIsSymbolChar[byte_of(kCommentClose[1])]);

constexpr std::size_t kSymbolOperatorCount =
    static_cast<std::size_t>(std::count_if(kOperators.begin(), kOperators.end(), is_symbol_spelling));
constexpr ShortSpellingTable kSymbolOperators = [] {
  std::array<std::string_view, kSymbolOperatorCount> t{};
  std::copy_if(kOperators.begin(), kOperators.end(), t.begin(), is_symbol_spelling);
  return ShortSpellingTable(t);
}();
static_assert(kSymbolOperators.find("->") >= 0 && kSymbolOperators.find("--") < 0);

// The other operators and "(*": what the first byte is alone, and what the
// first two bytes begin, looked up by the second byte in a row of the first
// byte's own (row 0 for bytes that begin no longer spelling).
struct TwoBytes {
  bool two;              // the two bytes are a spelling
  bool three;            // with `third` after them they are one of three bytes
  TokenKind two_kind;
  TokenKind three_kind;
  int third;
};
inline constexpr std::size_t kSpellingRows = 8;
struct Spellings {
  std::array<TokenKind, 256> alone{};        // the kind of the first byte as a token of its own
  std::array<std::uint8_t, 256> row{};       // the row of a first byte
  std::array<std::array<TwoBytes, 256>, kSpellingRows> rows{};
  std::size_t row_count = 1;
};

constexpr Spellings kSpellings = [] {
  Spellings t;
  t.alone.fill(TokenKind::Word);
  const auto add = [&](std::string_view text, TokenKind kind) {
    const std::size_t first = byte_of(text[0]);
    if (text.size() == 1) {
      t.alone[first] = kind;
      return;
    }
    if (text.size() > 3) throw "spellings that do not begin with a symbol character have at most three bytes";
    if (t.row[first] == 0) {
      if (t.row_count == kSpellingRows) throw "too many first bytes of longer spellings";
      t.row[first] = static_cast<std::uint8_t>(t.row_count++);
    }
    TwoBytes& e = t.rows[t.row[first]][byte_of(text[1])];
    if (text.size() == 2) {
      e.two = true;
      e.two_kind = kind;
    } else {
      if (e.three) throw "two spellings of three bytes with the same first two";
      e.three = true;
      e.third = static_cast<int>(byte_of(text[2]));
      e.three_kind = kind;
    }
  };
  for (std::string_view op : kOperators) {
    if (!is_symbol_spelling(op)) add(op, TokenKind::Operator);
  }
  add(kCommentOpen, TokenKind::CommentDelimiter);
  return t;
}();
static_assert(kSpellings.rows[kSpellings.row['|']]['|'].three && kSpellings.rows[kSpellings.row['|']]['|'].third == '|' &&
              kSpellings.rows[kSpellings.row['(']]['*'].two_kind == TokenKind::CommentDelimiter);

constexpr std::array<std::uint8_t, 256> kStartClass = [] {
  std::array<std::uint8_t, 256> t{};  // kOtherByte
  for (std::size_t c = 0; c < 256; ++c) {
    if (is_letter_or_digit(c)) t[c] = kLetterOrDigit;
    if (kIsSymbolChar[c]) t[c] = kSymbolStart;
    if (kSpellings.row[c] != 0) t[c] = kSpellingStart;
    if (kSpellings.row[c] == 0 && kSpellings.alone[c] == TokenKind::Operator) t[c] = kLoneOperator;
    if (kUtf8Leads[c].length != 0) t[c] = kUtf8Lead;
  }
  t[' '] = kSpaceStart;
  t['\t'] = kTabStart;
  t['\n'] = kLineFeed;
  return t;
}();

constexpr std::array<std::uint8_t, 256> kRunBits = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) {
    if (is_letter_or_digit(c)) t[c] = kIdentifierBit;
    if (kIsSymbolChar[c]) t[c] = kSymbolBit;
    if (kContinuesIdentifier[c] && !is_letter_or_digit(c)) t[c] = kUnderscoreBit;
  }
  t[' '] = kSpaceBit;
  t['\t'] = kTabBit;
  return t;
}();

// The end marker must stop every run, or a run loop would pass the data end.
static_assert(kRunBits[static_cast<unsigned char>(kEndMarker)] == 0);
static_assert(kSymbolChars.size() == 18);

/// The end of the run of copies of `byte` from offset q of `s`, found eight
/// bytes at a time; a different byte must follow the run, as the end marker
/// does for every byte but a line feed. Up to 7 bytes past it are read.
inline std::size_t skip_copies(const unsigned char* s, std::size_t q, unsigned char byte) {
  const std::uint64_t copies = std::uint64_t{byte} * 0x0101010101010101u;
  for (;; q += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, s + q, sizeof eight);
    if (const std::uint64_t other = eight ^ copies; other != 0) {
      const int bits = std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other);
      return q + static_cast<std::size_t>(bits / 8);
    }
  }
}

// ---------------------------------------------------------------------------
// The matcher.

constexpr Match kNeedMore{TokenKind::Word, 0};
constexpr int kNoByte = -1;    // the input ends here
constexpr int kUnknown = -2;   // the input goes on, but not yet buffered

}  // namespace matching

/// Which token lies at `s`, of which the bytes up to `end` are buffered;
/// `*end` is an end marker, which continues no run, and 16 bytes after `s`
/// may be read. `final` says that the input ends at `end`.
//
// The candidates are ordered longest first and, at one length, by rule; the
// first one wins, except that a Word ending in "*" loses when ")" follows,
// and then the next candidate is tried. So a symbol run can never swallow
// the "*" of a closing "*)":
//   +*)   the Word "+", then "*)"
//   =*)   the Operator "=", then "*)"
//   ***)  the Word "**", then "*)"
// A run of symbols that is shortened this way cannot be shortened again: its
// new last byte is followed by the "*" that was dropped.
//
// Only as many bytes are looked at as some rule could still use: a run up to
// the first byte that does not continue it, "(*" or "|||" not at all beyond.
// So the need for more input, and with it the buffer's limit, comes exactly
// where the rules need another byte.
[[gnu::always_inline]] inline Match match_token(const unsigned char* s, const unsigned char* end, bool final, bool at_line_start) {
  using namespace matching;
  // The byte at offset i, when the rules need to look at it.
  // (The two helpers are always inlined: as calls, which whole-program
  // optimisation makes of them once the program grows, they cost a third
  // more on text of many comment delimiters.)
  const auto at = [&](std::size_t i) __attribute__((always_inline)) {
    return s + i < end ? int{s[i]} : final ? kNoByte : kUnknown;
  };
  // The end of the run of bytes with `bits` from offset 1, or 0 when the
  // run reaches the end of the buffered text and the input goes on.
  const auto run = [&](std::uint8_t bits) __attribute__((always_inline)) -> std::size_t {
    // Copies of the first byte continue the run: lines of "-" or "=".
    std::size_t q = 1;
    if (s[1] == s[0]) q = skip_copies(s, 2, s[0]);
    while (kRunBits[s[q]] & bits) ++q;
    return s + q < end || final ? q : 0;
  };

  switch (kStartClass[s[0]]) {
    case kLineFeed:
      return {TokenKind::LineEnd, 1};
    case kSpaceStart: {
      const std::size_t n = run(kSpaceBit);
      if (n == 0) return kNeedMore;
      return {at_line_start ? TokenKind::LeadingSpaces : n > 1 ? TokenKind::SpaceRun : TokenKind::Word, n};
    }
    case kTabStart: {
      const std::size_t n = run(kTabBit);
      return n == 0 ? kNeedMore : Match{TokenKind::TabRun, n};
    }
    case kLetterOrDigit: {
      std::size_t n = run(kIdentifierBit | kUnderscoreBit);
      if (n == 0) return kNeedMore;
      while (!kIsLetterOrDigit[s[n - 1]]) --n;  // an identifier ends in a letter or digit
      return {is_keyword(s, n) ? TokenKind::Keyword : TokenKind::Word, n};
    }
    case kSymbolStart: {
      std::size_t n = run(kSymbolBit);
      if (n == 0) return kNeedMore;
      // A lone "*" before ")" is the closing delimiter, longer than the Word.
      if (n == 1 && s[0] == kCommentClose[0] && at(1) == kCommentClose[1]) return {TokenKind::CommentDelimiter, 2};
      if (gives_up_its_star(s[n - 1], at(n))) --n;
      const bool op = kSymbolOperators.find_padded(s, n) >= 0;
      return {op ? TokenKind::Operator : TokenKind::Word, n};
    }
    case kSpellingStart: {
      // The longest spelling that is there wins; a byte that the rules
      // need to compare and that is not buffered yet asks for more input.
      const int second = at(1);
      if (second == kUnknown) return kNeedMore;
      if (second >= 0) {
        const TwoBytes& e = kSpellings.rows[kSpellings.row[s[0]]][static_cast<std::size_t>(second)];
        if (e.three) {
          const int third = at(2);
          if (third == kUnknown) return kNeedMore;
          if (third == e.third) return {e.three_kind, 3};
        }
        if (e.two) return {e.two_kind, 2};
      }
      return {kSpellings.alone[s[0]], 1};
    }
    case kLoneOperator:
      return {TokenKind::Operator, 1};
    case kUtf8Lead: {
      // The whole sequence, or the lead byte alone where a byte of it is
      // missing or out of its range.
      const Utf8Lead& lead = kUtf8Leads[s[0]];
      for (std::size_t i = 1; i < lead.length; ++i) {
        const int next = at(i);
        if (next == kUnknown) return kNeedMore;
        if (!continues_utf8(lead, i, next)) return {TokenKind::Word, 1};
      }
      return {TokenKind::Word, lead.length};
    }
    default:
      return {TokenKind::Word, 1};
  }
}

}  // namespace morvik
