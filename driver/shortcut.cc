// SPDX-License-Identifier: MIT

#include "driver/shortcut.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVIK_VECTOR_SCAN 1
#else
#define MORVIK_VECTOR_SCAN 0
#endif

#include "driver/conversion.h"
#include "scanner/byte_rules.h"
#include "scanner/input_buffer.h"
#include "scanner/matcher.h"
#include "scanner/token_rules.h"
#include "writer/breaks.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {
namespace {

// What a byte at a token start begins, as far as this shortcut goes.
enum ByteClass : std::uint8_t {
  kOther,          // any other token: matched by the rules
  kLetterOrDigit,  // an identifier, perhaps a keyword
  kSpace,          // leading spaces, a gap, or a one-byte word
  kTab,
  kLineFeed,
  kPlain,          // a one-byte token written as it stands, unless the next
                   // byte joins it to a longer token (kJoins)
};

// A byte is kPlain when its one-byte token is written unchanged: no escape
// and no operator rendering.
constexpr bool written_as_it_stands(std::size_t c) {
  for (const OperatorRendering& r : kOperatorRenderings) {
    if (r.text.size() == 1 && byte_of(r.text[0]) == c) return false;
  }
  return kEscape[c].empty();
}

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) {
    if (written_as_it_stands(c)) t[c] = kPlain;
    if (is_letter_or_digit(c)) t[c] = kLetterOrDigit;
  }
  t[' '] = kSpace;
  t['\t'] = kTab;
  t['\n'] = kLineFeed;
  return t;
}();

// Every byte that may stand alone as plain text is a one-byte token
// whatever precedes it; the rest is for the tables below to decide.
static_assert(kClass['-'] == kOther && kClass['>'] == kOther && kClass['_'] == kOther);
static_assert(kClass['('] == kPlain && kClass[','] == kPlain && kClass['\r'] == kPlain && kClass['*'] == kPlain);
static_assert(kClass[static_cast<unsigned char>(kEndMarker)] == kLineFeed);
static_assert(!is_letter_or_digit(static_cast<unsigned char>(kEndMarker)));

// For two bytes in a row, what the first needs when it stands in a stretch
// of text tokens that are written as they stand: kPass when nothing;
// kStopHere when the loop below must look at it (its token is not plain
// text, or is longer than one byte, or it is a line feed, which also stops
// the scan at the end marker after the buffered text); kMaybeKeyword when
// the two bytes begin some keyword. That is a keyword only at the start of
// an identifier, which the loop tells by the byte before: marking every
// such pair, inside identifiers too, stops the scan far less often than
// marking every identifier that begins with a keyword's first letter.
enum PairAction : std::uint8_t {
  kPass = 0,
  kStopHere = 1,
  kMaybeKeyword = 2,
};

// Not an action: the other six bits of a pair's entry are the keyword
// prefix number of the two bytes (kKeywordPrefixes), so that an identifier
// that begins with them is compared with those keywords only.
constexpr unsigned kPrefixShift = 2;
static_assert(kPrefixShift + kPrefixBits == 8);

constexpr std::array<std::uint8_t, 65536> kPairAction = [] {
  std::array<std::uint8_t, 65536> t{};
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t n = 0; n < 256; ++n) {
      const std::size_t pair = pair_index(c, n);
      std::uint8_t action = kPass;
      switch (kClass[c]) {
        case kLetterOrDigit:  // letters and digits are passed one by one: only an underscore stops them
        case kPlain:
        case kSpace:
          if (kJoins.contains(c, n) && !(is_letter_or_digit(c) && is_letter_or_digit(n))) action = kStopHere;
          break;
        default: action = kStopHere;
      }
      if (action == kPass && kKeywordPrefixes.id[pair] != 0) action = kMaybeKeyword;
      t[pair] = static_cast<std::uint8_t>(action | kKeywordPrefixes.id[pair] << kPrefixShift);
    }
  }
  return t;
}();
static_assert(kKeywordPrefixes.id[pair_index('i', ' ')] != 0 && kKeywordPrefixes.id[pair_index('i', 'x')] == 0);

inline std::uint8_t action_at(const unsigned char* s, std::size_t p) { return kPairAction[pair_at(s + p)]; }

