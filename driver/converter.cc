// SPDX-License-Identifier: MIT

#include "driver/converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "driver/shortcut.h"
#include "scanner/matcher.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/links.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {
namespace {

constexpr std::string_view kUsage = "usage: morvik [-n] [--definitions=FILE] [--links] <input.lot >output.tex\n";

constexpr std::string_view kHelp =
    "Reads LOTOS (ISO 8807) specification text on standard input and writes\n"
    "on standard output a LaTeX fragment for a tabbing environment.\n"
    "\n"
    "  -n         end every line with its line number\n"
    "  --definitions=FILE\n"
    "             also write to FILE, for morvik.sty, where each specification,\n"
    "             process and type definition begins and ends, and what is\n"
    "             amiss in their nesting\n"
    "  --links    mark each name that \"[\" follows on its line, a process\n"
    "             instantiation, with the definitions around it, so that\n"
    "             morvik.sty can link it to the process it calls\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The LaTeX package morvik.sty supplies the environment and the macros\n"
    "that the fragment uses. See man morvik for the details.\n";

constexpr std::string_view kVersion = "morvik " MORVIK_VERSION "\n";

// Answers go to standard output, where the user asked for them; a failed
// write ends the run with status 2 like any other.
CommandLine answer(Output& out, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) out.put(text);
  return {false, 0};
}

// Mistakes go to standard error, so that nothing lands in the document
// that standard output may be redirected to.
CommandLine mistake(std::string_view what, std::string_view argument, std::string_view reason = "") {
  std::fprintf(stderr, "%s: %.*s%.*s%s%.*s\n%.*s", kProgramName, static_cast<int>(what.size()), what.data(),
               static_cast<int>(argument.size()), argument.data(), reason.empty() ? "" : ": ",
               static_cast<int>(reason.size()), reason.data(), static_cast<int>(kUsage.size()), kUsage.data());
  return {false, 2};
}

// What the arguments read so far ask for.
struct Request {
  bool numbered = false;
  bool links = false;
  const char* definitions = nullptr;  // FILE of --definitions=FILE
};

// An option is its name alone, or, when it takes a value, its name, "="
// and the value. One that stands alone is answered at once and takes no
// other argument beside it; the others are settings, each given at most
// once. `act` returns a CommandLine that converts to go on.
struct Option {
  std::string_view name;
  bool takes_value;
  bool alone;
  CommandLine (*act)(Conversion& run, Request& request, const char* value);
};

constexpr std::array<Option, 5> kOptions = {{
    {"-n", false, false, [](Conversion&, Request& request, const char*) {
       request.numbered = true;
       return CommandLine{};
     }},
    {"--definitions", true, false, [](Conversion&, Request& request, const char* value) {
       if (value == nullptr || *value == '\0') return mistake("a file name is missing: ", "--definitions=FILE");
       request.definitions = value;
       return CommandLine{};
     }},
    {"--links", false, false, [](Conversion&, Request& request, const char*) {
       request.links = true;
       return CommandLine{};
     }},
    {"--help", false, true, [](Conversion& run, Request&, const char*) { return answer(run.out, {kUsage, kHelp}); }},
    {"--version", false, true, [](Conversion& run, Request&, const char*) { return answer(run.out, {kVersion}); }},
}};

// The most arguments a command line can have: each setting once.
constexpr int kMostArguments =
    static_cast<int>(std::count_if(kOptions.begin(), kOptions.end(), [](const Option& o) { return !o.alone; }));

// The option that `argument` gives, and in `value` its value (null when the
// argument has none); null when it is none of them.
const Option* find_option(std::string_view argument, const char*& value) {
  for (const Option& option : kOptions) {
    value = nullptr;
    if (argument == option.name) return &option;
    if (option.takes_value && argument.starts_with(option.name) && argument[option.name.size()] == '=') {
      value = argument.data() + option.name.size() + 1;
      return &option;
    }
  }
  return nullptr;
}

