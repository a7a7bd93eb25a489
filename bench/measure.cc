// SPDX-License-Identifier: MIT
// The benchmark's measuring helper: runs commands with standard input and
// output redirected and reports their wall times and peak resident sizes, and
// writes a file's contents again and again up to a byte count.
//
//   measure repeat FILE BYTES
//       Writes FILE's contents to standard output over and over, BYTES bytes
//       in all (the last copy is cut short).
//
//   measure time [-n ROUNDS] [-w WARMUPS] [-b K] [-i FILE | --cat FILE | --repeat FILE BYTES]
//                [-o FILE] -- [-i FILE] COMMAND [ARG...] [::: [-i FILE] COMMAND [ARG...]]...
//       Runs every COMMAND once per round, in the order given, ROUNDS times
//       (5 by default), so that the commands of one round see the same state
//       of the machine. WARMUPS rounds (none by default) go before them and
//       are not counted. Standard input is FILE (-i, /dev/null by default), or
//       a pipe fed by `cat FILE` (--cat), or a pipe fed by this helper
//       repeating FILE up to BYTES (--repeat; no file of that size is needed).
//       An -i FILE in front of a command gives that command its own input
//       file. Standard output goes to FILE (-o, /dev/null by default).
//       For each command it prints one line of fields:
//         cmd=K median_s=T min_s=T max_s=T maxrss_kib=N ratio=R
//       with wall times in seconds, the largest ru_maxrss of the command's
//       process over all rounds, and the median over the rounds of this
//       command's time divided by the first command's time in the same round.
//       With -b K each line also has speedup=S: the median over the rounds of
//       command K's time divided by this command's time in the same round
//       (above 1: this command was faster than command K).
//       A command that fails (non-zero status, a signal) ends the helper with
//       status 1 and a message on standard error.
//
// The helper keeps its own memory small: a child's ru_maxrss also counts the
// pages it had between fork and exec, which are copies of the helper's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "measure: %s\n", message.c_str());
  std::exit(1);
}

[[noreturn]] void die_errno(const std::string& what) {
  die(what + ": " + std::strerror(errno));
}

double now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

unsigned long long parse_count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') die(std::string("not a count: ") + text);
  return value;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `path`'s contents to `fd` repeatedly, `total` bytes in all. The file
// is copied into one block of at least 1 MiB first, so that each write is
// large and the writer costs little next to the reader.
bool repeat_file(const char* path, unsigned long long total, int fd) {
  const int in = open(path, O_RDONLY);
  if (in < 0) die_errno(std::string("cannot open ") + path);
  std::string unit;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0) die_errno(std::string("cannot read ") + path);
    if (n == 0) break;
    unit.append(chunk, static_cast<std::size_t>(n));
  }
  close(in);
  if (unit.empty() && total > 0) die(std::string(path) + " is empty");
  // Whole copies only, so that each block goes on where the last one ended.
  std::string block;
  while (block.size() < (1u << 20) && !unit.empty()) block += unit;
  while (total > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(total, block.size()));
    if (!write_all(fd, block.data(), n)) return false;
    total -= n;
  }
  return true;
}

enum class InputKind { File, CatPipe, RepeatPipe };

struct Options {
  unsigned long rounds = 5;
  unsigned long warmups = 0;
  std::size_t speedup_base = 0;  // -b K: the command speed-ups are against (1-based); 0: none
  InputKind input_kind = InputKind::File;
  std::string input = "/dev/null";
  unsigned long long repeat_bytes = 0;
  std::string output = "/dev/null";
};

struct Command {
  std::vector<char*> argv;  // ends in a null pointer
  const char* input;        // its own input file, or null for the common input
};

void redirect(int fd, int target) {
  if (fd != target) {
    dup2(fd, target);
    close(fd);
  }
}

