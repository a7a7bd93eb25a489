// SPDX-License-Identifier: MIT
// What each piece of input becomes in LaTeX.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace morvik {
namespace {

using testing::convert;

struct Case {
  std::string_view input;
  std::string_view output;
};

// Both converters, the shortcut and the plain token loop, must give it, and
// the shortcut with line-buffered output, also from a terminal.
void check(const std::vector<Case>& cases, bool numbered = false) {
  for (const Case& c : cases) {
    for (bool token_by_token : {false, true}) {
      EXPECT_EQ(convert(c.input, numbered, 8192, token_by_token), c.output)
          << "input: " << ::testing::PrintToString(std::string(c.input)) << (token_by_token ? " (token loop)" : "");
    }
    for (bool terminal : {false, true}) {
      EXPECT_EQ(convert(c.input, numbered, 8192, false, {terminal, true}), c.output)
          << "input: " << ::testing::PrintToString(std::string(c.input)) << " (line-buffered"
          << (terminal ? ", from a terminal)" : ")");
    }
  }
}

TEST(Writer, IndentationAndTabStops) {
  check({
      {"  hide a in\n", R"(\hspace{1.0em}{\bf hide} a {\bf in}\\)" "\n"},
      {" one\n", R"(\hspace{0.5em}one\\)" "\n"},
      {"   three\n", R"(\hspace{1.5em}three\\)" "\n"},
      {"\tstop\n", R"(\hspace{4.0em}{\bf stop}\\)" "\n"},
      {"\t x\n", R"(\hspace{4.0em} x\\)" "\n"},
      {"x  y\n", R"(x\>y\\)" "\n"},
      {"a  b" + std::string(20, ' ') + "c\n", R"(a\>b\>\>c\\)" "\n"},
      {"    a  b\n", R"(\hspace{2.0em}a\>b\\)" "\n"},
      {"    \n", R"(\\)" "\n"},
      {"x \t \n", R"(x \> \\)" "\n"},  // single spaces inside a line are words
      {"x \n", R"(x \\)" "\n"},
      {std::string(17, ' ') + "q\n", R"(\hspace{8.5em}q\\)" "\n"},
      {"last", "last"},
      {"", ""},
  });
}

// Text before a gap may already have run past the tab stop the gap reaches;
// a space then keeps the two apart. A gap that passes a stop needs none.
TEST(Writer, AGapNeverVanishes) {
  check({
      {"x  y\tz\n", R"(x\>y z\\)" "\n"},
      {"_-_" + std::string(17, ' ') + ": Nat, Nat    -> Nat\n", R"(\_\,$-$\_\,\>\>\>: Nat, Nat {\map} Nat\\)" "\n"},
      {"x  yyyyyyyyyy  z\n", R"(x\>yyyyyyyyyy z\\)" "\n"},
      {"x  y  \tz\n", R"(x\>y z\\)" "\n"},               // spaces and a tab, one gap
      {"x  stop\tz\n", R"(x\>{\bf stop} z\\)" "\n"},      // after a keyword
      {"x  y\tstop\n", R"(x\>y {\bf stop}\\)" "\n"},      // before one
      {"x  :=\ty\n", R"(x\>{\bec} y\\)" "\n"},            // after an operator
      {"x  y\t[]\n", R"(x\>y {\cho}\\)" "\n"},
      {"x  y\t(* z *)\n", R"(x\>y (* z *)\\)" "\n"},      // before a comment delimiter
      {"(* a  b\tc *)\n", R"((* a\>b c *)\\)" "\n"},       // in comment mode
      {"\t\tx  y\tz\n", R"(\hspace{8.0em}x\>\>\>y z\\)" "\n"},  // after indentation
      // Unchanged: a gap that passes a stop, indentation, single spaces and
      // blanks at the end of a line.
      {"abcdefghij  k\n", R"(abcdefghij\>\>k\\)" "\n"},
      {"x  y\t\n", R"(x\>y\\)" "\n"},
      {"x  y\t", R"(x\>y)"},
      {"\tstop\n", R"(\hspace{4.0em}{\bf stop}\\)" "\n"},
      {"x y\n", R"(x y\\)" "\n"},
      {"x  \n", R"(x\\)" "\n"},
  });
  check({{"x  y\tz\n", R"(x\>y z\`\footnotesize1\\)" "\n"}}, true);
}

TEST(Writer, LineNumbers) {
  check({{"a\n\nb\n", R"(a\`\footnotesize1\\)" "\n" R"(\`\footnotesize2\\)" "\n" R"(b\`\footnotesize3\\)" "\n"}},
        true);
}

TEST(Writer, Escapes) {
  check({
      {"#$%&{}\n", R"(\#\$\%\&\{\}\\)" "\n"},
      {"<>|\n", R"($<$$>$$|$\\)" "\n"},
      {"a-b\n", R"(a$-$b\\)" "\n"},
      {"(* a-b *)\n", R"((* a-b *)\\)" "\n"},
      {"~^\\\n", R"($\sim$\^{}$\backslash$\\)" "\n"},
      {"a_b a__b\n", R"(a\_\,b a\_\,\_\,b\\)" "\n"},
      {"-->\n", R"($-$$-$$>$\\)" "\n"},
      {"<>\n", R"($<$$>$\\)" "\n"},
      {"x\r\n", "x\r" R"(\\)" "\n"},
      {"\"'@`.\n", R"("'@`.\\)" "\n"},
      // NUL and bytes outside well-formed UTF-8 by their value; UTF-8 as it stands.
      {std::string_view("\0\x80\xff\n", 4), R"($\langle$00$\rangle$$\langle$80$\rangle$$\langle$FF$\rangle$\\)" "\n"},
      {"caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80\n", "caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80\\\\\n"},
      {"\xc3(\xc3\n", R"($\langle$C3$\rangle$($\langle$C3$\rangle$\\)" "\n"},
  });
}

TEST(Writer, CommentMode) {
  check({
      {"(* (* x *) - *) -\n", R"((* (* x *) - *) $-$\\)" "\n"},
      {"(* -> *)\n", R"((* {\map} *)\\)" "\n"},
      {"(* process *) process\n", R"((* process *) {\bf process}\\)" "\n"},
      {"x *) exit\nexit\n(* exit\n", R"(x *) exit\\)" "\n" R"(exit\\)" "\n" R"((* {\bf exit}\\)" "\n"},
  });
}

TEST(Writer, KeywordsAndOperators) {
  check({
      {"    process\n", R"(\hspace{2.0em}{\bf process}\\)" "\n"},
      {"accept Accept EndProc accepted ACCEPT Endproc i i1\n",
       R"({\bf accept} {\bf Accept} {\bf EndProc} accepted ACCEPT Endproc {\bf i} i1\\)" "\n"},
      // keyword spellings inside identifiers, and keywords right after other tokens
      {"this xin 1in a1is Xofsort isin ini stopi i,in(is)\n",
       R"(this xin 1in a1is Xofsort isin ini stopi {\bf i},{\bf in}({\bf is})\\)" "\n"},
      {":= => >> [> || ||| ]| |[ [] -> _\n",
       R"({\bec} {\imp} {\ena} {\dis} $||$ $|||$ $]|$ $|[$ {\cho} {\map} \_\,\\)" "\n"},
      {"x ! ( ) , : ; = ? [ ]\n", R"(x ! ( ) , : ; = ? [ ]\\)" "\n"},
      {"(* := [] *)\n", R"((* {\bec} {\cho} *)\\)" "\n"},
      {"x:=  y\n", R"(x{\bec}\>y\\)" "\n"},  // := moves the columns by 2
  });
}

// A line break \\ takes a following "*" or "[" as its own argument, even
// across the line feed, so such a line start is kept apart by {}.
TEST(Writer, LineStartsThatLaTeXWouldSwallow) {
  check({
      {"(* a\n*)\n", R"((* a\\)" "\n" R"({}*)\\)" "\n"},
      {"[x > 0] -> stop\n", R"({}[x $>$ 0] {\map} {\bf stop}\\)" "\n"},
      {"** x\n", R"({}** x\\)" "\n"},
      {"  [x]\n", R"(\hspace{1.0em}[x]\\)" "\n"},
      {"\t*)\n", R"(\hspace{4.0em}*)\\)" "\n"},
      {"[] a\n", R"({\cho} a\\)" "\n"},
      {"[> a\n", R"({\dis} a\\)" "\n"},
      {"a [x\n", R"(a [x\\)" "\n"},
      {"+*)\n", R"(+*)\\)" "\n"},
  });
  check({{"[x]\n", R"({}[x]\`\footnotesize1\\)" "\n"}}, true);
}

}  // namespace
}  // namespace morvik
