// SPDX-License-Identifier: MIT

#include "driver/converter.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "driver/shortcut.h"
#include "scanner/token_rules.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/symbols.h"

namespace morvik {
namespace {

constexpr std::string_view kUsage = "usage: morvik [-n] <input.lot >output.tex\n";

constexpr std::string_view kHelp =
    "Reads LOTOS (ISO 8807) specification text on standard input and writes\n"
    "on standard output a LaTeX fragment for a tabbing environment.\n"
    "\n"
    "  -n         end every line with its line number\n"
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
CommandLine mistake(std::string_view what, std::string_view argument) {
  std::fprintf(stderr, "%s: %.*s%.*s\n%.*s", kProgramName, static_cast<int>(what.size()), what.data(),
               static_cast<int>(argument.size()), argument.data(), static_cast<int>(kUsage.size()), kUsage.data());
  return {false, 2};
}

struct Option {
  std::string_view name;
  CommandLine (*act)(Conversion& run);
};

constexpr std::array<Option, 3> kOptions = {{
    {"-n", [](Conversion& run) { run.layout.line_number = 1; return CommandLine{}; }},
    {"--help", [](Conversion& run) { return answer(run.out, {kUsage, kHelp}); }},
    {"--version", [](Conversion& run) { return answer(run.out, {kVersion}); }},
}};

}  // namespace

CommandLine handle_command_line(int argc, const char* const* argv, Conversion& run) {
  if (argc <= 1) return {};
  if (argc > 2) return mistake("too many arguments", "");
  const std::string_view argument = argv[1];
  for (const Option& option : kOptions) {
    if (option.name == argument) return option.act(run);
  }
  return mistake("unknown option ", argument);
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

void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered) {
  set_input_source(input);
  set_output_sink(output);
  run = Conversion{};
  if (numbered) run.layout.line_number = 1;
}

}  // namespace morvik
