// SPDX-License-Identifier: MIT
// A libFuzzer target for the whole conversion. Arbitrary bytes go through
// the real scanner and writer, with standard input and output replaced by
// memory, and every run is checked against properties that hold for every
// input, not only for the absence of a crash:
//
//  - the output and the outcome do not depend on how the reads divide the
//    input into blocks, on reading a line at a time as from a terminal, on
//    line-buffered output, or on the converter's shortcut through plain text
//    (the same as handling every token on its own);
//  - the output is well-formed UTF-8: a byte that is not part of a
//    well-formed sequence is shown by its value, as markup;
//  - the output decodes back to the input's text (latex_decoder.h), blanks
//    aside, so that each input line feed gives exactly one line end and no
//    text is lost, with keywords bold and hyphens minus signs just where
//    they are outside comments; and every run of blanks inside a line shows
//    in the output as a space or a tab stop, so that no gap vanishes;
//  - the buffer overflows exactly when a token, together with the byte the
//    matcher must look at to see where it ends, needs more room than the
//    buffer has; a small model of the token rules below says when that is;
//  - a read error ends the run with its message, and the output of every
//    token read completely before it is kept; after the end of the input or
//    a failed read, nothing is read again;
//  - from a terminal, each line's output is passed on before a byte of the
//    next line is read, and line-buffered output passes on every line end
//    at once;
//  - asking for the definitions (--definitions) changes no byte of the
//    output, the converter's shortcut reports the same definitions as the
//    token loop, and every line of the report is one of the package's
//    macro calls, its arguments in braces holding only names and numbers;
//  - the marks on process instantiations (--links) are well formed and
//    come off to leave the output without them, breaks of long text aside;
//  - so do the marks of --columns and --comments, alone, together and
//    beside --links, with the comment marks of each line balanced and each
//    column mark naming a source column that a model finds after a gap on
//    its line, the same with the shortcut, in the token loop and with the
//    reads and modes of the options;
//  - the marks of --source-text, alone and beside all the others, are well
//    formed, one just before each line's end but a line too long for one,
//    decode to the line's text as a model has it, come off to leave the
//    output without them, and are the same with the shortcut, in the token
//    loop and with the reads and modes of the options.
//
// The first bytes of a fuzz input say how it is run; the rest is the text.
//   byte 0  flags: bit 0 numbered lines, bit 1 read a line at a time (a
//           terminal), bit 2 line-buffered output, bit 3 a read error where
//           the input would end; bits 6 and 7, when not both 0, make output
//           lines longer than a few dozen bytes, and runs of characters of a
//           dozen, be broken as long ones are
//   byte 1  its low 3 bits: how many block-size bytes follow; with none,
//           every read delivers a single byte; the other 5 bits add to the
//           limits
//   then    the block sizes, used in turn: a byte b below 0xf0 stands for
//           b + 1 bytes, one from 0xf0 up for 256 << (b - 0xf0)
// ASCII digits make readable flags: "10process P ..." is numbered and read a
// byte at a time, "60..." comes from a terminal to a terminal.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver/converter.h"
#include "driver/shortcut.h"
#include "fuzz/latex_decoder.h"
#include "scanner/input_buffer.h"
#include "scanner/token_rules.h"
#include "tests/call_marks.h"
#include "tests/layout_marks.h"
#include "tests/oracle.h"
#include "tests/source_marks.h"
#include "writer/definitions.h"
#include "writer/layout.h"
#include "writer/output.h"
#include "writer/source_text.h"

