// The one way out to standard output: a large buffer written in blocks, or a
// line at a time when standard output is a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvik {

/// Where full blocks of output go. Returns false, with errno set, when the
/// bytes could not be written.
struct OutputSink {
  bool (*write)(void* context, const char* data, std::size_t size);
  void* context;
  bool line_buffered;  ///< pass each line on as soon as its line feed is written
};

/// Appends bytes to the output.
void put(std::string_view text);
void put_char(char c);

/// Appends a line feed, and passes the line on when output is line-buffered.
void put_line_feed();

/// Appends the decimal digits of `value`.
void put_decimal(long long value);

/// Writes out everything buffered. A failed write ends the run with
/// "morvik: write error: <reason>" on standard error and status 2.
void flush_output();

/// Replaces the output (tests and fuzzing); the default is standard output,
/// line-buffered when it is a terminal.
void set_output_sink(OutputSink sink);

}  // namespace morvik
