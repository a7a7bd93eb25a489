// A shortcut through the token loop for text that is written as it stands.
#pragma once

namespace morvik {

/// When the output line is in step with the input line (something is written
/// and no gap is pending), converts the tokens ahead that need no alignment
/// and no state change in one pass over the buffer: identifiers and keywords,
/// single spaces, and one-byte tokens written unchanged. Stops before the
/// first token it does not handle, or that needs bytes beyond the buffer, so
/// the token loop goes on from there exactly as if it had matched each token.
void convert_plain_run();

}  // namespace morvik