// The offset of the first byte from p whose action has a bit of kMask. The
// end marker after the buffered text is a line feed, so the scan stops
// there at the latest. The mask is a constant of each copy of the loop, so
// that each byte costs a load, a test of the table entry and a branch; out
// of line, the loop's few values have registers of their own.
template <std::uint8_t kMask>
[[gnu::noinline]] std::size_t skip_plain(const unsigned char* s, std::size_t p) {
  for (const unsigned char* at = s + p;; at += 8) {  // eight bytes a round: less of the loop's own cost
    if (kPairAction[pair_at(at)] & kMask) return static_cast<std::size_t>(at - s);
    if (kPairAction[pair_at(at + 1)] & kMask) return static_cast<std::size_t>(at + 1 - s);
    if (kPairAction[pair_at(at + 2)] & kMask) return static_cast<std::size_t>(at + 2 - s);
    if (kPairAction[pair_at(at + 3)] & kMask) return static_cast<std::size_t>(at + 3 - s);
    if (kPairAction[pair_at(at + 4)] & kMask) return static_cast<std::size_t>(at + 4 - s);
    if (kPairAction[pair_at(at + 5)] & kMask) return static_cast<std::size_t>(at + 5 - s);
    if (kPairAction[pair_at(at + 6)] & kMask) return static_cast<std::size_t>(at + 6 - s);
    if (kPairAction[pair_at(at + 7)] & kMask) return static_cast<std::size_t>(at + 7 - s);
  }
}

// ---------------------------------------------------------------------------
// The same scan by a map of 64 bytes at a time (AVX2): one bit for each
// byte where the scan may stop, then a count of trailing zeros to the next
// one, which the pair table confirms. The map is a superset of the table's
// stops, from tests that a few shuffles each make of 32 bytes: a set of
// bytes is a table by low nibble of the bits of the high nibbles in it,
// ANDed with the bit of the byte's high nibble. A stop pair is tested on
// the bytes and the same bytes one on (a second load):
//   - a byte whose every pair stops (a token that is no plain text);
//   - two spaces; any byte before an underscore;
//   - a plain byte that may join the next (joins_first) before a byte it
//     may join (joins_next);
//   - for the bold keywords, a pair that may begin one, at the start of an
//     identifier: the byte before it is no letter or digit. Inside
//     identifiers the byte loop stops at every keyword pair and goes on;
//     the map does not.
// Measured on the real corpus: the byte loop takes 3.1 instructions a byte
// of input (a load, a table load, a test and a branch for each byte it
// passes); a map with a shuffle test of each of eight byte sets took 2.7
// and was no faster; this one, with the keyword pairs tested by groups of
// first letters (two shuffles for each byte of the pair), takes about 140
// instructions for 64 bytes, 2.2 a byte, and with no stops at keyword
// pairs inside identifiers the real corpus runs 1.25 times as fast. Where
// short tokens are dense the byte loop is faster (see stops_are_sparse).

// A set of bytes for the shuffles: bytes below 128 by their nibbles; those
// above are all in it or none.
struct NibbleSet {
  std::array<std::uint8_t, 16> low{};  // by low nibble, bit h: the byte 16 h + low is in the set
  bool high = false;
};

constexpr bool in_set(const NibbleSet& set, std::size_t c) {
  return c >= 128 ? set.high : ((set.low[c & 15] >> (c >> 4)) & 1) != 0;
}

template <typename Member>
constexpr NibbleSet nibble_set(Member member) {
  NibbleSet set;
  for (std::size_t c = 0; c < 128; ++c) {
    if (member(c)) set.low[c & 15] = static_cast<std::uint8_t>(set.low[c & 15] | 1u << (c >> 4));
  }
  set.high = member(0x80);
  for (std::size_t c = 0x80; c < 256; ++c) {
    if (member(c) != set.high) throw "the bytes above 127 differ in a set of the stop map";
  }
  return set;
}

constexpr bool stops_before_all(std::size_t c) {
  for (std::size_t n = 0; n < 256; ++n) {
    if ((kPairAction[pair_index(c, n)] & kStopHere) == 0) return false;
  }
  return true;
}

constexpr bool stops_before_any(std::size_t c) {
  for (std::size_t n = 0; n < 256; ++n) {
    if (kPairAction[pair_index(c, n)] & kStopHere) return true;
  }
  return false;
}

// A plain byte some of whose pairs stop: it may begin a longer token.
constexpr bool joins_first(std::size_t c) {
  return c != ' ' && !is_letter_or_digit(c) && !stops_before_all(c) && stops_before_any(c);
}

