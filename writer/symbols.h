// Keywords in bold and operators as the enclosing document's macros or as
// short math.
#pragma once

#include <array>
#include <string_view>

#include "scanner/token_rules.h"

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

/// Writes the operator's rendering, then advances the columns.
void write_operator(const Token& token);

/// Handlers: keywords are bold outside comments; operators look the same everywhere.
void handle_keyword(const Token& token);
void handle_operator(const Token& token);

}  // namespace morvik
