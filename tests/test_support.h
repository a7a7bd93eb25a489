// SPDX-License-Identifier: MIT
// Runs the scanner and writer on text held in memory.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scanner/token_rules.h"
#include "writer/marks.h"

namespace morvik::testing {

/// Thrown instead of exiting when the scanner meets a fatal condition.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Input delivered in reads of at most `chunk` bytes.
struct MemoryInput {
  std::string_view data;
  std::size_t chunk;
  std::size_t position = 0;
};

/// The kinds and lengths of the tokens of `text`.
std::vector<std::pair<TokenKind, std::size_t>> tokens_of(std::string_view text, std::size_t chunk = 8192);

/// How a run's input and output behave, beyond the size of the reads.
struct Streams {
  bool interactive = false;    ///< input from a terminal, a line at a time
  bool line_buffered = false;  ///< output passed on at every line end
};

/// The LaTeX for `text`; numbered lines with `numbered`. With
/// `token_by_token`, every token goes through the token loop, without the
/// shortcut for common tokens.
std::string convert(std::string_view text, bool numbered = false, std::size_t chunk = 8192,
                    bool token_by_token = false, Streams streams = {});

/// What a run with the tracker of definitions writes: the LaTeX, and the
/// file of definitions.
struct WithDefinitions {
  std::string latex;
  std::string definitions;
};

/// The LaTeX and the definitions file for `text`, with the shortcut or,
/// with `token_by_token`, every token matched on its own.
WithDefinitions convert_with_definitions(std::string_view text, bool numbered = false, std::size_t chunk = 8192,
                                         bool token_by_token = false);

/// The same with the marks on process instantiations (--links); with
/// `line_buffered`, every line is passed on as soon as it ends.
WithDefinitions convert_with_links(std::string_view text, bool numbered = false, std::size_t chunk = 8192,
                                   bool token_by_token = false, bool line_buffered = false);

/// The LaTeX for `text` with the marks that `marks` asks for (--columns,
/// --comments), beside those of --links with `links`; with the shortcut
/// or every token matched on its own.
std::string convert_with_marks(std::string_view text, MarkOptions marks, bool numbered = false,
                               std::size_t chunk = 8192, bool token_by_token = false, bool links = false);

/// A file of the real corpus: its name and its text.
struct CorpusFile {
  std::string name;
  std::string text;
};

/// The .lot files of `folder`, in the order of their names; none when the
/// folder is not there. The real corpus is not part of the project: tests
/// that read it are skipped without it.
std::vector<CorpusFile> real_corpus(const char* folder);

}  // namespace morvik::testing
