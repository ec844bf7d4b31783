// Shape tests of the generator over the compiler's trees: temporaries,
// variables, bit operands, memory references, edge conditions, static truth
// of condition lists and unreachable temporary conditions, and small name
// helpers.
#include <cctype>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// Answers questions about the shape, type and static value of expression and statement trees, so
// that the printing code can choose a form. The larger tests strip parentheses, look at the head
// of the list and then ask the small tests about the operands, often recursively. Results are 1 or
// 0, except where a static truth may be undecided (-1) or where a level or a kind is returned.
// Some tests also depend on global state, such as the condition stack, the options and the
// bindings behind evaluate, and the tests for ignored values write comment lines and warnings as
// they answer.
bool head_named(slisp_object* x, const char* a, const char* b) {
  id_record* f = as_id(nth(0, x));
  return as_cons(x) && f && f->name && (std::strcmp(f->name, a) == 0 || std::strcmp(f->name, b) == 0);
}

bool is_edge_call(slisp_object* x) { return head_named(x, "up_edge", "down_edge"); }

// The base of an extraction looked through up to `depth` nested extractions.
slisp_object* extraction_base(slisp_object* x, int depth) {
  // The depth counts extractions below x itself: with depth 1, an extraction of an extraction of m
  // gives m.
  slisp_object* b = nth(1, x);
  for (int i = 0; i < depth && check_extract(b); ++i) b = nth(1, b);
  return b;
}

// Goes down through parentheses, extractions, array references and the first argument of calls
// until none is left. The base passes as a state or bit literal, or as a typed identifier of bit
// or vector kind.
bool bit_base(slisp_object* b) {
  for (;;) {
    b = remove_paren(b);
    if (check_extract(b) || check_array(b) || check_function_call(b)) {
      b = nth(1, b);
      continue;
    }
    break;
  }
  if (check_logic_state_or_bit(b)) return true;
  id_record* id = as_id(b);
  return id && id->type && (check_bit_or_boolean_type(id) || check_logic_or_bit_vector(id));
}

}  // namespace

int check_vhdl_temp(slisp_object* x) {
  id_record* id = as_id(x);
  // 11 is the length of the prefix, so anything may follow it. An undeclared identifier is refused
  // even when its name fits.
  return id && !id->undeclared && id->name && std::strncmp(id->name, "VHDL_TEMP__", 11) == 0;
}

int check_c_bif_branch(slisp_object* x) { return op(x) == XC_or_BIF; }

int check_z_temp(slisp_object* x) {
  id_record* id = as_id(x);
  // Goes by the identifier's class, whereas check_vhdl_temp goes by its name.
  return id && id->id_class == IC_TEMP;
}

int check_variable(slisp_object* x) {
  if (!x) return 0;
  // Constants count as variables here: the test is for operands that can be written without an
  // operator.
  if (as_id(x) || as_const(x)) return 1;
  if (check_extract(x)) return 1;
  if (check_array(x) || check_function_call(x)) return 1;
  if (op(x) == XLPAREN && length(x) == 2) return check_variable(nth(1, x));
  // The answer follows the branch selected by use_bif, so the same node can answer differently
  // under another option.
  if (check_c_bif_branch(x)) return check_variable(use_bif() ? get_exp_for_bif(x) : nth(1, x));
  return 0;
}

int check_bit_variable(slisp_object* p) {
  slisp_object* x = remove_paren(p);
  if (!x) return 0;
  if (check_logic_state_or_bit(x)) return 1;
  // An extraction is a single bit when both bounds are the same expression, as in bits 3 to 3, and
  // its base is made of bits.
  if (check_extract(x)) return check_equality(nth(2, x), nth(3, x)) && bit_base(nth(1, x));
  if (check_array(x)) {
    slisp_object* index = nth(2, x);
    if (!index) return 0;
    // An index headed by a token is read as a range: 3 downto 3 passes, 7 downto 0 does not.
    if (as_cons(index) && as_token(nth(0, index)) && !check_equality(nth(1, index), nth(2, index)))
      return 0;
    return bit_base(nth(1, x));
  }
  if (check_function_call(x)) return check_bit(x);
  id_record* id = as_id(x);
  return id && id->type && check_bit_or_boolean_type(id);
}

int check_memory_ref(slisp_object* x) {
  if (!check_extract(x)) return 0;
  // Looks through two further extractions, so a bit slice of a memory word still leads to the
  // memory. A bare memory identifier has already been refused.
  id_record* b = as_id(extraction_base(x, 2));
  return b && check_memory_type(b);
}