struct StopSets {
  NibbleSet always;  // every pair of this first byte stops (bytes above 127 too)
  NibbleSet joins_first;
  NibbleSet joins_next;  // the second bytes of the pairs of joins_first that stop
  NibbleSet letter_or_digit;
};

constexpr StopSets kStopSets = [] {
  std::array<bool, 256> first{}, next{};
  for (std::size_t c = 0; c < 256; ++c) first[c] = joins_first(c);
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t n = 0; n < 256; ++n) {
      if (first[c] && (kPairAction[pair_index(c, n)] & kStopHere)) next[n] = true;
    }
  }
  StopSets sets;
  sets.always = nibble_set(stops_before_all);
  sets.joins_first = nibble_set([&](std::size_t c) { return first[c]; });
  sets.joins_next = nibble_set([&](std::size_t c) { return next[c]; });
  sets.letter_or_digit = nibble_set(is_letter_or_digit);
  return sets;
}();

// The keyword pairs by the first letter, in eight groups (either case), one
// bit each: a byte's bits are the AND of a table by its low nibble and one
// by its high nibble, for the first byte and for the second, and a pair
// may begin a keyword when the two share a bit. Each group's second bytes
// are taken as the product of their low and high nibbles, a superset, so
// the groups are chosen to keep those few: "i" alone (a keyword of one
// byte, before any byte that is no letter or digit), letters of the same
// row (the same high nibble) or with few second letters together.
constexpr std::array<std::string_view, 8> kKeywordGroups = {"i", "ae", "br", "cw", "fn", "hl", "o", "pstu"};

struct KeywordRoles {
  std::array<std::uint8_t, 16> first_low{}, first_high{}, next_low{}, next_high{};
};

constexpr int keyword_group(std::size_t c) {
  for (std::size_t k = 0; k < kKeywordGroups.size(); ++k) {
    for (char letter : kKeywordGroups[k]) {
      if (byte_of(letter) == (c | 0x20) && c >= 'A') return static_cast<int>(k);
    }
  }
  return -1;
}

constexpr KeywordRoles kKeywordRoles = [] {
  KeywordRoles roles;
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t n = 0; n < 256; ++n) {
      if ((kPairAction[pair_index(c, n)] & kMaybeKeyword) == 0) continue;
      const int k = keyword_group(c);
      if (k < 0) throw "a keyword's first letter is in no group of the stop map";
      const auto bit = static_cast<std::uint8_t>(1u << k);
      roles.first_low[c & 15] |= bit;
      roles.first_high[c >> 4] |= bit;
      roles.next_low[n & 15] |= bit;
      roles.next_high[n >> 4] |= bit;
    }
  }
  return roles;
}();

constexpr bool may_begin_keyword(std::size_t c, std::size_t n) {
  const KeywordRoles& r = kKeywordRoles;
  return (r.first_low[c & 15] & r.first_high[c >> 4] & r.next_low[n & 15] & r.next_high[n >> 4]) != 0;
}

// The map's tests cover the table's stops, checked over every pair.
constexpr bool map_covers_stops(std::size_t from, std::size_t to) {
  const StopSets& sets = kStopSets;
  for (std::size_t c = from; c < to; ++c) {
    for (std::size_t n = 0; n < 256; ++n) {
      const std::uint8_t action = kPairAction[pair_index(c, n)];
      const bool stop = in_set(sets.always, c) || (c == ' ' && n == ' ') || n == '_' ||
                        (in_set(sets.joins_first, c) && in_set(sets.joins_next, n));
      if ((action & kStopHere) && !stop) return false;
      if ((action & kMaybeKeyword) && !may_begin_keyword(c, n)) return false;
    }
  }
  return true;
}
static_assert(map_covers_stops(0, 128) && map_covers_stops(128, 256));
// The shuffles' set test takes every byte above 127 as in the set, which
// is so for `always`; before any other it only adds a stop that the pair
// table then passes. The letters and digits are tested the other way.
static_assert(kStopSets.always.high && !kStopSets.letter_or_digit.high);

// 64 bytes of the map from `base`: where the scan stops, and where a bold
// keyword may begin.
struct StopMap {
  std::size_t base = 0;
  std::uint64_t stops = 0;
  std::uint64_t keywords = 0;
  std::uint64_t keyword_pairs = 0;  // inside identifiers too: where the byte loop stops
};

