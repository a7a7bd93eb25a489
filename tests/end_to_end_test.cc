// SPDX-License-Identifier: MIT
// The built program, run as a user runs it: arguments and input bytes in,
// standard output, standard error and exit status out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/input_buffer.h"
#include "tests/program_run.h"

namespace {

using namespace morvik_test;
using namespace std::string_literals;

constexpr const char* kOverflow = "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (In mode : {In::File, In::Pipe}) {
      const Outcome r = run(c.args, c.input, mode);
      const char* how = mode == In::File ? " (file)" : " (pipe)";
      EXPECT_EQ(r.out, c.out) << c.name << how;
      EXPECT_EQ(r.err, c.err) << c.name << how;
      EXPECT_EQ(r.status, c.status) << c.name << how;
    }
  }
}

std::string repeat(const std::string& s, std::size_t n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

// A run of characters as morvik writes it: "\/" after every 800 bytes, so
// that XeTeX never sets a word too long for it.
std::string words(const std::string& run) {
  std::string r;
  for (std::size_t i = 0; i < run.size(); i += 800) {
    if (i > 0) r += "\\/";
    r.append(run, i, 800);
  }
  return r;
}

const std::string kLine = "a-b\n";
const std::string kConverted = "a$-$b\\\\\n";

const std::string kUsage = "usage: morvik [-n] [--definitions=FILE] [--links] [--columns] [--comments] [--source-text] <input.lot >output.tex\n";

TEST(CommandLine, Option) {
  check({
      {"no argument", {}, kLine, kConverted, "", 0},
      {"-n", {"-n"}, "a\n\nb\n", "a\\`\\footnotesize1\\\\\n\\`\\footnotesize2\\\\\nb\\`\\footnotesize3\\\\\n", "", 0},
      {"empty input", {}, "", "", "", 0},
  });
}

// A mistake on the command line is reported on standard error, never in the
// document on standard output, and the input is not read: a pipe that is
// never written must not hold the run up.
TEST(CommandLine, MistakesAndQuestions) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  const std::vector<Row> rows = {
      {"unknown", {"-x"}, "", "morvik: unknown option -x\n" + kUsage, 2},
      {"empty argument", {""}, "", "morvik: unknown option \n" + kUsage, 2},
      {"upper-case N", {"-N"}, "", "morvik: unknown option -N\n" + kUsage, 2},
      {"double dash", {"--n"}, "", "morvik: unknown option --n\n" + kUsage, 2},
      {"doubled n", {"-nn"}, "", "morvik: unknown option -nn\n" + kUsage, 2},
      {"a file name", {"spec.lot"}, "",
       "morvik: unknown option spec.lot: morvik reads the LOTOS text on standard input: morvik <spec.lot\n" + kUsage, 2},
      {"-n twice", {"-n", "-n"}, "", "morvik: option given twice: -n\n" + kUsage, 2},
      {"nine", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "", "morvik: too many arguments\n" + kUsage, 2},
      {"version", {"--version"}, "morvik " MORVIK_VERSION "\n", "", 0},
      {"help and more", {"--help", "-n"}, "", "morvik: too many arguments\n" + kUsage, 2},
  };
  for (const Row& row : rows) {
    for (In mode : {In::Unwritten, In::File}) {
      const Outcome r = run(row.args, kLine, mode);
      EXPECT_EQ(r.out, row.out) << row.name;
      EXPECT_EQ(r.err, row.err) << row.name;
      EXPECT_EQ(r.status, row.status) << row.name;
    }
  }
  const Outcome help = run({"--help"}, kLine, In::Unwritten);
  EXPECT_EQ(help.out.substr(0, kUsage.size()), kUsage);
  for (const char* says :
       {"standard input", "LaTeX", "tabbing", "-n", "--definitions=FILE", "--links", "--columns", "--comments",
        "--source-text", "--copy=BASE", "--stamp=TEXT", "morvik.sty", "man morvik"}) {
    EXPECT_NE(help.out.find(says), std::string::npos) << says;
  }
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
}

