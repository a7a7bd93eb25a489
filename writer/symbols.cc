#include "writer/symbols.h"

#include "writer/escape.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

std::string_view operator_latex(std::string_view text) {
  for (const OperatorRendering& r : kOperatorRenderings) {
    if (r.text == text) return r.latex;
  }
  return text;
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