#if MORVIK_VECTOR_SCAN

// A table of 16 bytes twice, for a shuffle of each half of 32 bytes: loaded
// as it stands, not broadcast, which takes a second instruction.
struct alignas(32) WideTable {
  std::array<std::uint8_t, 32> bytes{};
};

constexpr WideTable wide(const std::array<std::uint8_t, 16>& t) {
  WideTable w;
  for (std::size_t i = 0; i < 32; ++i) w.bytes[i] = t[i % 16];
  return w;
}

struct WideTables {
  WideTable always = wide(kStopSets.always.low);
  WideTable joins_first = wide(kStopSets.joins_first.low);
  WideTable joins_next = wide(kStopSets.joins_next.low);
  WideTable letter_or_digit = wide(kStopSets.letter_or_digit.low);
  WideTable first_low = wide(kKeywordRoles.first_low);
  WideTable first_high = wide(kKeywordRoles.first_high);
  WideTable next_low = wide(kKeywordRoles.next_low);
  WideTable next_high = wide(kKeywordRoles.next_high);
};
constexpr WideTables kWideTables;

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i table_of(const WideTable& t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(t.bytes.data()));
}

// 32 bytes by their nibbles: the low nibble, the high one, and the bit of
// the high one (none above 127).
struct Nibbles {
  __m256i low, high, high_bit;
};

[[gnu::target("avx2"), gnu::always_inline]] inline Nibbles nibbles_of(__m256i bytes) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i high_bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  Nibbles n;
  n.low = _mm256_and_si256(bytes, nibble);
  n.high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
  n.high_bit = _mm256_shuffle_epi8(high_bits, n.high);
  return n;
}

// 0xff for the bytes in the set, and for every byte above 127.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i in_set(const Nibbles& n, const WideTable& set) {
  const __m256i hit = _mm256_and_si256(_mm256_shuffle_epi8(table_of(set), n.low), n.high_bit);
  return _mm256_cmpeq_epi8(hit, n.high_bit);
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t bits_of(__m256i mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

// The buffer may be read 65 bytes from any offset up to its end
// (kScanSlack); the byte before `base` is read when there is one.
[[gnu::target("avx2"), gnu::noinline]] StopMap map_block(const unsigned char* s, std::size_t base) {
  const WideTables& t = kWideTables;
  const __m256i space = _mm256_set1_epi8(' ');
  std::uint64_t stops = 0, no_keywords = 0, no_letters = 0;
  for (unsigned half = 0; half < 64; half += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + base + half));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + base + half + 1));
    const Nibbles b = nibbles_of(bytes);
    const Nibbles n = nibbles_of(next);
    __m256i stop = in_set(b, t.always);
    stop = _mm256_or_si256(stop, _mm256_and_si256(_mm256_cmpeq_epi8(bytes, space), _mm256_cmpeq_epi8(next, space)));
    stop = _mm256_or_si256(stop, _mm256_cmpeq_epi8(next, _mm256_set1_epi8('_')));
    stop = _mm256_or_si256(stop, _mm256_and_si256(in_set(b, t.joins_first), in_set(n, t.joins_next)));
    const __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(table_of(t.first_low), b.low),
                                           _mm256_shuffle_epi8(table_of(t.first_high), b.high));
    const __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(table_of(t.next_low), n.low),
                                            _mm256_shuffle_epi8(table_of(t.next_high), n.high));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i letters = _mm256_and_si256(_mm256_shuffle_epi8(table_of(t.letter_or_digit), b.low), b.high_bit);
    stops |= bits_of(stop) << half;
    no_keywords |= bits_of(_mm256_cmpeq_epi8(_mm256_and_si256(first, second), zero)) << half;
    no_letters |= bits_of(_mm256_cmpeq_epi8(letters, zero)) << half;
  }
  const std::uint64_t letter_before = base > 0 && kIsLetterOrDigit[s[base - 1]];
  return {base, stops, ~no_keywords & (no_letters << 1 | (letter_before ^ 1)), ~no_keywords};
}

#endif

// The end of the run of spaces from q; the end marker stops it.
inline std::size_t skip_spaces(const unsigned char* s, std::size_t q) { return matching::skip_copies(s, q, ' '); }