TEST(Input, EveryByteAndTheLastLine) {
  check({
      {"NUL and CR", {}, "a\0b\r\n"s, "a$\\langle$00$\\rangle$b\r\\\\\n"s, "", 0},
      {"high bytes", {}, "\xc3\xa9t\xe9\n", "\xc3\xa9t$\\langle$E9$\\rangle$\\\\\n", "", 0},
      {"no final line feed", {}, "stop\nexit", "{\\bf stop}\\\\\n{\\bf exit}", "", 0},
      {"rejection", {}, "(* +*)=*)***)\n", "(* +*)=*)***)\\\\\n", "", 0},
      // A line break must not take a "[" or "*" that starts the next line.
      {"line starts", {}, "[x > 0] -> stop\n(* a\n*)\n",
       "{}[x $>$ 0] {\\map} {\\bf stop}\\\\\n(* a\\\\\n{}*)\\\\\n", "", 0},
  });
}

// The buffer holds 16384 bytes, one of which stays free: a token and the
// byte that shows where it ends may take 16383 bytes, not one more.
TEST(Input, TheBufferLimit) {
  const std::string spaces(16382, ' ');
  const std::string underscores(16381, '_');
  const std::string symbols(16382, '+');
  // 16383 columns: the gap after x reaches tab stop 2048.
  const std::string gap = repeat("\\>", 2048);
  check({
      {"spaces inside", {}, "x" + spaces + "y\n", "x" + gap + "y\\\\\n", "", 0},
      {"spaces past", {}, "x " + spaces + "y\n", "x", kOverflow, 2},
      {"leading spaces inside", {}, spaces + "y\n", repeat("\\hspace{100.0em}", 81) + "\\hspace{91.0em}y\\\\\n", "", 0},
      {"leading spaces past", {}, "\n " + spaces + "y\n", "\\\\\n", kOverflow, 2},
      {"whole buffer of spaces", {}, std::string(16384, ' '), "", kOverflow, 2},
      {"underscores inside", {}, "a" + underscores + "\n", "a" + repeat("\\_\\,", underscores.size()) + "\\\\\n", "", 0},
      {"underscores past", {}, "stop a_" + underscores + "\n", "{\\bf stop} ", kOverflow, 2},
      {"symbols inside", {}, symbols + "\n", words(symbols) + "\\\\\n", "", 0},
      {"symbols past", {}, symbols + "+\n", "", kOverflow, 2},
      {"symbols at the end of the input", {}, symbols, words(symbols), "", 0},
      {"8192 spaces", {}, "x" + std::string(8192, ' ') + "y\n", "x" + repeat("\\>", 1025) + "y\\\\\n", "", 0},
      {"spaces at the end of the input", {}, "x" + spaces, "x", "", 0},
      {"spaces past at the end of the input", {}, "x " + spaces, "x", kOverflow, 2},
      // 16382 tabs after x reach column 131056, tab stop 16382.
      {"tabs inside", {}, "x" + std::string(16382, '\t') + "y\n", "x" + repeat("\\>", 16382) + "y\\\\\n", "", 0},
      {"tabs past", {}, "x" + std::string(16383, '\t') + "y\n", "x", kOverflow, 2},
      {"leading tabs inside", {}, std::string(16382, '\t') + "y\n", repeat("\\hspace{100.0em}", 655) + "\\hspace{28.0em}y\\\\\n", "", 0},
      {"leading tabs past", {}, "\n" + std::string(16383, '\t') + "y\n", "\\\\\n", kOverflow, 2},
      {"tabs at the end of the input", {}, std::string(16382, '\t'), "", "", 0},
      {"tabs past at the end of the input", {}, std::string(16383, '\t'), "", kOverflow, 2},
      {"letters inside", {}, std::string(16382, 'a') + "\n", words(std::string(16382, 'a')) + "\\\\\n", "", 0},
      {"letters past", {}, "stop " + std::string(16383, 'a') + "\n", "{\\bf stop} ", kOverflow, 2},
      // No alignment is written for a token that never comes.
      {"letters past after indentation", {}, "\n  " + std::string(16383, 'a') + "\n", "\\\\\n", kOverflow, 2},
      {"letters past after a gap", {}, "x  " + std::string(16383, 'a') + "\n", "x", kOverflow, 2},
      {"underscores within inside", {}, repeat("a_", 8191) + "\n", repeat("a\\_\\,", 8191) + "\\\\\n", "", 0},
      {"underscores within past", {}, repeat("a_", 8191) + "a\n", "", kOverflow, 2},
      // The run's last "*" goes to the "*)" after it, but the run was read to the ")".
      {"symbols before *) inside", {}, std::string(16381, '+') + "*)\n", words(std::string(16381, '+') + "*)") + "\\\\\n",
       "", 0},
      {"symbols before *) past", {}, std::string(16382, '+') + "*)\n", "", kOverflow, 2},
      {"symbols past at the end of the input", {}, symbols + "+", "", kOverflow, 2},
  });
}

