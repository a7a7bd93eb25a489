// SPDX-License-Identifier: MIT

#include "driver/tracker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "driver/shortcut.h"
#include "scanner/byte_rules.h"
#include "scanner/matcher.h"
#include "scanner/token_rules.h"

namespace morvik {
namespace {

// The shortcut converts a stretch of tokens without showing them to
// anyone; afterwards the stretch is still in the buffer, and the tracker
// looks over it for the places that may matter: a "*", which each comment
// delimiter has, and the triggers, one of which each keyword of the
// definitions holds. From the token boundary before
// such a place it matches the tokens again by the scanner's own rules and
// shows them to the tracker, up to the token past the place (and on while
// a name is awaited); elsewhere it only counts the line feeds.
constexpr std::array<std::string_view, 3> kTriggers = {"roc", "pec", "ype"};

// Whether a trigger begins at `s`, which may be read 3 bytes on; written
// with & and |, so that the loop over a block can be vectorised.
template <class Byte>
constexpr unsigned trigger_at(const Byte* s) {
  unsigned hit = static_cast<unsigned>(s[0] == '*');
  const auto same = [](auto a, char b) { return static_cast<unsigned>(a == b); };
  for (std::string_view t : kTriggers) hit |= same(s[0], t[0]) & same(s[1], t[1]) & same(s[2], t[2]);
  return hit;
}
constexpr bool holds_trigger(std::string_view text) {
  std::array<char, 32> padded{};  // the bytes after the text are read, as in the buffer
  std::copy(text.begin(), text.end(), padded.begin());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (trigger_at(padded.data() + i) != 0) return true;
  }
  return false;
}
static_assert(std::all_of(kDefinitionKeywords.begin(), kDefinitionKeywords.end(),
                          [](const DefinitionKeyword& k) { return holds_trigger(k.spelling); }));
static_assert(holds_trigger(kCommentOpen) && holds_trigger(kCommentClose) && !holds_trigger("endspe"));

// The first bytes of the triggers, and the line feed, which is counted.
constexpr std::array<std::uint8_t, 256> kMayBeginTrigger = [] {
  std::array<std::uint8_t, 256> t{};
  t['*'] = t['\n'] = 1;
  for (std::string_view trigger : kTriggers) t[static_cast<unsigned char>(trigger[0])] = 1;
  return t;
}();

// The first place from `p` on, before `to`, where a trigger begins, or
// `to`; adds the line feeds before it to `lines`. The bytes after `to` are
// buffered or end markers, and may be read.
std::size_t find_trigger(const unsigned char* s, std::size_t p, std::size_t to, std::int64_t& lines) {
  constexpr std::size_t kBlock = 32;
  for (; p + kBlock <= to; p += kBlock) {
    unsigned any = 0;
    std::uint8_t feeds = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      any |= trigger_at(s + p + i);
      feeds = static_cast<std::uint8_t>(feeds + (s[p + i] == '\n'));
    }
    if (any != 0) break;
    lines += feeds;
  }
  for (; p < to; ++p) {
    if (kMayBeginTrigger[s[p]] == 0) continue;
    if (s[p] == '\n') {
      ++lines;
    } else if (trigger_at(s + p) != 0) {
      return p;
    }
  }
  return to;
}

// Where a token begins for sure, at or before `hit` and not before `p`
// (itself a token start): after a line feed, a space or a tab. Blanks make
// runs of their own kind only, and no other token holds one.
static_assert(matching::kRunBits[' '] == matching::kSpaceBit && matching::kRunBits['\t'] == matching::kTabBit);
static_assert(std::none_of(kOperators.begin(), kOperators.end(), [](std::string_view op) {
  return op.find_first_of(" \t\n") != std::string_view::npos;
}));
constexpr bool ends_a_token(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
std::size_t token_start_before(const unsigned char* s, std::size_t p, std::size_t hit) {
  while (hit > p && !ends_a_token(s[hit - 1])) --hit;
  return hit;
}

// The first trigger in the few bytes from `p` on, before `to`, or else
// `none`.
constexpr std::size_t kNear = 4;
std::size_t near_trigger(const unsigned char* s, std::size_t p, std::size_t to, std::size_t none) {
  for (const std::size_t last = std::min(to, p + kNear); p < last; ++p) {
    if (trigger_at(s + p) != 0) return p;
  }
  return none;
}

// Matches the tokens from `p` again and shows them to the tracker, until
// the one that holds `hit` has been taken and no name is awaited, or `to`;
// a trigger just after that moves `hit` on, which saves a new search where
// they come close together. `in_comment` follows the writer's rule, a
// delimiter flips it. Returns where it stopped, a token start.
std::size_t track_tokens(Definitions& definitions, const ScanWindow& window, std::size_t p, std::size_t hit,
                         std::size_t to, bool& in_comment) {
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  bool line_start = p == window.position ? window.at_line_start : s[p - 1] == '\n';
  while (p < to && (p <= hit || definitions.awaiting_name)) {
    const Match m = match_token(s + p, s + window.end, false, line_start);
    if (m.length == 0) return to;  // not reached: the shortcut saw every token here end
    track_token(definitions, Token{m.kind, window.text + p, m.length}, in_comment);
    if (m.kind == TokenKind::CommentDelimiter) in_comment = !in_comment;
    line_start = m.kind == TokenKind::LineEnd;
    p += m.length;
    if (p > hit) hit = near_trigger(s, p, to, hit);
  }
  return p;
}

void track_stretch(Definitions& definitions, const ScanWindow& before, std::size_t to, bool in_comment) {
  const auto* s = reinterpret_cast<const unsigned char*>(before.text);
  std::size_t p = before.position;
  while (p < to) {
    std::int64_t lines = 0;
    const std::size_t hit = definitions.awaiting_name ? p : find_trigger(s, p, to, lines);
    const std::size_t start = hit == to ? to : token_start_before(s, p, hit);
    definitions.line += lines;  // the line feeds before `start`: none lies between it and `hit`
    if (start > p) definitions.at_line_start = s[start - 1] == '\n';
    p = start == to ? to : track_tokens(definitions, before, start, hit, to, in_comment);
  }
}

}  // namespace

bool convert_and_track(Conversion& run, Definitions& definitions, std::size_t stop) {
  const ScanWindow before = scan_window();
  if (stop <= before.position) return false;
  const bool comment_before = run.layout.in_comment != 0;
  if (stop < before.end) {
    const HiddenText hidden = hide_text_from(stop);
    convert_common_tokens(run);
    show_text(hidden);
  } else {
    convert_common_tokens(run);
  }
  track_stretch(definitions, before, scan_window().position, comment_before);
  return scan_window().position > before.position;
}

}  // namespace morvik
