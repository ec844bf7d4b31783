// Operand, port and label checks (see vh_opcheck.h).
#include "vhcc/vh_opcheck.h"

#include <algorithm>
#include <cctype>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"

namespace vh {

namespace {

// NULL comes back for an atom, and also for a list whose car is an identifier rather than a token.
// Calls such as (z_extract V left right) therefore never satisfy headed_by, and check_extract
// compares the car itself.
token_record* head_token(slisp_object* e) {
  cons_cell* c = as_cons(e);
  return c ? as_token(c->car) : nullptr;
}

bool headed_by(slisp_object* e, int code) {
  token_record* t = head_token(e);
  return t && t->code == code;
}

// The n-th element (0 = car) of a list, or NULL.
slisp_object* element(slisp_object* e, int n) {
  // A list that runs out before n steps leaves c NULL, so callers may ask for an operand without
  // checking the length first.
  cons_cell* c = as_cons(e);
  for (; c && n > 0; --n) c = as_cons(c->cdr);
  return c ? c->car : nullptr;
}

// Steps through parenthesis nodes and into the chosen form of C-or-BIF nodes.
slisp_object* unwrap(slisp_object* e) {
  // Wrappers can nest in any order, so the loop goes on until neither kind heads the node. An
  // empty or malformed wrapper yields NULL, which headed_by rejects, and the loop ends there.
  for (;;) {
    if (headed_by(e, XLPAREN)) e = element(e, 1);
    else if (headed_by(e, XC_or_BIF)) e = element(e, use_bif() ? 2 : 1);
    else return e;
  }
}

// Steps into the first form of each C-or-BIF node.
slisp_object* first_form(slisp_object* e) {
  while (headed_by(e, XC_or_BIF)) e = element(e, 1);
  return e;
}

bool head_in(slisp_object* e, std::initializer_list<int> codes) {
  token_record* t = head_token(unwrap(e));
  return t && std::find(codes.begin(), codes.end(), t->code) != codes.end();
}

bool is_signal_class(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

bool array_typed(const id_record* id) { return id->type && id->type->type_class == TC_ARRAY; }

bool range_node(slisp_object* e) {
  cons_cell* c = as_cons(e);
  return c && (c->car == to_tok || c->car == downto_tok);
}

// The port or signal an operand names for the port-mode checks.
id_record* port_object(slisp_object* e) {
  if (id_record* id = as_id(e)) {
    // An identifier at pof_level 1 answers for itself. One at another level is replaced by the
    // object of the same name and class found from the scope outside its declaring scope, so that
    // the mode tested is that of the outer object.
    if (!is_signal_class(id)) return nullptr;
    if (id->pof_level == 1) return id;
    scope_record* outer = id->decl_scope ? id->decl_scope->outer : nullptr;
    return outer ? search_an_IDtree(outer, id->name, id->id_class) : nullptr;
  }
  if (check_signal_slice(e)) return as_id(element(e, 1));
  return nullptr;
}

// The name is copied with save_string first, so the identifier's own text is not what
// underscore_to_index receives.
char* display(const id_record* id) { return underscore_to_index(save_string(id->name)); }

bool same_text(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the end of the shorter text, so equality here means both ended together:
  // "add" against "adder" compares the terminator with 'e' and fails.
  return *a == *b;
}

}  // namespace

int is_predefined_constid(const id_record* id) {
  // The comparison is by handle, not by name. Testing id first keeps a NULL identifier from
  // matching a handle that is itself NULL.
  return id && (id == stdvhdl_l_id || id == stdvhdl_r_id || id == stdvhdl_s_id ||
                id == stdbml_U_id || id == stdbml_C_id);
}

int check_arithmetic(slisp_object* e) {
  return head_in(e, {XMOD, XDIV, XMINUS, XPLUS, XSTAR, XCAT, XASHIFTL, XASHIFTR, XROTL, XROTR,
                     XLSHIFTL, XLSHIFTR, XSLASH});
}

int check_logical(slisp_object* e) { return head_in(e, {XAND, XNAND, XNOT, XOR, XNOR, XXOR}); }

int check_relational(slisp_object* e) { return head_in(e, {XEQ, XGE, XGT, XLE, XLT, XNE}); }

int check_extract(slisp_object* e) {
  cons_cell* c = as_cons(e);
  return c && c->car == z_extract_id;
}

int is_aggregate(slisp_object* e) {
  // The length counts the XLPAREN token: (XLPAREN a) has length 2 and is plain grouping, while
  // (XLPAREN a b) has length 3 and can be an aggregate.
  if (!headed_by(e, XLPAREN) || length(e) <= 2) return 0;
  slisp_object* first = element(e, 1);
  return as_const(first) || as_id(first) || check_extract(first);
}

int check_signal_slice(slisp_object* e) {
  cons_cell* c = as_cons(e);
  // An element with a non-constant index is built as (to e e), so it passes this test just as a
  // real slice does.
  return c && c->car == slisp_ArrayRef_id && is_signal_class(as_id(element(e, 1))) &&
         range_node(element(e, 2));
}

int check_vector_variable(slisp_object* e) {
  // first_form returns a bare identifier unchanged, so a plain array variable passes here, whereas
  // check_vector_signal accepts a variable only inside a C-or-BIF node.
  id_record* id = as_id(first_form(e));
  return id && id->id_class == IC_VARIABLE && array_typed(id);
}

int check_vector_signal(slisp_object* e) {
  if (id_record* id = as_id(e)) return is_signal_class(id) && array_typed(id);
  if (!headed_by(e, XC_or_BIF)) return 0;
  id_record* id = as_id(first_form(e));
  return id && id->id_class == IC_VARIABLE && array_typed(id);
}

int is_scalar_port(const yystype_record* value) {
  type_record* t = value ? as_type(value->vtype) : nullptr;
  // A port type alone is not enough: an indexed or sliced port has a list as its head and answers
  // 0.
  return t && t->type_class == TC_PORT && as_id(value->head);
}

int check_logic_or_bit_vector(slisp_object* x) {
  id_record* id = as_id(x);
  type_record* t = id ? id->type : nullptr;
  return t && t->type_class == TC_ARRAY && (t->base == ptr2logic_vector || t->base == ptr2bit_vector);
}

int check_logic_state_or_bit(slisp_object* x) {
  id_record* id = as_id(x);
  type_record* t = id ? id->type : nullptr;
  if (!t) return 0;
  // The name must be known to be non-NULL before the string_view is built from it. Types with
  // other names, or none, are left to is_MVL_type.
  if (t->name_id && t->name_id->name) {
    const std::string_view n = t->name_id->name;
    if (n == "logic_state" || n == "bit") return 1;
  }
  return is_MVL_type(t);
}

int check_overlap(int l1, int r1, int l2, int r2) {
  if (l1 == l2 && r1 == r2) return 0;
  const int lo1 = std::min(l1, r1), hi1 = std::max(l1, r1);
  const int lo2 = std::min(l2, r2), hi2 = std::max(l2, r2);
  // The arguments are not interchangeable. 5..4 against 7..0 gives 0, because 0 < 4 and 5 < 7, but
  // 7..0 against 5..4 gives 1. Sharing one end is not strictly inside: 7..4 against 7..0 goes on
  // to the next test and gives 1.
  if (lo2 < lo1 && hi1 < hi2) return 0;
  return lo1 <= hi2 && lo2 <= hi1;
}

void check_input_port(slisp_object* target) {
  id_record* id = port_object(target);
  if (id && id->port_mode == 0) xptMsgManager(package_name, module_name, SEV_WARNING, 16, display(id));
}

void check_output_port(slisp_object* expression) {
  id_record* id = port_object(expression);
  if (id && id->port_mode == 1) xptMsgManager(package_name, module_name, SEV_WARNING, 17, display(id));
}

void check_inout_port(slisp_object* argument) {
  id_record* id = port_object(argument);
  // port_object also returns plain signals, so the class is tested before the mode; a signal
  // passed to inc or dec is not reported here.
  if (id && id->id_class == IC_PORT && id->port_mode != 2)
    xptMsgManager(package_name, module_name, SEV_ERROR, 112, display(id));
}

void check_labels(id_record* begin, yystype_record* end_label, const char* what, int line) {
  const char* end = nullptr;
  // An empty end label's value carries the token before it (END), not a name.
  if (end_label && end_label->token && end_label->token->code == XIDENT) end = end_label->token->text;
  const char* name = begin ? begin->name : nullptr;
  // A construct without an end label falls through both branches and reports nothing. An end label
  // is compared only when the construct has a name of its own.
  if (end && name) {
    if (!same_text(end, name))
      xptMsgManager(package_name, module_name, SEV_WARNING, 19, end, what, name, line);
  } else if (end) {
    xptMsgManager(package_name, module_name, SEV_WARNING, 20, end, what, line);
  }
}

}  // namespace vh
