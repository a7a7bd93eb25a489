// SPDX-License-Identifier: MIT

#include "writer/symbols.h"

namespace morvik {

// Built at compile time in the order of kOperatorRenderings, so an index from kRenderedOperators
// picks the matching literal.
constexpr std::array<ShortText, kOperatorRenderings.size()> kRenderingText = [] {
  std::array<ShortText, kOperatorRenderings.size()> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = ShortText(kOperatorRenderings[k].latex);
  return t;
}();

}  // namespace morvik
