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

}  // namespace morvik
