// Name and expression actions (see vh_expr_actions.h).
#include "vhcc/vh_expr_actions.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_concurrent_actions.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_elementwise.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_interface_actions.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_ports.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"
#include "vhcc/vh_types.h"

namespace vh {

extern int in_use_clause;  // vh_gram_actions.cpp

namespace {

void msg(int severity, int code) { xptMsgManager(package_name, module_name, severity, code); }

// The last indexed or sliced name of a port map read as a formal would be:
// the prefix's token and the index list. Whether a name is a formal is known
// only at the "=>" after it, and a prefix that is also a signal of the
// architecture (`a(1) => a(0)` with a port `a` of its own) has by then been
// read as that signal. The formal is the component's port, so the "=>"
// takes this reading back.
struct indexed_formal_record {
  token_record* token = nullptr;
  slisp_object* head = nullptr;
  slisp_object* tail = nullptr;
  std::int32_t vleft = 0;
  std::int32_t vright = 0;
};
// One record serves the whole parse: an indexed name in a port map, actual or formal, overwrites
// it, and restore_indexed_formal or forget_indexed_formal empties it.
indexed_formal_record last_indexed_formal;

void note_indexed_formal(const yystype_record* prefix, const yystype_record* list) {
  last_indexed_formal = {prefix->token, list->head, list->tail, list->vleft, list->vright};
}

// Before "=>": a formal read as a local signal becomes the component's
// indexed port again.
void restore_indexed_formal(yystype_record* formal) {
  // A null token shows that the name was already resolved, a non-zero status that it was accepted.
  // For a(1) => a(0) the record gives back token a with bounds 1 and 1.
  if (!formal->token && formal->status && last_indexed_formal.token) {
    formal->token = last_indexed_formal.token;
    formal->head = last_indexed_formal.head;
    formal->tail = last_indexed_formal.tail;
    formal->vleft = last_indexed_formal.vleft;
    formal->vright = last_indexed_formal.vright;
    // The local signal is dropped and status 2 marks an indexed formal, which sends the later
    // binding through bind_port with these bounds.
    formal->id = nullptr;
    formal->status = 2;
  }
  // Emptied whether or not it was used, so the index of this name cannot turn up at a later "=>".
  last_indexed_formal = {};
}
void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

const char* text_of(const yystype_record* v) {
  return v->token && v->token->text ? v->token->text : "";
}

// Copies a value into the reduction's value, keeping the reduction's token.
void take(yystype_record* value, const yystype_record* from) {
  token_record* token = value->token;
  *value = *from;
  value->token = token;
}

// Status 0 marks a refused value, which the operator actions pass on without a second message.
// Identifier, type and bounds keep their old contents. Some actions call this just to empty the
// lists and then set a status of their own.
void fail(yystype_record* value) {
  value->head = value->tail = nullptr;
  value->list = nullptr;
  value->status = 0;
}

// The value's list becomes the node (op a [b]).
void set_operation(yystype_record* value, token_record* op, slisp_object* a, slisp_object* b,
                   bool binary = true) {
  // Gives (op a b) for two operands and (op a) for one, where b is ignored; tail is left on the
  // last cell in both cases.
  cons_cell* last = new_cons(binary ? b : a, nullptr);
  value->head = binary ? new_cons(op, new_cons(a, last)) : new_cons(op, last);
  value->tail = last;
}

// The value's list becomes the single object.
void set_object(yystype_record* value, slisp_object* object) {
  value->head = value->tail = new_cons(object, nullptr);
}

type_record* type_of(const yystype_record* v) { return as_type(v->vtype); }

// An operand type for the relational and adding rules: a scalar port's is
// its port type.
type_record* operand_type(const yystype_record* v) {
  if (is_scalar_port(v)) {
    if (id_record* id = as_id(v->head)) return as_type(get(id, pkey_porttype));
  }
  return type_of(v);
}

bool direction_or_fill(const yystype_record* v) {
  type_record* t = type_of(v);
  return t && (t == ptr2direction || t == ptr2fill);
}

// Error 117 for a direction or fill operand; true when reported.
bool refuse_enumeration(const yystype_record* v) {
  if (!direction_or_fill(v)) return false;
  slisp_object* e = expression_object(v);
  const char* name = "";
  if (id_record* id = as_id(e)) name = id->name;
  else if (const_record* c = as_const(e); c && c->const_kind == CK_ENUMLIT && c->value.id)
    name = c->value.id->name;
  else name = text_of(v);
  xptMsgManager(package_name, module_name, SEV_ERROR, 117, name);
  return true;
}

// The head token is not an element: (lparen a b c) has length 4 and count 3.
int aggregate_count(slisp_object* e) { return length(e) - 1; }

// Accepts bit_vector and types directly based on it; bases further up are not followed.
bool on_bit_vector(const type_record* t) { return t && (t == ptr2bit_vector || t->base == ptr2bit_vector); }
bool is_integer(const type_record* t) { return t && t->type_class == TC_INTEGER; }

// ---- Names -----------------------------------------------------------------

void name_primary(yystype_record* value) {
  cons_cell* h = as_cons(value->head);
  if (h && h->car == or_tok) return;  // the rewritten 'event attribute
  if (!value->status) {  // a refused name (reported already)
    fail(value);
    return;
  }
  // A token still in place means that the name is unresolved, since case 29 clears it for resolved
  // index and slice names. Functions are looked up first; a name that is none goes on to
  // var_reference.
  if (value->token) {
    id_record* f = search_all_IDtrees(currentscope, text_of(value), IC_FUNCTION);
    if (f && (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION)) {
      f->assigned = 1;
      value->head = value->tail = new_cons(f, nullptr);
      value->id = f;
      value->vtype = f->type;
      value->vleft = value->vright = 1;
      value->status = 1;
      return;
    }
    var_reference(value, IC_VARIABLE);
  } else {
    confirm_error_message();
  }
  // Taken before signal_reference, which changes the value in place, so that the overlap test
  // below compares the identifier found by the lookup.
  id_record* object = value->id;
  if (in_process) {
    slisp_object* e = expression_object(value);
    id_record* read = as_id(e);
    if (read && (read->id_class == IC_SIGNAL || read->id_class == IC_PORT)) {
      signal_reference(value);
      if (!in_decode) check_output_port(e);
    } else if (check_signal_slice(e)) {
      signal_reference(value);
      if (!in_decode) check_output_port(e);
    }
    // Notes that the expression reads bits of its own target. With target a(7 downto 4), a read of
    // a(5 downto 2) shares bits 5 and 4. One overlapping read is enough, so the test is skipped
    // once the flag is set; target_name clears it.
    if (!overlapped && object && object == target_id &&
        check_overlap(value->vleft, value->vright, current_left, current_right))
      overlapped = 1;
  }
  // The finer status values of names end here: an accepted name leaves with 1, and one with
  // neither list nor constant is refused.
  if (value->status) value->status = 1;
  if (!value->head && !value->constant) value->status = 0;
}

void target_name(yystype_record* value) {
  // var_reference has to come first, because it fills in the bounds, type and identifier copied
  // below. name_primary, the choice checks and the aggregates read these globals while the
  // right-hand side is parsed, so they must describe the target before that starts.
  if (value->token && value->status) var_reference(value, IC_VARIABLE);
  confirm_error_message();
  current_left = value->vleft;
  current_right = value->vright;
  current_type = type_of(value);
  target_id = value->id;
  overlapped = 0;
}

// ---- Operators ---------------------------------------------------------------

void logical(yystype_record* value, yystype_record* a, yystype_record* op, yystype_record* b) {
  value->vleft = a->vleft;
  value->vright = a->vright;
  if (!a->status || !b->status) {
    fail(value);
    return;
  }
  token_record* t = op->token;
  const char* word = t && t->text ? t->text : "";
  slisp_object* ea = expression_object(a);
  slisp_object* eb = expression_object(b);
  type_record* sa = valid_logical_operand_scalar_type(a);
  type_record* sb = valid_logical_operand_scalar_type(b);
  if (sa && sb) {
    set_operation(value, t, ea, eb);
    value->vtype = sa;
    value->status = b->status;
    return;
  }
  auto refuse81 = [&] {
    // Error 81 covers operands that are valid one by one but differ in width or mix a scalar with
    // a vector; error 86 covers an operand with no logical type.
    xptMsgManager(package_name, module_name, SEV_ERROR, 81, word);
    fail(value);
  };
  type_record* va = valid_logical_operand_vector_type(a);
  type_record* vb = valid_logical_operand_vector_type(b);
  const bool agg_a = is_aggregate(ea), agg_b = is_aggregate(eb);
  if (agg_a || agg_b) {
    if (agg_a && agg_b) {
      if (aggregate_count(ea) != aggregate_count(eb)) return refuse81();
      process_aggregate_operand(a);
      process_aggregate_operand(b);
    } else {
      yystype_record* agg = agg_a ? a : b;
      type_record* other = agg_a ? vb : va;
      if (!other) {
        xptMsgManager(package_name, module_name, SEV_ERROR, 86, word);
        fail(value);
        return;
      }
      const int width = vector_width(other);
      // An unknown width cannot be compared and is accepted; otherwise a four-element aggregate
      // beside an 8-bit vector is refused.
      if (width != INT_MAX && width != aggregate_count(agg_a ? ea : eb)) return refuse81();
      process_aggregate_operand(agg);
    }
    // The trees are fetched again because process_aggregate_operand may have changed the operands
    // since ea and eb were read.
    set_operation(value, t, expression_object(a), expression_object(b));
    // A lone aggregate on the left takes the vector's type. In the other cases the left operand's
    // type is used, with vb as the fallback when it has none.
    value->vtype = agg_a && !agg_b ? vb ? vb : type_of(a) : type_of(a) ? type_of(a) : vb;
    value->status = b->status;
    return;
  }
  if (va && vb) {
    const int wa = vector_width(va), wb = vector_width(vb);
    // Widths are compared when both are known. The result then takes the left type, or the right
    // one when the left width is open.
    if (wa != wb && wa != INT_MAX && wb != INT_MAX) return refuse81();
    set_operation(value, t, ea, eb);
    value->vtype = wa == INT_MAX ? vb : va;
    value->status = b->status;
    return;
  }
  // Operands that neither rule takes still pass when their types are the same.
  if (type_of(a) && type_of(b) && same_type(type_of(a), type_of(b))) {
    set_operation(value, t, ea, eb);
    value->vtype = type_of(a);
    value->status = b->status;
    return;
  }
  if ((sa && vb) || (va && sb)) return refuse81();
  xptMsgManager(package_name, module_name, SEV_ERROR, 86, word);
  fail(value);
}

void relational(yystype_record* value, yystype_record* a, yystype_record* op, yystype_record* b) {
  if (!a->status || !b->status) {
    fail(value);
    return;
  }
  // The type test comes before the enumeration test, so operands of unlike types stop at error 88
  // and do not reach error 117.
  if (!relop_type_equivalent(operand_type(a), operand_type(b))) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 88, "relational");
    fail(value);
    value->vleft = value->vright = 0;
    return;
  }
  if (refuse_enumeration(a) || refuse_enumeration(b)) {
    fail(value);
    return;
  }
  set_operation(value, op->token, expression_object(a), expression_object(b));
  value->vtype = ptr2bool;
  value->vleft = value->vright = 1;
  value->status = b->status;
}

