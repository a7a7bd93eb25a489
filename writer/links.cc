// SPDX-License-Identifier: MIT
#include "writer/links.h"

#include <cstring>
#include <string_view>

#include "writer/escape.h"
#include "writer/layout.h"

namespace morvik {
namespace {

constexpr std::string_view kCallMacro = "\\morvikcall{";
constexpr std::string_view kBetweenArguments = "}{";

// The longest mark before a name: the macro, the deepest scope and the
// longest name with the braces between them.
constexpr std::size_t kLongestMark = kCallMacro.size() + kLongestEnclosingNames + kNameCapacity +
                                     2 * kBetweenArguments.size();
// The longest rendering of a name: an underscore takes four bytes, and a
// break for a long run two more before any byte.
constexpr std::size_t kLongestNameText = 8 * kNameCapacity;
// What a name's blanks may have written before its "[" (spaces, tab
// stops) for the name to get its mark: a long row of them is no call.
constexpr std::size_t kLongestTrail = 256;
// The room a name needs in the buffer so that neither it, its blanks nor
// its mark make the buffer be written out before the mark is in place.
constexpr std::size_t kRoomForACall = kLongestNameText + kLongestTrail + kLongestMark + 1;
static_assert(kRoomForACall < kOutputSize / 4);

constexpr bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The tokens that may stand between a name and its "[": runs of blanks,
// and the one-byte separators, a single space among them; each is made of
// the bytes that is_blank_byte names.
bool waits_on(const Token& token) {
  return token.kind == TokenKind::SpaceRun || token.kind == TokenKind::TabRun || is_separator(token);
}

char* append(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// Puts the waiting name inside its mark: the closing brace after the
// name's rendering, before the blanks written after it, then the mark
// before it.
void mark_call(const Links& links, const Definitions& definitions, Output& out) {
  char mark[kLongestMark];
  char* const scope = append(mark, kCallMacro);
  char* p = put_enclosing_names(definitions, definitions.depth, scope);
  if (p > scope) --p;  // the "/" after the last name
  p = append(p, kBetweenArguments);
  p = append(p, {links.name.data(), links.name_length});
  p = append(p, kBetweenArguments);
  insert_before(out, links.end, "}");
  insert_before(out, links.start, {mark, static_cast<std::size_t>(p - mark)});
}

}  // namespace

bool may_name_process(const Token& token) {
  if (token.kind != TokenKind::Word || token.length > kNameCapacity) return false;
  if (!is_ascii_letter(static_cast<unsigned char>(token.text[0]))) return false;
  for (std::size_t i = 1; i < token.length; ++i) {
    if (!is_name_byte(static_cast<unsigned char>(token.text[i]))) return false;
  }
  return true;
}

void write_name(Links& links, LayoutState& layout, Output& out, const Token& token) {
  if (out.room() < kRoomForACall) out.next = write_out(out.next);
  // What handle_word does with an ASCII word, with the place where the
  // name's own text begins, after its alignment.
  start_text(layout, out, token.text[0]);
  char* const start = out.next;
  const std::uint64_t moves = output_state.moves;
  write_escaped(layout, out, token);
  links.start = nullptr;
  if (output_state.moves != moves) return;  // a long line was broken inside the name
  links.start = start;
  links.end = out.next;
  links.moves = moves;
  links.name_length = static_cast<std::uint8_t>(token.length);
  std::memcpy(links.name.data(), token.text, token.length);
}

void see_token(Links& links, const Definitions& definitions, Output& out, const Token& token) {
  if (links.start == nullptr || waits_on(token)) return;
  const bool bracket = token.kind == TokenKind::Operator && token.view() == "[";
  if (bracket && output_state.moves == links.moves &&
      static_cast<std::size_t>(out.next - links.end) <= kLongestTrail) {
    mark_call(links, definitions, out);
  }
  links.start = nullptr;
}

}  // namespace morvik
