// SPDX-License-Identifier: MIT
// The marks that --links puts on process instantiations, taken off again:
// what is left must be the output without --links, but for the breaks of
// long text, which the marks' own bytes move.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::testing {

/// `latex` without its marks "\morvikcall{SCOPE}{NAME}{TEXT}", each
/// replaced by its TEXT; nothing when a mark is not well formed: SCOPE of
/// letters, digits, underscores and "/", NAME of the same without "/" and
/// not empty, TEXT without braces. The input's own backslashes are written
/// as "$\backslash$", so the mark's spelling comes from --links alone.
inline std::optional<std::string> strip_call_marks(std::string_view latex) {
  constexpr std::string_view kMark = "\\morvikcall{";
  const auto name_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  // The argument at `at`, up to its closing brace and the next one's
  // opening; its end, or npos when a byte is not allowed in it.
  const auto argument = [&](std::size_t at, bool slashes) {
    while (at < latex.size() && (name_byte(latex[at]) || (slashes && latex[at] == '/'))) ++at;
    return latex.substr(at, 2) == "}{" ? at + 2 : std::string_view::npos;
  };
  std::string plain;
  std::size_t from = 0;
  for (std::size_t at; (at = latex.find(kMark, from)) != std::string_view::npos;) {
    plain.append(latex.substr(from, at - from));
    const std::size_t name = argument(at + kMark.size(), true);
    if (name == std::string_view::npos || !name_byte(latex[name])) return std::nullopt;
    const std::size_t text = argument(name, false);
    if (text == std::string_view::npos) return std::nullopt;
    const std::size_t end = latex.find_first_of("{}", text);
    if (end == std::string_view::npos || latex[end] != '}') return std::nullopt;
    plain.append(latex.substr(text, end - text));
    from = end + 1;
  }
  plain.append(latex.substr(from));
  return plain;
}

/// `latex` without the breaks of long lines ("%" and a line feed) and of
/// long runs of characters ("\/"). The input's own "%" is written as "\%",
/// and a backslash as "$\backslash$", so the breaks are all the program's.
inline std::string strip_breaks(std::string_view latex) {
  std::string plain;
  for (std::size_t i = 0; i < latex.size(); ++i) {
    const bool escaped = i > 0 && latex[i - 1] == '\\';
    if (latex.substr(i, 2) == "%\n" && !escaped) {
      ++i;
      continue;
    }
    if (latex.substr(i, 2) == "\\/" && !escaped) {
      ++i;
      continue;
    }
    plain += latex[i];
  }
  return plain;
}

}  // namespace morvik::testing
