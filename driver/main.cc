// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstdlib>

#include "driver/converter.h"
#include "scanner/input_buffer.h"
#include "writer/output.h"

namespace {

// The state of the run, where the fatal handler can write out what has been
// converted before it ends the run.
morvik::Conversion conversion;

[[noreturn]] void exit_after_writing_out(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  morvik::flush(conversion.out);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  morvik::set_fatal_handler(exit_after_writing_out);
  const morvik::CommandLine command_line = morvik::handle_command_line(argc, argv, conversion);
  const int status = command_line.convert ? morvik::run_converter(conversion) : command_line.exit_status;
  morvik::flush(conversion.out);
  return status;
}
