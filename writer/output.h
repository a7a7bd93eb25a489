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

/// The output buffer's size.
inline constexpr std::size_t kOutputSize = std::size_t{1} << 17;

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

/// Whether the byte `c`, after `before`, ends a run of characters that TeX
/// sets as one word: a blank (glue), a line end, math, the end of a group
/// (a font change, a macro) and the tabbing, spacing and italic correction
/// commands "\>", "\," and "\/". An escaped character ("\#", "\}") goes on
/// with the run, as does a "%" and line feed, which TeX reads as nothing.
/// Where in doubt a byte goes on with it, so that runs are never shorter
/// than TeX's words.
constexpr bool ends_run(char c, char before) {
  switch (c) {
    case ' ':
    case '\r':
    case '\n':
    case '$':
    case '>': return true;
    case '}': return before != '\\';
    case ',':
    case '/': return before == '\\';
    default: return false;
  }
}

/// A byte of plain text (written as it stands) that ends a run, and before
/// which no break is put: TeX would drop a blank at the start of a line.
constexpr bool is_blank(char c) { return c == ' ' || c == '\r'; }

/// What is known of the run of characters before the cursor, so that a
/// look at it need not read it all again.
struct RunMemory {
  /// The run at the end of what was written out, and its last byte, for a
  /// look that reaches the buffer's start.
  std::ptrdiff_t written_run = 0;
  char written_last = '\n';
  /// The run last found, and where: from there a later look reads only the
  /// bytes written since, forward, so that looks at a long run cost nothing
  /// more for its length. Valid while it lies in the buffer before the
  /// cursor and the bytes before it stay where they are.
  const char* known_at = nullptr;
  std::ptrdiff_t known_run = 0;
};

/// The state of the output beside the cursor. Only the functions of this
/// header change it.
struct OutputState {
  /// The buffer's bytes.
  char data[kOutputSize];
  /// Lines are passed on as soon as their line feed is appended; true until
  /// the sink is chosen, so that the first line feed chooses it.
  bool line_buffered = true;
  OutputLimits limits;
  /// Where the output line being written begins, and the address past
  /// which the next rendering must look at the limits (at the latest, where
  /// the line or the run of characters before it could grow past its
  /// limit). As numbers, since they lie before the buffer once part of the
  /// line has been written out; one comparison with the cursor tells when
  /// to look.
  std::intptr_t line_start = reinterpret_cast<std::intptr_t>(data);
  std::intptr_t check_at = reinterpret_cast<std::intptr_t>(data) + kOutputLimits.word;
  /// Counts the events after which bytes written to the buffer may no
  /// longer stand where they were, or on the same output line: each
  /// write-out and each break of a long line.
  std::uint64_t moves = 0;
  RunMemory runs;
};
extern OutputState output_state;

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

/// The length of the run of characters before `end` in the buffer, up to
/// the limit of a word.
std::ptrdiff_t run_before(const char* end);

/// A cursor in the output buffer: where the next byte goes. It is a plain
/// value, so that a converting loop can hold it in a register; every put
/// stays inside the buffer or makes room first.
struct Output {
  char* next = output_state.data;

  std::size_t room() const { return static_cast<std::size_t>(output_state.data + kOutputSize - next); }

  /// How many bytes more may be written before the limits need a look.
  std::ptrdiff_t check_room() const { return output_state.check_at - reinterpret_cast<std::intptr_t>(next); }

  /// A line feed was appended at next - 1: a new line begins, and with it a
  /// new run of characters.
  void start_line() {
    output_state.line_start = reinterpret_cast<std::intptr_t>(next);
    output_state.check_at = output_state.line_start + output_state.limits.word;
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
  [[gnu::always_inline]] void put_padded(const char* text, std::size_t size) {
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
    if (output_state.line_buffered) next = pass_line_on(next);
  }

  /// Appends the line break "\\\\" and a line feed, the same way.
  void put_line_end() {
    if (output_state.line_buffered) {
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

/// Inserts `text` before the bytes from `at` to the cursor, which move on
/// by its length; the caller has made room for it. What was known of the
/// run before the cursor is dropped, since those bytes no longer stand
/// where they were. The next look at the limits stays where it was, which
/// is at most early: a look finds what is needed afresh.
void insert_before(Output& out, char* at, std::string_view text);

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
