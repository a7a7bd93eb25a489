// SPDX-License-Identifier: MIT

#include "driver/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "driver/copy_files.h"
#include "writer/output.h"

namespace morvik {
namespace {

constexpr std::string_view kUsage = "usage: morvik [-n] [--definitions=FILE] [--links] [--columns] [--comments] [--source-text] <input.lot >output.tex\n";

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
    "  --columns  after a gap inside a line, write the source column of the\n"
    "             text that follows, \\morvikcolumn{N}, instead of tab stops\n"
    "  --comments mark where the text of comments begins and ends on each\n"
    "             line, \\morvikcommentbegin{} and \\morvikcommentend{}\n"
    "  --source-text\n"
    "             end each line with its source text, \\morviksource{HEX} (in\n"
    "             UTF-16BE), for the text that a copy from the PDF yields\n"
    "  --copy=BASE\n"
    "             write the fragment to BASE.tex, the definitions (as\n"
    "             --definitions does) to BASE.def and a record to BASE.rec,\n"
    "             each replaced only when the whole conversion succeeded,\n"
    "             instead of standard output\n"
    "  --stamp=TEXT\n"
    "             with --copy, begin the record with TEXT and a space; the\n"
    "             rest of its line is what --version prints\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The LaTeX package morvik.sty supplies the environment and the macros\n"
    "that the fragment uses. See man morvik for the details.\n";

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

// An argument that is no option. One that does not begin with '-' is
// most likely the name of the source, which morvik reads on standard
// input: the message says so.
CommandLine unknown_option(std::string_view argument) {
  if (argument.empty() || argument.front() == '-') return mistake("unknown option ", argument);
  const std::string hint = "morvik reads the LOTOS text on standard input: morvik <" + std::string(argument);
  return mistake("unknown option ", argument, hint);
}

// What the arguments read so far ask for.
struct Request {
  bool numbered = false;
  bool links = false;
  MarkOptions marks;
  const char* definitions = nullptr;  // FILE of --definitions=FILE
  const char* copy = nullptr;         // BASE of --copy=BASE
  const char* stamp = nullptr;        // TEXT of --stamp=TEXT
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

constexpr std::array<Option, 10> kOptions = {{
    {"-n", false, false, [](Conversion&, Request& request, const char*) {
       request.numbered = true;
       return CommandLine{};
     }},
    {"--definitions", true, false, [](Conversion&, Request& request, const char* value) {
       if (value == nullptr || *value == '\0') return mistake("a file name is missing: ", "--definitions=FILE");
       request.definitions = value;
       return CommandLine{};
     }},
    {"--copy", true, false, [](Conversion&, Request& request, const char* value) {
       // BASE names the files, so that it must end in a name, not a folder.
       if (value == nullptr || *value == '\0' || std::string_view(value).ends_with('/')) {
         return mistake("a file name is missing: ", "--copy=BASE");
       }
       request.copy = value;
       return CommandLine{};
     }},
    {"--stamp", true, false, [](Conversion&, Request& request, const char* value) {
       if (value == nullptr || *value == '\0') return mistake("a text is missing: ", "--stamp=TEXT");
       // The record is one line.
       if (std::strchr(value, '\n') != nullptr) return mistake("the stamp holds a line feed: ", "--stamp=TEXT");
       request.stamp = value;
       return CommandLine{};
     }},
    {"--links", false, false, [](Conversion&, Request& request, const char*) {
       request.links = true;
       return CommandLine{};
     }},
    {"--columns", false, false, [](Conversion&, Request& request, const char*) {
       request.marks.columns = true;
       return CommandLine{};
     }},
    {"--comments", false, false, [](Conversion&, Request& request, const char*) {
       request.marks.comments = true;
       return CommandLine{};
     }},
    {"--source-text", false, false, [](Conversion&, Request& request, const char*) {
       request.marks.source = true;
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

// The temporary files of --copy=BASE; a refusal is no mistake of the
// command line, and its message stands alone.
CommandLine open_copy_files(const char* base, const char* stamp) {
  CopyFiles files;
  if (!open_copy(base, files)) return {false, 2};
  CommandLine outcome{};
  outcome.definitions_file = files.definitions;
  outcome.copy = true;
  outcome.fragment_file = files.fragment;
  outcome.stamp = stamp != nullptr ? stamp : "";
  return outcome;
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
    if (option == nullptr) return unknown_option(argument);
    if (option->alone && argc > 2) return mistake("too many arguments", "");
    bool& given = seen[static_cast<std::size_t>(option - kOptions.data())];
    if (given) return mistake("option given twice: ", option->name);
    given = true;
    const CommandLine outcome = option->act(run, request, value);
    if (!outcome.convert) return outcome;
  }
  if (request.copy != nullptr && request.definitions != nullptr) {
    return mistake("--copy and --definitions cannot be given together", "");
  }
  if (request.stamp != nullptr && request.copy == nullptr) return mistake("--stamp=TEXT needs ", "--copy=BASE");
  if (request.numbered) run.layout.line_number = 1;
  CommandLine outcome{};
  if (request.definitions != nullptr) outcome = open_definitions_file(request.definitions);
  if (request.copy != nullptr) outcome = open_copy_files(request.copy, request.stamp);
  outcome.links = request.links;
  outcome.marks = request.marks;
  return outcome;
}

}  // namespace morvik
