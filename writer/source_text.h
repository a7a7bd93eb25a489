// SPDX-License-Identifier: MIT
// The source text of each output line, for morvik.sty to give the PDF as
// the text that a copy from it yields (the option --source-text): the
// line as it stands in the source, every byte and blank of it, rather than
// the glyphs it is set with.
//
// At the end of each output line, just before its line end (the "\\", or
// the numbered "\`\footnotesize<number>\\"), and after any other mark
// there, the line's text is written as
//
//   \morviksource{HEX}
//
// HEX being the text in UTF-16BE, four upper-case hexadecimal digits for
// each code unit, without a byte order mark: a character past U+FFFF is
// its two surrogates, a tab 0009. NUL and each byte that is no part of a
// well-formed UTF-8 sequence, which the writer shows by its value, are
// U+FFFD. The text is the line without its line feed, and without a
// carriage return just before it, which belongs to the line end; any other
// carriage return is text. An empty line gets "\morviksource{}", so that
// every line has its mark but one longer than kSourceTextLimit bytes,
// which gets none: the package sets that one without. A last line that no
// line feed ends gets its mark at the end of the output, unless it is
// empty (the input ends with a line feed, or is empty).
//
// The mark is written whole, and counts as output for the breaks of long
// text (OutputLimits): a break may come before it, never inside it. Taking
// the marks off gives the output without the option, byte for byte, but
// for those breaks, which the marks' own bytes move.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "writer/output.h"

namespace morvik {

/// The longest line, in bytes of source text, that gets its mark: 16 KiB
/// of hexadecimal digits at most, well inside TeX's input buffer.
inline constexpr std::size_t kSourceTextLimit = 4096;

/// The source bytes of the line being converted, as far as a mark can
/// hold them, and how many there are in all.
struct SourceLine {
  std::size_t length = 0;
  /// One more than the limit: the carriage return before a line feed.
  std::array<char, kSourceTextLimit + 1> bytes;
};

/// Adds bytes of the line, in the order of the source.
inline void add_source(SourceLine& line, const char* text, std::size_t size) {
  if (line.length < line.bytes.size()) {
    const std::size_t room = line.bytes.size() - line.length;
    std::memcpy(line.bytes.data() + line.length, text, size < room ? size : room);
  }
  line.length += size;
}

/// Before the line end that a line feed ends the line with: its mark.
/// The next line begins.
void mark_source_line(SourceLine& line, Output& out);

/// At the end of the input: the mark of a last line with text that no line
/// feed ended.
void finish_source(SourceLine& line, Output& out);

}  // namespace morvik
