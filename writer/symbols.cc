#include "writer/symbols.h"

#include "scanner/spellings.h"
#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {
namespace {

constexpr SpellingTable kRenderedOperators = [] {
  std::array<std::string_view, kOperatorRenderings.size()> texts{};
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = kOperatorRenderings[k].text;
  return SpellingTable(texts);
}();

}  // namespace

std::string_view operator_latex(std::string_view text) {
  const int k = kRenderedOperators.find(text);
  return k >= 0 ? kOperatorRenderings[static_cast<std::size_t>(k)].latex : text;
}

void write_operator(const Token& token) {
  put(operator_latex(token.view()));
  advance_columns(token.length);
}

void handle_keyword(const Token& token) {
  align_output();
  const bool bold = layout_state().in_comment == 0;
  if (bold) put("{\\bf ");
  write_escaped(token);
  if (bold) put_char('}');
}

void handle_operator(const Token& token) {
  start_text(operator_latex(token.view())[0]);
  write_operator(token);
}

}  // namespace morvik