int check_edge(slisp_object* x) {
  x = remove_paren(x);
  if (!as_cons(x)) return 0;
  id_record* f = as_id(nth(0, x));
  // A call answers for itself; its arguments are not searched for an edge.
  if (f) return f->id_class == IC_STANDARD_FUNCTION && is_edge_call(x);
  switch (op(x)) {
    case XNOT: case XMINUS: return check_edge(nth(1, x)) || (op(x) == XMINUS && check_edge(nth(2, x)));
    case XAND: case XMOD: case XNAND: case XOR: case XNOR: case XXOR: case XDIV: case XEQ: case XNE:
    case XGE: case XGT: case XLE: case XLT: case XSTAR:
      return check_edge(nth(1, x)) || check_edge(nth(2, x));
    default: return 0;
  }
}

int check_wield_edge_condition(slisp_object* x) {
  if (!as_cons(x) || length(x) != 3 || (op(x) != XEQ && op(x) != XNE)) return 0;
  slisp_object* a = nth(1, x);
  slisp_object* b = nth(2, x);
  auto truth = [](slisp_object* t) {
    const_record* c = as_const(t);
    return t == stdpas_true_id || t == stdpas_false_id || (c && !c->wide && (c->const_kind == CK_INTEGER || c->const_kind == CK_BOOLEAN) && c->value.i < 2);
  };
  // The edge call may stand on either side, but directly: parentheses are not removed here.
  return (is_edge_call(a) && truth(b)) || (is_edge_call(b) && truth(a));
}

int check_temp(slisp_object* c, std::int32_t v) {
  if (!as_cons(c) || length(c) != 3 || nth(0, c) != eq_tok) return 0;
  id_record* t = as_id(nth(1, c));
  const_record* k = as_const(nth(2, c));
  if (!t || t->id_class != IC_TEMP || !k) return 0;
  // The constant is compared with a value of the temporary's own width: for a temporary of four
  // bits and v = 1 it must be 1111, not 0001.
  return equal_constants(k, create_vector_value(t, v));
}

int check_true_or_false(slisp_object* e) {
  static_value* v = evaluate(e);
  if (!v) return -1;
  if (v->tag == SV_WIDE) return gvEQZero(v->gv) ? 0 : 1;
  return v->i != 0 ? 1 : 0;
}

int check_cond_list_true_or_false(slisp_object* list) {
  cons_cell* cell = as_cons(list);
  // An empty list holds, which gives the recursion its neutral end.
  if (!cell) return 1;
  static_value* v = evaluate(cell->car);
  // 10 stands for undecided; it only has to differ from 0 and 1.
  std::int32_t c = 10;
  if (v) c = v->tag == SV_WIDE ? (gvEQZero(v->gv) ? 0 : 1) : v->i;
  // A negated entry fails when its condition is 1 and holds when it is 0; an undecided one stays
  // undecided.
  if (cell->reserved == 1) {
    if (c == 1) return 0;
    if (c == 0) c = 1;
  } else if (c == 0) {
    return 0;
  }
  // The rest is examined even after an undecided entry, because one later entry that fails decides
  // the whole list. An undecided entry followed by a false one gives 0; followed by a true one it
  // gives -1.
  const int r = check_cond_list_true_or_false(cell->cdr);
  if (r == 0) return 0;
  return c == 1 && r == 1 ? 1 : -1;
}

std::int32_t check_unreachable_in_list() {
  std::int32_t low = 0;
  low_index_in_condition_list(&low);
  if (level < low) return 0;
  // Must come before counter is indexed, since the per-level arrays grow on demand.
  grow_condition_levels(level);
  std::int32_t i = level;
  // The stack top belongs to the current level, so list and index step down together. If they got
  // out of step, the wrong counter would be read and the wrong level returned.
  for (cons_cell* e = as_cons(cond_stack_top); e && i >= low; e = as_cons(e->cdr), --i) {
    slisp_object* c = e->car;
    if (counter[i] != 1 || !as_cons(c) || length(c) != 3 || nth(0, c) != eq_tok) continue;
    id_record* t = as_id(nth(1, c));
    const_record* k = as_const(nth(2, c));
    if (!t || t->id_class != IC_TEMP || !k) continue;
    // The condition can never hold if it wants all ones from a temporary without a one-mark, or
    // zero from one without a zero-mark.
    const bool never = (equal_constants(k, create_vector_value(t, 1)) && !t->pof_level) ||
                       (equal_constants(k, create_vector_value(t, 0)) && !t->sub_level);
    // A temporary whose first plist entry contains an edge is exempt. The level returned is never
    // 0 here, as index 0 is unused, so 0 is free to mean none found.
    if (never && (!t->plist || !check_edge(nth(0, t->plist)))) return i;
  }
  return 0;
}