// TeX stops at an input line of 200,000 bytes or more: a longer output
// line is broken with "%" and a line feed, which TeX reads as nothing,
// between two renderings and never before a blank, which TeX would drop at
// the start of the next line. XeTeX fails on a word of about a thousand
// characters: a long run of characters is split with "\/".
TEST(Output, LongLinesAndWordsAreBrokenForTeX) {
  struct Row {
    const char* name;
    std::string input;
    std::string unbroken;  // the output with the breaks taken out
  };
  const std::vector<Row> rows = {
      {"escapes", repeat("<a", 60000) + "\n", repeat("$<$a", 60000) + "\\\\\n"},
      {"backslashes in runs", repeat(std::string(16000, '\\') + " ", 3) + "\n",
       repeat(repeat("$\\backslash$", 16000) + " ", 3) + "\\\\\n"},
      {"words and spaces", repeat("ab ", 100000) + "\n", repeat("ab ", 100000) + "\\\\\n"},
      {"gaps", repeat("a       ", 50000) + "\n", "a" + repeat("\\>a", 49999) + "\\\\\n"},
      {"keywords", repeat("stop ", 50000) + "\n", repeat("{\\bf stop} ", 50000) + "\\\\\n"},
      {"comment brackets", repeat("(*", 60000) + "\n", repeat("(*", 60000) + "\\\\\n"},
      {"an identifier", std::string(16000, 'x') + "\n", std::string(16000, 'x') + "\\\\\n"},
      {"escaped characters", repeat("#", 16000) + "\n", repeat("\\#", 16000) + "\\\\\n"},
  };
  for (const Row& row : rows) {
    const Outcome r = run({}, row.input, In::Pipe);
    EXPECT_EQ(r.status, 0) << row.name;
    // A word ends at a blank, math, a group's end, a tab stop, a line end
    // and "\/".
    std::size_t run = 0, longest_run = 0;
    for (std::size_t i = 0; i < r.out.size(); ++i) {
      const bool split = r.out.compare(i, 2, "\\/") == 0;
      run = split || std::string_view(" $}>\n").find(r.out[i]) != std::string_view::npos ? 0 : run + 1;
      longest_run = std::max(longest_run, run);
    }
    EXPECT_LE(longest_run, 810u) << row.name;
    std::string unbroken;
    std::size_t breaks = 0, longest = 0;
    for (std::size_t from = 0; from < r.out.size();) {
      const std::size_t end = r.out.find('\n', from) + 1;
      const std::string_view line(r.out.data() + from, end - from);
      longest = std::max(longest, line.size());
      if (line.ends_with("%\n")) {
        ++breaks;
        EXPECT_NE(r.out[end], ' ') << row.name << ": a space after a break at byte " << end;
        unbroken += line.substr(0, line.size() - 2);
      } else {
        unbroken += line;
      }
      from = end;
    }
    for (std::size_t at; (at = unbroken.find("\\/")) != std::string::npos;) unbroken.erase(at, 2);
    EXPECT_EQ(breaks > 0, r.out.size() > 110000) << row.name;  // each row is one line
    EXPECT_LT(longest, 150000u) << row.name;
    EXPECT_TRUE(unbroken == row.unbroken) << row.name;
  }
}

TEST(Input, TokenAcrossTheReadBoundary) {
  const std::string before(8189, 'x');
  check({{"identifier", {}, before + " process\n", words(before) + " {\\bf process}\\\\\n", "", 0}});
}

