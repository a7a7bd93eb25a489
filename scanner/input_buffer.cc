#include "scanner/input_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void create_buffer() {
  if (!source_chosen) {
    source.interactive = ::isatty(STDIN_FILENO) == 1;
    source_chosen = true;
  }
  if (the_buffer.storage == nullptr) {
    the_buffer.storage = static_cast<char*>(std::calloc(kCapacity + kEndMarkers + kCopySlack, 1));
    if (the_buffer.storage == nullptr) fatal_error("out of dynamic memory in yy_create_buffer()");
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
      got = in.interactive ? read_line(dst, size) : source.read(source.context, dst, size);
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
  std::memset(storage, kEndMarker, kEndMarkers);
}

void set_fatal_handler(FatalHandler handler) {
  fatal_handler = handler != nullptr ? handler : exit_after_message;
}

}  // namespace morvik
