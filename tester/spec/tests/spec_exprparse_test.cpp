// Expression grammar: hand-worked cases (precedence, levels, tokens, names,
// error reports) and refusals of unsafe texts.
#include <gtest/gtest.h>

#include <string>

#include "tester/spec/spec_exprparse.h"
#include "tester/spec/spec_variable.h"

namespace {

// Parses expression texts and compares the printed tree, its value and unit, or the error message,
// with results worked out by hand. Most cases go through run, which parses, prints, evaluates and
// frees one text against the fixture's small set of variables. The scanner test works a level
// lower: it sets the global instance and text pointer itself, restarts the scanner and then draws
// tokens or calls the parser. The status is shared, so it is cleared before each case whose
// message is read.
struct ParseFixture : ::testing::Test {
  void SetUp() override {
    SpecErrorClear(0);
    ss_instance(&in);
    for (const char* n : {"a", "b", "c", "d", "e", "x"}) {
      // x is worth 2 and the other names 1, so a result shows whether x was read.
      SpecSymbol* s = sym_create(n, SYM_VARIABLE, n[0] == 'x' ? 2.0 : 1.0, nullptr);
      s->sheetId = 0;
      in->variables.push_back(s);
      lst_hashInsert(in->symbols, s);
    }
    SpecErrorClear(0);
  }
  void TearDown() override {
    ss_free(in);
    SpecErrorClear(0);
  }
  SpecInstance* in = nullptr;

  // "text form = value" or "error: <last message>".
  std::string run(const char* text) {
    SpecExpr* e = ss_parseExpression(in, text);
    // A null tree means a syntax error. An unknown name still yields a tree, so it does not end up
    // here.
    if (!e) return std::string("error: ") + ss_statusMsg();
    std::string t;
    expr_sprintf(e, t);
    SpecValue v = expr_eval(in, e, 0, nullptr);
    expr_free(e);
    char buf[64];
    // The number after the slash is the unit. An undefined value prints as 1.58178e+38 with unit
    // 9.
    std::snprintf(buf, sizeof buf, " = %g/%d", v.value, v.unit);
    return t + buf;
  }
};

TEST_F(ParseFixture, PrecedenceLevelsAndTokens) {
  // Negation binds tighter than the power, so -2^2 is 4. Powers group from the left: 2^3^2 is 8^2
  // = 64. The printed form need not parse again: "a - -b" prints as "a--b", which the error cases
  // below refuse.
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"-2^2", "-2^2 = 4/0"},
      {"2^3^2", "2^3^2 = 64/0"},
      {"1+2*3", "1+2*3 = 7/0"},
      {"1 < 2 == 1", "1<2==1 = 1/1"},
      {"a ? b : c ? d : e", "a?b:c?d:e = 1/1"},
      {"(a && b) ? 1 : 2", "(a&&b)?1:2 = 1/0"},
      {"5ns", "5ns = 5e-09/5"},
      {"3.3V", "3.3V = 3.3/3"},
      {"100MHz", "100MHz = 1e+08/6"},
      {"2.5e-3A", "2.5mA = 0.0025/4"},
      {".5uS", "500ns = 5e-07/5"},
      {"0x1f", "31 = 31/0"},
      {"a - -b", "a--b = 2/1"},
      {"x.min", "x.min = 1.58178e+38/9"},
      {"Site1 + 1", "1 = 1/0"},
      {"/* c */ 1 // rest", "1 = 1/0"},
      {"POW(2, 3) + SQRT(4)", "POW(2,3)+SQRT(4) = 10/1"},
      {"PI > 3", "PI>3 = 1/1"},
  };
  for (auto& c : cases) {
    SpecErrorClear(0);
    EXPECT_EQ(run(c.text), c.want) << c.text;
  }
}

TEST_F(ParseFixture, SyntaxErrorsAndReports) {
  // The square brackets mark where parsing stopped. A unit must touch its number, and hex digits
  // must be lower case. An unclosed comment is no error: it runs to the end of the text, and the 1
  // before it still counts.
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"(a && b) || c", "error: Expression syntax error in '(a && b) |[|] c'"},
      {"2 * (a && b)", "error: Expression syntax error in '2 * (a &[&] b)'"},
      {"POW(a && b, 1)", "error: Expression syntax error in 'POW(a &[&] b, 1)'"},
      {"a--b", "error: Expression syntax error in 'a-[-]b'"},
      {"1 +", "error: Expression syntax error in '1 [+]'"},
      {"1 + ", "error: Expression syntax error in '1 +[ ]'"},
      {"", "error: Expression syntax error in ''"},
      {"5 V", "error: Expression syntax error in '5 [V]'"},
      {"1kHz", "error: Expression syntax error in '1kH[z]'"},
      {"0x1F", "error: Expression syntax error in '0x1[F]'"},
      {"5.", "error: Expression syntax error in '5[.]'"},
      {"\"abc", "error: Expression syntax error in '[\"]abc'"},
      {"1 /* open", "1 = 1/0"},
      {"\"s\"", "error: Expression syntax error in '\"s[\"]'"},
  };
  for (auto& c : cases) {
    SpecErrorClear(0);
    EXPECT_EQ(run(c.text), c.want) << c.text;
  }
  // An unknown name: code 13 once per occurrence, an unresolved node.
  SpecErrorClear(0);
  EXPECT_EQ(run("q + q"), "<q>+<q> = 1.58178e+38/9");
  EXPECT_EQ(InfoLogCount(2), 2);
  EXPECT_STREQ(ss_statusMsg(), "Expression contains undefined variable 'q'");
}