// Input that is not a terminal is read kStagingSize bytes at a time and
// handed to the buffer in smaller pieces. Wherever such a read ends, in a
// token of the buffer's limit or one byte longer, or at the end of the
// input, the outcome is the same.
TEST(Input, TheBufferLimitWhereALargeReadEnds) {
  constexpr std::size_t kRead = morvik::kStagingSize;
  // `length` bytes of whole lines, to put what follows where the test needs it.
  const auto lines = [](std::size_t length) { return std::string(length % 2, '\n') + repeat("a\n", length / 2); };
  const auto converted = [](std::size_t length) {
    return repeat("\\\\\n", length % 2) + repeat("a\\\\\n", length / 2);
  };
  const std::string spaces(16382, ' ');
  const std::string symbols(16382, '+');
  const std::string gap = repeat("\\>", 2048);
  // How far into the run of spaces the read ends: at its start, in it, at its
  // last byte, after the byte that ends it.
  const std::size_t read_ends[] = {0, 1, 8192, 16382, 16383};
  for (const std::size_t into : read_ends) {
    SCOPED_TRACE("the read ends " + std::to_string(into) + " bytes into the run");
    const std::size_t before = kRead - into - 1;  // the lines, then "x", then the run
    check({
        {"spaces inside", {}, lines(before) + "x" + spaces + "y\n", converted(before) + "x" + gap + "y\\\\\n", "", 0},
        {"spaces past", {}, lines(before) + "x " + spaces + "y\n", converted(before) + "x", kOverflow, 2},
    });
  }
  // The input ends just before the end of the first read, at it, or just after.
  for (const std::size_t length : {kRead - 1, kRead, kRead + 1}) {
    SCOPED_TRACE("the input is " + std::to_string(length) + " bytes long");
    const std::size_t before = length - symbols.size();
    check({
        {"symbols at the end", {}, lines(before) + symbols, converted(before) + words(symbols), "", 0},
        {"symbols past at the end", {}, lines(before - 1) + symbols + "+", converted(before - 1), kOverflow, 2},
    });
  }
}

// --definitions=FILE: standard output is just what it is without the
// option, with or without -n before or after it, and FILE says where the
// definitions are.
TEST(CommandLine, DefinitionsFile) {
  const std::string file = temp_path("definitions");
  const std::string option = "--definitions=" + file;
  const std::string spec = "specification S : noexit\nbehaviour P\nwhere\n  process P := stop endproc\nendspec\n";
  const std::string expected =
      "\\morvikdefinition{process}{P}{4}{4}\n"
      "\\morvikdefinition{specification}{S}{1}{5}\n";
  const std::string example = read_file(MORVIK_EXAMPLE);
  for (const std::string& input : {spec, example}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{option},
                                                 std::vector<std::string>{"-n", option},
                                                 std::vector<std::string>{option, "-n"}}) {
      const bool numbered = args.size() == 2;
      const Outcome plain = run(numbered ? std::vector<std::string>{"-n"} : std::vector<std::string>{}, input);
      for (In mode : {In::File, In::Pipe}) {
        std::remove(file.c_str());
        const Outcome r = run(args, input, mode);
        EXPECT_EQ(r.out, plain.out) << args.size();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        const std::string written = read_file(file);
        if (input == spec) {
          EXPECT_EQ(written, expected);
        } else {
          EXPECT_NE(written.find("\\morvikdefinition{process}{"), std::string::npos);
        }
      }
    }
  }
  // A device may be standard output and the file at once.
  EXPECT_EQ(run({"--definitions=/dev/null"}, spec).status, 0);
  // An existing file is emptied first.
  std::ofstream(file) << "an older and much longer text than the file will hold\n";
  EXPECT_EQ(run({option}, spec).status, 0);
  EXPECT_EQ(read_file(file), expected);
  std::remove(file.c_str());
}

// --links marks the instantiations, in any order with the other options,
// with or without the file of definitions, which it leaves as it is.
TEST(CommandLine, Links) {
  const std::string file = temp_path("definitions");
  const std::string spec = "specification S [a] : noexit\nbehaviour P [a]\nwhere\n  process P [a] := P [a] endproc\nendspec\n";
  const std::string marked =
      "{\\bf specification} S [a] : {\\bf noexit}\\\\\n"
      "{\\bf behaviour} \\morvikcall{}{P}{P} [a]\\\\\n"
      "{\\bf where}\\\\\n"
      "\\hspace{1.0em}{\\bf process} P [a] {\\bec} \\morvikcall{P}{P}{P} [a] {\\bf endproc}\\\\\n"
      "{\\bf endspec}\\\\\n";
  std::remove(file.c_str());
  const Outcome alone = run({"--links"}, spec);
  EXPECT_EQ(alone.out, marked);
  EXPECT_EQ(alone.status, 0);
  const Outcome report = run({"--definitions=" + file}, spec);
  const std::string expected_file = read_file(file);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--links", "--definitions=" + file}, {"--definitions=" + file, "-n", "--links"}}) {
    std::remove(file.c_str());
    const Outcome r = run(args, spec, In::Pipe);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(file), expected_file);
    EXPECT_NE(r.out.find("{\\bec} \\morvikcall{P}{P}{P} [a]"), std::string::npos) << r.out;
  }
  std::remove(file.c_str());
}

