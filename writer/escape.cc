// SPDX-License-Identifier: MIT

#include "writer/escape.h"

#include <cstdint>
#include <cstring>

#include "writer/breaks.h"
#include "writer/output.h"

namespace morvik {
namespace {

// The escapes as short literals: in code, and in comments, where a hyphen
// stays a hyphen and so belongs to the runs that are copied as they stand.
// The forms of bytes shown by their value are too long for a short
// literal: their entry is empty, and they are taken from kEscape.
constexpr std::array<ShortText, 256> escape_texts(bool in_comment) {
  std::array<ShortText, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) {
    if (kEscape[c].size() < kShortCopy) t[c] = ShortText(kEscape[c]);
  }
  if (in_comment) t['-'] = ShortText();
  return t;
}
constexpr std::array<ShortText, 256> kEscapeText = escape_texts(false);
constexpr std::array<ShortText, 256> kCommentEscapeText = escape_texts(true);

// The bytes written as they stand, for the scan over runs of them.
constexpr std::array<bool, 256> as_they_stand(bool in_comment) {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) t[c] = kEscape[c].empty();
  if (in_comment) t['-'] = true;
  return t;
}
constexpr std::array<bool, 256> kAsItStands = as_they_stand(false);
constexpr std::array<bool, 256> kCommentAsItStands = as_they_stand(true);

// Passes the copies of the byte at `from`, such as a line of "-" in a
// comment, eight at a time up to `end`; the rest is for the byte loop.
const char* pass_copies(const char* from, const char* end) {
  const std::uint64_t copies = std::uint64_t{static_cast<unsigned char>(*from)} * 0x0101010101010101u;
  while (end - from >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, from, sizeof eight);
    if (eight != copies) break;
    from += 8;
  }
  return from;
}

}  // namespace

char* put_escaped(char* next, const char* text, std::size_t length, bool in_comment) {
  Output out{next};
  const std::array<ShortText, 256>& escapes = in_comment ? kCommentEscapeText : kEscapeText;
  const std::array<bool, 256>& as_it_stands = in_comment ? kCommentAsItStands : kAsItStands;
  const char* const end = text + length;
  for (;;) {
    // Copy the run that needs no escape in one go.
    const char* run = text;
    if (as_it_stands[static_cast<unsigned char>(*run)]) run = pass_copies(run, end);
    while (run < end && as_it_stands[static_cast<unsigned char>(*run)]) ++run;
    const auto plain = static_cast<std::size_t>(run - text);
    if (out.check_room() < static_cast<std::ptrdiff_t>(plain)) [[unlikely]] {  // it reaches a limit
      out.next = put_plain_mended(out.next, text, plain, nullptr);
    } else {
      out.put_padded(text, plain);
    }
    if (run == end) return out.next;
    // Each escape is a rendering of its own, before which long text may be
    // broken; none begins with a blank.
    keep_text_short(out, '\\');
    const auto c = static_cast<unsigned char>(*run);
    if (escapes[c].size != 0) {
      out.put(escapes[c]);
    } else {
      out.put(kEscape[c]);
    }
    text = run + 1;
  }
}

}  // namespace morvik
