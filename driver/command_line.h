// SPDX-License-Identifier: MIT
// The command line: the options, the answers to --help and --version, and
// the mistakes.
#pragma once

#include "driver/conversion.h"
#include "writer/marks.h"

namespace morvik {

/// The program name used in messages.
inline constexpr const char* kProgramName = "morvik";

/// What the command line asks for: the conversion, or an end before any
/// input is read, with `exit_status` (after --help, --version or a mistake).
/// `definitions_file` is the file descriptor, opened for writing, of the
/// file that --definitions=FILE names, or -1; `links` asks for the marks of
/// --links, `marks` for those of --columns, --comments and --source-text.
struct CommandLine {
  bool convert = true;
  int exit_status = 0;
  int definitions_file = -1;
  bool links = false;
  MarkOptions marks{};
};

/// Reads the arguments after the program name: none, or any of "-n", which
/// turns numbering on, "--definitions=FILE", which asks for the file of
/// definitions, "--links", which asks for the marks on process
/// instantiations, "--columns", which asks for the source columns of the
/// text after gaps, "--comments", which asks for the marks of comment
/// text, and "--source-text", which asks for each line's source text, each
/// at most once and in any order, lead to the
/// conversion; "--help" and "--version", each alone, are answered on
/// standard output; anything else is a mistake, reported with the usage on
/// standard error. FILE is opened (created, or emptied) only when the whole
/// command line is right; it may not be the file standard input or standard
/// output is.
CommandLine handle_command_line(int argc, const char* const* argv, Conversion& run);

}  // namespace morvik
