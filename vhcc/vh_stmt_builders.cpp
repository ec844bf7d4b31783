// Statement builders (see vh_stmt_builders.h).
#include "vhcc/vh_stmt_builders.h"

#include <strings.h>

#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_ports.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Builds list nodes for conditions, assignments and process bodies, handing them on through the
// head, tail and status fields of the parser records. For signal assignments, build_seq_of_stmt
// runs process_signal_assignment, which checks the target and then pairs two forms of the
// assignment in one node. The structural route is separate: struct_quirk matches target elements
// with value elements, and scalar_struct_quirk turns a pair into an alias or an instance. Globals
// such as target_id, in_process and in_port_map_aspect are set and reset around the calls, so
// their order matters.
extern id_record* architecture_entity_id;  // vh_gram_actions.cpp

int vector_struct_quirk = 0;
int dummy_instance_count = 0;

namespace {

// Gives NULL for an empty list or an atom, so a tail taken from it is NULL as well.
cons_cell* last_cell(slisp_object* list) {
  cons_cell* c = as_cons(list);
  while (c && as_cons(c->cdr)) c = as_cons(c->cdr);
  return c;
}

slisp_object* block_of(slisp_object* statements) { return new_cons(begin_tok, statements); }

bool named(const id_record* id, const char* name) {
  return id && id->name && strcasecmp(id->name, name) == 0;
}

// Copies the whole record first, so the result keeps the condition's range and type, and then
// replaces the head by the bare expression. The two checks are independent and one condition can
// fail both, but only the type check clears the status. A range of 3 downto 0 has unequal bounds
// and is reported, while 2 downto 2 passes.
void check_condition(yystype_record* result, yystype_record* condition) {
  *result = *condition;
  result->head = expression_object(condition);
  if (condition->vleft != condition->vright)
    xptMsgManager(package_name, module_name, SEV_ERROR, 122);
  type_record* t = as_type(condition->vtype);
  if (t && (t == ptr2direction || t == ptr2fill)) {
    // The name in the message comes from the head when that is an identifier, else from an
    // enumeration literal's constant; with neither, it is an empty string.
    id_record* id = as_id(result->head);
    if (!id && condition->constant && condition->constant->const_kind == CK_ENUMLIT)
      id = condition->constant->value.id;
    xptMsgManager(package_name, module_name, SEV_ERROR, 118, id && id->name ? id->name : "");
    result->status = 0;
  }
}

// Third element of the waveform's first item: the value.
cons_cell* first_value_cell(const yystype_record* waveform) {
  // Returns the cell rather than the value, so that process_signal_assignment can overwrite the
  // value inside the waveform. A list that is too short at either level gives NULL.
  cons_cell* items = as_cons(waveform->head);
  cons_cell* item = items ? as_cons(items->car) : nullptr;
  cons_cell* c = item ? as_cons(item->cdr) : nullptr;
  return c ? as_cons(c->cdr) : nullptr;
}

}  // namespace

yystype_record* build_if_condition(yystype_record* result, yystype_record* condition) {
  check_condition(result, condition);
  return result;
}

yystype_record* build_elsif_head(yystype_record* result, yystype_record* condition) {
  check_condition(result, condition);
  result->token = colon_tok;
  return result;
}

yystype_record* build_elsif_statement(yystype_record* result, yystype_record* head,
                                      yystype_record* statements) {
  slisp_object* block = block_of(statements->head);
  statements->head = statements->tail = new_cons(block, nullptr);
  // The block is shared: the statements record and the if node each hold it through a cell of
  // their own.
  slisp_object* node = new_cons(if_tok, new_cons(head->head, new_cons(block, nullptr)));
  result->head = result->tail = new_cons(node, nullptr);
  result->list = nullptr;
  result->status = head->status;
  return result;
}

yystype_record* build_if_statement(yystype_record* result, yystype_record* if_header,
                                   yystype_record* then_part, yystype_record* elsif_part,
                                   yystype_record* else_part) {
  slisp_object* then_block = block_of(then_part->head);
  then_part->head = then_part->tail = new_cons(then_block, nullptr);
  // The then_part cell itself becomes the node's third cell, so whatever is appended to the node
  // below also lengthens then_part's list.
  cons_cell* node = new_cons(if_tok, new_cons(if_header->head, then_part->head));
  slisp_object* else_list = else_part ? else_part->head : nullptr;
  if (elsif_part && elsif_part->head) {
    // The else block is joined to the elsif list before that list is wrapped as a single element.
    // Two elsifs and an else give (if c then (e1 e2 else)), whereas an else alone gives (if c then
    // else). Without an else the join adds nothing.
    nconc(elsif_part->head, else_list);
    nconc(node, new_cons(elsif_part->head, nullptr));
  } else if (else_list) {
    nconc(node, else_list);
  }
  result->head = node;
  result->tail = last_cell(node);
  result->list = nullptr;
  result->status = if_header->status;
  return result;
}