void adding(yystype_record* value, yystype_record* a, token_record* op, yystype_record* b) {
  if (!a->status || !b->status) {
    fail(value);
    return;
  }
  if (refuse_enumeration(a) || refuse_enumeration(b)) {
    fail(value);
    return;
  }
  slisp_object* ea = expression_object(a);
  slisp_object* eb = expression_object(b);
  const bool agg_a = is_aggregate(ea), agg_b = is_aggregate(eb);
  type_record* ta = type_of(a);
  type_record* tb = type_of(b);
  auto width = [](const yystype_record* v, slisp_object* e, bool agg) {
    return agg ? aggregate_count(e) : vector_width(as_type(v->vtype));
  };
  type_record* result = nullptr;
  bool last_row = false;
  if (agg_a || agg_b) {
    yystype_record* agg = agg_a ? a : b;
    yystype_record* other = agg_a ? b : a;
    slisp_object* eo = agg_a ? eb : ea;
    type_record* to = type_of(other);
    if (agg_a && agg_b) {
      process_aggregate_operand(a);
      process_aggregate_operand(b);
      result = aggregate_count(ea) >= aggregate_count(eb) ? ta : tb;
    } else if (on_bit_vector(to)) {
      process_aggregate_operand(agg);
      const int wo = vector_width(to);
      const int wg = aggregate_count(agg_a ? ea : eb);
      // A vector of open width leaves the aggregate's type. Otherwise the wider operand counts:
      // five elements plus a 4-bit vector take the aggregate's type, four plus four the vector's.
      result = wo == INT_MAX ? type_of(agg) : (wg > wo ? type_of(agg) : to);
    } else if (is_integer(to)) {
      process_aggregate_operand(agg);
      result = type_of(agg);
    } else {
      (void)eo;
      msg(SEV_ERROR, 87);
      fail(value);
      return;
    }
  } else if (on_bit_vector(ta) && is_integer(tb)) {
    // Next to an integer the vector keeps its type, so the sum has the vector's width.
    result = ta;
  } else if (is_integer(ta) && on_bit_vector(tb)) {
    result = tb;
  } else if (on_bit_vector(ta) && on_bit_vector(tb)) {
    const int wa = width(a, ea, false), wb = width(b, eb, false);
    // The wider vector gives the type and the left one wins a tie; an open width yields to the
    // other operand.
    result = wa == INT_MAX ? tb : wb == INT_MAX ? ta : (wb > wa ? tb : ta);
  } else if (is_integer(ta) && is_integer(tb)) {
    result = ptr2int;
    value->vleft = value->vright = 1;
  } else {
    last_row = true;
    result = ta;
  }
  const std::uint8_t status = (agg_a || last_row) ? a->status : b->status;
  // The operator is reduced to the two shared tokens; whatever is not a minus becomes plus_tok.
  set_operation(value, op == minus_tok || (op && op->code == XMINUS) ? minus_tok : plus_tok,
                expression_object(a), expression_object(b));
  value->vtype = result;
  // A result type with constant bounds replaces the value's bounds; with open bounds the earlier
  // ones stay. Integer sums have their bounds of 1 and 1 from above.
  if (result && result != ptr2int) {
    if (result->left_const && result->right_const) {
      value->vleft = result->left_const->value.i;
      value->vright = result->right_const->value.i;
    }
  }
  value->status = status;
}

