// Expression printing in the guidance language's prefix form, the shift
// lines, and the two passes of an assigned expression: the first writes the
// assignments of the relational temporaries, the second the right-hand side
// with each relation replaced by its temporary.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Prints expression trees in prefix form on the main program stream. An assigned value is walked
// twice: first_pass_traversal and its helpers write the lines that define a temporary for each
// relation, then print_last_assignment_statement prints the value with second_pass set, so that a
// relation node comes out as its temporary's name. The passes are joined by the temporary recorded
// for each node, so both must see the same nodes and the first pass must run first. Shift and
// rotate calls write whole lines of their own while the value is being printed.
std::int32_t second_pass = 0;

namespace {

FILE* out() { return main_program_file; }

void hazard(int code, const char* where) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, code, where, current_line_number);
}

void nil_variable() {
  // The gate's slot (15) and the message code (5) are separate numberings: the slot counts the
  // error and silences repeats on a line, the code picks the text.
  if (display_error_message(15)) xpt_error(kyp_name, software_name, BIF_HAZARD, 5, current_line_number);
}

void not_implemented() {
  if (display_error_message(10)) xpt_error(kyp_name, software_name, BIF_ERROR, 9, current_line_number);
}

void set_expression() {
  if (display_error_message(9)) xpt_error(kyp_name, software_name, BIF_ERROR, 0, current_line_number);
}

// NULL means the operator has no plain two-operand form, and print_operator_expression then
// handles it case by case. A nand puts the negation before the operator: ! && a b.
const char* operator_text(std::int32_t code) {
  switch (code) {
    case XAND: return "&&";
    case XOR: return "||";
    case XNAND: return "! &&";
    case XNOR: return "! ||";
    case XXOR: return "^";
    case XPLUS: return "+";
    case XSTAR: return "*";
    case XDIV: return "/";
    case XMOD: return "%";
    case XEQ: return "==";
    case XNE: return "!=";
    case XGT: return ">";
    case XGE: return ">=";
    case XLT: return "<";
    case XLE: return "<=";
    default: return nullptr;
  }
}

bool relational_code(std::int32_t code) {
  return code == XEQ || code == XNE || code == XGT || code == XGE || code == XLT || code == XLE;
}

// The temporary of a relational or nested expression under the reuse rule
// of unrolled loops.
slisp_object* temp_under_reuse_rule(slisp_object* e) {
  // An entity that must be made anew gets a fresh temporary even when one is recorded. Recording
  // it replaces the old entry, so the second pass finds the newest one.
  slisp_object* t = check_new_entity(e) ? nullptr : get_temp(e);
  if (!t) {
    t = create_new_bif_temp_id(e);
    insert_global_temp_id_list(e, t);
  }
  return t;
}

bool function_head(slisp_object* e) {
  id_record* f = as_id(nth(0, e));
  return f && (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION ||
               f->id_class == IC_FUNCTION_PARAMETER);
}

void line_end(const char* end) {
  // The line marker has to fall between the terminator and the newline to stay on the line it
  // marks.
  std::fputs(end, out());
  if (show_line_number == 1) fprintf_line_number_in_main_program_section();
  std::fputs("\n", out());
}

// A temporary of v's width assigned the value of v.
id_record* temp_holding(slisp_object* v) {
  id_record* t = create_new_bif_temp_id(v);
  generate_variable(t);
  std::fputs(" = ", out());
  print_last_assignment_statement(v);
  line_end(" ;");
  return t;
}

// shift(v, n, d) and rotate(v, n, d): the result temporary is named, then
// given the value of v and shifted in place; a rotate reads its wrapped
// bits from a second temporary holding v.
void generate_shift(slisp_object* call) {
  const bool rotate =
      as_id(nth(0, call)) && as_id(nth(0, call))->name && std::strcmp(as_id(nth(0, call))->name, "rotate") == 0;
  slisp_object* v = nth(1, call);
  id_record* t = create_new_bif_temp_id(v);
  // Stands where the operand of the caller's line is expected and ends that line, so the lines
  // below start afresh.
  std::fprintf(out(), " %s;\n", t->name);
  generate_variable(t);
  std::fputs(" = ", out());
  print_last_assignment_statement(v);
  line_end(" ;");
  const_record* n = as_const(nth(2, call));
  const std::int32_t count = n ? n->value.i : 0;
  // Whatever is not the left identifier counts as right, so the statement writers get only 0 or 1
  // from here.
  const std::int32_t direction = nth(3, call) == stdvhdl_l_id ? 0 : 1;
  // temp_holding runs while the arguments are evaluated, so the line that fills the second
  // temporary is written before the rotate lines that read it.
  if (rotate)
    bg_generate_rotate_statement(t, temp_holding(v), direction, count, out());
  else
    bg_generate_shift_statement(t, direction, count, out());
}

}  // namespace

