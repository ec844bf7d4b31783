// Shared set-up of the scanner's tests: the semantic layer's test world,
// the token records, and a scanner reading a text from memory that shifts
// every value onto a value stack as a parser would.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/vh_predefined.h"
#include "vhcc/tests/vh_test_env.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_tokens.h"

namespace vh::test {

struct Tok {
  int code;
  std::string text;  // the token record's text ("" without a record)
  int line;
  const_record* constant;
  token_record* token;
  id_record* id;
  std::int32_t vleft;
};

inline void init_scan_world() {
  init_world();
  reset_messages();
  init_tokens();
  if (!ptr2bit) ptr2bit = new_type(TC_ENUMERATION);
  procedure_call_ok = 0;
  current_funcid = nullptr;
  yyvs_base = yyvs_top = nullptr;
  file_name = save_string("t.vhd");
}

// Scans the whole text; `errors` gets what the messages wrote to standard
// error. Each value is shifted onto a stack the statement tests read.
inline std::vector<Tok> scan(const std::string& text, std::string* errors = nullptr) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (text.empty()) in = std::tmpfile();
  yyin = in;
  yylineno = 1;
  lexinit();
  std::vector<yystype_record> stack;
  stack.reserve(text.size() + 8);
  yyvs_base = stack.data();
  yyvs_top = nullptr;
  std::vector<Tok> out;
  testing::internal::CaptureStderr();
  for (int code = yylex(); code != 0; code = yylex()) {
    out.push_back(Tok{code, yylval.token ? yylval.token->text : "", yylineno, yylval.constant,
                      yylval.token, yylval.id, yylval.vleft});
    stack.push_back(yylval);
    yyvs_top = &stack.back();
  }
  const int again = yylex();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(again, 0) << "end of input is returned again";
  if (errors) *errors = err;
  yyvs_base = yyvs_top = nullptr;
  std::fclose(in);
  yyin = nullptr;
  return out;
}

inline std::vector<int> codes(const std::vector<Tok>& toks) {
  std::vector<int> c;
  for (const Tok& t : toks) c.push_back(t.code);
  return c;
}

}  // namespace vh::test
