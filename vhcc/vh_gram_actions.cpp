// The grammar's semantic actions (see vh_gram_actions.h).
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_seq_actions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "vhcc/vh_attrs.h"
#include "vhcc/vh_concurrent_actions.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_expr_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_interface_actions.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_smo.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_use.h"

namespace vh {

const char* work_libpath = ".";
int in_case_item = 0;
int in_process = 0;
int in_model = 0;
int in_port_map_aspect = 0;
const char* program_name = "No_Name";
slisp_object* concur_sig_assignments = nullptr;

id_record* implicit_libid = nullptr;
int in_library_clause = 0;
int in_use_clause = 0;
int in_entity_declaration = 0;
int in_package_decl = 0;
int in_architecture_declarations = 0;
id_record* architecture_entity_id = nullptr;
int in_component_declaration = 0;
int in_proc_declaration = 0;
int in_function_declaration = 0;
int in_generic_clause = 0;
int in_subprogram_body = 0;

namespace {

const char* text_of(const yystype_record* v) { return v->token && v->token->text ? v->token->text : ""; }

// The start of a subprogram declaration: the subprogram declared before
// under that name, or a new one with its own scope (left at the end of the
// specification, reentered by the body).
void begin_subprogram(yystype_record* name, int id_class) {
  id_record* known = search_an_IDtree(currentscope, text_of(name), id_class);
  if (known && known->id_class == id_class) {
    name->id = known;
    declaration_suppressed = 1;
  } else {
    enter_new_pof_scope(name, id_class);
    if (name->id) name->id->saved_scope = currentscope;
  }
  if (id_class == IC_PROCEDURE) in_proc_declaration = 1;
  else in_function_declaration = 1;
  name->vleft = yylineno;
}

// The end of a subprogram specification: its formal parameters.
// A procedure's type is NULL, a function's its result type.
void end_subprogram(yystype_record* value, const yystype_record* name, slisp_object* params,
                    type_record* result) {
  if (declaration_suppressed) {
    declaration_suppressed = 0;
  } else {
    leave_old_scope();
    pofscope = currentscope;
    if (name->id && params) putprop(name->id, params, pkey_formal_params);
    if (name->id) name->id->type = result;
  }
  in_proc_declaration = in_function_declaration = 0;
  *value = *name;
}

bool same_word(const char* a, const char* b) {
  if (!a) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}


void warn(int code, const char* a) { xptMsgManager(package_name, module_name, SEV_WARNING, code, a); }
void warn15(const char* what, const char* kind) {
  xptMsgManager(package_name, module_name, SEV_WARNING, 15, what, kind);
}
void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

// A library name other than work and ieee is mapped to the work library.
void check_library_name(const yystype_record* v) {
  if (!same_word(text_of(v), "work") && !same_word(text_of(v), "ieee")) warn(25, text_of(v));
}

// Production 1, before the first design unit: a fresh program, the file's
// outermost scope named after it, and the packages of earlier sources.
void begin_design_file() {
  program_init();
  yystype_record v{};
  v.token = new_token(XIDENT, const_cast<char*>(program_name));
  enter_new_pof_scope(&v, IC_MODULE);
  no_name_scope = currentscope;
  reset_concurrent_collectors();
  // The packages of the sources compiled before, the standard logic package
  // visible without a use clause, and their subprograms.
  if (package_scope) {
    avl_operate(package_scope->ids, carryin_package);
    id_record* std_logic = search_an_IDtree(no_name_scope, "ombrel_std_logic_1164", IC_PACKAGE);
    if (std_logic && std_logic->id_class == IC_PACKAGE)
      ins(&currentscope->uses, copy_id(std_logic), std_logic->name);
    if (package_scope->owner && no_name_scope->owner) {
      if (slisp_object* subprograms = get(package_scope->owner, pkey_subprograms))
        putprop(no_name_scope->owner, subprograms, pkey_subprograms);
    }
  }
  const char* work = std::getenv("WORK");
  work_libpath = work ? save_string(work) : save_string(".");
  implicit_libid = new_id(IC_LIBRARY);
  implicit_libid->name = save_string("work");
  putprop(implicit_libid, make_string(save_string(work_libpath)), pkey_libpath);
  in_library_clause = in_use_clause = 0;
  in_entity_declaration = in_package_decl = in_architecture_declarations = 0;
  architecture_entity_id = nullptr;
}

// Appends the list of `more` to that of `value` (head/tail).
void append_list(yystype_record* value, const yystype_record* more) {
  if (!more->head) return;
  if (!value->head) {
    value->head = more->head;
  } else {
    static_cast<cons_cell*>(value->tail)->cdr = more->head;
  }
  value->tail = more->tail;
}

// Opens the scope of a design unit named by `name` (class `id_class`).
void open_unit_scope(yystype_record* name, int id_class) {
  enter_new_pof_scope(name, id_class);
  if (name->id) name->id->saved_scope = currentscope;
  pofscope = currentscope;
}

// Reopens the scope of a unit declared before (an entity for its
// architecture, a package for its body), or opens a fresh one.
// Returns true when the unit was found.
bool reopen_unit_scope(yystype_record* name, int id_class) {
  bool found = false;
  if (refdef_ident(currentscope, name, 2, id_class) && name->id && name->id->saved_scope) {
    currentscope = name->id->saved_scope;
    found = true;
  } else {
    enter_brand_new_pof_scope(name, id_class);
    if (name->id) name->id->saved_scope = currentscope;
  }
  pofscope = currentscope;
  name->status = found ? 1 : 0;
  return found;
}

// A new entity or package scope sees the packages the source uses, and
// their character literals.
void share_used_packages() {
  if (!no_name_scope || !currentscope || currentscope == no_name_scope) return;
  currentscope->uses = no_name_scope->uses;
  avl_operate(currentscope->uses, carryover_chars_from_pkg);
}

void close_unit_scope() {
  leave_old_scope();
  pofscope = currentscope;
}

}  // namespace

void gram_action(int production, yystype_record* value, yystype_record* top, int length) {
  // A reduction ending in ";" or a label's ":" keeps that token, so that the
  // scanner sees statement boundaries through reduced lists too.
  if (length > 0 && top->token && (top->token == semicolon_tok || top->token == colon_tok))
    value->token = top->token;
  // An empty production reads no text: the scanner's context stays that of
  // the value to its left.
  if (length == 0) value->token = top->token;
  if (interface_action(production, value, top, length)) return;
  if (decl_action(production, value, top, length)) return;
  if (expr_action(production, value, top, length)) return;
  if (concurrent_action(production, value, top, length)) return;
  if (seq_action(production, value, top, length)) return;
  switch (production) {
    case 1:
      begin_design_file();
      break;
    case 221:  // choices
    case 222:
      value->token = choices_tok;
      break;
    // Context clauses.
    case 15:
      in_library_clause = 1;
      break;
    case 16:
      in_library_clause = 0;
      break;
    case 95:  // the first name of a library clause
      if (in_library_clause) check_library_name(&top[0]);
      break;
    case 384:
      in_use_clause = 1;
      break;
    case 385:
      in_use_clause = 0;
      break;
    // Names inside a use clause: the list of the selected name's identifiers.
    case 27:  // the library prefix
      if (in_use_clause) {
        check_library_name(&top[0]);
        value->id = implicit_libid;
        value->head = value->tail = new_cons(implicit_libid, nullptr);
        value->status = 1;
        value->vtype = nullptr;
      }
      break;
    case 33:  // suffix : XIDENT
      if (in_use_clause) {
        id_record* id = new_id(IC_PACKAGE);
        id->name = save_string(text_of(&top[0]));
        value->id = id;
        value->head = value->tail = new_cons(id, nullptr);
      }
      break;
    case 35:  // suffix : XALL
      if (in_use_clause) {
        value->id = stdvhdl_all_id;
        value->head = value->tail = new_cons(stdvhdl_all_id, nullptr);
      }
      break;
    case 31:
      if (in_use_clause) {
        append_list(value, &top[0]);
      } else {
        not_implemented("Selected name");
        value->status = 0;
      }
      break;
    case 26:
      not_implemented("Selected name");
      value->status = 0;
      break;
    case 386:
    case 387:
      if (in_use_clause) process_use_selected_name(top[0].head);
      break;
    // Entity declaration.
    case 292:
      top[0].vleft = yylineno;
      break;
    case 293:
      open_unit_scope(&top[0], IC_ENTITY);
      share_used_packages();
      init_entity_declaration();
      in_entity_declaration = 1;
      in_model = 1;
      record_current_hard_error_count();
      current_idclass = 0;
      break;
    case 294:  // $$25, after the generic clause
      if (pofscope && pofscope->owner && top[0].head) putprop(pofscope->owner, top[0].head, pkey_generics);
      break;
    case 295:  // $$26, before END
      if (!new_hard_error_found()) generate_cdl_file();
      if (currentscope && currentscope->owner) {
        if (cons_cell* head = as_cons(get(currentscope->owner, pkey_head)); head && as_cons(head->cdr))
          as_cons(head->cdr)->car = nullptr;
      }
      in_entity_declaration = 0;
      close_unit_scope();
      in_model = 0;
      break;
    case 296:
      if (top[-11].id) check_labels(top[-11].id, &top[-1], "entity name", top[-13].vleft);
      break;
    case 309:
      warn15("Statements in entity declaration", "statements");
      break;
    case 311:
    case 315:
      warn15("Concurrent assertion statement inside entity declaration", "statement");
      break;
    case 312:
    case 316:
      warn15("Assertion statement inside entity declaration", "statement");
      break;
    case 313:
    case 317:
      warn15("Null statement inside entity declaration", "statement");
      break;
    case 314:
    case 318:
      warn15("Process assignment statement inside entity declaration", "statement");
      break;
    // Architecture body.
    case 359:
      top[0].vleft = yylineno;
      break;
    case 360:
      if (reopen_unit_scope(&top[0], IC_ENTITY)) reset_model_type();
      concur_sig_assignments = nullptr;
      in_model = 1;
      architecture_entity_id = top[0].id;
      in_architecture_declarations = 1;
      break;
    case 361:  // $$32, before an architecture's BEGIN
      procedure_call_allowed();
      in_architecture_declarations = 0;
      break;
    case 362:  // the architecture's end
      close_plb_file();
      if (architecture_entity_id) {
        if (!new_hard_error_found()) smo_sms(architecture_entity_id, top[-3].head);
        check_for_warnings();
        close_unit_scope();
        in_model = 0;
      }
      procedure_call_not_allowed();
      if (new_hard_error_found()) {
        rm_plbfile(text_of(&top[-9]));
      } else if (currentscope && currentscope->owner) {
        // The concurrent signal assignments collected in the statement part.
        slisp_object* assignments = concur_sig_assignments ? concur_sig_assignments : new_cons(nullptr, nullptr);
        putprop(currentscope->owner, new_cons(begin_tok, assignments), pkey_concurrent);
        eval_print(currentscope->owner);
      }
      if (architecture_entity_id && currentscope && currentscope->owner) {
        remprop(currentscope->owner, pkey_pof);
        remprop(currentscope->owner, pkey_var);
      }
      // The end label is compared with the architecture's name as written.
      check_labels(top[-11].id ? top[-11].id : make_id(IC_LABEL, save_string(text_of(&top[-11]))),
                   &top[-1], "architecture name", top[-13].vleft);
      if (work_libpath && std::strcmp(work_libpath, ".") != 0) mv_beh_outfiles(text_of(&top[-9]));
      architecture_entity_id = nullptr;
      break;
    // Package declaration and body.
    case 449:
      top[0].vleft = yylineno;
      break;
    case 450:
      open_unit_scope(&top[0], IC_PACKAGE);
      share_used_packages();
      record_current_hard_error_count();
      in_package_decl = 1;
      break;
    case 451:
      in_package_decl = 0;
      close_unit_scope();
      break;
    case 467:
      top[-1].vleft = yylineno;
      break;
    case 468:
      reopen_unit_scope(&top[0], IC_PACKAGE);
      break;
    case 452: {
      id_record* pkg = top[-7].id;
      if (!pkg && as_cons(top[-7].head)) pkg = as_id(as_cons(top[-7].head)->car);
      check_labels(pkg, &top[-1], "package label", top[-9].vleft);
      break;
    }
    case 469:
      close_unit_scope();
      check_labels(top[-6].id, &top[-1], "package body label", top[-9].vleft);
      break;
    // Interface lists: the refused forms.
    case 346:
      if (top[0].status == 1) not_implemented("Default value of paramaters or ports");
      break;
    case 351:
      not_implemented("Variable parameters");
      break;
    case 352:
      value->token = in_tok;
      break;
    case 354:
    case 355:
    case 356:
      if (in_function_declaration)
        xptMsgManager(package_name, module_name, SEV_ERROR, 12, "Formal parameters of functions", "IN");
      break;
    case 358:
      warn15("Bus indication", "declaration");
      break;
    // Component declarations.
    case 420:
      enter_new_pof_scope(&top[0], IC_COMPONENT);
      if (top[0].id) top[0].id->saved_scope = currentscope;
      portid_cellhead = nullptr;
      in_component_declaration = 1;
      break;
    case 421:
      close_unit_scope();
      in_component_declaration = 0;
      // The component's identifier is on its name (the mid-rule action
      // declared it there).
      if (id_record* component = top[-6].id ? top[-6].id : top[-5].id) {
        if (top[-3].head) putprop(component, top[-3].head, pkey_formal_params);
        if (in_package_decl && portid_cellhead) putprop(component, portid_cellhead, pkey_component_ports);
      }
      break;
    case 423:
    case 428:
      value->head = value->tail = nullptr;
      break;
    case 430:
      in_generic_clause = 1;
      break;
    case 432:
      not_implemented("User defined generic aspect");
      break;
    // Subprograms.
    case 433:
      current_funcid = nullptr;
      break;
    case 434:
      declare_ident(&top[0], IC_PROCEDURE);
      value->vleft = yylineno;
      not_implemented("Procedure declaration");
      break;
    case 437:
      value->status = 2;
      not_implemented("Procedure declaration");
      break;
    case 435:
      begin_subprogram(&top[0], IC_PROCEDURE);
      break;
    case 436:
      end_subprogram(value, &top[-4], top[-1].head, nullptr);
      break;
    case 438:
      begin_subprogram(&top[0], IC_FUNCTION);
      break;
    case 439:
      end_subprogram(value, &top[-3], nullptr, mark_type(&top[0]));
      current_funcid = value->id;
      break;
    case 442:
      value->status = 2;
      break;
    case 443:  // a subprogram body, after IS
      if (top[-1].id && top[-1].id->saved_scope) {
        currentscope = top[-1].id->saved_scope;
        pofscope = currentscope;
      } else {
        enter_brand_new_pof_scope(&top[-1], top[-1].id ? top[-1].id->id_class : IC_PROCEDURE);
        pofscope = currentscope;
      }
      in_subprogram_body = 1;
      break;
    case 444:  // after the body's END
      check_for_warnings();
      close_unit_scope();
      current_funcid = nullptr;
      break;
    case 445:
      in_subprogram_body = 0;
      break;
    // Configurations: accepted and ignored.
    case 377:
      value->vleft = yylineno;
      warn15("Configuration declaration", "declaration");
      break;
    case 388:
      warn15("Block configuration", "declaration");
      break;
    case 395:
      warn15("Configuration statement", "statement");
      break;
    case 396:
    case 397:
      warn15("Configuration specification", "statement");
      break;
    case 398:
      warn15("Component configuration", "statement");
      break;
    default:
      break;
  }
}

int gram_lex(yystype_record* lval) {
  int code = yylex();
  if (code < 0) code = 0;
  *lval = yylval;
  return code;
}

namespace {

// The statement a syntax error stops in, when it is one the compiler
// refuses by name: an architecture statement whose label is followed by
// `for` or `if` (a generate statement) or by `entity` (an entity
// instantiation), where the parser's value stack holds the keyword on top
// and the label's value below it; or one that begins with "(" (an
// aggregate target), the lookahead token.
const char* refused_statement() {
  if (!architecture_entity_id || in_architecture_declarations || in_process || !yyvs_top ||
      yyvs_top <= yyvs_base)
    return nullptr;
  const token_record* keyword = yyvs_top->token;
  // "(" where a statement begins (after the statement part's BEGIN or the
  // ";" of the statement before): an aggregate target.
  const token_record* next = yylval.token;
  if (next && next->code == XLPAREN && keyword && (keyword->code == XBEGIN || keyword == semicolon_tok))
    return "Aggregate target ((a, b) <= ...)";
  if (!keyword || (yyvs_top - 1)->token != colon_tok) return nullptr;
  switch (keyword->code) {
    case XFOR: return "Generate statement (label : for ... generate)";
    case XIF: return "Generate statement (label : if ... generate)";
    case XENTITY: return "Entity instantiation (label : entity ...)";
    default: return nullptr;
  }
}

}  // namespace

namespace {
bool statement_recovered = false;  // set by recovered_statement, read once
}  // namespace

void recovered_statement() { statement_recovered = true; }

bool take_recovered_statement() {
  const bool was = statement_recovered;
  statement_recovered = false;
  return was;
}

void gram_error(const char* text) {
  if (text && std::strcmp(text, "syntax error") == 0) {
    if (const char* what = refused_statement()) {
      not_implemented(what);
      return;
    }
  }
  yyerror(text);
}

int yyparse() {
  static int trace = 0;  // kept from call to call
  if (const char* level = std::getenv("YYDEBUG"); level && *level >= '0' && *level <= '9')
    trace = *level - '0';
  // No token read yet: a syntax error at the end of input is then error 102.
  init_yylval(&yylval);
  yylval.token = nullptr;
  int result = gram_parse(trace);
  yyvs_base = yyvs_top = nullptr;
  return result;
}

}  // namespace vh
