// SPDX-License-Identifier: MIT
// Breaks that long text needs for TeX: an output line too long for TeX's
// input buffer, and a run of characters too long for XeTeX to set as one
// word (see OutputLimits). Each is checked where output_check_at says; the
// rest of the time they cost one comparison.
#pragma once

#include <cstddef>

#include "writer/output.h"

namespace morvik {

/// Whether the byte `c`, after `before`, ends a run of characters that TeX
/// sets as one word: a blank (glue), a line end, math, the end of a group
/// (a font change, a macro) and the tabbing, spacing and italic correction
/// commands "\>", "\," and "\/". An escaped character ("\#", "\}") goes on
/// with the run, as does a "%" and line feed, which TeX reads as nothing.
/// Where in doubt a byte goes on with it, so that runs are never shorter
/// than TeX's words.
constexpr bool ends_run(char c, char before) {
  switch (c) {
    case ' ':
    case '\r':
    case '\n':
    case '$':
    case '>': return true;
    case '}': return before != '\\';
    case ',':
    case '/': return before == '\\';
    default: return false;
  }
}

/// A byte of plain text (written as it stands) that ends a run, and before
/// which no break is put: TeX would drop a blank at the start of a line.
constexpr bool is_blank(char c) { return c == ' ' || c == '\r'; }

/// Before the buffer up to `end` is written out: keeps what a look at the
/// run before a later cursor needs past the buffer's start.
/// forget_written starts afresh.
void remember_written(const char* end);
void forget_written();

/// After bytes before the cursor were moved inside the buffer: the next
/// look at the run reads it afresh.
void forget_known_run();

/// Whether the byte at `i` of a text begins a token.
using TokenStarts = bool (*)(const char* text, std::size_t i);

/// Appends plain text with the breaks it needs: "\/" before each byte at
/// which the run has reached the limit of a word, and, before the bytes at
/// which `starts` (when given) says a token begins, "%" and a line feed
/// where the line has grown past its limit, as mend_long_text does before a
/// rendering. Returns the new cursor.
[[gnu::cold]] char* put_plain_mended(char* next, const char* text, std::size_t size, TokenStarts starts);

}  // namespace morvik
