// SPDX-License-Identifier: MIT
// An independent model of morvik's conversion, for differential tests.
//
// It states the rules of the conversion in the plainest form and shares
// nothing with the program: its own keyword list, operator list and escape
// table, and a matcher that takes the token rules literally. At each
// position every rule's candidates are collected, ordered longest first and
// lowest rule on ties, and the first that is not rejected is taken. It is
// slow and plain on purpose; do not make it clever, and do not take data
// from the program.
//
// Beside the rules of tokens, layout and rendering, it knows four details
// that a reader of the rules could miss:
//  1. At the very start of an unindented line (nothing written, input column
//     0) text whose LaTeX begins with "[" or "*" is preceded by "{}", so that
//     the "\\" before it does not take it as its argument.
//  2. Text after a run of two or more spaces or a run of tabs, on a line where
//     something has been written, gets one space before it when the
//     alignment writes no "\>"; columns move as without it.
//  3. Counters are 64-bit; "\hspace" shows columns / 2 with ".0" or ".5".
//  4. A token that needs, with the bytes looked at to find its end, more than
//     16383 bytes overflows the input buffer; the model reports `too_long`.
//  5. Bytes above 127 are text only in well-formed UTF-8 sequences, each of
//     which is one Word; any other such byte, and NUL, is shown by its value
//     as "$\langle$C1$\rangle$". An indentation of 200 columns or more is
//     several "\hspace", each of at most 100 em.
//  6. An output line longer than the limit (100,000 bytes) gets "%" and a
//     line feed before its next token, escaped byte inside a token or group
//     of "\>", and a run of characters that TeX would set as one word gets
//     "\/" once it has 800 bytes, there or before any byte of plain text;
//     neither comes before a space or a carriage return.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::oracle {

// ---------------------------------------------------------------------------
// The token rules.

enum class Rule { LeadingSpaces = 1, SpaceRun, TabRun, LineEnd, CommentDelimiter, Operator, Keyword, Word };

inline std::string_view rule_name(Rule rule) {
  switch (rule) {
    case Rule::LeadingSpaces: return "LeadingSpaces";
    case Rule::SpaceRun: return "SpaceRun";
    case Rule::TabRun: return "TabRun";
    case Rule::LineEnd: return "LineEnd";
    case Rule::CommentDelimiter: return "CommentDelimiter";
    case Rule::Operator: return "Operator";
    case Rule::Keyword: return "Keyword";
    case Rule::Word: return "Word";
  }
  return "?";
}

// The 38 LOTOS keywords, each in its two spellings.
inline constexpr std::array<std::string_view, 76> kKeywords = {
    "accept",        "Accept",        "actualizedby", "ActualizedBy", "any",         "Any",
    "behavior",      "Behavior",      "behaviour",    "Behaviour",    "choice",      "Choice",
    "endlib",        "EndLib",        "endproc",      "EndProc",      "endspec",     "EndSpec",
    "endtype",       "EndType",       "eqns",         "Eqns",         "exit",        "Exit",
    "for",           "For",           "forall",       "ForAll",       "formaleqns",  "FormalEqns",
    "formalopns",    "FormalOpns",    "formalsorts",  "FormalSorts",  "hide",        "Hide",
    "i",             "I",             "in",           "In",           "is",          "Is",
    "let",           "Let",           "library",      "Library",      "noexit",      "NoExit",
    "of",            "Of",            "ofsort",       "OfSort",       "opnnames",    "OpnNames",
    "opns",          "Opns",          "par",          "Par",          "process",     "Process",
    "renamedby",     "RenamedBy",     "sortnames",    "SortNames",    "sorts",       "Sorts",
    "specification", "Specification", "stop",         "Stop",         "type",        "Type",
    "using",         "Using",         "where",        "Where",
};

// The 21 operator spellings. A lone "|", ">" or "-" is not one.
inline constexpr std::array<std::string_view, 21> kOperators = {
    "!", "(", ")", ",", ":", ";", "=", "?", "[", "]", "_", "->", ":=", "=>", ">>", "[>", "[]", "]|", "|[", "||", "|||",
};

