// SPDX-License-Identifier: MIT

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
constexpr ShortText indentation_text(std::int64_t columns) {
  char text[16] = "\\hspace{";
  std::size_t n = 8;
  const std::int64_t ems = columns / 2;
  if (ems >= 10) text[n++] = static_cast<char>('0' + ems / 10);
  text[n++] = static_cast<char>('0' + ems % 10);
  for (char c : std::string_view(columns % 2 != 0 ? ".5em}" : ".0em}")) text[n++] = c;
  return ShortText(std::string_view(text, n));
}

}  // namespace

constexpr std::array<ShortText, kReadyIndentations> kIndentations = [] {
  std::array<ShortText, kReadyIndentations> t{};
  for (std::int64_t c = 0; c < kReadyIndentations; ++c) t[static_cast<std::size_t>(c)] = indentation_text(c);
  return t;
}();
static_assert(kIndentations[17].view() == "\\hspace{8.5em}" && kIndentations[199].view() == "\\hspace{99.5em}");

char* put_long_indentation(char* next, std::int64_t columns) {
  // One \hspace of more than some 1,600 em is a dimension too large for
  // TeX; pieces of 100 em stay within it in fonts of up to 160 pt.
  Output out{next};
  for (; columns >= kReadyIndentations; columns -= kReadyIndentations) out.put("\\hspace{100.0em}");
  if (columns > 0) out.put(kIndentations[static_cast<std::size_t>(columns)]);
  return out.next;
}
static_assert(kReadyIndentations == 200, "a piece of 100 em is 200 columns");

char* put_many_tab_stops(char* next, std::int64_t count) {
  Output out{next};
  while (count > 0) {
    const std::int64_t n = std::min(count, kStopsAtOnce);
    out.put({kTabStops, static_cast<std::size_t>(2 * n)});
    count -= n;
  }
  return out.next;
}

char* put_numbered_line_end(char* next, std::int64_t number) {
  Output out{next};
  out.put("\\`\\footnotesize");
  out.next = put_decimal(out.next, number);
  out.put("\\\\");
  out.put_line_feed();
  return out.next;
}

}  // namespace morvik