// ---- Literals ------------------------------------------------------------------

void physical(yystype_record* value, yystype_record* number, yystype_record* unit) {
  yystype_record u = *unit;
  refdef_ident(currentscope, &u, 1, IC_TIME_UNIT);
  const_record* n_const = number->constant;
  const std::int64_t n = n_const ? n_const->value.i : 0;
  std::int64_t result = 1;
  id_record* id = u.id;
  if (!id || id->id_class != IC_TIME_UNIT || !id->value) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 139, text_of(unit));
  } else {
    const std::int64_t factor = id->value->position;
    const bool small = id == stdvhdl_fs_id || id == stdvhdl_ps_id;
    // These two units are divided by their factor, truncating. With a factor of 1000, 2500 gives
    // 2, while 400 gives 0 and is raised to 1 with warning 22; a written 0 stays 0.
    if (small) {
      result = factor ? n / factor : 0;
      if (n != 0 && result == 0) {
        xptMsgManager(package_name, module_name, SEV_WARNING, 22, static_cast<int>(n), id->name);
        result = 1;
      }
    } else if (id == stdvhdl_min_id || id == stdvhdl_sec_id || factor == 0) {
      // Minutes and seconds are not computed: an amount other than 0 becomes the ceiling of
      // 1000000000 with warning 23. A factor of 0 lands here too, which keeps the division in the
      // next test valid.
      result = 0;
      if (n != 0) {
        xptMsgManager(package_name, module_name, SEV_WARNING, 23, static_cast<int>(n), id->name);
        result = 1000000000;
      }
    } else if (1000000000 / factor < n) {
      // The limit is divided instead of multiplying n, so the test cannot overflow. With a factor
      // of 1000000, 1000 still passes and 1001 is cut to the ceiling.
      xptMsgManager(package_name, module_name, SEV_WARNING, 23, static_cast<int>(n), id->name);
      result = 1000000000;
    } else {
      result = n * factor;
    }
  }
  const_record* c;
  // The test is on the written number, not on the result: 5 with a factor of 1000 gets a record
  // from make_integer for 5000, while 50 has its own record overwritten with 50000.
  if (!n_const || n < 33) {
    c = make_integer(static_cast<std::int32_t>(result));
  } else {
    c = n_const;  // the number's own record, not a shared constant
    c->value.i = static_cast<std::int32_t>(result);
  }
  value->constant = c;
  set_object(value, c);
  value->vtype = ptr2int;
  value->vleft = value->vright = 1;
  value->status = 1;
}

