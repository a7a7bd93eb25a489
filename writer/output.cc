// SPDX-License-Identifier: MIT

#include "writer/output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace morvik {

// Moves the shared output buffer to a sink, which is picked at the first send or line feed unless
// one was set before. The inline puts of Output fill the buffer and call in here when room runs
// out; write_out empties it and hands back its start as the new cursor. The line start and the
// check address move back by the bytes sent, so their distances from the cursor outlast a
// write-out.
bool write_to_descriptor(void* context, const char* data, std::size_t size) {
  const int fd = *static_cast<const int*>(context);
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take part of the data, say 4096 of 10000 bytes; the loop then sends the other
    // 5904.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

bool write_standard_output(void*, const char* data, std::size_t size) {
  int fd = STDOUT_FILENO;
  return write_to_descriptor(&fd, data, size);
}

bool sink_chosen = false;
OutputSink sink{write_standard_output, nullptr, false};

void choose_default_sink() {
  sink.line_buffered = ::isatty(STDOUT_FILENO) == 1;
  output_state.line_buffered = sink.line_buffered;
  sink_chosen = true;
}

[[noreturn]] void write_failed(int error) {
  std::fprintf(stderr, "morvik: write error: %s\n", std::strerror(error));
  // _Exit runs no exit handlers or destructors, so none of them can write again.
  std::_Exit(2);
}

void send(const char* data, std::size_t size) {
  if (!sink_chosen) choose_default_sink();
  if (!sink.write(sink.context, data, size)) write_failed(errno);
}

// The bytes that may end a run or begin the break of a line: every other
// byte goes on with the run, whatever comes before it.
constexpr std::array<bool, 256> kMayEndRun = [] {
  std::array<bool, 256> t{};
  for (char c : std::string_view(" \r\n$>},/%")) t[static_cast<unsigned char>(c)] = true;
  for (std::size_t c = 0; c < t.size(); ++c) {
    const auto b = static_cast<char>(c);
    if (!t[c] && (ends_run(b, '\\') || ends_run(b, 'x'))) throw "a byte that ends a run is missing";
  }
  return t;
}();
bool may_end_run(char c) { return kMayEndRun[static_cast<unsigned char>(c)]; }

// The byte before `p` in the output, which may have been written out.
char byte_before(const char* p) { return p > output_state.data ? p[-1] : output_state.runs.written_last; }

// The run at `end`, read forward from a run known at `from`. A "%" that is
// not "\%" begins the break of a line, which TeX reads as nothing.
std::ptrdiff_t run_from(const char* from, std::ptrdiff_t run, const char* end) {
  for (const char* p = from; p < end; ++p) {
    if (!may_end_run(*p)) {
      ++run;
      continue;
    }
    const char before = byte_before(p);
    if ((*p == '%' && before != '\\') || (*p == '\n' && before == '%')) continue;
    run = ends_run(*p, before) ? 0 : run + 1;
  }
  return std::min(run, output_state.limits.word);
}

// The run before `end`, read backward, as far as the limit of a word or the
// run at the end of what was written out.
std::ptrdiff_t run_back_from(const char* end) {
  const char* const data = output_state.data;
  const std::ptrdiff_t word = output_state.limits.word;
  std::ptrdiff_t run = 0;
  for (const char* p = end; run < word;) {
    if (p == data) return std::min(word, run + output_state.runs.written_run);
    const char c = p[-1];
    if (!may_end_run(c)) {
      ++run;
      --p;
      continue;
    }
    const char before = byte_before(p - 1);
    if (c == '\n' && before == '%' && p - 2 >= data) {
      p -= 2;
      continue;
    }
    if (ends_run(c, before)) break;
    ++run;
    --p;
  }
  return run;
}

// Before the buffer up to `end` is written out: keeps what a look at the
// run before a later cursor needs past the buffer's start.
void remember_written(const char* end) {
  output_state.runs.written_run = run_before(end);
  output_state.runs.written_last = end[-1];
  output_state.runs.known_at = nullptr;
}

}  // namespace

OutputState output_state;

std::ptrdiff_t run_before(const char* end) {
  RunMemory& runs = output_state.runs;
  if (runs.known_at != nullptr && runs.known_at >= output_state.data && runs.known_at <= end &&
      end - runs.known_at < output_state.limits.word) {
    runs.known_run = run_from(runs.known_at, runs.known_run, end);
    runs.known_at = end;
    return runs.known_run;
  }
  runs.known_run = run_back_from(end);
  runs.known_at = end;
  return runs.known_run;
}

char* write_out(char* next) {
  ++output_state.moves;
  const auto n = static_cast<std::size_t>(next - output_state.data);
  if (n > 0) {
    remember_written(next);
    send(output_state.data, n);
  }
  output_state.line_start -= static_cast<std::ptrdiff_t>(n);
  output_state.check_at -= static_cast<std::ptrdiff_t>(n);
  return output_state.data;
}

void insert_before(Output& out, char* at, std::string_view text) {
  std::memmove(at + text.size(), at, static_cast<std::size_t>(out.next - at));
  std::memcpy(at, text.data(), text.size());
  out.next += text.size();
  output_state.runs.known_at = nullptr;
}

void flush(Output& out) {
  // A failed write must not be retried by a later flush.
  char* const next = out.next;
  out.next = output_state.data;
  write_out(next);
}

char* put_slow(char* next, std::string_view text) {
  next = write_out(next);
  if (text.size() > kOutputSize) {
    send(text.data(), text.size());
    output_state.line_start -= static_cast<std::ptrdiff_t>(text.size());
    output_state.check_at -= static_cast<std::ptrdiff_t>(text.size());
    return next;
  }
  std::memcpy(next, text.data(), text.size());
  return next + text.size();
}

char* pass_line_on(char* next) {
  if (!sink_chosen) choose_default_sink();
  // For unbuffered lines, choosing the sink has cleared output_line_buffered, so later line feeds
  // skip this call.
  return sink.line_buffered ? write_out(next) : next;
}

char* put_decimal(char* next, long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // Negating as unsigned also works for the smallest long long, whose magnitude no long long can
  // hold.
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) *--p = '-';
  Output out{next};
  out.put({p, static_cast<std::size_t>(end - p)});
  return out.next;
}

void set_output_limits(OutputLimits limits) {
  output_state.limits = limits;
  output_state.check_at = output_state.line_start;  // look at once
}

void set_output_sink(OutputSink new_sink) {
  Output{output_state.data}.start_line();
  output_state.runs = RunMemory{};
  output_state.line_buffered = new_sink.line_buffered;
  sink = new_sink;
  sink_chosen = true;
}

}  // namespace morvik