inline constexpr std::array<std::string_view, 2> kCommentDelimiters = {"(*", "*)"};

inline bool is_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

inline bool is_symbol(char c) { return std::string_view("#%&*+,-./<=>@\\^{}~").find(c) != std::string_view::npos; }

// UTF-8, decoded by its bit patterns: the length of the sequence that a lead
// byte begins (0 for any other byte), and the code points that a sequence of
// each length may carry (shorter forms and the surrogates are ill-formed).
inline std::size_t utf8_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Whether the first `k` bytes of `rest` (k at least 1) begin a well-formed
// sequence. Their completions carry the code points from `low` (the missing
// bits all 0) to `high` (all 1); the prefix is good when that range meets
// the code points of its length outside the surrogates.
inline bool begins_utf8(std::string_view rest, std::size_t k) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  const std::size_t n = utf8_length(lead);
  if (n == 0 || k > n || k > rest.size()) return false;
  std::uint32_t value = lead & (0x7Fu >> n);
  for (std::size_t i = 1; i < k; ++i) {
    const auto b = static_cast<unsigned char>(rest[i]);
    if ((b & 0xC0) != 0x80) return false;
    value = value << 6 | (b & 0x3Fu);
  }
  const std::uint32_t low = value << (6 * (n - k)), high = low | ((1u << (6 * (n - k))) - 1);
  const std::uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  const std::uint32_t from = std::max(low, least), to = std::min<std::uint32_t>(high, 0x10FFFF);
  if (from > to) return false;
  return !(from >= 0xD800 && to <= 0xDFFF);
}

// A token the rules allow at the current position.
struct Candidate {
  std::size_t length;
  Rule rule;
};

// The length of the run of bytes at the start of `rest` for which `in_run`
// holds.
template <typename Predicate>
std::size_t run_length(std::string_view rest, Predicate in_run) {
  std::size_t n = 0;
  while (n < rest.size() && in_run(rest[n])) ++n;
  return n;
}

// A rule that matches one of a list of fixed spellings. Like the other
// matchers below, it adds the rule's candidates at the start of `rest` to
// `out`, and returns the length of the longest prefix of `rest` that the
// rule could still match more of. The matcher reads the byte after the
// longest such prefix of all rules, and no further.
template <std::size_t N>
std::size_t match_spellings(std::string_view rest, const std::array<std::string_view, N>& spellings, Rule rule,
                            std::vector<Candidate>& out) {
  std::size_t grows = 0;
  for (std::string_view s : spellings) {
    std::size_t common = 0;  // bytes that `rest` and the spelling begin with
    while (common < s.size() && common < rest.size() && rest[common] == s[common]) ++common;
    if (common == s.size()) out.push_back({s.size(), rule});
    grows = std::max(grows, std::min(common, s.size() - 1));
  }
  return grows;
}

// A rule that matches every run of `minimum` or more bytes of a kind.
template <typename Predicate>
std::size_t match_run(std::string_view rest, std::size_t minimum, Predicate in_run, Rule rule,
                      std::vector<Candidate>& out) {
  const std::size_t n = run_length(rest, in_run);
  for (std::size_t length = minimum; length <= n; ++length) out.push_back({length, rule});
  return n;
}

