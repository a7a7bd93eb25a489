// Keeps the output line in step with the input line: indentation, gaps to
// tab stops, and the line ends with or without numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scanner/token_rules.h"
#include "writer/output.h"

namespace morvik {

/// Tab stops of the enclosing tabbing environment lie every kTabWidth columns.
inline constexpr std::int64_t kTabWidth = 8;

/// The state of the current output line. Columns count source bytes (tabs
/// expanded), never output characters. 64-bit, so that no input is too long.
struct LayoutState {
  std::int64_t input_column = 0;       ///< columns of the input line consumed
  std::int64_t output_column = 0;      ///< column the output is known to have reached; 0 while nothing is written
  std::int64_t tab_stops_emitted = 0;  ///< "\>" written since the line began
  std::int32_t in_comment = 0;         ///< 1 between comment delimiters
  std::int64_t line_number = 0;        ///< next number to print; 0 when numbering is off
};

/// The one layout state of the run.
extern LayoutState the_layout;
inline LayoutState& layout_state() { return the_layout; }

/// Turns line numbering on, starting at 1.
void number_lines();

/// "\hspace" of half an em for each of `columns` columns.
void put_indentation(std::int64_t columns);

/// Moves the output on to the tab stop after the input column, inside a line.
void advance_to_tab_stop();

/// Before a token is written: brings the output up to the input column, with
/// "\hspace" at the start of a line and tab-stop advances within it.
inline void align_output() {
  LayoutState& layout = the_layout;
  if (layout.output_column >= layout.input_column) return;
  if (layout.output_column == 0) {  // nothing written on the line yet
    layout.output_column = layout.input_column;
    put_indentation(layout.input_column);
    return;
  }
  advance_to_tab_stop();
}

/// align_output for a token whose rendering begins with `first_written`; at
/// the very start of an unindented line it also guards "[" and "*" from the
/// previous line break.
inline void start_text(char first_written) {
  // LaTeX reads the line break \\ together with what follows it, even across
  // the line feed: a "*" would make it \\*, and a "[" would open an optional
  // length. An empty group keeps them apart.
  if (the_layout.output_column == 0 && the_layout.input_column == 0) {
    if (first_written == '[' || first_written == '*') put("{}");
    return;
  }
  align_output();
}

/// After a token is written: both columns move on by its source length.
inline void advance_columns(std::size_t length) {
  the_layout.input_column += static_cast<std::int64_t>(length);
  the_layout.output_column += static_cast<std::int64_t>(length);
}

/// Handlers: blanks and tabs only move the input column; a line feed ends the line.
void handle_blanks(const Token& token);
void handle_tabs(const Token& token);
void end_line(const Token& token);

/// Back to the state at the start of a run (tests and fuzzing).
void reset_layout();

}  // namespace morvik
