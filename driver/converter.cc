#include "driver/converter.h"

#include <string_view>

#include "driver/fast_path.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {

void handle_token(const Token& token) { handle_token(the_layout, the_output, token); }

namespace {

void complain(std::string_view what, std::string_view argument) {
  Output& out = the_output;
  out.put(kProgramName);
  out.put(what);
  out.put(argument);
  out.put_line_feed();
}

}  // namespace

void handle_command_line(int argc, const char* const* argv) {
  if (argc == 2) {
    if (std::string_view(argv[1]) == "-n") {
      number_lines();
    } else {
      complain(": unknown option ", argv[1]);
    }
  } else if (argc > 2) {
    complain(": too many arguments", "");
  }
}

int run_converter() {
  Token token;
  for (;;) {
    convert_common_tokens();
    if (!next_token(token)) return 0;
    handle_token(token);
  }
}

int run_converter_token_by_token() {
  Token token;
  while (next_token(token)) handle_token(token);
  return 0;
}

}  // namespace morvik
