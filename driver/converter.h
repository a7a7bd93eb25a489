// SPDX-License-Identifier: MIT
// The run: the token loop, with the shortcut through plain text, and what
// watches the tokens beside the writer.
#pragma once

#include <cstdint>

#include "driver/conversion.h"
#include "scanner/input_buffer.h"
#include "writer/definitions.h"
#include "writer/marks.h"
#include "writer/output.h"

namespace morvik {

/// What sees the tokens besides the writer: nothing; the tracker of
/// definitions, which at the end reports what is still open and writes out
/// its file; or the tracker and the marks on process instantiations
/// (writer/links.h), which take their scope from it.
enum class Watch : std::uint8_t { Nothing, Definitions, Links };

/// How the tokens are taken: through the shortcut for plain text where it
/// can, or every token matched and handled on its own. Both give the same
/// output and the same file of definitions; tests compare the two.
enum class Matching : std::uint8_t { Shortcut, TokenByToken };

/// Converts all of the input; returns 0 when the input is exhausted.
/// `definitions` is the tracker, for the watches that need one. With the
/// shortcut, the tracker looks at what the shortcut converted afterwards,
/// and sees the tokens of the token loop before the writer handles them.
/// A name waits for its "[" in the output buffer, which the shortcut would
/// write past: for the marks, the shortcut stops before each name that a
/// "[" may follow, and the token loop takes the tokens from there to the
/// "[".
/// `marks` asks for the marks of --columns and --comments (writer/marks.h):
/// the shortcut stops before each place that may need one, and the token
/// loop takes the tokens from there until none waits.
/// It asks too for the source text of each line (writer/source_text.h):
/// the shortcut then stops before each line feed.
int run_converter(Conversion& run, Watch watch = Watch::Nothing, Definitions* definitions = nullptr,
                  Matching matching = Matching::Shortcut, MarkOptions marks = {});

/// Starts a run afresh on another input and output, numbered or not (tests
/// and fuzzing); the fatal handler stays as it is.
void start_run(Conversion& run, InputSource input, OutputSink output, bool numbered);

}  // namespace morvik
