// Source text written so that LaTeX prints it as it stands, and the
// handlers for words and comment delimiters.
#pragma once

#include <array>
#include <string_view>

#include "scanner/token_rules.h"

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

/// Writes the token's text through the escape table (a hyphen stays a
/// hyphen in comments), then advances the columns by its length.
void write_escaped(const Token& token);

/// Handlers for words and for "(*" and "*)", which flip comment mode.
void handle_word(const Token& token);
void handle_comment_delimiter(const Token& token);

}  // namespace morvik
