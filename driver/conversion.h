// SPDX-License-Identifier: MIT
// The writer's state of a run, and the one dispatch of a token to the
// writer: what the token loop and the shortcut through plain text share.
#pragma once

#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {

/// The writer's state of a run: the layout of the line being converted and
/// the output cursor. The driver owns it and hands it to the writer.
struct Conversion {
  LayoutState layout;
  Output out;
};

/// Passes the token to the writer's handler for its kind, on the given
/// state. A switch rather than a table of pointers, so that the compiler can
/// inline the handlers; with no default, it warns when a kind is left out.
[[gnu::always_inline]] inline void handle_token(LayoutState& layout, Output& out, const Token& token) {
  switch (token.kind) {
    case TokenKind::LeadingSpaces:
    case TokenKind::SpaceRun: handle_blanks(layout, token.length); return;
    case TokenKind::TabRun: handle_tabs(layout, token.length); return;
    case TokenKind::LineEnd: end_line(layout, out); return;
    case TokenKind::CommentDelimiter: handle_comment_delimiter(layout, out, token); return;
    case TokenKind::Operator: handle_operator(layout, out, token); return;
    case TokenKind::Keyword: handle_keyword(layout, out, token); return;
    case TokenKind::Word: handle_word(layout, out, token); return;
  }
}

}  // namespace morvik