// --columns and --comments, in any order with the other options: the
// marks are the same, and the file of definitions is the one without them.
TEST(CommandLine, ColumnsAndComments) {
  const std::string file = temp_path("definitions");
  const std::string spec = "process P [a]  : noexit := (* one\n\n two *)  P [a] endproc\n";
  const std::string marked =
      "{\\bf process} P [a]\\morvikcolumn{15}: {\\bf noexit} {\\bec} \\morvikcommentbegin{}(* one"
      "\\morvikcommentend{}\\\\\n"
      "\\\\\n"
      "\\hspace{0.5em}\\morvikcommentbegin{}two *)\\morvikcommentend{}\\morvikcolumn{9}P [a] {\\bf endproc}\\\\\n";
  const Outcome report = run({"--definitions=" + file}, spec);
  const std::string expected_file = read_file(file);
  EXPECT_EQ(run({"--columns", "--comments"}, spec).out, marked);
  EXPECT_EQ(run({"--comments", "--columns"}, spec, In::Pipe).out, marked);
  EXPECT_EQ(run({"--columns"}, "a  b\n").out, "a\\morvikcolumn{3}b\\\\\n");
  EXPECT_EQ(run({"--comments"}, "a  (* b *)\n").out, "a\\>\\morvikcommentbegin{}(* b *)\\morvikcommentend{}\\\\\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--comments", "-n", "--definitions=" + file,
                                                                        "--links", "--columns"},
                                               {"--links", "--columns", "--definitions=" + file, "--comments"}}) {
    std::remove(file.c_str());
    const Outcome r = run(args, spec);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(file), expected_file);
    EXPECT_NE(r.out.find("\\morvikcommentend{}\\morvikcolumn{9}\\morvikcall{P}{P}{P} [a]"), std::string::npos) << r.out;
  }
  std::remove(file.c_str());
}

// --source-text, in any order with every other option: the output is the
// same, each line's mark just before its line end, and the file of
// definitions is the one without it.
TEST(CommandLine, SourceText) {
  const std::string file = temp_path("definitions");
  const std::string spec = "process P [a]  : noexit := (* x - 1 ~ y *)\r\n  P [a] endproc";
  EXPECT_EQ(run({"--source-text"}, "a  b\n").out, "a\\>b\\morviksource{0061002000200062}\\\\\n");
  const Outcome report = run({"--definitions=" + file}, spec);
  const std::string expected_file = read_file(file);
  std::string first;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--source-text", "-n", "--comments", "--definitions=" + file, "--links", "--columns"},
        {"--columns", "--links", "--definitions=" + file, "--comments", "-n", "--source-text"}}) {
    std::remove(file.c_str());
    const Outcome r = run(args, spec, In::Pipe);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(file), expected_file);
    EXPECT_NE(r.out.find("\\morvikcommentend{}\r\\morviksource{0070"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\morviksource{0020002000500020005B0061005D00200065006E006400700072006F0063}"),
              std::string::npos) << r.out;
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first);
  }
  std::remove(file.c_str());
}

