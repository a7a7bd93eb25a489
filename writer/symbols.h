// Keywords in bold and operators as the enclosing document's macros or as
// short math.
#pragma once

#include <array>
#include <string_view>

#include "scanner/token_rules.h"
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
    {"_", "\\_\\,"},
}};

/// Writes a keyword's text in bold, as keywords are set outside comments;
/// the text lies in the input buffer (see put_padded).
inline void put_bold_keyword(const char* text, std::size_t length) {
  put("{\\bf ");
  put_padded(text, length);
  put_char('}');
}

/// Writes the operator's rendering, then advances the columns.
void write_operator(const Token& token);

/// Handlers: keywords are bold outside comments; operators look the same everywhere.
void handle_keyword(const Token& token);
void handle_operator(const Token& token);

}  // namespace morvik