// Starts the process that feeds the pipe for --cat and --repeat; returns its
// pid. The read end is left for the measured command.
pid_t start_feeder(const Options& options, int pipe_fds[2]) {
  const pid_t pid = fork();
  if (pid < 0) die_errno("fork");
  if (pid == 0) {
    close(pipe_fds[0]);
    redirect(pipe_fds[1], STDOUT_FILENO);
    signal(SIGPIPE, SIG_DFL);
    if (options.input_kind == InputKind::CatPipe) {
      execlp("cat", "cat", options.input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(repeat_file(options.input.c_str(), options.repeat_bytes, STDOUT_FILENO) ? 0 : 1);
  }
  return pid;
}

struct RunResult {
  double seconds;
  long maxrss_kib;
};

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
  return "stopped";
}

RunResult run_once(const Options& options, const Command& command) {
  int pipe_fds[2] = {-1, -1};
  pid_t feeder = -1;
  const bool from_file = command.input != nullptr || options.input_kind == InputKind::File;
  const char* input_file = command.input != nullptr ? command.input : options.input.c_str();
  const double start = now_seconds();
  if (!from_file) {
    if (pipe(pipe_fds) != 0) die_errno("pipe");
    feeder = start_feeder(options, pipe_fds);
  }
  const pid_t pid = fork();
  if (pid < 0) die_errno("fork");
  if (pid == 0) {
    int in = pipe_fds[0];
    if (from_file) {
      in = open(input_file, O_RDONLY);
      if (in < 0) _exit(126);
    } else {
      close(pipe_fds[1]);
    }
    const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    redirect(in, STDIN_FILENO);
    redirect(out, STDOUT_FILENO);
    signal(SIGPIPE, SIG_DFL);
    execvp(command.argv[0], command.argv.data());
    _exit(127);
  }
  if (feeder > 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) die_errno("wait4");
  }
  const double seconds = now_seconds() - start;
  int feeder_status = 0;
  if (feeder > 0) {
    while (waitpid(feeder, &feeder_status, 0) < 0) {
      if (errno != EINTR) die_errno("waitpid");
    }
  }
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    die(std::string(command.argv[0]) + " " + describe_status(status));
  }
  if (feeder > 0 && !(WIFEXITED(feeder_status) && WEXITSTATUS(feeder_status) == 0)) {
    die("the input feeder " + describe_status(feeder_status));
  }
  return {seconds, usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int time_commands(int argc, char** argv) {
  Options options;
  int i = 2;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> char* {
      if (i + 1 >= argc) die("missing value after " + std::string(arg));
      return argv[++i];
    };
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "-n") {
      options.rounds = static_cast<unsigned long>(parse_count(value()));
    } else if (arg == "-w") {
      options.warmups = static_cast<unsigned long>(parse_count(value()));
    } else if (arg == "-b") {
      options.speedup_base = static_cast<std::size_t>(parse_count(value()));
    } else if (arg == "-i") {
      options.input_kind = InputKind::File;
      options.input = value();
    } else if (arg == "--cat") {
      options.input_kind = InputKind::CatPipe;
      options.input = value();
    } else if (arg == "--repeat") {
      options.input_kind = InputKind::RepeatPipe;
      options.input = value();
      options.repeat_bytes = parse_count(value());
    } else if (arg == "-o") {
      options.output = value();
    } else {
      die("unknown option " + std::string(arg));
    }
  }
  std::vector<Command> commands(1, Command{{}, nullptr});
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == ":::") {
      commands.push_back(Command{{}, nullptr});
    } else if (arg == "-i" && commands.back().argv.empty() && commands.back().input == nullptr) {
      if (i + 1 >= argc) die("missing value after -i");
      commands.back().input = argv[++i];
    } else {
      commands.back().argv.push_back(argv[i]);
    }
  }
  for (auto& command : commands) {
    if (command.argv.empty()) die("an empty command");
    command.argv.push_back(nullptr);
  }
  if (options.rounds == 0) die("-n must be at least 1");
  if (options.speedup_base > commands.size()) die("-b names a command that is not given");

  // The feeder's SIGPIPE is its own; the helper itself must not die of one.
  signal(SIGPIPE, SIG_IGN);

  const std::size_t count = commands.size();
  std::vector<std::vector<double>> times(count);
  std::vector<std::vector<double>> ratios(count);
  std::vector<long> maxrss(count, 0);
  for (auto& t : times) t.reserve(options.rounds);
  for (auto& r : ratios) r.reserve(options.rounds);
  for (unsigned long round = 0; round < options.warmups; ++round) {
    for (const auto& command : commands) run_once(options, command);
  }
  for (unsigned long round = 0; round < options.rounds; ++round) {
    double first = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const RunResult result = run_once(options, commands[k]);
      if (k == 0) first = result.seconds;
      times[k].push_back(result.seconds);
      ratios[k].push_back(first > 0 ? result.seconds / first : 0);
      maxrss[k] = std::max(maxrss[k], result.maxrss_kib);
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const auto [lo, hi] = std::minmax_element(times[k].begin(), times[k].end());
    std::printf("cmd=%zu median_s=%.6f min_s=%.6f max_s=%.6f maxrss_kib=%ld ratio=%.4f", k + 1,
                median(times[k]), *lo, *hi, maxrss[k], median(ratios[k]));
    if (options.speedup_base > 0) {
      // Paired per round, like the ratio: a slow spell of the machine slows
      // both commands of that round.
      const std::vector<double>& base = times[options.speedup_base - 1];
      std::vector<double> speedups;
      for (std::size_t round = 0; round < times[k].size(); ++round) {
        speedups.push_back(times[k][round] > 0 ? base[round] / times[k][round] : 0);
      }
      std::printf(" speedup=%.4f", median(speedups));
    }
    std::printf("\n");
  }
  return 0;
}

void usage() {
  std::fputs(
      "usage: measure repeat FILE BYTES\n"
      "       measure time [-n ROUNDS] [-w WARMUPS] [-b K] [-i FILE | --cat FILE | --repeat FILE BYTES]\n"
      "                    [-o FILE] -- [-i FILE] COMMAND [ARG...]\n"
      "                    [::: [-i FILE] COMMAND [ARG...]]...\n",
      stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage();
  const std::string_view mode = argv[1];
  if (mode == "repeat") {
    if (argc != 4) usage();
    return repeat_file(argv[2], parse_count(argv[3]), STDOUT_FILENO) ? 0 : 1;
  }
  if (mode == "time") return time_commands(argc, argv);
  usage();
}