bool same_file(const struct stat& a, int fd) {
  struct stat b {};
  return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the definitions file for writing, creating it or emptying it; not
// when it is the file, pipe or socket that standard input or standard
// output is, which it would destroy or garble (/dev/stdout with a pipe as
// standard output would mix the report into the fragment). A character
// device such as /dev/null may be both. It is emptied only after that
// look, so it is opened without O_TRUNC.
CommandLine open_definitions_file(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return mistake("cannot open the definitions file ", path, std::strerror(errno));
  struct stat file {};
  const bool known = ::fstat(fd, &file) == 0;
  const bool regular = known && S_ISREG(file.st_mode);
  if (known && !S_ISCHR(file.st_mode) && (same_file(file, STDIN_FILENO) || same_file(file, STDOUT_FILENO))) {
    ::close(fd);
    return mistake("the definitions file is standard input or output: ", path);
  }
  if (regular && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return mistake("cannot open the definitions file ", path, std::strerror(error));
  }
  return {true, 0, fd};
}

// The tracker beside the shortcut. The shortcut converts a stretch of
// tokens without showing them to anyone; afterwards the stretch is still in
// the buffer, and the tracker looks over it for the places that may matter:
// a "*", which each comment delimiter has, and the triggers, one of which
// each keyword of the definitions holds. From the token boundary before
// such a place it matches the tokens again by the scanner's own rules and
// shows them to the tracker, up to the token past the place (and on while
// a name is awaited); elsewhere it only counts the line feeds.
constexpr std::array<std::string_view, 3> kTriggers = {"roc", "pec", "ype"};

// Whether a trigger begins at `s`, which may be read 3 bytes on; written
// with & and |, so that the loop over a block can be vectorised.
template <class Byte>
constexpr unsigned trigger_at(const Byte* s) {
  unsigned hit = static_cast<unsigned>(s[0] == '*');
  const auto same = [](auto a, char b) { return static_cast<unsigned>(a == b); };
  for (std::string_view t : kTriggers) hit |= same(s[0], t[0]) & same(s[1], t[1]) & same(s[2], t[2]);
  return hit;
}
constexpr bool holds_trigger(std::string_view text) {
  std::array<char, 32> padded{};  // the bytes after the text are read, as in the buffer
  std::copy(text.begin(), text.end(), padded.begin());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (trigger_at(padded.data() + i) != 0) return true;
  }
  return false;
}
static_assert(std::all_of(kDefinitionKeywords.begin(), kDefinitionKeywords.end(),
                          [](const DefinitionKeyword& k) { return holds_trigger(k.spelling); }));
static_assert(holds_trigger(kCommentOpen) && holds_trigger(kCommentClose) && !holds_trigger("endspe"));

// The first bytes of the triggers, and the line feed, which is counted.
constexpr std::array<std::uint8_t, 256> kMayBeginTrigger = [] {
  std::array<std::uint8_t, 256> t{};
  t['*'] = t['\n'] = 1;
  for (std::string_view trigger : kTriggers) t[static_cast<unsigned char>(trigger[0])] = 1;
  return t;
}();

// The first place from `p` on, before `to`, where a trigger begins, or
// `to`; adds the line feeds before it to `lines`. The bytes after `to` are
// buffered or end markers, and may be read.
std::size_t find_trigger(const unsigned char* s, std::size_t p, std::size_t to, std::int64_t& lines) {
  constexpr std::size_t kBlock = 32;
  for (; p + kBlock <= to; p += kBlock) {
    unsigned any = 0;
    std::uint8_t feeds = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      any |= trigger_at(s + p + i);
      feeds = static_cast<std::uint8_t>(feeds + (s[p + i] == '\n'));
    }
    if (any != 0) break;
    lines += feeds;
  }
  for (; p < to; ++p) {
    if (kMayBeginTrigger[s[p]] == 0) continue;
    if (s[p] == '\n') {
      ++lines;
    } else if (trigger_at(s + p) != 0) {
      return p;
    }
  }
  return to;
}

