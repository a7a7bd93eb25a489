// SPDX-License-Identifier: MIT
// Reads morvik's LaTeX back into the source text it was made from.
//
// The fuzz target compares the decoded text with its input. Every rendering
// maps back to exactly the bytes it stands for, so text that is lost,
// doubled, reordered or garbled on the way out makes the comparison fail.
// Blanks are the one thing that cannot come back: indentation and gaps
// become "\hspace" and "\>", which say nothing about how many spaces or tabs
// there were, so the caller compares with every space and tab removed, and
// apart from that checks that a gap is still there (each "\>" decodes to a
// tab).
//
// What depends on comments cannot be judged from the output alone (a gap
// between "*" and ")" still leaves them two tokens), so the decoder marks each byte with how it was written
// (bold, a minus sign, an operator's symbol) and the caller compares the
// marks with what the input's tokens and comments call for.
//
// On the way the decoder checks that the output has only the shapes the
// writer is meant to produce: no special character unescaped, no line feed
// except in a line end or in the break "%" and a line feed that TeX reads as
// nothing (and never before a blank, which TeX would drop), "\/" only as
// the split of a long run of characters, line numbers
// counting up from 1, bold only around a keyword, indentation only at a line
// start, a byte shown by its value only where it is no text (NUL, or above
// 127), and no line that begins with "[" or "*" (the "\\" before it would
// take it as an argument) unless "{}" keeps them apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "scanner/token_rules.h"  // kKeywords: the only words that may be bold

namespace morvik::fuzz {

/// How a decoded byte was written.
inline constexpr char kPlain = '.';
inline constexpr char kBold = 'b';   ///< in "{\bf ...}"
inline constexpr char kMinus = 'm';  ///< a hyphen as "$-$"
inline constexpr char kOperator = 'o';  ///< an operator as its macro or math, such as "{\\cho}"

struct Decoded {
  std::string text;   ///< the source text, with a line feed for each line end
  std::string marks;  ///< for each byte of text, one of the marks above
  std::string error;  ///< empty, or what is malformed in the output and where
};

/// True when `text` is one of the keyword spellings.
inline bool is_keyword_spelling(std::string_view text) {
  static const std::unordered_set<std::string_view> spellings(kKeywords.begin(), kKeywords.end());
  return spellings.contains(text);
}

namespace decoder_detail {

struct Rendering {
  std::string_view latex;
  std::string_view text;
  char mark = kPlain;
};

// Markup that stands for fixed text. None of these is a prefix of another,
// so the first one that matches is the right one. The hyphen's "$-$" is not
// here, as it is marked.
inline constexpr Rendering kRenderings[] = {
    {"\\#", "#"},          {"\\$", "$"},           {"\\%", "%"},       {"\\&", "&"},
    {"\\{", "{"},          {"\\}", "}"},           {"\\^{}", "^"},     {"\\_\\,", "_"},
    {"$<$", "<"},          {"$>$", ">"},           {"$|$", "|"},       {"$\\sim$", "~"},
    {"$\\backslash$", "\\"},
    {"$||$", "||", kOperator},    {"$|||$", "|||", kOperator}, {"$]|$", "]|", kOperator},
    {"$|[$", "|[", kOperator},    {"{\\bec}", ":=", kOperator}, {"{\\imp}", "=>", kOperator},
    {"{\\ena}", ">>", kOperator}, {"{\\dis}", "[>", kOperator}, {"{\\cho}", "[]", kOperator},
    {"{\\map}", "->", kOperator},
};

// Bytes that must never reach LaTeX as they are (besides "\", "{" and "$",
// which only ever begin markup).
inline constexpr std::string_view kNeverPlain = "#%&}^~_<>|";

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Decoder {
 public:
  Decoder(std::string_view latex, bool numbered) : latex_(latex), numbered_(numbered) {}

  Decoded run() {
    while (pos_ < latex_.size() && error_.empty()) step();
    return {std::move(text_), std::move(marks_), std::move(error_)};
  }

 private:
  bool at(std::string_view s) const { return latex_.substr(pos_).starts_with(s); }

  void fail(std::string_view what) {
    const std::size_t from = pos_ < 30 ? 0 : pos_ - 30;
    std::string context;
    for (char c : latex_.substr(from, 60)) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 32 && u < 127) {
        context += c;
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        context += "\\x";
        context += kHex[u >> 4];
        context += kHex[u & 15];
      }
    }
    error_ = std::string(what) + " at output byte " + std::to_string(pos_) + ", near \"" + context + "\"";
  }

  void take(std::string_view text, std::size_t latex_length, char mark = kPlain) {
    text_ += text;
    marks_.append(text.size(), mark);
    pos_ += latex_length;
  }

