#include "driver/plain_run.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "scanner/input_buffer.h"
#include "scanner/token_rules.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {
namespace {

// What a byte at a token start means here.
enum PlainClass : std::uint8_t {
  kStop,           // leave it to the token loop
  kAlone,          // a one-byte token written unchanged, whatever follows
  kLetterOrDigit,  // an identifier, perhaps a keyword
  kSpace,          // a one-byte word unless a space follows (then a gap)
  kOpenParen,      // "(" unless "*" follows
  kColon,          // ":" unless "=" follows
  kOpenBracket,    // "[" unless ">" or "]" follows
  kCloseBracket,   // "]" unless "|" follows
  kPlainSymbol,    // a symbol written unchanged, alone unless another symbol follows
};

constexpr std::string_view kSymbolChars = "#%&*+,-./<=>@\\^{}~";

constexpr bool is_letter_or_digit(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::array<std::uint8_t, 256> kPlainClass = [] {
  std::array<std::uint8_t, 256> t{};
  // Bytes that no rule joins to others and that need no escape: control
  // bytes, quotes, bytes above 127 and the operators that stand alone.
  for (int c = 0; c < 256; ++c) {
    if (!(c > ' ' && c < 127)) t[c] = kAlone;
    if (is_letter_or_digit(c)) t[c] = kLetterOrDigit;
  }
  for (char c : std::string_view("\"'`!);?")) t[static_cast<unsigned char>(c)] = kAlone;
  for (char c : std::string_view("+,./=@")) t[static_cast<unsigned char>(c)] = kPlainSymbol;
  t['\t'] = kStop;
  t['\n'] = kStop;
  t[' '] = kSpace;
  t['('] = kOpenParen;
  t[':'] = kColon;
  t['['] = kOpenBracket;
  t[']'] = kCloseBracket;
  return t;
}();

constexpr std::array<bool, 256> kIsSymbol = [] {
  std::array<bool, 256> t{};
  for (char c : kSymbolChars) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

constexpr std::array<bool, 256> kIsLetterOrDigit = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = is_letter_or_digit(c);
  return t;
}();

static_assert(kPlainClass[static_cast<unsigned char>(kEndMarker)] == kStop);
static_assert(!kIsLetterOrDigit[static_cast<unsigned char>(kEndMarker)]);

}  // namespace

void convert_plain_run() {
  LayoutState& layout = layout_state();
  if (layout.output_column == 0 || layout.output_column < layout.input_column) return;

  InputBuffer& in = input_buffer();
  const auto* s = reinterpret_cast<const unsigned char*>(in.storage);
  const std::size_t start = in.scan_position;
  const std::size_t end = in.data_length;
  const bool bold = layout.in_comment == 0;
  std::size_t p = start;
  std::size_t unwritten = start;  // the text from here to p is still to be copied

  // Every case may look at the byte after p, which must be in the buffer:
  // beyond it the token loop decides, since more input may change the token.
  while (p + 1 < end) {
    const unsigned char next = s[p + 1];
    switch (kPlainClass[s[p]]) {
      case kAlone:
        break;
      case kLetterOrDigit: {
        std::size_t q = p + 1;
        while (kIsLetterOrDigit[s[q]]) ++q;
        // An underscore may go on the identifier, and the end marker only
        // means the buffer ends there.
        if (q >= end || s[q] == '_') goto done;
        const std::string_view word(in.storage + p, q - p);
        if (bold && is_keyword(word)) {
          put({in.storage + unwritten, p - unwritten});
          put("{\\bf ");
          put(word);
          put_char('}');
          unwritten = q;
        }
        p = q;
        continue;
      }
      case kSpace:
        if (next == ' ') goto done;
        break;
      case kOpenParen:
        if (next == '*') goto done;
        break;
      case kColon:
        if (next == '=') goto done;
        break;
      case kOpenBracket:
        if (next == '>' || next == ']') goto done;
        break;
      case kCloseBracket:
        if (next == '|') goto done;
        break;
      case kPlainSymbol:
        if (kIsSymbol[next]) goto done;
        break;
      default:
        goto done;
    }
    ++p;
  }
done:
  put({in.storage + unwritten, p - unwritten});
  advance_columns(p - start);
  in.scan_position = p;
}

}  // namespace morvik
