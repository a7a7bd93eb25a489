#include "driver/converter.h"
#include "writer/output.h"

int main(int argc, char** argv) {
  morvik::handle_command_line(argc, argv);
  const int status = morvik::run_converter();
  morvik::flush_output();
  return status;
}
