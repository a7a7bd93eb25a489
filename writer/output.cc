// SPDX-License-Identifier: MIT

#include "writer/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "writer/breaks.h"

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
  output_line_buffered = sink.line_buffered;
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

}  // namespace

char output_data[kOutputSize];
bool output_line_buffered = true;
OutputLimits output_limits;
std::intptr_t output_line_start = reinterpret_cast<std::intptr_t>(output_data);
std::intptr_t output_check_at = reinterpret_cast<std::intptr_t>(output_data) + kOutputLimits.word;

std::uint64_t output_moves = 0;

char* write_out(char* next) {
  ++output_moves;
  const auto n = static_cast<std::size_t>(next - output_data);
  if (n > 0) {
    remember_written(next);
    send(output_data, n);
  }
  // With the line start at offset 100 and n = 300, it lands 200 bytes before the buffer, and the
  // line still measures 200.
  output_line_start -= static_cast<std::ptrdiff_t>(n);
  output_check_at -= static_cast<std::ptrdiff_t>(n);
  return output_data;
}

void flush(Output& out) {
  // A failed write must not be retried by a later flush.
  char* const next = out.next;
  out.next = output_data;
  write_out(next);
}

char* put_slow(char* next, std::string_view text) {
  next = write_out(next);
  // A text of exactly kOutputSize still fits, since the buffer is empty by now.
  if (text.size() > kOutputSize) {
    send(text.data(), text.size());
    output_line_start -= static_cast<std::ptrdiff_t>(text.size());
    output_check_at -= static_cast<std::ptrdiff_t>(text.size());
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
  output_limits = limits;
  output_check_at = output_line_start;  // look at once
}

void set_output_sink(OutputSink new_sink) {
  Output{output_data}.start_line();
  forget_written();
  output_line_buffered = new_sink.line_buffered;
  sink = new_sink;
  sink_chosen = true;
}

}  // namespace morvik