void generate_expression(slisp_object* e) {
  if (!e) {
    nil_variable();
    return;
  }
  // Tested before static evaluation, so constants and identifiers go to generate_variable even
  // when their value is known. What evaluate folds below is an operator form: 2 + 3 prints as 5.
  if (check_variable(e)) {
    generate_variable(e);
    return;
  }
  if (static_value* v = evaluate(e)) {
    if (v->tag == SV_WIDE)
      std::fputs(gvToString(displayBase, v->gv), out());
    else
      std::fprintf(out(), "%d", value_of(v));
    return;
  }
  if (as_const(e)) {
    std::fputs(constString(e, displayBase).c_str(), out());
    return;
  }
  if (as_id(e)) {
    generate_variable(e);
    return;
  }
  cons_cell* c = as_cons(e);
  if (c && as_id(c->car)) {
    id_record* f = as_id(c->car);
    if (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION) {
      const char* name = f->name ? f->name : "";
      if (std::strcmp(name, "up_edge") == 0 || std::strcmp(name, "down_edge") == 0) {
        // The first letter is enough, since only up_edge and down_edge reach this line.
        std::fputs(name[0] == 'u' ? "RISING_EDGE " : "FALLING_EDGE ", out());
        generate_variable(nth(1, e));
        std::fputs(" ", out());
      } else if (std::strcmp(name, "shift") == 0 || std::strcmp(name, "rotate") == 0) {
        generate_shift(e);
      }
      return;
    }
    if (f->id_class == IC_FUNCTION_PARAMETER) return;
    hazard(1, "generate_expression");
    return;
  }
  if (c && as_token(c->car)) {
    print_operator_expression(e);
    return;
  }
  hazard(1, "generate_expression");
}

void print_operator_expression(slisp_object* e) {
  const std::int32_t code = op(e);
  slisp_object* left = nth(1, e);
  slisp_object* right = nth(2, e);
  // Must precede the operator table, which also knows the relations: outside the second pass the
  // relation is printed as an operator with its operands.
  if (relational_code(code) && second_pass) {
    id_record* t = as_id(get_temp(e));
    std::fprintf(out(), " %s ", t && t->name ? t->name : "");
    return;
  }
  if (code == XMINUS) {
    std::fputs(" - ", out());
    // The length counts the operator, so 2 means a unary minus, written as a subtraction from
    // zero: - 0 a.
    if (length(e) == 2) {
      std::fputs(" 0 ", out());
      generate_expression(left);
    } else {
      generate_expression(left);
      std::fputs(" ", out());
      generate_expression(right);
    }
    return;
  }
  if (const char* text = operator_text(code)) {
    std::fprintf(out(), " %s ", text);
    generate_expression(left);
    std::fputs(" ", out());
    generate_expression(right);
    return;
  }
  switch (code) {
    case XNOT:
      // The negation of these two states is folded: not A0 prints 1 and not A1 prints 0, without
      // an operator.
      if (check_bml_state(left)) {
        if (left == stdbml_A0_id) std::fputs("1 ", out());
        else if (left == stdbml_A1_id) std::fputs("0 ", out());
      } else {
        std::fputs(" ! ", out());
        generate_expression(left);
      }
      std::fputs(" ", out());
      return;
    // The prefix form needs no parentheses, so only the content is printed.
    case XLPAREN:
      generate_expression(left);
      return;
    case XC_or_BIF:
      // first_pass_operator_traversal picks the branch by the same test; if the two differed,
      // temporaries would be defined for one branch and looked up in the other.
      generate_expression(use_bif() ? get_exp_for_bif(e) : left);
      return;
    case XLBRACKET:
      set_expression();
      return;
    default:
      not_implemented();
  }
}

