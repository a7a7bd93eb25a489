// SPDX-License-Identifier: MIT
// A gigabyte through a pipe, run only when MORVIK_BIG_TESTS=1: memory stays
// that of a small input, and the output is right throughout.
#include <gtest/gtest.h>

#include "tests/program_run.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace morvik_test;

// Converts the same way wherever it stands: every line ends in a line feed,
// and comments close on the line where they open or on a later one of the
// block, so each copy of the block is converted to the same text.
const std::string kBlock =
    "(* A buffer of one place, and a pipeline of them.\n"
    " * Reads, writes -- and nothing else. *)\n"
    "process Cell [put, get] (n : Nat) : noexit :=\n"
    "\tput ?x : Nat [x < n];\n"
    "\t\tget !x;\n"
    "\t\tCell [put, get] (n)\n"
    "  [] i; exit\n"
    "\t[>  stop\n"
    "endproc\n"
    "process Pipe [a, b, c] : noexit :=\n"
    "    hide mid in\n"
    "        Cell [a, mid] (Succ(0)) |[mid]| Cell [mid, b] (Succ(Succ(0)))\n"
    "    ||| c; Pipe [a, b, c] >> accept y : Bool in exit\n"
    "endproc\n"
    "type Pair is Boolean\n"
    "  sorts Pair\n"
    "  opns  _#_ : Bool, Bool -> Pair\n"
    "        first, second : Pair -> Bool\n"
    "  eqns  forall x, y : Bool\n"
    "        ofsort Bool\n"
    "          first(x # y) = x;   second(x # y) = y;\n"
    "          x == y => x & y <> false;\n"
    "endtype\n"
    "[x = 0] -> a_very_long_identifier_with_underscores_in_it_1234567890 := 100 % 7 ^ 2 ~ {set}\n"
    "(* a comment that goes on\n"
    "*) to the next line\n";

struct PipeRun {
  std::size_t bytes = 0;       // output bytes received
  std::size_t line_ends = 0;   // line feeds among them
  std::size_t mismatch = std::string::npos;  // the first byte that differs from the expected copies
  std::string err;
  int status = -1;
  long max_rss_kib = 0;
};

// Pipes `copies` copies of kBlock through morvik and compares the output as
// it arrives with as many copies of `converted`.
PipeRun pipe_run(std::size_t copies, const std::string& converted) {
  const std::string err_path = temp_path("big-err");
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err_fd = high(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_fd}) ::close(fd);
    ::execl(MORVIK_BINARY, MORVIK_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);

  // Writing and reading at once, or the two pipes would fill up and stop
  // both sides.
  std::thread writer([&] {
    for (std::size_t i = 0; i < copies; ++i) {
      const char* p = kBlock.data();
      std::size_t left = kBlock.size();
      while (left > 0) {
        const ssize_t n = ::write(in_pipe[1], p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          i = copies;  // morvik has gone; its status will tell
          break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    ::close(in_pipe[1]);
  });

  PipeRun r;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(out_pipe[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[static_cast<std::size_t>(i)];
      if (r.mismatch == std::string::npos && c != converted[r.bytes % converted.size()]) r.mismatch = r.bytes;
      r.line_ends += c == '\n';
      ++r.bytes;
    }
  }
  ::close(out_pipe[0]);
  writer.join();

  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);  // this child's own peak, whatever other children did
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.max_rss_kib = usage.ru_maxrss;
  r.err = read_file(err_path);
  std::remove(err_path.c_str());
  return r;
}

TEST(Big, AGigabyteThroughAPipeInConstantMemory) {
  const char* big = std::getenv("MORVIK_BIG_TESTS");
  if (big == nullptr || std::string(big) != "1") GTEST_SKIP() << "set MORVIK_BIG_TESTS=1 to run";

  const Outcome once = run({}, kBlock, In::File, Out::File);
  ASSERT_EQ(once.status, 0);
  ASSERT_EQ(run({}, kBlock + kBlock, In::File, Out::File).out, once.out + once.out)
      << "the block must convert alike wherever it stands";
  const auto lines_per_block = static_cast<std::size_t>(std::count(kBlock.begin(), kBlock.end(), '\n'));

  // The peak RSS of a child counts the pages it shared with this process
  // when it was forked, before morvik was executed; heap that earlier tests
  // left free goes back to the system first, so that the figure is morvik's.
  ::malloc_trim(0);
  // A SIGPIPE would end the test, should morvik stop reading early.
  const auto old_handler = ::signal(SIGPIPE, SIG_IGN);
  const std::size_t copies = ((std::size_t{1} << 30) + kBlock.size() - 1) / kBlock.size();
  const PipeRun small = pipe_run(1, once.out);
  const PipeRun whole = pipe_run(copies, once.out);
  ::signal(SIGPIPE, old_handler);

  RecordProperty("peak_rss_kib_one_block", std::to_string(small.max_rss_kib));
  RecordProperty("peak_rss_kib_gigabyte", std::to_string(whole.max_rss_kib));
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
  EXPECT_EQ(whole.mismatch, std::string::npos)
      << "the output differs from the converted block at byte " << whole.mismatch;
  EXPECT_EQ(whole.bytes, copies * once.out.size());
  EXPECT_EQ(whole.line_ends, copies * lines_per_block);
  // The whole input takes no more memory than one block of it.
  EXPECT_LE(whole.max_rss_kib, small.max_rss_kib + 1024) << "peak RSS in KiB, one block: " << small.max_rss_kib;
#if !MORVIK_SANITIZED  // the sanitizers' own memory is many MiB
  EXPECT_LT(whole.max_rss_kib, 4 * 1024) << "peak RSS in KiB";
#endif
}

}  // namespace
