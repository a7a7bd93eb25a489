// SPDX-License-Identifier: MIT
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

/// The output buffer's bytes.
inline constexpr std::size_t kOutputSize = std::size_t{1} << 17;
extern char output_data[kOutputSize];

/// Lines are passed on as soon as their line feed is appended; true until
/// the sink is chosen, so that the first line feed chooses it.
extern bool output_line_buffered;

/// Two limits of TeX that long text reaches. TeX reads each line of its
/// input into a buffer of 200,000 bytes, and a longer line stops it: an
/// output line that has grown past `line` bytes is ended before its next
/// rendering with "%" and a line feed, which TeX reads as nothing. XeTeX
/// fails (it crashes or hangs) on a word of about a thousand characters: in
/// a run of characters that TeX would set as one word, "\/" (an italic
/// correction, nothing in an upright font) is put after `word` bytes. Tests
/// set the limits lower; `word` is below `line`.
struct OutputLimits {
  std::ptrdiff_t line = 100000;
  std::ptrdiff_t word = 800;
};
inline constexpr OutputLimits kOutputLimits{};
extern OutputLimits output_limits;

/// Where the output line being written begins, and the address past which
/// the next rendering must look at the limits (at the latest, where the
/// line or the run of characters before it could grow past its limit). As
/// numbers, since they lie before the buffer once part of the line has been
/// written out; one comparison with the cursor tells when to look.
extern std::intptr_t output_line_start;
extern std::intptr_t output_check_at;

/// Counts the events after which bytes written to the buffer may no
/// longer stand where they were, or on the same output line: each
/// write-out and each break of a long line.
extern std::uint64_t output_moves;
/// Sets the limits (tests).
void set_output_limits(OutputLimits limits);

/// Writes out the bytes of the buffer before `next` and returns the buffer's
/// start. A failed write ends the run with "morvik: write error: <reason>"
/// on standard error and status 2.
[[gnu::cold]] char* write_out(char* next);

/// Appends `text` at `next` after writing out what is buffered, or writes it
/// out directly when it is larger than the buffer; returns the new cursor.
[[gnu::cold]] char* put_slow(char* next, std::string_view text);

/// After a line feed at `next - 1`: chooses the sink if that is still to be
/// done, and writes the line out when output is line-buffered.
[[gnu::cold]] char* pass_line_on(char* next);

/// Appends the decimal digits of `value`.
[[gnu::cold]] char* put_decimal(char* next, long long value);

/// Before a rendering that begins with `first`, where the output has passed
/// output_check_at: splits a long run of characters with "\/", then ends a
/// long line with "%" and a line feed, unless `first` is a space or a
/// carriage return (TeX would drop those at the start of the next line, and
/// they end the run). Sets output_check_at anew.
[[gnu::cold]] char* mend_long_text(char* next, char first);

/// A cursor in the output buffer: where the next byte goes. It is a plain
/// value, so that a converting loop can hold it in a register; every put
/// stays inside the buffer or makes room first.
struct Output {
  char* next = output_data;

  std::size_t room() const { return static_cast<std::size_t>(output_data + kOutputSize - next); }

  /// How many bytes more may be written before the limits need a look.
  std::ptrdiff_t check_room() const { return output_check_at - reinterpret_cast<std::intptr_t>(next); }

  /// Before a rendering that begins with `first`: text grown past a limit
  /// gets its break.
  void keep_text_short(char first) {
    if (check_room() <= 0) [[unlikely]] next = mend_long_text(next, first);
  }

  /// A line feed was appended at next - 1: a new line begins, and with it a
  /// new run of characters.
  void start_line() {
    output_line_start = reinterpret_cast<std::intptr_t>(next);
    output_check_at = output_line_start + output_limits.word;
  }

  /// Appends bytes.
  void put(std::string_view text) {
    if (text.size() > room()) {
      next = put_slow(next, text);
      return;
    }
    std::memcpy(next, text.data(), text.size());
    next += text.size();
  }

  /// Appends a short literal.
  void put(const ShortText& text) {
    if (room() < kShortCopy) next = write_out(next);
    std::memcpy(next, &text, kShortCopy);
    next += text.size;
  }

  /// Appends text that may be read up to 16 bytes past its end, such as a
  /// token's text in the input buffer.
  void put_padded(const char* text, std::size_t size) {
    if (size > kShortCopy || room() < kShortCopy) {
      put_up_to_64(text, size);
      return;
    }
    std::memcpy(next, text, kShortCopy);
    next += size;
  }

  /// 16 to 64 bytes as 16-byte moves from both ends, which may overlap;
  /// other sizes through put.
  void put_up_to_64(const char* text, std::size_t size) {
    if (size < kShortCopy || size > 4 * kShortCopy || room() < 4 * kShortCopy) {
      put({text, size});
      return;
    }
    std::memcpy(next, text, kShortCopy);
    std::memcpy(next + size - kShortCopy, text + size - kShortCopy, kShortCopy);
    if (size > 2 * kShortCopy) {
      std::memcpy(next + kShortCopy, text + kShortCopy, kShortCopy);
      std::memcpy(next + size - 2 * kShortCopy, text + size - 2 * kShortCopy, kShortCopy);
    }
    next += size;
  }

  void put_char(char c) {
    if (room() == 0) next = write_out(next);
    *next++ = c;
  }

  /// Appends a line feed, and passes the line on when output is line-buffered.
  void put_line_feed() {
    put_char('\n');
    start_line();
    if (output_line_buffered) next = pass_line_on(next);
  }

  /// Appends the line break "\\\\" and a line feed, the same way.
  void put_line_end() {
    if (output_line_buffered) {
      put("\\\\");
      put_line_feed();
      return;
    }
    put_line_end_unbuffered();
  }

  /// put_line_end for output that is known not to be line-buffered.
  void put_line_end_unbuffered() {
    if (room() < 3) next = write_out(next);
    std::memcpy(next, "\\\\\n", 3);
    next += 3;
    start_line();
  }
};

/// Writes out everything buffered before the cursor; the cursor goes back to
/// the buffer's start.
void flush(Output& out);

/// Replaces the output (tests and fuzzing); the default is standard output,
/// line-buffered when it is a terminal. Whatever is buffered is dropped: a
/// new Output starts at the buffer's start.
void set_output_sink(OutputSink sink);

/// A sink's write to the file descriptor that `context` points to (an int):
/// all of the bytes, again after an interrupted call; false on an error.
bool write_to_descriptor(void* context, const char* data, std::size_t size);

}  // namespace morvik
