// SPDX-License-Identifier: MIT
// The built program when its input or output fails: every failure must end
// the run with its message on standard error and status 2, and what was
// converted before it must stay written.
#include <gtest/gtest.h>

#include "tests/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace morvik_test;

constexpr const char* kReadFailed = "input in flex scanner failed\n";
constexpr const char* kOverflow = "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";
constexpr const char* kDiskFull = "morvik: write error: No space left on device\n";
constexpr const char* kBadDescriptor = "morvik: write error: Bad file descriptor\n";
constexpr const char* kBrokenPipe = "morvik: write error: Broken pipe\n";
constexpr const char* kTooLarge = "morvik: write error: File too large\n";

std::string repeat(const std::string& s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  while (n-- > 0) r += s;
  return r;
}

const std::string kLine = "stop\n";
const std::string kConverted = "{\\bf stop}\\\\\n";
// About 2 MB of output: far more than one output buffer, so writes fail
// while the conversion is still running, not only at the end. Made when
// needed, not kept.
std::string long_input() { return repeat("hide a in a; stop\n", 100000); }

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  In in;
  Out out;
  std::string expected_out;  // for Out::File
  std::string expected_err;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome r = run(c.args, c.input, c.in, c.out);
    if (c.out == Out::File) {
      EXPECT_EQ(r.out, c.expected_out) << c.name;
    }
    EXPECT_EQ(r.err, c.expected_err) << c.name;
    EXPECT_EQ(r.status, 2) << c.name;
  }
}

const std::string kMistake = "morvik: unknown option -x\nusage: morvik [-n] [--definitions=FILE] [--links] [--columns] [--comments] [--source-text] <input.lot >output.tex\n";

TEST(Fault, UnreadableInput) {
  check({
      {"directory", {}, kLine, In::Directory, Out::File, "", kReadFailed},
      {"directory, numbered", {"-n"}, kLine, In::Directory, Out::File, "", kReadFailed},
      {"closed", {}, kLine, In::Closed, Out::File, "", kReadFailed},
      {"write-only", {}, kLine, In::WriteOnly, Out::File, "", kReadFailed},
      // A mistake on the command line ends the run before the input is read.
      {"directory after a mistake", {"-x"}, kLine, In::Directory, Out::File, "", kMistake},
      {"closed after a mistake", {"-x"}, kLine, In::Closed, Out::File, "", kMistake},
  });
}

TEST(Fault, FailedWrites) {
  const std::string long_text = long_input();
  check({
      {"full, one line", {}, kLine, In::File, Out::Full, "", kDiskFull},
      {"full, long", {}, long_text, In::File, Out::Full, "", kDiskFull},
      {"full, a mistake", {"-x"}, "", In::File, Out::Full, "", kMistake},
      {"full, the version", {"--version"}, "", In::File, Out::Full, "", kDiskFull},
      {"closed, the help", {"--help"}, "", In::File, Out::Closed, "", kBadDescriptor},
      {"closed, one line", {}, kLine, In::File, Out::Closed, "", kBadDescriptor},
      {"closed, long", {}, long_text, In::File, Out::Closed, "", kBadDescriptor},
      {"no reader, one line", {}, kLine, In::File, Out::NoReader, "", kBrokenPipe},
      {"no reader, long", {}, long_text, In::File, Out::NoReader, "", kBrokenPipe},
  });
}

// Both failures are reported: the fatal one first, then the write of the
// output converted before it, which fails in turn.
TEST(Fault, AFatalErrorWhoseOutputCannotBeWritten) {
  check({
      {"overflow", {}, kLine + std::string(20000, ' '), In::File, Out::Full, "", std::string(kOverflow) + kDiskFull},
      // Nothing was converted, so there is nothing to write.
      {"overflow with no output", {}, std::string(20000, ' '), In::File, Out::Full, "", kOverflow},
  });
}

// A file that may not grow past a limit takes the output up to it, and what
// is there is the start of the conversion, byte for byte.
TEST(Fault, OutputCutOffByAFileSizeLimit) {
  const std::string long_text = long_input();
  const Outcome whole = run({}, long_text, In::File, Out::File);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.out.size(), kSizeLimit);
  const Outcome cut = run({}, long_text, In::File, Out::SizeLimit);
  EXPECT_EQ(cut.err, kTooLarge);
  EXPECT_EQ(cut.status, 2);
  EXPECT_TRUE(cut.out == whole.out.substr(0, kSizeLimit)) << "the output kept is not the start of the conversion";
}

}  // namespace
