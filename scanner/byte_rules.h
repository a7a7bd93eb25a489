// SPDX-License-Identifier: MIT
// The token rules as facts about bytes, derived once from the spellings in
// token_rules.h: which bytes continue an identifier, which two bytes in a row
// begin a token longer than one byte, and the keyword lookup. The matcher and
// the shortcut through plain text are both built on these, so that each rule
// is stated here and nowhere else.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner/token_rules.h"

namespace morvik {

// ---------------------------------------------------------------------------
// Bytes as words. Words are built from bytes in little-endian order on every
// processor, at compile time and when loaded from the buffer alike, so that
// the tables built from them are the same everywhere.

template <typename Word>
constexpr Word from_little_endian(Word word) {
  if constexpr (std::endian::native == std::endian::little) {
    return word;
  } else {
    Word swapped = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i) swapped = static_cast<Word>(swapped << 8 | ((word >> (8 * i)) & 0xff));
    return swapped;
  }
}

/// The bytes at `s` as a little-endian word.
template <typename Word>
inline Word load_little_endian(const void* s) {
  Word word;
  std::memcpy(&word, s, sizeof word);
  return from_little_endian(word);
}

/// Up to sizeof(Word) bytes of `text` from `from`, as a little-endian word;
/// zeros past the end.
template <typename Word>
constexpr Word pack_little_endian(std::string_view text, std::size_t from) {
  Word word = 0;
  for (std::size_t i = 0; i < sizeof(Word) && from + i < text.size(); ++i) {
    word = static_cast<Word>(word | Word{static_cast<unsigned char>(text[from + i])} << (8 * i));
  }
  return word;
}

constexpr std::size_t byte_of(char c) { return static_cast<unsigned char>(c); }

/// The index of two bytes in a row in a table over all pairs: the
/// little-endian value they make.
constexpr std::size_t pair_index(std::size_t first, std::size_t next) { return first | next << 8; }
inline std::uint16_t pair_at(const unsigned char* s) { return load_little_endian<std::uint16_t>(s); }

// ---------------------------------------------------------------------------
// Identifiers, symbol runs and the comment delimiters.

/// Letters and digits, as a table for the loops.
inline constexpr std::array<bool, 256> kIsLetterOrDigit = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = is_letter_or_digit(c);
  return t;
}();

/// The bytes that an identifier goes on with: letters, digits and
/// underscores; an identifier ends in a letter or digit.
inline constexpr std::array<bool, 256> kContinuesIdentifier = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = is_name_byte(c);
  return t;
}();

inline constexpr std::array<bool, 256> kIsSymbolChar = [] {
  std::array<bool, 256> t{};
  for (char c : kSymbolChars) t[byte_of(c)] = true;
  return t;
}();

inline constexpr std::string_view kCommentOpen = "(*";
inline constexpr std::string_view kCommentClose = "*)";

/// The one rejection among the rules: a Word that ends in "*" does not keep
/// that "*" when ")" follows, so that a symbol run never swallows the start
/// of a closing "*)". `next` is the byte after the Word.
constexpr bool gives_up_its_star(unsigned char last, int next) { return last == '*' && next == ')'; }

// ---------------------------------------------------------------------------
// UTF-8. A byte above 127 is text only as part of a well-formed sequence:
// a lead byte and its continuation bytes, with no over-long form, no
// surrogate and nothing past U+10FFFF. Such a sequence is one token; any
// other byte above 127 is a token of its own, which the writer shows by its
// value, as it does NUL: a TeX engine would read it as something else
// (XeTeX decodes an over-long form of a backslash to one).

/// A lead byte: the length of its sequence, and the range its second byte
/// lies in (the later ones are continuation bytes, 0x80 to 0xBF).
struct Utf8Lead {
  std::uint8_t length = 0;  // 0: not a lead byte
  std::uint8_t second_low = 0;
  std::uint8_t second_high = 0;
};

inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = [] {
  std::array<Utf8Lead, 256> t{};
  for (std::size_t c = 0xC2; c <= 0xDF; ++c) t[c] = {2, 0x80, 0xBF};
  for (std::size_t c = 0xE0; c <= 0xEF; ++c) t[c] = {3, 0x80, 0xBF};
  t[0xE0].second_low = 0xA0;   // below: over-long forms
  t[0xED].second_high = 0x9F;  // above: surrogates
  for (std::size_t c = 0xF0; c <= 0xF4; ++c) t[c] = {4, 0x80, 0xBF};
  t[0xF0].second_low = 0x90;   // below: over-long forms
  t[0xF4].second_high = 0x8F;  // above: past U+10FFFF
  return t;
}();

constexpr bool is_utf8_continuation(int c) { return c >= 0x80 && c <= 0xBF; }

/// Whether `next` may stand at offset `i` (1 to 3) of the sequence of `lead`.
constexpr bool continues_utf8(const Utf8Lead& lead, std::size_t i, int next) {
  return i == 1 ? next >= lead.second_low && next <= lead.second_high : is_utf8_continuation(next);
}

// ---------------------------------------------------------------------------
// Pairs of bytes.

/// A set of pairs of bytes, one bit each.
class PairSet {
 public:
  constexpr void add(std::size_t first, std::size_t next) { bits_[pair_index(first, next) / 64] |= bit(first, next); }
  constexpr bool contains(std::size_t first, std::size_t next) const {
    return (bits_[pair_index(first, next) / 64] & bit(first, next)) != 0;
  }

 private:
  static constexpr std::uint64_t bit(std::size_t first, std::size_t next) {
    return std::uint64_t{1} << (pair_index(first, next) % 64);
  }
  std::array<std::uint64_t, 1024> bits_{};
};