  void step() {
    const bool line_start = pos_ == line_begin_;
    const char c = latex_[pos_];
    if (line_start && (c == '[' || c == '*')) return fail("a line begins with [ or * with no {} before it");
    if (at("{}")) {
      if (!line_start) return fail("{} inside a line");
      pos_ += 2;
      if (!at("[") && !at("*")) return fail("{} before neither [ nor *");
      return;
    }
    if (c == '\\' || c == '{' || c == '$') return markup(line_start);
    if (at("%\n")) return line_break(line_start);
    if (c == '\n') return fail("a line feed that is not part of a line end");
    if (kNeverPlain.find(c) != std::string_view::npos) return fail("a special character written as it is");
    take(latex_.substr(pos_, 1), 1);
  }

  // The checks look at the first two bytes before comparing more: the
  // decoder runs on every output the fuzzer makes.
  void markup(bool line_start) {
    const char c = latex_[pos_];
    const char next = pos_ + 1 < latex_.size() ? latex_[pos_ + 1] : '\0';
    if (c == '\\' && (next == '\\' || next == '`')) return line_end();
    if (c == '\\' && next == 'h' && at("\\hspace{")) return indentation(line_start);
    if (c == '\\' && next == '/') return take("", 2);  // the split of a long run of characters
    if (c == '\\' && next == '>') {
      if (line_start) return fail("\\> at the start of a line");
      return take("\t", 2);
    }
    if (c == '{' && next == '\\' && at("{\\bf ")) return bold();
    if (c == '$' && next == '-' && at("$-$")) return take("-", 3, kMinus);
    if (c == '$' && next == '\\' && at("$\\langle$")) return byte_value();
    for (const Rendering& r : kRenderings) {
      if (r.latex[0] == c && r.latex[1] == next && at(r.latex)) return take(r.text, r.latex.size(), r.mark);
    }
    fail("markup that the writer does not produce");
  }

  void line_end() {
    const std::string expected =
        numbered_ ? "\\`\\footnotesize" + std::to_string(line_number_) + "\\\\\n" : std::string("\\\\\n");
    if (!at(expected)) return fail("a line end that is not \"" + expected.substr(0, expected.size() - 1) + "\"");
    take("\n", expected.size());
    line_begin_ = pos_;
    ++line_number_;
  }

  // "%" and a line feed inside a line, before anything but a blank.
  void line_break(bool line_start) {
    if (line_start) return fail("a break at the start of a line");
    pos_ += 2;
    if (at(" ") || at("\r")) return fail("a blank after a break, which TeX would drop");
  }

  // "$\langle$HH$\rangle$": a byte by its value in upper-case hexadecimal.
  void byte_value() {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    const std::string_view form = latex_.substr(pos_, 20);
    const std::size_t high = kHex.find(form.size() == 20 ? form[9] : 'x');
    const std::size_t low = kHex.find(form.size() == 20 ? form[10] : 'x');
    if (high == std::string_view::npos || low == std::string_view::npos || !form.ends_with("$\\rangle$")) {
      return fail("a malformed byte value");
    }
    const char byte = static_cast<char>(high * 16 + low);
    if (byte != '\0' && high < 8) return fail("a byte shown by its value that is text");
    take(std::string_view(&byte, 1), form.size());
  }

  // "\hspace{N.Nem}": the first thing on a line, a whole or half number of
  // em; a wide indentation is pieces of "\hspace{100.0em}" and the rest.
  void indentation(bool line_start) {
    if (!line_start && pos_ != indentation_end_) return fail("\\hspace inside a line");
    if (at("\\hspace{100.0em}")) {
      pos_ += 16;
      indentation_end_ = pos_;
      return;
    }
    std::size_t p = pos_ + 8;
    const std::size_t digits = p;
    while (p < latex_.size() && is_digit(latex_[p])) ++p;
    const std::string_view rest = latex_.substr(p);
    if (p == digits || (p - digits > 1 && latex_[digits] == '0') ||
        !(rest.starts_with(".0em}") || rest.starts_with(".5em}"))) {
      return fail("a malformed \\hspace");
    }
    if (latex_.substr(digits, p - digits) == "0" && rest[1] == '0') return fail("\\hspace{0.0em}");
    take("", p + 5 - pos_);
  }

  // "{\bf keyword}".
  void bold() {
    const std::size_t word = pos_ + 5;
    const std::size_t close = latex_.find('}', word);
    if (close == std::string_view::npos) return fail("an unclosed {\\bf");
    const std::string_view text = latex_.substr(word, close - word);
    if (!is_keyword_spelling(text)) return fail("bold that is not a keyword");
    take(text, close + 1 - pos_, kBold);
  }

  std::string_view latex_;
  bool numbered_;
  std::size_t pos_ = 0;
  std::size_t line_begin_ = 0;
  std::size_t indentation_end_ = std::string_view::npos;  // after a piece of a wide indentation
  long long line_number_ = 1;
  std::string text_;
  std::string marks_;
  std::string error_;
};

}  // namespace decoder_detail

/// Decodes `latex`, written with numbered lines when `numbered`.
inline Decoded decode(std::string_view latex, bool numbered) {
  return decoder_detail::Decoder(latex, numbered).run();
}

}  // namespace morvik::fuzz
