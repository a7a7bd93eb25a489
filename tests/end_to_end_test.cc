// The built program, run as a user runs it: arguments and input bytes in,
// standard output, standard error and exit status out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr const char* kOverflow = "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";

enum class Stdin { File, Pipe, Directory };
enum class Stdout { File, Full, Closed };

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string temp_path(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/morvik-e2e-" + std::to_string(::getpid()) + "-" + name;
}

// Runs the binary with `args`; its input comes from a file or through a
// pipe, its output and errors go to files (so no pipe can fill up).
Outcome run(const std::vector<std::string>& args, const std::string& input, Stdin in_mode = Stdin::File,
        Stdout out_mode = Stdout::File) {
  const std::string in_path = temp_path("in"), out_path = temp_path("out"), err_path = temp_path("err");
  if (in_mode == Stdin::File) std::ofstream(in_path, std::ios::binary) << input;
  int pipe_fds[2] = {-1, -1};
  if (in_mode == Stdin::Pipe && ::pipe(pipe_fds) != 0) return {};

  const pid_t pid = ::fork();
  if (pid == 0) {
    int in_fd = -1;
    if (in_mode == Stdin::File) in_fd = ::open(in_path.c_str(), O_RDONLY);
    if (in_mode == Stdin::Pipe) in_fd = pipe_fds[0];
    if (in_mode == Stdin::Directory) in_fd = ::open("/", O_RDONLY | O_DIRECTORY);
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    if (out_mode == Stdout::Closed) {
      ::close(STDOUT_FILENO);
    } else {
      const char* target = out_mode == Stdout::Full ? "/dev/full" : out_path.c_str();
      ::dup2(::open(target, O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    }
    if (in_mode == Stdin::Pipe) ::close(pipe_fds[1]);
    std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(MORVIK_BINARY, argv.data());
    ::_exit(127);
  }
  if (in_mode == Stdin::Pipe) {
    ::close(pipe_fds[0]);
    // Small writes, so that reads see the input in pieces.
    for (std::size_t i = 0; i < input.size(); i += 1000) {
      const std::string piece = input.substr(i, 1000);
      if (::write(pipe_fds[1], piece.data(), piece.size()) < 0) break;
    }
    ::close(pipe_fds[1]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome r{read_file(out_path), read_file(err_path), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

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
    for (Stdin mode : {Stdin::File, Stdin::Pipe}) {
      const Outcome r = run(c.args, c.input, mode);
      const char* how = mode == Stdin::File ? " (file)" : " (pipe)";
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

const std::string kLine = "a-b\n";
const std::string kConverted = "a$-$b\\\\\n";

TEST(CommandLine, OptionAndComplaints) {
  check({
      {"no argument", {}, kLine, kConverted, "", 0},
      {"-n", {"-n"}, "a\n\nb\n", "a\\`\\footnotesize1\\\\\n\\`\\footnotesize2\\\\\nb\\`\\footnotesize3\\\\\n", "", 0},
      {"unknown", {"-x"}, kLine, "morvik: unknown option -x\n" + kConverted, "", 0},
      {"empty argument", {""}, kLine, "morvik: unknown option \n" + kConverted, "", 0},
      {"upper-case N", {"-N"}, kLine, "morvik: unknown option -N\n" + kConverted, "", 0},
      {"double dash", {"--n"}, kLine, "morvik: unknown option --n\n" + kConverted, "", 0},
      {"-n twice", {"-n", "-n"}, kLine, "morvik: too many arguments\n" + kConverted, "", 0},
      {"three", {"a", "b", "c"}, kLine, "morvik: too many arguments\n" + kConverted, "", 0},
      {"empty input", {}, "", "", "", 0},
      {"complaint, empty input", {"-x"}, "", "morvik: unknown option -x\n", "", 0},
  });
}

TEST(Input, EveryByteAndTheLastLine) {
  check({
      {"NUL and CR", {}, "a\0b\r\n"s, "a\0b\r\\\\\n"s, "", 0},
      {"high bytes", {}, "\xc3\xa9t\xe9\n", "\xc3\xa9t\xe9\\\\\n", "", 0},
      {"no final line feed", {}, "stop\nexit", "{\\bf stop}\\\\\n{\\bf exit}", "", 0},
      {"rejection", {}, "(* +*)=*)***)\n", "(* +*)=*)***)\\\\\n", "", 0},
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
      {"leading spaces inside", {}, spaces + "y\n", "\\hspace{8191.0em}y\\\\\n", "", 0},
      {"leading spaces past", {}, "\n " + spaces + "y\n", "\\\\\n", kOverflow, 2},
      {"whole buffer of spaces", {}, std::string(16384, ' '), "", kOverflow, 2},
      {"underscores inside", {}, "a" + underscores + "\n", "a" + repeat("\\_\\,", underscores.size()) + "\\\\\n", "", 0},
      {"underscores past", {}, "stop a_" + underscores + "\n", "{\\bf stop} ", kOverflow, 2},
      {"symbols inside", {}, symbols + "\n", symbols + "\\\\\n", "", 0},
      {"symbols past", {}, symbols + "+\n", "", kOverflow, 2},
      {"symbols at the end of the input", {}, symbols, symbols, "", 0},
      {"8192 spaces", {}, "x" + std::string(8192, ' ') + "y\n", "x" + repeat("\\>", 1025) + "y\\\\\n", "", 0},
  });
}

TEST(Input, TokenAcrossTheReadBoundary) {
  const std::string before(8189, 'x');
  check({{"identifier", {}, before + " process\n", before + " {\\bf process}\\\\\n", "", 0}});
}

TEST(Input, UnreadableInputKeepsTheOutputSoFar) {
  const Outcome r = run({"-x"}, "", Stdin::Directory);
  EXPECT_EQ(r.out, "morvik: unknown option -x\n");
  EXPECT_EQ(r.err, "input in flex scanner failed\n");
  EXPECT_EQ(r.status, 2);
}

TEST(Output, AFailedWriteIsAnError) {
  for (Stdout mode : {Stdout::Full, Stdout::Closed}) {
    const Outcome r = run({}, kLine, Stdin::File, mode);
    EXPECT_EQ(r.err, mode == Stdout::Full ? "morvik: write error: No space left on device\n"
                                          : "morvik: write error: Bad file descriptor\n");
    EXPECT_EQ(r.status, 2);
  }
}

TEST(Example, FileAndPipeGiveTheSameOutput) {
  const std::string example = read_file(MORVIK_EXAMPLE);
  ASSERT_GT(example.size(), 1000u);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-n"}}) {
    const Outcome from_file = run(args, example, Stdin::File);
    const Outcome from_pipe = run(args, example, Stdin::Pipe);
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.err, "");
    EXPECT_EQ(from_pipe.out, from_file.out);
    EXPECT_EQ(from_pipe.status, 0);
  }
}

}  // namespace
