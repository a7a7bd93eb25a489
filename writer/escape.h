// Source text written so that LaTeX prints it as it stands, and the
// handlers for words and comment delimiters.
#pragma once

#include <array>
#include <string_view>

#include "scanner/token_rules.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

/// The LaTeX for each byte; an empty entry means the byte is written as it is.
/// The hyphen's entry is its rendering outside comments.
inline constexpr std::array<std::string_view, 256> kEscape = [] {
  std::array<std::string_view, 256> t{};
  t.fill("");  // not a null view: GCC 12 cannot copy those in constant expressions
  t['#'] = "\\#";
  t['$'] = "\\$";
  t['%'] = "\\%";
  t['&'] = "\\&";
  t['{'] = "\\{";
  t['}'] = "\\}";
  t['<'] = "$<$";  // in text fonts these would come out as other glyphs
  t['>'] = "$>$";
  t['|'] = "$|$";
  t['-'] = "$-$";  // a minus sign, not a hyphen
  t['~'] = "$\\sim$";
  t['^'] = "\\^{}";
  t['_'] = "\\_\\,";  // the thin space keeps runs of underscores apart
  t['\\'] = "$\\backslash$";
  return t;
}();

static_assert(kEscape['\\'] == "$\\backslash$");
static_assert(kEscape['a'].empty() && kEscape[0].empty() && kEscape[0xff].empty());

/// Appends `length` bytes of text through the escape table; in comments a
/// hyphen stays a hyphen.
[[gnu::noinline]] char* put_escaped(char* next, const char* text, std::size_t length, bool in_comment);

/// Writes the token's text through the escape table, then advances the
/// columns by its length.
inline void write_escaped(LayoutState& layout, Output& out, const Token& token) {
  out.next = put_escaped(out.next, token.text, token.length, layout.in_comment != 0);
  advance_columns(layout, token.length);
}

/// Handlers for words and for "(*" and "*)", which flip comment mode.
inline void handle_word(LayoutState& layout, Output& out, const Token& token) {
  start_text(layout, out, token.text[0]);
  write_escaped(layout, out, token);
}

/// The delimiters need no escapes, so their text is copied as it stands.
static_assert(kEscape['('].empty() && kEscape['*'].empty() && kEscape[')'].empty());
inline void handle_comment_delimiter(LayoutState& layout, Output& out, const Token& token) {
  start_text(layout, out, token.text[0]);
  layout.in_comment ^= 1;
  out.put_padded(token.text, token.length);
  advance_columns(layout, token.length);
}

}  // namespace morvik