// The state of one pass over the buffer: the input, the writer's state in
// locals (so that the compiler keeps it in registers; it is given back at
// the end), and the text taken but not yet written: the stretch from
// `unwritten` to the scan position, which is in step with the input.
struct Pass {
  const char* text;
  const unsigned char* s;  // the same bytes, unsigned
  std::size_t end;         // the end of the buffered text
  std::size_t unwritten;
  LayoutState layout;
  Output out;
  // Whether the output is aligned for the stretch. It is aligned when the
  // first of its text is written, not before: a token that turns out to go
  // on past the buffered text, and then perhaps past the buffer's limit,
  // must leave no trace in the output.
  bool aligned = true;
  StopMap map;
};

#if MORVIK_VECTOR_SCAN
// The scan by the map, from p on.
template <std::uint8_t kMask>
inline std::size_t skip_mapped(Pass& pass, std::size_t p) {
  for (;;) {
    std::size_t offset = p - pass.map.base;
    if (offset >= 64) {  // past the block, or before it after a step back
      pass.map = map_block(pass.s, p & ~std::size_t{63});
      offset = p & 63;
    }
    std::uint64_t bits = pass.map.stops;
    if constexpr ((kMask & kMaybeKeyword) != 0) bits |= pass.map.keywords;
    bits >>= offset;
    if (bits == 0) {
      p = pass.map.base + 64;
      continue;
    }
    p += static_cast<std::size_t>(std::countr_zero(bits));
    if (action_at(pass.s, p) & kMask) return p;
    ++p;
  }
}
#endif

// The offset of the first byte from p whose action has a bit of kMask: by
// the map in a mapped pass, else by the table byte by byte.
template <std::uint8_t kMask, bool kMapped>
inline std::size_t skip(Pass& pass, std::size_t p) {
#if MORVIK_VECTOR_SCAN
  if constexpr (kMapped) return skip_mapped<kMask>(pass, p);
#endif
  return skip_plain<kMask>(pass.s, p);
}

// Aligns the output for the text at `unwritten`, unless it is aligned.
// This and write_stretch are always inlined: whole-program optimisation
// otherwise makes them calls once the program grows (measured: 12 % more
// instructions on the mix, all in the pass's own loads and stores).
[[gnu::always_inline]] inline void align_stretch(Pass& pass) {
  if (pass.aligned) return;
  start_text(pass.layout, pass.out, pass.text[pass.unwritten]);
  pass.aligned = true;
}

// Inside a stretch only identifiers and UTF-8 characters are longer than
// one byte; the only bytes above 127 in it are those of well-formed
// characters, so a continuation byte goes on with the one before it.
bool starts_token(const char* text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (is_utf8_continuation(c)) return false;
  return i == 0 || !(kIsLetterOrDigit[static_cast<unsigned char>(text[i - 1])] && kIsLetterOrDigit[c]);
}

// The end of the well-formed UTF-8 character at p, when its bytes and the
// one after them are buffered; else 0. Such a character is a token that
// the writer copies as it stands, as it does plain text, so it stays in
// the stretch instead of going through match_token and the writer's
// handler; a byte above 127 that begins none is shown by its value, and
// still goes to the writer as a token of its own.
inline std::size_t utf8_end(const Pass& pass, std::size_t p) {
  const Utf8Lead& lead = kUtf8Leads[pass.s[p]];
  if (lead.length == 0 || p + lead.length >= pass.end) return 0;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (!continues_utf8(lead, i, pass.s[p + i])) return 0;
  }
  return p + lead.length;
}

// Writes the stretch up to p as it stands and moves both columns past it.
[[gnu::always_inline]] inline void write_stretch(Pass& pass, std::size_t p) {
  if (p == pass.unwritten) return;  // often so, after a keyword or other token
  align_stretch(pass);
  const std::size_t length = p - pass.unwritten;
  // Where the stretch reaches a limit, it is written with the breaks that
  // the token loop would make.
  if (pass.out.check_room() < static_cast<std::ptrdiff_t>(length)) [[unlikely]] {
    pass.out.next = put_plain_mended(pass.out.next, pass.text + pass.unwritten, length, starts_token);
  } else {
    pass.out.put_padded(pass.text + pass.unwritten, length);
  }
  advance_columns(pass.layout, length);
  pass.unwritten = p;
}

