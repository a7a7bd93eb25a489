// SPDX-License-Identifier: MIT
// The scanner's window on standard input: block reads (or one line at a time
// from a terminal), the unfinished token carried across refills, and the
// fatal conditions of reading.
#pragma once

#include <cstddef>

namespace morvik {

/// Room for text in the buffer; a token and the look-ahead it needs must fit.
inline constexpr std::size_t kCapacity = 16384;
/// The most one refill takes into the buffer from a non-interactive input.
inline constexpr std::size_t kMaxRead = 8192;
/// The size of one read from a pipe or other non-interactive input that is
/// not a regular file: the bytes wait in a staging block until refills take
/// them, at most kMaxRead at a time. From a pipe a large read saves many
/// small ones; from a regular file reads of kMaxRead cost no more, and the
/// copy would.
inline constexpr std::size_t kStagingSize = 65536;
/// Bytes after the valid data that stop every run loop of the matcher.
inline constexpr std::size_t kEndMarkers = 2;
/// The end-marker byte: a line feed, which belongs to no run of bytes.
inline constexpr char kEndMarker = '\n';
/// Bytes after the end markers that are never matched but may be read, so
/// that the text of a short token can be copied in one 16-byte move.
inline constexpr std::size_t kCopySlack = 16;
/// Bytes after the valid data that the shortcut's scan may read: it maps
/// 64 bytes from a position up to the end, and the byte after them.
inline constexpr std::size_t kScanSlack = 65;

/// Where the bytes come from. `read` stores up to `size` bytes at `dst` and
/// returns how many it stored, 0 at the end of the input, -1 on a read error.
/// `interactive` asks for one line at a time, read byte by byte.
struct InputSource {
  long (*read)(void* context, char* dst, std::size_t size);
  void* context;
  bool interactive;
  bool direct = false;  ///< read straight into the buffer, without staging (a regular file)
};

/// The scanner's state: the one buffer of the run and where the matching
/// stands in it. Only the scanner writes it; the shortcut through plain text
/// sees it through scan_window and moves on with consume_to (token_rules.h).
/// Offsets count from `storage`.
struct InputBuffer {
  char* storage = nullptr;        ///< kCapacity + kScanSlack bytes at least (see kStagingOffset)
  std::size_t data_length = 0;    ///< valid bytes in storage
  std::size_t token_start = 0;    ///< where the token being matched begins
  std::size_t scan_position = 0;  ///< how far the matcher has consumed
  bool interactive = false;       ///< read line by line (a terminal)
  bool end_pending = false;       ///< the input ended with text still unmatched
  bool stream_ended = false;      ///< a read reported end of input; never read again
  bool at_line_start = true;      ///< the next token begins a line, where spaces are LeadingSpaces
};

enum class RefillResult { MoreData, EndOfInput, LastText };

/// The buffer, created on first use from standard input unless a source was
/// set; for the scanner's own files.
InputBuffer& input_buffer();

/// Moves the pending text (token start to data end) to the front and reads
/// more after it. Calls fatal_error when the pending text leaves no room.
RefillResult refill();

/// Writes `message` and a line feed to standard error and ends the run with
/// status 2; what was already written to standard output stays written.
[[noreturn]] void fatal_error(const char* message);

/// Replaces the input (tests and fuzzing): the scanner starts afresh, with
/// an empty buffer, at the start of a line.
void set_input_source(InputSource source);

/// What fatal_error does with its message: the default writes it and a line
/// feed to standard error and exits with status 2. The program installs one
/// that also writes out the output converted so far; tests install one that
/// throws.
using FatalHandler = void (*)(const char* message);
void set_fatal_handler(FatalHandler handler);

}  // namespace morvik
