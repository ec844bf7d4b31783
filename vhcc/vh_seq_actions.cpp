// Sequential statement actions (see vh_seq_actions.h).
#include "vhcc/vh_seq_actions.h"

#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_stmt_builders.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

namespace {

// Builds the tree nodes of sequential statements as the parser reduces its rules. seq_action
// switches on the production number, reads the rule's symbols from the value stack, top[0] being
// the last one, and leaves the result in value, mostly as a list in head and tail. Status 0 marks
// a part that could not be built; the enclosing rules test it where they need the part and then
// leave the node out. Some state spans several reductions: case_expression opens the case scope
// that production 259 closes, and production 267 completes a loop node that 268 then hands on.
void no_list(yystype_record* v) {
  v->head = v->tail = nullptr;
  v->list = nullptr;
}

// Stops at the last real cell, even when its cdr holds something other than a list. Gives NULL for
// an empty list, so callers must test before appending.
cons_cell* last_cell(slisp_object* list) {
  cons_cell* c = as_cons(list);
  while (c && as_cons(c->cdr)) c = as_cons(c->cdr);
  return c;
}

// The statement's one-cell list holding its node (NULL gives (NIL)).
void one_cell(yystype_record* v, slisp_object* node) {
  v->head = v->tail = new_cons(node, nullptr);
  v->list = nullptr;
}

void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

slisp_object* list3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

// A statement's node as its sub-rule left it: the object of `head` (an
// if/case/loop node, a C-or-BIF node).
slisp_object* node_of(const yystype_record* v) { return v->head; }

// The procedure or function a call names, and its arguments.
id_record* called(const yystype_record* v) {
  // A resolved identifier takes precedence over the expression's object; the result is NULL when
  // neither names one.
  if (v->id) return v->id;
  return as_id(expression_object(v));
}

// 234: the assignment statement target := value.
void variable_assignment_statement(yystype_record* value, yystype_record* target, yystype_record* e) {
  // The result is (c_or_bif converted plain), two forms of the same assignment side by side. A
  // missing target, a missing value or a failed value gives an empty list and status 0.
  no_list(value);
  slisp_object* t = expression_object(target);
  slisp_object* x = expression_object(e);
  if (!t || !x || !e->status) {
    value->status = 0;
    return;
  }
  // A type that is set but is not a type record means the value is still ambiguous. The target's
  // type settles it, or failing that the declared type of the target's identifier.
  if (e->vtype && !as_type(e->vtype)) {
    type_record* expected = as_type(target->vtype);
    if (!expected) {
      id_record* id = as_id(t);
      expected = id ? id->type : nullptr;
    }
    resolve_overloading(expected, e);
    // Read again, since resolving may have replaced the object in the stack entry.
    x = expression_object(e);
  }
  // int2vec(v), or an expression led by it, converts the integer value at
  // the assignment.
  if (e->id == stdvhdl_int2vec_id) {
    in_decode = 0;
    slisp_object* args = new_cons(t, new_cons(x, nullptr));
    slisp_object* d = int2vlb_or_int2vec(args);
    value->head = list3(c_or_bif_tok, d, list3(assignment_tok, t, x));
    value->status = 1;
    return;
  }
  // Aggregates and status 6 have no plain form, and rparen_tok fills its slot. Otherwise the plain
  // form is made from a copy of the target before variable_assignment gets to work on the
  // original.
  slisp_object* plain = (e->status == 6 || is_aggregate(x)) ? static_cast<slisp_object*>(rparen_tok)
                                                             : list3(assignment_tok, copy(t), x);
  value->head = list3(c_or_bif_tok, variable_assignment(target, e), plain);
  value->status = 1;
}

// 204: a procedure call with arguments.
void procedure_call(yystype_record* value, yystype_record* name, yystype_record* arguments) {
  in_decode = 0;
  id_record* p = called(name);
  slisp_object* args = arguments->head;
  no_list(value);
  // A name that is no identifier leaves an empty list.
  if (!p) return;
  if (p == stdvhdl_decode_id || p == stdvhdl_int2bit_id) {
    // The plain form sits one list deeper here than in an assignment: arguments a and b give
    // (c_or_bif converted ((assignment a b))).
    value->head = list3(c_or_bif_tok, int2bit_or_decode(args), new_cons(new_cons(assignment_tok, args), nullptr));
  } else if (p == stdbml_inc_id || p == stdbml_dec_id) {
    value->head = list3(c_or_bif_tok, inc_or_dec(p, args), new_cons(new_cons(p, args), nullptr));
  } else {
    // The argument list becomes the tail of the call: p with arguments a and b gives (p a b).
    value->head = new_cons(p, args);
  }
}


// 279: a for loop's scheme.
void for_scheme(yystype_record* value, yystype_record* parameter, yystype_record* range) {
  id_record* p = parameter->id;
  // The loop parameter may arrive as the first element of a list instead of a resolved identifier.
  if (!p && as_cons(parameter->head)) p = as_id(as_cons(parameter->head)->car);
  no_list(value);
  // A range's status carries its direction, 1 for to and 2 for downto; with anything else no loop
  // can be built.
  if (!p || (range->status != 1 && range->status != 2)) {
    value->status = 0;
    return;
  }
  // For i in 0 to 7 the node is (for (assignment i 0) to 7). Production 267 later appends the
  // body.
  slisp_object* start = list3(assignment_tok, p, make_integer(range->vleft));
  value->head = new_cons(for_tok, new_cons(start, new_cons(range->status == 1 ? to_tok : downto_tok,
                                                           new_cons(make_integer(range->vright), nullptr))));
  // The direction stays in the status, which 267 also reads as proof that the scheme is usable.
  value->status = range->status;
}

}  // namespace

