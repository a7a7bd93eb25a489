#include "writer/escape.h"

#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

void write_escaped(const Token& token) {
  const bool in_comment = layout_state().in_comment != 0;
  const char* text = token.text;
  const char* const end = text + token.length;
  while (text < end) {
    // Copy the run that needs no escape in one go.
    const char* run = text;
    while (run < end && kEscape[static_cast<unsigned char>(*run)].empty()) ++run;
    put({text, static_cast<std::size_t>(run - text)});
    if (run == end) break;
    if (*run == '-' && in_comment) {
      put_char('-');
    } else {
      put(kEscape[static_cast<unsigned char>(*run)]);
    }
    text = run + 1;
  }
  advance_columns(token.length);
}

void handle_word(const Token& token) {
  start_text(token.text[0]);
  write_escaped(token);
}

void handle_comment_delimiter(const Token& token) {
  start_text(token.text[0]);
  layout_state().in_comment ^= 1;
  write_escaped(token);
}

}  // namespace morvik
