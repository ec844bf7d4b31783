// Process and concurrent statement actions (see vh_concurrent_actions.h).
#include "vhcc/vh_concurrent_actions.h"

#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_expr_actions.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_interface_actions.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_ports.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_seq_actions.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_stmt_builders.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"

namespace vh {

extern id_record* architecture_entity_id;  // vh_gram_actions.cpp

int in_generic_map_aspect = 0;

namespace {

// 1 from a single waveform's structural form to its statement (492/493).
int structural_assignment = 0;

// Conditional signal assignment collectors, filled and consumed within one
// assignment; the target of a selected assignment.
yystype_record if_header_stk, then_seq_of_stmt_stk, elsif_part_stk, elsif_stmt_stk, else_part_stk,
    target_stk;

// 1 from the component name of an instantiation to the end of its port map:
// only then are associations bound to formals.
int binding_instance = 0;

void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

void no_list(yystype_record* v) {
  v->head = v->tail = nullptr;
  v->list = nullptr;
}

void one_statement(yystype_record* v, slisp_object* statement) {
  if (statement) v->head = v->tail = new_cons(statement, nullptr);
  else no_list(v);
}

cons_cell* last_cell(slisp_object* list) {
  cons_cell* c = as_cons(list);
  while (c && as_cons(c->cdr)) c = as_cons(c->cdr);
  return c;
}

// Appends a list to the value's list; the value's tail, when it has one,
// saves walking the list (statement lists grow one statement at a time).
void append_list(yystype_record* to, slisp_object* list) {
  if (!list) return;
  if (!to->head) {
    to->head = list;
  } else {
    cons_cell* end = as_cons(to->tail);
    if (!end || end->cdr) end = last_cell(to->head);
    end->cdr = list;
  }
  to->tail = last_cell(list);
}

// ---- Processes ----

void begin_process(yystype_record* label, yystype_record* keyword, yystype_record* value) {
  expression_level = 0;
  in_process = 1;
  keyword->token = generate_process_name(label, architecture_entity_id, curr_model_number);
  enter_new_pof_scope(keyword, IC_ENTITY);
  pofscope = currentscope;
  if (!keyword->id && as_cons(keyword->head)) keyword->id = as_id(as_cons(keyword->head)->car);
  add_process_property(label, keyword);
  // The process's first line, for the messages that name the statement.
  if (keyword->id) putprop(keyword->id, make_integer(yylineno), pkey_line_number);
  // A process in an entity's statement part (refused there) keeps its
  // hands off the entity's pin lists.
  if (architecture_entity_id) init_entity_declaration();
  in_sequential_body = 1;
  *value = *keyword;
}

void end_process(yystype_record* value, yystype_record* process, yystype_record* statements) {
  declare_other_vars_as_registers(0);
  id_record* owner = currentscope ? currentscope->owner : nullptr;
  if (architecture_entity_id && currentscope && currentscope->ids) build_up_pseudo_ports(currentscope->ids);
  no_list(value);
  if (architecture_entity_id) {
    put_pin_numbers_into_model();
    generate_plb_file();
    slisp_object* instance = create_pseudo_instantiation(owner);
    check_for_warnings();
    if (owner) putprop(owner, new_cons(begin_tok, statements->head), pkey_body);
    one_statement(value, instance);
  }
  if (in_process) {
    leave_old_scope();
    pofscope = currentscope;
  }
  value->id = process->id;
  in_sequential_body = 0;
  in_process = 0;
}

// ---- Conditional signal assignments ----

// One waveform without conditions (498, 503).
void single_waveform(yystype_record* value, yystype_record* target, yystype_record* waveform) {
  slisp_object* statement = process_signal_assignment(target, waveform);
  if (!statement) {
    no_list(value);
    value->status = 0;
    return;
  }
  if (!option[2]) {
    // The structural form reads the first waveform element's value.
    warn_unmodelled_delay(waveform);
    yystype_record first = *waveform;
    cons_cell* items = as_cons(first.head);
    cons_cell* item = items ? as_cons(items->car) : nullptr;
    cons_cell* rest = item ? as_cons(item->cdr) : nullptr;
    cons_cell* value_cell = rest ? as_cons(rest->cdr) : nullptr;
    first.head = first.tail = value_cell ? value_cell->car : nullptr;
    slisp_object* list = struct_quirk(target, &first);
    structural_assignment = 1;
    value->head = list;
    value->tail = last_cell(list);
    set_structural_model();
  } else {
    one_statement(value, statement);
    set_behavior_model();
  }
  value->status = 1;
}

void first_branch(yystype_record* target, yystype_record* waveform, yystype_record* condition) {
  then_seq_of_stmt_stk = {};
  build_seq_of_stmt(&then_seq_of_stmt_stk, target, waveform);
  if_header_stk = {};
  build_if_condition(&if_header_stk, condition);
  elsif_part_stk = {};
}

void further_branch(yystype_record* target, yystype_record* waveform, yystype_record* condition) {
  yystype_record statements{}, head{};
  build_seq_of_stmt(&statements, target, waveform);
  build_elsif_head(&head, condition);
  elsif_stmt_stk = {};
  build_elsif_statement(&elsif_stmt_stk, &head, &statements);
  if (elsif_stmt_stk.head) append_list(&elsif_part_stk, elsif_stmt_stk.head);
}

void final_waveform(yystype_record* value, yystype_record* target, yystype_record* waveform) {
  yystype_record statements{};
  build_seq_of_stmt(&statements, target, waveform);
  else_part_stk = {};
  else_part_stk.head = else_part_stk.tail =
      new_cons(new_cons(begin_tok, statements.head), nullptr);
  value->status = 2;
}

void conditional_assignment(yystype_record* value, yystype_record* waveforms) {
  if (waveforms->status == 2) {
    build_if_statement(value, &if_header_stk, &then_seq_of_stmt_stk, &elsif_part_stk, &else_part_stk);
    value->status = value->head ? 1 : 0;
  } else if (waveforms->status == 1) {
    value->head = waveforms->head;
    value->tail = waveforms->tail;
    value->status = 1;
  } else {
    no_list(value);
    value->status = 0;
  }
  reset_concurrent_collectors();
}

// ---- Instances ----

slisp_object* generic_part(yystype_record* label, yystype_record* component, yystype_record* generics) {
  slisp_object* map = generics ? generics->head : nullptr;
  return new_cons(label->id, new_cons(component->id, new_cons(map, nullptr)));
}

// Appends the actuals to the instance: bound to the component's formals
// when its declaration is visible, else the port map's actuals as written
// (a primitive instantiated without a component declaration).
void finish_instance(yystype_record* value, slisp_object* node, yystype_record* port_map) {
  slisp_object* ports = part_scope ? generate_port_list() : port_map->head;
  if (ports) last_cell(node)->cdr = ports;
  binding_instance = 0;
  part_scope = nullptr;
  one_statement(value, node);
}

}  // namespace

void reset_concurrent_collectors() {
  if_header_stk = then_seq_of_stmt_stk = elsif_part_stk = elsif_stmt_stk = else_part_stk = {};
}

bool concurrent_action(int production, yystype_record* value, yystype_record* top, int length) {
  (void)length;
  switch (production) {
    // ---- Labels ----
    case 269:  // begin_label : (empty)
      value->id = nullptr;
      value->token = colon_tok;
      value->vleft = yylineno;
      no_list(value);
      return true;
    case 271: {  // start_label : XIDENT XCOLON
      yystype_record label = top[-1];
      declare_ident(&label, IC_LABEL);
      value->status = label.id ? 1 : 0;
      value->id = label.id ? label.id : (as_cons(label.head) ? as_id(as_cons(label.head)->car) : nullptr);
      value->vleft = yylineno;
      value->token = colon_tok;
      no_list(value);
      return true;
    }
    // ---- The statement list ----
    case 370:
      no_list(value);
      return true;
    case 373:  // architecture_statements architecture_statement
      append_list(value, top[0].head);
      return true;
    case 375:
    case 376:
      no_list(value);
      return true;
    // ---- Map aspects ----
    case 410:  // $$34
      expression_level = 0;
      in_port_map_aspect = binding_instance;
      forget_indexed_formal();
      return true;
    case 411:
      in_port_map_aspect = 0;
      expression_level = 0;
      value->head = top[-1].head;
      value->tail = top[-1].tail;
      value->status = top[-1].status;
      return true;
    case 413:  // $$35
      in_generic_map_aspect = 1;
      return true;
    case 414:
      in_generic_map_aspect = 0;
      value->head = top[-1].head;
      value->tail = top[-1].tail;
      value->status = top[-1].status;
      return true;
    // ---- Concurrent statements ----
    case 471:
    case 473:
      no_list(value);
      return true;
    case 477:  // block statement
      check_labels(top[-10].id, &top[-1], "block label", top[-10].vleft);
      not_implemented("Block statement");
      no_list(value);
      return true;
    case 478:
      not_implemented("Block statement");
      no_list(value);
      return true;
    case 490:
      not_implemented("Concurrent assertion statement");
      no_list(value);
      return true;
    case 472:  // process statement: (instantiation)
      set_behavior_model();
      return true;
    case 474:  // concurrent procedure call: (call node)
      // While behaviour models are off nothing can model the call: it is
      // refused where it stands rather than handed to the writer as if it
      // were an instance, or dropped without a word.
      if (!option[2] && value->head) not_implemented("Concurrent procedure call (behaviour models are off)");
      // The call uses its procedure (no "never used" warning for it).
      if (cons_cell* call = as_cons(value->head))
        if (id_record* procedure = as_id(call->car)) procedure->used = 1;
      one_statement(value, value->head);
      return true;
    case 491:  // with behaviour models on, the call becomes a pseudo process
      if (option[2] && value->head) {
        build_concur_sig_assignment(value);
        value->head = build_pseudo_process(value->head);
      }
      return true;
    case 475:  // a vector assignment's statements as they are, else (statement)
      if (vector_struct_quirk) {
        vector_struct_quirk = 0;
      } else {
        one_statement(value, value->head);
      }
      return true;
    case 476:
      set_structural_model();
      return true;
    // ---- Processes ----
    case 483:  // $$49
      begin_process(&top[-1], &top[0], value);
      return true;
    case 484:  // $$50, after END
      if (currentscope && currentscope->owner)
        putprop(currentscope->owner, make_integer(yylineno), pkey_last_line);
      return true;
    case 485:  // $$51, after END PROCESS
      end_process(value, &top[-8], &top[-3]);
      return true;
    case 486: {
      check_labels(top[-12].id, &top[-1], "process label", top[-12].vleft);
      token_record* token = value->token;
      *value = top[-2];
      value->token = token;
      return true;
    }
    case 487:  // begin_label XPROCESS error XSEMICOLON
      if (in_process) {
        leave_old_scope();
        pofscope = currentscope;
      }
      in_process = 0;
      in_sequential_body = 0;
      no_list(value);
      return true;
    // ---- Conditional signal assignments ----
    case 492:
    case 493:
      // A single waveform's structural form (aliases, delay elements) joins
      // the statement list as it is; a behavioural assignment becomes a
      // block, and with behaviour models on a process of its own.
      if (structural_assignment) {
        structural_assignment = 0;
        return true;
      }
      // The statement itself (concurrent_statement makes the one-element
      // list). Also while behaviour models are off the assignment becomes
      // a pseudo process: a bare block would reach the writer read as an
      // instance, where the pseudo process is refused at its line.
      build_concur_sig_assignment(value);
      if (value->head) value->head = build_pseudo_process(value->head);
      value->tail = nullptr;
      return true;
    case 494:
    case 495:
      build_concur_sig_assignment(value);
      value->head = build_pseudo_process(value->head);
      value->tail = nullptr;
      return true;
    case 496:
    case 497:
      conditional_assignment(value, &top[-1]);
      return true;
    case 498:
      single_waveform(value, &top[-2], &top[0]);
      return true;
    case 503:
      single_waveform(value, &top[-3], &top[0]);
      return true;
    case 499:
      final_waveform(value, &top[-3], &top[0]);
      return true;
    case 504:
      final_waveform(value, &top[-4], &top[0]);
      return true;
    case 500:
      first_branch(&top[-5], &top[-3], &top[-1]);
      value->status = 2;
      return true;
    case 505:
      first_branch(&top[-6], &top[-3], &top[-1]);
      value->status = 2;
      return true;
    case 501:
      further_branch(&top[-6], &top[-3], &top[-1]);
      return true;
    case 506:
      further_branch(&top[-7], &top[-3], &top[-1]);
      return true;
    case 502:
    case 507:
      value->status = 0;
      no_list(value);
      return true;
    case 508:
      xptMsgManager(package_name, module_name, SEV_WARNING, 15, "Guarded signal", "option");
      return true;
    case 509:
      xptMsgManager(package_name, module_name, SEV_WARNING, 18);
      return true;
    case 510:
      xptMsgManager(package_name, module_name, SEV_WARNING, 15, "Guarded signal", "option");
      xptMsgManager(package_name, module_name, SEV_WARNING, 18);
      return true;
    // ---- Selected signal assignments ----
    case 511:  // $$52, after XWITH expression: checked and scoped as a case expression
      case_expression(&top[0]);
      return true;
    case 512:  // $$53
      target_stk = top[-1];
      return true;
    case 517:  // $$54, after waveform XWHEN
      enter_next_level_of_statement();
      value->token = colon_tok;
      target_id = nullptr;
      in_case_item = 1;
      return true;
    case 518: {  // waveform XWHEN $$54 choice_list1
      slisp_object* statement = process_signal_assignment(&target_stk, &top[-3]);
      in_case_item = 0;
      yystype_record body{};
      if (statement) body.head = body.tail = new_cons(statement, nullptr);
      add_before_list(&body);
      slisp_object* alternative =
          new_cons(replace_range_by_enumeration(top[0].head), new_cons(new_cons(begin_tok, body.head), nullptr));
      value->head = value->tail = statement ? new_cons(alternative, nullptr) : nullptr;
      value->status = statement ? 1 : 0;
      value->token = semicolon_tok;
      return true;
    }
    case 516:
      append_list(value, top[0].head);
      return true;
    case 513: {  // XWITH expression $$52 XSELECT target XSIGASSIGN $$53 selected_waveforms ;
      slisp_object* selector = expression_object(&top[-7]);
      if (selector && top[-7].status && top[-1].head)
        value->head = new_cons(case_tok, new_cons(selector, top[-1].head));
      else
        value->head = nullptr;
      value->tail = nullptr;
      leave_old_case_scope();
      return true;
    }
    case 514:
      no_list(value);
      value->status = 0;
      return true;
    // ---- Component instantiations ----
    case 519:  // $$55
    case 522:  // $$56
      fetch_component(&top[0]);
      binding_instance = 1;
      return true;
    case 520:  // start_label XIDENT $$55 generic_map_aspect
      value->list = generic_part(&top[-3], &top[-2], &top[0]);
      value->id = top[-3].id;
      return true;
    case 521:  // generic_part port_map_aspect XSEMICOLON
      finish_instance(value, top[-2].list, &top[-1]);
      return true;
    case 523: {  // start_label XIDENT $$56 port_map_aspect XSEMICOLON
      finish_instance(value, generic_part(&top[-4], &top[-3], nullptr), &top[-1]);
      return true;
    }
    case 524: {  // generic_part XSEMICOLON: no port map
      cons_cell* node = as_cons(top[-1].list);
      id_record* label = node ? as_id(node->car) : nullptr;
      id_record* component = node && as_cons(node->cdr) ? as_id(as_cons(node->cdr)->car) : nullptr;
      xptMsgManager(package_name, module_name, SEV_ERROR, 143, label && label->name ? label->name : "",
                    component && component->name ? component->name : "");
      binding_instance = 0;
      part_scope = nullptr;
      one_statement(value, top[-1].list);
      return true;
    }
    // A statement the parser could not read (a syntax error, recovered at
    // its ";"), and the statements the compiler does not build (refused by
    // gram_error at the token after the keyword: a generate statement
    // skipped up to its first "end ...;", an entity instantiation up to its
    // ";"): the statement is dropped, nothing of it stays open, and the
    // next one is read.
    case 525:  // architecture_statement : error XSEMICOLON
    case 526:
    case 527:
    case 528:
      recovered_statement();
      binding_instance = 0;
      part_scope = nullptr;
      in_port_map_aspect = 0;
      in_generic_map_aspect = 0;
      expression_level = 0;
      no_list(value);
      return true;
    default:
      return false;
  }
}

}  // namespace vh