namespace {

// The bounds of a shifted or rotated temporary; false (the errors counted)
// when the count lies outside 0..width.
bool shift_bounds(id_record* temp, std::int32_t count, std::int32_t* lo, std::int32_t* hi) {
  std::int32_t l = 0, r = 0;
  // The bounds may come in either direction: 7 downto 0 and 0 to 7 both give lo 0, hi 7 and width
  // 8.
  get_vector_range(temp, &l, &r);
  *lo = std::min(l, r);
  *hi = std::max(l, r);
  const std::int32_t width = *hi - *lo + 1;
  if (*lo < 0 || *hi < 0) xpt_error(kyp_name, software_name, BIF_HAZARD, 7);
  // A count outside 0..width is an error counted through slot 11, so no
  // guidance file is written, and no line with a bound outside [lo, hi].
  if (count >= 0 && count <= width) return true;
  if (display_error_message(11)) {
    if (count < 0) xpt_error(kyp_name, software_name, BIF_ERROR, 18);
    if (count > width) xpt_error(kyp_name, software_name, BIF_ERROR, 17);
  }
  return false;
}

}  // namespace

void bg_generate_shift_statement(id_record* temp, std::int32_t direction, std::int32_t count, FILE* stream) {
  std::int32_t lo = 0, hi = 0;
  if (!shift_bounds(temp, count, &lo, &hi)) return;
  const char* name = temp->name;
  // Has to leave early: with lo 0 the zero line of a left shift would name the slice [-1:0].
  if (count == 0) {
    std::fputs(";#Shift of 0 bits not generated\n", stream);
    return;
  }
  // For bounds 7..0 and count 3, left writes t[7:3] = t[4:0] and then t[2:0] = 0. The move must
  // come first, because the zero line clears bits the move still reads.
  if (direction == 0) {
    // With count equal to the width no bit survives, so the move is left out and the zero line
    // covers lo to hi.
    if (count <= hi - lo)
      std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #LSHIFT\n", name, hi, lo + count, name, hi - count, lo);
    std::fprintf(stream, "%s[%d:%d] = 0; #LSHIFT\n", name, lo + count - 1, lo);
  } else if (direction == 1) {
    if (count <= hi - lo)
      std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #RSHIFT\n", name, hi - count, lo, name, hi, lo + count);
    std::fprintf(stream, "%s[%d:%d] = 0; #RSHIFT\n", name, hi, hi - count + 1);
  } else {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 6);
  }
}

void bg_generate_rotate_statement(id_record* temp, id_record* source, std::int32_t direction, std::int32_t count,
                                  FILE* stream) {
  std::int32_t lo = 0, hi = 0;
  if (!shift_bounds(temp, count, &lo, &hi)) return;
  const std::int32_t width = hi - lo + 1;
  const char* name = temp->name;
  const char* from = source->name;
  // Rotating by 0 or by the width leaves every bit in place.
  if (count == 0 || count == width) {
    std::fputs(";#Rotate of 0 bits not generated\n", stream);
    return;
  }
  // The count is now between 1 and width - 1, so neither slice is empty. For 7..0 and count 3,
  // left writes t[7:3] = s[4:0] and t[2:0] = s[7:5]. Reading from a separate source matters, as
  // the first line overwrites bits of t that the second would need.
  if (direction == 0) {
    std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #LROTATE\n", name, hi, lo + count, from, hi - count, lo);
    std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #LROTATE\n", name, lo + count - 1, lo, from, hi, hi - count + 1);
  } else if (direction == 1) {
    std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #RROTATE\n", name, hi - count, lo, from, hi, lo + count);
    std::fprintf(stream, "%s[%d:%d] = %s[%d:%d]; #RROTATE\n", name, hi, hi - count + 1, from, lo + count - 1, lo);
  } else {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 6);
  }
}

slisp_object* generate_expression_in_assignment_statement(slisp_object* e) {
  // A relation at the root needs its temporary before the walk, because
  // print_relational_expression writes the lines that assign to it.
  if (check_relational(e)) {
    slisp_object* t = temp_under_reuse_rule(e);
    first_pass_traversal(e, t);
    return t;
  }
  first_pass_traversal(e, nullptr);
  return e;
}

void first_pass_traversal(slisp_object* e, slisp_object* temp) {
  if (!e) {
    nil_variable();
    return;
  }
  // These forms print without reaching an operator, so nothing below them needs a temporary.
  if (check_variable(e) || evaluate(e) || as_const(e) || as_id(e)) return;
  cons_cell* c = as_cons(e);
  // A call is a leaf here; its arguments are not walked.
  if (c && as_id(c->car) && function_head(e)) return;
  if (c && as_token(c->car)) {
    first_pass_operator_traversal(e, temp);
    return;
  }
  hazard(1, "first_pass_traversal");
}

