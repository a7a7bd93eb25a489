// SPDX-License-Identifier: MIT
// The file of definitions that --definitions=FILE writes: where each
// specification, process and type definition begins and ends, and what is
// amiss in their nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"
#include "writer/definitions.h"

namespace morvik {
namespace {

using testing::convert;
using testing::convert_with_definitions;
using namespace std::string_literals;

// Converts small specifications and compares the report of definitions, byte for byte, with the
// text expected. The tables go through check to check_runs, which repeats the conversion for both
// numberings, three read sizes and both token paths. The random and corpus tests call check_runs
// directly without an expected text, so there the runs are held only to each other, to the plain
// LaTeX and to the grammar in well_formed. An entry is written when its definition closes, so the
// expected files list inner definitions before the outer ones.
struct Case {
  const char* name;
  std::string input;
  std::string file;
};

// Every line is "\morvik" and a lower-case name, then arguments of letters,
// digits, underscores and "/" in braces: nothing TeX could read as a
// command of its own or as an unbalanced brace.
bool well_formed(const std::string& file) {
  std::istringstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    constexpr std::string_view kStart = "\\morvik";
    // With position 0, rfind can match only at the start of the line, so this is a prefix test. A
    // blank line fails it too.
    if (line.rfind(kStart, 0) != 0) return false;
    std::size_t i = kStart.size();
    const std::size_t name = i;
    while (i < line.size() && line[i] >= 'a' && line[i] <= 'z') ++i;
    // At least one letter must follow the prefix, and at least one argument must follow the name:
    // "\morvik{1}" fails the first test, a bare "\morviktype" the second.
    if (i == name || i == line.size()) return false;
    // Each round takes one "{...}" group, so a byte between two groups or after the last fails the
    // test for "{". An empty group "{}" passes, as a definition without a name is written with
    // one.
    while (i < line.size()) {
      if (line[i++] != '{') return false;
      while (i < line.size() && line[i] != '}') {
        const char c = line[i++];
        // The cast keeps bytes above 127 from turning negative where char is signed.
        if (!(is_letter_or_digit(static_cast<unsigned char>(c)) || c == '_' || c == '/')) return false;
      }
      // The inner loop stops at "}" or at the end of the line. The comparison uses i before the
      // increment: at the end the group was never closed, otherwise i steps past the brace.
      if (i++ == line.size()) return false;
    }
  }
  // getline returns a last line alike with or without its line feed, so the final line feed is
  // checked here. An empty report is valid.
  return file.empty() || file.back() == '\n';
}

// The file must be the same with the shortcut and with every token on its
// own, in reads of any size and with numbered lines; the LaTeX must be just
// what the conversion without the tracker writes.
void check_runs(const std::string& name, const std::string& input, const std::string* expected) {
  std::string first;
  for (bool numbered : {false, true}) {
    // The plain LaTeX depends on the numbering, so it is made once for each, whereas the
    // definitions are compared across both numberings.
    const std::string latex = convert(input, numbered);
    // Reads of one byte split every longer token, and reads of 7 bytes make the boundaries fall at
    // shifting places in words and lines. With two numberings and two token paths, that makes 12
    // tracked conversions for an input.
    for (std::size_t chunk : {std::size_t{8192}, std::size_t{1}, std::size_t{7}}) {
      for (bool token_by_token : {false, true}) {
        const auto r = convert_with_definitions(input, numbered, chunk, token_by_token);
        const std::string how = name + (numbered ? ", numbered" : "") + ", reads of " + std::to_string(chunk) +
                                (token_by_token ? ", token loop" : ", shortcut");
        EXPECT_EQ(r.latex, latex) << how;
        if (expected != nullptr) {
          EXPECT_EQ(r.definitions, *expected) << how;
        }
        if (first.empty()) first = r.definitions;
        EXPECT_EQ(r.definitions, first) << how;
        EXPECT_TRUE(well_formed(r.definitions)) << how << ":\n" << r.definitions;
      }
    }
  }
}

// The address of the expected file is passed even when that file is empty: an empty text demands
// an empty report, while a null pointer would demand no particular one.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) check_runs(c.name, c.input, &c.file);
}