/// The pairs whose first byte begins a token that may go on with the second:
/// runs of blanks, tabs, identifiers and symbols, UTF-8 sequences, and the
/// operators and comment delimiters of two or more bytes. "May", because a symbol run
/// ending in "*" gives the "*" up before ")" (gives_up_its_star), and an
/// identifier takes underscores only when a letter or digit follows them.
inline constexpr PairSet kJoins = [] {
  PairSet t;
  for (std::size_t a = 0; a < 256; ++a) {
    for (std::size_t b = 0; b < 256; ++b) {
      if (is_letter_or_digit(a) && kContinuesIdentifier[b]) t.add(a, b);
      if (kIsSymbolChar[a] && kIsSymbolChar[b]) t.add(a, b);
    }
  }
  for (std::size_t a = 0; a < 256; ++a) {
    for (std::size_t b = 0; b < 256; ++b) {
      if (kUtf8Leads[a].length != 0 && continues_utf8(kUtf8Leads[a], 1, static_cast<int>(b))) t.add(a, b);
    }
  }
  t.add(' ', ' ');
  t.add('\t', '\t');
  for (std::string_view op : kOperators) {
    if (op.size() >= 2) t.add(byte_of(op[0]), byte_of(op[1]));
  }
  t.add(byte_of(kCommentOpen[0]), byte_of(kCommentOpen[1]));
  t.add(byte_of(kCommentClose[0]), byte_of(kCommentClose[1]));
  return t;
}();

// ---------------------------------------------------------------------------
// Keywords, looked up by their first two bytes.

/// A keyword as the two little-endian words of its bytes, with the masks
/// that keep as many bytes of a text.
struct KeywordCandidate {
  std::uint64_t words[2];
  std::uint64_t masks[2];
  std::size_t length;  // 0 ends a list
};

/// Up to this many keywords share their first two bytes: "for", "forall",
/// "formaleqns", "formalopns", "formalsorts".
inline constexpr std::size_t kMostCandidates = 5;
/// The prefixes are numbered from 1 in six bits (0: no keyword begins so),
/// so that a table over pairs can hold the number beside two bits of its own.
inline constexpr unsigned kPrefixBits = 6;
inline constexpr std::size_t kPrefixCount = std::size_t{1} << kPrefixBits;

struct KeywordPrefixes {
  std::array<std::uint8_t, 65536> id{};  // by pair_index
  std::array<std::array<KeywordCandidate, kMostCandidates + 1>, kPrefixCount> candidates{};
};

/// The keywords by their first two bytes. A keyword of one byte is listed
/// under that byte followed by any byte that does not continue a word.
inline constexpr KeywordPrefixes kKeywordPrefixes = [] {
  KeywordPrefixes t;
  std::size_t ids = 0;
  constexpr std::string_view kAllOnes = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff";
  // A prefix's first keyword gives it the next number; a keyword of one
  // byte gives that one number to all of its pairs.
  const auto add = [&](std::size_t pair, std::string_view keyword, std::size_t id) {
    if (id == 0) {
      if (++ids == kPrefixCount) throw "too many keyword prefixes for six bits";
      id = ids;
    }
    t.id[pair] = static_cast<std::uint8_t>(id);
    auto& list = t.candidates[id];
    std::size_t n = 0;
    const std::uint64_t first_word = pack_little_endian<std::uint64_t>(keyword, 0);
    while (list[n].length != 0 && list[n].words[0] != first_word) ++n;
    if (list[n].length != 0) return;  // a one-byte keyword, listed for an earlier pair
    if (n == kMostCandidates) throw "too many keywords with one prefix";
    if (keyword.size() > 16) throw "keywords are compared in two words";
    const std::string_view mask = kAllOnes.substr(0, keyword.size());
    list[n] = {{pack_little_endian<std::uint64_t>(keyword, 0), pack_little_endian<std::uint64_t>(keyword, 8)},
               {pack_little_endian<std::uint64_t>(mask, 0), pack_little_endian<std::uint64_t>(mask, 8)},
               keyword.size()};
  };
  for (std::string_view k : kKeywords) {
    if (k.size() > 1) {
      const std::size_t pair = pair_index(byte_of(k[0]), byte_of(k[1]));
      add(pair, k, t.id[pair]);
      continue;
    }
    std::size_t id = 0;
    for (std::size_t second = 0; second < 256; ++second) {
      if (is_letter_or_digit(second)) continue;
      const std::size_t pair = pair_index(byte_of(k[0]), second);
      add(pair, k, id);
      id = t.id[pair];
    }
  }
  return t;
}();

/// The keywords that may begin at `s`, from the prefix number of its first
/// two bytes.
inline const std::array<KeywordCandidate, kMostCandidates + 1>& keyword_candidates(unsigned id) {
  return kKeywordPrefixes.candidates[id];
}

/// Whether the 16 bytes loaded from a text begin with the candidate.
inline bool begins_with(const std::uint64_t (&words)[2], const KeywordCandidate& k) {
  return (words[0] & k.masks[0]) == k.words[0] && (words[1] & k.masks[1]) == k.words[1];
}

inline void load_16(const unsigned char* s, std::uint64_t (&words)[2]) {
  words[0] = load_little_endian<std::uint64_t>(s);
  words[1] = load_little_endian<std::uint64_t>(s + 8);
}

/// The keyword lookup: whether the identifier of `length` bytes at `s`, in
/// the buffer (which may be read 16 bytes past a token's start), is a
/// keyword.
inline bool is_keyword(const unsigned char* s, std::size_t length) {
  std::uint64_t words[2];
  load_16(s, words);
  for (const KeywordCandidate& k : keyword_candidates(kKeywordPrefixes.id[pair_at(s)])) {
    if (k.length == 0) return false;
    if (k.length == length && begins_with(words, k)) return true;
  }
  return false;
}

}  // namespace morvik
