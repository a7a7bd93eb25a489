#include "scanner/token_rules.h"

#include <cstdint>

#include "scanner/input_buffer.h"
#include "scanner/spellings.h"

namespace morvik {
namespace {

// ---------------------------------------------------------------------------
// Byte classes.

// What the first byte of a token can begin.
enum StartClass : std::uint8_t {
  kOtherByte,      // a one-byte Word
  kLetterOrDigit,  // an identifier
  kSymbolStart,    // a symbol run, or one of the operators inside symbol runs
  kSpaceStart,
  kTabStart,
  kLineFeed,
  kOpenParen,      // "(" or "(*"
  kColon,          // ":" or ":="
  kOpenBracket,    // "[", "[>" or "[]"
  kCloseBracket,   // "]" or "]|"
  kBar,            // "|[", "||", "|||" or a one-byte Word
  kOneByteOperator,
};

// Which runs a byte may continue.
enum RunBits : std::uint8_t {
  kIdentifierBit = 1,  // letters and digits
  kUnderscoreBit = 2,  // inside identifiers only
  kSymbolBit = 4,
  kSpaceBit = 8,
  kTabBit = 16,
};

constexpr std::string_view kSymbolChars = "#%&*+,-./<=>@\\^{}~";

constexpr bool is_letter_or_digit(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::array<std::uint8_t, 256> kStartClass = [] {
  std::array<std::uint8_t, 256> t{};  // kOtherByte
  for (int c = 0; c < 256; ++c) {
    if (is_letter_or_digit(c)) t[c] = kLetterOrDigit;
  }
  for (char c : kSymbolChars) t[static_cast<unsigned char>(c)] = kSymbolStart;
  for (char c : std::string_view("!);?_")) t[static_cast<unsigned char>(c)] = kOneByteOperator;
  t[' '] = kSpaceStart;
  t['\t'] = kTabStart;
  t['\n'] = kLineFeed;
  t['('] = kOpenParen;
  t[':'] = kColon;
  t['['] = kOpenBracket;
  t[']'] = kCloseBracket;
  t['|'] = kBar;
  return t;
}();

constexpr std::array<std::uint8_t, 256> kRunBits = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (is_letter_or_digit(c)) t[c] = kIdentifierBit;
  }
  for (char c : kSymbolChars) t[static_cast<unsigned char>(c)] = kSymbolBit;
  t['_'] = kUnderscoreBit;
  t[' '] = kSpaceBit;
  t['\t'] = kTabBit;
  return t;
}();

// The end marker must stop every run, or a run loop would pass the data end.
static_assert(kRunBits[static_cast<unsigned char>(kEndMarker)] == 0);
static_assert(kSymbolChars.size() == 18);

constexpr SpellingTable kKeywordTable(kKeywords);
constexpr SpellingTable kOperatorTable(kOperators);

static_assert(kKeywordTable.find("EndProc") >= 0 && kKeywordTable.find("Endproc") < 0);
static_assert(kOperatorTable.find("|||") >= 0 && kOperatorTable.find("|") < 0);

// ---------------------------------------------------------------------------
// The matcher.

bool at_line_start = true;

// The byte `offset` bytes into the current token, reading more input when the
// data ends there; -1 at the end of the input.
int byte_at(std::size_t offset) {
  InputBuffer& in = input_buffer();
  if (in.token_start + offset == in.data_length && refill() != RefillResult::MoreData) return -1;
  return static_cast<unsigned char>(in.storage[in.token_start + offset]);
}

// The offset, from the token start, of the first byte at or after `offset`
// that continues no run in `bits`; at the end of the input, the data end.
std::size_t skip_run(std::size_t offset, std::uint8_t bits) {
  InputBuffer& in = input_buffer();
  for (;;) {
    const auto* s = reinterpret_cast<const unsigned char*>(in.storage + in.token_start);
    while (kRunBits[s[offset]] & bits) ++offset;
    if (in.token_start + offset < in.data_length) return offset;
    if (refill() != RefillResult::MoreData) return offset;
  }
}

// Which rule takes the text at the token start, and how much of it. The
// candidates are ordered longest first and, at one length, by rule; the
// first one wins, except that a Word ending in "*" loses when ")" follows,
// and then the next candidate is tried. So a symbol run can never swallow
// the "*" of a closing "*)":
//   +*)   the Word "+", then "*)"
//   =*)   the Operator "=", then "*)"
//   ***)  the Word "**", then "*)"
// A run of symbols that is shortened this way cannot be shortened again: its
// new last byte is followed by the "*" that was dropped.
//
// Only as many bytes are read as some rule could still use: a run is read to
// the first byte that does not continue it, "(*" or "|||" not at all beyond.
std::size_t match(std::uint8_t start, TokenKind& kind) {
  switch (start) {
    case kLineFeed:
      kind = TokenKind::LineEnd;
      return 1;
    case kSpaceStart: {
      const std::size_t n = skip_run(1, kSpaceBit);
      kind = at_line_start ? TokenKind::LeadingSpaces : n > 1 ? TokenKind::SpaceRun : TokenKind::Word;
      return n;
    }
    case kTabStart:
      kind = TokenKind::TabRun;
      return skip_run(1, kTabBit);
    case kLetterOrDigit: {
      std::size_t n = skip_run(1, kIdentifierBit | kUnderscoreBit);
      const char* text = input_buffer().storage + input_buffer().token_start;
      while (text[n - 1] == '_') --n;  // an identifier ends in a letter or digit
      kind = is_keyword({text, n}) ? TokenKind::Keyword : TokenKind::Word;
      return n;
    }
    case kSymbolStart: {
      std::size_t n = skip_run(1, kSymbolBit);
      InputBuffer& in = input_buffer();
      if (n == 1 && in.storage[in.token_start] == '*' && byte_at(1) == ')') {
        kind = TokenKind::CommentDelimiter;
        return 2;
      }
      if (in.storage[in.token_start + n - 1] == '*') {
        in.scan_position = in.token_start + n;
        if (peek_char() == ')') --n;
      }
      const std::string_view text(in.storage + in.token_start, n);
      kind = kOperatorTable.find(text) >= 0 ? TokenKind::Operator : TokenKind::Word;
      return n;
    }
    case kOpenParen:
      kind = byte_at(1) == '*' ? TokenKind::CommentDelimiter : TokenKind::Operator;
      return kind == TokenKind::CommentDelimiter ? 2 : 1;
    case kColon:
      kind = TokenKind::Operator;
      return byte_at(1) == '=' ? 2 : 1;
    case kOpenBracket: {
      kind = TokenKind::Operator;
      const int next = byte_at(1);
      return next == '>' || next == ']' ? 2 : 1;
    }
    case kCloseBracket:
      kind = TokenKind::Operator;
      return byte_at(1) == '|' ? 2 : 1;
    case kBar: {
      const int next = byte_at(1);
      kind = next == '[' || next == '|' ? TokenKind::Operator : TokenKind::Word;
      if (next == '[') return 2;
      if (next == '|') return byte_at(2) == '|' ? 3 : 2;
      return 1;
    }
    case kOneByteOperator:
      kind = TokenKind::Operator;
      return 1;
    default:
      kind = TokenKind::Word;
      return 1;
  }
}

}  // namespace

std::string_view token_kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::LeadingSpaces: return "LeadingSpaces";
    case TokenKind::SpaceRun: return "SpaceRun";
    case TokenKind::TabRun: return "TabRun";
    case TokenKind::LineEnd: return "LineEnd";
    case TokenKind::CommentDelimiter: return "CommentDelimiter";
    case TokenKind::Operator: return "Operator";
    case TokenKind::Keyword: return "Keyword";
    case TokenKind::Word: return "Word";
  }
  return "?";  // not reached
}

bool is_keyword(std::string_view text) { return kKeywordTable.find(text) >= 0; }

bool next_token(Token& token) {
  InputBuffer& in = input_buffer();
  in.token_start = in.scan_position;
  if (in.scan_position == in.data_length && refill() != RefillResult::MoreData) return false;

  const auto first = static_cast<unsigned char>(in.storage[in.token_start]);
  TokenKind kind;
  const std::size_t length = match(kStartClass[first], kind);
  // match may have refilled, which moves the token to the front of storage.
  token = Token{kind, in.storage + in.token_start, length};
  in.scan_position = in.token_start + length;
  at_line_start = kind == TokenKind::LineEnd;
  return true;
}

void reset_matcher() { at_line_start = true; }

}  // namespace morvik
