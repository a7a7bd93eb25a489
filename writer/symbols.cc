#include "writer/symbols.h"

#include "scanner/spellings.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {
namespace {

constexpr std::array<ShortText, kOperatorRenderings.size()> kRenderingText = [] {
  std::array<ShortText, kOperatorRenderings.size()> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = ShortText(kOperatorRenderings[k].latex);
  return t;
}();

constexpr SpellingTable kRenderedOperators = [] {
  std::array<std::string_view, kOperatorRenderings.size()> texts{};
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = kOperatorRenderings[k].text;
  return SpellingTable(texts);
}();

// The operator's rendering, or null when it is written as it stands.
const ShortText* rendering_of(const Token& token) {
  const int k = kRenderedOperators.find_padded(token.text, token.length);
  return k >= 0 ? &kRenderingText[static_cast<std::size_t>(k)] : nullptr;
}

void write_rendering(const Token& token, const ShortText* rendering) {
  if (rendering != nullptr) {
    put(*rendering);
  } else {
    put_padded(token.text, token.length);
  }
  advance_columns(token.length);
}

}  // namespace

void write_operator(const Token& token) { write_rendering(token, rendering_of(token)); }

void handle_keyword(const Token& token) {
  align_output();
  if (layout_state().in_comment != 0) {
    write_escaped(token);  // unchanged: keywords are letters only
    return;
  }
  put_bold_keyword(token.text, token.length);
  advance_columns(token.length);
}

void handle_operator(const Token& token) {
  const ShortText* rendering = rendering_of(token);
  start_text(rendering != nullptr ? rendering->bytes[0] : token.text[0]);
  write_rendering(token, rendering);
}

}  // namespace morvik
