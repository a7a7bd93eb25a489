// SPDX-License-Identifier: MIT

#include "driver/converter.h"

#include <cstring>

#include "driver/shortcut.h"
#include "driver/tracker.h"
#include "scanner/token_rules.h"
#include "writer/links.h"
#include "writer/source_text.h"

namespace morvik {
namespace {

// What watches the tokens. Each watcher converts ahead with the shortcut
// (`convert_ahead`), hands a token of the token loop to the writer
// (`handle`), may keep the token loop going before the next shortcut
// (`waiting`), and ends the run (`finish`). The loop is one template, so
// that each watcher's calls are inlined into a loop of its own.

struct NoWatcher {
  void convert_ahead(Conversion& run) { convert_common_tokens(run); }
  void handle(Conversion& run, const Token& token) { handle_token(run.layout, run.out, token); }
  bool waiting() const { return false; }
  void finish(Conversion&) {}
};

struct DefinitionsWatcher {
  Definitions& definitions;

  void convert_ahead(Conversion& run) { convert_and_track(run, definitions, scan_window().end); }
  void handle(Conversion& run, const Token& token) {
    track_token(definitions, token, run.layout.in_comment != 0);
    handle_token(run.layout, run.out, token);
  }
  bool waiting() const { return false; }
  void finish(Conversion& run) { finish_definitions(definitions, run.layout.in_comment != 0); }
};

// The marks beside the shortcut. A name gets its mark in the token loop,
// which sees the "[" after it while its rendering still waits in the
// output buffer. The shortcut stops before the name that may precede the
// next "[" (name bytes, then blanks: the tokens that may stand between a
// name and its "["), or the end of the buffered text,
// where a "[" may come next; the token loop takes a token from there, and
// goes on while a name waits.
std::size_t before_next_call(const ScanWindow& window) {
  const auto* s = reinterpret_cast<const unsigned char*>(window.text);
  const void* bracket = std::memchr(s + window.position, '[', window.end - window.position);
  std::size_t p = bracket == nullptr ? window.end
                                     : static_cast<std::size_t>(static_cast<const unsigned char*>(bracket) - s);
  while (p > window.position && is_blank_byte(s[p - 1])) --p;
  while (p > window.position && is_name_byte(s[p - 1])) --p;
  return p;
}

struct LinksWatcher {
  Definitions& definitions;
  Links links{};

  void convert_ahead(Conversion& run) {
    // Tokens other than blanks came between a name and any "[" after it.
    if (convert_and_track(run, definitions, before_next_call(scan_window()))) links.start = nullptr;
  }
  // Shown to the tracker, then a name to the marks, any other token to
  // them and to the writer.
  void handle(Conversion& run, const Token& token) {
    const bool in_comment = run.layout.in_comment != 0;
    const bool is_definition_name = definitions.awaiting_name;
    track_token(definitions, token, in_comment);
    if (!in_comment && !is_definition_name && may_name_process(token)) {
      write_name(links, run.layout, run.out, token);
      return;
    }
    see_token(links, definitions, run.out, token);
    handle_token(run.layout, run.out, token);
  }
  bool waiting() const { return links.start != nullptr; }
  void finish(Conversion& run) { finish_definitions(definitions, run.layout.in_comment != 0); }
};

// The marks of --columns and --comments around the tokens that another
// watcher hands to the writer. They are written in the token loop, which
// takes the tokens from a place that may need one until none waits; the
// other watcher's shortcut stops there, the rest of the buffered text
// hidden from it.
template <class Inner>
struct MarkingWatcher {
  Inner inner;
  Marks marks;
  bool waits = false;

