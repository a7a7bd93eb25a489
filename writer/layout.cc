#include "writer/layout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "writer/output.h"

namespace morvik {
namespace {


// "\hspace{%.1fem}" of half an em per column: the value is always a whole
// number or a half, so it is written exactly without floating point; the
// usual indentations are ready made.
constexpr std::int64_t kReadyIndentations = 200;

constexpr ShortText indentation_text(std::int64_t columns) {
  char text[16] = "\\hspace{";
  std::size_t n = 8;
  const std::int64_t ems = columns / 2;
  if (ems >= 10) text[n++] = static_cast<char>('0' + ems / 10);
  text[n++] = static_cast<char>('0' + ems % 10);
  for (char c : std::string_view(columns % 2 != 0 ? ".5em}" : ".0em}")) text[n++] = c;
  return ShortText(std::string_view(text, n));
}

constexpr std::array<ShortText, kReadyIndentations> kIndentations = [] {
  std::array<ShortText, kReadyIndentations> t{};
  for (std::int64_t c = 0; c < kReadyIndentations; ++c) t[static_cast<std::size_t>(c)] = indentation_text(c);
  return t;
}();

static_assert(kIndentations[17].view() == "\\hspace{8.5em}" && kIndentations[199].view() == "\\hspace{99.5em}");

}  // namespace

void put_indentation(std::int64_t columns) {
  if (columns < kReadyIndentations) {
    put(kIndentations[static_cast<std::size_t>(columns)]);
    return;
  }
  put("\\hspace{");
  put_decimal(columns / 2);
  put(columns % 2 != 0 ? ".5em}" : ".0em}");
}

LayoutState the_layout;

void number_lines() { the_layout.line_number = 1; }

void advance_to_tab_stop() {
  // A gap inside a line goes on to the next tab stop; indentation written as
  // \hspace does not count as one.
  const std::int64_t target = (the_layout.input_column - 1) / kTabWidth + 1;
  the_layout.output_column = target * kTabWidth;
  // One "\>" for each stop not yet passed, written a run of them at a time.
  constexpr std::string_view kStops = "\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>\\>";
  while (the_layout.tab_stops_emitted < target) {
    const std::int64_t n = std::min<std::int64_t>(target - the_layout.tab_stops_emitted, kStops.size() / 2);
    put(kStops.substr(0, static_cast<std::size_t>(2 * n)));
    the_layout.tab_stops_emitted += n;
  }
}

void handle_blanks(const Token& token) {
  the_layout.input_column += static_cast<std::int64_t>(token.length);
}

void handle_tabs(const Token& token) {
  the_layout.input_column = (the_layout.input_column / kTabWidth + static_cast<std::int64_t>(token.length)) * kTabWidth;
}

void end_line(const Token&) {
  the_layout.input_column = 0;
  the_layout.output_column = 0;
  the_layout.tab_stops_emitted = 0;
  if (the_layout.line_number > 0) {
    put("\\`\\footnotesize");
    put_decimal(the_layout.line_number);
    put("\\\\");
    ++the_layout.line_number;
    put_line_feed();
  } else {
    put_line_end();
  }
}

void reset_layout() { the_layout = LayoutState{}; }

}  // namespace morvik