// The result points into the given text and nothing is copied, so it lives only as long as name.
// VERI_PORT12_clk gives clk.
char* strip_veri_port_name(char* name) {
  if (!name || !std::strstr(name, "VERI_")) return name;
  char* p = std::strstr(name, "VERI_PORT");
  if (p) {
    p += 9;
  } else if ((p = std::strstr(name, "VERI_BUS")) || (p = std::strstr(name, "VERI_MEM"))) {
    p += 8;
  } else {
    return name;
  }
  // The test of *p keeps the search from starting beyond the terminator when the name ends right
  // after the prefix.
  char* u = *p ? std::strchr(p + 1, '_') : nullptr;
  return u ? u + 1 : p;
}

int check_inc_or_dec(slisp_object* s) {
  // A non-zero entry turns the recognition off, and each assignment is then written in full.
  if (option_table[3] != 0) return 0;
  slisp_object* target = nth(1, s);
  slisp_object* value = remove_paren(nth(2, s));
  if (!as_cons(value) || length(value) != 3) return 0;
  bool shape = as_id(target) != nullptr;
  if (!shape && check_extract(target)) {
    id_record* b = as_id(extraction_base(target, 1));
    shape = (b && check_memory_type(b)) || check_memory_ref(target);
  }
  if (!shape) return 0;
  auto is_one = [](slisp_object* o) {
    const_record* c = as_const(o);
    return c && !c->wide && (c->const_kind == CK_INTEGER || c->const_kind == CK_BOOLEAN) && c->value.i == 1;
  };
  slisp_object* a = nth(1, value);
  slisp_object* b = nth(2, value);
  // Addition commutes, so both x + 1 and 1 + x are increments.
  if (op(value) == XPLUS &&
      ((check_equality(a, target) && is_one(b)) || (is_one(a) && check_equality(b, target))))
    return 1;
  // Only x - 1 qualifies, because 1 - x is no decrement.
  if (op(value) == XMINUS && check_equality(a, target) && is_one(b)) return 2;
  return 0;
}

std::string convert_id_to_lower_case(const char* name) {
  std::string s = name ? name : "";
  // The cast is needed because tolower is undefined for negative char values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int check_signal_bit_and_set_independent(id_record* x, std::int32_t* indep) {
  *indep = 0;
  if (!x || !x->name) return 0;
  std::string name = x->name;
  std::string base;
  const std::size_t open = name.find('(');
  // The form v(3): the text before the parenthesis is the base, here v.
  if (!name.empty() && name.back() == ')' && open != std::string::npos && open + 1 < name.size() &&
      std::isdigit(static_cast<unsigned char>(name[open + 1]))) {
    base = name.substr(0, open);
  } else {
    // The form v__3: d stops after the underscores, at 3, and the base is the text before them. d
    // must be at least 3 so that one character of the base is left.
    std::size_t d = name.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(name[d - 1]))) --d;
    if (d == name.size() || d < 3 || name.compare(d - 2, 2, "__") != 0) return 0;
    base = name.substr(0, d - 2);
  }
  // The base is looked up from the outer scope at level 1 or below, not from the scope that
  // declares the element.
  scope_record* s = x->decl_scope;
  while (s && s->level > 1) s = s->outer;
  id_record* b = search_all_IDtrees(s, base.c_str(), x->id_class);
  if (!b) return 0;
  std::int32_t l = 0, r = 0;
  get_vector_range(b, &l, &r);
  // Set whatever the class of the base is, while the return value tells whether the base is a
  // signal. A vector of one element is never independent.
  if (b->mark == 0 && independent && l != r) *indep = 1;
  return b->id_class == IC_SIGNAL;
}

}  // namespace vh

