// The scanner and the preprocessor: tokens, numbers, comments, strings,
// macros, conditional compilation and command-line definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_parse_util.h"
#include "vlcc/vc_actions.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_lexinput.h"
#include "vlcc/vc_numbers.h"
#include "vlcc/vc_preproc.h"
#include "vc_gram.h"

namespace {

using namespace vctest;

// One scanned token, kept as plain values so that whole token sequences can be compared and
// printed after the input is gone. The text comes from a different place depending on the code, so
// two tokens are equal only when both the code and that text agree.
struct Token {
  int code;
  std::string text;   // identifier name, bit string, or the token text
  bool operator==(const Token&) const = default;
};

// Lets a failed comparison print tokens as {code, "text"}. It has to stay in the namespace of
// Token, because the test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "{" << t.code << ", \"" << t.text << "\"}";
}

// Fixture that runs the scanner alone, without the parser. Each call to tokens() is a separate
// scan with its own line count and its own messages, but macro definitions from an earlier call
// stay in force, which several tests below rely on.
class VcLex : public VcParse {
 protected:
  // The tokens of `text` up to the end of the input.
  std::vector<Token> tokens(const std::string& text) {
    // The scanner reads from a FILE, so the text goes through a temporary file. The rewind is
    // needed between writing and reading; without it the scan would start behind the text.
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    // File name and line number appear in each diagnostic, so fixing them here makes the expected
    // messages exact and counts lines from the start of the text.
    vc::current_input_file = "t.v";
    vc::yylineno = 1;
    vc::lexinit();
    vc::lexin::begin(f);
    std::vector<Token> out;
    // Diagnostics go to stderr. The capture spans the whole scan, and its result replaces that of
    // the previous scan, so messages has to be checked before the next call.
    testing::internal::CaptureStderr();
    // A code of 0 marks the end of the input and is not stored. The semantic value is read inside
    // the loop because the next token may overwrite it.
    for (int code; (code = vcyylex()) != 0;) {
      std::string t = vc::vc_token_text();
      if (code == VT_IDENTIFIER) t = vcyylval.tok->text;
      if (code == VT_BASEDNUMBER) t = vcyylval.expr->text();
      out.push_back({code, t});
    }
    messages = testing::internal::GetCapturedStderr();
    vc::lexin::end();
    std::fclose(f);
    return out;
  }
  // Shorthand for tests where only the kinds of tokens matter. It goes through tokens(), so
  // messages and the line number are updated here too.
  std::vector<int> codes(const std::string& text) {
    std::vector<int> out;
    for (const Token& t : tokens(text)) out.push_back(t.code);
    return out;
  }
};

TEST_F(VcLex, IdentifiersKeywordsAndSystemNames) {
  // Keywords are case-sensitive, and endtable is an ordinary name outside a table. A dollar sign
  // continues a$b but splits $a$b in two. The escaped name runs to the blank and loses its
  // backslash.
  EXPECT_EQ(tokens("MODULE module endtable a$b $a$b \\a+b  x1 _q9"),
            (std::vector<Token>{{VT_IDENTIFIER, "MODULE"},
                                {VT_MODULE, "module"},
                                {VT_IDENTIFIER, "endtable"},
                                {VT_IDENTIFIER, "a$b"},
                                {VT_SYSNAME, "$a"},
                                {VT_SYSNAME, "$b"},
                                {VT_IDENTIFIER, "a+b"},
                                {VT_IDENTIFIER, "x1"},
                                {VT_IDENTIFIER, "_q9"}}));
  EXPECT_EQ(codes("$setup $setuphold $hold $display"),
            (std::vector<int>{VT_SETUP, VT_SETUPHOLD, VT_HOLD, VT_SYSNAME}));
  // An escaped name is flagged as such.
  tokens("\\bus[3] ");
  // The semantic value of the last token is still in place after the end of the input, so it can
  // be examined here.
  EXPECT_EQ(vcyylval.tok->flags, 1);
}

TEST_F(VcLex, OperatorsTakeTheLongestMatch) {
  // The blank matters for the last operators: ?: written together is one token, while ? : gives
  // two. Both spellings of exclusive nor, ^~ and ~^, share one code.
  EXPECT_EQ(codes(">= =< <= && &&& == === != !== ^~ ~^ ~& ~| << >> ?: *> => -> || ? :"),
            (std::vector<int>{VT_GE, VT_LE2, VT_LE, VT_LOGAND, VT_TRIPLEAND, VT_LOGEQ, VT_CASEEQ,
                              VT_LOGNE, VT_CASENE, VT_XNOR_OP, VT_XNOR_OP, VT_NAND_OP, VT_NOR_OP,
                              VT_SHL, VT_SHR, VT_QCOLON, VT_FULLPATH, VT_PARPATH, VT_ARROW,
                              VT_LOGOR, '?', ':'}));
}