// A path is made of the enclosing processes only. The specification's name is left out, so a type
// directly in Buffer is "Queue", while one inside its process Cell is "Cell/Local".
TEST(Definitions, Nesting) {
  check({
      {"a process inside a process",
       "process Outer [a] : noexit :=\n"
       "  Inner [a]\n"
       "where\n"
       "  process Inner [a] : noexit := a; stop endproc\n"
       "endproc\n",
       "\\morvikdefinition{process}{Outer/Inner}{4}{4}\n"
       "\\morvikdefinition{process}{Outer}{1}{5}\n"},
      {"the same name at two depths",
       "specification S : noexit\n"
       "behaviour P\n"
       "where\n"
       "process P : noexit :=\n"
       "  P\n"
       "where\n"
       "  process P : noexit := stop endproc\n"
       "endproc\n"
       "endspec\n",
       "\\morvikdefinition{process}{P/P}{7}{7}\n"
       "\\morvikdefinition{process}{P}{4}{8}\n"
       "\\morvikdefinition{specification}{S}{1}{9}\n"},
      {"a type",
       "type Bit is Boolean\n"
       "  sorts Bit\n"
       "  opns flip : Bit -> Bit\n"
       "endtype\n",
       "\\morvikdefinition{type}{Bit}{1}{4}\n"},
      {"mixed-case keywords",
       "Type Nat Is\n  Sorts Nat\nEndType\nProcess Count := Stop EndProc\n",
       "\\morvikdefinition{type}{Nat}{1}{3}\n"
       "\\morvikdefinition{process}{Count}{4}{4}\n"},
      {"a specification with types and processes",
       "specification Buffer [put, get] : noexit\n"
       "  type Queue is\n"
       "    sorts Queue\n"
       "  endtype\n"
       "behaviour\n"
       "  Cell [put, get]\n"
       "where\n"
       "  type Item is sorts Item endtype\n"
       "  process Cell [put, get] : noexit :=\n"
       "    put ? x : Item; get ! x; Cell [put, get]\n"
       "    where type Local is sorts L endtype\n"
       "  endproc\n"
       "endspec\n",
       "\\morvikdefinition{type}{Queue}{2}{4}\n"
       "\\morvikdefinition{type}{Item}{8}{8}\n"
       "\\morvikdefinition{type}{Cell/Local}{11}{11}\n"
       "\\morvikdefinition{process}{Cell}{9}{12}\n"
       "\\morvikdefinition{specification}{Buffer}{1}{13}\n"},
      {"words that hold keywords are no keywords",
       "process processor := myprocess; type_x; endprocs endproc\n",
       "\\morvikdefinition{process}{processor}{1}{1}\n"},
      {"nothing to report", "hide a in stop\n", ""},
      {"empty input", "", ""},
  });
}

