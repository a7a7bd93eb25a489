// SPDX-License-Identifier: MIT
// The tracker of definitions beside the shortcut through plain text.
#pragma once

#include <cstddef>

#include "driver/conversion.h"
#include "writer/definitions.h"

namespace morvik {

/// The shortcut up to `stop` in the scan window (the rest of the buffered
/// text hidden from it), then the tracker over the tokens it converted:
/// afterwards they are still in the input buffer, and the tracker looks
/// over them for the places that may matter to it, where it matches the
/// tokens again by the scanner's own rules. Returns whether the shortcut
/// converted anything.
bool convert_and_track(Conversion& run, Definitions& definitions, std::size_t stop);

}  // namespace morvik
