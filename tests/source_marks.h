// SPDX-License-Identifier: MIT
// The marks of --source-text taken off again and decoded, and a model of
// the text each line's mark must hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::testing {

/// What the marks of an output say, and the output without them.
struct SourceMarks {
  /// The output without its marks "\morviksource{HEX}".
  std::string plain;
  /// For each output line (the text before each "\\" and a line feed, and
  /// the rest after the last), its mark decoded to UTF-8, or nothing when
  /// it has none.
  std::vector<std::optional<std::string>> lines;
};

/// Appends the UTF-8 form of the character `c`.
inline void append_utf8(std::string& to, char32_t c) {
  if (c < 0x80) {
    to += static_cast<char>(c);
  } else if (c < 0x800) {
    to += static_cast<char>(0xC0 | c >> 6);
    to += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    to += static_cast<char>(0xE0 | c >> 12);
    to += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    to += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    to += static_cast<char>(0xF0 | c >> 18);
    to += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    to += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    to += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/// HEX as UTF-16BE, four upper-case hexadecimal digits a code unit, each
/// high surrogate followed by a low one, decoded to UTF-8; nothing when it
/// is not that.
inline std::optional<std::string> decode_utf16_hex(std::string_view hex) {
  if (hex.size() % 4 != 0) return std::nullopt;
  std::string text;
  char32_t high = 0;
  for (std::size_t i = 0; i < hex.size(); i += 4) {
    char32_t unit = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
      const char d = hex[k];
      if (!((d >= '0' && d <= '9') || (d >= 'A' && d <= 'F'))) return std::nullopt;
      unit = unit << 4 | static_cast<char32_t>(d <= '9' ? d - '0' : d - 'A' + 10);
    }
    const bool is_high = unit >= 0xD800 && unit <= 0xDBFF, is_low = unit >= 0xDC00 && unit <= 0xDFFF;
    if ((high != 0) != is_low) return std::nullopt;
    if (is_high) {
      high = unit;
      continue;
    }
    append_utf8(text, is_low ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : unit);
    high = 0;
  }
  if (high != 0) return std::nullopt;
  return text;
}

/// Takes the marks off and decodes them; nothing when one is not well
/// formed, when a line has two, or when one is not just before its line's
/// end (its "\\", or the "\`" of its number) or the output's end. The
/// input's own backslashes are written as "$\backslash$", so the marks and
/// the line ends are the program's alone.
inline std::optional<SourceMarks> take_off_source_marks(std::string_view latex) {
  constexpr std::string_view kMark = "\\morviksource{", kLineEnd = "\\\\\n", kNumber = "\\`";
  SourceMarks r;
  r.lines.emplace_back();
  for (std::size_t i = 0; i < latex.size();) {
    const std::string_view rest = latex.substr(i);
    if (rest.starts_with(kMark)) {
      const std::size_t close = rest.find('}');
      if (close == std::string_view::npos || r.lines.back().has_value()) return std::nullopt;
      const std::string_view after = rest.substr(close + 1);
      if (!after.empty() && !after.starts_with(kLineEnd) && !after.starts_with(kNumber)) return std::nullopt;
      r.lines.back() = decode_utf16_hex(rest.substr(kMark.size(), close - kMark.size()));
      if (!r.lines.back().has_value()) return std::nullopt;
      i += close + 1;
      continue;
    }
    if (rest.starts_with(kLineEnd)) {
      r.plain += kLineEnd;
      r.lines.emplace_back();
      i += kLineEnd.size();
      continue;
    }
    r.plain += latex[i++];
  }
  return r;
}

/// The length of the well-formed UTF-8 sequence at text[i] (Unicode's
/// rule: no over-long form, no surrogate, nothing past U+10FFFF), or 0.
inline std::size_t utf8_sequence_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned c = byte(i), d = byte(i + 1);
  const auto tail = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (byte(k) < 0x80 || byte(k) > 0xBF) return false;
    }
    return true;
  };
  if (c >= 0xC2 && c <= 0xDF) return tail(i + 1, i + 2) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return 0;
    return tail(i + 1, i + 3) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return 0;
    return tail(i + 1, i + 4) ? 4 : 0;
  }
  return 0;
}

/// The model: for each line of `text` (the text before each line feed,
/// and the rest after the last), what its mark must say: the line without
/// a carriage return before its line feed, NUL and each byte of no
/// well-formed UTF-8 sequence as U+FFFD; nothing for a line longer than
/// `limit` bytes, and for an empty rest.
inline std::vector<std::optional<std::string>> source_lines(std::string_view text, std::size_t limit) {
  std::vector<std::optional<std::string>> lines;
  for (std::size_t start = 0;;) {
    const std::size_t feed = text.find('\n', start);
    std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    std::optional<std::string> mark;
    if (line.size() <= limit && (feed != std::string_view::npos || !line.empty())) {
      mark.emplace();
      for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = utf8_sequence_at(line, i);
        if (n > 0) {
          mark->append(line.substr(i, n));
          i += n;
          continue;
        }
        if (line[i] == '\0' || static_cast<unsigned char>(line[i]) >= 0x80) {
          append_utf8(*mark, 0xFFFD);
        } else {
          *mark += line[i];
        }
        ++i;
      }
    }
    lines.push_back(mark);
    if (feed == std::string_view::npos) return lines;
    start = feed + 1;
  }
}

}  // namespace morvik::testing
