// SPDX-License-Identifier: MIT
// Runs the built program as a user runs it, with its input and output
// where the test says: arguments and input bytes in, standard output,
// standard error and exit status out.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace morvik_test {

enum class In {
  File,       // a regular file holding the input
  Pipe,       // a pipe, written in small pieces
  Directory,  // "/": opens, but every read fails
  Closed,     // <&-
  WriteOnly,  // a file opened for writing only
  Unwritten,  // a pipe that stays open and is never written: a read blocks
};

enum class Out {
  File,        // a regular file, read back afterwards
  Full,        // /dev/full: every write fails
  Closed,      // >&-
  NoReader,    // a pipe whose reading end is closed, with SIGPIPE ignored
  SizeLimit,   // a file that may grow to kSizeLimit bytes, with SIGXFSZ ignored
};

constexpr rlim_t kSizeLimit = 100000;

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string temp_path(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/morvik-test-" + std::to_string(::getpid()) + "-" + name;
}

// In the child: `fd` moved out of the way of 0, 1 and 2, which may be
// closed in the test process itself, so that opening a file can hand one
// of them out.
inline int high(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD, 10);
  ::close(fd);
  return moved;
}

inline Outcome run(const std::vector<std::string>& args, const std::string& input, In in_mode = In::File,
                   Out out_mode = Out::File) {
  const std::string in_path = temp_path("in"), out_path = temp_path("out"), err_path = temp_path("err");
  std::ofstream(in_path, std::ios::binary) << input;
  int pipe_fds[2] = {-1, -1};
  if ((in_mode == In::Pipe || in_mode == In::Unwritten) && ::pipe(pipe_fds) != 0) return {};

  const pid_t pid = ::fork();
  if (pid == 0) {
    int in_fd = -1;
    if (in_mode == In::File) in_fd = high(::open(in_path.c_str(), O_RDONLY));
    if (in_mode == In::Pipe || in_mode == In::Unwritten) {
      ::close(pipe_fds[1]);
      in_fd = high(pipe_fds[0]);
    }
    // A program that reads this input would wait for ever; the alarm,
    // kept across exec, ends it with SIGALRM instead.
    if (in_mode == In::Unwritten) ::alarm(10);
    if (in_mode == In::Directory) in_fd = high(::open("/", O_RDONLY | O_DIRECTORY));
    if (in_mode == In::WriteOnly) in_fd = high(::open(in_path.c_str(), O_WRONLY));
    const int err_fd = high(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    int out_fd = -1;
    if (out_mode == Out::File || out_mode == Out::SizeLimit) {
      out_fd = high(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
    if (out_mode == Out::Full) out_fd = high(::open("/dev/full", O_WRONLY));
    if (out_mode == Out::NoReader) {
      int fds[2];
      if (::pipe(fds) != 0) ::_exit(126);
      ::close(fds[0]);
      out_fd = high(fds[1]);
      ::signal(SIGPIPE, SIG_IGN);  // kept across exec: the write fails with EPIPE instead
    }
    if (out_mode == Out::SizeLimit) {
      const rlimit limit{kSizeLimit, kSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // the write past the limit fails with EFBIG instead
    }
    ::dup2(err_fd, STDERR_FILENO);
    if (in_fd >= 0) {
      ::dup2(in_fd, STDIN_FILENO);
    } else {
      ::close(STDIN_FILENO);
    }
    if (out_fd >= 0) {
      ::dup2(out_fd, STDOUT_FILENO);
    } else {
      ::close(STDOUT_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(MORVIK_BINARY, argv.data());
    ::_exit(127);
  }
  if (in_mode == In::Pipe) {
    ::close(pipe_fds[0]);
    // Small writes, so that reads see the input in pieces. Output and errors
    // go to files, so the program never waits for this process to read.
    for (std::size_t i = 0; i < input.size(); i += 1000) {
      const std::string piece = input.substr(i, 1000);
      if (::write(pipe_fds[1], piece.data(), piece.size()) < 0) break;
    }
    ::close(pipe_fds[1]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (in_mode == In::Unwritten) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
  }
  Outcome r{read_file(out_path), read_file(err_path), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

}  // namespace morvik_test
