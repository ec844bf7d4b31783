// Name and expression actions through the parser: operand checks and
// their messages, literal values and folded constants.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

class VhExprActions : public test::ParseTest {
 protected:
  // Gives null when compile_text returns no module; otherwise the scope owned by the module.
  scope_record* compile(const std::string& text) {
    id_record* module = compile_text("vh_expr", text);
    return module ? module->own_scope : nullptr;
  }
};

// Each row: a signal assignment in a process of an architecture with these
// signals, and the one message it must give (none when empty). (In the
// architecture itself an expression is refused: only structure is taken.)
TEST_F(VhExprActions, OperandChecks) {
  const char* head =
      "entity e is port (i4 : in bit_vector(3 downto 0); i8 : in bit_vector(7 downto 0);\n"
      "                  b : in bit; y : out bit; y4 : out bit_vector(3 downto 0)); end e;\n"
      "architecture x of e is\n"
      "  signal n : integer;\n"
      "begin process begin\n";
  // A message may be cut short, since it is searched for as a part of the output. Element counts
  // are compared for aggregates too: ('1', '0', '1') has 3 against the 4 of i4. The relational
  // operator reports i4 = i8 as a type mismatch, not as a difference in length.
  const struct {
    const char* statement;
    const char* message;
  } rows[] = {
      {"y4 <= i4 and i4;", ""},
      {"y4 <= i4 and i8;", "error: Operands of and operation do not have the same number of elements"},
      {"y4 <= i4 xor ('1', '0', '1');", "error: Operands of xor operation do not have the same number of elements"},
      {"y4 <= i4 or ('1', '0', '1', '1');", ""},
      {"y4 <= i4 and n;", "error: Operands of the logical operator and must be of type boolean, bit"},
      {"y <= b and b;", ""},
      {"y <= not n;", "error: Operands of the logical operator not must be of type"},
      {"y4 <= i4 ** 2;", "error: Exponentiation operation is not implemented yet"},
      {"y4 <= abs i4;", "error: Abs operation is not implemented yet"},
      {"y <= b = n;", "error: Incompatible operand types for relational operators"},
      {"y <= i4 = i8;", "error: Incompatible operand types for relational operators"},
      {"y <= i4 = i4;", ""},
      {"y <= 'Q';", "error: Character Q has not been declared"},
      {"y4 <= i4 + n;", ""},
      {"y <= b + b;", ""},
  };
  for (const auto& r : rows) {
    // The count below is per row, so the errors of the row before must be gone.
    test::reset_messages();
    compile(std::string(head) + "  " + r.statement + "\nend process;\nend x;\n");
    if (*r.message) {
      EXPECT_NE(err_.find(std::string("line 6, ") + r.message), std::string::npos) << r.statement << "\n" << err_;
      // Exactly one error: a refused operand must not set off further messages in the enclosing
      // expression or the assignment.
      EXPECT_EQ(test::errors(), 1) << r.statement << "\n" << err_;
    } else {
      EXPECT_EQ(test::errors(), 0) << r.statement << "\n" << err_;
    }
  }
}

