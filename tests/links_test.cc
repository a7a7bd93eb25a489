// SPDX-License-Identifier: MIT
// The marks that --links puts on process instantiations.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/call_marks.h"
#include "tests/test_support.h"
#include "writer/definitions.h"
#include "writer/output.h"

namespace morvik {
namespace {

using testing::convert;
using testing::convert_with_definitions;
using testing::convert_with_links;
using testing::strip_breaks;
using testing::strip_call_marks;

// Whatever the reads and numbering, with the shortcut or every token on its
// own, and with output passed on line by line, the marks are the same and come off to leave the output without
// them (but for the breaks of long text, which the marks move), and the
// file of definitions is the one --definitions writes alone. Returns the
// marked output.
std::string check_marks(const std::string& name, const std::string& input) {
  std::string first;
  for (bool numbered : {false, true}) {
    const auto alone = convert_with_definitions(input, numbered);
    const std::string marked = convert_with_links(input, numbered).latex;
    for (std::size_t chunk : {std::size_t{8192}, std::size_t{1}, std::size_t{7}}) {
      for (int way = 0; way < 3; ++way) {
        const bool token_by_token = way == 1, line_buffered = way == 2;
        const auto r = convert_with_links(input, numbered, chunk, token_by_token, line_buffered);
        const std::string how = name + (numbered ? ", numbered" : "") + ", reads of " + std::to_string(chunk) +
                                (token_by_token ? ", token loop" : line_buffered ? ", line-buffered" : ", shortcut");
        EXPECT_EQ(r.latex, marked) << how;
        const auto stripped = strip_call_marks(r.latex);
        EXPECT_TRUE(stripped.has_value()) << how << ": a mark is not well formed:\n" << r.latex;
        EXPECT_EQ(strip_breaks(stripped.value_or("")), strip_breaks(alone.latex)) << how << ":\n" << r.latex;
        EXPECT_EQ(r.definitions, alone.definitions) << how;
      }
    }
    if (!numbered) first = marked;
  }
  return first;
}

TEST(Links, MarksInstantiationsWithTheirScope) {
  const std::string spec =
      "specification Demo [a] : noexit behaviour\n"
      "  Sender [a] ||| Rec_2[a] |[a]| Relay\t\t[a]\n"
      "where\n"
      "  process Sender [a] : noexit := a; Sender [a] where\n"
      "    process Inner [a] : noexit := Sender [a] endproc\n"
      "  endproc\n"
      "endspec\n";
  const std::string marked = check_marks("a specification", spec);
  const std::string expected =
      "{\\bf specification} Demo [a] : {\\bf noexit} {\\bf behaviour}\\\\\n"
      "\\hspace{1.0em}\\morvikcall{}{Sender}{Sender} [a] $|||$ \\morvikcall{}{Rec_2}{Rec\\_\\,2}[a] $|[$a$]|$ "
      "\\morvikcall{}{Relay}{Relay}\\>\\>\\>\\>\\>\\>[a]\\\\\n"
      "{\\bf where}\\\\\n"
      "\\hspace{1.0em}{\\bf process} Sender [a] : {\\bf noexit} {\\bec} a; \\morvikcall{Sender}{Sender}{Sender} [a] "
      "{\\bf where}\\\\\n"
      "\\hspace{2.0em}{\\bf process} Inner [a] : {\\bf noexit} {\\bec} \\morvikcall{Sender/Inner}{Sender}{Sender} [a] "
      "{\\bf endproc}\\\\\n"
      "\\hspace{1.0em}{\\bf endproc}\\\\\n"
      "{\\bf endspec}\\\\\n";
  EXPECT_EQ(marked, expected);
}

TEST(Links, LeavesOtherNamesAlone) {
  const std::string long_name(kNameCapacity + 1, 'n');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a choice", "P [] Q [> R\n"},
      {"the bracket on the next line", "P\n[a]\n"},
      {"a comment between", "P (* gates: *) [a]\n"},
      {"inside a comment", "(* P [a] *)\n"},
      {"the names of definitions", "specification S [a] process P [a] type T [a]\n"},
      {"the name of a definition after a comment", "process (* the sender *) Sender [a] := stop endproc\n"},
      {"no bracket", "a; P\n"},
      {"a name too long to be kept", long_name + " [a]\n"},
      {"words that are no names", "9x [a] \xc3\xa9 [a] ++ [a]\n"},
      {"a long row of tab stops between", "P" + std::string(200, '\t') + " [a]\n"},
  };
  for (const auto& [name, input] : cases) {
    EXPECT_EQ(check_marks(name, input), convert(input)) << name;
  }
}

// Long lines and long runs of characters get their breaks wherever they
// fall, inside a name too; a name whose line is broken inside it, or after
// it before its "[", is left without a mark.
TEST(Links, BreaksOfLongTextKeepTheMarksWellFormed) {
  struct Limits {
    explicit Limits(OutputLimits limits) { set_output_limits(limits); }
    ~Limits() { set_output_limits(kOutputLimits); }
  };
  const std::string line = "Sender_with_a_long_name [a] ||| P [a] ||| Q_1_2_3_4_5 [b] |[a]| ";
  std::string text;
  for (int k = 0; k < 40; ++k) text += line;
  text += "\n";
  for (OutputLimits limits : {OutputLimits{40, 12}, OutputLimits{100, 5}, OutputLimits{1000, 800}}) {
    Limits set(limits);
    check_marks("limits " + std::to_string(limits.line) + " and " + std::to_string(limits.word), text);
  }
}

// Text made of the pieces that matter, in any order.
TEST(Links, MarksComeOffOnMixedPieces) {
  const std::vector<std::string> pieces = {
      "process", "endproc", "specification", "where", "P", "Sender", "R_1", "[", "]", "[]", "[>",
      "(*", "*)", " ", "  ", "\t", "\n", "\r", "\\", "{", "}", "_", "\xc3\xa9", "\xff", ";", "a",
  };
  std::mt19937 random(20261225);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const std::size_t length = random() % 300;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    check_marks("mixed pieces, round " + std::to_string(round), text);
  }
}

// The files of the real corpus, when they are there: they are not part of
// the project, and the test is skipped without them.
TEST(Links, RealCorpus) {
  const std::vector<testing::CorpusFile> files = testing::real_corpus(MORVIK_CORPUS);
  if (files.empty()) GTEST_SKIP() << "no .lot files in " << MORVIK_CORPUS << ": skipped";
  for (const auto& file : files) check_marks(file.name, file.text);
}

}  // namespace
}  // namespace morvik