namespace {

void visit_operand(slisp_object* x) {
  // Parentheses go first so that the temporary is recorded for the relation itself, the node the
  // printer arrives at after stepping through them.
  x = remove_paren(x);
  if (check_relational(x))
    first_pass_traversal(x, temp_under_reuse_rule(x));
  else
    first_pass_traversal(x, nullptr);
}

// The temporary of a relational operand that is not a leaf, with its
// assignment line when the operand is not itself relational.
slisp_object* operand_temp(slisp_object* x) {
  // NULL tells print_relational_expression to compare the operand as it stands.
  if (check_leaf_of_pasing_tree(x)) return nullptr;
  slisp_object* t = temp_under_reuse_rule(x);
  first_pass_traversal(x, t);
  // Set only after the walk, since an operand_temp call nested in it leaves the flag at 0, and
  // relations inside x would then print as operators.
  second_pass = 1;
  // For a relational operand the walk above has already written the two lines that set t.
  if (!check_relational(x)) {
    generate_variable(t);
    std::fputs(" = ? ", out());
    generate_expression(x);
    line_end("  ;");
  }
  second_pass = 0;
  return t;
}

}  // namespace

void first_pass_operator_traversal(slisp_object* e, slisp_object* temp) {
  const std::int32_t code = op(e);
  switch (code) {
    case XC_or_BIF:
      first_pass_traversal(use_bif() ? get_exp_for_bif(e) : nth(1, e), temp);
      return;
    case XLPAREN:
      first_pass_traversal(nth(1, e), temp);
      return;
    case XAND: case XMOD: case XNAND: case XOR: case XNOR: case XXOR: case XDIV: case XPLUS: case XSTAR:
      visit_operand(nth(1, e));
      visit_operand(nth(2, e));
      return;
    case XMINUS:
      visit_operand(nth(1, e));
      if (length(e) != 2) visit_operand(nth(2, e));
      return;
    case XNOT:
      // A state constant under not is printed directly, so there is nothing to define.
      if (!check_bml_state(nth(1, e))) visit_operand(nth(1, e));
      return;
    case XLBRACKET:
      set_expression();
      return;
    default:
      break;
  }
  if (relational_code(code)) {
    // Operand lines must be written before the relation reads them. For (a + b) = c the left call
    // writes T1 = ? + a b, the leaf c gives NULL, and the relation then compares T1 with c.
    slisp_object* tl = operand_temp(remove_paren(nth(1, e)));
    slisp_object* tr = operand_temp(remove_paren(nth(2, e)));
    print_relational_expression(temp, e, tl, tr);
    return;
  }
  not_implemented();
}

void print_relational_expression(slisp_object* temp, slisp_object* e, slisp_object* tl, slisp_object* tr) {
  // A relation walked without a temporary ends here with a hazard, as there is no target to
  // assign.
  if (!check_z_temp(temp) || !e || !check_relational(e)) {
    hazard(1, "print_relational_expression");
    return;
  }
  // A new node is built so that the temporaries stand in a copy and the source tree keeps its own
  // operands.
  slisp_object* node = new_cons(nth(0, e), new_cons(tl ? tl : remove_paren(nth(1, e)),
                                                    new_cons(tr ? tr : remove_paren(nth(2, e)), nullptr)));
  // generate_condition reads its negation flag through this global, so the enclosing statement's
  // condition is put back at the end.
  slisp_object* saved = condition;
  generate_variable(temp);
  std::fputs(" = ", out());
  generate_vector_value(temp, 1);
  condition_colon_flag = 0;
  as_cons(node)->reserved = 0;
  condition = node;
  generate_condition(node);
  line_end("  ;");
  generate_variable(temp);
  std::fputs(" = 0", out());
  condition_colon_flag = 0;
  // The same node is printed again with the negation flag set: the first line gives the temporary
  // all ones when the relation holds, the second gives it 0 when it does not.
  as_cons(node)->reserved = 1;
  condition = node;
  generate_condition(node);
  line_end("  ;");
  condition = saved;
}

void print_last_assignment_statement(slisp_object* e) {
  second_pass = 1;
  if (!check_leaf_of_pasing_tree(e)) std::fputs("? ", out());
  generate_expression(e);
  // Cleared so that an expression printed outside an assignment shows its relations as operators
  // again.
  second_pass = 0;
}

}  // namespace vh