TEST_F(VhExprActions, LiteralsAndStaticConstants) {
  scope_record* m = compile(
      "package p is\n"
      "  constant t5 : integer := 5 ns;\n"
      "  constant t50 : integer := 50 ps;\n"
      "  constant ts : integer := 1 sec;\n"
      "  constant t0 : integer := 0 sec;\n"
      "  constant tm : integer := 200 ms;\n"
      "  constant tu : integer := 40 us;\n"
      "  constant f : integer := 3 + 4 * 2;\n"
      "  constant r : integer := 7 rem 3;\n"
      "  constant g : integer := (2 + 3) * 4 - 1;\n"
      "  constant h : integer := f + 1;\n"
      "  constant k : integer := true;\n"
      "  constant q : integer := 7 / 0;\n"
      "  signal s : integer;\n"
      "  constant v : integer := s;\n"
      "end p;\n");
  (void)m;  // NULL after the errors: the package is found among those carried over
  id_record* package = search_an_IDtree(package_scope, "p", 0);
  ASSERT_NE(package, nullptr) << err_;
  // Prefers the saved scope of the package and falls back on its own scope when none was saved.
  scope_record* p = package->saved_scope ? package->saved_scope : package->own_scope;
  ASSERT_NE(p, nullptr);
  // Gives -1 for a name that is missing or has no value. None of the expected values is -1, so a
  // lost constant cannot pass.
  auto value = [p](const char* name) {
    id_record* id = search_an_IDtree(p, name, 0);
    return id && id->value ? id->value->value.i : -1;
  };
  // Times are counted in units of 100 ps: 5 ns is 5000 ps, hence 50.
  EXPECT_EQ(value("t5"), 50);
  // Half a unit is raised to 1 with a warning, so a short delay does not vanish. A written zero,
  // as in t0, stays 0.
  EXPECT_EQ(value("t50"), 1);
  // 1 sec would be 10^10 units, which does not fit in a 32-bit int; the value is cut to 10^9 with
  // a warning.
  EXPECT_EQ(value("ts"), 1000000000);
  EXPECT_EQ(value("t0"), 0);
  EXPECT_EQ(value("tm"), 1000000000);  // 2 * 10^9 units of 100 ps: truncated
  // 40 us is 40000000 ps, or 400000 units, and stays below the limit.
  EXPECT_EQ(value("tu"), 400000);
  EXPECT_EQ(value("f"), 11);
  EXPECT_EQ(value("r"), 1);
  // The parentheses are folded first: 5 * 4 - 1 = 19.
  EXPECT_EQ(value("g"), 19);
  EXPECT_EQ(value("h"), 12);  // a constant's value folds
  EXPECT_NE(err_.find("line 3, warning: The base time unit for VHCC is 100 ps. 50 ps is too short"),
            std::string::npos) << err_;
  EXPECT_NE(err_.find("line 4, warning: The base time unit for VHCC is 100 ps. 1 sec is too long"),
            std::string::npos) << err_;
  EXPECT_NE(err_.find("line 6, warning: The base time unit for VHCC is 100 ps. 200 ms is too long"),
            std::string::npos) << err_;
  EXPECT_NE(err_.find("line 15, error: Value in the constant declaration is neither a literal nor a static"),
            std::string::npos) << err_;
  EXPECT_NE(err_.find("line 12, error: Type of the value in the constant declaration is not correct"),
            std::string::npos) << err_;
  // A division by zero is not folded, so the expression counts as not static and is reported like
  // one.
  EXPECT_NE(err_.find("line 13, error: Value in the constant declaration is an expression which is not static"),
            std::string::npos) << err_;
  // The three errors belong to k, q and v. The time values that were adjusted give warnings and do
  // not count here.
  EXPECT_EQ(test::errors(), 3) << err_;
}

// A call of an overloaded function whose profile matches no declaration:
// warning 26 and the function named is used.
TEST_F(VhExprActions, OverloadedCallWithoutMatchingProfile) {
  compile(
      "package pov is\n"
      "  function f (x : bit) return bit;\n"
      "  function f (x, y : bit) return bit;\n"
      "end pov;\n"
      "use work.pov.all;\n"
      "entity e is port (a : in bit; q : in bit_vector(1 downto 0); y : out bit); end e;\n"
      "architecture s of e is\n"
      "begin\n"
      "  process (a) begin\n"
      "    y <= f(q);\n"
      "    y <= f(a);\n"
      "  end process;\n"
      "end s;\n");
  EXPECT_NE(err_.find("line 10, warning: Parameter profile of function call f does not match"), std::string::npos)
      << err_;
  EXPECT_EQ(test::warnings(), 1) << err_;
  // The mismatch must stay a warning: with an error the call could not go on with the function
  // named.
  EXPECT_EQ(test::errors(), 0) << err_;
}

}  // namespace
}  // namespace vh
