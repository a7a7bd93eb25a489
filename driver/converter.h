// SPDX-License-Identifier: MIT
// The command line and the token loop.
#pragma once

#include "scanner/input_buffer.h"
#include "scanner/token_rules.h"
#include "writer/definitions.h"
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
/// `definitions_file` is the file descriptor, opened for writing, of the
/// file that --definitions=FILE names, or -1; `links` asks for the marks of
/// --links.
struct CommandLine {
  bool convert = true;
  int exit_status = 0;
  int definitions_file = -1;
  bool links = false;
};

/// Reads the arguments after the program name: none, or any of "-n", which
/// turns numbering on, "--definitions=FILE", which asks for the file of
/// definitions, and "--links", which asks for the marks on process
/// instantiations, each at most once and in any order, lead to the
/// conversion; "--help" and "--version", each alone, are answered on
/// standard output; anything else is a mistake, reported with the usage on
/// standard error. FILE is opened (created, or emptied) only when the whole
/// command line is right; it may not be the file standard input or standard
/// output is.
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

/// The same conversion, with every token shown to the tracker of
/// definitions; at the end the tracker reports what is still open and
/// writes out its file. The shortcut converts as in run_converter, and the
/// tracker then looks at what it converted; tokens of the token loop go to
/// the tracker before the writer handles them.
int run_converter_with_definitions(Conversion& run, Definitions& definitions);

/// The same with every token matched on its own and shown to the tracker,
/// then to the writer; tests compare the two.
int run_converter_with_definitions_token_by_token(Conversion& run, Definitions& definitions);

/// The same with the marks on process instantiations (writer/links.h),
/// which take their scope from the tracker. A name waits for its "[" in
/// the output buffer, which the shortcut would write past: the shortcut
/// stops before each name that a "[" may follow, and the token loop takes
/// the tokens from there to the "[".
int run_converter_with_links(Conversion& run, Definitions& definitions);

/// The same with every token matched on its own; tests compare the two.
int run_converter_with_links_token_by_token(Conversion& run, Definitions& definitions);

/// Starts a run afresh on another input and output, numbered or not (tests
/// and fuzzing); the fatal handler stays as it is.
void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered);

}  // namespace morvik
