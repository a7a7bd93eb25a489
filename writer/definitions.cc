// SPDX-License-Identifier: MIT
#include "writer/definitions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "scanner/input_buffer.h"

namespace morvik {
namespace {

static_assert(std::all_of(kDefinitionKeywords.begin(), kDefinitionKeywords.end(), [](const DefinitionKeyword& k) {
  return std::find(kKeywords.begin(), kKeywords.end(), k.spelling) != kKeywords.end();
}));

// The names of the kinds, and of their closing keywords, in the file.
constexpr std::array<std::string_view, 3> kKindNames = {"specification", "process", "type"};
constexpr std::array<std::string_view, 3> kClosingNames = {"endspec", "endproc", "endtype"};

std::string_view kind_name(DefinitionKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

[[noreturn]] void definitions_write_failed(int error) {
  static char message[160];
  std::snprintf(message, sizeof message, "morvik: write error on the definitions file: %s", std::strerror(error));
  fatal_error(message);
}

// Writes out the buffered lines; a failed write ends the run.
void write_out_definitions(Definitions& d) {
  const std::size_t size = d.buffered;
  d.buffered = 0;  // a failed write must not be retried
  if (size == 0 || d.sink.write(d.sink.context, d.buffer.data(), size)) return;
  definitions_write_failed(errno);
}

// Builds one line of the file in the buffer: begin_file_line, the appends,
// then end_file_line.
void append(Definitions& d, std::string_view text) {
  std::memcpy(d.buffer.data() + d.buffered, text.data(), text.size());
  d.buffered += text.size();
}

// Line numbers are never negative.
void append_number(Definitions& d, std::int64_t value) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = end;
  auto v = static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  append(d, {p, static_cast<std::size_t>(end - p)});
}

void begin_file_line(Definitions& d, std::string_view macro) {
  if (d.buffer.size() - d.buffered < kLongestDefinitionLine) write_out_definitions(d);
  append(d, "\\");
  append(d, macro);
}

void append_argument(Definitions& d, std::string_view text) {
  append(d, "{");
  append(d, text);
  append(d, "}");
}

void append_number_argument(Definitions& d, std::int64_t value) {
  append(d, "{");
  append_number(d, value);
  append(d, "}");
}

void end_file_line(Definitions& d) { append(d, "\n"); }

// The path of the open definition at `index`: the names of the process and
// type definitions below it on the stack, then its own.
void append_path_argument(Definitions& d, std::size_t index) {
  append(d, "{");
  d.buffered = static_cast<std::size_t>(put_enclosing_names(d, index, d.buffer.data() + d.buffered) - d.buffer.data());
  append(d, {d.open[index].name.data(), d.open[index].name_length});
  append(d, "}");
}

void report_line(Definitions& d, std::string_view macro, std::int64_t line) {
  begin_file_line(d, macro);
  append_number_argument(d, line);
  end_file_line(d);
}

// A line that names an open definition: the macro, its kind, its path and
// its first line; the caller adds what else the line says and ends it.
void start_definition_line(Definitions& d, std::string_view macro, std::size_t index) {
  begin_file_line(d, macro);
  append_argument(d, kind_name(d.open[index].kind));
  append_path_argument(d, index);
  append_number_argument(d, d.open[index].first_line);
}

void report_definition(Definitions& d, std::size_t index, std::int64_t last_line) {
  start_definition_line(d, "morvikdefinition", index);
  append_number_argument(d, last_line);
  end_file_line(d);
}

// A definition closed without its own closing keyword: by the end of the
// input, or by the closing keyword of one around it.
void report_unclosed(Definitions& d, std::size_t index, std::int64_t last_line) {
  start_definition_line(d, "morvikunclosed", index);
  end_file_line(d);
  report_definition(d, index, last_line);
}

void open_definition(Definitions& d, DefinitionKind kind) {
  if (d.depth == kDefinitionDepth) {
    ++d.dropped;
    report_line(d, "morviktoodeep", d.line);
    return;
  }
  d.open[d.depth++] = OpenDefinition{kind, 0, d.line, {}};
  d.awaiting_name = true;
}

// A closing keyword ends the innermost definition not kept, if any;
// otherwise the nearest open definition of its kind, and with it those
// inside that one, which are reported unclosed; with none open, it is
// reported and closes nothing.
void close_definition(Definitions& d, DefinitionKind kind) {
  if (d.dropped > 0) {
    --d.dropped;
    return;
  }
  std::size_t index = d.depth;
  while (index > 0 && d.open[index - 1].kind != kind) --index;
  if (index == 0) {
    begin_file_line(d, "morvikunopened");
    append_argument(d, kClosingNames[static_cast<std::size_t>(kind)]);
    append_number_argument(d, d.line);
    end_file_line(d);
    return;
  }
  for (std::size_t inner = d.depth; inner-- > index;) report_unclosed(d, inner, d.line);
  report_definition(d, index - 1, d.line);
  d.depth = index - 1;
}

}  // namespace

char* put_enclosing_names(const Definitions& d, std::size_t count, char* to) {
  for (std::size_t k = 0; k < count; ++k) {
    const OpenDefinition& outer = d.open[k];
    if (outer.kind == DefinitionKind::Specification) continue;
    std::memcpy(to, outer.name.data(), outer.name_length);
    to += outer.name_length;
    *to++ = '/';
  }
  return to;
}

void start_definitions(Definitions& definitions, OutputSink sink) {
  definitions = Definitions{};
  definitions.sink = sink;
}

void close_definitions_file(int fd) {
  if (::close(fd) != 0 && errno != EINTR) definitions_write_failed(errno);
}

void track_keyword(Definitions& d, const Token& token) {
  d.awaiting_name = false;  // a keyword is no name
  const std::string_view text = token.view();
  for (const DefinitionKeyword& keyword : kDefinitionKeywords) {
    if (keyword.spelling != text) continue;
    if (keyword.opens) {
      open_definition(d, keyword.kind);
    } else {
      close_definition(d, keyword.kind);
    }
    return;
  }
}

void take_name(Definitions& d, const Token& token) {
  d.awaiting_name = false;
  if (token.kind != TokenKind::Word) return;
  OpenDefinition& top = d.open[d.depth - 1];
  std::size_t length = 0;
  bool cut = false;
  for (std::size_t i = 0; i < token.length; ++i) {
    const auto c = static_cast<unsigned char>(token.text[i]);
    if (!is_name_byte(c)) continue;  // dropped: it could mean something to TeX
    if (length == kNameCapacity) {
      cut = true;
      break;
    }
    top.name[length++] = static_cast<char>(c);
  }
  top.name_length = static_cast<std::uint8_t>(length);
  if (cut) report_line(d, "morviklongname", d.line);
}

void finish_definitions(Definitions& d, bool in_comment) {
  if (in_comment) report_line(d, "morvikopencomment", d.comment_line);
  const std::int64_t last_line = d.at_line_start ? d.line - 1 : d.line;
  while (d.depth > 0) {
    --d.depth;
    report_unclosed(d, d.depth, last_line);
  }
  d.awaiting_name = false;
  write_out_definitions(d);
}

}  // namespace morvik