inline std::size_t match_rule(Rule rule, std::string_view rest, bool at_line_start, std::vector<Candidate>& out) {
  auto space = [](char c) { return c == ' '; };
  switch (rule) {
    case Rule::LeadingSpaces:
      return at_line_start ? match_run(rest, 1, space, rule, out) : 0;
    case Rule::SpaceRun:
      return match_run(rest, 2, space, rule, out);
    case Rule::TabRun:
      return match_run(rest, 1, [](char c) { return c == '\t'; }, rule, out);
    case Rule::LineEnd:
      if (rest.starts_with('\n')) out.push_back({1, rule});
      return 0;
    case Rule::CommentDelimiter:
      return match_spellings(rest, kCommentDelimiters, rule, out);
    case Rule::Operator:
      return match_spellings(rest, kOperators, rule, out);
    case Rule::Keyword:
      return match_spellings(rest, kKeywords, rule, out);
    case Rule::Word: {
      // A symbol run.
      std::size_t grows = match_run(rest, 1, is_symbol, rule, out);
      // An identifier: a letter or digit, then letters, digits and
      // underscores, ending in a letter or digit.
      if (!rest.empty() && is_letter_or_digit(rest[0])) {
        const std::size_t n = run_length(rest, [](char c) { return is_letter_or_digit(c) || c == '_'; });
        for (std::size_t length = 1; length <= n; ++length) {
          if (is_letter_or_digit(rest[length - 1])) out.push_back({length, rule});
        }
        grows = std::max(grows, n);
      }
      // A well-formed UTF-8 sequence.
      if (!rest.empty() && utf8_length(static_cast<unsigned char>(rest[0])) != 0) {
        const std::size_t n = utf8_length(static_cast<unsigned char>(rest[0]));
        std::size_t k = 1;
        while (k < n && begins_utf8(rest, k + 1)) ++k;
        if (k == n) {
          out.push_back({n, rule});
          --k;  // the whole sequence cannot grow
        } else if (!begins_utf8(rest, 1)) {
          k = 0;
        }
        grows = std::max(grows, k);
      }
      // Any single byte but the line feed.
      if (!rest.empty() && rest[0] != '\n') out.push_back({1, rule});
      return grows;
    }
  }
  return 0;
}

inline constexpr std::array<Rule, 8> kRules = {
    Rule::LeadingSpaces,    Rule::SpaceRun, Rule::TabRun,  Rule::LineEnd,
    Rule::CommentDelimiter, Rule::Operator, Rule::Keyword, Rule::Word,
};

struct Token {
  Rule rule;
  std::size_t length;
  // How many bytes from the token's start the matcher reads to find it: one
  // past the longest text that some rule could still extend (at the end of
  // the input, that one is the attempt to read more).
  std::size_t looked_at;
};

// A token and the bytes looked at may fill the input buffer (16384 bytes)
// but for one byte.
inline constexpr std::size_t kMostBytesLookedAt = 16383;

// The token at the start of `rest` (not empty); `candidates` is room to
// work in.
inline Token match_token(std::string_view rest, bool at_line_start, std::vector<Candidate>& candidates) {
  candidates.clear();
  std::size_t grows = 0;
  for (Rule rule : kRules) grows = std::max(grows, match_rule(rule, rest, at_line_start, candidates));
  // Longest first; within one length, the lowest rule.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.length != b.length) return a.length > b.length;
    return a.rule < b.rule;
  });
  for (const Candidate& c : candidates) {
    // A Word ending in "*" is rejected when ")" follows it.
    const bool rejected = c.rule == Rule::Word && rest[c.length - 1] == '*' && c.length < rest.size() &&
                          rest[c.length] == ')';
    if (!rejected) return {c.rule, c.length, grows + 1};
  }
  return {Rule::Word, 0, 0};  // not reached: a line feed or a single byte always stands
}

struct Tokens {
  std::vector<Token> tokens;
  bool too_long = false;  // the input buffer overflows at the token after the last in `tokens`
};

