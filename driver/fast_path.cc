#include "driver/fast_path.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/converter.h"
#include "scanner/input_buffer.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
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
                   // byte joins it to a longer token (kJoined below)
};

// A byte is kPlain when its one-byte token is written unchanged: no escape
// and no operator rendering. "*" is not, because of "*)" and of the words
// that give their "*" to a following "*)".
constexpr bool written_as_it_stands(std::size_t c) {
  for (const OperatorRendering& r : kOperatorRenderings) {
    if (r.text.size() == 1 && static_cast<unsigned char>(r.text[0]) == c) return false;
  }
  return kEscape[c].empty() && c != '*';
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

// All that the loops below ask of a single byte, in one table so that one
// base address serves every lookup.
struct ByteInfo {
  std::uint8_t kind;  // ByteClass at a token start
  bool letter_or_digit;
  bool symbol;
};

constexpr std::array<ByteInfo, 256> kBytes = [] {
  std::array<ByteInfo, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = {kClass[c], is_letter_or_digit(c), false};
  for (char c : kSymbolChars) t[static_cast<unsigned char>(c)].symbol = true;
  return t;
}();

// A set of pairs of bytes, one bit each.
class PairSet {
 public:
  constexpr void add(std::size_t first, std::size_t next) { bits_[index(first, next) / 64] |= bit(first, next); }
  constexpr bool contains(std::size_t first, std::size_t next) const {
    return (bits_[index(first, next) / 64] & bit(first, next)) != 0;
  }

 private:
  static constexpr std::size_t index(std::size_t first, std::size_t next) { return first << 8 | next; }
  static constexpr std::uint64_t bit(std::size_t first, std::size_t next) {
    return std::uint64_t{1} << (index(first, next) % 64);
  }
  std::array<std::uint64_t, 1024> bits_{};
};

constexpr std::size_t byte(char c) { return static_cast<unsigned char>(c); }

// The two bytes begin a token longer than one byte: an operator or comment
// delimiter of two or more bytes, or a symbol run.
constexpr PairSet kJoined = [] {
  PairSet t;
  for (std::string_view op : kOperators) {
    if (op.size() >= 2) t.add(byte(op[0]), byte(op[1]));
  }
  t.add('(', '*');
  t.add('*', ')');
  for (char a : kSymbolChars) {
    for (char b : kSymbolChars) t.add(byte(a), byte(b));
  }
  return t;
}();

// Every byte that may stand alone as plain text is a one-byte token
// whatever precedes it; the rest is for the tables below to decide.
static_assert(kClass['-'] == kOther && kClass['*'] == kOther && kClass['>'] == kOther && kClass['_'] == kOther);
static_assert(kClass['('] == kPlain && kClass[','] == kPlain && kClass['\r'] == kPlain);
static_assert(kClass[static_cast<unsigned char>(kEndMarker)] == kLineFeed);
static_assert(!kBytes[static_cast<unsigned char>(kEndMarker)].letter_or_digit);

// For two bytes in a row, what the first needs when it stands inside a
// stretch of text tokens that are in step, and so written as they stand:
// kPass when nothing; kStop when the token loop below must look at it (the
// stretch may end there, or its token is not plain, or the next byte is a
// line feed or the end marker, so that the end of the buffered text is
// never passed); kBeforeIdentifier when a token ends there and an
// identifier that may be a keyword begins after it; kBeforeLineFeed when a
// token ends there if a line feed follows, and the buffered text may end.
enum PairAction : std::uint8_t {
  kPass = 0,
  kStopHere = 1,
  kBeforeIdentifier = 2,
  kBeforeLineFeed = 4,
  kKeywordPrefix = 8,  // not an action: an identifier that begins with these two may be a keyword
};

// The index of two bytes in a row: the 16-bit value that they make in memory.
constexpr std::size_t pair_index(unsigned char first, unsigned char next) {
  const std::size_t a = first, b = next;
  return std::endian::native == std::endian::little ? a | b << 8 : a << 8 | b;
}


// An identifier that begins with these two bytes may be a keyword (for a
// keyword of one byte, the second ends the identifier).
constexpr PairSet kKeywordPrefixes = [] {
  PairSet t;
  for (std::string_view k : kKeywords) {
    if (k.size() > 1) {
      t.add(byte(k[0]), byte(k[1]));
    } else {
      for (std::size_t second = 0; second < 256; ++second) {
        if (!kBytes[second].letter_or_digit) t.add(byte(k[0]), second);
      }
    }
  }
  return t;
}();

constexpr std::array<std::uint8_t, 65536> kPairAction = [] {
  std::array<std::uint8_t, 65536> t{};
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t n = 0; n < 256; ++n) {
      const ByteInfo& first = kBytes[c];
      std::uint8_t action = kPass;
      if (first.kind == kLetterOrDigit) {
        if (n == '_') action = kStopHere;  // the identifier goes on: not plain
      } else if (first.kind == kPlain) {
        if (kJoined.contains(c, n)) action = kStopHere;
      } else if (first.kind == kSpace) {
        if (n == ' ') action = kStopHere;
      } else {
        action = kStopHere;
      }
      if (action == kPass && first.kind != kLetterOrDigit && kKeywordTable.may_begin(static_cast<unsigned char>(n))) {
        action = kBeforeIdentifier;
      }
      if (n == '\n' && action != kStopHere) action = kBeforeLineFeed;
      if (kKeywordPrefixes.contains(c, n)) action |= kKeywordPrefix;
      t[pair_index(static_cast<unsigned char>(c), static_cast<unsigned char>(n))] = action;
    }
  }
  return t;
}();

