// SPDX-License-Identifier: MIT
// The marks of --columns and --comments taken off again, and a model of
// the source columns they must name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::testing {

/// What the marks of an output say, and the output without them.
struct LayoutMarks {
  /// `latex` with each "\morvikcolumn{N}" replaced by the "\>" that the
  /// output without --columns has there (the tab stops, 8 columns apart,
  /// up to the one after column N - 1, less those passed on the line
  /// before), and without the comment marks.
  std::string plain;
  /// The N of the column marks, by output line.
  std::vector<std::vector<std::int64_t>> columns;
  /// The "\>" of the marked output: none with --columns.
  std::size_t tab_stops = 0;
};

/// Takes the marks off; nothing when one is not well formed, or when the
/// comment marks of a line do not alternate, begin first, with each begun
/// comment ended before the line's end (its "\\", or the "\`" of its
/// number) and the output's end. The input's own backslashes are written
/// as "$\backslash$", so the marks' spelling comes from the options alone.
inline std::optional<LayoutMarks> take_off_layout_marks(std::string_view latex) {
  constexpr std::string_view kColumn = "\\morvikcolumn{", kBegin = "\\morvikcommentbegin{}",
                             kEnd = "\\morvikcommentend{}", kLineEnd = "\\\\\n", kNumber = "\\`";
  LayoutMarks r;
  r.columns.emplace_back();
  std::int64_t stops = 0;  // tab stops passed on the line
  bool open = false;
  for (std::size_t i = 0; i < latex.size();) {
    const std::string_view rest = latex.substr(i);
    if (rest.starts_with(kColumn)) {
      std::size_t j = kColumn.size();
      std::int64_t n = 0;
      while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') n = 10 * n + (rest[j++] - '0');
      if (j == kColumn.size() || j == rest.size() || rest[j] != '}' || n < 1) return std::nullopt;
      const std::int64_t target = (n - 1) / 8 + 1;
      for (; stops < target; ++stops) r.plain += "\\>";
      r.columns.back().push_back(n);
      i += j + 1;
      continue;
    }
    if (rest.starts_with(kBegin) || rest.starts_with(kEnd)) {
      const bool begin = rest.starts_with(kBegin);
      if (begin == open) return std::nullopt;
      open = begin;
      i += begin ? kBegin.size() : kEnd.size();
      continue;
    }
    if (rest.starts_with(kNumber) || rest.starts_with(kLineEnd)) {
      if (open) return std::nullopt;
    }
    if (rest.starts_with(kLineEnd)) {
      r.plain += kLineEnd;
      r.columns.emplace_back();
      stops = 0;
      i += kLineEnd.size();
      continue;
    }
    r.tab_stops += rest.starts_with("\\>");
    r.plain += latex[i++];
  }
  if (open) return std::nullopt;
  return r;
}

/// The model of the columns: for each line of `text`, the source column of
/// each text that follows a gap after text on the line, counted from 0
/// with a tab going on to the next multiple of 8. A gap is a run of tabs or
/// of spaces; a single space inside a line is no gap but text of its own,
/// a separator, as it is for the scanner.
inline std::vector<std::vector<std::int64_t>> gap_columns(std::string_view text) {
  std::vector<std::vector<std::int64_t>> lines(1);
  std::int64_t column = 0;
  bool after_text = false, gap = false;
  for (std::size_t i = 0, line_start = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      lines.emplace_back();
      column = 0;
      after_text = gap = false;
      line_start = ++i;
      continue;
    }
    std::size_t run = i + 1;
    while ((c == ' ' || c == '\t') && run < text.size() && text[run] == c) ++run;
    if (c == '\t' || (c == ' ' && (run - i > 1 || i == line_start))) {
      for (; i < run; ++i) column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
      gap = after_text;
      continue;
    }
    if (gap) lines.back().push_back(column);
    ++column;
    ++i;
    after_text = true;
    gap = false;
  }
  return lines;
}

/// Whether `marks` is `model` with some left out, in order: a gap that the
/// text before has run past gets a space and no mark.
inline bool within(const std::vector<std::int64_t>& marks, const std::vector<std::int64_t>& model) {
  std::size_t k = 0;
  for (const std::int64_t n : model) {
    if (k < marks.size() && marks[k] == n) ++k;
  }
  return k == marks.size();
}

}  // namespace morvik::testing