// Mistakes with the option are reported as the others are, and FILE is not
// made when the command line is wrong.
TEST(CommandLine, DefinitionsMistakes) {
  const std::string file = temp_path("definitions");
  const std::string option = "--definitions=" + file;
  const std::string missing = temp_path("no-such-folder") + "/definitions";
  const std::string missing_file = "morvik: a file name is missing: --definitions=FILE\n" + kUsage;
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Row> rows = {
      {"twice", {option, "--definitions=other"}, "morvik: option given twice: --definitions\n" + kUsage},
      {"empty file name", {"--definitions="}, missing_file},
      {"no file name", {"--definitions"}, missing_file},
      {"no file name, with -n", {"-n", "--definitions"}, missing_file},
      {"another option after it", {option, "-x"}, "morvik: unknown option -x\n" + kUsage},
      {"a longer option name", {"--definitionsfile=" + file}, "morvik: unknown option --definitionsfile=" + file + "\n" + kUsage},
      {"a value for -n", {"-n=1"}, "morvik: unknown option -n=1\n" + kUsage},
      {"nine", {"-n", option, "--links", "--columns", "--comments", "--source-text", "--copy=c", "--stamp=s", "-n"},
       "morvik: too many arguments\n" + kUsage},
      {"--links twice", {"--links", "-n", "--links"}, "morvik: option given twice: --links\n" + kUsage},
      {"a value for --links", {"--links=yes"}, "morvik: unknown option --links=yes\n" + kUsage},
      {"--columns twice", {"--columns", "--comments", "--columns"}, "morvik: option given twice: --columns\n" + kUsage},
      {"--comments twice", {"--comments", option, "--comments"}, "morvik: option given twice: --comments\n" + kUsage},
      {"a value for --columns", {"--columns=8"}, "morvik: unknown option --columns=8\n" + kUsage},
      {"a value for --comments", {"-n", "--comments=on"}, "morvik: unknown option --comments=on\n" + kUsage},
      {"--source-text twice", {"--source-text", "-n", "--source-text"},
       "morvik: option given twice: --source-text\n" + kUsage},
      {"a value for --source-text", {"--source-text=utf16"}, "morvik: unknown option --source-text=utf16\n" + kUsage},
      {"a shorter option name", {"--column"}, "morvik: unknown option --column\n" + kUsage},
      {"with --help", {option, "--help"}, "morvik: too many arguments\n" + kUsage},
      {"with --version", {"--version", option}, "morvik: too many arguments\n" + kUsage},
      {"cannot be made", {"--definitions=" + missing},
       "morvik: cannot open the definitions file " + missing + ": No such file or directory\n" + kUsage},
      {"a directory", {"--definitions=/"}, "morvik: cannot open the definitions file /: Is a directory\n" + kUsage},
      {"standard input", {"--definitions=" + temp_path("in")},
       "morvik: the definitions file is standard input or output: " + temp_path("in") + "\n" + kUsage},
      {"standard output", {"--definitions=" + temp_path("out")},
       "morvik: the definitions file is standard input or output: " + temp_path("out") + "\n" + kUsage},
  };
  for (const Row& row : rows) {
    std::remove(file.c_str());
    const Outcome r = run(row.args, kLine, In::File);
    EXPECT_EQ(r.out, "") << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_FALSE(std::ifstream(file).good()) << row.name << ": the file was made";
  }
}

// A pipe is refused as a regular file is: the report would be mixed into
// the fragment, or read back as input.
TEST(CommandLine, DefinitionsFileIsTheInputPipe) {
  const Outcome r = run({"--definitions=/dev/stdin"}, kLine, In::Pipe);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "morvik: the definitions file is standard input or output: /dev/stdin\n" + kUsage);
  EXPECT_EQ(r.status, 2);
  // /dev/null may be standard input and the definitions file at once.
  EXPECT_EQ(run({"--definitions=/dev/null"}, kLine, In::File).status, 0);
}

// A failed write to FILE ends the run with a message and status 2, as one
// to standard output does; standard output is written all the same.
TEST(CommandLine, DefinitionsFileWriteError) {
  const std::string input = "process P := stop endproc\n";
  const Outcome plain = run({}, input);
  const Outcome r = run({"--definitions=/dev/full"}, input);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.err, "morvik: write error on the definitions file: No space left on device\n");
  EXPECT_EQ(r.status, 2);
  // Nothing to write, nothing that fails.
  EXPECT_EQ(run({"--definitions=/dev/full"}, kLine).status, 0);
}

TEST(Example, FileAndPipeGiveTheSameOutput) {
  const std::string example = read_file(MORVIK_EXAMPLE);
  ASSERT_GT(example.size(), 1000u);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-n"}}) {
    const Outcome from_file = run(args, example, In::File);
    const Outcome from_pipe = run(args, example, In::Pipe);
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.err, "");
    EXPECT_EQ(from_pipe.out, from_file.out);
    EXPECT_EQ(from_pipe.status, 0);
  }
}

