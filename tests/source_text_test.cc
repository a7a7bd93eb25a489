// SPDX-License-Identifier: MIT
// The marks of --source-text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/call_marks.h"
#include "tests/source_marks.h"
#include "tests/test_support.h"
#include "writer/marks.h"
#include "writer/output.h"
#include "writer/source_text.h"

namespace morvik {
namespace {

using namespace std::string_literals;
using testing::convert_with_marks;
using testing::strip_breaks;

struct Limits {
  explicit Limits(OutputLimits limits) { set_output_limits(limits); }
  ~Limits() { set_output_limits(kOutputLimits); }
};

// The other marks beside the source text: each alone, both, or none.
const std::vector<MarkOptions> kLayouts = {{false, false}, {true, false}, {false, true}, {true, true}};

// Whatever the reads and numbering, with the shortcut or every token on
// its own, and beside every other mark, the marks are the same; each
// decodes to its line of the input as the model has it; and they come off
// to leave the output without them (with `breaks`, but for the breaks of
// long text, which they move). `chunks` are the reads compared with
// reads as from a file, `layouts` the other marks. Returns the output with the source text alone,
// unnumbered.
std::string check_source(const std::string& name, const std::string& input, bool breaks = false,
                         const std::vector<std::size_t>& chunks = {1, 7},
                         const std::vector<MarkOptions>& layouts = kLayouts) {
  const auto unbroken = [&](const std::string& latex) { return breaks ? strip_breaks(latex) : latex; };
  const std::vector<std::optional<std::string>> model = testing::source_lines(input, kSourceTextLimit);
  std::string first;
  for (bool numbered : {false, true}) {
    for (bool links : {false, true}) {
      for (MarkOptions others : layouts) {
        const std::string how = name + (numbered ? ", numbered" : "") + (links ? ", with --links" : "") +
                                (others.columns ? ", with --columns" : "") + (others.comments ? ", with --comments" : "");
        MarkOptions marks = others;
        marks.source = true;
        const std::string marked = convert_with_marks(input, marks, numbered, 8192, false, links);
        EXPECT_EQ(convert_with_marks(input, marks, numbered, 8192, true, links), marked) << how << ", token loop";
        for (std::size_t chunk : chunks) {
          EXPECT_EQ(convert_with_marks(input, marks, numbered, chunk, false, links), marked)
              << how << ", reads of " << chunk;
        }
        const auto off = testing::take_off_source_marks(marked);
        EXPECT_TRUE(off.has_value()) << how << ": a mark is not well formed or not at its line's end:\n" << marked;
        if (!off.has_value()) continue;
        EXPECT_EQ(unbroken(off->plain), unbroken(convert_with_marks(input, others, numbered, 8192, false, links)))
            << how << ":\n" << marked;
        EXPECT_EQ(off->lines, model) << how << ":\n" << ::testing::PrintToString(input) << "\n" << marked;
        if (!numbered && !links && !others.layout()) first = marked;
      }
    }
  }
  return first;
}

TEST(SourceText, Cases) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;  // the output with --source-text alone; empty: not pinned
  };
  const std::string at_limit(kSourceTextLimit, 'x');
  const std::vector<Case> cases = {
      {"the form", "a b\n", "a b\\morviksource{006100200062}\\\\\n"},
      {"every LaTeX special character, as typed", "x - 1 ~ y # $ % & _ ^ \\ { } < > | [] (* -- *) :=\n", ""},
      {"runs of spaces", "a     b  c\n      d    \n", ""},
      {"tabs stay tabs", "\ta\t\tb \t c\n", "\\hspace{4.0em}a\\>\\>\\>b \\> c\\morviksource{000900610009000900620020000900200063}\\\\\n"},
      // The carriage return is written before the line end as ever; it is
      // text only where no line feed follows it.
      {"CR LF", "a\r\n\r\nb\rc\r", "a\r\\morviksource{0061}\\\\\n\r\\morviksource{}\\\\\nb\rc\r\\morviksource{0062000D0063000D}"},
      {"UTF-8 of two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e \xf4\x8f\xbf\xbf\n",
       "\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e \xf4\x8f\xbf\xbf\\morviksource{00E9002020AC0020D834DD1E0020DBFFDFFF}\\\\\n"},
      {"bytes of no well-formed sequence", "\xff \xc0\xaf \xed\xa0\x80 \xe2\x82 \xf0\x9f\x98 \xf4\x90\x80\x80 \x80\n", ""},
      {"a sequence cut by the end of the input", "a\xe2\x82", ""},
      {"NUL", "a\0b\n"s, "a$\\langle$00$\\rangle$b\\morviksource{0061FFFD0062}\\\\\n"},
      {"empty lines, blank lines", "\n\n   \n\t\n", "\\morviksource{}\\\\\n\\morviksource{}\\\\\n\\morviksource{002000200020}\\\\\n\\morviksource{0009}\\\\\n"},
      {"no line feed at the end", "stop\nexit", "{\\bf stop}\\morviksource{00730074006F0070}\\\\\n{\\bf exit}\\morviksource{0065007800690074}"},
      {"empty input", "", ""},
      {"comments", "stop  (* a -- b *) (* open\n  more *)  exit\n(*\n", ""},
      {"lines at the limit and past it", at_limit + "\n" + at_limit + "x\n" + at_limit + "\r\n" + at_limit + "x\r\nok\n", ""},
      {"a long line of many tokens", std::string(3000, ' ') + "a := b [] c;" + std::string(500, '\t') + "-- \xc3\xa9\n", ""},
  };
  for (const Case& c : cases) {
    const std::string marked = check_source(c.name, c.input);
    if (!c.expected.empty()) {
      EXPECT_EQ(marked, c.expected) << c.name;
    }
  }
}

// Long text broken often: a break may come before a mark, never inside,
// and the mark counts as output: a line past its limit is broken before
// the mark as before any rendering.
TEST(SourceText, LongTextBreaks) {
  Limits set(OutputLimits{40, 12});
  check_source("broken often",
               "process Sender [a, b] : noexit := a_very_long_identifier_name ; \xc3\xa9\xc3\xa9\xc3\xa9 ; stop\n"
               "\t\t(* a comment that goes on and on *)  x - 1 ~ y ||| Q [a]\n",
               true);
  const std::string word(45, 'w');
  EXPECT_NE(check_source("a long word", word + "\n", true).find("%\n\\morviksource{"), std::string::npos);
}

// The files of the real corpus, when they are there: they are not part of
// the project, and the test is skipped without them.
TEST(SourceText, RealCorpus) {
  const std::vector<testing::CorpusFile> files = testing::real_corpus(MORVIK_CORPUS);
  if (files.empty()) GTEST_SKIP() << "no .lot files in " << MORVIK_CORPUS << ": skipped";
  for (const auto& file : files) check_source(file.name, file.text, false, {7}, {kLayouts.front(), kLayouts.back()});
}

}  // namespace
}  // namespace morvik