namespace vh {

namespace {

// On failure *v keeps its old value. Wide constants are refused, as they do not fit the integer.
bool const_int(slisp_object* o, std::int32_t* v) {
  const_record* c = as_const(o);
  if (!c || c->wide || (c->const_kind != CK_INTEGER && c->const_kind != CK_BOOLEAN)) return false;
  *v = c->value.i;
  return true;
}

bool constant_bit_value(slisp_object* v) {
  std::int32_t n = 0;
  return v == stdbml_A0_id || v == stdbml_A1_id || (const_int(v, &n) && (n == 0 || n == 1));
}

// The bit number of a constant single-bit assignment, or false.
bool constant_bit_assignment_index(slisp_object* s, std::int32_t* bit) {
  // Two forms are accepted: an insertion with equal bounds, where (z_insert v 3 3 1) gives bit 3,
  // and an assignment to an element identifier, whose bit number is read from its name.
  if (length(s) <= 2) return false;
  id_record* head = as_id(nth(0, s));
  if (head && head->name && std::strcmp(head->name, "z_insert") == 0) {
    std::int32_t i = 0, j = 0;
    if (!const_int(nth(2, s), &i) || !const_int(nth(3, s), &j) || i != j) return false;
    if (!constant_bit_value(nth(4, s))) return false;
    *bit = i;
    return true;
  }
  if (op(s) != XASSIGN || !constant_bit_value(nth(2, s))) return false;
  id_record* target = as_id(nth(1, s));
  return target && check_signal_bit_and_get_index(target, bit);
}

}  // namespace

int check_constant_association_assignment(slisp_object* x) {
  if (!as_cons(x)) return 0;
  slisp_object* block = nth(0, x);
  // The list may begin with a line marker, which is a constant; the block then comes second.
  if (as_const(block)) block = nth(1, x);
  if (op(block) != XBEGIN) return 0;
  int count = 0;
  std::int32_t previous = 0;
  for (cons_cell* c = as_cons(as_cons(block)->cdr); c; c = as_cons(c->cdr)) {
    if (as_const(c->car)) continue;  // line marker
    std::int32_t bit = 0;
    if (!constant_bit_assignment_index(c->car, &bit)) return 0;
    // Each bit must be next to the one before it: 3, 2, 1 passes, while 3, 1 fails. The first
    // assignment has nothing to be compared with.
    if (count > 0 && bit - previous != 1 && previous - bit != 1) return 0;
    previous = bit;
    ++count;
  }
  // A block without assignments gives 0, so the caller never has to build an empty slice.
  return count > 0;
}

int report_ignored_logic_state(slisp_object* x, FILE* stream) {
  const id_record* ignored[] = {stdbml_AX_id,  stdbml_P0_id,  stdbml_P1_id,  stdbml_PX_id,  stdbml_F0_id,
                                stdbml_F1_id,  stdbml_AP0_id, stdbml_AP1_id, stdbml_PF0_id, stdbml_PF1_id,
                                stdbml_AF0_id, stdbml_AF1_id, stdbml_PFX_id, stdbml_FPX_id, stdbml_AFX_id,
                                stdbml_FAX_id, stdbml_APX_id, stdbml_PAX_id, stdbml_U_id,   stdbml_C_id};
  id_record* id = as_id(x);
  // Checked before the identity comparisons below, so that a null id cannot match a null table
  // entry.
  if (!id) return 0;
  for (const id_record* s : ignored) {
    if (s != id) continue;
    // The comment line is written on every call; only the warning passes the gate and can be
    // silenced.
    std::fprintf(stream, "\n; # >>>>> logic state \"%s\" at line %d is ignored.\n", id->name, current_line_number);
    if (display_warning_message(15))
      xpt_error(kyp_name, software_name, BIF_WARNING, 0, id->name, current_line_number);
    return 1;
  }
  return 0;
}

int check_ignored_enumval(slisp_object* x, FILE* stream) {
  const_record* c = as_const(x);
  if (!c) return 0;
  char shown = 0;
  // The three values are recognised by identity or by the positions -1, -2 and -3, which stand for
  // D, U and Z.
  if (c == stdvhcc_D_enumval || c == stdvhcc_U_enumval || c == stdvhcc_Z_enumval)
    shown = c->value.c;
  else if (c->position == -1)
    shown = 'D';
  else if (c->position == -2)
    shown = 'U';
  else if (c->position == -3)
    shown = 'Z';
  else
    return 0;
  std::fprintf(stream, "\n; # >>>>> enumeration value \"%c\" at line %d is ignored.\n", shown, current_line_number);
  if (display_warning_message(15)) xpt_error(kyp_name, software_name, BIF_WARNING, 1, current_line_number);
  return 1;
}

namespace {

int invalid_element(slisp_object* x, FILE* stream) {
  // The tests stop at the first match, so one element never gets two comment lines.
  if (report_ignored_logic_state(x, stream)) return 1;
  if (x && x == stdbml_FX_id) {
    if (display_warning_message(15)) xpt_error(kyp_name, software_name, BIF_WARNING, 0, "FX", current_line_number);
    std::fprintf(stream, "\n; # >>>>> logic state \"FX\" at line %d is ignored.\n", current_line_number);
    return 1;
  }
  if (check_ignored_enumval(x, stream)) return 1;
  const_record* c = as_const(x);
  if (c && c->wide && checkXZInGV(c->wide)) {
    std::fprintf(stream, "\n; # >>>>> enumeration value or string literal at line %d is ignored.\n",
                 current_line_number);
    if (display_warning_message(13)) xpt_error(kyp_name, software_name, BIF_WARNING, 1, current_line_number);
    return 1;
  }
  return 0;
}

}  // namespace

int check_invalid_state(slisp_object* e, FILE* stream) {
  // Goes down into nested lists and stops at the first ignored value, so a call writes one comment
  // at most even if more values would match.
  for (cons_cell* c = as_cons(e); c; c = as_cons(c->cdr)) {
    if (as_cons(c->car)) {
      if (check_invalid_state(c->car, stream)) return 1;
    } else if (invalid_element(c->car, stream)) {
      return 1;
    }
  }
  // Reached with a single element, for which the loop above did not run.
  if (!as_cons(e)) return invalid_element(e, stream);
  return 0;
}

// Gives the distance between the bounds, one less than the width: 7 downto 0 gives 7. On a 0
// result *n is left as it was.
int expression_range_span(slisp_object* x, std::int32_t* n) {
  if (check_function_call(x)) x = nth(0, x);
  if (id_record* id = as_id(x)) {
    if (!check_vector_type(id)) return 0;
    std::int32_t l = 0, r = 0;
    get_vector_range(id, &l, &r);
    *n = l > r ? l - r : r - l;
    return 1;
  }
  std::int32_t l = 0, r = 0;
  if (check_extract(x) && const_int(nth(2, x), &l) && const_int(nth(3, x), &r)) {
    *n = l > r ? l - r : r - l;
    return 1;
  }
  if (check_array(x)) {
    slisp_object* range = nth(2, x);
    if ((op(range) == XTO || op(range) == XDOWNTO) && const_int(nth(1, range), &l) &&
        const_int(nth(2, range), &r)) {
      *n = l > r ? l - r : r - l;
      return 1;
    }
  }
  return 0;
}

int check_mod(slisp_object* e, slisp_object* target) {
  if (!as_cons(e) || length(e) < 3 || op(e) != XMOD) return 0;
  slisp_object* k = remove_paren(nth(2, e));
  if (!as_const(k)) return 0;
  std::int32_t span = 0;
  // The target's range is used only when the operand's own range is unknown.
  if (!expression_range_span(nth(1, e), &span) && !expression_range_span(target, &span)) return 0;
  // Builds the power of two as binary text: a span of 7 gives 1 and eight zeros, which is 256.
  // Comparing texts also works for widths that an integer could not hold.
  const std::string power = "1" + std::string(static_cast<std::size_t>(span) + 1, '0');
  return stringComparison(power.c_str(), constString(k, 0).c_str(), XEQ);
}

}  // namespace vh

