// SPDX-License-Identifier: MIT
// Where the definitions of a specification lie: a tracker that sees every
// token before the writer does, and the file of TeX macro calls it writes
// for the package (the option --definitions=FILE).
//
// Each line of the file is one macro call: \morvikdefinition for each
// definition when it ends, and \morvikunclosed, \morvikunopened,
// \morvikopencomment, \morviktoodeep and \morviklongname for what is amiss.
// The manual page (man/morvik.1, --definitions) is where their arguments
// are described; the package reads them. Names hold only ASCII letters,
// digits and underscores, and the numbers only digits, so no line holds a
// TeX command of its own or an unbalanced brace, whatever the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/token_rules.h"
#include "writer/output.h"

namespace morvik {

enum class DefinitionKind : std::uint8_t { Specification, Process, Type };

/// The open definitions kept; one opened inside kDefinitionDepth others is
/// reported by \morviktoodeep and not kept; the next closing keyword ends
/// it, whatever its kind.
inline constexpr std::size_t kDefinitionDepth = 64;
/// The bytes kept of a name; the rest of a longer one is dropped, and
/// \morviklongname reports it.
inline constexpr std::size_t kNameCapacity = 64;

struct OpenDefinition {
  DefinitionKind kind = DefinitionKind::Process;
  std::uint8_t name_length = 0;
  std::int64_t first_line = 0;
  std::array<char, kNameCapacity> name{};
};

/// Room for the file's lines before they are written out: more than the
/// longest line (the deepest path, two numbers of 20 digits) many times over.
inline constexpr std::size_t kLongestEnclosingNames = kDefinitionDepth * (kNameCapacity + 1);
inline constexpr std::size_t kLongestDefinitionLine = 64 + kLongestEnclosingNames + 2 * 20;
inline constexpr std::size_t kDefinitionsBufferSize = 16384;
static_assert(kDefinitionsBufferSize >= 2 * kLongestDefinitionLine);

/// The tracker's state. `sink` receives the file's bytes; a failed write is
/// a fatal error (see fatal_error), so that the run ends with status 2.
struct Definitions {
  OutputSink sink{};
  std::int64_t line = 1;           ///< the line of the next token, counted as -n counts
  bool at_line_start = true;       ///< no token yet on `line`
  std::int64_t comment_line = 0;   ///< where the comment being read began
  bool awaiting_name = false;      ///< the top definition's name is still to come
  std::size_t depth = 0;           ///< definitions open in `open`
  std::uint64_t dropped = 0;       ///< definitions open past kDefinitionDepth, not kept
  std::array<OpenDefinition, kDefinitionDepth> open{};
  std::size_t buffered = 0;        ///< bytes of `buffer` not yet written out
  std::array<char, kDefinitionsBufferSize> buffer{};
};

/// A fresh tracker whose file goes to `sink`.
void start_definitions(Definitions& definitions, OutputSink sink);

/// The names of the process and type definitions among the first `count`
/// open ones, outermost first, each followed by "/": the start of a path.
/// Written at `to`, which has room for kLongestEnclosingNames bytes;
/// returns the end.
char* put_enclosing_names(const Definitions& definitions, std::size_t count, char* to);

/// Closes the definitions file's descriptor; a failure (a delayed write
/// error) is a fatal error, as a failed write is.
void close_definitions_file(int fd);

/// Looks at a keyword of the definitions (cold: keywords are few) or at
/// the token that may be the awaited name.
void track_keyword(Definitions& definitions, const Token& token);
void take_name(Definitions& definitions, const Token& token);

/// A separator (see is_separator_byte): like blanks, it stands between a
/// defining keyword and its name.
inline bool is_separator(const Token& token) {
  return token.length == 1 && is_separator_byte(static_cast<unsigned char>(token.text[0]));
}

/// Takes the next token, before the writer handles it. `in_comment` is
/// the writer's own state (LayoutState::in_comment): a keyword counts, and
/// a comment delimiter opens a comment, just when the writer would set a
/// keyword in bold there, so that the file agrees with the page. After a
/// defining keyword the first token outside comments that is not a blank,
/// separator or line feed is its name when it is a word; any other token
/// leaves the name empty.
inline void track_token(Definitions& definitions, const Token& token, bool in_comment) {
  switch (token.kind) {
    case TokenKind::LeadingSpaces:
    case TokenKind::SpaceRun:
    case TokenKind::TabRun: break;
    case TokenKind::LineEnd:
      ++definitions.line;
      definitions.at_line_start = true;
      return;
    case TokenKind::CommentDelimiter:
      if (!in_comment) definitions.comment_line = definitions.line;
      break;
    case TokenKind::Keyword:
      if (!in_comment) track_keyword(definitions, token);
      break;
    case TokenKind::Operator:
    case TokenKind::Word:
      if (definitions.awaiting_name && !in_comment && !is_separator(token)) take_name(definitions, token);
      break;
  }
  definitions.at_line_start = false;
}

/// The spellings of the keywords that open or close a definition, each in
/// both of the scanner's spellings (kKeywords).
struct DefinitionKeyword {
  std::string_view spelling;
  DefinitionKind kind;
  bool opens;
};
inline constexpr std::array<DefinitionKeyword, 12> kDefinitionKeywords = {{
    {"specification", DefinitionKind::Specification, true},
    {"Specification", DefinitionKind::Specification, true},
    {"process", DefinitionKind::Process, true},
    {"Process", DefinitionKind::Process, true},
    {"type", DefinitionKind::Type, true},
    {"Type", DefinitionKind::Type, true},
    {"endspec", DefinitionKind::Specification, false},
    {"EndSpec", DefinitionKind::Specification, false},
    {"endproc", DefinitionKind::Process, false},
    {"EndProc", DefinitionKind::Process, false},
    {"endtype", DefinitionKind::Type, false},
    {"EndType", DefinitionKind::Type, false},
}};

/// At the end of the input: reports an open comment and the definitions
/// still open, innermost first, and writes out the file.
/// `in_comment` is the writer's state at the end.
void finish_definitions(Definitions& definitions, bool in_comment);

}  // namespace morvik