// Where a token begins for sure, at or before `hit` and not before `p`
// (itself a token start): after a line feed, a space or a tab. Blanks make
// runs of their own kind only, and no other token holds one.
static_assert(matching::kRunBits[' '] == matching::kSpaceBit && matching::kRunBits['\t'] == matching::kTabBit);
static_assert(std::none_of(kOperators.begin(), kOperators.end(), [](std::string_view op) {
  return op.find_first_of(" \t\n") != std::string_view::npos;
}));
constexpr bool ends_a_token(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
std::size_t token_start_before(const unsigned char* s, std::size_t p, std::size_t hit) {
  while (hit > p && !ends_a_token(s[hit - 1])) --hit;
  return hit;
}

// The first trigger in the few bytes from `p` on, before `to`, or else
// `none`.
constexpr std::size_t kNear = 4;
std::size_t near_trigger(const unsigned char* s, std::size_t p, std::size_t to, std::size_t none) {
  for (const std::size_t last = std::min(to, p + kNear); p < last; ++p) {
    if (trigger_at(s + p) != 0) return p;
  }
  return none;
}

// Matches the tokens from `p` again and shows them to the tracker, until
// the one that holds `hit` has been taken and no name is awaited, or `to`;
// a trigger just after that moves `hit` on, which saves a new search where
// they come close together. `in_comment` follows the writer's rule, a
// delimiter flips it. Returns where it stopped, a token start.
std::size_t track_tokens(Definitions& definitions, const ScanWindow& window, std::size_t p, std::size_t hit,
                         std::size_t to, bool& in_comment) {
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  bool line_start = p == window.position ? window.at_line_start : s[p - 1] == '\n';
  while (p < to && (p <= hit || definitions.awaiting_name)) {
    const Match m = match_token(s + p, s + window.end, false, line_start);
    if (m.length == 0) return to;  // not reached: the shortcut saw every token here end
    track_token(definitions, Token{m.kind, window.text + p, m.length}, in_comment);
    if (m.kind == TokenKind::CommentDelimiter) in_comment = !in_comment;
    line_start = m.kind == TokenKind::LineEnd;
    p += m.length;
    if (p > hit) hit = near_trigger(s, p, to, hit);
  }
  return p;
}

void track_stretch(Definitions& definitions, const ScanWindow& before, std::size_t to, bool in_comment) {
  const auto* s = reinterpret_cast<const unsigned char*>(before.text);
  std::size_t p = before.position;
  while (p < to) {
    std::int64_t lines = 0;
    const std::size_t hit = definitions.awaiting_name ? p : find_trigger(s, p, to, lines);
    const std::size_t start = hit == to ? to : token_start_before(s, p, hit);
    definitions.line += lines;  // the line feeds before `start`: none lies between it and `hit`
    if (start > p) definitions.at_line_start = s[start - 1] == '\n';
    p = start == to ? to : track_tokens(definitions, before, start, hit, to, in_comment);
  }
}

// The marks beside the shortcut. A name gets its mark in the token loop,
// which sees the "[" after it while its rendering still waits in the
// output buffer. The shortcut stops before the name that may precede the
// next "[" (name bytes, then blanks), or the end of the buffered text,
// where a "[" may come next; the token loop takes a token from there, and
// goes on while a name waits.
std::size_t before_next_call(const ScanWindow& window) {
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  const void* bracket = std::memchr(s + window.position, '[', window.end - window.position);
  std::size_t p = bracket == nullptr ? window.end
                                     : static_cast<std::size_t>(static_cast<const unsigned char*>(bracket) - s);
  while (p > window.position && is_blank_before_bracket(s[p - 1])) --p;
  while (p > window.position && is_name_byte(s[p - 1])) --p;
  return p;
}

// The shortcut up to `stop` (the rest of the buffered text hidden from it),
// then the tracker over what it converted; whether it converted anything.
bool convert_and_track(Conversion& run, Definitions& definitions, std::size_t stop) {
  const ScanWindow before = scan_window();
  if (stop <= before.position) return false;
  const bool comment_before = run.layout.in_comment != 0;
  if (stop < before.end) {
    const HiddenText hidden = hide_text_from(stop);
    convert_common_tokens(run);
    show_text(hidden);
  } else {
    convert_common_tokens(run);
  }
  track_stretch(definitions, before, scan_window().position, comment_before);
  return scan_window().position > before.position;
}

// One token in the loops with marks: shown to the tracker, then a name to
// the marks, any other token to them and to the writer.
void handle_marked_token(Conversion& run, Definitions& definitions, Links& links, const Token& token) {
  const bool in_comment = run.layout.in_comment != 0;
  const bool is_definition_name = definitions.awaiting_name;
  track_token(definitions, token, in_comment);
  if (!in_comment && !is_definition_name && may_name_process(token)) {
    write_name(links, run.layout, run.out, token);
    return;
  }
  see_token(links, definitions, run.out, token);
  handle_token(run.layout, run.out, token);
}

}  // namespace