namespace vh {

int check_vhdl_temp_in_lhs(slisp_object* x) { return check_vhdl_temp(x) || (as_cons(x) && check_vhdl_temp(nth(1, x))); }

int check_shift_rotate(slisp_object* x) { return as_cons(x) && head_named(x, "shift", "rotate"); }

int check_leaf_of_pasing_tree(slisp_object* x) {
  slisp_object* e = remove_paren(x);
  // An operator form with a static value is a leaf too, since it prints as a number. This has to
  // agree with the early return in first_pass_traversal.
  return check_variable(e) || evaluate(e) != nullptr;
}

int check_self_assignment(slisp_object* s) {
  // The kind of token is not tested, so the caller must pass an assignment; a relation with equal
  // sides would match as well.
  return as_cons(s) && as_token(nth(0, s)) && check_equality(nth(1, s), nth(2, s));
}

int check_opposite_bit_variable_assignment(slisp_object* a, slisp_object* b) {
  if (op(a) != XEQ && op(b) != XEQ) return 0;
  slisp_object* l = nth(1, a);
  // Restricted to a single bit, where 1 and 0 are the only two values and each is the negation of
  // the other.
  if (!check_equality(l, nth(1, b)) || !check_bit_variable(l)) return 0;
  slisp_object* ra = nth(2, a);
  slisp_object* rb = nth(2, b);
  if (!checkConst(ra) || !checkConst(rb)) return 0;
  const std::int32_t va = get_constant(ra), vb = get_constant(rb);
  return (va == 1 && vb == 0) || (va == 0 && vb == 1);
}

int check_toggle(slisp_object* x) {
  slisp_object* e = remove_paren(x);
  // Checks only that the value is the negation of a variable; whether that variable is also the
  // target is not looked at.
  return op(e) == XNOT && check_variable(nth(1, e));
}

}  // namespace vh