void character(yystype_record* value, const yystype_record* before) {
  const bool bit = value->token == one_tok || value->token == zero_tok;
  const bool one = value->token == one_tok;
  // An actual has to be a net, so in a port map '1' and '0' stand for the supply signals, looked
  // up by name like other signals.
  if (bit && in_port_map_aspect) {
    yystype_record s{};
    s.token = new_token(XIDENT, save_string(one ? "KYP_SUPPLY1" : "KYP_SUPPLY0"));
    var_reference(&s, IC_SIGNAL);
    value->id = s.id;
    value->head = s.head;
    value->tail = s.tail;
    value->vtype = s.id ? s.id->type : nullptr;
    value->vleft = value->vright = 1;
    value->status = 1;
    return;
  }
  // The record under the literal on the parser stack is consulted; its token tells whether the bit
  // directly follows a signal assignment, guarded or transport.
  const int prev = before && before->token ? before->token->code : 0;
  if (bit && (prev == XSIGASSIGN || prev == XGUARDED || prev == XTRANSPORT)) {
    yystype_record s{};
    s.token = new_token(XIDENT, save_string(one ? "vcc" : "gnd"));
    // var_reference is made to treat the name as in a port map for this one call. The flag is put
    // back at once, so the rest of the statement is read under its former value.
    const int saved = in_port_map_aspect;
    in_port_map_aspect = 1;
    var_reference(&s, IC_SIGNAL);
    in_port_map_aspect = saved;
    value->id = s.id;
    value->head = s.head;
    value->tail = s.tail;
    value->vtype = s.id ? s.id->type : ptr2bit;
    value->vleft = value->vright = 1;
    value->status = 1;
    return;
  }
  if (bit) {
    if (!value->constant) {
      value->constant = new_const(CK_INTEGER);
      value->constant->value.i = one ? 1 : 0;
      value->constant->type = ptr2bit;
    }
    set_object(value, value->constant);
    value->vtype = ptr2bit;
    value->vleft = value->vright = 1;
    value->status = 1;
    return;
  }
  const_record* k = ref_char(currentscope, value);
  if (!k) {
    const char c = text_of(value)[0];
    xptMsgManager(package_name, module_name, SEV_ERROR, 158, c);
    fail(value);
    return;
  }
  value->constant = k;
  set_object(value, k);
  value->vleft = value->vright = 1;
  // In a port map such a literal names no net: error 108, and status 0 refuses it although its
  // constant is filled in.
  if (in_port_map_aspect) {
    msg(SEV_ERROR, 108);
    value->status = 0;
    return;
  }
  value->status = 2;
}