// --copy=BASE: a folder of copies made afresh for each test, with what is
// in it.
struct CopyFolder {
  std::string path = temp_path("copies");
  CopyFolder() { empty(); }
  void empty() const {
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
  }
  ~CopyFolder() { std::filesystem::remove_all(path); }
  std::string base() const { return path + "/s.lot"; }
  // Every name in the folder and what its file holds ("->" and the target
  // for a link, "/" for a folder), sorted.
  std::vector<std::string> listing() const { return listing_of(path); }
  static std::vector<std::string> listing_of(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink()) {
        names.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
      } else if (entry.is_directory()) {
        names.push_back(name + "/");
      } else {
        names.push_back(name + ": " + read_file(entry.path().string()));
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

const std::string kSpec = "specification S : noexit\nbehaviour P [a]\nwhere\n  process P [a] := stop endproc\nendspec\n";
const std::string kStamp = "md5=0123 options=-n,definitions,links";

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The three files hold what the fragment, --definitions and --version
// give, created as a shell's redirection creates files, whatever was
// there before; nothing else is left in the folder, and standard output
// gets nothing.
TEST(Copy, WritesTheFragmentDefinitionsAndRecord) {
  CopyFolder folder;
  const std::string definitions = temp_path("definitions");
  for (const std::string& input : {kSpec, read_file(MORVIK_EXAMPLE)}) {
    const Outcome plain = run({"-n", "--links", "--definitions=" + definitions}, input);
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
      const mode_t old_mask = ::umask(mask);
      const Outcome r = run({"-n", "--copy=" + folder.base(), "--links", "--stamp=" + kStamp}, input, In::Pipe);
      ::umask(old_mask);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(folder.listing(), (std::vector<std::string>{
                                      "s.lot.def: " + read_file(definitions),
                                      "s.lot.rec: " + kStamp + " morvik " MORVIK_VERSION "\n",
                                      "s.lot.tex: " + plain.out,
                                  }));
      for (const char* suffix : {".tex", ".def", ".rec"}) {
        EXPECT_EQ(mode_of(folder.base() + suffix), 0666 & ~mask) << suffix << " with umask " << mask;
      }
    }
  }
  // Without --stamp the record is the version alone.
  const Outcome r = run({"--copy=" + folder.base()}, kLine);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(folder.base() + ".rec"), "morvik " MORVIK_VERSION "\n");
  EXPECT_EQ(read_file(folder.base() + ".tex"), kConverted);
  std::remove(definitions.c_str());
}

