// SPDX-License-Identifier: MIT
// A shortcut through the token loop for the common tokens.
#pragma once

namespace morvik {

struct Conversion;

/// Converts, in one pass over the buffered input, the tokens ahead whose end
/// it can see in the buffer. The common and simple ones (blanks, tabs and
/// line feeds, identifiers and keywords, single spaces, and one-byte tokens
/// written as they stand) it takes itself, copying runs of such text in one
/// go; any other it matches with match_token and hands to the writer. The
/// layout changes only through the writer's own functions. It stops before
/// the first token that may go on past the buffered text, so the token loop
/// goes on from there exactly as if it had matched every token itself.
void convert_common_tokens(Conversion& run);

/// How the shortcut finds the bytes where it must look: by a map of 64
/// bytes at a time made with vector instructions (on x86-64 with AVX2), or
/// byte by byte with a table of byte pairs. Both give the same output; the
/// map is faster where stops are few and identifiers long, the table where
/// short tokens are dense, so by default each pass over the buffer takes
/// the one that a sample of the buffer favours. The tests compare the two.
enum class StopScan { Chosen, Table, Map };

/// Sets how the stops are found; false when the map is asked for and the
/// processor or the build has none (the table is used then).
bool set_stop_scan(StopScan scan);

}  // namespace morvik