namespace {

using namespace morvik;

constexpr std::string_view kOverflow = "input buffer overflow, can't enlarge buffer because scanner uses REJECT";
constexpr std::string_view kReadFailed = "input in flex scanner failed";

// A token and the bytes looked at after it may fill the buffer but for the
// one byte that stays free.
constexpr std::size_t kMostBytesLookedAt = kCapacity - 1;
static_assert(kMostBytesLookedAt == 16383);

[[noreturn]] void violated(const std::string& what) {
  std::fprintf(stderr, "\nproperty violated: %s\n", what.c_str());
  std::abort();
}

// For the checks made once a run; those made for every token or read test
// first and build their message only on failure.
void require(bool condition, const std::string& what) {
  if (!condition) violated(what);
}

// ---------------------------------------------------------------------------
// How an input is run.

struct Options {
  bool numbered = false;
  bool interactive = false;
  bool line_buffered = false;
  bool read_error = false;
  OutputLimits limits;  // of output lines and runs of characters
  std::vector<std::size_t> block_sizes;  // empty: single bytes
};

Options parse_options(const std::uint8_t*& data, std::size_t& size) {
  Options o;
  auto next = [&]() -> std::uint8_t {
    if (size == 0) return 0;
    --size;
    return *data++;
  };
  const std::uint8_t flags = next();
  o.numbered = (flags & 1) != 0;
  o.interactive = (flags & 2) != 0;
  o.line_buffered = (flags & 4) != 0;
  o.read_error = (flags & 8) != 0;
  const std::uint8_t second = next();
  if ((flags >> 6) != 0) {
    const std::ptrdiff_t line = 8 * (flags >> 6) + (second >> 3);
    o.limits = {line, std::min<std::ptrdiff_t>(line, 4 + 2 * (flags >> 6) + (second >> 5))};
  }
  for (int n = second & 7; n > 0; --n) {
    const std::uint8_t b = next();
    o.block_sizes.push_back(b < 0xf0 ? std::size_t{b} + 1 : std::size_t{256} << (b - 0xf0));
  }
  return o;
}

// ---------------------------------------------------------------------------
// Standard input and output in memory.

struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_fatal(const char* message) { throw Fatal(message); }

struct Sink {
  std::string written;
  std::size_t line_feeds = 0;  // of line ends
  bool check_line_buffering = false;
};

bool write_to_sink(void* context, const char* data, std::size_t size) {
  auto& sink = *static_cast<Sink*>(context);
  const std::string_view block(data, size);
  const std::size_t line_feed = block.find('\n');
  if (line_feed != std::string_view::npos) {
    // Each line end is passed on as soon as it is written, so a block holds
    // at most one line feed, as its last byte.
    if (sink.check_line_buffering && line_feed + 1 != size) violated("line-buffered output held a line feed back");
    // Line ends, not the breaks of long lines ("%" and a line feed).
    for (std::size_t i = 0; i < size; ++i) {
      const char before = i > 0 ? block[i - 1] : sink.written.empty() ? '\0' : sink.written.back();
      sink.line_feeds += block[i] == '\n' && before != '%';
    }
  }
  sink.written += block;
  return true;
}

struct Source {
  std::string_view text;
  const std::vector<std::size_t>* block_sizes = nullptr;  // null: as much as is asked for
  bool read_error = false;
  const Sink* terminal = nullptr;  // checked against at each read, when it is one
  // Each refill moves the unfinished token to the front of the buffer and
  // the matcher looks at it again, so reads of a few bytes cost time
  // quadratic in a long token's length. For long inputs the smallest block
  // grows with the input (16 KB are read in blocks of 128 bytes or more), so
  // that the fuzzer stays fast; short inputs get single bytes.
  std::size_t smallest_block = 1;
  std::size_t position = 0;
  std::size_t next_block = 0;
  std::size_t line_feeds = 0;
  bool ended = false;
};

long read_from_source(void* context, char* dst, std::size_t size) {
  auto& source = *static_cast<Source*>(context);
  if (source.terminal != nullptr) {
    // A terminal offers the next line only once this one has been typed;
    // its output must be on the screen by the time the program asks.
    if (source.terminal->line_feeds != source.line_feeds) {
      violated("a read from the terminal came before the output of the line before it");
    }
  }
  // Once a read has found the end, there must be no other: a terminal
  // reports the end (Ctrl-D) once, and a further read would wait for more
  // to be typed.
  if (source.ended) violated("a read after a read had found the end of the input");
  const std::size_t left = source.text.size() - source.position;
  if (left == 0) {
    source.ended = true;
    return source.read_error ? -1 : 0;
  }
  std::size_t n = std::min(size, left);
  if (source.block_sizes != nullptr) {
    const std::vector<std::size_t>& blocks = *source.block_sizes;
    const std::size_t block = blocks.empty() ? 1 : blocks[source.next_block++ % blocks.size()];
    n = std::min(n, std::max(block, source.smallest_block));
  }
  std::memcpy(dst, source.text.data() + source.position, n);
  for (std::size_t i = 0; i < n; ++i) source.line_feeds += dst[i] == '\n';
  source.position += n;
  return static_cast<long>(n);
}

// A run of the converter with nothing watching the tokens, as a converter
// of convert()'s kind.
template <Matching kMatching = Matching::Shortcut>
int unwatched(Conversion& run) {
  return run_converter(run, Watch::Nothing, nullptr, kMatching);
}

struct Outcome {
  std::string output;
  std::string fatal;  // the fatal message, or empty
};

// One conversion as main() does it, but in memory: with `varied` the reads
// and writes are as the options say, without it as from and to a file.
Outcome convert(std::string_view text, const Options& o, bool varied,
                int (*converter)(Conversion&) = unwatched<>) {
  Sink sink;
  Source source;
  source.text = text;
  if (varied) {
    sink.check_line_buffering = o.line_buffered;
    source.block_sizes = &o.block_sizes;
    source.smallest_block = std::max<std::size_t>(1, text.size() / 128);
    source.read_error = o.read_error;
    if (o.interactive && o.line_buffered) source.terminal = &sink;
  }
  set_fatal_handler(throw_fatal);
  Conversion run;
  start_run(run, {read_from_source, &source, varied && o.interactive}, {write_to_sink, &sink, varied && o.line_buffered},
            o.numbered);
  set_output_limits(o.limits);
  Outcome r;
  try {
    converter(run);
  } catch (const Fatal& f) {
    r.fatal = f.what();
  }
  flush(run.out);  // as the program does after a fatal message, too
  r.output = std::move(sink.written);
  return r;
}

// ---------------------------------------------------------------------------
// The definitions, written to memory by a converter of convert()'s kind.

Sink definitions_sink;
Definitions definitions;

template <Watch kWatch, Matching kMatching = Matching::Shortcut>
int with_definitions(Conversion& run) {
  definitions_sink = Sink{};
  start_definitions(definitions, {write_to_sink, &definitions_sink, false});
  return run_converter(run, kWatch, &definitions, kMatching);
}

// A line of the report: \morvikNAME and one or more {ARGUMENT}, each of
// letters, digits, underscores and slashes only.
bool is_report_line(std::string_view line) {
  constexpr std::string_view kNames[] = {"definition", "unclosed", "unopened", "opencomment", "toodeep", "longname"};
  constexpr std::string_view kStart = "\\morvik";
  if (line.substr(0, kStart.size()) != kStart) return false;
  line.remove_prefix(kStart.size());
  const auto name = std::find_if(std::begin(kNames), std::end(kNames),
                                 [&](std::string_view n) { return line.substr(0, n.size()) == n && line.size() > n.size() && line[n.size()] == '{'; });
  if (name == std::end(kNames)) return false;
  line.remove_prefix(name->size());
  while (!line.empty()) {
    if (line[0] != '{') return false;
    const std::size_t close = line.find('}');
    if (close == std::string_view::npos) return false;
    for (char c : line.substr(1, close - 1)) {
      const bool name_byte = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
      if (!name_byte) return false;
    }
    line.remove_prefix(close + 1);
  }
  return true;
}

// ---------------------------------------------------------------------------
// A model of the token rules: where each token ends, and how many bytes from
// its start the matcher must look at to know that. A run (blanks, an
// identifier, symbols) is read up to the first byte that does not continue
// it, so one byte past the run, which at the end of the input is the attempt
// to read more; an operator is read no further than its longest spelling.

struct ModelToken {
  std::size_t length;
  std::size_t looked_at;
};

bool is_letter_or_digit(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_symbol(int c) {
  return c > 0 && std::string_view("#%&*+,-./<=>@\\^{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The well-formed UTF-8 sequences as Unicode lists them: the lead bytes of
// each row, the range of the byte after the lead, and the length; the bytes
// after that lie from 0x80 to 0xBF.
struct Utf8Row {
  int lead_low, lead_high, second_low, second_high;
  std::size_t length;
};
constexpr Utf8Row kUtf8Rows[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

const Utf8Row* utf8_row(int lead) {
  for (const Utf8Row& row : kUtf8Rows) {
    if (lead >= row.lead_low && lead <= row.lead_high) return &row;
  }
  return nullptr;
}

// How many bytes of the sequence at p of `s` are in their ranges, up to the
// first that is not.
std::size_t utf8_bytes_in_range(const Utf8Row& row, std::string_view s, std::size_t p) {
  std::size_t i = 1;
  for (; i < row.length && p + i < s.size(); ++i) {
    const int b = static_cast<unsigned char>(s[p + i]);
    const bool in_range = i == 1 ? b >= row.second_low && b <= row.second_high : b >= 0x80 && b <= 0xBF;
    if (!in_range) break;
  }
  return i;
}

// Where `s` is first not well-formed UTF-8, or its size.
std::size_t first_ill_formed(std::string_view s) {
  for (std::size_t p = 0; p < s.size();) {
    const int c = static_cast<unsigned char>(s[p]);
    if (c < 0x80) {
      ++p;
      continue;
    }
    const Utf8Row* row = utf8_row(c);
    if (row == nullptr || utf8_bytes_in_range(*row, s, p) < row->length) return p;
    p += row->length;
  }
  return s.size();
}

ModelToken model_token(std::string_view s, std::size_t p) {
  auto at = [&](std::size_t i) -> int { return i < s.size() ? static_cast<unsigned char>(s[i]) : -1; };
  auto run_end = [&](auto continues) {
    std::size_t q = p + 1;
    while (continues(at(q))) ++q;
    return q;
  };
  const int c = at(p);
  if (c == ' ' || c == '\t') {
    const std::size_t q = run_end([c](int b) { return b == c; });
    return {q - p, q - p + 1};
  }
  if (is_letter_or_digit(c)) {
    // Underscores join letters and digits, but an identifier ends in one:
    // the underscores after it are operators of their own.
    const std::size_t q = run_end([](int b) { return is_letter_or_digit(b) || b == '_'; });
    std::size_t n = q - p;
    while (s[p + n - 1] == '_') --n;
    return {n, q - p + 1};
  }
  if (is_symbol(c)) {
    // A symbol run gives up a last "*" that a ")" follows, which then forms
    // "*)" with it; a lone "*" is that "*)" at once.
    const std::size_t q = run_end(is_symbol);
    std::size_t n = q - p;
    if (at(q) == ')' && s[q - 1] == '*') n = n == 1 ? 2 : n - 1;
    return {n, q - p + 1};
  }
  // A UTF-8 sequence is read up to its first byte out of range, and is a
  // token when it has none; otherwise its lead byte is one on its own.
  if (const Utf8Row* row = utf8_row(c); row != nullptr) {
    const std::size_t in_range = utf8_bytes_in_range(*row, s, p);
    if (in_range == row->length) return {in_range, in_range};
    return {1, in_range + 1};
  }
  switch (c) {
    case '(': return {at(p + 1) == '*' ? 2u : 1u, 2};
    case ':': return {at(p + 1) == '=' ? 2u : 1u, 2};
    case '[': return {at(p + 1) == '>' || at(p + 1) == ']' ? 2u : 1u, 2};
    case ']': return {at(p + 1) == '|' ? 2u : 1u, 2};
    case '|':
      if (at(p + 1) == '[') return {2, 2};
      if (at(p + 1) == '|') return {at(p + 2) == '|' ? 3u : 2u, 3};
      return {1, 2};
    default: return {1, 1};  // a line feed, a one-byte operator, any other byte
  }
}

struct Expected {
  std::size_t converted;   // the text before this offset is converted
  std::string_view fatal;  // the message the run ends with, or empty
};

// What a run must do when the input can be read up to `readable`, and the
// read there fails (`read_error`) or finds the end.
Expected expect(std::string_view text, std::size_t readable, bool read_error) {
  std::size_t p = 0;
  while (p < text.size()) {
    const ModelToken t = model_token(text, p);
    if (t.looked_at > kMostBytesLookedAt) return {p, kOverflow};
    if (read_error && p + t.looked_at > readable) return {p, kReadFailed};
    p += t.length;
  }
  return {p, read_error ? kReadFailed : ""};
}

// ---------------------------------------------------------------------------
// The checks.

// How the writer must mark each byte of the converted text: operators with
// a symbol of their own as that symbol, and keywords bold and hyphens as
// minus signs, except in comments.
constexpr std::array<std::string_view, 10> kSymbolOperators = {
    ":=", "=>", ">>", "[>", "||", "|||", "]|", "|[", "[]", "->",
};

std::string expected_marks(std::string_view text, std::size_t converted) {
  std::string marks(converted, fuzz::kPlain);
  bool in_comment = false;
  for (std::size_t p = 0; p < converted;) {
    const std::size_t length = model_token(text, p).length;
    const std::string_view token = text.substr(p, length);
    if (token == "(*" || token == "*)") {
      in_comment = !in_comment;
    } else if (std::find(kSymbolOperators.begin(), kSymbolOperators.end(), token) != kSymbolOperators.end()) {
      marks.replace(p, length, length, fuzz::kOperator);
    } else if (!in_comment && fuzz::is_keyword_spelling(token)) {
      marks.replace(p, length, length, fuzz::kBold);
    } else if (!in_comment) {
      for (std::size_t i = 0; i < length; ++i) {
        if (token[i] == '-') marks[p + i] = fuzz::kMinus;
      }
    }
    p += length;
  }
  return marks;
}

// The bytes that are not blanks, and their marks.
struct Visible {
  std::string text;
  std::string marks;
};

Visible visible(std::string_view text, std::string_view marks) {
  Visible v;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\t') {
      v.text += text[i];
      v.marks += marks[i];
    }
  }
  return v;
}

// The text with blanks (spaces and tabs) at the start and end of each line
// removed, and every other run of them made one space: what is left of the
// blanks once indentation and alignment are set aside.
std::string spacing(std::string_view text) {
  std::string r;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && c != '\n' && !r.empty() && r.back() != '\n') r += ' ';
    blank = false;
    r += c;
  }
  return r;
}

// Up to 80 bytes of `s`, printable.
std::string describe(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r;
  for (char c : s.substr(0, 80)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      r += c;
    } else {
      r += {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
    }
  }
  return r;
}

std::size_t first_difference(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The output decodes to the text of the input before `converted`, written
// as the comments there call for.
void check_text(const Outcome& r, std::string_view text, const Options& o, std::size_t converted, const char* run) {
  if (const std::size_t i = first_ill_formed(r.output); i != r.output.size()) {
    violated(std::string(run) + ": the output is not well-formed UTF-8 at byte " + std::to_string(i) + ", near \"" +
             describe(std::string_view(r.output).substr(i < 20 ? 0 : i - 20)) + "\"");
  }
  const fuzz::Decoded d = fuzz::decode(r.output, o.numbered);
  require(d.error.empty(), std::string(run) + ": " + d.error);
  const Visible got = visible(d.text, d.marks);
  const Visible want = visible(text.substr(0, converted), expected_marks(text, converted));
  if (got.text != want.text) {
    const std::size_t i = first_difference(got.text, want.text);
    violated(std::string(run) + ": the output does not decode to the input's text; blanks removed, from byte " +
             std::to_string(i) + " it is \"" + describe(std::string_view(got.text).substr(i)) +
             "\", the input has \"" + describe(std::string_view(want.text).substr(i)) + "\"");
  }
  const std::string got_spacing = spacing(d.text), want_spacing = spacing(text.substr(0, converted));
  if (got_spacing != want_spacing) {
    const std::size_t i = first_difference(got_spacing, want_spacing);
    violated(std::string(run) + ": blanks inside a line do not all show in the output; from byte " +
             std::to_string(i) + " of the text with its blanks collapsed it is \"" +
             describe(std::string_view(got_spacing).substr(i)) + "\", the input has \"" +
             describe(std::string_view(want_spacing).substr(i)) + "\"");
  }
  if (got.marks != want.marks) {
    const std::size_t i = first_difference(got.marks, want.marks);
    violated(std::string(run) + ": keywords, operators or hyphens are not written as the tokens and comments " +
             "call for; blanks removed, from byte " + std::to_string(i) + " the text is \"" +
             describe(std::string_view(got.text).substr(i)) + "\", written \"" +
             describe(std::string_view(got.marks).substr(i)) + "\", but should be \"" +
             describe(std::string_view(want.marks).substr(i)) + "\"");
  }
}

// The real matcher agrees with the model on every token, and overflows
// exactly where the model says.
void check_tokens(std::string_view text, const Expected& whole) {
  Source source;
  source.text = text;
  set_fatal_handler(throw_fatal);
  set_input_source({read_from_source, &source, false});
  std::size_t p = 0;
  Token token;
  try {
    while (next_token(token)) {
      const ModelToken m = model_token(text, p);
      if (token.length != m.length) {
        violated("token at input byte " + std::to_string(p) + ": length " + std::to_string(token.length) +
                 ", the model says " + std::to_string(m.length));
      }
      if (std::string_view(token.text, token.length) != text.substr(p, token.length)) {
        violated("token at input byte " + std::to_string(p) + " does not hold the input's bytes");
      }
      p += token.length;
      if (p > whole.converted) violated("matched a token past the one that overflows the buffer");
    }
  } catch (const Fatal& f) {
    require(f.what() == whole.fatal && p == whole.converted,
            std::string("the matcher failed with \"") + f.what() + "\" at input byte " + std::to_string(p));
    return;
  }
  require(whole.fatal.empty(),
          "no overflow, though the model has one at input byte " + std::to_string(whole.converted));
}

// The output is that of the independent model of the rules in tests/oracle.h,
// which must also agree on whether the buffer overflows.
void check_against_oracle(std::string_view text, const Options& o, const Outcome& reference) {
  const oracle::Result model = oracle::convert(
      text, o.numbered, {static_cast<std::size_t>(o.limits.line), static_cast<std::size_t>(o.limits.word)});
  require(model.too_long == (reference.fatal == kOverflow), "the oracle disagrees on the buffer overflow");
  if (model.too_long) return;
  if (reference.output != model.latex) {
    const std::size_t i = first_difference(reference.output, model.latex);
    violated("the output differs from the oracle's from byte " + std::to_string(i) + ": \"" +
             describe(std::string_view(reference.output).substr(i)) + "\", the oracle has \"" +
             describe(std::string_view(model.latex).substr(i)) + "\"");
  }
}

std::size_t longest_line(std::string_view latex) {
  std::size_t longest = 0;
  for (std::size_t from = 0, end; from < latex.size(); from = end + 1) {
    end = std::min(latex.find('\n', from), latex.size());
    longest = std::max(longest, end - from);
  }
  return longest;
}

// The marks on process instantiations (--links) come off to leave the
// output without them, but for the breaks of long text, which they move;
// they change nothing in the report of definitions, and are the same with
// the shortcut, in the token loop and with the reads and modes of the
// options; and they make no output line longer than the
// limit, or the longest line without them, by more than a name and its mark.
void check_marks(std::string_view text, const Options& o, const Outcome& reference, const std::string& report) {
  const Outcome marked = convert(text, o, false, with_definitions<Watch::Links>);
  require(marked.fatal.empty(), "asking for the marks ends the run with \"" + marked.fatal + "\"");
  require(definitions_sink.written == report, "asking for the marks changes the report of definitions");
  const std::optional<std::string> stripped = testing::strip_call_marks(marked.output);
  require(stripped.has_value(), "a mark on an instantiation is not well formed");
  require(testing::strip_breaks(*stripped) == testing::strip_breaks(reference.output),
          "taking the marks off does not give the output without them");
  constexpr std::size_t kSlack = 8192;  // a name, its blanks and its mark
  require(longest_line(marked.output) <= std::max<std::size_t>(longest_line(reference.output),
                                                                static_cast<std::size_t>(o.limits.line)) + kSlack,
          "a line with marks is too long");
  const Outcome one_by_one = convert(text, o, false, with_definitions<Watch::Links, Matching::TokenByToken>);
  require(one_by_one.output == marked.output, "the marks differ with the shortcut and in the token loop");
  if (o.read_error) return;
  const Outcome varied = convert(text, o, true, with_definitions<Watch::Links>);
  require(varied.output == marked.output, "the marks depend on how the input is read");
}

template <Watch kWatch, bool kColumns, bool kComments, Matching kMatching = Matching::Shortcut>
int with_layout_marks(Conversion& run) {
  definitions_sink = Sink{};
  start_definitions(definitions, {write_to_sink, &definitions_sink, false});
  return run_converter(run, kWatch, &definitions, kMatching, MarkOptions{kColumns, kComments});
}

void check_layout_marks(std::string_view text, const Options& o, const Outcome& reference) {
  const std::vector<std::vector<std::int64_t>> gaps = testing::gap_columns(text);
  const std::string plain = testing::strip_breaks(reference.output);
  const auto check = [&](const Outcome& marked, bool columns, const std::string& what) {
    require(marked.fatal.empty(), what + " ends the run with \"" + marked.fatal + "\"");
    const std::optional<testing::LayoutMarks> off = testing::take_off_layout_marks(marked.output);
    require(off.has_value(), what + ": a mark is not well formed, or a line's comment marks not balanced");
    const std::optional<std::string> no_calls = testing::strip_call_marks(off->plain);
    require(no_calls.has_value(), what + ": a mark on an instantiation is not well formed");
    require(testing::strip_breaks(*no_calls) == plain, what + ": taking the marks off does not give the output without them");
    require(!columns || off->tab_stops == 0, what + ": a tab stop is left");
    require(off->columns.size() == gaps.size(), what + ": another number of lines");
    for (std::size_t line = 0; line < gaps.size(); ++line) {
      require(testing::within(off->columns[line], gaps[line]),
              what + ": a column mark names no text after a gap on line " + std::to_string(line + 1));
    }
  };
  const Outcome both = convert(text, o, false, with_layout_marks<Watch::Links, true, true>);
  check(both, true, "--columns --comments --links");
  check(convert(text, o, false, with_layout_marks<Watch::Nothing, true, false>), true, "--columns");
  check(convert(text, o, false, with_layout_marks<Watch::Nothing, false, true>), false, "--comments");
  const Outcome one_by_one = convert(text, o, false, with_layout_marks<Watch::Links, true, true, Matching::TokenByToken>);
  require(one_by_one.output == both.output, "the marks of --columns and --comments differ with the shortcut and in the token loop");
  if (o.read_error) return;
  const Outcome varied = convert(text, o, true, with_layout_marks<Watch::Links, true, true>);
  require(varied.output == both.output, "the marks of --columns and --comments depend on how the input is read");
}

template <Watch kWatch, bool kLayout, Matching kMatching = Matching::Shortcut>
int with_source_marks(Conversion& run) {
  definitions_sink = Sink{};
  start_definitions(definitions, {write_to_sink, &definitions_sink, false});
  return run_converter(run, kWatch, &definitions, kMatching, MarkOptions{kLayout, kLayout, true});
}

void check_source_marks(std::string_view text, const Options& o, const Outcome& reference) {
  const std::vector<std::optional<std::string>> model = testing::source_lines(text, kSourceTextLimit);
  const auto check = [&](const Outcome& marked, const Outcome& without, const std::string& what) {
    require(marked.fatal.empty(), what + " ends the run with \"" + marked.fatal + "\"");
    const std::optional<testing::SourceMarks> off = testing::take_off_source_marks(marked.output);
    require(off.has_value(), what + ": a source mark is not well formed, or not just before its line's end");
    require(testing::strip_breaks(off->plain) == testing::strip_breaks(without.output),
            what + ": taking the source marks off does not give the output without them");
    require(off->lines == model, what + ": a source mark does not hold its line's text");
  };
  const Outcome alone = convert(text, o, false, with_source_marks<Watch::Nothing, false>);
  check(alone, reference, "--source-text");
  const Outcome all = convert(text, o, false, with_source_marks<Watch::Links, true>);
  check(all, convert(text, o, false, with_layout_marks<Watch::Links, true, true>), "--source-text with all marks");
  const Outcome one_by_one = convert(text, o, false, with_source_marks<Watch::Links, true, Matching::TokenByToken>);
  require(one_by_one.output == all.output, "the source marks differ with the shortcut and in the token loop");
  if (o.read_error) return;
  require(convert(text, o, true, with_source_marks<Watch::Nothing, false>).output == alone.output,
          "the source marks depend on how the input is read");
  require(convert(text, o, true, with_source_marks<Watch::Links, true>).output == all.output,
          "the source marks beside the others depend on how the input is read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Options o = parse_options(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Read as from a file, every read as large as the buffer allows.
  const Expected whole = expect(text, text.size(), false);
  const Outcome reference = convert(text, o, false);
  require(reference.fatal == whole.fatal, "reading as from a file ended with \"" + reference.fatal +
                                              "\"; the model expects \"" + std::string(whole.fatal) + "\"");
  check_text(reference, text, o, whole.converted, "reading as from a file");
  check_tokens(text, whole);
  check_against_oracle(text, o, reference);

  // The shortcut through plain text changes nothing, whether it finds its
  // stops by the map or by the table of pairs.
  const Outcome one_by_one = convert(text, o, false, unwatched<Matching::TokenByToken>);
  require(one_by_one.fatal == reference.fatal && one_by_one.output == reference.output,
          "handling every token on its own gives another output than the shortcut through plain text");
  for (StopScan scan : {StopScan::Map, StopScan::Table}) {
    set_stop_scan(scan);
    const Outcome scanned = convert(text, o, false);
    set_stop_scan(StopScan::Chosen);
    require(scanned.fatal == reference.fatal && scanned.output == reference.output,
            scan == StopScan::Map ? "the shortcut gives another output by the map of stops"
                                  : "the shortcut gives another output by the table of pairs");
  }

  // The definitions change nothing in the output; the shortcut and the token
  // loop report the same, in lines the package can read.
  const Outcome with_report = convert(text, o, false, with_definitions<Watch::Definitions>);
  require(with_report.fatal == reference.fatal && with_report.output == reference.output,
          "asking for the definitions changes the output");
  if (with_report.fatal.empty()) {
    const std::string report = definitions_sink.written;
    convert(text, o, false, with_definitions<Watch::Definitions, Matching::TokenByToken>);
    require(definitions_sink.written == report, "the shortcut reports other definitions than the token loop");
    std::string_view rest = report;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      require(end != std::string_view::npos, "the report of definitions does not end in a line feed");
      require(is_report_line(rest.substr(0, end)), "a line of the report of definitions is not one of the package's: " +
                                                        std::string(rest.substr(0, end)));
      rest.remove_prefix(end + 1);
    }
    check_marks(text, o, reference, report);
    check_layout_marks(text, o, reference);
    check_source_marks(text, o, reference);
  }

  // Read in the blocks and modes that the options say.
  const Outcome varied = convert(text, o, true);
  if (!o.read_error) {
    require(varied.fatal == reference.fatal, "the outcome depends on how the input is read");
    require(varied.output == reference.output, "the output depends on how the input is read");
    return 0;
  }
  // A read error where the input would end. The output is what the reference
  // wrote for the tokens read completely before it. A terminal drops the
  // line it was reading when a read fails, so there the cut is at the last
  // line feed; a line of kMaxRead bytes or more may have been read in parts,
  // and then only the outcome and a prefix are checked.
  require(varied.output == std::string_view(reference.output).substr(0, varied.output.size()),
          "after a read error, the output is not a prefix of the whole output");
  const std::size_t last_line = text.rfind('\n') + 1;  // 0 when there is none
  if (o.interactive && text.size() - last_line >= kMaxRead) {
    require(varied.fatal == kReadFailed || (varied.fatal == kOverflow && whole.fatal == kOverflow),
            "with a read error the run ended with \"" + varied.fatal + "\"");
    return 0;
  }
  const Expected cut = expect(text, o.interactive ? last_line : text.size(), true);
  require(varied.fatal == cut.fatal, "with a read error the run ended with \"" + varied.fatal + "\"; expected \"" +
                                         std::string(cut.fatal) + "\"");
  check_text(varied, text, o, cut.converted, "with a read error");
  return 0;
}
