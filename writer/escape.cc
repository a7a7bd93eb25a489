#include "writer/escape.h"

#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {
namespace {

constexpr std::array<ShortText, 256> kEscapeText = [] {
  std::array<ShortText, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) t[c] = ShortText(kEscape[c]);
  return t;
}();

}  // namespace

void write_escaped(const Token& token) {
  const char* text = token.text;
  const char* const end = text + token.length;
  const bool in_comment = layout_state().in_comment != 0;
  for (;;) {
    // Copy the run that needs no escape in one go.
    const char* run = text;
    while (run < end && kEscapeText[static_cast<unsigned char>(*run)].size == 0) ++run;
    put_padded(text, static_cast<std::size_t>(run - text));
    if (run == end) break;
    if (*run == '-' && in_comment) {
      put_char('-');
    } else {
      put(kEscapeText[static_cast<unsigned char>(*run)]);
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
