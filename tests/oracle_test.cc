// SPDX-License-Identifier: MIT
// The program against the independent model of tests/oracle.h: on known
// outputs, on random LOTOS-like text and on the bundled example, through
// both converters and with every way of reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/shortcut.h"
#include "tests/oracle.h"
#include "tests/test_support.h"
#include "writer/output.h"

namespace morvik {
namespace {

using testing::Streams;

struct Mode {
  const char* name;
  bool token_by_token;
  std::size_t chunk;  // 0: reads of 1 to 13 bytes, drawn at random
  Streams streams;
  StopScan scan = StopScan::Chosen;  // how the shortcut finds its stops
};

constexpr Mode kModes[] = {
    {"shortcut", false, 8192, {}},
    {"token loop", true, 8192, {}},
    {"shortcut, small reads", false, 0, {}},
    {"token loop, small reads", true, 0, {}},
    {"shortcut, line-buffered output", false, 8192, {false, true}},
    {"shortcut, terminal input and output", false, 8192, {true, true}},
    {"token loop, terminal input", true, 8192, {true, false}},
    {"shortcut by the map of stops", false, 8192, {}, StopScan::Map},
    {"shortcut by the table of pairs", false, 8192, {}, StopScan::Table},
    {"shortcut by the map, small reads", false, 0, {}, StopScan::Map},
};

// The output of a run in the mode, with reads of `chunk` bytes.
std::string convert_in(const Mode& m, const std::string& text, bool numbered, std::size_t chunk) {
  set_stop_scan(m.scan);
  std::string output = testing::convert(text, numbered, chunk, m.token_by_token, m.streams);
  set_stop_scan(StopScan::Chosen);
  return output;
}

using Tokens = std::vector<std::pair<std::string_view, std::size_t>>;  // kind names and lengths

// Up to ten tokens from `first`.
std::string describe(const Tokens& tokens, std::size_t first) {
  std::string s;
  for (std::size_t i = first; i < tokens.size() && i < first + 10; ++i) {
    s += std::string(tokens[i].first) + "(" + std::to_string(tokens[i].second) + ") ";
  }
  return s;
}

// Where the program's tokens first differ from the model's.
std::string difference(const Tokens& program, const Tokens& model) {
  const auto i = static_cast<std::size_t>(
      std::mismatch(program.begin(), program.end(), model.begin(), model.end()).first - program.begin());
  const std::size_t from = i < 3 ? 0 : i - 3;
  return "from token " + std::to_string(from) + ", first difference at token " + std::to_string(i) +
         "\n  program: " + describe(program, from) + "\n  model:   " + describe(model, from);
}

// Where the program's output first differs from the model's, with 80 bytes
// of each from a little before.
std::string difference(const std::string& program, const std::string& model) {
  const auto i = static_cast<std::size_t>(
      std::mismatch(program.begin(), program.end(), model.begin(), model.end()).first - program.begin());
  const std::size_t from = i < 20 ? 0 : i - 20;
  return "from byte " + std::to_string(from) + ", first difference at byte " + std::to_string(i) +
         "\n  program: " + ::testing::PrintToString(program.substr(from, 80)) +
         "\n  model:   " + ::testing::PrintToString(model.substr(from, 80));
}

// Compares the program's tokens and, numbered and not, its output in every
// mode with the model's. Returns whether all agree; reports each difference.
bool agrees(const std::string& text, std::mt19937& random) {
  const std::string input =
      "input: " + ::testing::PrintToString(text.substr(0, 400)) + (text.size() > 400 ? " ..." : "");
  const oracle::Tokens model_tokens = oracle::tokens_of(text);
  if (model_tokens.too_long) {
    ADD_FAILURE() << "the model overflows; keep test inputs short. " << input;
    return false;
  }
  Tokens want, got;
  for (const oracle::Token& t : model_tokens.tokens) want.emplace_back(oracle::rule_name(t.rule), t.length);
  for (const auto& [kind, length] : testing::tokens_of(text, 1 + random() % 13)) {
    got.emplace_back(token_kind_name(kind), length);
  }
  bool same = true;
  if (got != want) {
    ADD_FAILURE() << "tokens differ from the model's " << difference(got, want) << "\n  " << input;
    same = false;
  }
  for (bool numbered : {false, true}) {
    const std::string expected = oracle::convert(text, numbered).latex;
    for (const Mode& m : kModes) {
      const std::size_t chunk = m.chunk != 0 ? m.chunk : 1 + random() % 13;
      const std::string output = convert_in(m, text, numbered, chunk);
      if (output != expected) {
        ADD_FAILURE() << "output differs from the model's (" << m.name << ", reads of " << chunk << ")"
                      << (numbered ? ", numbered" : "") << " " << difference(output, expected) << "\n  " << input;
        same = false;
      }
    }
  }
  return same;
}

// The model itself on outputs worked out by hand; the program must give
// them too.
struct Known {
  std::string input;
  std::string output;
  bool numbered = false;
};

const std::vector<Known> kKnown = {
    // Layout, and a gap that must not vanish.
    {"  hide a in\n", R"(\hspace{1.0em}{\bf hide} a {\bf in}\\)" "\n"},
    {std::string(17, ' ') + "q\n", R"(\hspace{8.5em}q\\)" "\n"},
    {"\t x\n", R"(\hspace{4.0em} x\\)" "\n"},
    {"x  y\n", R"(x\>y\\)" "\n"},
    {"x  y\tz\n", R"(x\>y z\\)" "\n"},
    {"a  b" + std::string(20, ' ') + "c\n", R"(a\>b\>\>c\\)" "\n"},
    {"_-_" + std::string(17, ' ') + ": Nat, Nat    -> Nat\n", R"(\_\,$-$\_\,\>\>\>: Nat, Nat {\map} Nat\\)" "\n"},
    {"    a  b\n", R"(\hspace{2.0em}a\>b\\)" "\n"},
    {"x  y  \t\n    \n", R"(x\>y\\)" "\n" R"(\\)" "\n"},
    {"a\n\nb", R"(a\`\footnotesize1\\)" "\n" R"(\`\footnotesize2\\)" "\n" "b", true},
    // A line start that LaTeX would otherwise swallow.
    {"[x > 0] -> stop\n*)\n", R"({}[x $>$ 0] {\map} {\bf stop}\\)" "\n" R"({}*)\\)" "\n"},
    {"  [x]\n\t*)\n[] a\n", R"(\hspace{1.0em}[x]\\)" "\n" R"(\hspace{4.0em}*)\\)" "\n" R"({\cho} a\\)" "\n"},
    // The rejection of a Word ending in "*" before ")"; the hyphen after it
    // shows whether "*)" switched comment mode.
    {"+*) a-b\n", R"(+*) a-b\\)" "\n"},
    {"=*) a-b\n", R"(=*) a-b\\)" "\n"},
    {"***) a-b\n", R"({}***) a-b\\)" "\n"},
    {"(*) a-b\n", R"((*) a-b\\)" "\n"},
    {"(**) a-b\n", R"((**) a$-$b\\)" "\n"},
    {"(***) a-b\n", R"((***) a$-$b\\)" "\n"},
    // Keywords, operators, escapes, comment mode (Parts 3.2, 3.3).
    {"accept Accept EndProc accepted ACCEPT Endproc i i1 OpnNames OpNames\n",
     R"({\bf accept} {\bf Accept} {\bf EndProc} accepted ACCEPT Endproc {\bf i} i1 {\bf OpnNames} OpNames\\)" "\n"},
    {":= => >> [> || ||| ]| |[ [] -> _ ! ( ) , : ; = ? [ ] ||||\n",
     R"({\bec} {\imp} {\ena} {\dis} $||$ $|||$ $]|$ $|[$ {\cho} {\map} \_\, ! ( ) , : ; = ? [ ] $|||$$|$\\)" "\n"},
    {"#$%&{}<>|~^\\ a_ _a a__b -->\n",
     R"(\#\$\%\&\{\}$<$$>$$|$$\sim$\^{}$\backslash$ a\_\, \_\,a a\_\,\_\,b $-$$-$$>$\\)" "\n"},
    {"(* (* x *) - *) -\n(* exit -> a-b\nexit *) exit\n",
     R"((* (* x *) - *) $-$\\)" "\n" R"((* exit {\map} a-b\\)" "\n" R"(exit *) {\bf exit}\\)" "\n"},
    // Bytes that are no text are shown by their value; UTF-8 passes.
    {std::string("x\r\n\0\x80\xff\"'@`.", 12),
     std::string("x\r\\\\\n") + R"($\langle$00$\rangle$$\langle$80$\rangle$$\langle$FF$\rangle$"'@`.$\langle$00$\rangle$)"},
    {"(* \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc1\x9c \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82 *)\n",
     "(* \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 "
     R"($\langle$C1$\rangle$$\langle$9C$\rangle$ $\langle$ED$\rangle$$\langle$A0$\rangle$$\langle$80$\rangle$ )"
     R"($\langle$F4$\rangle$$\langle$90$\rangle$$\langle$80$\rangle$$\langle$80$\rangle$ $\langle$E2$\rangle$$\langle$82$\rangle$ *)\\)"
     "\n"},
    // A gap after a UTF-8 letter counts its bytes as columns, as before.
    {"\xc3\xa9  x\n", "\xc3\xa9\\>x\\\\\n"},
    // Indentation wider than TeX can take in one \hspace.
    {std::string(439, ' ') + "x\n", R"(\hspace{100.0em}\hspace{100.0em}\hspace{19.5em}x\\)" "\n"},
    {std::string(400, ' ') + "x\n", R"(\hspace{100.0em}\hspace{100.0em}x\\)" "\n"},
};

TEST(Oracle, KnownOutputs) {
  for (const Known& k : kKnown) {
    EXPECT_EQ(oracle::convert(k.input, k.numbered).latex, k.output)
        << "the model, input: " << ::testing::PrintToString(k.input);
    for (const Mode& m : kModes) {
      EXPECT_EQ(convert_in(m, k.input, k.numbered, m.chunk != 0 ? m.chunk : 3), k.output)
          << m.name << ", input: " << ::testing::PrintToString(k.input);
    }
  }
}

// Pieces of LOTOS-like text, in groups drawn with equal chances: every
// keyword spelling and near misses of it, identifiers, every operator,
// symbol runs and comment brackets, blanks, and line ends and odd bytes.
// Line feeds before "[" and "*" make line starts of them.
std::vector<std::vector<std::string>> pieces() {
  std::vector<std::string> keywords, operators(oracle::kOperators.begin(), oracle::kOperators.end());
  for (std::string_view k : oracle::kKeywords) {
    const std::string s(k);
    std::string upper = s, flipped = s;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    flipped[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(s[0])) ? std::tolower(s[0])
                                                                                   : std::toupper(s[0]));
    for (const std::string& near : {s, s, upper, flipped, s.substr(0, s.size() - 1), s + "x", s + "_", "x" + s}) {
      if (!near.empty()) keywords.push_back(near);
    }
  }
  return {
      keywords,
      {"a", "x1", "seq_no", "a__b", "a_", "_a", "1st", "i1", "I_", "in_x", "Z9", "Nat"},
      operators,
      {"|", ">", "-", "<", "-->", ">>>", "==", "<>", ">=", "+", "#%&", "~^\\", "{}", ".", "@", "/", "**", "***",
       "(*", "*)", "*", "(", ")", "+*)", "=*)", "***)", "(*)", "(**)", "*)*)", ":=*)"},
      {" ", " ", "  ", "   ", std::string(9, ' '), std::string(17, ' '), "\t", "\t\t", " \t", "\t "},
      {"\n", "\n", "\r\n", "\n[", "\n*", "\n  ", "\n\t", std::string(1, '\0'), "\x80", "\xff", "$", "\"", "'"},
      // UTF-8, well-formed and not: over-long forms, surrogates, past
      // U+10FFFF, stray and missing continuation bytes.
      {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf", "\xc1\x9c", "\xc0\xbb",
       "\xe0\x81\x9c", "\xf0\x80\x81\x9c", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5\x80", "\xbf", "\xe2\x82",
       "\xf0\x9f\x98", "\xc3", "\xe0", "\xf0", "\xc2\xad"},
  };
}

TEST(Oracle, AgreesOnRandomText) {
  const std::vector<std::vector<std::string>> groups = pieces();
  std::mt19937 random(13);
  int failures = 0;
  for (int round = 0; round < 2000 && failures < 5; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 50); i > 0; --i) {
      const std::vector<std::string>& group = groups[random() % groups.size()];
      text += group[random() % group.size()];
    }
    failures += !agrees(text, random);
  }
}