yystype_record* build_seq_of_stmt(yystype_record* result, yystype_record* target,
                                  yystype_record* waveform) {
  result->token = colon_tok;
  enter_next_level_of_statement();
  // Cleared before and after the branch, so that no target is carried over from one assignment to
  // the next.
  target_id = nullptr;
  result->head = process_signal_assignment(target, waveform);
  result->tail = last_cell(result->head);
  result->status = result->head ? 1 : 0;
  add_before_list(result);
  target_id = nullptr;
  // The tail is taken again because add_before_list may have changed the list since it was first
  // set.
  result->tail = last_cell(result->head);
  result->token = semicolon_tok;
  return result;
}

yystype_record* build_concur_sig_assignment(yystype_record* value) {
  if (!value->head) return value;
  enter_next_level_of_statement();
  // The statement becomes a one-element list first, so that the before statements can be joined to
  // it and the whole list then becomes one block.
  value->head = value->tail = new_cons(value->head, nullptr);
  add_before_list(value);
  target_id = nullptr;
  value->token = semicolon_tok;
  value->head = block_of(value->head);
  value->tail = last_cell(value->head);
  return value;
}

slisp_object* build_pseudo_process(slisp_object* body) {
  yystype_record label{};
  label.token = colon_tok;
  // The label record carries no name, only the current line in vleft; the process name is
  // generated from it, the architecture entity and the model number.
  label.vleft = yylineno;
  in_process = 1;
  expression_level = 0;
  yystype_record process{};
  process.token = generate_process_name(&label, architecture_entity_id, curr_model_number);
  enter_new_pof_scope(&process, IC_ENTITY);
  // pofscope has to follow currentscope on entry and again after leave_old_scope, or temporaries
  // made later would be recorded with the wrong owner.
  pofscope = currentscope;
  if (!process.id && as_cons(process.head)) process.id = as_id(as_cons(process.head)->car);
  add_process_property(&label, &process);
  id_record* owner = currentscope ? currentscope->owner : nullptr;
  if (architecture_entity_id) init_entity_declaration();
  if (owner) putprop(owner, make_integer(yylineno), pkey_last_line);
  if (currentscope && currentscope->ids) build_up_pseudo_ports(currentscope->ids);
  if (!architecture_entity_id) {
    in_process = 0;
    return nullptr;
  }
  // The scope's identifiers have been made into ports by now, so pins are numbered and the
  // instance created with the ports in place. The body is attached to the owner last, just before
  // the scope is left.
  put_pin_numbers_into_model();
  generate_plb_file();
  slisp_object* instance = create_pseudo_instantiation(owner);
  check_for_warnings();
  if (owner) putprop(owner, body, pkey_body);
  leave_old_scope();
  in_process = 0;
  pofscope = currentscope;
  return instance;
}

slisp_object* process_signal_assignment(yystype_record* target, yystype_record* waveform) {
  if (length(waveform->head) >= 2) xptMsgManager(package_name, module_name, SEV_WARNING, 14);
  error_checking_for_signal_target(target);
  // The target check comes first because its verdict is read from target->status here; a bad
  // target or waveform yields no statement at all.
  if (!target->status || !waveform->status) return nullptr;
  cons_cell* value_cell = first_value_cell(waveform);
  slisp_object* value = value_cell ? value_cell->car : nullptr;
  const_record* literal = as_const(value);
  id_record* literal_id = as_id(value);
  // An enumeration literal whose vtype is set but is not a single type is still overloaded. The
  // target's type decides which literal is meant, or the type of the target identifier when the
  // record has none.
  if (value && ((literal && literal->const_kind == CK_ENUMLIT) || (literal_id && literal_id->id_class == IC_ENUMLIT)) &&
      waveform->vtype && !as_type(waveform->vtype)) {
    slisp_object* chosen = nullptr;
    type_record* expected = as_type(target->vtype);
    if (!expected) {
      id_record* t = as_id(target->head);
      expected = t ? t->type : nullptr;
    }
    value = ya_resolve_overloading(expected, value, &chosen);
    // Written back into the waveform, since the assignment builders below read the value from
    // there and not from this local variable.
    value_cell->car = value;
    if (chosen) waveform->vtype = chosen;
  }
  check_input_port(expression_object(target));
  if (value && waveform->id == stdvhdl_int2vec_id) {
    in_decode = 0;
    // The same argument list serves both the converted form and the plain assignment, so a change
    // to it would show in both.
    slisp_object* args = new_cons(expression_object(target), new_cons(value, nullptr));
    slisp_object* d = int2vlb_or_int2vec(args);
    slisp_object* plain = new_cons(new_cons(assignment_tok, args), nullptr);
    return new_cons(new_cons(c_or_bif_tok, new_cons(d, new_cons(plain, nullptr))), nullptr);
  }
  // For status 6 or an aggregate, a list holding only the rparen token stands in the place of the
  // plain form.
  slisp_object* second = (waveform->status == 6 || is_aggregate(value))
                             ? new_cons(rparen_tok, nullptr)
                             : original_signal_assignment(target, waveform);
  slisp_object* first = signal_assignment(target, waveform);
  return new_cons(new_cons(c_or_bif_tok, new_cons(first, new_cons(second, nullptr))), nullptr);
}