// The two bytes from s, as an index of kPairAction.
inline std::uint16_t pair_at(const unsigned char* s) {
  std::uint16_t pair;
  std::memcpy(&pair, s, sizeof pair);
  return pair;
}

// The offset of the first byte from p that needs a look, passing bytes
// whose action has no bit of `mask`. The end marker after the buffered text
// is a line feed, so the scan stops before the end.
inline std::size_t skip_plain(const unsigned char* s, std::size_t p, std::uint8_t mask) {
  for (;; p += 2) {  // two bytes a round, which halves the loop's own cost
    if (kPairAction[pair_at(s + p)] & mask) return p;
    if (kPairAction[pair_at(s + p + 1)] & mask) return p + 1;
  }
}

// skip_plain, going on past the last token of a line when the line feed
// after it is buffered text rather than the end marker.
inline std::size_t skip_plain_line(const unsigned char* s, std::size_t p, std::size_t end, std::uint8_t mask) {
  p = skip_plain(s, p, mask | kBeforeLineFeed);
  const std::uint8_t action = kPairAction[pair_at(s + p)] & ~kKeywordPrefix;
  if (action == kBeforeLineFeed && p + 1 < end) ++p;
  return p;
}

constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

// The end of the run of spaces from p + 1; the end marker stops it.
std::size_t skip_spaces(const unsigned char* s, std::size_t q) {
  for (;;) {
    std::uint64_t eight;
    std::memcpy(&eight, s + q, sizeof eight);  // at most 7 bytes past the data end
    if (eight != kEightSpaces) break;
    q += 8;
  }
  while (s[q] == ' ') ++q;
  return q;
}

// At the start of a line, spaces only move the input column. Moves p past
// them, unless their end, or the line's first byte, is not buffered yet.
inline bool pass_leading_spaces(const unsigned char* s, std::size_t end, std::size_t& p) {
  if (p >= end) return false;
  if (s[p] != ' ') return true;
  const std::size_t q = skip_spaces(s, p + 1);
  if (q >= end) return false;
  handle_blanks(Token{TokenKind::LeadingSpaces, reinterpret_cast<const char*>(s + p), q - p});
  p = q;
  return true;
}

// Writes a keyword of the stretch that ends at `word` in bold, with the text
// before it; both columns move past the keyword.
inline void write_keyword(const char* storage, std::size_t& unwritten, std::size_t word, std::size_t end) {
  put_padded(storage + unwritten, word - unwritten);
  put_bold_keyword(storage + word, end - word);
  advance_columns(end - unwritten);
  unwritten = end;
}

// From p, a token start in a stretch of text in step, passes every token
// that is written as it stands and returns the start of the first that is
// not, or that may go on past the buffered text. Keywords are written on
// the way when `bold`; `unwritten` is where the text not yet copied begins.
// Identifiers that cannot be keywords are passed byte by byte with the rest,
// and when the scan stops inside one, its start is returned.
inline std::size_t pass_plain_text(const char* storage, std::size_t end, std::size_t p, std::size_t& unwritten,
                                   std::uint8_t mask, bool bold) {
  const auto* s = reinterpret_cast<const unsigned char*>(storage);
  // Whether p starts an identifier that may be a keyword, to be looked at.
  bool look = bold && (kPairAction[pair_at(s + p)] & kKeywordPrefix) != 0 && kBytes[s[p]].letter_or_digit;
  for (;;) {
    if (look) {
      std::size_t q = p + 1;
      while (kBytes[s[q]].letter_or_digit) ++q;
      if (q >= end || s[q] == '_') return p;
      if (is_buffered_keyword(storage + p, q - p)) {
        write_keyword(storage, unwritten, p, q);
      }
      p = q;
    }
    // A token starts at p, and none starts inside an identifier, so the
    // scan backs up no further.
    const std::size_t from = p;
    p = skip_plain_line(s, p, end, mask);
    if (kPairAction[pair_at(s + p)] & (kStopHere | kBeforeLineFeed)) {
      while (p > from && kBytes[s[p]].letter_or_digit && kBytes[s[p - 1]].letter_or_digit) --p;
      return p;
    }
    // A one-byte token before an identifier that may be a keyword, unless
    // its first two bytes show that it is none.
    ++p;
    look = (kPairAction[pair_at(s + p)] & kKeywordPrefix) != 0;
  }
}