TEST_F(VcLex, CommentsNestAndEndAtTheEndOfInput) {
  EXPECT_EQ(codes("a /* b /* c */ d */ e // f\ng // last line"),
            (std::vector<int>{VT_IDENTIFIER, VT_IDENTIFIER, VT_IDENTIFIER}));
  EXPECT_EQ(vc::yylineno, 2);
}

TEST_F(VcLex, BasedNumbers) {
  struct Case {
    const char* text;
    const char* bits;
  };
  // Short values are extended on the left, with 0 after a known digit and with x or z after that
  // digit: 5'bx1 gives xxxx1. Long values keep their low bits: 300 is 256 + 44, so 8'd300 gives
  // 00101100. Blanks and newlines may separate size, base and digits.
  for (Case c : {Case{"4 'b 1x", "001x"}, Case{"'bz", "z"}, Case{"'b1010", "0"},
                 Case{"8'hFFF", "11111111"}, Case{"8'd300", "00101100"}, Case{"8'd1_0", "00001010"},
                 Case{"1_6'b0", "0"}, Case{"6'o7x", "111xxx"}, Case{"5'bx1", "xxxx1"},
                 Case{"3'B?", "???"}, Case{"4\n'h\n a", "1010"}, Case{"12'hz_f", "zzzzzzzz1111"}}) {
    std::vector<Token> t = tokens(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0], (Token{VT_BASEDNUMBER, c.bits})) << c.text;
  }
  // Without a size, a hexadecimal x fills 32 bits, whereas the unsized binary cases above yield a
  // single bit.
  EXPECT_EQ(tokens("'hx")[0].text, std::string(32, 'x'));
  // A quote that does not start a based number is a token of its own.
  EXPECT_EQ(codes("' a 4'q"), (std::vector<int>{'\'', VT_IDENTIFIER, VT_NUMBER, '\'', VT_IDENTIFIER}));
}

TEST_F(VcLex, UnsizedAndRealNumbers) {
  std::vector<Token> t = tokens("1_000 4294967297 1.5e-3 1e3 2.5 7 .");
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].code, VT_NUMBER);
  EXPECT_EQ(t[1].code, VT_NUMBER);
  EXPECT_EQ(t[2].code, VT_REALNUMBER);
  EXPECT_EQ(t[3].code, VT_NUMBER);  // a real value with the number token
  EXPECT_EQ(t[4].code, VT_REALNUMBER);
  EXPECT_EQ(vc::unsized_value("1_000"), 1000);
  // The value wraps at 32 bits: 4294967297 is 2^32 + 1, which leaves 1.
  EXPECT_EQ(vc::unsized_value("4294967297"), 1);
  EXPECT_DOUBLE_EQ(vc::real_value("1.5e-3"), 0.0015);
  EXPECT_DOUBLE_EQ(vc::real_value("1e3"), 1000.0);
  EXPECT_DOUBLE_EQ(vc::real_value("2_5.2_5"), 25.25);
}

TEST_F(VcLex, EdgeDescriptorsOnlyInsideAnEdgeControl) {
  // Outside an edge control, 0x is the number 0 followed by the name x, while x1 is a single name.
  EXPECT_EQ(codes("0x x1 1x x0"),
            (std::vector<int>{VT_NUMBER, VT_IDENTIFIER, VT_IDENTIFIER, VT_NUMBER, VT_IDENTIFIER,
                              VT_IDENTIFIER}));
  // The flag is a global that a new scan leaves alone, so it can be set before the call and must
  // be cleared afterwards. Even with it set, 01 and 10 remain numbers.
  vc::in_edge_descriptor = 1;
  EXPECT_EQ(codes("0x x1 1x x0 01 10"),
            (std::vector<int>{VT_EDGE_0X, VT_EDGE_X1, VT_EDGE_1X, VT_EDGE_X0, VT_NUMBER, VT_NUMBER}));
  vc::in_edge_descriptor = 0;
}

TEST_F(VcLex, StringsOnOneLine) {
  // The unterminated string yields no token. Scanning resumes on the next line, so y is still
  // seen.
  std::vector<Token> t = tokens("\"abc\" x \"broken\ny");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].code, VT_STRING);
  EXPECT_EQ(t[1], (Token{VT_IDENTIFIER, "x"}));
  EXPECT_EQ(t[2], (Token{VT_IDENTIFIER, "y"}));
  EXPECT_EQ(messages, "`t.v', line 1, ERROR: String must be contained on a single line\n");
}