// ---- Aggregates and choices --------------------------------------------------

// The association (choices . expression) of a named element.
slisp_object* association(const yystype_record* choices, const yystype_record* expression) {
  // The pair is dotted, ((choices) . expression), and wrapped in one cell so that append_cells can
  // link it. replace_aggregate relies on this shape when it returns the pair's cdr as the element.
  return new_cons(new_cons(choices->head, expression_object(expression)), nullptr);
}

void append_cells(yystype_record* value, slisp_object* cells) {
  if (!cells) return;
  if (!value->head) {
    value->head = cells;
  } else {
    cons_cell* last = as_cons(value->tail);
    // The tail may be missing, and cells may be linked after it, so the true end is searched for
    // from here.
    if (!last) last = as_cons(value->head);
    while (as_cons(last->cdr)) last = as_cons(last->cdr);
    last->cdr = cells;
  }
  cons_cell* t = as_cons(cells);
  while (as_cons(t->cdr)) t = as_cons(t->cdr);
  value->tail = t;
}

// Appends a choice's list to a choice list (221 to 228): after others no
// further choice may follow.
void add_choice(yystype_record* list, const yystype_record* choice) {
  // Status 3 means that others has been seen, which closes the list. A refused choice makes the
  // whole list refused, and it stays so.
  if (list->status == 3 || !choice->status || !list->status) {
    fail(list);
    return;
  }
  yystype_record copy = *choice;
  slisp_object* cells = nullptr;
  for (cons_cell* c = as_cons(copy.head); c; c = as_cons(c->cdr)) cells = nconc(cells, new_cons(c->car, nullptr));
  append_cells(list, cells);
  list->status = choice->status == 3 ? 3 : 1;
}

void start_choices(yystype_record* value, const yystype_record* choice) {
  // Copied before fail empties the value, so the choice survives even when both are the same
  // record.
  yystype_record copy = *choice;
  fail(value);
  value->status = 1;
  add_choice(value, &copy);
  if (choice->status == 3) value->status = 3;
}

void choice_constant(yystype_record* value) {
  slisp_object* e = expression_object(value);
  const_record* c = as_const(e);
  id_record* literal = as_id(e);
  if (literal && literal->id_class == IC_ENUMLIT && in_case_item) {
    // Inside a case the literal's name can belong to several enumeration types; the type of the
    // case scope's owner decides which is meant.
    type_record* expected = casescope && casescope->owner ? casescope->owner->type : nullptr;
    resolve_overloading(expected, value);
    c = literal->value;
    if (c) set_object(value, c);
  } else if (literal && (literal->id_class == IC_CONSTANT || literal->id_class == IC_ENUMLIT)) {
    c = literal->value;
    if (c) set_object(value, c);
  }
  if (!c) {
    msg(SEV_ERROR, 137);
    fail(value);
    return;
  }
  if (in_case_item) {
    if (!single_type(value->vtype)) {
      type_record* expected = casescope && casescope->owner ? casescope->owner->type : nullptr;
      resolve_overloading(expected, value);
    }
    check_case_choice(c);
  } else if (target_id && c->const_kind == CK_INTEGER) {
    // Outside a case the choice is an index of the assignment target. For a target of 7 downto 0,
    // a choice of 9 is handed to the bound check as the range 9 to 9. Without vector bounds
    // nothing is checked.
    std::int32_t dl = 0, dr = 0;
    if (get_vector_bound(target_id, &dl, &dr)) check_index_bound(target_id, dl, dr, c->value.i, c->value.i);
  }
  value->status = 1;
}

void choice_range(yystype_record* value) {
  if (!value->status) {
    fail(value);
    return;
  }
  if (target_id && !in_case_item) {
    std::int32_t dl = 0, dr = 0;
    if (get_vector_bound(target_id, &dl, &dr))
      check_index_bound(target_id, dl, dr, value->vleft, value->vright);
  }
  if (in_case_item) {
    // Each integer of the range is a choice of its own; a range of more
    // than a million values is not checked value by value.
    const std::int64_t l = value->vleft, r = value->vright;
    // Counted in 64 bits so that extreme bounds do not overflow: 3 downto 1 gives 3 values,
    // checked as 3, 2, 1.
    const std::int64_t n = std::llabs(l - r) + 1;
    if (n <= (1 << 20))
      for (std::int64_t i = 0; i < n; ++i) check_in_case_item(static_cast<int>(l <= r ? l + i : l - i));
  }
  value->status = 2;
}

}  // namespace

