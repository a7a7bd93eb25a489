// SPDX-License-Identifier: MIT

#include "scanner/token_rules.h"

#include <cstring>

#include "scanner/input_buffer.h"
#include "scanner/matcher.h"

namespace morvik {

// Splits the buffered input into tokens and lets a caller scan that same buffer directly.
// next_token matches at the scan position and refills when the buffer can't settle the token. A
// caller with its own loop takes a scan_window and reports its progress through consume_to. Both
// paths share the scan position and line-start flag, so they can alternate between tokens.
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

bool next_token(Token& token) {
  InputBuffer& in = input_buffer();
  in.token_start = in.scan_position;
  for (;;) {
    // With no byte buffered here, match_token would take the end marker for a token.
    if (in.token_start == in.data_length) {
      if (refill() == RefillResult::EndOfInput) return false;
      continue;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(in.storage + in.token_start);
    const Match m = match_token(s, reinterpret_cast<const unsigned char*>(in.storage + in.data_length),
                                in.end_pending, in.at_line_start);
    // Buffered "ab" may go on as "abc", so its length is 0 until another byte arrives or
    // end_pending is set; then it is a Word of 2.
    if (m.length > 0) {
      token = Token{m.kind, in.storage + in.token_start, m.length};
      in.scan_position = in.token_start + m.length;
      in.at_line_start = m.kind == TokenKind::LineEnd;
      return true;
    }
    // The rules need the byte after the buffered text: read more, or learn
    // that the input ends, and match the token again from its start.
    refill();
  }
}

// A snapshot: a later next_token or consume_to makes it stale.
ScanWindow scan_window() {
  const InputBuffer& in = input_buffer();
  return {in.storage, in.scan_position, in.data_length, in.at_line_start};
}

void consume_to(std::size_t position, bool at_line_start) {
  InputBuffer& in = input_buffer();
  in.scan_position = position;
  in.at_line_start = at_line_start;
}

HiddenText hide_text_from(std::size_t stop) {
  InputBuffer& in = input_buffer();
  HiddenText hidden{stop, in.data_length, {}};
  static_assert(sizeof hidden.bytes == kEndMarkers);
  // Saved before the markers overwrite them: with stop 40 and data_length 100, bytes 40 and 41 are
  // kept here, and the rest stay in place.
  std::memcpy(hidden.bytes, in.storage + stop, kEndMarkers);
  std::memset(in.storage + stop, kEndMarker, kEndMarkers);
  in.data_length = stop;
  return hidden;
}

void show_text(const HiddenText& hidden) {
  InputBuffer& in = input_buffer();
  std::memcpy(in.storage + hidden.stop, hidden.bytes, kEndMarkers);
  in.data_length = hidden.end;
}

}  // namespace morvik