// A conversion that fails on the way leaves the copies there were byte for
// byte, and no temporary file.
TEST(Copy, AFailedConversionKeepsTheOldCopies) {
  CopyFolder folder;
  struct Row {
    const char* name;
    std::string input;
    Out out;
    std::string err;
  };
  const std::vector<Row> rows = {
      {"a token too long for the buffer", "a" + std::string(20000, ' ') + "b\n", Out::File, kOverflow},
      {"a file size limit", repeat(kLine, kSizeLimit / 4), Out::SizeLimit,
       "morvik: write error on the copy " + folder.base() + ".tex: File too large\n"},
  };
  for (const char* suffix : {".tex", ".def", ".rec"}) std::ofstream(folder.base() + suffix) << "old" << suffix << "\n";
  const std::vector<std::string> before = folder.listing();
  for (const Row& row : rows) {
    const Outcome r = run({"--copy=" + folder.base(), "--stamp=" + kStamp, "--links"}, row.input, In::File, row.out);
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_EQ(folder.listing(), before) << row.name;
  }
  // A folder that may not be written (root may write anywhere).
  if (::geteuid() == 0) {
    std::printf("a folder without write permission: not tried as root\n");
  } else {
    ::chmod(folder.path.c_str(), 0555);
    const Outcome r = run({"--copy=" + folder.base()}, kLine);
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_EQ(r.err, "morvik: cannot make a temporary file in " + folder.path + ": Permission denied\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(folder.listing(), before);
  }
}

// A folder that is a link or not a folder, or a target that is a link or
// not a plain file, is refused before anything is read or written: what
// the link points to and the folder stay as they were.
TEST(Copy, RefusesLinksAndWhatIsNoPlainFile) {
  CopyFolder folder;
  const std::string outside = temp_path("outside");
  const std::string base = folder.base();
  const std::string left_alone = " is a symbolic link or not a file: it is left alone.\n";
  struct Row {
    const char* name;
    std::string plant;  // what is put where: "link NAME", "dangling NAME", "folder NAME", "file NAME"
    std::string base;
    std::string err;
  };
  const std::vector<Row> rows = {
      {"the copy a link", "link s.lot.tex", base, "morvik: " + base + ".tex" + left_alone},
      {"the definitions a dangling link", "dangling s.lot.def", base, "morvik: " + base + ".def" + left_alone},
      {"the record a link", "link s.lot.rec", base, "morvik: " + base + ".rec" + left_alone},
      {"the copy a folder", "folder s.lot.tex", base, "morvik: " + base + ".tex" + left_alone},
      {"the folder a link", "link sub", folder.path + "/sub/s.lot",
       "morvik: " + folder.path + "/sub is a symbolic link or not a folder: nothing is written there.\n"},
      {"the folder a link, with a slash after it", "link sub", folder.path + "/sub//s.lot",
       "morvik: " + folder.path + "/sub is a symbolic link or not a folder: nothing is written there.\n"},
      {"the folder a file", "file sub", folder.path + "/sub/s.lot",
       "morvik: " + folder.path + "/sub is a symbolic link or not a folder: nothing is written there.\n"},
      {"no folder", "", folder.path + "/none/s.lot",
       "morvik: cannot write the copy " + folder.path + "/none/s.lot: " + folder.path +
           "/none: No such file or directory\n"},
  };
  for (const Row& row : rows) {
    folder.empty();
    std::filesystem::remove_all(outside);
    std::filesystem::create_directory(outside);
    std::ofstream(outside + "/s.lot.tex") << "victim\n";
    for (const char* suffix : {".tex", ".def", ".rec"}) std::ofstream(base + suffix) << "old" << suffix << "\n";
    const std::string kind = row.plant.substr(0, row.plant.find(' '));
    const std::string at = folder.path + "/" + row.plant.substr(row.plant.find(' ') + 1);
    if (!row.plant.empty()) std::filesystem::remove(at);
    if (kind == "link") std::filesystem::create_symlink(at.ends_with("sub") ? outside : outside + "/s.lot.tex", at);
    if (kind == "dangling") std::filesystem::create_symlink(outside + "/none", at);
    if (kind == "folder") std::filesystem::create_directory(at);
    if (kind == "file") std::ofstream(at) << "a file\n";
    const std::vector<std::string> before = folder.listing();
    const Outcome r = run({"--copy=" + row.base, "--stamp=" + kStamp}, kLine, In::Unwritten);
    EXPECT_EQ(r.out, "") << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_EQ(folder.listing(), before) << row.name;
    EXPECT_EQ((std::vector<std::string>{"s.lot.tex: victim\n"}), CopyFolder::listing_of(outside)) << row.name;
  }
  std::filesystem::remove_all(outside);
}

// Mistakes with the options are reported as the others are, with the
// usage, before anything is made.
TEST(Copy, CommandLineMistakes) {
  CopyFolder folder;
  const std::string option = "--copy=" + folder.base();
  const std::string no_base = "morvik: a file name is missing: --copy=BASE\n" + kUsage;
  const std::string no_text = "morvik: a text is missing: --stamp=TEXT\n" + kUsage;
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Row> rows = {
      {"--copy twice", {option, "-n", option}, "morvik: option given twice: --copy\n" + kUsage},
      {"--stamp twice", {"--stamp=a", option, "--stamp=b"}, "morvik: option given twice: --stamp\n" + kUsage},
      {"no BASE", {"--copy"}, no_base},
      {"an empty BASE", {"--copy=", "--stamp=a"}, no_base},
      {"a folder for BASE", {"--copy=" + folder.path + "/"}, no_base},
      {"no TEXT", {option, "--stamp"}, no_text},
      {"an empty TEXT", {option, "--stamp="}, no_text},
      {"a TEXT of two lines", {option, "--stamp=a\nb"}, "morvik: the stamp holds a line feed: --stamp=TEXT\n" + kUsage},
      {"--stamp alone", {"--stamp=a"}, "morvik: --stamp=TEXT needs --copy=BASE\n" + kUsage},
      {"with --definitions", {option, "--definitions=" + folder.path + "/d"},
       "morvik: --copy and --definitions cannot be given together\n" + kUsage},
      {"a longer option name", {"--copyto=" + folder.base()}, "morvik: unknown option --copyto=" + folder.base() + "\n" + kUsage},
      {"with --version", {"--version", option}, "morvik: too many arguments\n" + kUsage},
  };
  for (const Row& row : rows) {
    const Outcome r = run(row.args, kLine, In::Unwritten);
    EXPECT_EQ(r.out, "") << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_EQ(folder.listing(), std::vector<std::string>{}) << row.name;
  }
}

}  // namespace