TEST(Definitions, NamesAndComments) {
  check({
      {"endproc inside a comment",
       "process A : noexit :=\n"
       "  stop (* endproc process B *)\n"
       "endproc\n",
       "\\morvikdefinition{process}{A}{1}{3}\n"},
      {"the name on a later line, after a comment and a blank line",
       "process (* the sender,\n"
       "           of the data *)\n"
       "\n"
       "   Sender [a] : noexit := stop\n"
       "endproc\n",
       "\\morvikdefinition{process}{Sender}{1}{5}\n"},
      {"separators before the name", "process \r\f\v\t  A := stop endproc\n",
       "\\morvikdefinition{process}{A}{1}{1}\n"},
      {"an underscore inside the name", "type Two_Bits is endtype\n", "\\morvikdefinition{type}{Two_Bits}{1}{1}\n"},
      {"no name before an operator", "process [a] := stop endproc\n", "\\morvikdefinition{process}{}{1}{1}\n"},
      {"no name before a keyword", "process\nendproc\n", "\\morvikdefinition{process}{}{1}{2}\n"},
      {"a comment open at the end",
       "process A :=\n"
       "  (* never closed\n"
       "endproc\n",
       "\\morvikopencomment{2}\n"
       "\\morvikunclosed{process}{A}{1}\n"
       "\\morvikdefinition{process}{A}{1}{3}\n"},
      {"a closing delimiter outside a comment opens one, as the writer sees it",
       "process A := stop *)\nendproc\n",
       "\\morvikopencomment{1}\n"
       "\\morvikunclosed{process}{A}{1}\n"
       "\\morvikdefinition{process}{A}{1}{2}\n"},
  });
}

TEST(Definitions, WhatIsAmiss) {
  check({
      {"an unclosed process", "process A : noexit :=\n  stop\n",
       "\\morvikunclosed{process}{A}{1}\n"
       "\\morvikdefinition{process}{A}{1}{2}\n"},
      {"an unclosed process, no line feed at the end", "process A :=\n  stop",
       "\\morvikunclosed{process}{A}{1}\n"
       "\\morvikdefinition{process}{A}{1}{2}\n"},
      {"unclosed ones are reported innermost first", "specification S\nprocess A := B where\n process B := stop\n",
       "\\morvikunclosed{process}{A/B}{3}\n"
       "\\morvikdefinition{process}{A/B}{3}{3}\n"
       "\\morvikunclosed{process}{A}{2}\n"
       "\\morvikdefinition{process}{A}{2}{3}\n"
       "\\morvikunclosed{specification}{S}{1}\n"
       "\\morvikdefinition{specification}{S}{1}{3}\n"},
      {"a closing keyword closes the definitions inside its own",
       "process A :=\n"
       "  type T is sorts T\n"
       "endproc\n",
       "\\morvikunclosed{type}{A/T}{2}\n"
       "\\morvikdefinition{type}{A/T}{2}{3}\n"
       "\\morvikdefinition{process}{A}{1}{3}\n"},
      {"a stray endproc", "stop\nendproc\nprocess A := stop endproc\n",
       "\\morvikunopened{endproc}{2}\n"
       "\\morvikdefinition{process}{A}{3}{3}\n"},
      {"a closing keyword of another kind closes nothing", "process A := stop EndSpec EndType endproc\n",
       "\\morvikunopened{endspec}{1}\n"
       "\\morvikunopened{endtype}{1}\n"
       "\\morvikdefinition{process}{A}{1}{1}\n"},
  });
}

TEST(Definitions, HostileNamesGiveNoTeX) {
  // The name must start right where the search stops: the "x" after the backslashes and the "t"
  // between the UTF-8 letters are not picked up as names. The NUL row needs the s suffix, since a
  // plain literal would end at the NUL.
  const std::string empty_name = "\\morvikdefinition{process}{}{1}{1}\n";
  check({
      {"backslashes", "process \\def\\x{} := stop endproc\n", empty_name},
      {"braces and percent", "process {}%}} := stop endproc\n", empty_name},
      {"a lone brace", "process } := stop endproc\n", empty_name},
      {"a hash and a dollar", "process #$ := stop endproc\n", empty_name},
      {"UTF-8", "process \xc3\xa9t\xc3\xa9 := stop endproc\n", empty_name},
      {"a byte above 127 alone", "process \xff\xfe := stop endproc\n", empty_name},
      {"NUL", "process \0A := stop endproc\n"s, empty_name},
      {"hostile bytes in the path", "type T is endtype type \\{ is endtype\nprocess ^~ := stop endproc\n",
       "\\morvikdefinition{type}{T}{1}{1}\n"
       "\\morvikdefinition{type}{}{1}{1}\n"
       "\\morvikdefinition{process}{}{2}{2}\n"},
  });
}

