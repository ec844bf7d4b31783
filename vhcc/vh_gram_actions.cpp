// The grammar's semantic actions (see vh_gram_actions.h).
#include "vhcc/vh_gram_actions.h"

#include <cstdlib>

#include "vhcc/front_standins.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_tokens.h"

namespace vh {

const char* work_libpath = ".";

namespace {

// Production 1, before the first design unit: a fresh program, the file's
// outermost scope named after it, and the packages of earlier sources.
void begin_design_file() {
  program_init();
  yystype_record v{};
  v.token = new_token(XIDENT, const_cast<char*>(program_name));
  enter_new_pof_scope(&v, IC_MODULE);
  no_name_scope = currentscope;
  const char* work = std::getenv("WORK");
  work_libpath = work ? save_string(work) : save_string(".");
}

}  // namespace

void gram_action(int production, yystype_record* value, yystype_record* top, int length) {
  // A reduction ending in ";" or a label's ":" keeps that token, so that the
  // scanner sees statement boundaries through reduced lists too.
  if (length > 0 && top->token && (top->token == semicolon_tok || top->token == colon_tok))
    value->token = top->token;
  switch (production) {
    case 1:
      begin_design_file();
      break;
    case 168:  // $$12, before each sequential statement
    case 170:  // $$13
    case 252:  // an elsif branch's condition
    case 253:
    case 254:
    case 264:  // $$20, after a case alternative's choices
      value->token = colon_tok;
      break;
    case 221:  // choices
    case 222:
      value->token = choices_tok;
      break;
    case 361:  // $$32, before an architecture's BEGIN
      procedure_call_allowed();
      break;
    case 362:  // the architecture's end
      procedure_call_not_allowed();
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

void gram_error(const char* text) { yyerror(text); }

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