CommandLine handle_command_line(int argc, const char* const* argv, Conversion& run) {
  if (argc - 1 > kMostArguments) return mistake("too many arguments", "");
  Request request;
  std::array<bool, kOptions.size()> seen{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const char* value = nullptr;
    const Option* option = find_option(argument, value);
    if (option == nullptr) return mistake("unknown option ", argument);
    if (option->alone && argc > 2) return mistake("too many arguments", "");
    bool& given = seen[static_cast<std::size_t>(option - kOptions.data())];
    if (given) return mistake("option given twice: ", option->name);
    given = true;
    const CommandLine outcome = option->act(run, request, value);
    if (!outcome.convert) return outcome;
  }
  if (request.numbered) run.layout.line_number = 1;
  CommandLine outcome = request.definitions != nullptr ? open_definitions_file(request.definitions) : CommandLine{};
  outcome.links = request.links;
  return outcome;
}

int run_converter(Conversion& run) {
  Token token;
  for (;;) {
    convert_common_tokens(run);
    if (!next_token(token)) return 0;
    handle_token(run.layout, run.out, token);
  }
}

int run_converter_token_by_token(Conversion& run) {
  Token token;
  while (next_token(token)) handle_token(run.layout, run.out, token);
  return 0;
}

int run_converter_with_definitions(Conversion& run, Definitions& definitions) {
  Token token;
  for (;;) {
    convert_and_track(run, definitions, scan_window().end);
    if (!next_token(token)) break;
    track_token(definitions, token, run.layout.in_comment != 0);
    handle_token(run.layout, run.out, token);
  }
  finish_definitions(definitions, run.layout.in_comment != 0);
  return 0;
}

int run_converter_with_definitions_token_by_token(Conversion& run, Definitions& definitions) {
  Token token;
  while (next_token(token)) {
    track_token(definitions, token, run.layout.in_comment != 0);
    handle_token(run.layout, run.out, token);
  }
  finish_definitions(definitions, run.layout.in_comment != 0);
  return 0;
}

int run_converter_with_links(Conversion& run, Definitions& definitions) {
  Links links;
  Token token;
  for (;;) {
    // Tokens other than blanks came between a name and any "[" after it.
    if (convert_and_track(run, definitions, before_next_call(scan_window()))) links.start = nullptr;
    do {
      if (!next_token(token)) {
        finish_definitions(definitions, run.layout.in_comment != 0);
        return 0;
      }
      handle_marked_token(run, definitions, links, token);
    } while (links.start != nullptr);
  }
}

int run_converter_with_links_token_by_token(Conversion& run, Definitions& definitions) {
  Links links;
  Token token;
  while (next_token(token)) handle_marked_token(run, definitions, links, token);
  finish_definitions(definitions, run.layout.in_comment != 0);
  return 0;
}

void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered) {
  set_input_source(input);
  set_output_sink(output);
  run = Conversion{};
  if (numbered) run.layout.line_number = 1;
}

}  // namespace morvik
