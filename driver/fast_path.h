// A shortcut through the token loop for the common tokens.
#pragma once

namespace morvik {

/// Converts, in one pass over the buffered input, the tokens ahead that are
/// common and simple: blanks, tabs and line feeds, identifiers and keywords,
/// single spaces, and one-byte tokens that are written as they stand. Runs
/// of such text are copied in one go, and the layout is brought up to date
/// through the writer's own functions. Stops before the first other token,
/// and before any token whose end it cannot see in the buffer, so the token
/// loop goes on from there exactly as if it had matched every token itself.
void convert_common_tokens();

}  // namespace morvik
