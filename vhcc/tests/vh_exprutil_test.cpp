// Expression and string utilities.
#include <gtest/gtest.h>

#include <cstring>

#include "vhcc/tests/vh_scan_env.h"
#include "vhcc/vh_exprutil.h"

namespace vh::test {
namespace {

class ExprUtil : public ::testing::Test {
 protected:
  void SetUp() override { init_scan_world(); }
};

TEST_F(ExprUtil, OperatorNodes) {
  id_record* a = make_id(IC_SIGNAL, S("a"));
  id_record* b = make_id(IC_SIGNAL, S("b"));
  const int codes[] = {XAND, XNAND, XOR, XNOR, XXOR, XEQ, XGE, XGT, XLE, XLT, XNE};
  for (int code : codes) {
    slisp_object* node = new_op(code, a, b);
    ASSERT_NE(node, nullptr) << code;
    EXPECT_EQ(op(node), code);
    EXPECT_EQ(nth(1, node), a);
    EXPECT_EQ(nth(2, node), b);
    EXPECT_EQ(length(node), 3);
  }
  EXPECT_EQ(as_token(as_cons(new_op(XAND, a, b))->car), and_tok);  // the shared record
  for (int code : std::initializer_list<int>{XPLUS, XMINUS, XSTAR, 0, 999}) EXPECT_EQ(new_op(code, a, b), nullptr) << code;
  EXPECT_EQ(op(a), 0);
  EXPECT_EQ(op(nullptr), 0);
  EXPECT_EQ(op(new_cons(a, nullptr)), 0);  // a list not headed by a token
  slisp_object* n = new_not(a);
  EXPECT_EQ(op(n), XNOT);
  EXPECT_EQ(length(n), 2);
}

TEST_F(ExprUtil, RemoveParen) {
  id_record* x = make_id(IC_SIGNAL, S("x"));
  id_record* c = make_id(IC_SIGNAL, S("c"));
  auto paren = [](slisp_object* e) { return new_cons(lparen_tok, new_cons(e, nullptr)); };
  EXPECT_EQ(remove_paren(paren(paren(paren(x)))), x);
  // C-or-BIF: the plain (third) element while use_bif answers 1.
  slisp_object* cob = new_cons(c_or_bif_tok, new_cons(c, new_cons(paren(x), nullptr)));
  EXPECT_EQ(remove_paren(paren(cob)), x);
  slisp_object* node = new_op(XAND, x, c);
  EXPECT_EQ(remove_paren(node), node);
  EXPECT_EQ(remove_paren(nullptr), nullptr);
  EXPECT_EQ(remove_paren(paren(nullptr)), nullptr);
}

TEST_F(ExprUtil, CaseConversion) {
  const char* in = "Ab_$9zZ\xc4";
  char* lower = lower_string(in);
  char* upper = upper_string(in);
  EXPECT_STREQ(lower, "ab_$9zz\xc4");
  EXPECT_STREQ(upper, "AB_$9ZZ\xc4");
  EXPECT_NE(lower, in);
  EXPECT_EQ(lower_string(nullptr), nullptr);
}

TEST_F(ExprUtil, Strleftcmp) {
  struct Row {
    const char* key;
    const char* name;
    int sign;
  };
  for (Row r : {Row{"abc", "ABC", 0}, Row{"abc", "ABD", -1}, Row{"ab", "ABC", -1},
                Row{"abc", "AB", 1}, Row{"", "", 0}, Row{"", "A", -1}, Row{"a", "", 1},
                Row{"b", "A", 1}, Row{"a_", "A", 1}, Row{"\xe9", "a", -1}}) {
    const int got = strleftcmp(r.key, r.name);
    EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.key << " " << r.name;
  }
  EXPECT_EQ(strleftcmp("ab", "ABC"), -1);
  EXPECT_EQ(strleftcmp("abc", "AB"), 1);
  EXPECT_EQ(strleftcmp("abc", "ABD"), 'c' - 'd');
}

TEST_F(ExprUtil, UnderscoreToIndex) {
  struct Row {
    const char* name;
    const char* want;  // NULL: the same pointer back
  };
  for (Row r : {Row{"data__3", "data(3)"}, Row{"data__007", "data(7)"}, Row{"a__12", "a(12)"},
                Row{"x_y__45", "x_y(45)"}, Row{"data___3", nullptr}, Row{"data_3", nullptr},
                Row{"__3", nullptr}, Row{"data__", nullptr}, Row{"data", nullptr},
                Row{"data__3a", nullptr}, Row{"", nullptr}, Row{"d__4294967297", "d(1)"}}) {
    char* name = S(r.name);
    char* got = underscore_to_index(name);
    if (r.want) {
      EXPECT_STREQ(got, r.want) << r.name;
      EXPECT_NE(got, name);
    } else {
      EXPECT_EQ(got, name) << r.name;
      EXPECT_STREQ(got, r.name);
    }
  }
  EXPECT_EQ(dbxtool_on(), 0);
}

}  // namespace
}  // namespace vh::test
