// SPDX-License-Identifier: MIT
// Keywords in bold and operators as the enclosing document's macros or as
// short math.
#pragma once

#include <array>
#include <cstring>
#include <string_view>

#include "scanner/spellings.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

struct OperatorRendering {
  std::string_view text;
  std::string_view latex;
};

/// Operators that are not written as they stand. The macros are the
/// enclosing document's: \bec, \imp, \ena, \dis, \cho and \map.
inline constexpr std::array<OperatorRendering, 11> kOperatorRenderings = {{
    {":=", "{\\bec}"},
    {"=>", "{\\imp}"},
    {">>", "{\\ena}"},
    {"[>", "{\\dis}"},
    {"||", "$||$"},
    {"|||", "$|||$"},
    {"]|", "$]|$"},
    {"|[", "$|[$"},
    {"[]", "{\\cho}"},
    {"->", "{\\map}"},
    {"_", kEscape['_']},  // the operator looks like the underscore in a word
}};

/// The renderings as short literals, and their spellings for lookup.
extern const std::array<ShortText, kOperatorRenderings.size()> kRenderingText;
inline constexpr ShortSpellingTable kRenderedOperators = [] {
  std::array<std::string_view, kOperatorRenderings.size()> texts{};
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = kOperatorRenderings[k].text;
  return ShortSpellingTable(texts);
}();
static_assert(kRenderedOperators.find("|||") == 5 && kRenderedOperators.find("|") < 0 && kRenderedOperators.find("[]") == 8);

/// The operator's rendering, or null when it is written as it stands; the
/// text lies in the input buffer (see Output::put_padded).
inline const ShortText* rendering_of(const Token& token) {
  const int k = kRenderedOperators.find_padded(token.text, token.length);
  return k >= 0 ? &kRenderingText[static_cast<std::size_t>(k)] : nullptr;
}

/// Writes a keyword's text in bold, as keywords are set outside comments;
/// the text lies in the input buffer.
inline constexpr ShortText kBoldOpening("{\\bf ");
inline void put_bold_keyword(Output& out, const char* text, std::size_t length) {
  if (length >= kShortCopy || out.room() < 3 * kShortCopy) {
    out.put(kBoldOpening);
    out.put_padded(text, length);
    out.put_char('}');
    return;
  }
  // The usual case, all in place after one check of the room: a keyword is
  // shorter than 16 bytes.
  std::memcpy(out.next, &kBoldOpening, kShortCopy);
  out.next += kBoldOpening.size;
  std::memcpy(out.next, text, kShortCopy);
  out.next[length] = '}';
  out.next += length + 1;
}

/// Writes the operator's rendering (from rendering_of, looked up once by the
/// caller), then advances the columns.
inline void write_operator(LayoutState& layout, Output& out, const Token& token, const ShortText* rendering) {
  if (rendering != nullptr) {
    out.put(*rendering);
  } else {
    out.put_padded(token.text, token.length);
  }
  advance_columns(layout, token.length);
}

/// Keywords are bold outside comments, and written as they stand inside.
inline bool keywords_bold(const LayoutState& layout) { return layout.in_comment == 0; }

/// Handlers: keywords are bold outside comments; operators look the same everywhere.
inline void handle_keyword(LayoutState& layout, Output& out, const Token& token) {
  align_output(layout, out);
  keep_text_short(out, token.text[0]);
  if (!keywords_bold(layout)) {
    write_escaped(layout, out, token);  // unchanged: keywords are letters only
    return;
  }
  put_bold_keyword(out, token.text, token.length);
  advance_columns(layout, token.length);
}

[[gnu::always_inline]] inline void handle_operator(LayoutState& layout, Output& out, const Token& token) {
  const ShortText* rendering = rendering_of(token);
  start_text(layout, out, rendering != nullptr ? rendering->bytes[0] : token.text[0]);
  write_operator(layout, out, token, rendering);
}

}  // namespace morvik
