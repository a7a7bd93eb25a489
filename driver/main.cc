// SPDX-License-Identifier: MIT

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "driver/command_line.h"
#include "driver/converter.h"
#include "driver/copy_files.h"
#include "scanner/input_buffer.h"
#include "writer/output.h"

namespace {

// The state of the run, where the fatal handler can write out what has been
// converted before it ends the run.
morvik::Conversion conversion;
// The tracker of definitions, for --definitions=FILE and --copy=BASE.
morvik::Definitions definitions;
int definitions_file = -1;
// The fragment's temporary file of --copy=BASE, or -1.
int fragment_file = -1;

bool discard(void*, const char*, std::size_t) { return true; }

// A fatal error keeps what was converted on standard output; a copy is
// never put in place half made, and its temporary files go.
[[noreturn]] void exit_after_writing_out(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  if (fragment_file >= 0) {
    morvik::abandon_copy();
  } else {
    morvik::flush(conversion.out);
  }
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  morvik::set_fatal_handler(exit_after_writing_out);
  const morvik::CommandLine command_line = morvik::handle_command_line(argc, argv, conversion);
  int status = command_line.exit_status;
  const bool tracked = command_line.definitions_file >= 0 || command_line.links;
  const morvik::MarkOptions marks = command_line.marks;
  if (command_line.copy) {
    fragment_file = command_line.fragment_file;
    morvik::set_output_sink({morvik::write_copy_fragment, nullptr, false});
    conversion.out = morvik::Output{};
  }
  if (command_line.convert && !tracked) {
    status = morvik::run_converter(conversion, morvik::Watch::Nothing, nullptr, morvik::Matching::Shortcut, marks);
  }
  if (command_line.convert && tracked) {
    // The marks need the tracker's scopes even when no file is asked for.
    definitions_file = command_line.definitions_file;
    morvik::start_definitions(definitions, definitions_file >= 0
                                               ? morvik::OutputSink{morvik::write_to_descriptor, &definitions_file, false}
                                               : morvik::OutputSink{discard, nullptr, false});
    const morvik::Watch watch = command_line.links ? morvik::Watch::Links : morvik::Watch::Definitions;
    status = morvik::run_converter(conversion, watch, &definitions, morvik::Matching::Shortcut, marks);
    if (definitions_file >= 0) morvik::close_definitions_file(definitions_file);
  }
  morvik::flush(conversion.out);
  if (command_line.copy) {
    status = status == 0 ? morvik::finish_copy(command_line.stamp, morvik::kVersion) : status;
    if (status != 0) morvik::abandon_copy();
  }
  return status;
}