// Writes the stretch of text tokens from `from` to `to` as it stands and
// moves both columns past it.
inline void write_stretch(const char* storage, std::size_t from, std::size_t to) {
  put_padded(storage + from, to - from);
  advance_columns(to - from);
}

}  // namespace

void convert_common_tokens() {
  InputBuffer& in = input_buffer();
  LayoutState& layout = layout_state();
  const char* const storage = in.storage;
  const auto* s = reinterpret_cast<const unsigned char*>(storage);
  const std::size_t end = in.data_length;
  bool bold = layout.in_comment == 0;
  // Outside comments, identifiers that may be keywords are looked at.
  std::uint8_t mask = bold ? kStopHere | kBeforeIdentifier : kStopHere;
  // Text tokens in step with the input need no alignment; they are copied in
  // stretches, from `unwritten` up to p.
  bool in_step = layout.output_column != 0 && layout.output_column >= layout.input_column;
  bool line_start = at_line_start();
  std::size_t p = in.scan_position;
  std::size_t unwritten = p;

  if (line_start) {
    if (!pass_leading_spaces(s, end, p)) goto done;
    unwritten = p;
    line_start = false;
  }
  // From here on, every token taken is followed by a buffered byte, since
  // more input could make it longer.
  while (p + 1 < end) {
    const unsigned char c = s[p];
    const std::uint8_t kind = kBytes[c].kind;
    const bool text = kind == kLetterOrDigit || kind == kPlain || (kind == kSpace && s[p + 1] != ' ');
    if (text) {
      std::size_t q = p + 1;
      bool plain = true;
      if (kind == kLetterOrDigit) {
        while (kBytes[s[q]].letter_or_digit) ++q;
        // The end marker only means that the buffered text ends there.
        if (q >= end) break;
        plain = s[q] != '_';  // an identifier with underscores is escaped
      } else {
        plain = (kPairAction[pair_at(s + p)] & kStopHere) == 0;  // nothing joins it
      }
      if (plain) {
        if (!in_step) {
          write_stretch(storage, unwritten, p);
          unwritten = p;
          start_text(static_cast<char>(c));
          in_step = true;
        }
        if (kind == kLetterOrDigit && bold && is_buffered_keyword(storage + p, q - p)) {
          write_keyword(storage, unwritten, p, q);
        }
        p = pass_plain_text(storage, end, q, unwritten, mask, bold);
        continue;
      }
    }
    write_stretch(storage, unwritten, p);
    unwritten = p;
    if (kind == kSpace && !text) {  // a gap inside the line
      const std::size_t q = skip_spaces(s, p + 1);
      if (q >= end) break;
      handle_blanks(Token{TokenKind::SpaceRun, storage + p, q - p});
      p = unwritten = q;
      in_step = false;
    } else if (kind == kTab) {
      std::size_t q = p + 1;
      while (s[q] == '\t') ++q;
      if (q >= end) break;
      handle_tabs(Token{TokenKind::TabRun, storage + p, q - p});
      p = unwritten = q;
      in_step = false;
    } else if (kind == kLineFeed) {
      end_line(Token{TokenKind::LineEnd, storage + p, 1});
      p = unwritten = p + 1;
      in_step = false;
      line_start = true;
      if (!pass_leading_spaces(s, end, p)) break;
      unwritten = p;
      line_start = false;
    } else {
      // Any other token is matched by the rules and handled by the writer,
      // unless its end is not buffered. Each of them writes text; a comment
      // delimiter changes what keywords look like.
      const Match m = match_token(s + p, s + end, false, false);
      if (m.length == 0) break;
      const Token token{m.kind, storage + p, m.length};
      // In step, an operator or a word needs no alignment: only its text.
      if (in_step && m.kind == TokenKind::Operator) {
        write_operator(token);
      } else if (in_step && m.kind == TokenKind::Word) {
        write_escaped(token);
      } else {
        handle_token(token);
      }
      p = unwritten = p + m.length;
      in_step = true;
      bold = layout.in_comment == 0;
      mask = bold ? kStopHere | kBeforeIdentifier : kStopHere;
    }
  }
done:
  write_stretch(storage, unwritten, p);
  set_at_line_start(line_start);
  in.scan_position = p;
}

}  // namespace morvik
