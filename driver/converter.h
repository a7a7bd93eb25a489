// SPDX-License-Identifier: MIT
// The command line and the token loop.
#pragma once

#include "scanner/input_buffer.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {

/// The program name used in messages.
inline constexpr const char* kProgramName = "morvik";

/// The writer's state of a run: the layout of the line being converted and
/// the output cursor. The driver owns it and hands it to the writer.
struct Conversion {
  LayoutState layout;
  Output out;
};

/// What the command line asks for: the conversion, or an end before any
/// input is read, with `exit_status` (after --help, --version or a mistake).
struct CommandLine {
  bool convert = true;
  int exit_status = 0;
};

/// Reads the arguments after the program name: none, or "-n", which turns
/// numbering on, lead to the conversion; "--help" and "--version" are
/// answered on standard output; anything else is a mistake, reported with
/// the usage on standard error.
CommandLine handle_command_line(int argc, const char* const* argv, Conversion& run);

/// Passes the token to the writer's handler for its kind, on the given
/// state. A switch rather than a table of pointers, so that the compiler can
/// inline the handlers; with no default, it warns when a kind is left out.
[[gnu::always_inline]] inline void handle_token(LayoutState& layout, Output& out, const Token& token) {
  switch (token.kind) {
    case TokenKind::LeadingSpaces:
    case TokenKind::SpaceRun: handle_blanks(layout, token.length); return;
    case TokenKind::TabRun: handle_tabs(layout, token.length); return;
    case TokenKind::LineEnd: end_line(layout, out); return;
    case TokenKind::CommentDelimiter: handle_comment_delimiter(layout, out, token); return;
    case TokenKind::Operator: handle_operator(layout, out, token); return;
    case TokenKind::Keyword: handle_keyword(layout, out, token); return;
    case TokenKind::Word: handle_word(layout, out, token); return;
  }
}

/// Converts all of the input; returns 0 when the input is exhausted.
int run_converter(Conversion& run);

/// The same conversion with every token matched and handled on its own,
/// without the shortcut for plain text; tests compare the two.
int run_converter_token_by_token(Conversion& run);

/// Starts a run afresh on another input and output, numbered or not (tests
/// and fuzzing); the fatal handler stays as it is.
void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered);

}  // namespace morvik