TEST(Definitions, FixedLimits) {
  // kDefinitionDepth + 2 processes one inside the other: the two deepest
  // are reported and not kept, and the first two endproc close them.
  const int depth = static_cast<int>(kDefinitionDepth) + 2;
  std::string deep;
  // One process to a line, so process k opens on line k and the endproc lines run from depth + 1
  // to 2 * depth.
  for (int k = 1; k <= depth; ++k) deep += "process P" + std::to_string(k) + " :=\n";
  for (int k = 1; k <= depth; ++k) deep += "endproc\n";
  std::string deep_file;
  // The excess is noted when a process opens, before any endproc is read, so these lines come
  // first. The number is the line, which here equals k.
  for (int k = static_cast<int>(kDefinitionDepth) + 1; k <= depth; ++k) {
    deep_file += "\\morviktoodeep{" + std::to_string(k) + "}\n";
  }
  for (int k = static_cast<int>(kDefinitionDepth); k >= 1; --k) {
    std::string path;
    for (int j = 1; j <= k; ++j) path.append(j > 1 ? "/P" : "P").append(std::to_string(j));
    deep_file.append("\\morvikdefinition{process}{").append(path).append("}{").append(std::to_string(k));
    deep_file.append("}{").append(std::to_string(2 * depth + 1 - k)).append("}\n");
  }
  // Exactly the capacity: this name gives no notice, and three letters more are cut back to it
  // with a notice before the definition.
  const std::string longest(kNameCapacity, 'n');
  check({
      {"too deep", deep, deep_file},
      {"a name longer than is kept", "process " + longest + "xyz := stop endproc\n",
       "\\morviklongname{1}\n\\morvikdefinition{process}{" + longest + "}{1}{1}\n"},
      {"a name just as long as is kept", "process " + longest + " := stop endproc\n",
       "\\morvikdefinition{process}{" + longest + "}{1}{1}\n"},
  });
}

// The tracker beside the shortcut looks again only at some lines; on text
// made of the pieces that matter, in any order, it must agree with the
// token loop, and the file must stay well formed.
TEST(Definitions, ShortcutAgreesWithTheTokenLoopOnMixedPieces) {
  // The pieces are joined without separators, so "process" and "endproc" side by side make one
  // word that is no keyword, and "(" before "*" opens a comment. The NUL is built by count,
  // because a literal "\0" would convert to an empty string.
  const std::vector<std::string> pieces = {
      "process", "endproc", "Process", "EndProc", "type", "endtype", "specification", "endspec", "where",
      "(*", "*)", "*", "(", ")", "\n", " ", "  ", "\t", "A", "P_1", "roc", "pec", "ype", "processor",
      "\\", "{", "}", "%", "\xc3\xa9", "\xff", std::string(1, '\0'), ":=", "[a]", "stop", ";", "\r",
  };
  // A fixed seed and plain remainders give the same texts on each run and with any standard
  // library, which the library's distributions would not promise. The round in a failure message
  // is thus enough to find its text again.
  std::mt19937 random(20261225);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // From 0 to 399 pieces, so an empty input may come up as well.
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    check_runs("mixed pieces, round " + std::to_string(round), text, nullptr);
  }
}

// The files of the real corpus, when they are there: they are not part of
// the project, and the test is skipped without them.
TEST(Definitions, RealCorpus) {
  const std::vector<testing::CorpusFile> files = testing::real_corpus(MORVIK_CORPUS);
  if (files.empty()) GTEST_SKIP() << "no .lot files in " << MORVIK_CORPUS << ": skipped";
  // No expected report exists for these files, so a failure here means that two runs disagree,
  // that tracking changed the LaTeX or that a line breaks the grammar.
  for (const auto& file : files) check_runs(file.name, file.text, nullptr);
}

}  // namespace
}  // namespace morvik
