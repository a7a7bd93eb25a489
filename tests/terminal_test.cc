// SPDX-License-Identifier: MIT
// The built program on a pseudo-terminal, as someone typing at it sees it:
// each line is converted and shown as soon as it has been typed, before the
// next one is, and Ctrl-D at the start of a line ends the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// How long to wait for output before calling it a hang. Generous: it only
// decides how soon a broken program fails, never whether a working one passes.
constexpr int kHangMilliseconds = 20000;

constexpr char kEndOfFile = '\x04';  // Ctrl-D, the terminal's VEOF

// morvik with its standard input and output on the slave side of a
// pseudo-terminal; the test types and reads on the master side, and reads
// standard error through a pipe.
class Terminal {
 public:
  explicit Terminal(const std::vector<std::string>& args) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    // Input stays canonical, so that the terminal hands a line over only once
    // it is complete, as with a user at a keyboard. Echo is off, so that the
    // master reads only what morvik writes, and output processing is off, so
    // that its line feeds are not turned into carriage return and line feed.
    termios t{};
    ::tcgetattr(slave, &t);
    t.c_lflag |= ICANON;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VEOF] = kEndOfFile;
    ::tcsetattr(slave, TCSANOW, &t);

    int err_pipe[2];
    if (::pipe(err_pipe) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
      // No setsid() and no controlling terminal: when the master is closed,
      // the next read then fails with EIO, rather than a hang-up signal
      // ending the program.
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      ::dup2(err_pipe[1], STDERR_FILENO);
      ::close(slave);
      ::close(master_);
      ::close(err_pipe[0]);
      ::close(err_pipe[1]);
      ::execv(MORVIK_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(slave);
    ::close(err_pipe[1]);
    err_ = err_pipe[0];
  }

  ~Terminal() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (err_ >= 0) ::close(err_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0 && err_ >= 0; }

  // Types `text` as it stands.
  void type(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(master_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ASSERT_GT(n, 0) << "writing to the terminal: " << std::strerror(errno);
      done += static_cast<std::size_t>(n);
    }
  }

  // What appears on the screen until `size` bytes have, or morvik has gone
  // (the master reads EIO once no one holds the slave), or it hangs.
  std::string shown(std::size_t size) { return read_from(master_, size); }

  // Waits until morvik sleeps, as /proc/PID/stat shows it: once its output
  // has been shown, the only call it can sleep in is the read of the next
  // line (where that cannot be read, there is nothing to wait for); false
  // when that does not come within the hang time.
  bool wait_until_reading() const {
    const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
    for (int waited = 0; waited < kHangMilliseconds; waited += 5) {
      std::ifstream in(path);
      std::string line;
      if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return true;
      // The state follows the program name in parentheses.
      if (line.compare(line.rfind(')'), 3, ") S") == 0) return true;
      ::usleep(5000);
    }
    return false;
  }

  // Hangs the terminal up: the next read on the slave fails.
  void close_master() {
    ::close(master_);
    master_ = -1;
  }

  // Standard error up to its end, which comes when morvik exits, and the
  // exit status; -1 when it hangs.
  std::pair<std::string, int> finish() {
    const std::string err = read_from(err_, std::string::npos);
    if (hung_) return {err, -1};
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return {err, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  }

  bool hung() const { return hung_; }

 private:
  std::string read_from(int fd, std::size_t size) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, kHangMilliseconds);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        hung_ = true;
        break;
      }
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - got.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO from the master, or the end of the pipe
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  int master_ = -1;
  int err_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool hung_ = false;
};

struct Step {
  std::string typed;
  std::string shown;  // what must appear before anything more is typed
};

struct Session {
  const char* name;
  std::vector<std::string> args;
  std::vector<Step> steps;
};