// Lets callers drop a remembered name, so that it cannot be restored at an unrelated "=>".
void forget_indexed_formal() { last_indexed_formal = {}; }

bool expr_action(int production, yystype_record* value, yystype_record* top, int length) {
  (void)length;
  // Rules that do not fill value from top rely on it arriving with their first symbol's record.
  // top[0] is the last symbol and top[-1] the one before it. True means handled here, false leaves
  // the production to the caller. The parameter length hides the list function of that name, hence
  // vh::length below.
  switch (production) {
    // ---- Names ----
    case 25: {  // procedure_name : XPROCNAME
      id_record* p = search_all_IDtrees(currentscope, text_of(&top[0]), IC_PROCEDURE);
      // The flag goes up at the procedure name, before an argument is reduced, because
      // name_primary tests it while reading them. The production still counts as not handled here.
      if (p && (p == stdvhdl_decode_id || p == stdvhdl_int2bit_id)) in_decode = 1;
      return false;
    }
    case 27:  // name : XIDENT
      if (in_use_clause) return false;
      // The token stays in place: the name is resolved later, by name_primary or target_name, once
      // its use is known.
      value->status = 1;
      value->vtype = nullptr;
      return true;
    case 28:
      value->status = 0;
      value->vtype = nullptr;
      return true;
    case 29:  // name : slice_or_index_name
      // Status 2 is an index on a name not resolved yet, whose token is still needed. Clearing it
      // otherwise tells later actions that the lookup is done; restore_indexed_formal tests for
      // this too.
      if (value->status != 2) value->token = nullptr;
      return true;
    case 30:  // name : attribute_name
      if (value->status != 1) {
        value->status = 0;
        not_implemented("Attribute name");
      }
      return true;
    case 32:  // name index_constraint
      if (!top[0].status) {
        value->status = 0;
        value->vtype = nullptr;
      } else if (!top[-1].token) {
        // A prefix without a token has been resolved already, so this is an index on an index or
        // slice.
        not_implemented("Nested index or slice name");
        value->status = 0;
      } else {
        // Noted before slice_or_index_name reads the prefix, while its token and the plain index
        // list are still there.
        if (in_port_map_aspect) note_indexed_formal(&top[-1], &top[0]);
        slice_or_index_name(value, &top[0]);
      }
      return true;
    case 36:  // expression_list : expression
      positional_map(value, expression_level);
      // The flag ends with the first argument at level 1, so later ones are read normally. An
      // integer first argument is replaced by a list with a null entry, which keeps its place.
      if (in_decode && expression_level == 1) {
        in_decode = 0;
        if (is_integer(type_of(value))) value->head = value->tail = new_cons(nullptr, nullptr);
      }
      return true;
    case 37: {  // expression_list XCOMMA expression
      yystype_record element = top[0];
      positional_map(&element, expression_level);
      // An element left without a list by positional_map adds nothing, and the first one that has
      // a list starts it.
      if (!element.head) return true;
      if (!value->head) {
        value->head = element.head;
        value->tail = element.tail;
      } else {
        nconc_stack_lists(value, &element);
      }
      return true;
    }
    case 38:  // name XQUOTE XIDENT
      attribute_name(value, &top[0]);
      return true;
    case 39:  // target : name
      target_name(value);
      return true;
    // ---- Operators ----
    case 123:  // expression : XOPEN
      value->head = value->tail = stdpas_open_id;
      value->id = stdpas_open_id;
      value->vtype = nullptr;
      value->status = 1;
      return true;
    case 124:
      logical(value, &top[-2], &top[-1], &top[0]);
      return true;
    case 131:
      relational(value, &top[-2], &top[-1], &top[0]);
      return true;
    case 139:
    case 140:
      adding(value, &top[-2], production == 139 ? plus_tok : minus_tok, &top[0]);
      return true;
    case 141:  // simple_expression XCONCAT term
      if (top[-2].status && top[0].status && expression_object(&top[-2]) && expression_object(&top[0])) {
        slisp_object* node = concat(&top[-2], &top[0]);
        value->head = node;
        cons_cell* last = as_cons(node);
        while (as_cons(last->cdr)) last = as_cons(last->cdr);
        value->tail = last;
        // The result counts down to 0: (lparen e1 e2 e3) has length 4, giving 2 downto 0.
        value->vleft = vh::length(node) - 2;
        value->vright = 0;
      } else {
        fail(value);
        value->vtype = nullptr;
      }
      return true;
    case 143:
    case 144:
      if (refuse_enumeration(&top[0])) {
        fail(value);
        return true;
      }
      take(value, &top[0]);
      set_operation(value, production == 143 ? plus_tok : minus_tok, expression_object(&top[0]),
                    nullptr, false);
      value->vleft = value->vright = 1;
      return true;
    case 146:  // factor multiplying_operator simple_factor
      if (!top[-2].status || !top[0].status) {
        fail(value);
        return true;
      }
      if (refuse_enumeration(&top[-2]) || refuse_enumeration(&top[0])) {
        fail(value);
        return true;
      }
      // The flattener evaluates generic maps with + - * / only.
      if (in_generic_map_aspect && top[-1].token == mod_tok) {
        // rem is refused here too, because case 150 has turned its token into mod_tok.
        not_implemented("Operator mod or rem in generic maps");
        fail(value);
        return true;
      }
      set_operation(value, top[-1].token, expression_object(&top[-2]), expression_object(&top[0]));
      value->vtype = ptr2int;
      value->vleft = value->vright = 1;
      value->status = top[0].status;
      return true;
    case 150:  // rem is compiled as mod
      value->token = mod_tok;
      return true;
    case 152:
    case 153:
      not_implemented(production == 152 ? "Exponentiation operation" : "Abs operation");
      fail(value);
      return true;
    case 154: {  // XNOT primary
      type_record* t = top[0].status ? valid_logical_operand_type(&top[0]) : nullptr;
      if (!t) {
        // An operand refused earlier also yields no type, and error 86 is held back for it.
        if (top[0].status) xptMsgManager(package_name, module_name, SEV_ERROR, 86, "not");
        fail(value);
        value->vleft = value->vright = 0;
        value->vtype = ptr2int;
        return true;
      }
      take(value, &top[0]);
      set_operation(value, not_tok, expression_object(&top[0]), nullptr, false);
      value->vtype = t;
      return true;
    }
    // ---- Primaries ----
    case 155:
      name_primary(value);
      return true;
    case 156:  // name ( named associations ): a call the compiler cannot build
      // Refused where it stands: building nothing without a word would
      // drop the statement that holds the call and leave its target
      // undriven in a run that ends as a success.
      not_implemented("Named association in function calls");
      fail(value);
      return true;
    case 158:  // XSTRING
      if (value->token == integer_tok && value->constant) {
        value->constant->type = ptr2int;
        set_object(value, value->constant);
        value->vtype = ptr2int;
      } else if (value->token == ident_tok) {
        var_reference(value, IC_VARIABLE);
      } else if (value->constant) {
        set_object(value, value->constant);
      }
      value->status = 1;
      return true;
    case 159:  // XNUMBER
      if (value->constant && !value->constant->type) value->constant->type = ptr2int;
      set_object(value, value->constant);
      value->vtype = ptr2int;
      value->vleft = value->vright = 1;
      value->status = 1;
      return true;
    case 160:  // XBITSTRING
      set_object(value, value->constant);
      if (value->constant && !value->vtype) value->vtype = value->constant->type;
      value->status = 1;
      return true;
    case 161:
      physical(value, &top[-1], &top[0]);
      return true;
    case 162:
      // The rule has one symbol, so top[-1] is the record beneath it on the stack, the symbol that
      // came before the literal.
      character(value, &top[-1]);
      return true;
    case 163:
      if (in_port_map_aspect) {
        msg(SEV_ERROR, 108);
        fail(value);
      } else {
        fail(value);
        value->status = 3;
      }
      return true;
    case 164: {  // primary : aggregate
      cons_cell* h = as_cons(value->head);
      // Status 6 marks a real aggregate. (lparen x) has length 2 and keeps its status as a
      // parenthesised expression; a second element or a rparen_tok head makes it 6.
      if (h && (vh::length(h) > 2 || h->car != lparen_tok)) value->status = 6;
      return true;
    }
    case 165: {  // name XQUOTE aggregate
      build_type_mark(&top[-2]);
      take(value, &top[0]);
      cons_cell* h = as_cons(value->head);
      if (h && (vh::length(h) > 2 || h->car != lparen_tok)) value->status = 6;
      value->vtype = top[-2].vtype;
      return true;
    }
    // ---- Aggregates and choices ----
    case 215: {  // left_paren expression_list right_paren
      const int n = vh::length(top[-1].head);
      take(value, &top[-1]);
      cons_cell* node = new_cons(lparen_tok, top[-1].head);
      value->head = node;
      cons_cell* last = node;
      while (as_cons(last->cdr)) last = as_cons(last->cdr);
      value->tail = last;
      // One element is a parenthesised expression and keeps its own bounds; two or more form an
      // aggregate with bounds 1 to n, so (a, b, c) gives 1 and 3.
      if (n > 1) {
        value->vleft = 1;
        value->vright = n;
        current_type = nullptr;
      }
      value->status = 3;
      return true;
    }
    case 216:  // left_paren element_association_list right_paren
      // Named elements can be placed only against a known target type. current_type is used up
      // here, so the next named aggregate needs it set again and otherwise gets error 64.
      if (current_type && target_id && top[-1].status) {
        take(value, &top[-1]);
        value->head = new_cons(rparen_tok, top[-1].head);
        cons_cell* last = as_cons(value->head);
        while (as_cons(last->cdr)) last = as_cons(last->cdr);
        value->tail = last;
        value->vleft = 1;
        value->vright = count_vector_association(top[-1].head);
        value->vtype = current_type;
        current_type = nullptr;
      } else {
        if (top[-1].status) msg(SEV_ERROR, 64);
        fail(value);
      }
      return true;
    case 217:  // choices expression
      fail(value);
      value->head = value->tail = association(&top[-1], &top[0]);
      value->status = 1;
      return true;
    case 218:  // a positional element after named ones
    case 242:
      msg(SEV_ERROR, 140);
      fail(value);
      return true;
    case 219:  // element_association_list XCOMMA choices expression
      if (value->status) append_cells(value, association(&top[-1], &top[0]));
      return true;
    case 220: {  // expression_list XCOMMA choices expression
      // The positional elements become one association with a null car: (a, b, others => c) is
      // stored as ((null a b) ((others) . c)). It is built before fail empties the value, and
      // replace_aggregate looks for it in first place.
      slisp_object* positional = new_cons(new_cons(nullptr, top[-3].head), nullptr);
      fail(value);
      value->head = positional;
      value->tail = positional;
      append_cells(value, association(&top[-1], &top[0]));
      value->status = 2;
      return true;
    }
    case 221:  // choices : choice_XEG
      start_choices(value, &top[0]);
      // Status 3 serves inside the choice list, to refuse a choice after others; with the "=>" the
      // list is complete and 2 is left.
      if (value->status == 3) value->status = 2;
      value->token = choices_tok;
      return true;
    case 222:  // choice_list choice_XEG
      add_choice(value, &top[0]);
      if (value->status == 3) value->status = 2;
      value->token = choices_tok;
      return true;
    case 223:  // choice_list : choice_XBAR
    case 227:  // choice_list1 : choice
      start_choices(value, &top[0]);
      return true;
    case 224:  // choice_list choice_XBAR
      add_choice(value, &top[0]);
      return true;
    case 228:  // choice_list1 XBAR choice
      add_choice(value, &top[0]);
      return true;
    case 225:  // choice XEG
    case 226:  // choice XBAR
      return true;
    case 229:  // choice : simple_expression
      choice_constant(value);
      return true;
    case 230:
      fail(value);
      return true;
    case 231:  // choice : range
      choice_range(value);
      return true;
    case 232:  // XOTHERS
      fail(value);
      value->head = value->tail = new_cons(others_tok, nullptr);
      value->status = 3;
      return true;
    // ---- Named associations ----
    case 236:  // name $$15 XEG expression
    case 238:
    case 240:
      // The intermediate files keep generic values by position only: a
      // named one would reach the flattener as the wrong generic.
      if (in_generic_map_aspect) not_implemented("Named association in generic maps");
      if (in_port_map_aspect) {
        // The name must be turned back before search_port looks it up. The result is copied into
        // the mid-rule value, which cases 237, 239 and 241 find at top[-2] as the formal.
        restore_indexed_formal(&top[0]);
        search_port(&top[0]);
        *value = top[0];
      } else {
        // Status 0 makes the closing rule skip the binding.
        value->status = 0;
      }
      return true;
    case 237:
    case 239:
    case 241: {
      yystype_record* formal = &top[-2];
      yystype_record* actual = &top[0];
      if (in_port_map_aspect && formal->status && actual->status && formal->id) {
        // Named associations after positional ones leave the formal unmarked:
        // the instance's actuals are then listed without their formals.
        formal->id->port_bound = production != 241;
        if (formal->status == 2) {
          // An indexed or sliced formal is bound through its bounds; a whole port takes the other
          // branch and keeps its actual in next.
          bind_port(formal->id, formal->vleft, formal->vright, actual);
        } else {
          slisp_object* e = expression_object(actual);
          id_record* a = as_id(e);
          if (a && (a->id_class == IC_SIGNAL || a->id_class == IC_PORT) && a->type &&
              a->type->type_class == TC_INTEGER) {
            msg(SEV_ERROR, 110);  // several nets (its encoding bits) on a one-bit formal
          } else if (a && (a->id_class == IC_SIGNAL || a->id_class == IC_PORT)) {
            // A value in next means that the whole port is connected already: p => a followed by p
            // => b reports error 105 and keeps a.
            if (formal->id->next) {
              xptMsgManager(package_name, module_name, SEV_ERROR, 105,
                            underscore_to_index(save_string(formal->id->name)));
            } else {
              formal->id->next = a;
            }
          } else if (a) {
            const char* word = idclass_name(a->id_class);
            if (!word) word = "";
            xptMsgManager(package_name, module_name, SEV_ERROR, 22, "Signal",
                          underscore_to_index(save_string(a->name)), vowel(word), word);
          } else {
            msg(SEV_ERROR, 110);
          }
        }
      }
      // The first association of a list clears the value that later ones continue. Status 1 is set
      // even after an error, so the remaining associations are still checked.
      if (production == 237) fail(value);
      value->status = 1;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vh