// The scanner on its own: the text drawn through the input function, each
// token with its value, lines counted, and a restart beginning again.
TEST_F(ParseFixture, ScannerTokensAndValues) {
  // ss_parseExpression is not used here, so the test sets the instance in which the scanner looks
  // up names.
  c_ss_current = in;
  const std::string text = "a >= 5ns+x.max\n PI q /* c */ ;";
  c_ss_exprString = text.c_str();
  // The restart hands back its argument. It also draws the whole text at once, so c_ss_exprString
  // then stands at the terminator while c_ss_entryString holds the text.
  EXPECT_EQ(c_ss_exrestartLex(this), this);
  EXPECT_STREQ(c_ss_entryString, text.c_str());
  EXPECT_EQ(*c_ss_exprString, '\0');  // drawn to its end
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_VARIABLE);
  EXPECT_STREQ(c_ss_exlval.symbol->name.c_str(), "a");
  // Field 9 means that the name had no field; ".max" below gives 7.
  EXPECT_EQ(c_ss_exlval.field, 9);
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_GE);
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_NUMBER);
  EXPECT_DOUBLE_EQ(c_ss_exlval.value.value, 5e-9);
  EXPECT_EQ(c_ss_exlval.value.unit, 5);
  // The position is just past the token: "a >= 5ns" is 8 characters long.
  EXPECT_EQ(c_ss_extokenpos, 8);
  EXPECT_EQ(c_ss_exlex(), '+');
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_FIELD);
  EXPECT_STREQ(c_ss_exlval.symbol->name.c_str(), "x");
  EXPECT_EQ(c_ss_exlval.field, 7);
  EXPECT_EQ(c_ss_exfval, 7);
  // The line break after "x.max" is not counted until the next token is drawn.
  EXPECT_EQ(c_ss_exlineno, 1);
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_CONSTANT);
  EXPECT_EQ(c_ss_exlineno, 2);
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_UNDEFINED);
  // The scanner makes a fresh symbol for an unknown name. No tree takes it over here, so the test
  // releases it.
  SpecSymbol* unknown = c_ss_exlval.symbol;
  EXPECT_STREQ(unknown->name.c_str(), "q");
  EXPECT_EQ(unknown->type, SYM_UNRESOLVED);
  sym_free(unknown);
  sym_freeNode(unknown);
  EXPECT_EQ(c_ss_exlex(), ';');
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_END);
  // Drawing past the end is allowed and gives the end token again.
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_END);
  // A restart reads the new text from line 1, position 0; the parser takes
  // the text so drawn.
  c_ss_exprString = "\n\n b";
  c_ss_exrestartLex(nullptr);
  EXPECT_EQ(c_ss_exlineno, 1);
  EXPECT_EQ(c_ss_extokenpos, 0);
  EXPECT_EQ(c_ss_exlex(), SPEC_TOK_VARIABLE);
  EXPECT_EQ(c_ss_exlineno, 3);
  c_ss_exprString = "b * 2";
  c_ss_exrestartLex(nullptr);
  // The tree is left in c_ss_returnExpr for the caller to free, so it is used only after a return
  // of 0.
  ASSERT_EQ(c_ss_exparse(), 0);
  std::string t;
  expr_sprintf(c_ss_returnExpr, t);
  EXPECT_EQ(t, "b*2");
  expr_free(c_ss_returnExpr);
}

TEST_F(ParseFixture, DeepNestingFailsCleanly) {
  std::string open(10000, '('), close(10000, ')');
  std::string text = open + "1" + close;
  SpecErrorClear(0);
  // The nesting overruns the parser's stack, which ends in a null tree and a message.
  EXPECT_EQ(ss_parseExpression(in, text.c_str()), nullptr);
  EXPECT_NE(std::string(ss_statusMsg()).find("yacc stack overflow"), std::string::npos);
  std::string minus(10000, '-');
  text = minus + "1";
  SpecErrorClear(0);
  EXPECT_EQ(ss_parseExpression(in, text.c_str()), nullptr);
  SpecErrorClear(0);
  std::string lines = "1 +\n\n";
  EXPECT_EQ(ss_parseExpression(in, lines.c_str()), nullptr);
  // The null result is the only sign of failure here, as the status stays 0.
  EXPECT_EQ(ss_status(), 0);  // a later line prints instead of reporting
}

}  // namespace
