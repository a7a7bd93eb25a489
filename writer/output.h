// The one way out to standard output: a large buffer written in blocks, or a
// line at a time when standard output is a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace morvik {

/// Where full blocks of output go. Returns false, with errno set, when the
/// bytes could not be written.
struct OutputSink {
  bool (*write)(void* context, const char* data, std::size_t size);
  void* context;
  bool line_buffered;  ///< pass each line on as soon as its line feed is written
};

/// Short texts are copied as 16-byte blocks, which is one move instead of a
/// call; only the text's own bytes are kept.
inline constexpr std::size_t kShortCopy = 16;

/// The output buffer. Every put below stays inside it or makes room first.
struct OutputBuffer {
  static constexpr std::size_t kSize = std::size_t{1} << 17;
  char* cursor;        ///< where the next byte goes
  char* limit;         ///< the end of the buffer
  bool line_buffered;  ///< lines are passed on at once; true until the sink is chosen
  char data[kSize];
};

/// An output literal of at most 15 bytes, stored in a 16-byte block.
struct ShortText {
  char bytes[kShortCopy - 1] = {};
  std::uint8_t size = 0;

  constexpr ShortText() = default;
  constexpr ShortText(std::string_view text) : size(static_cast<std::uint8_t>(text.size())) {
    if (text.size() >= kShortCopy) throw "a short text has at most 15 bytes";
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = text[i];
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};
static_assert(sizeof(ShortText) == kShortCopy);
extern OutputBuffer output_buffer;

/// Writes out the buffer so that `size` more bytes fit, or writes `text`
/// directly when it is larger than the buffer.
void put_slow(std::string_view text);

/// Appends bytes to the output.
inline void put(std::string_view text) {
  OutputBuffer& out = output_buffer;
  if (text.size() > static_cast<std::size_t>(out.limit - out.cursor)) {
    put_slow(text);
    return;
  }
  std::memcpy(out.cursor, text.data(), text.size());
  out.cursor += text.size();
}

/// Appends a short literal.
inline void put(const ShortText& text) {
  OutputBuffer& out = output_buffer;
  if (out.limit - out.cursor < static_cast<std::ptrdiff_t>(kShortCopy)) {
    put(text.view());
    return;
  }
  std::memcpy(out.cursor, &text, kShortCopy);
  out.cursor += text.size;
}

/// Appends text that may be read up to 16 bytes past its end, such as a
/// token's text in the input buffer.
inline void put_padded(const char* text, std::size_t size) {
  OutputBuffer& out = output_buffer;
  if (size > kShortCopy || out.limit - out.cursor < static_cast<std::ptrdiff_t>(kShortCopy)) {
    put({text, size});
    return;
  }
  std::memcpy(out.cursor, text, kShortCopy);
  out.cursor += size;
}

inline void put_char(char c) {
  OutputBuffer& out = output_buffer;
  if (out.cursor == out.limit) put_slow({});
  *out.cursor++ = c;
}

/// Appends a line feed, and passes the line on when output is line-buffered.
void put_line_feed();

/// Appends the line break "\\\\" and a line feed, the same way.
inline void put_line_end() {
  OutputBuffer& out = output_buffer;
  if (out.limit - out.cursor < 3 || out.line_buffered) {
    put("\\\\");
    put_line_feed();
    return;
  }
  std::memcpy(out.cursor, "\\\\\n", 3);
  out.cursor += 3;
}

/// Appends the decimal digits of `value`.
void put_decimal(long long value);

/// Writes out everything buffered. A failed write ends the run with
/// "morvik: write error: <reason>" on standard error and status 2.
void flush_output();

/// Replaces the output (tests and fuzzing); the default is standard output,
/// line-buffered when it is a terminal.
void set_output_sink(OutputSink sink);

}  // namespace morvik