// The end of the keyword at p, a token start whose first two bytes are
// keyword prefix `id`; 0 when the identifier there is none, or when its end
// is not buffered yet (the scan then stops at the end marker, and the token
// is matched again from its start with more input).
inline std::size_t keyword_end(const Pass& pass, std::size_t p, unsigned id) {
  std::uint64_t words[2];
  load_16(pass.s + p, words);  // the buffer may be read 16 bytes past a token's start
  for (const KeywordCandidate& k : keyword_candidates(id)) {
    if (k.length == 0) return 0;
    if (!begins_with(words, k)) continue;
    const std::size_t q = p + k.length;
    // The keyword is the whole identifier when a byte that continues none follows.
    if (q < pass.end && !kContinuesIdentifier[pass.s[q]]) return q;
  }
  return 0;
}

// From p, the start of a text token in step, passes every token that is
// written as it stands, and writes keywords in bold on the way when `kBold`;
// returns the first byte after them that needs a look (kStopHere).
// Identifiers are passed byte by byte with the rest.
template <bool kBold, bool kMapped>
inline std::size_t pass_plain_text(Pass& pass, std::size_t p, std::uint8_t action) {
  const unsigned char* const s = pass.s;
  if (!kBold) return skip<kStopHere, kMapped>(pass, p);
  for (;;) {
    // p starts a token, of the given action: when it is an identifier that
    // may be a keyword, it is compared with the keywords of its first two
    // bytes. When it is none, the scan goes on inside it.
    if (const unsigned id = action >> kPrefixShift; id != 0) {
      if (const std::size_t q = keyword_end(pass, p, id); q != 0) {
        write_stretch(pass, p);
        align_stretch(pass);
        keep_text_short(pass.out, pass.text[p]);
        put_bold_keyword(pass.out, pass.text + p, q - p);
        advance_columns(pass.layout, q - p);
        pass.unwritten = p = q;
      } else {
        ++p;
      }
    }
    // The pairs that begin a keyword stop the scan inside identifiers too;
    // after a letter or digit, the pair is no token start. The scan never
    // stops for one at its first byte, so there is a byte before it.
    for (;;) {
      p = skip<kStopHere | kMaybeKeyword, kMapped>(pass, p);
      action = action_at(s, p);
      if (action & kStopHere) return p;
      if (!kIsLetterOrDigit[s[p - 1]]) break;
      ++p;
    }
  }
}

// At the start of a line, spaces only move the input column. Moves p past
// them; false when their end, or the line's first byte, is not buffered.
inline bool pass_leading_spaces(Pass& pass, std::size_t& p) {
  if (pass.s[p] != ' ') return p < pass.end;  // the end marker is no space
  const std::size_t q = skip_spaces(pass.s, p + 1);
  if (q >= pass.end) return false;
  handle_blanks(pass.layout, q - p);
  p = pass.unwritten = q;
  return true;
}

// The start of the last token taken before the end marker at p, which may
// go on in the text not yet read: an identifier, or a one-byte token.
inline std::size_t last_token_start(const Pass& pass, std::size_t p) {
  if (p == pass.unwritten) return p;
  --p;
  while (p > pass.unwritten && kIsLetterOrDigit[pass.s[p]] && kIsLetterOrDigit[pass.s[p - 1]]) --p;
  return p;
}

StopScan stop_scan = StopScan::Chosen;

#if MORVIK_VECTOR_SCAN
// The map's functions are built for AVX2 alone; the rest of the program
// for any x86-64.
const bool has_avx2 = __builtin_cpu_supports("avx2");

// Whether the map pays in the buffered text, judged by four blocks of it
// spread over it: the map costs about as much as the byte loop takes for
// 50 bytes, and a stop costs more by the map; what it saves is the stops
// of the byte loop at keyword pairs inside identifiers. Per 256 bytes so
// sampled, the real corpus has 8 stops and 17 such pairs, and runs 1.25
// times as fast by the map; the bundled mix 85 and 20, and its copy with
// UTF-8 comments 113 and 20, both some 10 % slower by the map.
bool stops_are_sparse(const ScanWindow& window) {
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  constexpr std::size_t kSamples = 4;
  if (window.end - window.position < kSamples * 64) return false;
  const std::size_t step = (window.end - window.position) / kSamples;
  unsigned stops = 0, inner = 0;
  for (std::size_t i = 0; i < kSamples; ++i) {
    const StopMap map = map_block(s, window.position + i * step);
    stops += static_cast<unsigned>(std::popcount(map.stops | map.keywords));
    inner += static_cast<unsigned>(std::popcount(map.keyword_pairs & ~map.keywords & ~map.stops));
  }
  return stops <= inner;
}
#endif

