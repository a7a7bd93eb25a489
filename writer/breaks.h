// SPDX-License-Identifier: MIT
// Breaks that long text needs for TeX: an output line too long for TeX's
// input buffer, and a run of characters too long for XeTeX to set as one
// word (see OutputLimits). Each is checked where OutputState::check_at says;
// the rest of the time they cost one comparison.
#pragma once

#include <cstddef>

#include "writer/output.h"

namespace morvik {

/// Before a rendering that begins with `first`, where the output has passed
/// OutputState::check_at: splits a long run of characters with "\/", then
/// ends a long line with "%" and a line feed, unless `first` is a space or a
/// carriage return (TeX would drop those at the start of the next line, and
/// they end the run). Sets check_at anew.
[[gnu::cold]] char* mend_long_text(char* next, char first);

/// Before a rendering that begins with `first`: text grown past a limit
/// gets its break.
inline void keep_text_short(Output& out, char first) {
  if (out.check_room() <= 0) [[unlikely]] out.next = mend_long_text(out.next, first);
}

/// Whether the byte at `i` of a text begins a token.
using TokenStarts = bool (*)(const char* text, std::size_t i);

/// Appends plain text with the breaks it needs: "\/" before each byte at
/// which the run has reached the limit of a word, and, before the bytes at
/// which `starts` (when given) says a token begins, "%" and a line feed
/// where the line has grown past its limit, as mend_long_text does before a
/// rendering. Returns the new cursor.
[[gnu::cold]] char* put_plain_mended(char* next, const char* text, std::size_t size, TokenStarts starts);

}  // namespace morvik
