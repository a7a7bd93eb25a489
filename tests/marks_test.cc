// SPDX-License-Identifier: MIT
// The marks of --columns and --comments.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/call_marks.h"
#include "tests/layout_marks.h"
#include "tests/test_support.h"
#include "writer/marks.h"
#include "writer/output.h"

namespace morvik {
namespace {

using testing::convert;
using testing::convert_with_marks;
using testing::strip_breaks;

constexpr MarkOptions kColumns{true, false}, kComments{false, true}, kBoth{true, true};

struct Limits {
  explicit Limits(OutputLimits limits) { set_output_limits(limits); }
  ~Limits() { set_output_limits(kOutputLimits); }
};

// Whatever the reads and numbering, with the shortcut or every token on
// its own, and beside --links, the marks are the same; they come off to
// leave the output without them (with `breaks`, but for the breaks of long
// text, which they move); each column mark names the source column of
// text after a gap on its line; and with --columns no "\>" is left.
// Returns the marked output, unnumbered, without --links.
std::string check_marks(const std::string& name, const std::string& input, MarkOptions marks, bool breaks = false) {
  const auto unbroken = [&](const std::string& latex) { return breaks ? strip_breaks(latex) : latex; };
  const std::vector<std::vector<std::int64_t>> model = testing::gap_columns(input);
  std::string first;
  for (bool numbered : {false, true}) {
    for (bool links : {false, true}) {
      const std::string how = name + (numbered ? ", numbered" : "") + (links ? ", with --links" : "");
      const std::string marked = convert_with_marks(input, marks, numbered, 8192, false, links);
      EXPECT_EQ(convert_with_marks(input, marks, numbered, 8192, true, links), marked) << how << ", token loop";
      EXPECT_EQ(convert_with_marks(input, marks, numbered, 7, false, links), marked) << how << ", reads of 7";
      const auto off = testing::take_off_layout_marks(marked);
      EXPECT_TRUE(off.has_value()) << how << ": a mark is not well formed or a line not balanced:\n" << marked;
      if (!off.has_value()) continue;
      const std::string plain = links ? testing::strip_call_marks(off->plain).value_or("a call mark is not well formed")
                                      : off->plain;
      EXPECT_EQ(unbroken(plain), unbroken(convert(input, numbered))) << how << ":\n" << marked;
      if (marks.columns) {
        EXPECT_EQ(off->tab_stops, 0u) << how << ":\n" << marked;
      }
      EXPECT_EQ(off->columns.size(), model.size()) << how;
      for (std::size_t line = 0; line < model.size() && line < off->columns.size(); ++line) {
        EXPECT_TRUE(testing::within(off->columns[line], model[line]))
            << how << ": line " << line + 1 << ":\n" << ::testing::PrintToString(input) << "\n" << marked;
      }
      if (!numbered && !links) first = marked;
    }
  }
  return first;
}

TEST(Marks, Cases) {
  struct Case {
    const char* name;
    MarkOptions marks;
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"aligned signatures", kColumns,
       "process Sender [a, b]  : noexit :=\n"
       "process R [a]          : exit :=\n",
       "{\\bf process} Sender [a, b]\\morvikcolumn{23}: {\\bf noexit} {\\bec}\\\\\n"
       "{\\bf process} R [a]\\morvikcolumn{23}: {\\bf exit} {\\bec}\\\\\n"},
      {"tabs, and the indentation as it was", kColumns, "\t  a\tb\t\tc\n",
       "\\hspace{5.0em}a\\morvikcolumn{16}b\\morvikcolumn{32}c\\\\\n"},
      // A single space is a separator, text of its own: no longer indentation.
      {"a space after a tab in the indentation", kColumns, "  \t \t\tx\n", "\\hspace{4.0em} \\morvikcolumn{24}x\\\\\n"},
      // After "x\>", "y" stands at 9 by the tab stops, past column 6.
      {"a gap the text before has run past", kColumns, "x  y  z\n", "x\\morvikcolumn{3}y z\\\\\n"},
      {"a comment across lines, one of them empty", kComments, "a (* one\n\n   two\n*) b\n",
       "a \\morvikcommentbegin{}(* one\\morvikcommentend{}\\\\\n"
       "\\\\\n"
       "\\hspace{1.5em}\\morvikcommentbegin{}two\\morvikcommentend{}\\\\\n"
       "\\morvikcommentbegin{}{}*)\\morvikcommentend{} b\\\\\n"},
      {"a comment after code", kBoth, "stop   (* x -- y *)\n",
       "{\\bf stop}\\morvikcolumn{7}\\morvikcommentbegin{}(* x -- y *)\\morvikcommentend{}\\\\\n"},
      {"a comment that the input leaves open", kComments, "stop (* open\n  on",
       "{\\bf stop} \\morvikcommentbegin{}(* open\\morvikcommentend{}\\\\\n"
       "\\hspace{1.0em}\\morvikcommentbegin{}on\\morvikcommentend{}"},
      // The writer's rule: each delimiter turns comment text on or off.
      {"(* inside a comment", kComments, "(* a (* stop *) stop\n",
       "\\morvikcommentbegin{}(* a (*\\morvikcommentend{} {\\bf stop} \\morvikcommentbegin{}*) stop"
       "\\morvikcommentend{}\\\\\n"},
      // A symbol run gives its last "*" up to the ")" after it.
      {"*) after symbols", kComments, "(* a +*)=b\n",
       "\\morvikcommentbegin{}(* a +*)\\morvikcommentend{}=b\\\\\n"},
      {"carriage returns", kComments, "(* a\r\n\r\n*)\r\n",
       "\\morvikcommentbegin{}(* a\r\\morvikcommentend{}\\\\\n"
       "\\morvikcommentbegin{}\r\\morvikcommentend{}\\\\\n"
       "\\morvikcommentbegin{}{}*)\\morvikcommentend{}\r\\\\\n"},
      {"blanks only inside a comment", kBoth, "(*\n  \t  \n *)\n",
       "\\morvikcommentbegin{}(*\\morvikcommentend{}\\\\\n"
       "\\\\\n"
       "\\hspace{0.5em}\\morvikcommentbegin{}*)\\morvikcommentend{}\\\\\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_marks(c.name, c.input, c.marks), c.expected) << c.name;
}

TEST(Marks, WithNumbersAndLinks) {
  EXPECT_EQ(convert_with_marks("(* a\nb *)  P [x]\n", kBoth, true, 8192, false, true),
            "\\morvikcommentbegin{}(* a\\morvikcommentend{}\\`\\footnotesize1\\\\\n"
            "\\morvikcommentbegin{}b *)\\morvikcommentend{}\\morvikcolumn{6}\\morvikcall{}{P}{P} [x]"
            "\\`\\footnotesize2\\\\\n");
  EXPECT_EQ(convert_with_marks("P   [x] (* Q [y] *)\n", kBoth, false, 8192, false, true),
            "\\morvikcall{}{P}{P}\\morvikcolumn{4}[x] \\morvikcommentbegin{}(* Q [y] *)\\morvikcommentend{}\\\\\n");
}

// Text made of the pieces that matter, in any order, also with long text
// broken often.
TEST(Marks, ComeOffOnMixedPieces) {
  const std::vector<std::string> pieces = {
      "process", "stop", "P", "a_1", "[", "]", "(*", "*)", "+*", ")", " ", "  ", "   ", "\t", "\n", "\n\n", "\r",
      "\\", "{", "}", "-", "\xc3\xa9", "\xff", ";", "*", "(", "x",
  };
  std::mt19937 random(20270104);
  for (OutputLimits limits : {kOutputLimits, OutputLimits{40, 12}}) {
    Limits set(limits);
    for (int round = 0; round < 60; ++round) {
      std::string text;
      const std::size_t length = random() % 200;
      for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
      for (MarkOptions marks : {kColumns, kComments, kBoth}) {
        check_marks("round " + std::to_string(round), text, marks, limits.line != kOutputLimits.line);
      }
    }
  }
}

// The files of the real corpus, when they are there: they are not part of
// the project, and the test is skipped without them.
TEST(Marks, RealCorpus) {
  const std::vector<testing::CorpusFile> files = testing::real_corpus(MORVIK_CORPUS);
  if (files.empty()) GTEST_SKIP() << "no .lot files in " << MORVIK_CORPUS << ": skipped";
  for (const auto& file : files) {
    for (MarkOptions marks : {kColumns, kComments, kBoth}) check_marks(file.name, file.text, marks);
  }
}

}  // namespace
}  // namespace morvik
