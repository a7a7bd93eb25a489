// The command line and the token loop.
#pragma once

namespace morvik {

/// The program name used in messages.
inline constexpr const char* kProgramName = "morvik";

/// Reads the arguments after the program name: "-n" turns numbering on,
/// anything else is complained about on standard output and ignored.
void handle_command_line(int argc, const char* const* argv);

struct Token;

/// Passes the token to the writer's handler for its kind.
void handle_token(const Token& token);

/// Converts all of standard input; returns 0 when the input is exhausted.
int run_converter();

/// The same conversion with every token matched and handled on its own,
/// without the shortcut for plain text; tests compare the two.
int run_converter_token_by_token();

}  // namespace morvik
