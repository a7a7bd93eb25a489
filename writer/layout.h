// SPDX-License-Identifier: MIT
// Keeps the output line in step with the input line: indentation, gaps to
// tab stops, and the line ends with or without numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "writer/breaks.h"
#include "writer/output.h"

namespace morvik {

/// Tab stops of the enclosing tabbing environment lie every kTabWidth columns.
inline constexpr std::int64_t kTabWidth = 8;
inline constexpr int kTabShift = 3;
static_assert(kTabWidth == std::int64_t{1} << kTabShift);

/// The state of the current output line. Columns count source bytes (tabs
/// expanded), never output characters. 64-bit, so that no input is too long.
struct LayoutState {
  std::int64_t input_column = 0;       ///< columns of the input line consumed
  std::int64_t output_column = 0;      ///< column the output is known to have reached; 0 while nothing is written
  std::int64_t tab_stops_emitted = 0;  ///< "\>" written since the line began
  std::int32_t in_comment = 0;         ///< 1 between comment delimiters
  std::int64_t line_number = 0;        ///< next number to print; 0 when numbering is off
  bool after_gap = false;              ///< blanks or tabs since the last text written on the line
};

/// Indentations of fewer columns than this are ready made.
inline constexpr std::int64_t kReadyIndentations = 200;
extern const std::array<ShortText, kReadyIndentations> kIndentations;

/// Appends "\hspace" of half an em for each of `columns` columns; a wider
/// indentation is several, each of at most 100 em.
[[gnu::cold]] char* put_long_indentation(char* next, std::int64_t columns);
[[gnu::always_inline]] inline void put_indentation(Output& out, std::int64_t columns) {
  if (columns < kReadyIndentations) {
    out.put(kIndentations[static_cast<std::size_t>(columns)]);
  } else {
    out.next = put_long_indentation(out.next, columns);
  }
}

/// Appends `count` times "\>"; up to kStopsAtOnce of them in one move.
inline constexpr char kTabStops[] = "\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>";
inline constexpr std::int64_t kStopsAtOnce = (sizeof kTabStops - 1) / 2;
[[gnu::cold]] char* put_many_tab_stops(char* next, std::int64_t count);
inline void put_tab_stops(Output& out, std::int64_t count) {
  if (count > kStopsAtOnce || out.room() < sizeof kTabStops) {
    out.next = put_many_tab_stops(out.next, count);
    return;
  }
  std::memcpy(out.next, kTabStops, sizeof kTabStops);
  out.next += 2 * count;
}

/// What a gap inside a line writes to pass `count` tab stops before the
/// text at source column `column`: "\>" each. Another writer of them
/// (writer/marks.h) changes the form and nothing else.
struct TabStops {
  void operator()(Output& out, std::int64_t count, std::int64_t /*column*/) const { put_tab_stops(out, count); }
};

/// Moves the output on to the tab stop after the input column, inside a line.
template <class PutStops = TabStops>
inline void advance_to_tab_stop(LayoutState& layout, Output& out, PutStops put_stops = {}) {
  // A gap inside a line goes on to the next tab stop; indentation written as
  // \hspace does not count as one.
  // The input column is past the output's, so at least 1, and the division
  // a shift.
  const std::int64_t target = ((layout.input_column - 1) >> kTabShift) + 1;
  layout.output_column = target * kTabWidth;
  if (layout.tab_stops_emitted < target) {
    keep_text_short(out, '\\');
    put_stops(out, target - layout.tab_stops_emitted, layout.input_column);
    layout.tab_stops_emitted = target;
  }
}

/// Before a token is written: brings the output up to the input column, with
/// "\hspace" at the start of a line and tab-stop advances within it.
template <class PutStops = TabStops>
[[gnu::always_inline]] inline void align_output(LayoutState& layout, Output& out, PutStops put_stops = {}) {
  if (layout.output_column >= layout.input_column) {
    // The text before a gap has already run past where the gap ends: a
    // space keeps the two apart, though no tab stop is passed.
    if (layout.after_gap) [[unlikely]] {
      out.put_char(' ');
      layout.after_gap = false;
    }
    return;
  }
  layout.after_gap = false;
  if (layout.output_column == 0) {  // nothing written on the line yet
    layout.output_column = layout.input_column;
    put_indentation(out, layout.input_column);
    return;
  }
  advance_to_tab_stop(layout, out, put_stops);
}

/// align_output for a token whose rendering begins with `first_written`; at
/// the very start of an unindented line it also guards "[" and "*" from the
/// previous line break. Then long text may get its break before the token.
inline constexpr ShortText kEmptyGroup("{}");
[[gnu::always_inline]] inline void start_text(LayoutState& layout, Output& out, char first_written) {
  // LaTeX reads the line break \\ together with what follows it, even across
  // the line feed: a "*" would make it \\*, and a "[" would open an optional
  // length. An empty group keeps them apart.
  if (layout.output_column == 0 && layout.input_column == 0) {
    if (first_written == '[' || first_written == '*') out.put(kEmptyGroup);
    return;
  }
  align_output(layout, out);
  keep_text_short(out, first_written);
}

/// After a token is written: both columns move on by its source length.
inline void advance_columns(LayoutState& layout, std::size_t length) {
  layout.input_column += static_cast<std::int64_t>(length);
  layout.output_column += static_cast<std::int64_t>(length);
}

/// Blanks and tabs only move the input column, and leave a gap for the
/// next text to keep.
inline void handle_blanks(LayoutState& layout, std::size_t length) {
  layout.input_column += static_cast<std::int64_t>(length);
  layout.after_gap = true;
}
inline void handle_tabs(LayoutState& layout, std::size_t length) {
  // Columns are never negative, so the division is a shift.
  layout.input_column = ((layout.input_column >> kTabShift) + static_cast<std::int64_t>(length)) << kTabShift;
  layout.after_gap = true;
}

/// Appends "\`\footnotesize<number>\\" and a line feed.
[[gnu::noinline]] char* put_numbered_line_end(char* next, std::int64_t number);

/// A line feed ends the output line.
inline void start_new_line(LayoutState& layout) {
  layout.input_column = 0;
  layout.output_column = 0;
  layout.tab_stops_emitted = 0;
  layout.after_gap = false;
}
inline void end_line(LayoutState& layout, Output& out) {
  start_new_line(layout);
  if (layout.line_number > 0) {
    out.next = put_numbered_line_end(out.next, layout.line_number++);
  } else {
    out.put_line_end();
  }
}

/// end_line for a caller that knows the lines are not numbered and the
/// output is not line-buffered.
inline void end_plain_line(LayoutState& layout, Output& out) {
  start_new_line(layout);
  out.put_line_end_unbuffered();
}

}  // namespace morvik
