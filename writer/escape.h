// SPDX-License-Identifier: MIT
// Source text written so that LaTeX prints it as it stands, and the
// handlers for words and comment delimiters.
#pragma once

#include <array>
#include <string_view>

#include "scanner/token_rules.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

/// The bytes that are no text: NUL, and a byte above 127 that is not part
/// of a well-formed UTF-8 sequence (such a sequence is one token, so a
/// one-byte token above 127 is never part of one). TeX would read them as
/// something else, or stop; they are shown by their value instead.
constexpr bool shown_by_value(std::size_t c) { return c == 0 || c >= 0x80; }

/// A byte shown by its value: "$\langle$C1$\rangle$", in ASCII that any
/// document can set, the same on every engine.
inline constexpr std::size_t kByteFormSize = 20;
inline constexpr std::array<std::array<char, kByteFormSize>, 256> kByteForms = [] {
  std::array<std::array<char, kByteFormSize>, 256> t{};
  constexpr std::string_view kOpen = "$\\langle$", kClose = "$\\rangle$", kHex = "0123456789ABCDEF";
  static_assert(kOpen.size() + 2 + kClose.size() == kByteFormSize);
  for (std::size_t c = 0; c < t.size(); ++c) {
    std::size_t n = 0;
    for (char x : kOpen) t[c][n++] = x;
    t[c][n++] = kHex[c >> 4];
    t[c][n++] = kHex[c & 15];
    for (char x : kClose) t[c][n++] = x;
  }
  return t;
}();

/// The LaTeX for each byte; an empty entry means the byte is written as it is.
/// The hyphen's entry is its rendering outside comments.
inline constexpr std::array<std::string_view, 256> kEscape = [] {
  std::array<std::string_view, 256> t{};
  t.fill("");  // not a null view: GCC 12 cannot copy those in constant expressions
  for (std::size_t c = 0; c < t.size(); ++c) {
    if (shown_by_value(c)) t[c] = std::string_view(kByteForms[c].data(), kByteFormSize);
  }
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
static_assert(kEscape['a'].empty() && kEscape[0xc1] == "$\\langle$C1$\\rangle$" && kEscape[0] == "$\\langle$00$\\rangle$");

/// Appends `length` bytes of text through the escape table; in comments a
/// hyphen stays a hyphen.
[[gnu::noinline]] char* put_escaped(char* next, const char* text, std::size_t length, bool in_comment);

/// Writes the token's text through the escape table, then advances the
/// columns by its length.
inline void write_escaped(LayoutState& layout, Output& out, const Token& token) {
  out.next = put_escaped(out.next, token.text, token.length, layout.in_comment != 0);
  advance_columns(layout, token.length);
}

/// A word of more than one byte that begins above 127 is a well-formed
/// UTF-8 sequence: its bytes are one character, written as they stand.
inline bool is_utf8_sequence(const Token& token) {
  return token.length > 1 && static_cast<unsigned char>(token.text[0]) >= 0x80;
}

/// Handlers for words and for "(*" and "*)", which flip comment mode.
[[gnu::always_inline]] inline void handle_word(LayoutState& layout, Output& out, const Token& token) {
  start_text(layout, out, token.text[0]);
  if (is_utf8_sequence(token)) {
    out.put_padded(token.text, token.length);
    advance_columns(layout, token.length);
    return;
  }
  write_escaped(layout, out, token);
}

/// The delimiters need no escapes, so their text is copied as it stands.
static_assert(kEscape['('].empty() && kEscape['*'].empty() && kEscape[')'].empty());
[[gnu::always_inline]] inline void handle_comment_delimiter(LayoutState& layout, Output& out, const Token& token) {
  start_text(layout, out, token.text[0]);
  layout.in_comment ^= 1;
  out.put_padded(token.text, token.length);
  advance_columns(layout, token.length);
}

}  // namespace morvik
