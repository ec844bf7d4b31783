// The scanner: rules, states, pragmas, statement-start tokens, literals,
// errors and lexemes of any length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/vh_scan_env.h"
#include "vhcc/vh_slisp.h"

namespace vh::test {
namespace {

// Feeds short VHDL texts from memory to the scanner and compares the token codes, record texts,
// literal values and messages that come back. The fixture sets up the scanner's world afresh
// before a test body runs. Most tests go through scan(), which pushes the value of a token onto a
// stack before asking for the next one; the scanner reads that stack through yyvs_base and
// yyvs_top to tell a statement start from an expression. Others set the globals a parser would
// hold, such as current_funcid or the current scope, and clear them again at the end.
class Scanner : public ::testing::Test {
 protected:
  void SetUp() override { init_scan_world(); }
};

TEST_F(Scanner, TokenRecordsCodesAndNames) {
  struct Row {
    token_record* record;
    int code;
    const char* text;
  };
  // Some records share a code: others_tok and otherwise_tok are both 306, one_tok and zero_tok
  // both 358. The table therefore names records by pointer, since a code does not identify one.
  for (Row r : {Row{abs_tok, 261, "abs"}, Row{xor_tok, 335, "xor"}, Row{nor_tok, 334, "nor"},
                Row{others_tok, 306, "others"}, Row{otherwise_tok, 306, ""},
                Row{nullstate_tok, 301, "null"}, Row{sigassign_tok, 320, "<="},
                Row{procname_tok, 312, ""}, Row{choices_tok, 275, ""}, Row{c_or_bif_tok, 260, ""},
                Row{assignment_tok, 336, ":="}, Row{star_tok, 357, "*"}, Row{one_tok, 358, "1"},
                Row{zero_tok, 358, "0"}, Row{integer_tok, 363, nullptr}, Row{real_tok, 364, nullptr},
                Row{goto_tok, 378, ""}, Row{external_tok, 378, ""}, Row{waitfor_tok, 380, ""},
                Row{auto_ctok, 1000, "auto"}, Row{while_ctok, 1031, "while"},
                Row{and_ctok, 1032, "&&"}, Row{bit_rshift_assign_ctok, 1042, ">>="},
                Row{dec_postfix_ctok, 1049, "--"}, Row{star_ctok, 1079, "*"},
                Row{nospace_ctok, 1083, ""}}) {
    // ASSERT rather than EXPECT, because the lines below dereference the record.
    ASSERT_NE(r.record, nullptr) << r.code;
    EXPECT_EQ(r.record->kind, KIND_TOKEN);
    EXPECT_EQ(r.record->code, r.code);
    if (r.text) {  // the literal records change their texts
      EXPECT_STREQ(r.record->text, r.text);
    }
  }
  // Code 378 and the empty text are the same for both, so the address is what tells them apart.
  EXPECT_NE(goto_tok, external_tok);
  EXPECT_STREQ(token_name(0), "end-of-file");
  EXPECT_STREQ(token_name(256), "error");
  EXPECT_STREQ(token_name(257), "Xnewline");
  EXPECT_STREQ(token_name(260), "XC_or_BIF");
  EXPECT_STREQ(token_name(368), "XSYNC");
  EXPECT_STREQ(token_name(383), "XSLASH");
  // 383 is the last code with a name; one past it must give null instead of reading beyond the
  // table.
  EXPECT_EQ(token_name(384), nullptr);
}

TEST_F(Scanner, ReservedWordsInAnyCase) {
  const char* words[] = {"abs", "after", "all", "and", "architecture", "array", "assert",
                         "attribute", "begin", "block", "body", "buffer", "bus", "case",
                         "component", "configuration", "constant", "downto", "else", "elsif",
                         "end", "entity", "exit", "for", "function", "generic", "guarded", "if",
                         "in", "inout", "is", "library", "loop", "map", "mod", "nand", "next",
                         "nor", "not", "null", "of", "on", "open", "or", "others", "out",
                         "package", "port", "procedure", "process", "range", "record",
                         "register", "rem", "report", "return", "select", "signal", "subtype",
                         "then", "to", "transport", "type", "until", "use", "variable", "wait",
                         "when", "while", "with", "xor"};
  // Guards the list itself: a word dropped by mistake would otherwise just go untested.
  ASSERT_EQ(std::size(words), 71u);
  for (const char* w : words) {
    token_record* t = lookup_reserved_word(w);
    // A failed lookup returns ident_tok, not null, so this is the test for "not found".
    ASSERT_NE(t, ident_tok) << w;
    EXPECT_STREQ(t->text, w);
    std::string mixed = w;
    // Subtracting 32 makes a capital out of a lower-case ASCII letter, which holds because the
    // words contain nothing else. Changing every second letter turns "abs" into "AbS".
    for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = static_cast<char>(mixed[i] - 32);
    EXPECT_EQ(lookup_reserved_word(mixed.c_str()), t) << mixed;
  }
  // Near misses: a prefix of a word ("ab"), a word with one character more ("abss",
  // "configurations"), the empty string and names that match nothing.
  for (const char* w : {"", "ab", "abss", "zzz", "entity_", "AAA", "configurations", "x"})
    EXPECT_EQ(lookup_reserved_word(w), ident_tok) << w;
  // Reserved words come back as the one shared record whatever their case, while a name keeps its
  // own spelling. Inside a name, "$" and a double underscore are accepted.
  auto toks = scan("ENTITY Entity eNtItY MyName a$b__c");
  ASSERT_EQ(toks.size(), 5u);
  EXPECT_EQ(toks[0].token, entity_tok);
  EXPECT_EQ(toks[1].token, entity_tok);
  EXPECT_EQ(toks[2].token, entity_tok);
  EXPECT_EQ(toks[3].code, XIDENT);
  EXPECT_EQ(toks[3].text, "MyName");
  // A name gets a record of its own; ident_tok merely signals that the word is not reserved.
  EXPECT_NE(toks[3].token, ident_tok);
  EXPECT_EQ(toks[4].text, "a$b__c");
}

// One row per case: the source, the codes, the texts of the records
// returned (empty entries are not checked) and the scanner errors expected.
struct Case {
  const char* name;
  // A std::string and not a char pointer, because one row contains a NUL byte and passes its
  // length, 5, explicitly.
  std::string source;
  std::vector<int> codes;
  // May be shorter than the list of codes; tokens past its end have their codes checked but not
  // their texts.
  std::vector<std::string> texts;
  // Looked for as a part of the output, so a row may give just a fragment. An empty string is
  // stricter: nothing at all may be written.
  std::string errors;
};

TEST_F(Scanner, Rules) {
  // Worth knowing when adding rows: the longest match wins, so "b=>c" holds 343 and not 344
  // followed by 347. Text that fits no longer form falls apart into shorter tokens: "3.e" is the
  // number 3, a dot and the name e, and "1_000" is two numbers with an illegal underscore between
  // them. A based literal with a bad base or digit is still returned as one number, after its
  // message.
  const std::vector<Case> cases = {
      {"delimiters", ":= | : , & / . => = ** >= > <= ( < - /= + ' ) ; *",
       {336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351, 352, 353,
        354, 355, 356, 357},
       {},
       ""},
      {"longest delimiter", "a:=b=>c**d/=e", {359, 336, 359, 343, 359, 345, 359, 352, 359}, {}, ""},
      {"illegal characters", "_a $ [ ] # ! ?",
       {359},
       {"a"},
       "Illegal character ignored\n"},
      {"carriage returns once per line", "a\r\nb\r\n", {359, 359}, {"a", "b"},
       "line 1, error: Illegal character ignored\n`t.vhd', line 2, error: Illegal character ignored\n"},
      {"NUL and high bytes", std::string("a\0b\x80\xff", 5), {359, 359}, {"a", "b"}, "ignored"},
      {"comment to the line end", "a -- b c ; \nd", {359, 359}, {"a", "d"}, ""},
      {"comment at the end", "a --", {359}, {"a"}, ""},
      {"tick and character literals", "x'a' '1' ' '", {359, 358, 358, 354, 354},
       {"x", "a", "1", "'", "'"}, ""},
      {"character literal after a name", "'(' ", {354, 349, 354}, {}, ""},
      {"integers of the C forms", "0x1F 0b101 0C17 0xFFFFFFFFF 0b 0x",
       {363, 363, 363, 363, 360, 359, 360, 359},
       {"0x1F", "0b101", "0C17", "0xFFFFFFFFF", "", "b", "", "x"},
       ""},
      {"reals", "1.5 2.0e3 7.25E-2 3.e 4.", {364, 364, 364, 360, 342, 359, 360, 342},
       {"1.5", "2.0e3", "7.25E-2"}, ""},
      {"decimal with underscore", "1_000", {360, 360}, {}, "Illegal character ignored"},
      {"based", "16#FF# 2#1010_1010# 8#777#", {360, 360, 360}, {"16#FF#", "2#1010_1010#", "8#777#"},
       ""},
      {"based errors", "3#12# 2#102# 1#0# 40#1#", {360, 360, 360, 360}, {},
       "error: Base other than 2, 8, 10 or 16 in based literal\n"
       "`t.vhd', line 1, error: Invalid digit '2' for the specified base\n"
       "`t.vhd', line 1, error: Invalid digit '0' for the specified base\n"
       "`t.vhd', line 1, error: Invalid digit '1' for the specified base\n"},
      {"base 0 reads decimal, or octal after a leading 0", "0#12# 0#019# 0#1A#", {360, 360, 360}, {},
       "error: Base other than 2, 8, 10 or 16 in based literal\n"
       "`t.vhd', line 1, error: Invalid digit '9' for the specified base\n"
       "`t.vhd', line 1, error: Invalid digit 'A' for the specified base\n"},
      {"unclosed based literal is a decimal", "16#FF", {360, 359}, {"", "FF"}, "Illegal character ignored"},
      {"bit strings", "X\"F_F\" o\"17\" B\"0101\" \"0101\"", {362, 362, 362, 362}, {}, ""},
      {"bad bit-string digit", "B\"0120\"", {362}, {}, "Invalid digit '2' for the specified base"},
      {"strings", "\"abc\" \"a\"\"b\" \"01x\"", {361, 361, 361}, {}, ""},
      {"empty string", "\"\"", {361}, {}, "String constant must not be null"},
      {"string broken by a newline", "\"ab\ncd", {361, 359}, {"", "cd"},
       "String constant must not exceed source line"},
      {"string ended by the end of input", "x \"ab", {359, 361}, {}, "must not exceed"},
      {"off region", "a -- pragma translate_off\n b c \n-- pragma translate_on\nd", {359, 359},
       {"a", "d"}, ""},
      {"off region to the end", "a --synopsys synthesis_off\n b", {359}, {"a"}, ""},
      {"on pragma outside comments", "a -- compass compile_off\nb compass compile_on c",
       {359, 359}, {"a", "c"}, ""},
      {"newline between prefix and keyword", "a -- ombrel\n  translate_off\nb", {359}, {"a"}, ""},
      {"prefixes are lower case", "a -- PRAGMA translate_off\nb", {359, 359}, {"a", "b"}, ""},
      {"keywords are exact", "a -- pragma Translate_Off\nb", {359, 359}, {"a", "b"}, ""},
      {"an on keyword in a comment does nothing", "a -- pragma translate_on\nb", {359, 359}, {}, ""},
      {"function attribute without a function", "a -- pragma built_in SYN_FEED_THRU\nb",
       {359, 359}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    auto toks = scan(c.source, &errors);
    EXPECT_EQ(codes(toks), c.codes);
    // Bounded by both sizes: a wrong token count is already reported above and must not lead to an
    // index past the end here.
    for (std::size_t i = 0; i < c.texts.size() && i < toks.size(); ++i)
      if (!c.texts[i].empty()) {
        EXPECT_EQ(toks[i].text, c.texts[i]) << i;
      }
    // The two branches differ in strictness: silence is compared exactly, a message by searching
    // for it.
    if (c.errors.empty())
      EXPECT_EQ(errors, "");
    else
      EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
  }
}

// The table of rules searches for a fragment and so cannot see how often a message appears; this
// test counts.
TEST_F(Scanner, IllegalCharactersAreCountedOneByOne) {
  std::string errors;
  // The length is given so that the control and high bytes reach the scanner exactly as written.
  // The underscore is illegal here because it cannot start a name.
  scan(std::string("\x01\x80\xfe\r_", 5), &errors);
  std::size_t count = 0;
  // Restarting one character after the last hit finds the next message, until find() returns npos.
  for (std::size_t p = errors.find("Illegal character"); p != std::string::npos;
       p = errors.find("Illegal character", p + 1))
    ++count;
  // Five bytes, five messages: a run of bad characters is not merged into one report.
  EXPECT_EQ(count, 5u);
}

TEST_F(Scanner, LineNumbers) {
  auto toks = scan("a\nb\n\n\"x\ny\" c");
  // The second quote opens another string, which runs to the end of the input and still yields a
  // token.
  ASSERT_EQ(toks.size(), 5u);  // a b "x y " c
  EXPECT_EQ(toks[0].line, 1);
  EXPECT_EQ(toks[1].line, 2);
  EXPECT_EQ(toks[2].line, 4);  // the broken string: its newline is pushed back
  EXPECT_EQ(toks[3].line, 5);  // y
}

// "null" and "<=" have two codes each, chosen from what was shifted before them. In "begin x <= y"
// the top of the stack is x with "begin" below it, so x is a target and "<=" is an assignment; in
// "if a <= b" the token below is "if" and it is a comparison.
TEST_F(Scanner, StatementStartTokens) {
  struct Row {
    const char* source;
    std::vector<int> codes;
  };
  // The last row has nothing on the stack when "null" is read, and that does not count as a
  // statement start.
  for (const Row& r : {
           Row{"begin null ;", {XBEGIN, XNULLSTATE, XSEMICOLON}},
           Row{"x := null;", {XIDENT, XASSIGNMENT, XNULL, XSEMICOLON}},
           Row{"; null", {XSEMICOLON, XNULLSTATE}},
           Row{"then null else null loop null", {XTHEN, XNULLSTATE, XELSE, XNULLSTATE, XLOOP, XNULLSTATE}},
           Row{"l : null", {XIDENT, XCOLON, XNULLSTATE}},
           Row{"begin x <= y;", {XBEGIN, XIDENT, XSIGASSIGN, XIDENT, XSEMICOLON}},
           Row{"if a <= b then", {XIF, XIDENT, XLE, XIDENT, XTHEN}},
           Row{"select s <= t", {XSELECT, XIDENT, XSIGASSIGN, XIDENT}},
           Row{"null", {XNULL}},
       }) {
    SCOPED_TRACE(r.source);
    auto toks = scan(r.source);
    EXPECT_EQ(codes(toks), r.codes);
    if (toks.size() > 1 && toks[1].code == XNULLSTATE) {
      // The null statement is returned without a token record, so code that reads the stack must
      // cope with a null token in a value.
      EXPECT_EQ(toks[1].token, nullptr);
    }
  }
  // A case alternative: "when" then the choices node, then the target.
  std::vector<yystype_record> stack(3);
  // Built by hand because the choices node comes from the parser, not from the text: scan() shifts
  // plain tokens and cannot produce it.
  stack[0].token = when_tok;
  stack[1].token = choices_tok;
  stack[2].token = new_token(XIDENT, "x");
  yyvs_base = stack.data();
  yyvs_top = &stack[2];
  // The top is the target x; below it lie the choices and "when", which together count as the
  // start of a statement.
  EXPECT_EQ(signal_or_le_tok(), sigassign_tok);
  yyvs_top = &stack[1];
  EXPECT_EQ(begin_of_statement(), 1);
  // With "if" in place of "when" the same choices node no longer starts a statement, so the
  // function looks two entries deep.
  stack[0].token = if_tok;
  EXPECT_EQ(begin_of_statement(), 0);
  // The top is now the lowest entry. The test for a target must stop at yyvs_base and fall back to
  // the comparison.
  yyvs_top = &stack[0];
  EXPECT_EQ(signal_or_le_tok(), le_tok);  // nothing below the top
  stack[0].token = dot_tok;
  EXPECT_EQ(after_dot(), 1);
  // The state between two scans: with no stack both questions are answered with 0 rather than by
  // reading through null.
  yyvs_base = yyvs_top = nullptr;
  EXPECT_EQ(begin_of_statement(), 0);
  EXPECT_EQ(after_dot(), 0);
}

TEST_F(Scanner, ProcedureNamesOnlyWhileAllowed) {
  // Starts from no scope, so that the scope entered next is the outermost one and holds just the
  // names made here.
  currentscope = pofscope = nullptr;
  scope_record* scope = enter_new_scope();
  id_record* proc = create_and_insert_id(scope, save_string("MyProc"), IC_PROCEDURE, 1, 0, 0, 0);
  create_and_insert_id(scope, save_string("fn"), IC_FUNCTION, 1, 0, 0, 0);
  // The switch is still off, so a known procedure at a statement start is an ordinary identifier.
  auto off = scan("begin myproc; pkg.myproc;");
  EXPECT_EQ(off[1].code, XIDENT);
  procedure_call_allowed();
  // Positions in the result: begin 0, myproc 1, pkg 3, the dot 4, myproc 5, x 7, myproc 8, fn 11,
  // other 14. The names are found although the declaration is spelled "MyProc".
  auto on = scan("begin myproc; pkg.myproc; x myproc; begin fn; begin other;");
  // Switched off before the ASSERT, which can leave the test early.
  procedure_call_not_allowed();
  ASSERT_EQ(on.size(), 16u);
  EXPECT_EQ(on[1].code, XPROCNAME);
  // The value carries the identifier and the token record side by side: the first tells which
  // procedure, the second what kind of token.
  EXPECT_EQ(on[1].id, proc);
  EXPECT_EQ(on[1].token, procname_tok);
  EXPECT_EQ(on[5].code, XPROCNAME);  // after a dot
  EXPECT_EQ(on[8].code, XIDENT);     // not at a statement start
  EXPECT_EQ(on[11].code, XIDENT);    // a function
  EXPECT_EQ(on[14].code, XIDENT);    // unknown
  currentscope = pofscope = nullptr;
}

TEST_F(Scanner, FunctionBodySkip) {
  // The spelling matters: the name after "end" is compared with this one including its case.
  id_record* fn = make_id(IC_FUNCTION, save_string("Conv"));
  struct Row {
    const char* source;
    std::vector<int> codes;
  };
  for (const Row& r : {
           Row{"is -- pragma built_in SYN_FEED_THRU\n variable x : bit; begin x := 1; END; y",
               {XIS, XBEGIN, XEND, XSEMICOLON, XIDENT}},
           Row{"is -- synopsys built_in \t SYN_FEED_THRU\n begin END Conv ; y",
               {XIS, XBEGIN, XEND, XSEMICOLON, XIDENT}},
           Row{"is -- ombrel Logic_Type_Conversion\n begin end conv; x := append;",
               {XIS, XBEGIN, XEND, XSEMICOLON}},
           Row{"is -- ombrel LOGIC_TYPE_CONVERSION\n begin end\nConv\n;", {XIS, XBEGIN, XEND, XSEMICOLON}},
           Row{"is -- pragma translate_off\n x -- pragma built_in SYN_FEED_THRU\n end; y",
               {XIS, XBEGIN, XEND, XSEMICOLON, XIDENT}},
           Row{"is -- compass built_in SYN_FEED_THRU\n a", {XIS, XIDENT}},
           Row{"is -- pragma built_in SYN_FEED_THRU\n begin never ended", {XIS}},
       }) {
    SCOPED_TRACE(r.source);
    current_funcid = fn;
    fn->plist = nullptr;
    auto toks = scan(r.source);
    EXPECT_EQ(codes(toks), r.codes);
  }
  current_funcid = fn;
  fn->plist = nullptr;
  scan("-- pragma built_in SYN_FEED_THRU\nend;");
  // Compares the two returned handles, so it relies on make_integer(1) giving the same one for the
  // same number.
  EXPECT_EQ(get(fn, pkey_function_attr), make_integer(1));
  current_funcid = nullptr;
}

TEST_F(Scanner, LiteralValues) {
  auto toks = scan("2147483647 2147483648 02147483647 0000000001 16#FF# 2#102# 3#12# 16#7fffffff#");
  ASSERT_EQ(toks.size(), 8u);
  // 2147483647 is the largest value kept in value.i; from 2147483648 on, the number is held in
  // wide and the kind stays CK_INTEGER.
  EXPECT_EQ(toks[0].constant->wide, nullptr);
  EXPECT_EQ(toks[0].constant->value.i, 2147483647);
  EXPECT_EQ(toks[0].constant->type, ptr2int);
  ASSERT_NE(toks[1].constant->wide, nullptr);
  EXPECT_STREQ(gvToString(2, toks[1].constant->wide), "2147483648");
  EXPECT_EQ(toks[1].constant->const_kind, CK_INTEGER);
  // The choice goes by the text, not the value: a leading zero makes this eleven digits, one more
  // than the limit has, so it becomes wide. The ten digits of 0000000001 still fit.
  ASSERT_NE(toks[2].constant->wide, nullptr);
  EXPECT_STREQ(gvToString(2, toks[2].constant->wide), "2147483647");
  EXPECT_EQ(toks[3].constant->value.i, 1);
  EXPECT_EQ(toks[4].constant->value.i, 255);
  // Reading stops at the bad digit: "10" in base 2 gives 2.
  EXPECT_EQ(toks[5].constant->value.i, 2);
  // The base is reported but used all the same: 1 * 3 + 2 = 5.
  EXPECT_EQ(toks[6].constant->value.i, 5);
  // Both texts have eight digits, so they are compared as characters, and "f" sorts after "F".
  ASSERT_NE(toks[7].constant->wide, nullptr);  // lower-case hex compares greater
  EXPECT_STREQ(gvToString(2, toks[7].constant->wide), "2147483647");

  auto bits = scan("X\"F_F\" O\"17\" \"0101\" '0' '1' \"a\"\"b\"");
  ASSERT_EQ(bits.size(), 6u);
  EXPECT_EQ(bits[0].constant->const_kind, CK_WIDE);
  // Two hexadecimal digits give 8 bits; the underscore adds none. vleft is the length less one,
  // hence 7 here and 5 for the six bits of the octal string.
  EXPECT_EQ(gvLength(bits[0].constant->wide), 8);
  EXPECT_EQ(bits[0].vleft, 7);
  EXPECT_EQ(bits[1].vleft, 5);
  // A plain string made of 0 and 1 becomes a bit value of one bit per character; the first
  // argument 0 asks for binary text, where 2 gave decimal.
  EXPECT_STREQ(gvToString(0, bits[2].constant->wide), "0101");
  EXPECT_EQ(bits[2].vleft, 3);
  EXPECT_EQ(bits[3].token, zero_tok);
  EXPECT_EQ(bits[3].constant->type, ptr2bit);
  EXPECT_EQ(bits[3].constant->value.i, 0);
  EXPECT_EQ(bits[4].token, one_tok);
  EXPECT_EQ(bits[4].constant->value.i, 1);
  EXPECT_EQ(bits[5].constant->const_kind, CK_STRING);
  EXPECT_STREQ(bits[5].constant->value.s, "a\"b");
  // The doubled quote counts once, so the text has three characters and the left bound is 2.
  EXPECT_EQ(bits[5].vleft, 2);

  // The limit written in each base: 7FFFFFFF, 17777777777 and 31 binary ones are all 2147483647. A
  // longer text counts as big even if its first digit is 0, and for base 3 no limit is applied.
  EXPECT_EQ(big_integer("7FFFFFFF", 16), 0);
  EXPECT_EQ(big_integer("80000000", 16), 1);
  EXPECT_EQ(big_integer("7fffffff", 16), 1);
  EXPECT_EQ(big_integer("17777777777", 8), 0);
  EXPECT_EQ(big_integer("20000000000", 8), 1);
  EXPECT_EQ(big_integer("01111111111111111111111111111111", 2), 1);
  EXPECT_EQ(big_integer("99999999999999", 3), 0);
}

TEST_F(Scanner, LexemesOfAnyLengthAreReadWhole) {
  const std::string name = "n" + std::string(99999, 'a');
  // Decimal digits become a wide value through a decimal conversion whose
  // cost grows with the square of the length: a shorter run here.
  const std::string digits(3000, '7');
  const std::string text(100000, 'q');
  // Wide values hold at most 65535 bits: bit strings and based literals of
  // 16000 hexadecimal digits (64000 bits) stay within that.
  const std::string bitstr(16000, '1');
  std::string errors;
  // The comment is as long as the string, and its newline has to come before the based literal,
  // which would otherwise belong to the comment.
  auto toks = scan(name + " " + digits + " \"" + text + "\" X\"" + bitstr + "\" -- " + text +
                       "\n16#" + std::string(16000, 'F') + "#",
                   &errors);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(toks.size(), 5u);
  EXPECT_EQ(toks[0].text, name);
  EXPECT_EQ(toks[1].code, XNUMBER);
  EXPECT_EQ(std::string(gvToString(2, toks[1].constant->wide)), digits);
  EXPECT_EQ(toks[2].code, XSTRING);
  EXPECT_EQ(std::string(toks[2].constant->value.s), text);
  EXPECT_EQ(toks[3].code, XBITSTRING);
  // 16000 digits of 4 bits. The first digit is 1, so the three leading zero bits are kept in a bit
  // string.
  EXPECT_EQ(gvLength(toks[3].constant->wide), 64000);
  EXPECT_EQ(toks[4].code, XNUMBER);
  EXPECT_EQ(gvLength(toks[4].constant->wide), 64000);
}

TEST_F(Scanner, EndOfInputInEveryState) {
  // Without a current function the built_in source below would be read as a plain comment and not
  // reach the skipping state.
  current_funcid = make_id(IC_FUNCTION, save_string("f"));
  for (const char* source : {"", "  \n", "-- open comment", "\"open string", "-- pragma translate_off\nx",
                             "-- pragma built_in SYN_FEED_THRU\nx en", "x -- pragma", "'a"}) {
    SCOPED_TRACE(source);
    scan(source);  // returns, and returns 0 again after the end
  }
  current_funcid = nullptr;
}

}  // namespace
}  // namespace vh::test