// Long lines and long runs of characters are broken where the model breaks
// them, with the limits set low so that short random text has such lines.
TEST(Oracle, AgreesOnLongLinesAndWords) {
  struct Limits {
    explicit Limits(OutputLimits limits) { set_output_limits(limits); }
    ~Limits() { set_output_limits(kOutputLimits); }
  };
  const std::vector<std::vector<std::string>> groups = pieces();
  std::mt19937 random(17);
  int failures = 0;
  for (int round = 0; round < 600 && failures < 5; ++round) {
    const std::size_t word = 4 + random() % 30, line = word + random() % 60;
    const Limits set({static_cast<std::ptrdiff_t>(line), static_cast<std::ptrdiff_t>(word)});
    std::string text;
    for (int i = static_cast<int>(random() % 80); i > 0; --i) {
      const std::vector<std::string>& group = groups[random() % groups.size()];
      text += group[random() % group.size()];
    }
    const bool numbered = random() % 2 != 0;
    const std::string expected = oracle::convert(text, numbered, {line, word}).latex;
    for (const Mode& m : kModes) {
      const std::size_t chunk = m.chunk != 0 ? m.chunk : 1 + random() % 13;
      const std::string output = convert_in(m, text, numbered, chunk);
      if (output != expected) {
        ADD_FAILURE() << "output differs from the model's with lines of " << line << " and words of " << word
                      << " bytes (" << m.name << ", reads of " << chunk << ") " << difference(output, expected)
                      << "\n  input: " << ::testing::PrintToString(text);
        ++failures;
        break;
      }
    }
  }
}

