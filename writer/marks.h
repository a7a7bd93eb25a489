// SPDX-License-Identifier: MIT
// Marks for morvik.sty beside the text: the source column of the text
// after a gap (the option --columns), and where comment text begins and
// ends on each output line (--comments). Taking the marks off gives the
// output without the options, byte for byte, but for the breaks of long
// text (see OutputLimits), which the marks' own bytes move.
//
// A gap inside a line is a run of two or more spaces, or of tabs, after
// text on the line, where the next text is moved on with "\>" to the tab
// stop after its column. With --columns those "\>" are written instead as
//
//   \morvikcolumn{N}
//
// N being the source column of the next text: counted from 0, a tab
// going on to the next multiple of eight, as for the indentation. Where
// the text before the gap has already run past that tab stop, one space is
// written, with or without the option; so are a single space, and the
// indentation at the start of a line ("\hspace").
//
// With --comments, the text of each output line that lies in a comment is
// written between
//
//   \morvikcommentbegin{}   and   \morvikcommentend{}
//
// The begin mark comes before "(*", or, on a later line of the comment,
// after the line's indentation or alignment and before its first text; the
// end mark after "*)", or, on a line that the comment goes on past, before
// the line's end (the "\\" or the numbered "\`\footnotesize<number>\\"),
// and at the end of the output when the input ends inside a comment. A
// line of the comment with no text (empty, or blanks only) gets neither.
// Every output line is so complete in itself. The empty group keeps a
// letter after the mark out of its name and a space after it in the text.
// Comments are what the writer sets as comments (LayoutState::in_comment):
// each delimiter turns comment text on or off.
#pragma once

#include <cstddef>

#include "scanner/token_rules.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

/// Which marks a run writes.
struct MarkOptions {
  bool columns = false;   ///< --columns
  bool comments = false;  ///< --comments
  bool source = false;    ///< --source-text (writer/source_text.h)
  /// Whether the marks of this file are asked for.
  bool layout() const { return columns || comments; }
};

/// The marks' state on the output line being written.
struct Marks {
  MarkOptions options;
  bool comment_open = false;  ///< a begin mark on this line still wants its end mark
};

/// Before the writer handles the token: aligns a text token as the writer
/// would, with the column mark for a gap, then writes the begin mark that
/// the token needs; before a line end, the end mark that the line needs.
void mark_before(Marks& marks, LayoutState& layout, Output& out, const Token& token);

/// After the writer has handled the token: the end mark after a delimiter
/// that ended comment text.
void mark_after(Marks& marks, const LayoutState& layout, Output& out, const Token& token);

/// At the end of the input: the end mark of a line left inside a comment.
void finish_marks(Marks& marks, Output& out);

/// Whether the next token must go through mark_before too, whatever the
/// text after it: the text after a gap, or the first text of a comment's
/// line, is still to come.
inline bool marks_waiting(const Marks& marks, const LayoutState& layout) {
  return (marks.options.columns && layout.after_gap) ||
         (marks.options.comments && layout.in_comment != 0 && !marks.comment_open);
}

/// Where in the scan window the shortcut through plain text must stop for
/// the marks, when they are not waiting: before the first blank of a gap
/// after text on its line (--columns), before "(*" or "*)", and inside a
/// comment before the line feed, which needs the end mark (--comments).
/// At or before the token that needs a mark, never after it; the window's
/// end when there is none.
std::size_t before_next_mark(const ScanWindow& window, const Marks& marks, const LayoutState& layout);

}  // namespace morvik
