// SPDX-License-Identifier: MIT

#include "tests/test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "driver/converter.h"
#include "scanner/input_buffer.h"
#include "writer/definitions.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik::testing {
namespace {

long read_memory(void* context, char* dst, std::size_t size) {
  auto& input = *static_cast<MemoryInput*>(context);
  const std::size_t n = std::min({size, input.chunk, input.data.size() - input.position});
  std::memcpy(dst, input.data.data() + input.position, n);
  input.position += n;
  return static_cast<long>(n);
}

bool append_to_string(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

[[noreturn]] void throw_fatal(const char* message) { throw FatalError(message); }

}  // namespace

std::vector<std::pair<TokenKind, std::size_t>> tokens_of(std::string_view text, std::size_t chunk) {
  MemoryInput input{text, chunk};
  set_fatal_handler(throw_fatal);
  set_input_source({read_memory, &input, false});
  std::vector<std::pair<TokenKind, std::size_t>> result;
  Token token;
  while (next_token(token)) result.emplace_back(token.kind, token.length);
  return result;
}

std::string convert(std::string_view text, bool numbered, std::size_t chunk, bool token_by_token,
                    Streams streams) {
  MemoryInput input{text, chunk};
  std::string output;
  Conversion run;
  set_fatal_handler(throw_fatal);
  start_run(run, {read_memory, &input, streams.interactive}, {append_to_string, &output, streams.line_buffered},
            numbered);
  try {
    run_converter(run, Watch::Nothing, nullptr, token_by_token ? Matching::TokenByToken : Matching::Shortcut);
  } catch (const FatalError&) {
    flush(run.out);
    throw;
  }
  flush(run.out);
  return output;
}

namespace {

WithDefinitions convert_tracked(std::string_view text, bool numbered, std::size_t chunk,
                                Watch watch, bool token_by_token, bool line_buffered = false,
                                MarkOptions marks = {}) {
  MemoryInput input{text, chunk};
  WithDefinitions result;
  Conversion run;
  static Definitions definitions;  // large: kept out of the stack
  set_fatal_handler(throw_fatal);
  start_run(run, {read_memory, &input, false}, {append_to_string, &result.latex, line_buffered}, numbered);
  start_definitions(definitions, {append_to_string, &result.definitions, false});
  run_converter(run, watch, &definitions, token_by_token ? Matching::TokenByToken : Matching::Shortcut, marks);
  flush(run.out);
  return result;
}

}  // namespace

WithDefinitions convert_with_definitions(std::string_view text, bool numbered, std::size_t chunk,
                                         bool token_by_token) {
  return convert_tracked(text, numbered, chunk, Watch::Definitions, token_by_token);
}

WithDefinitions convert_with_links(std::string_view text, bool numbered, std::size_t chunk, bool token_by_token,
                                   bool line_buffered) {
  return convert_tracked(text, numbered, chunk, Watch::Links, token_by_token, line_buffered);
}

std::string convert_with_marks(std::string_view text, MarkOptions marks, bool numbered, std::size_t chunk,
                               bool token_by_token, bool links) {
  return convert_tracked(text, numbered, chunk, links ? Watch::Links : Watch::Nothing, token_by_token, false, marks)
      .latex;
}

std::vector<CorpusFile> real_corpus(const char* folder) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".lot") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<CorpusFile> files;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.push_back({path.filename().string(), text.str()});
  }
  return files;
}

}  // namespace morvik::testing