TEST(Oracle, AgreesOnTheExample) {
  std::ifstream in(MORVIK_EXAMPLE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_GT(text.str().size(), 1000u);
  std::mt19937 random(13);
  agrees(text.str(), random);
}

// A token together with the bytes looked at to find its end may take 16383
// bytes, not more. Just below the limit, indentation is wide.
TEST(Oracle, AgreesOnTheBufferLimit) {
  int overflows = 0;
  for (std::size_t n : {std::size_t{16382}, std::size_t{16383}}) {
    for (const std::string& text : {std::string(n, ' ') + "x", "x" + std::string(n, ' ') + "y",
                                    std::string(n, '\t') + "   x",
                                    std::string(n, 'a'), "a" + std::string(n - 1, '_'),
                                    std::string(n - 1, '-') + "*)", std::string(n, '*') + ")"}) {
      const std::string input = "input: " + std::to_string(text.size()) + " bytes from " +
                                ::testing::PrintToString(text.substr(0, 3));
      const oracle::Result model = oracle::convert(text, false);
      overflows += model.too_long;
      if (model.too_long) {
        EXPECT_THROW(testing::convert(text), testing::FatalError) << input;
      } else {
        const std::string output = testing::convert(text);
        EXPECT_TRUE(output == model.latex) << difference(output, model.latex) << "\n  " << input;
      }
    }
  }
  EXPECT_EQ(overflows, 7);  // the shorter of each pair fits
  std::string indentation;  // 131,059 columns: 655 pieces of 100 em and 29.5 em
  for (int i = 0; i < 655; ++i) indentation += R"(\hspace{100.0em})";
  EXPECT_EQ(oracle::convert(std::string(16382, '\t') + "   x", false).latex, indentation + R"(\hspace{29.5em}x)");
}

}  // namespace
}  // namespace morvik