const std::vector<Step> kLines = {
    {"process Echo [a] : noexit :=\n", "{\\bf process} Echo [a] : {\\bf noexit} {\\bec}\\\\\n"},
    {"  a ?x : Nat; a !x;\n", "\\hspace{1.0em}a ?x : Nat; a !x;\\\\\n"},
    {"[x > 0] -> Echo [a]\n", "{}[x $>$ 0] {\\map} Echo [a]\\\\\n"},
    {"\n", "\\\\\n"},
    {"endproc (* one - more *)\n", "{\\bf endproc} (* one - more *)\\\\\n"},
};

std::vector<Step> numbered(const std::vector<Step>& steps) {
  std::vector<Step> r;
  int n = 0;
  for (Step s : steps) {
    s.shown.insert(s.shown.size() - 3, "\\`\\footnotesize" + std::to_string(++n));
    r.push_back(s);
  }
  return r;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Terminal, EachLineIsShownBeforeTheNextIsTyped) {
  const std::string eof(1, kEndOfFile);
  const std::vector<Session> sessions = {
      {"lines", {}, kLines + std::vector<Step>{{eof, ""}}},
      {"numbered", {"-n"}, numbered(kLines) + std::vector<Step>{{eof, ""}}},
      // Ctrl-D in a line hands over what it has so far; a second one, at the
      // line's new start, ends the input, and the last line gets no line end.
      {"last line without a line feed", {}, std::vector<Step>{kLines[0], {"exit" + eof, ""}, {eof, "{\\bf exit}"}}},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.name);
    Terminal terminal(session.args);
    ASSERT_TRUE(terminal.started());
    std::string screen;
    for (const Step& step : session.steps) {
      terminal.type(step.typed);
      const std::string shown = terminal.shown(step.shown.size());
      ASSERT_FALSE(terminal.hung()) << "nothing more shown after typing " << ::testing::PrintToString(step.typed)
                                    << "; the screen so far: " << ::testing::PrintToString(screen + shown);
      EXPECT_EQ(shown, step.shown) << "after typing " << ::testing::PrintToString(step.typed);
      screen += shown;
    }
    // Nothing more is shown once the input has ended: the master reports
    // the end of the slave with the screen unchanged.
    EXPECT_EQ(terminal.shown(std::string::npos), "");
    const auto [err, status] = terminal.finish();
    ASSERT_FALSE(terminal.hung()) << "morvik did not exit after the end of input";
    EXPECT_EQ(err, "");
    EXPECT_EQ(status, 0);
  }
}

// A mistake on the command line ends the run at once, without waiting for
// anything to be typed, and shows nothing on the terminal's output.
TEST(Terminal, AMistakeEndsTheRunBeforeAnythingIsTyped) {
  Terminal terminal({"-x"});
  ASSERT_TRUE(terminal.started());
  const auto [err, status] = terminal.finish();
  ASSERT_FALSE(terminal.hung()) << "morvik waited for input after a mistake";
  EXPECT_EQ(err, "morvik: unknown option -x\nusage: morvik [-n] [--definitions=FILE] [--links] [--columns] [--comments] [--source-text] <input.lot >output.tex\n");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(terminal.shown(std::string::npos), "");
}

// A terminal that goes away while morvik waits for the next line is a read
// error: it is reported, and the lines converted before it were shown. The
// hang-up must come while morvik is in its read: a read that only starts
// after it finds the terminal hung up, which reads as the end of the input.
TEST(Terminal, AHangUpIsAReadError) {
  Terminal terminal({});
  ASSERT_TRUE(terminal.started());
  terminal.type(kLines[0].typed);
  EXPECT_EQ(terminal.shown(kLines[0].shown.size()), kLines[0].shown);
  ASSERT_TRUE(terminal.wait_until_reading()) << "morvik did not go on to read the next line";
  terminal.close_master();
  const auto [err, status] = terminal.finish();
  ASSERT_FALSE(terminal.hung()) << "morvik did not exit after the hang-up";
  EXPECT_EQ(err, "input in flex scanner failed\n");
  EXPECT_EQ(status, 2);
}

}  // namespace