  void convert_ahead(Conversion& run) {
    const ScanWindow window = scan_window();
    const std::size_t stop = before_next_mark(window, marks, run.layout);
    if (stop <= window.position) return;
    if (stop == window.end) {
      inner.convert_ahead(run);
      return;
    }
    const HiddenText hidden = hide_text_from(stop);
    inner.convert_ahead(run);
    show_text(hidden);
  }
  void handle(Conversion& run, const Token& token) {
    mark_before(marks, run.layout, run.out, token);
    inner.handle(run, token);
    mark_after(marks, run.layout, run.out, token);
    waits = marks_waiting(marks, run.layout);
  }
  bool waiting() const { return waits || inner.waiting(); }
  // The end mark of comment text first, so that the source text's mark of
  // a last line without a line feed comes after it, as at a line end.
  void finish(Conversion& run) {
    finish_marks(marks, run.out);
    inner.finish(run);
  }
};

// The source text of each line (--source-text), from the bytes that the
// shortcut and the token loop take in turn. The shortcut stops before each
// line feed, the rest of the buffered text hidden from it, so that the
// token loop hands the line feed on: the line's mark goes before the line
// end, after any mark of the watcher around this one (the end of comment
// text). The shortcut never refills the buffer, so the bytes it took still
// stand where the window showed them.
template <class Inner>
struct SourceWatcher {
  Inner inner;
  SourceLine line{};

  void convert_ahead(Conversion& run) {
    const ScanWindow window = scan_window();
    const char* const from = window.text + window.position;
    const void* feed = std::memchr(from, '\n', window.end - window.position);
    const std::size_t stop =
        feed == nullptr ? window.end : static_cast<std::size_t>(static_cast<const char*>(feed) - window.text);
    if (stop == window.position) return;
    if (stop == window.end) {
      inner.convert_ahead(run);
    } else {
      const HiddenText hidden = hide_text_from(stop);
      inner.convert_ahead(run);
      show_text(hidden);
    }
    add_source(line, from, scan_window().position - window.position);
  }
  void handle(Conversion& run, const Token& token) {
    if (token.kind == TokenKind::LineEnd) {
      mark_source_line(line, run.out);
    } else {
      add_source(line, token.text, token.length);
    }
    inner.handle(run, token);
  }
  bool waiting() const { return inner.waiting(); }
  void finish(Conversion& run) {
    finish_source(line, run.out);
    inner.finish(run);
  }
};

template <class Watcher>
int run_loop(Conversion& run, Watcher watcher, Matching matching) {
  Token token;
  if (matching == Matching::TokenByToken) {
    while (next_token(token)) watcher.handle(run, token);
    watcher.finish(run);
    return 0;
  }
  for (;;) {
    watcher.convert_ahead(run);
    do {
      if (!next_token(token)) {
        watcher.finish(run);
        return 0;
      }
      watcher.handle(run, token);
    } while (watcher.waiting());
  }
}

// The loop for `watcher`, with the marks around it that `marks` asks for:
// the source text next to the writer, the marks of --columns and
// --comments around that, so that both kinds go before a line end in that
// order. Without them, the watcher's loop is the one it has alone.
template <class Watcher>
int run_with_layout_marks(Conversion& run, Watcher watcher, Matching matching, MarkOptions marks) {
  if (marks.layout()) return run_loop(run, MarkingWatcher<Watcher>{watcher, Marks{marks}}, matching);
  return run_loop(run, watcher, matching);
}

template <class Watcher>
int run_watched(Conversion& run, Watcher watcher, Matching matching, MarkOptions marks) {
  if (marks.source) return run_with_layout_marks(run, SourceWatcher<Watcher>{watcher}, matching, marks);
  return run_with_layout_marks(run, watcher, matching, marks);
}

}  // namespace

int run_converter(Conversion& run, Watch watch, Definitions* definitions, Matching matching, MarkOptions marks) {
  switch (watch) {
    case Watch::Nothing: return run_watched(run, NoWatcher{}, matching, marks);
    case Watch::Definitions: return run_watched(run, DefinitionsWatcher{*definitions}, matching, marks);
    case Watch::Links: return run_watched(run, LinksWatcher{*definitions}, matching, marks);
  }
  return 0;  // not reached
}

void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered) {
  set_input_source(input);
  set_output_sink(output);
  run = Conversion{};
  if (numbered) run.layout.line_number = 1;
}

}  // namespace morvik
