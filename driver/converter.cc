#include "driver/converter.h"

#include <string_view>

#include "driver/fast_path.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {

// A switch rather than a table of pointers, so that the compiler can inline
// the handlers; with no default, it warns when a kind is left out.
void handle_token(const Token& token) {
  switch (token.kind) {
    case TokenKind::LeadingSpaces:
    case TokenKind::SpaceRun: handle_blanks(token); return;
    case TokenKind::TabRun: handle_tabs(token); return;
    case TokenKind::LineEnd: end_line(token); return;
    case TokenKind::CommentDelimiter: handle_comment_delimiter(token); return;
    case TokenKind::Operator: handle_operator(token); return;
    case TokenKind::Keyword: handle_keyword(token); return;
    case TokenKind::Word: handle_word(token); return;
  }
}

namespace {

void complain(std::string_view what, std::string_view argument) {
  put(kProgramName);
  put(what);
  put(argument);
  put_line_feed();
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