void warn_unmodelled_delay(const yystype_record* waveform) {
  // Each element is (assign nil value (delay amount)).
  for (cons_cell* items = as_cons(waveform->head); items; items = as_cons(items->cdr)) {
    cons_cell* item = as_cons(items->car);
    cons_cell* target = item ? as_cons(item->cdr) : nullptr;
    cons_cell* value = target ? as_cons(target->cdr) : nullptr;
    cons_cell* after = value ? as_cons(value->cdr) : nullptr;
    cons_cell* delay = after ? as_cons(after->car) : nullptr;
    cons_cell* amount = delay && delay->car == delay_tok ? as_cons(delay->cdr) : nullptr;
    if (!amount) continue;
    const const_record* k = as_const(amount->car);
    // Only a constant integer zero counts as no delay; an amount that is not an integer constant
    // still warns. The first delay found ends the loop, so a waveform gets at most one warning.
    if (k && k->const_kind == CK_INTEGER && k->value.i == 0) continue;
    xptMsgManager(package_name, module_name, SEV_WARNING, 31,
                  "The delay (after) of a signal assignment in an architecture");
    return;
  }
}

slisp_object* struct_quirk(yystype_record* target, yystype_record* value) {
  in_port_map_aspect = 1;
  // Target and value are expanded in local copies, which leaves the head and tail fields of the
  // caller's records as they were.
  yystype_record t = *target;
  positional_expression(&t);
  yystype_record v = *value;
  if (is_aggregate(expression_object(value))) {
    // The aggregate's leading token is skipped, so that its first element lines up with the
    // target's first element.
    cons_cell* c = as_cons(expression_object(value));
    v.head = c ? c->cdr : nullptr;
    v.tail = last_cell(v.head);
  } else {
    positional_expression(&v);
  }
  in_port_map_aspect = 0;
  const int n = length(t.head);
  if (n == 0) return nullptr;
  // A single element returns the bare instance, while several return a list of instances;
  // vector_struct_quirk tells the caller which shape it has. The flag is set even if every element
  // became an alias and the result is NULL.
  if (n == 1) return scalar_struct_quirk(t.head, v.head);
  vector_struct_quirk = 1;
  slisp_object* result = nullptr;
  cons_cell* tail = nullptr;
  // Pairs run until the shorter list ends, and an element that became an alias adds no entry.
  for (cons_cell *a = as_cons(t.head), *b = as_cons(v.head); a && b; a = as_cons(a->cdr), b = as_cons(b->cdr)) {
    slisp_object* s = scalar_struct_quirk(new_cons(a->car, nullptr), new_cons(b->car, nullptr));
    if (!s) continue;
    cons_cell* cell = new_cons(s, nullptr);
    if (tail) tail->cdr = cell; else result = cell;
    tail = cell;
  }
  return result;
}

slisp_object* scalar_struct_quirk(slisp_object* target, slisp_object* value) {
  cons_cell* tc = as_cons(target);
  cons_cell* vc = as_cons(value);
  if (!tc || !vc) return nullptr;
  id_record* t = as_id(tc->car);
  id_record* v = as_id(vc->car);
  if (!t || !v) return nullptr;
  const bool v_supply = named(v, "vcc") || named(v, "gnd");
  // A signal can take only one port as its alias. After P <= S has made S another name for P, Q <=
  // S finds the alias set and falls through to a delay instance. A supply net is kept out, so it
  // is never renamed to a port.
  if (t->id_class == IC_PORT && v->id_class == IC_SIGNAL && !v_supply && !get(v, pkey_net_alias)) {
    putprop(v, t, pkey_net_alias);
    return nullptr;
  }
  if ((named(t, "vcc") && named(v, "vcc")) || (named(t, "gnd") && named(v, "gnd"))) return nullptr;
  // Here the alias sits on the target, the reverse of the port case, because the signal takes the
  // supply's name.
  if (t->id_class == IC_SIGNAL && v_supply) {
    putprop(t, v, pkey_net_alias);
    return nullptr;
  }
  yystype_record label{};
  label.token = new_token(XIDENT, get_new_temp("KYP_DUMMY_INST_", dummy_instance_count++));
  declare_ident(&label, IC_LABEL);
  // The declared label is taken from the record's id or, if that is not set, from the first
  // element of its head list.
  id_record* label_id = label.id ? label.id : (as_cons(label.head) ? as_id(as_cons(label.head)->car) : nullptr);
  yystype_record component{};
  component.token = new_token(XIDENT, save_string("del_GATE"));
  id_record* gate = fake_fetch_component(&component);
  // Without a component scope the actuals stay as written: the target's
  // elements, then the value's.
  slisp_object* actuals = generate_port_list();
  if (!actuals) actuals = nconc(new_cons(t, nullptr), new_cons(v, nullptr));
  // The order is label, component, empty generic maps, actuals, which is the instance layout
  // smo_sms expects.
  return new_cons(label_id, new_cons(gate, new_cons(nullptr, actuals)));
}

}  // namespace vh
