#include "driver/converter.h"

#include <array>
#include <string_view>

#include "driver/plain_run.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {
namespace {

using Handler = void (*)(const Token&);

// Indexed by TokenKind, in its order.
constexpr std::array<Handler, kTokenKindCount> kHandlers = {
    handle_blanks,             // LeadingSpaces
    handle_blanks,             // SpaceRun
    handle_tabs,               // TabRun
    end_line,                  // LineEnd
    handle_comment_delimiter,  // CommentDelimiter
    handle_operator,           // Operator
    handle_keyword,            // Keyword
    handle_word,               // Word
};
static_assert(static_cast<std::size_t>(TokenKind::Word) + 1 == kTokenKindCount);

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
    convert_plain_run();
    if (!next_token(token)) return 0;
    kHandlers[static_cast<std::size_t>(token.kind)](token);
  }
}

int run_converter_token_by_token() {
  Token token;
  while (next_token(token)) kHandlers[static_cast<std::size_t>(token.kind)](token);
  return 0;
}

}  // namespace morvik
