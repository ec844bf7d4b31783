// The walk that finds subprogram calls, extractions and array references
// inside an expression and hands each to its expander.
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

void walk(slisp_object* e, int depth) {
  // Deeper than any written expression: nothing more to find.
  for (; e && depth < 4000; ++depth) {
    // The indices are prepared whenever the statement is generated: a
    // statement written again in a later pass of an unrolled loop needs
    // its index loop again (its index temporaries are reused).
    if (check_extract(e)) {
      prepare_extraction_indices(e);
      return;
    }
    if (check_array(e)) {
      prepare_array_indices(e);
      return;
    }
    if (check_function_call(e)) {
      if (check_new_entity(e)) generate_subprogram_invocation(e);
      return;
    }
    cons_cell* c = as_cons(e);
    if (!c || !as_token(c->car)) return;
    switch (op(e)) {
      case XLPAREN:
      case XNOT:
        e = nth(1, e);
        continue;
      case XC_or_BIF:
        e = use_bif() ? nth(2, e) : nth(1, e);
        continue;
      case XMINUS:
        if (length(e) == 2) {
          e = nth(1, e);
          continue;
        }
        [[fallthrough]];
      case XAND: case XMOD: case XNAND: case XOR: case XNOR: case XXOR: case XDIV: case XEQ: case XGE:
      case XGT: case XLE: case XLT: case XNE: case XPLUS: case XSTAR:
        walk(nth(1, e), depth + 1);
        e = nth(2, e);
        continue;
      case XLBRACKET:
        if (display_error_message(9)) xpt_error(kyp_name, software_name, BIF_ERROR, 0, current_line_number);
        return;
      default:
        if (display_error_message(14)) xpt_error(kyp_name, software_name, BIF_ERROR, 4, current_line_number);
        return;
    }
  }
}

}  // namespace

std::int32_t find_out_subprogram_invocation_in_exp_and_expand(slisp_object* e) {
  const std::int32_t line = current_line_number;
  walk(e, 0);
  return line;
}

std::int32_t expand_without_index_variables(slisp_object* e) {
  const std::int32_t saved = generate_index_variable_on;
  generate_index_variable_on = 0;
  const std::int32_t line = find_out_subprogram_invocation_in_exp_and_expand(e);
  generate_index_variable_on = saved;
  return line;
}

}  // namespace vh