inline Tokens tokens_of(std::string_view text) {
  Tokens result;
  std::vector<Candidate> candidates;
  bool at_line_start = true;
  for (std::size_t p = 0; p < text.size();) {
    const Token t = match_token(text.substr(p), at_line_start, candidates);
    if (t.looked_at > kMostBytesLookedAt) {
      result.too_long = true;
      break;
    }
    result.tokens.push_back(t);
    at_line_start = t.rule == Rule::LineEnd;
    p += t.length;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Parts 3.2 and 3.3: what text becomes.

// The escape table; a byte not in it is written unchanged. The hyphen is a
// math minus sign only outside comments.
struct Escape {
  char byte;
  std::string_view latex;
};
inline constexpr std::array<Escape, 13> kEscapes = {{
    {'#', "\\#"},
    {'$', "\\$"},
    {'%', "\\%"},
    {'&', "\\&"},
    {'{', "\\{"},
    {'}', "\\}"},
    {'<', "$<$"},
    {'>', "$>$"},
    {'|', "$|$"},
    {'~', "$\\sim$"},
    {'^', "\\^{}"},
    {'_', "\\_\\,"},
    {'\\', "$\\backslash$"},
}};

// A token's LaTeX in pieces, each a rendering (an escape, a macro, a
// keyword in bold) and then plain text written as it stands, either of
// which may be empty. Long text may be broken before each piece, and a
// long run of characters also before each byte of plain text.
struct Piece {
  std::string rendering;
  std::string plain;
};
using Pieces = std::vector<Piece>;

inline std::string shown_by_value(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("$\\langle$") + kHex[c / 16] + kHex[c % 16] + "$\\rangle$";
}

inline Pieces escaped(std::string_view text, bool in_comment) {
  Pieces out{{}};
  if (text.size() > 1 && utf8_length(static_cast<unsigned char>(text[0])) != 0) {
    out.back().rendering = text;  // a UTF-8 sequence
    return out;
  }
  const auto piece = [&](const std::string& latex) {
    if (!out.back().rendering.empty() || !out.back().plain.empty()) out.emplace_back();
    out.back().rendering = latex;
  };
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const auto e = std::find_if(kEscapes.begin(), kEscapes.end(), [c](const Escape& x) { return x.byte == c; });
    if (c == '-' && !in_comment) {
      piece("$-$");
    } else if (u == 0 || u >= 0x80) {
      piece(shown_by_value(u));
    } else if (e != kEscapes.end()) {
      piece(std::string(e->latex));
    } else {
      out.back().plain += c;
    }
  }
  return out;
}

// The operators not written as they are; the others are.
struct Rendering {
  std::string_view op;
  std::string_view latex;
};
inline constexpr std::array<Rendering, 11> kRenderings = {{
    {":=", "{\\bec}"},
    {"=>", "{\\imp}"},
    {">>", "{\\ena}"},
    {"[>", "{\\dis}"},
    {"||", "$||$"},
    {"|||", "$|||$"},
    {"]|", "$]|$"},
    {"|[", "$|[$"},
    {"[]", "{\\cho}"},
    {"->", "{\\map}"},
    {"_", "\\_\\,"},
}};

inline std::string operator_latex(std::string_view op) {
  for (const Rendering& r : kRenderings) {
    if (r.op == op) return std::string(r.latex);
  }
  return std::string(op);
}

// ---------------------------------------------------------------------------
// Layout and line ends, and the whole conversion.

struct Result {
  std::string latex;  // with `too_long`, the output of the tokens before the overflow
  bool too_long = false;
};

// The limits of an output line and of a run of characters, in bytes.
struct Limits {
  std::size_t line = 100000;
  std::size_t word = 800;
};

// Whether the byte `c` after `before` ends a run of characters that TeX
// sets as one word: blanks, line ends, math, the end of a group, and the
// commands \>, \, and \/.
inline bool ends_run(char c, char before) {
  if (c == ' ' || c == '\r' || c == '\n' || c == '$' || c == '>') return true;
  if (c == '}') return before != '\\';
  if (c == ',' || c == '/') return before == '\\';
  return false;
}

// The length of the run of characters at the end of `out`; "%" and a line
// feed belong to it, as TeX reads them as nothing.
inline std::size_t run_at_end(const std::string& out) {
  std::size_t run = 0;
  std::size_t p = out.size();
  while (p > 0) {
    const char before = p > 1 ? out[p - 2] : '\n';
    if (out[p - 1] == '\n' && before == '%') {
      p -= 2;
      continue;
    }
    if (ends_run(out[p - 1], before)) break;
    ++run;
    --p;
  }
  return run;
}

inline Result convert(std::string_view text, bool numbered, Limits limits = {}) {
  const Tokens tokens = tokens_of(text);
  Result result{"", tokens.too_long};
  std::string& out = result.latex;

  std::int64_t input_column = 0, output_column = 0, tab_stops_emitted = 0;
  std::int64_t line_number = numbered ? 1 : 0;
  bool in_comment = false;
  bool after_gap = false;  // a SpaceRun or TabRun since the last text, on a line with text

  // Before text that begins with `first`, unless that is a blank (TeX would
  // drop it at the start of a line): a run of characters that has reached
  // its limit gets "\/", then a line grown past its limit gets "%" and a
  // line feed where `line_break` allows it.
  std::size_t line_begin = 0;  // where the output line begins in `out`
  auto mend = [&](char first, bool line_break) {
    if (first == ' ' || first == '\r') return;
    if (run_at_end(out) >= limits.word) out += "\\/";
    if (line_break && out.size() - line_begin > limits.line) {
      out += "%\n";
      line_begin = out.size();
    }
  };

  // The alignment, the guards, the text; then both columns move by the
  // token's source length.
  auto write_text = [&](const Pieces& latex, std::size_t length) {
    const bool line_start = output_column == 0 && input_column == 0;
    const std::string& first = latex[0].rendering.empty() ? latex[0].plain : latex[0].rendering;
    if (line_start && (first[0] == '[' || first[0] == '*')) out += "{}";
    std::int64_t stops_written = 0;
    if (output_column < input_column) {
      if (output_column == 0) {
        output_column = input_column;
        std::int64_t columns = input_column;
        for (; columns >= 200; columns -= 200) out += "\\hspace{100.0em}";
        if (columns > 0) out += "\\hspace{" + std::to_string(columns / 2) + (columns % 2 == 0 ? ".0" : ".5") + "em}";
      } else {
        const std::int64_t target = (input_column - 1) / 8 + 1;
        output_column = target * 8;
        if (tab_stops_emitted < target) mend('\\', true);
        while (tab_stops_emitted < target) {
          out += "\\>";
          ++tab_stops_emitted;
          ++stops_written;
        }
      }
    }
    if (after_gap && stops_written == 0) out += " ";
    after_gap = false;
    for (std::size_t i = 0; i < latex.size(); ++i) {
      const Piece& piece = latex[i];
      if (!piece.rendering.empty()) {
        if (i > 0 || !line_start) mend(piece.rendering[0], true);
        out += piece.rendering;
      }
      for (std::size_t k = 0; k < piece.plain.size(); ++k) {
        // A token begins with its first piece.
        mend(piece.plain[k], i == 0 && k == 0 && piece.rendering.empty() && !line_start);
        out += piece.plain[k];
      }
    }
    input_column += static_cast<std::int64_t>(length);
    output_column += static_cast<std::int64_t>(length);
  };

  std::size_t p = 0;
  for (const Token& t : tokens.tokens) {
    const std::string_view s = text.substr(p, t.length);
    p += t.length;
    switch (t.rule) {
      case Rule::LeadingSpaces:
      case Rule::SpaceRun:
        input_column += static_cast<std::int64_t>(t.length);
        if (t.rule == Rule::SpaceRun && output_column > 0) after_gap = true;
        break;
      case Rule::TabRun:
        input_column = (input_column / 8 + static_cast<std::int64_t>(t.length)) * 8;
        if (output_column > 0) after_gap = true;
        break;
      case Rule::LineEnd:
        input_column = output_column = tab_stops_emitted = 0;
        after_gap = false;
        if (line_number > 0) {
          out += "\\`\\footnotesize" + std::to_string(line_number) + "\\\\\n";
          ++line_number;
        } else {
          out += "\\\\\n";
        }
        line_begin = out.size();
        break;
      case Rule::CommentDelimiter:
        in_comment = !in_comment;
        write_text({{std::string(s), ""}}, t.length);
        break;
      case Rule::Operator:
        write_text({{operator_latex(s), ""}}, t.length);
        break;
      case Rule::Keyword:
        write_text(in_comment ? escaped(s, true) : Pieces{{"{\\bf " + std::string(s) + "}", ""}}, t.length);
        break;
      case Rule::Word:
        write_text(escaped(s, in_comment), t.length);
        break;
    }
  }
  return result;
}

}  // namespace morvik::oracle
