// Subprogram inlining: the guidance language has no calls, so every
// function or procedure call of a process is expanded in place. Formals are
// written as their actuals, locals under names prefixed with the
// subprogram's name and the run's expansion count, and a function's value
// goes through its result identifier. Optional comment blocks frame each
// expansion; the procedures section lists the owner's subprograms.
#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"

namespace vh {

std::int32_t print_proc_section_flag = 0;
std::int32_t print_main_section_flag = 0;
std::int32_t function_or_task_invocation = 0;
std::int32_t normalize_logical_expression = 1;
// Counts up once per expansion and is not lowered when one ends. The number goes into the name
// prefix, so two expansions of one subprogram get different local names.
std::int32_t number_of_subprogram_invocation = 0;
// A list of three items per open expansion, innermost first: an unused null, the root of its names
// base, and the cell of the enclosing expansion. Null means no expansion is open.
slisp_object* subprogram_invocation_stack_top = nullptr;
std::string new_variable_buffer;

namespace {

// The subprograms whose expansion is in progress, outermost first.
std::vector<id_record*>& expansions_in_progress() {
  static std::vector<id_record*> list;
  return list;
}

void hazard(int code, const char* where) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, code, where, current_line_number);
}

// The root travels in the cell as a cast pointer. It is not a list object, so it must be cast back
// here and not handed to the list functions.
names_base_node* root_of(slisp_object* cell) { return reinterpret_cast<names_base_node*>(nth(1, cell)); }