// Checks the selecting expression and opens the scope its choices are recorded in. It has to run
// before the first choice is parsed.
void case_expression(yystype_record* e) {
  if (is_aggregate(expression_object(e))) {
    process_aggregate_operand(e);
  } else {
    type_record* t = as_type(e->vtype);
    // These two predefined types are refused by name before the general class test. A missing type
    // passes without a message.
    if (t && (t == ptr2direction || t == ptr2fill)) {
      id_record* id = as_id(expression_object(e));
      xptMsgManager(package_name, module_name, SEV_ERROR, 117, id && id->name ? id->name : "");
      e->status = 0;
    } else if (t && !(t->type_class == TC_INTEGER || t->type_class == TC_ENUMERATION ||
                      t->type_class == TC_ARRAY || t->type_class == TC_REGISTER ||
                      t->base == ptr2bit_vector || t->base == ptr2logic_vector)) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 123);
      e->status = 0;
    }
  }
  // Opened even after an error, because production 259 closes a case scope whether or not the
  // expression was good.
  enter_new_case_scope();
  // This label enters no tree; it only carries the expression's type to whoever looks at
  // casescope->owner.
  casescope->owner = new_id(IC_LABEL);
  casescope->owner->type = as_type(e->vtype);
}

// Cases that merely return true keep what value holds on entry, and the appending ones extend it.
bool seq_action(int production, yystype_record* value, yystype_record* top, int length) {
  (void)length;
  switch (production) {
    // ---- Statement sequences ----
    case 166:
      value->head = top[0].head;
      value->tail = top[0].tail;
      // The scanner's begin_of_statement looks at the token on top of the value stack. The
      // semicolon left here makes it treat the next word as the start of a statement.
      value->token = semicolon_tok;
      return true;
    case 167:
      nconc_stack_lists(value, &top[0]);
      value->token = semicolon_tok;
      return true;
    case 170:  // $$13 after a stray colon
      xptMsgManager(package_name, module_name, SEV_WARNING, 24);
      [[fallthrough]];
    case 168:  // $$12
      // Serves the same purpose as the semicolon after a sequence: the scanner expects a statement
      // after a colon.
      value->token = colon_tok;
      no_list(value);
      enter_next_level_of_statement();
      target_id = nullptr;
      return true;
    case 169:
    case 171: {
      // add_before_list works on a copy, so the parser's own stack entry keeps its fields. The
      // tail is then found by walking the resulting list.
      yystype_record statement = top[0];
      add_before_list(&statement);
      value->head = statement.head;
      value->tail = statement.head ? last_cell(statement.head) : nullptr;
      value->status = statement.status;
      target_id = nullptr;
      return true;
    }
    case 172:
    case 174:
    case 177:
    case 178:
    case 179:
    case 180:
    case 183:
      one_cell(value, node_of(&top[0]));
      return true;
    case 173:
    case 176:
    case 181:
    case 182:
      // These statements yield no node but still occupy a (NIL) cell in the sequence.
      one_cell(value, nullptr);
      return true;
    case 175:  // a signal assignment keeps its list
      return true;
    case 184:  // name XSEMICOLON
      change_error_message();
      // Reported only when the name itself was good, so a name that already failed does not draw a
      // second error.
      if (top[-1].status && (top[-1].id || top[-1].head))
        xptMsgManager(package_name, module_name, SEV_ERROR, 116);
      one_cell(value, nullptr);
      return true;
    // ---- Wait ----
    case 185:
      // The clause at top[-2] decides: with it the node is (waitfor that-list list-of-top[-3]),
      // the reverse of the source order. Without it no node is made, even when top[-3] holds a
      // list.
      if (top[-2].head) {
        value->head = list3(waitfor_tok, top[-2].head, top[-3].head);
      } else {
        no_list(value);
      }
      expression_level = 0;
      return true;
    case 186:
    case 187:
    case 189:
    case 192:
    case 194:
    case 195:
      no_list(value);
      // Of this group only 186 marks its result as failed; the others are merely empty.
      if (production == 186) value->status = 0;
      return true;
    case 188:
      value->head = new_cons(check_tok, top[0].head);
      value->tail = nullptr;
      return true;
    case 190:
    case 191: {
      // A copy is checked as a signal reference, leaving the stack entry alone. A name that fails
      // adds no signals.
      yystype_record name = top[0];
      var_reference(&name, IC_SIGNAL);
      slisp_object* signals = name.status ? sensitivity_list(&name) : nullptr;
      if (production == 190) {
        value->head = signals;
        value->tail = last_cell(signals);
      } else if (signals) {
        // The appending helper takes stack values, so the new signals are wrapped in a temporary
        // one.
        yystype_record more{};
        more.head = signals;
        more.tail = last_cell(signals);
        nconc_stack_lists(value, &more);
      }
      return true;
    }
    case 193: {
      slisp_object* condition = expression_object(&top[0]);
      no_list(value);
      value->head = condition;
      return true;
    }
    case 196:
    case 197:
      not_implemented("For clause of a wait statement");
      no_list(value);
      return true;
    // ---- Assertions, calls ----
    case 198:
      not_implemented("Assert statement");
      return true;
    case 199:
    case 200:
    case 201:
    case 202:
      no_list(value);
      return true;
    case 203: {
      in_decode = 0;
      id_record* p = called(&top[-1]);
      no_list(value);
      // A call without arguments is the one-element list (p).
      if (p) value->head = new_cons(p, nullptr);
      return true;
    }
    case 204:
      procedure_call(value, &top[-4], &top[-2]);
      return true;
    // ---- Signal assignments ----
    case 205:
    case 206: {
      // Production 206 has one more symbol between the target and the waveform, so its target lies
      // one entry deeper.
      yystype_record* target = production == 205 ? &top[-3] : &top[-4];
      yystype_record* waveform = &top[-1];
      confirm_error_message();
      slisp_object* statement = process_signal_assignment(target, waveform);
      no_list(value);
      if (!statement) {
        value->status = 0;
        return true;
      }
      // Outside a process the statement is also filed in the global list of concurrent
      // assignments, before its form is chosen below.
      if (!in_process) concur_sig_assignments = nconc(concur_sig_assignments, new_cons(statement, nullptr));
      value->status = 1;
      // Only an architecture's assignments take the structural form: inside
      // a process the statement stays a behavioural assignment.
      if (!option[2] && !in_process) {
        warn_unmodelled_delay(waveform);
        // Unpacks the first element as production 208 built it: from (assign NIL v delay) the two
        // cdr steps lead to v. Later waveform elements do not reach struct_quirk.
        yystype_record first = *waveform;
        cons_cell* items = as_cons(waveform->head);
        cons_cell* item = items ? as_cons(items->car) : nullptr;
        cons_cell* rest = item ? as_cons(item->cdr) : nullptr;
        cons_cell* v = rest ? as_cons(rest->cdr) : nullptr;
        first.head = first.tail = v ? v->car : nullptr;
        value->head = struct_quirk(target, &first);
      } else {
        value->head = statement;
      }
      value->tail = last_cell(value->head);
      return true;
    }
    case 207:
      no_list(value);
      value->status = 0;
      return true;
    case 208:
    case 209: {
      yystype_record* element = &top[0];
      // Each waveform element becomes (assign NIL value delay), the delay coming from the list
      // that productions 210 to 213 fill.
      slisp_object* item = new_cons(assign_tok, new_cons(nullptr, new_cons(expression_object(element),
                                                                            new_cons(element->list, nullptr))));
      cons_cell* cell = new_cons(item, nullptr);
      if (production == 208) {
        *value = *element;
        value->head = value->tail = cell;
        value->list = nullptr;
      } else {
        if (cons_cell* end = last_cell(value->head)) end->cdr = cell;
        else value->head = cell;
        value->tail = cell;
        // One failed element fails the waveform, and a later good one does not restore it.
        if (!element->status) value->status = 0;
      }
      return true;
    }
    case 210:  // expression after_clause: the delay rides in `list`
      value->list = top[0].list;
      return true;
    case 211:
    case 213:
      // Gives (delay 0), so an element without a usable delay still has its fourth part.
      value->list = new_cons(delay_tok, new_cons(make_integer(0), nullptr));
      return true;
    case 212:
      value->list = new_cons(delay_tok, new_cons(expression_object(&top[0]), nullptr));
      return true;
    case 214:
      no_list(value);
      return true;
    // ---- Variable assignments ----
    case 233:
      // The target is checked in its own reduction, ahead of the one that builds the assignment.
      error_checking_for_variable_target(&top[0]);
      return true;
    case 234:
      // A name left undeclared in the value (a call of an unknown
      // function) is reported now: the value is complete.
      confirm_error_message();
      variable_assignment_statement(value, &top[-4], &top[-1]);
      return true;
    case 235:
      no_list(value);
      return true;
    // ---- If ----
    case 243:
      build_if_condition(value, &top[0]);
      return true;
    case 244:
      no_list(value);
      value->status = 0;
      return true;
    case 246:
      xptMsgManager(package_name, module_name, SEV_WARNING, 21);
      return true;
    case 245:
      return true;
    case 247:
      build_if_statement(value, &top[-5], &top[-3], &top[-2], &top[-1]);
      return true;
    case 248:
    case 256:
      no_list(value);
      return true;
    case 249:
      return true;
    case 250:
      // The first part is taken over whole, with its status and type; later ones are only appended
      // to the list.
      if (!value->head) {
        *value = top[0];
      } else {
        nconc_stack_lists(value, &top[0]);
      }
      return true;
    case 251:
      return true;
    case 252:
      build_elsif_head(value, &top[-1]);
      return true;
    case 253:
    case 254:
      no_list(value);
      value->status = 0;
      // Even a failed condition leaves the colon, so the scanner recognises the start of the
      // following statement.
      value->token = colon_tok;
      return true;
    case 255:
      build_elsif_statement(value, &top[-1], &top[0]);
      return true;
    case 257:
      // An else part is wrapped as ((begin s1 s2)), ready to be linked in as one element.
      value->head = value->tail = new_cons(new_cons(begin_tok, top[0].head), nullptr);
      return true;
    // ---- Case ----
    case 258:
      case_expression(&top[0]);
      *value = top[0];
      return true;
    case 259: {
      yystype_record* e = &top[-5];
      yystype_record* alternatives = &top[-3];
      slisp_object* x = expression_object(e);
      // The node needs a good expression and a first alternative that is not NIL; otherwise the
      // statement becomes an empty list.
      const bool built = e->status && x && alternatives->head && as_cons(alternatives->head)->car;
      no_list(value);
      // Alternatives follow the expression directly: (case x alt1 alt2).
      if (built) value->head = new_cons(case_tok, new_cons(x, alternatives->head));
      // Outside the test above, to balance case_expression on failed statements too. Skipping it
      // would leave later choices checked against this statement's.
      leave_old_case_scope();
      return true;
    }
    case 260:
    case 266:
      no_list(value);
      return true;
    case 261:
      return true;
    case 262:
      nconc_stack_lists(value, &top[0]);
      return true;
    case 263:
      // Raised while the choices are parsed and lowered by production 264 once they end.
      in_case_item = 1;
      return true;
    case 264:
      in_case_item = 0;
      value->token = colon_tok;
      return true;
    case 265: {
      slisp_object* choices = replace_range_by_enumeration(top[-2].head);
      // One alternative reads (choices (begin s1 s2)); ranges among the choices have been replaced
      // beforehand.
      slisp_object* alternative = new_cons(choices, new_cons(new_cons(begin_tok, top[0].head), nullptr));
      value->head = value->tail = new_cons(alternative, nullptr);
      value->list = nullptr;
      return true;
    }
    // ---- Loops ----
    case 274:
      // A loop without a scheme becomes a while loop on the constant true. Status 3 marks the
      // while forms, next to 1 and 2 for the for loops.
      value->head = new_cons(while_tok, new_cons(stdpas_true_id, nullptr));
      value->status = 3;
      return true;
    case 276:
      value->head = new_cons(while_tok, new_cons(expression_object(&top[0]), nullptr));
      value->status = top[0].status ? 3 : 0;
      return true;
    case 275:
      xptMsgManager(package_name, module_name, SEV_INFORMATION, 5);
      no_list(value);
      value->status = 0;
      return true;
    case 277:
      xptMsgManager(package_name, module_name, SEV_INFORMATION, 4);
      no_list(value);
      value->status = 0;
      return true;
    case 279:
      for_scheme(value, &top[-2], &top[0]);
      return true;
    case 267: {  // $$21 after END LOOP (a for loop's scope is closed by the declarations)
      yystype_record* scheme = &top[-4];
      if (scheme->status >= 1 && scheme->status <= 3 && scheme->head) {
        // The body is appended to the scheme in place, giving for example (while c (begin s1 s2)).
        // The list is known to be non-empty, so its first cell stays valid and needs no storing
        // back.
        nconc(scheme->head, new_cons(new_cons(begin_tok, top[-2].head), nullptr));
      } else {
        // An unusable scheme is emptied, so 268 passes on a statement without a node and the body
        // is dropped.
        scheme->head = nullptr;
        scheme->status = 0;
      }
      return true;
    }
    case 268: {
      check_labels(top[-8].id, &top[-1], "loop label", top[-8].vleft);
      // Saved because copying the finished scheme would overwrite the token already set for this
      // statement. The scheme lies at top[-7] here and is the same entry that 267 saw at top[-4].
      token_record* token = value->token;
      *value = top[-7];
      value->token = token;
      return true;
    }
    // ---- Next, exit, return ----
    case 280:
      not_implemented("Next statement");
      return true;
    case 286:
      not_implemented("Exit statement");
      return true;
    case 281:
    case 282:
    case 283:
    case 284:
    case 285:
    case 287:
    case 288:
    case 289:
    case 291:
      no_list(value);
      return true;
    case 290: {
      no_list(value);
      id_record* f = pofscope ? pofscope->owner : nullptr;
      // A return yields a node only within the sequential body of a function; elsewhere the list
      // stays empty.
      if (!f || f->id_class != IC_FUNCTION || !in_sequential_body) return true;
      slisp_object* x = expression_object(&top[-1]);
      // Returning a value is expressed as an assignment to the function's own identifier: return x
      // in f gives (c_or_bif NIL (assignment f x)). As in variable assignments, an aggregate or
      // status 6 puts rparen_tok in the plain slot.
      slisp_object* plain = (top[-1].status == 6 || is_aggregate(x)) ? static_cast<slisp_object*>(rparen_tok)
                                                                      : list3(assignment_tok, f, x);
      value->head = list3(c_or_bif_tok, nullptr, plain);
      return true;
    }
    default:
      // False tells the caller that the production is not handled here; value has not been
      // touched.
      return false;
  }
}

}  // namespace vh
