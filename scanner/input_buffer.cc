// SPDX-License-Identifier: MIT

#include "scanner/input_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace morvik {
namespace {

long read_standard_input(void*, char* dst, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, dst, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

void exit_after_message(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(2);
}

InputBuffer the_buffer;
bool source_chosen = false;
InputSource source{read_standard_input, nullptr, false};
FatalHandler fatal_handler = exit_after_message;

// Bytes read from a non-interactive input and not yet taken by a refill.
// One large read replaces eight of kMaxRead bytes. The buffer still takes at
// most kMaxRead per refill and keeps its free byte, so a token overflows it
// exactly where it did with direct reads.
struct Staging {
  char* data = nullptr;   // kStagingSize bytes, in the buffer's allocation
  std::size_t begin = 0;  // the next byte to hand over
  std::size_t end = 0;    // the end of the bytes read
};
Staging staged;

// The staging block starts on a cache line of its own after the buffer.
constexpr std::size_t kStagingOffset = (kCapacity + std::max(kEndMarkers + kCopySlack, kScanSlack) + 63) / 64 * 64;

void create_buffer() {
  if (!source_chosen) {
    source.interactive = ::isatty(STDIN_FILENO) == 1;
    struct stat status {};
    source.direct = ::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode);
    source_chosen = true;
  }
  if (the_buffer.storage == nullptr) {
    the_buffer.storage = static_cast<char*>(std::calloc(kStagingOffset + kStagingSize, 1));
    if (the_buffer.storage == nullptr) fatal_error("out of dynamic memory in yy_create_buffer()");
    staged.data = the_buffer.storage + kStagingOffset;
  }
  the_buffer.interactive = source.interactive;
  std::memset(the_buffer.storage, kEndMarker, kEndMarkers);
}

// One line at most: bytes are read singly so that nothing past the line feed
// is taken from the terminal before this line has been converted.
long read_line(char* dst, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    const long got = source.read(source.context, dst + n, 1);
    if (got < 0) return -1;
    if (got == 0) {
      // A terminal reports the end (Ctrl-D) once: remember it, even with
      // text of this line read, or the next refill would wait for another.
      the_buffer.stream_ended = true;
      break;
    }
    if (dst[n++] == '\n') break;
  }
  return static_cast<long>(n);
}

// Up to `size` staged bytes; a new block is read only when every byte of the
// last one has been handed over, so a read error or the end of the input
// comes after all the bytes before it, as with direct reads. Where a block
// ends a refill gets less than it asked for, as from a pipe.
// Kept out of refill: inlined there, the copy's bound of kMaxRead is known
// and the compiler makes it a string move instruction, which measured about
// 15 % slower than the library's memcpy on blank-heavy input.
[[gnu::noinline]] long read_staged(char* dst, std::size_t size) {
  if (staged.begin == staged.end) {
    const long got = source.read(source.context, staged.data, kStagingSize);
    if (got <= 0) return got;
    staged.begin = 0;
    staged.end = static_cast<std::size_t>(got);
  }
  const std::size_t n = std::min(size, staged.end - staged.begin);
  std::memcpy(dst, staged.data + staged.begin, n);
  staged.begin += n;
  return static_cast<long>(n);
}

}  // namespace

InputBuffer& input_buffer() {
  if (the_buffer.storage == nullptr) create_buffer();
  return the_buffer;
}

RefillResult refill() {
  InputBuffer& in = the_buffer;
  const std::size_t pending = in.data_length - in.token_start;
  std::memmove(in.storage, in.storage + in.token_start, pending);
  in.scan_position -= in.token_start;
  in.token_start = 0;
  in.data_length = pending;

  long got = 0;
  if (!in.end_pending) {
    // One byte stays free, so the matcher can never hold kCapacity bytes of
    // one token: the longest token plus its look-ahead is kCapacity - 1.
    if (pending + 1 >= kCapacity) {
      fatal_error("input buffer overflow, can't enlarge buffer because scanner uses REJECT");
    }
    std::size_t size = kCapacity - pending - 1;
    if (size > kMaxRead) size = kMaxRead;
    if (!in.stream_ended) {
      char* dst = in.storage + pending;
      got = in.interactive ? read_line(dst, size)
            : source.direct ? source.read(source.context, dst, size)
                            : read_staged(dst, size);
      if (got < 0) fatal_error("input in flex scanner failed");
      if (got == 0) in.stream_ended = true;
    }
  }
  in.data_length = pending + static_cast<std::size_t>(got);
  std::memset(in.storage + in.data_length, kEndMarker, kEndMarkers);

  if (got > 0) return RefillResult::MoreData;
  if (pending == 0) return RefillResult::EndOfInput;
  in.end_pending = true;
  return RefillResult::LastText;
}

void fatal_error(const char* message) {
  fatal_handler(message);
  std::abort();  // a handler must not return
}

void set_input_source(InputSource new_source) {
  source = new_source;
  source_chosen = true;
  if (the_buffer.storage == nullptr) create_buffer();
  char* storage = the_buffer.storage;
  the_buffer = InputBuffer{};
  the_buffer.storage = storage;
  the_buffer.interactive = source.interactive;
  staged.begin = staged.end = 0;
  std::memset(storage, kEndMarker, kEndMarkers);
}

void set_fatal_handler(FatalHandler handler) {
  fatal_handler = handler != nullptr ? handler : exit_after_message;
}

}  // namespace morvik