// A name's node in one base, without entering it.
names_base_node* find_in_base(const char* name, names_base_node* root) {
  if (!name || !root) return nullptr;
  // The search starts at the root's right child because the root carries the expansion's prefix as
  // its name, not an identifier. The comparison ignores case, as VHDL names do.
  for (names_base_node* n = root->right; n;) {
    const int c = xpt_strcasecmp(name, n->name);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

bool has_mapped_name(const names_base_node* n) { return n && n->owner && n->owner[0]; }

// Writes one comment piece to the procedure stream (while the procedures
// section is on) and to the main program stream (while the invocation
// comments are on). `write` prints through main_program_file, which points
// at the copy's stream for the duration.
template <class F>
void comment(F&& write) {
  // With both flags on, the piece is called twice, so it may only print: a counter or a names base
  // entry changed inside it would be changed twice.
  if (print_proc_section_flag && procedure_file) {
    FILE* saved = main_program_file;
    main_program_file = procedure_file;
    write(false);
    main_program_file = saved;
  }
  if (print_main_section_flag && main_program_file) write(true);
}

void name_with_dimensions(const char* name, id_record* id) {
  std::fputs(name ? name : "", main_program_file);
  dimension_information_on = 1;
  generate_dimension_information(id);
}

const char* mode_text(id_record* formal) {
  // A formal without a mode property counts as mode 0 and prints as an input, which is also the
  // VHDL default.
  const_record* m = as_const(get(formal, pkey_mode));
  const std::int32_t v = m ? m->value.i : 0;
  return v == 0 ? " (in)" : v == 1 ? " (out)" : v == 2 ? " (inout)" : "";
}

void stacked_lines(bool main_copy) {
  (void)main_copy;
  if (!show_line_number) return;
  std::fputs(" # line ", main_program_file);
  for (std::int32_t i = 0; i <= subprogram_invocation_line_number_stack_top && i < 128; ++i)
    std::fprintf(main_program_file, i == 0 ? "%d" : ", %d", subprogram_invocation_line_number_stack[i]);
}

// The width shows the nesting depth, ten characters per stacked call line, so a call inside a call
// prints twenty. Opening and closing rows match because both are printed while the call's own line
// is on the stack.
void braces(const char* ten) {
  std::fputs("\n;", main_program_file);
  for (std::int32_t i = 0; i <= subprogram_invocation_line_number_stack_top && i < 128; ++i)
    std::fputs(ten, main_program_file);
  std::fputs("\n", main_program_file);
}

// Error 5 through the gate of slot 16: the run ends with status 1.
void argument_mismatch() {
  if (display_error_message(16)) {
    xpt_error(kyp_name, software_name, BIF_ERROR, 5, current_line_number);
    bif_exit(1);
  }
}

}  // namespace

// Builds a new list of the subprogram and its prepared actuals, leaving the call itself as it was.
// Each actual becomes something the mapping can name: a plain variable stays, a function call is
// expanded and replaced by its result identifier, and another expression or a constant goes into a
// Z temporary.
slisp_object* generate_subprogram_invocation_in_actual_argument(slisp_object* call) {
  cons_cell* head = as_cons(call);
  slisp_object* result = new_cons(head ? head->car : nullptr, nullptr);
  cons_cell* tail = as_cons(result);
  cons_cell* actual = head ? as_cons(head->cdr) : nullptr;
  cons_cell* formal = head ? as_cons(get(as_id(head->car), pkey_formal_params)) : nullptr;
  for (; actual && formal; actual = as_cons(actual->cdr), formal = as_cons(formal->cdr)) {
    slisp_object* a = actual->car;
    slisp_object* prepared = nullptr;
    id_record* id = as_id(a);
    if ((id && id->id_class != IC_CONSTANT && !get_value(id)) || check_function_call(a)) {
      if (check_function_call(a)) {
        current_line_number = expand_without_index_variables(a);
        // The value of this call is its own result identifier (a later
        // expansion of the same function gets another).
        prepared = get_temp(a) ? get_temp(a) : nth(0, a);
      } else {
        prepared = a;
      }
    } else {
      current_line_number = expand_without_index_variables(a);
      normalize_logical_expression = 0;
      id_record* f = as_id(formal->car);
      // The temporary takes the formal's range, not one derived from the expression: a formal of 7
      // downto 0 gives a temporary with bounds 7 and 0. For a scalar formal the range is cleared
      // first.
      if (f && check_vector_type(f)) {
        std::int32_t l = 0, r = 0;
        get_vector_range(f, &l, &r);
        set_temp_index_range(as_const(make_integer(l)), as_const(make_integer(r)));
      } else {
        set_temp_index_range(nullptr, nullptr);
      }
      prepared = create_new_or_get_old_ztemp_for_exp(a, 0);
      // The range is shared state, so it is cleared again before temporaries that belong to no
      // formal are made.
      set_temp_index_range(nullptr, nullptr);
    }
    tail->cdr = new_cons(prepared, nullptr);
    tail = as_cons(tail->cdr);
  }
  // Leftover actuals or formals are found again by the mapping.
  for (; actual; actual = as_cons(actual->cdr)) {
    tail->cdr = new_cons(actual->car, nullptr);
    tail = as_cons(tail->cdr);
  }
  return result;
}

// Walks actuals and formals in step and enters each formal in the new expansion's names base, with
// the name and class it is to be printed under. The enclosing base is the caller's and is null for
// a call made outside an expansion.
void map_actual_arguments_to_formals(slisp_object* prepared, names_base_node* enclosing, names_base_node* root) {
  cons_cell* actual = as_cons(as_cons(prepared)->cdr);
  cons_cell* formal = as_cons(get(as_id(nth(0, prepared)), pkey_formal_params));
  for (; actual; actual = as_cons(actual->cdr), formal = as_cons(formal->cdr)) {
    if (!formal) {
      argument_mismatch();
      return;
    }
    id_record* a = as_id(actual->car);
    id_record* f = as_id(formal->car);
    if (!a || !f) {
      hazard(1, "map_actual_arguments_to_formals");
      continue;
    }
    const char* s = a->name;
    // An actual that is a formal or local of the enclosing expansion stands
    // for what that one maps to.
    id_record* stands_for = a;
    // One lookup is enough at any depth, since the enclosing base already holds the final name. If
    // outer formal a stands for signal s and the body passes a to inner formal b, then b is
    // entered with s directly, not with a.
    if (names_base_node* n = find_in_base(a->name, enclosing); n && has_mapped_name(n)) {
      s = n->owner;
      if (n->identifier) stands_for = n->identifier;
    }
    // The comment shows the actual under its own name, before the enclosing expansion's mapping is
    // applied, so it can differ from the name in the generated code.
    comment([&](bool) {
      std::fputs(";     ", main_program_file);
      name_with_dimensions(a->name, a);
      std::fputs("   :   ", main_program_file);
      name_with_dimensions(f->name, f);
      std::fputs(mode_text(f), main_program_file);
      std::fputs("\n", main_program_file);
    });
    check_name_conflict(a->name, f, root, 1);
    // The entry made by the call above is handed back through this global, so it has to be read
    // before another name is entered.
    names_base_node* node = id_in_subprogram_name_base;
    if (!node) continue;
    id_record* identifier = stands_for;
    std::string mapped = s ? s : "";
    // A function name as actual stands for the value of its expansion, so the recorded result
    // identifier replaces whatever the enclosing base gave.
    if (a->id_class == IC_FUNCTION) {
      if (id_record* t = as_id(get_temp(a))) {
        identifier = t;
        mapped = t->name ? t->name : "";
      }
    }
    node->owner = save_string(mapped.c_str());
    node->identifier = identifier;
    node->id_class = identifier->id_class;
  }
  // Formals are left over, so the call had too few actuals; too many are caught inside the loop.
  if (formal) argument_mismatch();
}

// Expands one call in place: prepares the actuals, opens a names base, maps formals and locals,
// generates the body, then unwinds. The order matters, because the body's identifiers are printed
// through the mappings entered before it.
void generate_subprogram_invocation(slisp_object* call) {
  id_record* sub = as_id(nth(0, call));
  if (!sub || !sub->name) {
    hazard(1, "generate_subprogram_invocation");
    return;
  }
  // A subprogram that calls itself, directly or through another, would be
  // expanded without end: the call is refused.
  for (id_record* p : expansions_in_progress()) {
    // Compared by record, not by name, so overloaded subprograms of one name may call each other.
    // The refusal comes before any state is saved or pushed and so has nothing to undo.
    if (p == sub) {
      if (display_error_message(13)) xpt_error(kyp_name, software_name, BIF_ERROR, 19, sub->name, current_line_number);
      return;
    }
  }
  const bool function = sub->id_class == IC_FUNCTION;
  slisp_object* saved_top = nullptr;
  slisp_object* saved_conj = nullptr;
  std::int32_t saved_level = 0, saved_len = 0;
  save_cond_status(&saved_top, &saved_level, &saved_conj, &saved_len);
  // The line stack holds 128 entries. A deeper call is still expanded but does not record its
  // line, and the flag keeps the end from popping an entry that belongs to an outer call.
  const bool pushed = subprogram_invocation_line_number_stack_top < 127;
  if (pushed) subprogram_invocation_line_number_stack[++subprogram_invocation_line_number_stack_top] = current_line_number;

  // Calls in the actuals are expanded first (f(f(x)) is no recursion).
  slisp_object* prepared = generate_subprogram_invocation_in_actual_argument(call);
  expansions_in_progress().push_back(sub);
  // Taken after the actuals are expanded, so in f(f(x)) from a count of 0 the inner call is number
  // 1 and the outer number 2.
  const std::int32_t n = ++number_of_subprogram_invocation;
  // Must be read before the new cell is pushed; afterwards the top would be this expansion's own,
  // still empty base.
  names_base_node* enclosing = subprogram_invocation_stack_top ? root_of(subprogram_invocation_stack_top) : nullptr;
  names_base_node* root = initialize_root_of_names_base();
  slisp_object* cell = new_cons(nullptr, new_cons(reinterpret_cast<slisp_object*>(root),
                                                  new_cons(subprogram_invocation_stack_top, nullptr)));
  subprogram_invocation_stack_top = cell;

  new_variable_buffer = convert_id_to_lower_case(sub->name);
  const std::string prefix = std::string(get_new_temp(new_variable_buffer.c_str(), n)) + "__";
  // Kept on the root so that VHDL temporaries, which are not entered in the base, can be given the
  // same prefix when printed.
  root->name = save_string(prefix.c_str());
  id_record* result = make_id(IC_TEMP, save_string((prefix + sub->name).c_str()));
  result->type = sub->type;
  // Recorded under both the subprogram and this call node: a call used as an actual is looked up
  // by its node, a bare function name by its identifier.
  insert_global_temp_id_list(sub, result);
  insert_global_temp_id_list(call, result);

  comment([&](bool main_copy) {
    braces("{{{{{{{{{{");
    std::fputs(function ? ";\n; # Invoke Function:      " : ";\n; # Invoke Procedure:     ", main_program_file);
    name_with_dimensions(sub->name, sub);
    std::fputs("\n; # At:                   ", main_program_file);
    stacked_lines(main_copy);
    std::fputs("\n; # Actual argument vs Formal Argument as follows:\n", main_program_file);
  });
  map_actual_arguments_to_formals(prepared, enclosing, root);
  comment([&](bool) { std::fputs(";\n; # Local Variables vs Renamed Local Variables:\n", main_program_file); });
  for (cons_cell* c = as_cons(get(sub, pkey_subprogram_var)); c; c = as_cons(c->cdr)) {
    id_record* v = as_id(c->car);
    if (!v || !v->name) continue;
    char* own = v->name;
    char* mapped = save_string((prefix + own).c_str());
    // The declaration prints the name found in the record, so the prefixed one is put in for that
    // call only. The record is shared by all expansions and must get its own name back.
    v->name = mapped;
    if (print_vector_in_register_dec_section(v)) ++number_of_actual_registers;
    v->name = own;
    // A function's own entry declares its result register (the result
    // identifier's name); it is no local of the comment or the names base.
    if (v == sub) continue;
    comment([&](bool) {
      std::fputs(";     ", main_program_file);
      name_with_dimensions(own, v);
      std::fputs("   :   ", main_program_file);
      name_with_dimensions(mapped, v);
      std::fputs("\n", main_program_file);
    });
    // From here on, references to the local in the body print under the prefixed name.
    check_name_conflict(nullptr, v, root, 1);
    if (names_base_node* node = id_in_subprogram_name_base) {
      node->owner = mapped;
      node->identifier = v;
      node->id_class = v->id_class;
    }
  }
  comment([&](bool) {
    std::fputs(";\n;", main_program_file);
    std::fputs(std::string(71, function ? 'f' : 'p').c_str(), main_program_file);
    std::fputs("\n\n", main_program_file);
  });

  function_or_task_invocation = 1;
  generate_statement(get(sub, pkey_body));
  function_or_task_invocation = 0;

  comment([&](bool main_copy) {
    braces("}}}}}}}}}}");
    std::fputs(function ? "; # End Invoke Function:  " : "; # End Invoke Procedure: ", main_program_file);
    name_with_dimensions(sub->name, sub);
    std::fputs("\n; # At:                   ", main_program_file);
    stacked_lines(main_copy);
    std::fputs("\n\n\n", main_program_file);
  });

  // The line is popped only after the closing comment, which still lists it. The names base cell
  // goes back to the enclosing one, so the caller's identifiers are mapped by its own base again.
  if (pushed) --subprogram_invocation_line_number_stack_top;
  expansions_in_progress().pop_back();
  subprogram_invocation_stack_top = nth(2, subprogram_invocation_stack_top);
  restore_cond_status(saved_top, saved_level, saved_conj, saved_len);
}

// Prints an identifier as the innermost expansion sees it: a mapped formal or local under its
// mapped name, a VHDL temporary with the expansion's prefix, and others, or those outside an
// expansion, under their own name.
void print_out_identifier_subprogram_argument_or_variable(id_record* id) {
  if (!id || id->kind != KIND_ID) {
    hazard(1, "find_subprogram_argument_or_variable_mapping");
    if (!id || id->kind != KIND_ID) return;
  }
  names_base_node* node = nullptr;
  if (subprogram_invocation_stack_top) {
    if (check_vhdl_temp(id)) {
      node = static_cast<names_base_node*>(sf_malloc(sizeof(names_base_node)));
      node->owner = save_string((std::string(root_of(subprogram_invocation_stack_top)->name) + id->name).c_str());
      node->id_class = IC_TEMP;
    } else {
      node = bg_lookup_name_in_namebase(id->name, subprogram_invocation_stack_top);
    }
  }
  if (has_mapped_name(node)) {
    char* own = id->name;
    const std::int32_t own_class = id->id_class;
    // Renaming works on the record, so the mapped name and class are lent to it and put back right
    // after. Without that, later expansions would start from the wrong name.
    id->name = node->owner;
    id->id_class = node->id_class;
    if (const char* name = bif_rename(id, current_process_name, name_base)) std::fputs(name, main_program_file);
    id->name = own;
    id->id_class = own_class;
    // Bounds come from what the name stands for: a formal declared 7 downto 0 but mapped to an
    // actual of 15 downto 8 prints with the actual's.
    if (dimension_information_on) generate_dimension_information(node->identifier ? node->identifier : id);
    return;
  }
  if (const char* name = bif_rename(id, current_process_name, name_base)) std::fputs(name, main_program_file);
  if (dimension_information_on) generate_dimension_information(id);
}

void generate_procedures_section(id_record* owner) {
  // The helpers print through the main stream pointer, so it is pointed at the procedure stream
  // for the whole section and restored after the loop.
  FILE* saved = main_program_file;
  main_program_file = procedure_file;
  for (cons_cell* c = as_cons(get(owner, pkey_subprograms)); c; c = as_cons(c->cdr)) {
    id_record* sub = as_id(c->car);
    if (!sub) continue;
    check_name_conflict(current_process_name, sub, name_base, 0);
    const bool function = sub->id_class == IC_FUNCTION;
    std::fputs("\n\n;=======================================================================\n", main_program_file);
    std::fputs(function ? "; # Function:        " : "; # Procedure:       ", main_program_file);
    name_with_dimensions(sub->name, sub);
    const_record* line = as_const(get(sub, pkey_line_number));
    std::fprintf(main_program_file, " # line %d\n", line ? line->value.i : 0);
    std::fputs("; # Formal arguments:\n;", main_program_file);
    int count = 0;
    for (cons_cell* f = as_cons(get(sub, pkey_formal_params)); f; f = as_cons(f->cdr)) {
      id_record* formal = as_id(f->car);
      if (!formal) continue;
      std::fputs("     ", main_program_file);
      name_with_dimensions(formal->name, formal);
      std::fputs(mode_text(formal), main_program_file);
      // Starts a new comment line after every tenth name; without the semicolon the rest would not
      // be read as a comment.
      if (++count % 10 == 0) std::fputs("\n;", main_program_file);
    }
    std::fputs("\n; # Local variables:\n;", main_program_file);
    count = 0;
    for (cons_cell* v = as_cons(get(sub, pkey_subprogram_var)); v; v = as_cons(v->cdr)) {
      id_record* local = as_id(v->car);
      // A function's list of variables also holds the function itself, for its result register,
      // which is not a local.
      if (!local || local == sub) continue;
      std::fputs("     ", main_program_file);
      name_with_dimensions(local->name, local);
      if (++count % 10 == 0) std::fputs("\n;", main_program_file);
    }
    std::fputs("\n;\n;=======================================================================\n", main_program_file);
  }
  main_program_file = saved;
}

}  // namespace vh