TEST_F(VcLex, TableModeCharacters) {
  // The keyword `table` switches to table mode until `endtable`.
  EXPECT_EQ(codes("table 0 (01) (10)(?" "?) (0x) r // c\n ; endtable x1"),
            (std::vector<int>{VT_TABLE, '0', 'r', 'f', '*', '(', '0', 'x', ')', 'r', ';', VT_ENDTABLE,
                              VT_IDENTIFIER}));
  // Conditional directives are refused inside a table.
  codes("table `ifdef A 1 `else 0 `endif endtable");
  EXPECT_EQ(messages,
            "`t.v', line 1, ERROR: `ifdef inside UDP tables not supported - use comments instead\n"
            "`t.v', line 1, ERROR: `else inside UDP tables not supported - use comments instead\n"
            "`t.v', line 1, ERROR: `endif inside UDP tables not supported - use comments instead\n");
}

TEST_F(VcLex, MacrosWithFormalsReplaceWholeIdentifiers) {
  EXPECT_EQ(tokens("`define F(a,b) a+b\n`F(x,y)"),
            (std::vector<Token>{{VT_IDENTIFIER, "x"}, {'+', "+"}, {VT_IDENTIFIER, "y"}}));
  EXPECT_EQ(tokens("`define F(a, b) a+b\n`F(p, q)"),
            (std::vector<Token>{{VT_IDENTIFIER, "p"}, {'+', "+"}, {VT_IDENTIFIER, "q"}}));
  // A formal inside a longer identifier, a keyword or a string is left alone.
  EXPECT_EQ(tokens("`define G(a) and(a) aa a_b \"a\"\n`G(x)"),
            (std::vector<Token>{{VT_AND, "and"},
                                {'(', "("},
                                {VT_IDENTIFIER, "x"},
                                {')', ")"},
                                {VT_IDENTIFIER, "aa"},
                                {VT_IDENTIFIER, "a_b"},
                                {VT_STRING, "\"a"}}));
  // Actual arguments may hold blanks, operators and nested parentheses.
  EXPECT_EQ(codes("`define H(p, q) p*q\n`H((a + b), f(c, d))"),
            (std::vector<int>{'(', VT_IDENTIFIER, '+', VT_IDENTIFIER, ')', '*', VT_IDENTIFIER, '(',
                              VT_IDENTIFIER, ',', VT_IDENTIFIER, ')'}));
  EXPECT_EQ(messages, "");
}

TEST_F(VcLex, MacroBodiesAndLines) {
  // A continued definition joins its lines; a trailing line comment is not
  // part of the body; lines stay those of the text as written.
  std::vector<Token> t = tokens("`define W 8 \\\n - 1 // width\nwire [`W:0] w;\nz");
  std::vector<int> c;
  for (const Token& k : t) c.push_back(k.code);
  EXPECT_EQ(c, (std::vector<int>{VT_WIRE, '[', VT_NUMBER, '-', VT_NUMBER, ':', VT_NUMBER, ']',
                                 VT_IDENTIFIER, ';', VT_IDENTIFIER}));
  EXPECT_EQ(vc::yylineno, 4);
  // A macro whose body spans lines keeps the line of its use.
  tokens("`define TWO a \\\nb\n`TWO\n`TWO x");
  EXPECT_EQ(vc::yylineno, 4);
}

TEST_F(VcLex, MacroUsageErrors) {
  codes("`define F(a) a\n`F;\n`F(x)");
  EXPECT_EQ(messages,
            "`t.v', line 2, ERROR: Macro usage error - Macro defition has arguments while macro "
            "usage does not\n");
  // The formals are gone for the rest of the run: F(x) is now F's body, "(", x, ")".
  EXPECT_EQ(codes("`F(x)"), (std::vector<int>{VT_IDENTIFIER, '(', VT_IDENTIFIER, ')'}));
  // A macro without formals leaves a following "(" in the input.
  EXPECT_EQ(codes("`define G and\n`G(y, a)"),
            (std::vector<int>{VT_AND, '(', VT_IDENTIFIER, ',', VT_IDENTIFIER, ')'}));
  // A macro that uses itself is refused instead of expanding for ever.
  codes("`define R `R x\n`R");
  EXPECT_NE(messages.find("ERROR: Macro usage error - recursive use of macro `R'"), std::string::npos);
}

