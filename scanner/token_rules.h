// SPDX-License-Identifier: MIT
// The division of the input into tokens by a fixed table of rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>


namespace morvik {

/// The kinds of token, in the priority order of their rules: at equal
/// length the earlier kind wins.
enum class TokenKind {
  LeadingSpaces,     ///< spaces at the start of a line
  SpaceRun,          ///< two or more spaces inside a line
  TabRun,            ///< one or more tabs
  LineEnd,           ///< one line feed
  CommentDelimiter,  ///< "(*" or "*)"
  Operator,          ///< one of kOperators
  Keyword,           ///< one of kKeywords
  Word,              ///< an identifier, a symbol run, or any other single byte
};
inline constexpr std::size_t kTokenKindCount = 8;

/// A matched token. `text` points into the input buffer and stays valid only
/// until the next call of next_token.
struct Token {
  TokenKind kind;
  const char* text;
  std::size_t length;

  std::string_view view() const { return {text, length}; }
};

/// The name of a kind, for messages and tests.
std::string_view token_kind_name(TokenKind kind);

/// The symbol characters, of which runs are words.
inline constexpr std::string_view kSymbolChars = "#%&*+,-./<=>@\\^{}~";

/// The bytes of identifiers, with underscores inside them: ASCII letters and digits.
constexpr bool is_letter_or_digit(std::size_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/// The bytes that an identifier goes on with, and the only bytes of names
/// in the file of definitions and the marks: letters, digits and
/// underscores. Any other byte could mean something to TeX.
constexpr bool is_name_byte(std::size_t c) { return is_letter_or_digit(c) || c == '_'; }

/// The blanks between words. Spaces and tabs make runs of their own kinds;
/// a single space, carriage return, form feed or vertical tab is a word of
/// its own, a separator.
constexpr bool is_separator_byte(std::size_t c) { return c == ' ' || c == '\r' || c == '\f' || c == '\v'; }
constexpr bool is_blank_byte(std::size_t c) { return c == '\t' || is_separator_byte(c); }

/// The operator spellings.
inline constexpr std::array<std::string_view, 21> kOperators = {
    "!", "(", ")", ",", ":", ";", "=", "?", "[", "]", "_",
    "->", ":=", "=>", ">>", "[>", "[]", "]|", "|[", "||", "|||",
};

/// The keyword spellings: each keyword in lower case and in its one mixed-case form.
inline constexpr std::array<std::string_view, 76> kKeywords = {
    "accept",        "Accept",        "actualizedby", "ActualizedBy", "any",
    "Any",           "behavior",      "Behavior",     "behaviour",    "Behaviour",
    "choice",        "Choice",        "endlib",       "EndLib",       "endproc",
    "EndProc",       "endspec",       "EndSpec",      "endtype",      "EndType",
    "eqns",          "Eqns",          "exit",         "Exit",         "for",
    "For",           "forall",        "ForAll",       "formaleqns",   "FormalEqns",
    "formalopns",    "FormalOpns",    "formalsorts",  "FormalSorts",  "hide",
    "Hide",          "i",             "I",            "in",           "In",
    "is",            "Is",            "let",          "Let",          "library",
    "Library",       "noexit",        "NoExit",       "of",           "Of",
    "ofsort",        "OfSort",        "opnnames",     "OpnNames",     "opns",
    "Opns",          "par",           "Par",          "process",      "Process",
    "renamedby",     "RenamedBy",     "sortnames",    "SortNames",    "sorts",
    "Sorts",         "specification", "Specification", "stop",        "Stop",
    "type",          "Type",          "using",        "Using",        "where",
    "Where",
};

/// What a match found: a token of `length` bytes, or, with length 0, that
/// the rules need the byte after the buffered text to decide.
struct Match {
  TokenKind kind;
  std::size_t length;
};


/// Matches the next token of standard input into `token`; false at the end
/// of the input.
bool next_token(Token& token);

/// The buffered input as the shortcut through plain text sees it: the text,
/// the scan position, the end of the valid bytes (an end marker lies there,
/// and 16 bytes after a token's start may be read), and whether the next
/// token begins a line (at the start of the input and after a line feed).
struct ScanWindow {
  const char* text;
  std::size_t position;
  std::size_t end;
  bool at_line_start;
};
ScanWindow scan_window();

/// Takes the buffered text up to `position` as matched; `at_line_start`
/// says whether the last token in it was a line feed.
void consume_to(std::size_t position, bool at_line_start);

/// The buffered text from `stop` on, hidden so that the scan window ends
/// at `stop` as if the rest were not read yet: end markers stand there
/// until show_text puts the bytes back. Nothing may be read or consumed
/// past `stop` in between.
struct HiddenText {
  std::size_t stop;
  std::size_t end;
  char bytes[2];
};
HiddenText hide_text_from(std::size_t stop);
void show_text(const HiddenText& hidden);

}  // namespace morvik
