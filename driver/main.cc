#include "driver/converter.h"
#include "writer/output.h"

int main(int argc, char** argv) {
  const morvik::CommandLine command_line = morvik::handle_command_line(argc, argv);
  const int status = command_line.convert ? morvik::run_converter() : command_line.exit_status;
  morvik::flush_output();
  return status;
}