TEST_F(VcLex, RedefinitionsAndCommandLineMacros) {
  vc::vc_plus_define("+define+X+Y");
  // A plus sign after the equals sign belongs to the value, so this defines one macro, delay, as
  // 25+1. Before an equals sign it separates names, as with A and N below.
  vc::vc_plus_define("+define+delay=25+1");
  vc::vc_plus_define("+define+A+N=a+b");
  EXPECT_EQ(tokens("`delay `N"), (std::vector<Token>{{VT_NUMBER, "25"}, {'+', "+"}, {VT_NUMBER, "1"},
                                                      {VT_IDENTIFIER, "a"}, {'+', "+"},
                                                      {VT_IDENTIFIER, "b"}}));
  // A command-line definition wins over one in the source, so X stays empty; Z has no such
  // protection and takes the later value.
  codes("`define X 1\n`define Z 1\n`define Z 2\n`X `Z `Y `A");
  EXPECT_EQ(messages,
            "`t.v', line 1, WARNING: macro `X' overidden by command-line +define\n"
            "`t.v', line 3, WARNING: macro `Z' redefined - replaced with new definition\n");
  EXPECT_EQ(codes("`X `Z"), (std::vector<int>{VT_NUMBER}));  // X empty, Z is 2
}

TEST_F(VcLex, ConditionalCompilation) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // Once a branch of a chain has been taken, later ones are skipped even if their condition holds,
  // as with the second `elsif C. Nested conditionals are still counted in skipped text, so an
  // inner `endif does not close the outer `ifdef.
  const Case cases[] = {
      {"`define X\n`ifdef X a `else b `endif c", {"a", "c"}},
      {"`ifdef X a `else b `endif c", {"b", "c"}},
      {"`ifndef X a `else b `endif c", {"a", "c"}},
      {"`define X\n`ifndef X a `else b `endif", {"b"}},
      {"`ifdef A a `else b `else c `endif d", {"b", "d"}},  // each `else toggles
      {"`ifdef A a `elsif B b `elsif C c `else e `endif", {"e"}},
      {"`define C\n`ifdef A a `elsif C c `elsif C d `else e `endif", {"c"}},
      {"`define A\n`ifdef A `ifdef B b `else nb `endif `else x `endif", {"nb"}},
      {"`ifdef A `ifdef B b `else nb `endif `else x `endif", {"x"}},
      // Skipped text: directives, comments and strings inside are discarded.
      {"`ifdef A `timescale 1ns/1ps `define Q // `endif\n /* `else */ \"`endif\" `endif q",
       {"q"}},
      {"`define U\n`undef U\n`ifdef U u `endif v", {"v"}},
  };
  for (const Case& c : cases) {
    // Macros outlive a scan, so the fixture is set up again for each case; otherwise X from the
    // first would change the outcome of the second.
    SetUp();
    std::vector<std::string> got;
    for (const Token& t : tokens(c.text)) got.push_back(t.text);
    EXPECT_EQ(got, c.names) << c.text;
    EXPECT_EQ(messages, "") << c.text;
  }
  codes("`else `endif");
  EXPECT_EQ(messages,
            "`t.v', line 1, ERROR: corresponding `ifdef missing\n"
            "`t.v', line 1, ERROR: corresponding `ifdef missing\n");
}

TEST_F(VcLex, UnknownDirectivesAreIgnoredToTheEndOfTheLine) {
  // The rest of the directive's line goes with it, so only c and d are left. Nothing is reported
  // until all warnings are selected.
  EXPECT_EQ(codes("`protect a b\nc `nounconnected_drive\nd"), (std::vector<int>{VT_IDENTIFIER, VT_IDENTIFIER}));
  EXPECT_EQ(messages, "");
  vc::all_warnings_selected = 1;
  codes("`protect a\nb");
  EXPECT_EQ(messages, "`t.v', line 1, WARNING: unsupported compiler directive `protect' - ignored\n");
  // Directives of the grammar are tokens.
  EXPECT_EQ(codes("`celldefine `timescale `resetall"),
            (std::vector<int>{VT_CD_CELLDEFINE, VT_CD_TIMESCALE, VT_CD_RESETALL}));
}

TEST_F(VcLex, IncludeDirectories) {
  vc::vc_plus_incdir("+incdir+/nonexistent+/tmp+");
  std::vector<std::string> dirs;
  for (char* d : items<char>(vc::incdirs)) dirs.emplace_back(d);
  // The trailing plus sign adds no empty entry, and a directory need not exist to be listed.
  EXPECT_EQ(dirs, (std::vector<std::string>{"/nonexistent", "/tmp"}));
  // The temporary string lives until the end of the full expression, so the returned pointer is
  // copied before the buffer goes away.
  EXPECT_EQ(std::string(vc::utol(std::string("DFF1x").data())), "dff1x");
}

}  // namespace