template <bool kMapped>
void convert_pass(Conversion& run) {
  const ScanWindow window = scan_window();
  Pass pass{window.text, reinterpret_cast<const unsigned char*>(window.text), window.end, window.position,
            run.layout, run.out, true, {}};
  const unsigned char* const s = pass.s;
  const std::size_t end = pass.end;
  std::size_t p = window.position;
  bool line_start = window.at_line_start;
  // Neither numbers nor line-buffered output: then the line ends need no
  // look at either (output that is not line-buffered stays so).
  const bool plain_line_ends = pass.layout.line_number == 0 && !output_state.line_buffered;
  pass.map.base = p - 64;  // no block mapped yet

  if (line_start && !pass_leading_spaces(pass, p)) goto done;
  line_start = false;
  // Every token taken is followed by a buffered byte, since more input
  // could make it longer; the stretch is written before anything else is.
  for (;;) {
    if (p + 1 >= end) break;
    if (const std::uint8_t action = action_at(s, p); (action & kStopHere) == 0) {  // text written as it stands
      if (p == pass.unwritten) pass.aligned = false;  // else the stretch goes on after a UTF-8 character
      p = keywords_bold(pass.layout) ? pass_plain_text<true, kMapped>(pass, p, action)
                                     : pass_plain_text<false, kMapped>(pass, p, action);
    }
    // The stops by how often they come: line feeds, gaps, tabs.
    const unsigned char c = s[p];
    if (c == '\n') {
      if (p >= end) {  // the end marker
        p = last_token_start(pass, p);
        goto done;
      }
      write_stretch(pass, p);
      if (plain_line_ends) {
        end_plain_line(pass.layout, pass.out);
      } else {
        end_line(pass.layout, pass.out);
      }
      pass.unwritten = ++p;
      line_start = true;
      if (!pass_leading_spaces(pass, p)) goto done;
      line_start = false;
      continue;
    }
    if (c == ' ') {  // a gap inside the line
      write_stretch(pass, p);
      const std::size_t q = skip_spaces(s, p + 1);
      if (q >= end) goto done;
      handle_blanks(pass.layout, q - p);
      p = pass.unwritten = q;
      continue;
    }
    if (c == '\t') {
      write_stretch(pass, p);
      std::size_t q = p + 1;
      while (s[q] == '\t') ++q;
      if (q >= end) goto done;
      handle_tabs(pass.layout, q - p);
      p = pass.unwritten = q;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t q = utf8_end(pass, p); q != 0) {  // a character, written as it stands
        if (p == pass.unwritten) pass.aligned = false;
        p = q;
        continue;
      }
    }
    if (kIsLetterOrDigit[c]) {  // an identifier that goes on with an underscore
      while (p > pass.unwritten && kIsLetterOrDigit[s[p - 1]]) --p;
    }
    // Any other token is matched by the rules and handled by the writer,
    // unless its end is not buffered. A comment delimiter changes what
    // keywords look like.
    write_stretch(pass, p);
    const Match m = match_token(s + p, s + end, false, false);
    if (m.length == 0) break;
    handle_token(pass.layout, pass.out, Token{m.kind, pass.text + p, m.length});
    p = pass.unwritten = p + m.length;
  }
done:
  write_stretch(pass, p);
  run.layout = pass.layout;
  run.out = pass.out;
  consume_to(p, line_start);
}

}  // namespace

void convert_common_tokens(Conversion& run) {
#if MORVIK_VECTOR_SCAN
  // The text is sampled at every fourth pass (a pass takes up to a buffer
  // of 8 KiB): at every pass the samples cost 0.07 instructions a byte.
  static unsigned passes = 0;
  static bool sparse = false;
  if (has_avx2 && stop_scan != StopScan::Table) {
    if (passes++ % 4 == 0) sparse = stops_are_sparse(scan_window());
    if (sparse || stop_scan == StopScan::Map) return convert_pass<true>(run);
  }
#endif
  convert_pass<false>(run);
}

bool set_stop_scan(StopScan scan) {
  stop_scan = scan;
#if MORVIK_VECTOR_SCAN
  return scan != StopScan::Map || has_avx2;
#else
  return scan != StopScan::Map;
#endif
}

}  // namespace morvik
