// SPDX-License-Identifier: MIT
#include "writer/source_text.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "scanner/byte_rules.h"
#include "writer/breaks.h"

namespace morvik {
namespace {

constexpr std::string_view kSourceMacro = "\\morviksource{";
constexpr char32_t kReplacement = 0xFFFD;

// The most a mark takes in the output: no byte of text gives more than
// four digits (a four-byte sequence gives two code units).
constexpr std::size_t kLongestMark = kSourceMacro.size() + 4 * kSourceTextLimit + 1;
static_assert(kLongestMark < kOutputSize / 4);

constexpr std::string_view kHex = "0123456789ABCDEF";

char* put_code_unit(char* to, std::uint32_t unit) {
  for (int shift = 12; shift >= 0; shift -= 4) *to++ = kHex[(unit >> shift) & 15];
  return to;
}

// The digits of each ASCII character, the bulk of any source, ready to be
// copied: NUL's are those of the replacement character.
constexpr std::array<std::array<char, 4>, 128> kAsciiUnits = [] {
  std::array<std::array<char, 4>, 128> t{};
  for (std::size_t c = 0; c < t.size(); ++c) {
    const std::size_t unit = c == 0 ? kReplacement : c;
    for (std::size_t k = 0; k < 4; ++k) t[c][k] = kHex[(unit >> (12 - 4 * k)) & 15];
  }
  return t;
}();
static_assert(std::string_view(kAsciiUnits['~'].data(), 4) == "007E" &&
              std::string_view(kAsciiUnits[0].data(), 4) == "FFFD");

// The character at text[i], and in `size` its length in bytes: a
// well-formed UTF-8 sequence, by the scanner's own rule, or one byte; NUL
// and a byte that begins no such sequence are the replacement character,
// as the writer shows them by their value.
char32_t character_at(const char* text, std::size_t end, std::size_t i, std::size_t& size) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size = 1;
  if (lead < 0x80) return lead == 0 ? kReplacement : lead;
  const Utf8Lead& form = kUtf8Leads[lead];
  if (form.length == 0 || end - i < form.length) return kReplacement;
  char32_t c = lead & (0x7F >> form.length);
  for (std::size_t k = 1; k < form.length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (!continues_utf8(form, k, next)) return kReplacement;
    c = c << 6 | (next & 0x3F);
  }
  size = form.length;
  return c;
}

// The mark of `size` bytes of text, written whole: the buffer makes room
// for all of it at once, so that no write-out falls inside it.
void put_mark(Output& out, const char* text, std::size_t size) {
  keep_text_short(out, '\\');
  if (out.room() < kLongestMark) out.next = write_out(out.next);
  char* to = out.next;
  std::memcpy(to, kSourceMacro.data(), kSourceMacro.size());
  to += kSourceMacro.size();
  for (std::size_t i = 0, n = 0; i < size; i += n) {
    if (const auto byte = static_cast<unsigned char>(text[i]); byte < 0x80) {
      std::memcpy(to, kAsciiUnits[byte].data(), 4);
      to += 4;
      n = 1;
      continue;
    }
    const char32_t c = character_at(text, size, i, n);
    if (c < 0x10000) {
      to = put_code_unit(to, c);
    } else {
      to = put_code_unit(to, 0xD800 + ((c - 0x10000) >> 10));
      to = put_code_unit(to, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  *to++ = '}';
  out.next = to;
}

void mark_text(SourceLine& line, Output& out, std::size_t size) {
  if (size <= kSourceTextLimit) put_mark(out, line.bytes.data(), size);
  line.length = 0;
}

}  // namespace

void mark_source_line(SourceLine& line, Output& out) {
  // A carriage return before the line feed is part of the line end.
  std::size_t size = line.length;
  if (size > 0 && size <= line.bytes.size() && line.bytes[size - 1] == '\r') --size;
  mark_text(line, out, size);
}

void finish_source(SourceLine& line, Output& out) {
  if (line.length > 0) mark_text(line, out, line.length);
}

}  // namespace morvik
