// SPDX-License-Identifier: MIT
#include "writer/marks.h"

#include <string_view>

namespace morvik {
namespace {

constexpr std::string_view kColumnMacro = "\\morvikcolumn{";
constexpr std::string_view kCommentBegin = "\\morvikcommentbegin{}";
constexpr std::string_view kCommentEnd = "\\morvikcommentend{}";

// The tab stops of a gap, as the source column of the text after it.
struct ColumnMark {
  void operator()(Output& out, std::int64_t /*count*/, std::int64_t column) const {
    out.put(kColumnMacro);
    out.next = put_decimal(out.next, column);
    out.put_char('}');
  }
};

// The tokens that write text; blanks only move the input column, and a
// line end ends the line.
bool writes_text(TokenKind kind) {
  return kind != TokenKind::LeadingSpaces && kind != TokenKind::SpaceRun && kind != TokenKind::TabRun &&
         kind != TokenKind::LineEnd;
}

void end_comment_text(Marks& marks, Output& out) {
  if (!marks.comment_open) return;
  out.put(kCommentEnd);
  marks.comment_open = false;
}

}  // namespace

void mark_before(Marks& marks, LayoutState& layout, Output& out, const Token& token) {
  if (token.kind == TokenKind::LineEnd) {
    end_comment_text(marks, out);
    return;
  }
  if (!writes_text(token.kind)) return;
  // The alignment the writer would write before the token (start_text,
  // which leaves the very start of a line alone), so that a mark can go
  // between it and the text; the writer then finds the output aligned.
  if (layout.output_column != 0 || layout.input_column != 0) {
    if (marks.options.columns) {
      align_output(layout, out, ColumnMark{});
    } else {
      align_output(layout, out);
    }
  }
  // Comment text begins: a delimiter outside a comment opens one, and
  // inside one this is the line's first text.
  if (marks.options.comments && !marks.comment_open &&
      (layout.in_comment != 0 || token.kind == TokenKind::CommentDelimiter)) {
    out.put(kCommentBegin);
    marks.comment_open = true;
  }
}

void mark_after(Marks& marks, const LayoutState& layout, Output& out, const Token& token) {
  if (token.kind == TokenKind::CommentDelimiter && layout.in_comment == 0) end_comment_text(marks, out);
}

void finish_marks(Marks& marks, Output& out) { end_comment_text(marks, out); }

std::size_t before_next_mark(const ScanWindow& window, const Marks& marks, const LayoutState& layout) {
  // The bytes after the window's end are end markers, so s[p + 1] may be
  // read at its last byte.
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  const bool columns = marks.options.columns, comments = marks.options.comments;
  const bool line_end = comments && layout.in_comment != 0;
  // Only blanks since the line began, which are its indentation: the rule
  // of align_output, nothing written on the line yet.
  bool leading = layout.output_column == 0;
  std::size_t blanks = window.position;  // where the blanks at p begin
  for (std::size_t p = window.position; p < window.end; ++p) {
    switch (s[p]) {
      case '\n':
        if (line_end) return p;
        leading = true;
        break;
      case ' ':
      case '\t': {
        const bool first = p == window.position;
        const bool line_start = first ? window.at_line_start : s[p - 1] == '\n';
        if (first || (s[p - 1] != ' ' && s[p - 1] != '\t')) blanks = p;
        if (columns && !leading && (s[p] == '\t' || s[p + 1] == ' ')) return blanks;
        // A single space is text, a separator, but at the start of a line.
        if (s[p] == ' ' && s[p + 1] != ' ' && !line_start && (first || s[p - 1] != ' ')) leading = false;
        break;
      }
      case '(':
        if (comments && s[p + 1] == '*') return p;
        leading = false;
        break;
      case '*':
        if (comments && s[p + 1] == ')') return p;
        leading = false;
        break;
      default: leading = false;
    }
  }
  return window.end;
}

}  // namespace morvik
