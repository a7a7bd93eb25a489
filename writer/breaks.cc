// SPDX-License-Identifier: MIT

#include "writer/breaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scanner/byte_rules.h"
#include "writer/output.h"

namespace morvik {
namespace {

std::ptrdiff_t line_length(const Output& out) {
  return reinterpret_cast<std::intptr_t>(out.next) - output_state.line_start;
}

// "%" and a line feed, in one put so that no write-out falls between them.
void put_line_break(Output& out) {
  ++output_state.moves;
  out.put("%\n");
  out.start_line();
  if (output_state.line_buffered) out.next = pass_line_on(out.next);
}

// The offset after the last blank of text[from, to), or `from` when there is
// none; eight bytes at a time, as a word of an identifier has none.
std::size_t after_last_blank(const char* text, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const auto has_byte = [](std::uint64_t eight, char c) {
    const std::uint64_t x = eight ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  while (to - from >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text + to - 8, sizeof eight);
    if (has_byte(eight, ' ') || has_byte(eight, '\r')) break;
    to -= 8;
  }
  while (to > from && !is_blank(text[to - 1])) --to;
  return to;
}

// Where the limits next need a look: where the line would pass its limit,
// or the run its own if every byte from here went on with it.
void set_check(const Output& out, std::ptrdiff_t run) {
  const OutputLimits& limits = output_state.limits;
  output_state.check_at = std::min(output_state.line_start + limits.line + 1,
                                   reinterpret_cast<std::intptr_t>(out.next) + (limits.word - run));
}

// Before a rendering or a byte of plain text that begins with `first`: the
// split of a long run, then the break of a long line (where `line` allows
// one), in that order so that a second look at the same place adds
// nothing. Returns the run after them.
std::ptrdiff_t mend(Output& out, char first, bool line, std::ptrdiff_t run) {
  if (is_blank(first)) return run;
  if (run >= output_state.limits.word) {
    out.put("\\/");
    run = 0;
  }
  if (line && line_length(out) > output_state.limits.line) put_line_break(out);  // the run goes on over it
  return run;
}

}  // namespace

char* mend_long_text(char* next, char first) {
  Output out{next};
  const std::ptrdiff_t run = mend(out, first, true, run_before(out.next));
  set_check(out, run);
  return out.next;
}

char* put_plain_mended(char* next, const char* text, std::size_t size, TokenStarts starts) {
  Output out{next};
  std::ptrdiff_t run = run_before(out.next);
  for (std::size_t i = 0; i < size;) {
    // The bytes before which nothing can be needed: the run cannot reach
    // its limit in them, nor the line pass its own. They are copied at once.
    std::ptrdiff_t quiet = output_state.limits.word - run;
    if (starts != nullptr) quiet = std::min(quiet, output_state.limits.line - line_length(out));
    if (const auto n = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(quiet, 0)), size - i); n > 0) {
      out.put({text + i, n});
      const std::size_t last = after_last_blank(text, i, i + n);  // the run after them
      run = last > i ? static_cast<std::ptrdiff_t>(i + n - last) : run + static_cast<std::ptrdiff_t>(n);
      i += n;
      continue;
    }
    // This byte may need something: a split, or a line break where a token
    // begins (which the split, too, may make needed).
    const char c = text[i++];
    if (is_blank(c)) {
      out.put_char(c);
      run = 0;
      continue;
    }
    // The bytes after the first of a UTF-8 character (the only bytes above
    // 127 that plain text holds) stay with it: the token loop writes the
    // character whole, after one look before its first byte.
    if (is_utf8_continuation(static_cast<unsigned char>(c))) {
      out.put_char(c);
      ++run;
      continue;
    }
    const bool split = run >= output_state.limits.word;
    const bool token = starts != nullptr && starts(text, i - 1);
    if (split || (token && line_length(out) + (split ? 2 : 0) > output_state.limits.line)) run = mend(out, c, token, run);
    out.put_char(c);
    ++run;
  }
  set_check(out, run);
  return out.next;
}

}  // namespace morvik
