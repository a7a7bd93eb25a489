// SPDX-License-Identifier: MIT

#include "driver/shortcut.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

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
};

// Aligns the output for the text at `unwritten`, unless it is aligned.
inline void align_stretch(Pass& pass) {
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
inline void write_stretch(Pass& pass, std::size_t p) {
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
template <bool kBold>
inline std::size_t pass_plain_text(Pass& pass, std::size_t p, std::uint8_t action) {
  const unsigned char* const s = pass.s;
  if (!kBold) return skip_plain<kStopHere>(s, p);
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
      p = skip_plain<kStopHere | kMaybeKeyword>(s, p);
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

}  // namespace

void convert_common_tokens(Conversion& run) {
  const ScanWindow window = scan_window();
  Pass pass{window.text, reinterpret_cast<const unsigned char*>(window.text), window.end, window.position,
            run.layout, run.out};
  const unsigned char* const s = pass.s;
  const std::size_t end = pass.end;
  std::size_t p = window.position;
  bool line_start = window.at_line_start;
  // Neither numbers nor line-buffered output: then the line ends need no
  // look at either (output that is not line-buffered stays so).
  const bool plain_line_ends = pass.layout.line_number == 0 && !output_state.line_buffered;

  if (line_start && !pass_leading_spaces(pass, p)) goto done;
  line_start = false;
  // Every token taken is followed by a buffered byte, since more input
  // could make it longer; the stretch is written before anything else is.
  for (;;) {
    if (p + 1 >= end) break;
    if (const std::uint8_t action = action_at(s, p); (action & kStopHere) == 0) {  // text written as it stands
      if (p == pass.unwritten) pass.aligned = false;  // else the stretch goes on after a UTF-8 character
      p = keywords_bold(pass.layout) ? pass_plain_text<true>(pass, p, action) : pass_plain_text<false>(pass, p, action);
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

}  // namespace morvik
