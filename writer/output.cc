#include "writer/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace morvik {
namespace {

bool write_standard_output(void*, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool sink_chosen = false;
OutputSink sink{write_standard_output, nullptr, false};

void choose_default_sink() {
  sink.line_buffered = ::isatty(STDOUT_FILENO) == 1;
  output_buffer.line_buffered = sink.line_buffered;
  sink_chosen = true;
}

[[noreturn]] void write_failed(int error) {
  std::fprintf(stderr, "morvik: write error: %s\n", std::strerror(error));
  std::_Exit(2);
}

void send(const char* data, std::size_t size) {
  if (!sink_chosen) choose_default_sink();
  if (!sink.write(sink.context, data, size)) write_failed(errno);
}

}  // namespace

OutputBuffer output_buffer{output_buffer.data, output_buffer.data + OutputBuffer::kSize, true, {}};

void flush_output() {
  OutputBuffer& out = output_buffer;
  const std::size_t n = static_cast<std::size_t>(out.cursor - out.data);
  out.cursor = out.data;  // a failed write must not be retried by a later flush
  if (n > 0) send(out.data, n);
}

void put_slow(std::string_view text) {
  flush_output();
  if (text.size() > OutputBuffer::kSize) {
    send(text.data(), text.size());
    return;
  }
  // put_char comes here with no text to make room: an empty view's data()
  // may be null, which memcpy must not be given even for no bytes.
  if (text.empty()) return;
  std::memcpy(output_buffer.cursor, text.data(), text.size());
  output_buffer.cursor += text.size();
}

void put_line_feed() {
  put_char('\n');
  if (!sink_chosen) choose_default_sink();
  if (sink.line_buffered) flush_output();
}

void put_decimal(long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) *--p = '-';
  put({p, static_cast<std::size_t>(end - p)});
}

void set_output_sink(OutputSink new_sink) {
  output_buffer.cursor = output_buffer.data;
  output_buffer.line_buffered = new_sink.line_buffered;
  sink = new_sink;
  sink_chosen = true;
}

}  // namespace morvik
