// SPDX-License-Identifier: MIT
// The command line: the options, the answers to --help and --version, and
// the mistakes.
#pragma once

#include <string_view>

#include "driver/conversion.h"
#include "writer/marks.h"

namespace morvik {

/// The program name used in messages.
inline constexpr const char* kProgramName = "morvik";

/// What --version prints, and what ends the record of a copy.
inline constexpr std::string_view kVersion = "morvik " MORVIK_VERSION "\n";

/// What the command line asks for: the conversion, or an end before any
/// input is read, with `exit_status` (after --help, --version or a mistake).
/// `definitions_file` is the file descriptor, opened for writing, of the
/// file that --definitions=FILE names, or -1; `links` asks for the marks of
/// --links, `marks` for those of --columns, --comments and --source-text.
/// With --copy=BASE, `copy` is true, the fragment goes to `fragment_file`
/// (the descriptor of its temporary file; standard output is not written)
/// and `definitions_file` is that of the definitions, and the run ends with
/// finish_copy and `stamp`, the TEXT of --stamp=TEXT (empty without it).
struct CommandLine {
  bool convert = true;
  int exit_status = 0;
  int definitions_file = -1;
  bool links = false;
  MarkOptions marks{};
  bool copy = false;
  int fragment_file = -1;
  std::string_view stamp{};
};

/// Reads the arguments after the program name: none, or any of "-n", which
/// turns numbering on, "--definitions=FILE", which asks for the file of
/// definitions, "--links", which asks for the marks on process
/// instantiations, "--columns", which asks for the source columns of the
/// text after gaps, "--comments", which asks for the marks of comment
/// text, "--source-text", which asks for each line's source text,
/// "--copy=BASE", which writes the fragment, the definitions and the record
/// of a copy as BASE.tex, BASE.def and BASE.rec (driver/copy_files.h)
/// instead of standard output, and "--stamp=TEXT", which begins that
/// record, each at most once and in any order, lead to the conversion
/// (--copy and --definitions not together, --stamp only with --copy);
/// "--help" and "--version", each alone, are answered on
/// standard output; anything else is a mistake, reported with the usage on
/// standard error. FILE is opened (created, or emptied), and the temporary
/// files of BASE made, only when the whole command line is right; FILE may
/// not be the file standard input or standard output is.
CommandLine handle_command_line(int argc, const char* const* argv, Conversion& run);

}  // namespace morvik
