// Sequential statements and concurrent signal assignments through the
// parser: the body tree of a process (pkey_body) printed in one canonical
// text, and the structural form of an architecture's assignments (net
// aliases, delay-element instances).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_stmt_builders.h"
#include "vhcc/vh_temps.h"

namespace vh {
namespace {

class VhStatements : public test::ParseTest {
 protected:
  void compile(const std::string& text) { compile_text("vh_stmt", text); }
  // Trees printed with the compiler's own tokens named.
  static std::string tree_text(slisp_object* o) {
    if (token_record* t = as_token(o)) {
      if (t == c_or_bif_tok) return "XC_or_BIF";
      if (t == waitfor_tok) return "waitfor";
      if (t == check_tok) return "check";
      if (t == assign_tok) return "assign";
      if (t == delay_tok) return "delay";
      return test::object_text(o);
    }
    if (cons_cell* c = as_cons(o)) {
      std::string s = "(";
      for (; c; c = as_cons(c->cdr)) s += tree_text(c->car) + (c->cdr ? " " : "");
      return s + ")";
    }
    return test::object_text(o);
  }
  // The body of the architecture's only process, printed.
  std::string body(const std::string& declarations, const std::string& statements) {
    compile(std::string(kHead) + "  p : process (a, b)\n" + declarations + "  begin\n" + statements +
            "  end process;\nend s;\n");
    if (smo_sms_statements.empty()) return "no architecture: " + err_;
    cons_cell* instance = as_cons(as_cons(smo_sms_statements.back())->car);
    id_record* process = instance ? as_id(as_cons(instance->cdr)->car) : nullptr;
    if (!process) return "no process";
    return tree_text(get(process, pkey_body));
  }
  static constexpr const char* kHead =
      "entity top is\n"
      "  port (a : in bit; b : in bit_vector(3 downto 0); y : out bit; z : out bit_vector(1 downto 0));\n"
      "end top;\n"
      "architecture s of top is\n"
      "begin\n";
};

TEST_F(VhStatements, ShapesOfTheSequentialStatements) {
  struct Row {
    const char* declarations;
    const char* statements;
    const char* tree;
  };
  const std::vector<Row> rows = {
      {"    variable v : bit;\n", "    v := a;\n",
       "(begin (XC_or_BIF (:= v a) (:= v a)))"},
      {"    variable i : integer;\n", "    for k in 7 downto 0 loop i := k; end loop;\n",
       "(begin (for (:= k 7) downto 0 (begin (XC_or_BIF (:= i k) (:= i k)))))"},
      {"    variable i : integer;\n", "    while i < 3 loop i := i + 1; end loop;\n",
       "(begin (while (< i 3) (begin (XC_or_BIF (:= i (+ i 1)) (:= i (+ i 1))))))"},
      {"    variable i : integer;\n", "    loop i := 1; end loop;\n",
       "(begin (while true (begin (XC_or_BIF (:= i 1) (:= i 1)))))"},
      {"    variable i : integer;\n",
       "    if a = '1' then i := 1; elsif a = '0' then i := 2; elsif b(0) = '1' then i := 4; else i := 3; end if;\n",
       "(begin (if (= a 1) (begin (XC_or_BIF (:= i 1) (:= i 1))) ((if (= a 0) (begin (XC_or_BIF (:= i 2) (:= i "
       "2)))) (if (= b(0) 1) (begin (XC_or_BIF (:= i 4) (:= i 4)))) (begin (XC_or_BIF (:= i 3) (:= i 3))))))"},
      {"    variable i : integer;\n", "    if a = '1' then i := 1; else i := 3; end if;\n",
       "(begin (if (= a 1) (begin (XC_or_BIF (:= i 1) (:= i 1))) (begin (XC_or_BIF (:= i 3) (:= i 3)))))"},
      {"    variable i : integer;\n", "    case i is when 1 to 3 => i := 0; when others => null; end case;\n",
       "(begin (case i ((1 2 3) (begin (XC_or_BIF (:= i 0) (:= i 0)))) ((others) (begin NIL))))"},
      {"", "    wait until a = '1';\n", "(begin (waitfor (= a 1) NIL))"},
      {"", "    wait on a until a = '1';\n", "(begin (waitfor (= a 1) (check a)))"},
      {"", "    wait on a;\n", "(begin NIL)"},
      {"", "    y <= a;\n", "(begin (XC_or_BIF ((begin (assign y a (delay 0)))) ((begin (assign y a (delay 0))))))"},
  };
  for (const Row& r : rows) {
    test::reset_messages();
    EXPECT_EQ(body(r.declarations, r.statements), r.tree) << r.statements << err_;
  }
}

TEST_F(VhStatements, MessagesOfTheSequentialStatements) {
  struct Row {
    const char* declarations;
    const char* statements;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"    variable i : integer;\n", "    if a = '1' then i := 1; end;\n",
       "warning: Syntax error: An 'if' statement should conclude with 'end if;'"},
      {"    variable i : integer;\n", "    : i := 1;\n", "warning: "},
      {"", "    assert a = '1';\n", "error: Assert statement is not implemented yet"},
      {"", "    wait for 5 ns;\n", "error: For clause of a wait statement is not implemented yet"},
      {"    variable i : integer;\n", "    for k in 0 to 3 loop next; end loop;\n", "error: Next statement is not implemented"},
      {"    variable i : integer;\n", "    for k in 0 to 3 loop exit; end loop;\n", "error: Exit statement is not implemented"},
      {"    variable i : integer;\n", "    if b then i := 1; end if;\n", "error: The condition of the if/elsif statement is evaluated to a vector"},
      {"    variable i : integer;\n", "    case i is when 1 to 3 => null; when 2 => null; when others => null; end case;\n",
       "error: "},
      {"    variable v : bit;\n", "    y := a;\n", "error: To assign values to a signal"},
      {"    variable v : bit;\n", "    v <= a;\n", "error: To assign values to a variable"},
  };
  for (const Row& r : rows) {
    test::reset_messages();
    body(r.declarations, r.statements);
    EXPECT_TRUE(said(r.message)) << r.statements << err_;
  }
}

// A while loop inside a for loop leaves the loop parameter visible for the
// rest of the for loop's body.
TEST_F(VhStatements, LoopParameterOutlivesAnInnerWhileLoop) {
  const std::string tree = body("    variable i, n : integer;\n",
                                "    for k in 0 to 3 loop\n"
                                "      while n < 2 loop n := n + 1; end loop;\n"
                                "      i := k;\n"
                                "    end loop;\n");
  EXPECT_EQ(test::errors(), 0) << err_;
  EXPECT_NE(tree.find("(:= i k)"), std::string::npos) << tree;
}

// In an architecture: a signal driving a port becomes another name of the
// port's net; a second port driven by it, and signal-to-signal assignments,
// become delay elements; vcc/gnd give aliases; a vector one per element.
TEST_F(VhStatements, ConcurrentAssignmentsAreAliasesOrDelayElements) {
  const int first = dummy_instance_count;
  compile(
      "entity top is\n"
      "  port (a : in bit; y, w : out bit; z : out bit_vector(1 downto 0); v : in bit_vector(1 downto 0));\n"
      "end top;\n"
      "architecture s of top is\n"
      "  signal m, n, q : bit;\n"
      "begin\n"
      "  y <= m;\n"
      "  w <= m;\n"
      "  n <= m;\n"
      "  z <= v;\n"
      "  u0 : nand_gate port map (a, a, m);\n"
      "end s;\n");
  ASSERT_FALSE(smo_sms_statements.empty()) << err_;
  std::vector<std::string> lines = test::instance_lines(smo_sms_statements.back());
  const auto name = [&](int i) { return "KYP_DUMMY_INST_" + std::to_string(first + i); };
  std::vector<std::string> want = {name(0) + " del_GATE [] w m", name(1) + " del_GATE [] n m",
                                   name(2) + " del_GATE [] z(1) v(1)", name(3) + " del_GATE [] z(0) v(0)",
                                   "u0 nand_gate [] a a m"};
  EXPECT_EQ(lines, want) << err_;
  EXPECT_EQ(test::errors(), 0) << err_;
}

TEST_F(VhStatements, ExpressionInAnArchitectureIsRefused) {
  compile(
      "entity top is port (a, b : in bit; y : out bit); end top;\n"
      "architecture s of top is begin\n"
      "  y <= a and b;\n"
      "end s;\n");
  EXPECT_TRUE(said("line 3, error: Expressions other than simple ports, simple signals")) << err_;
}

// A concurrent procedure call is a call node among the architecture's
// statements; while behaviour models are off it is refused at its line
// (nothing could model it), with them on it becomes a pseudo process.
TEST_F(VhStatements, ConcurrentProcedureCall) {
  const std::string text =
      "entity top is port (a, b : in bit; y : out bit); end top;\n"
      "architecture s of top is\n"
      "  procedure chk(i : in bit) is\n"
      "    variable v : bit;\n"
      "  begin\n"
      "    v := i;\n"
      "  end chk;\n"
      "begin\n"
      "  g : inv port map (y, a);\n"
      "  chk(b);\n"
      "end s;\n";
  compile(text);
  EXPECT_TRUE(said("line 10, error: Concurrent procedure call (behaviour models are off) is not implemented yet"))
      << err_;
  EXPECT_EQ(test::errors(), 1) << err_;
  EXPECT_FALSE(said("Procedure chk declared in entity/architecture top was never used")) << err_;
  EXPECT_TRUE(smo_sms_statements.empty());  // a hard error: nothing is handed to the writer

  const auto saved = option;
  option[2] = 1;
  SetUp();
  compile(text);
  option = saved;
  EXPECT_EQ(test::errors(), 0) << err_;
  ASSERT_EQ(smo_sms_statements.size(), 1u) << err_;
  const std::vector<std::string> lines = test::instance_lines(smo_sms_statements.back());
  ASSERT_EQ(lines.size(), 2u) << err_;
  EXPECT_EQ(lines[0], "g inv [] y a");
  // The pseudo instance of the call: its model is a process identifier of
  // this architecture, whose body is the call.
  cons_cell* pseudo = as_cons(as_cons(as_cons(smo_sms_statements.back())->cdr)->car);
  ASSERT_TRUE(pseudo);
  id_record* process = as_id(as_cons(pseudo->cdr)->car);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->mark, 'P');
  EXPECT_NE(tree_text(get(process, pkey_body)).find("(chk b)"), std::string::npos)
      << tree_text(get(process, pkey_body));
}

// The selector of a selected signal assignment is checked as a case
// statement's expression: a real selector is error 123 at its line, a bit
// or integer one is accepted.
TEST_F(VhStatements, SelectorTypeOfASelectedAssignment) {
  struct Row {
    const char* declaration;
    const char* choice;
    bool refused;
  };
  const Row rows[] = {
      {"  constant c : real := 0;\n", "0", true},
      {"  signal c : bit;\n", "'0'", false},
      {"  signal c : integer;\n", "0", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.declaration);
    SetUp();
    compile(std::string("entity top is port (a, b : in bit; y : out bit); end top;\n"
                        "architecture s of top is\n") +
            r.declaration + "begin\n  with c select\n    y <= a when " + r.choice + ",\n         b when others;\nend s;\n");
    EXPECT_EQ(said("line 5, error: The expression in the case statement must be evaluated to an integer"), r.refused)
        << err_;
  }
}

TEST_F(VhStatements, ConversionsAndEdges) {
  const std::string temp = "VHDL_TEMP__";
  {  // decode into a vector signal: the leftmost element gets the top bit
    std::string tree = body("", "    decode(z, 2);\n");
    const std::string t = temp + std::to_string(vhdl_temp_count);
    EXPECT_EQ(tree, "(begin (XC_or_BIF (begin (:= " + t + " 2) (assign z(1) (z_extract " + t + " 1 1) (delay 0)) (assign z(0) (z_extract " +
                        t + " 0 0) (delay 0))) ((:= z 2))))")
        << err_;
  }
  {  // decode into a variable: only the plain form
    std::string tree = body("    variable v : bit_vector(3 downto 0);\n", "    decode(v, 5);\n");
    EXPECT_EQ(tree, "(begin (XC_or_BIF NIL ((:= v 5))))") << err_;
  }
  struct Row {
    const char* declarations;
    const char* statements;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"    variable i : integer;\n", "    decode(i);\n", "error: The int2bit/decode procedure requires 2 actual"},
      {"    variable i : integer;\n", "    decode(i, 3);\n", ""},
      {"    variable i : integer;\n", "    i := int2vec(3);\n", "error: When the right-hand side of an assignment statement is the int2vec"},
      {"    variable i : integer;\n", "    if up_edge(b) then i := 1; end if;\n", "error: Up_edge function"},
      {"    variable i : integer;\n", "    if up_edge(a) then i := encode(b); end if;\n", ""},
      {"    variable i : integer;\n", "    i := encode(b, b);\n", "error: The encode/bit2int function must have exactly one parameter"},
  };
  for (const Row& r : rows) {
    test::reset_messages();
    body(r.declarations, r.statements);
    if (*r.message) {
      EXPECT_TRUE(said(r.message)) << r.statements << err_;
    } else {
      EXPECT_EQ(test::errors(), 0) << r.statements << err_;
    }
  }
}

// int2vec inside an expression stands for its integer argument; the
// assignment receiving the expression converts it into the target vector.
TEST_F(VhStatements, Int2vecInsideAnExpression) {
  {  // into a signal: one temporary holds the whole expression, bit by bit to z
    const std::string tree = body("    variable i : integer;\n", "    z <= int2vec(i) xor b(1 downto 0);\n");
    const std::string t = "VHDL_TEMP__" + std::to_string(vhdl_temp_count);
    const std::string value = "(xor i (arrayref b (downto 0 1)))";
    EXPECT_EQ(tree, "(begin (XC_or_BIF (begin (:= " + t + " " + value + ") (assign z(1) (z_extract " + t +
                        " 1 1) (delay 0)) (assign z(0) (z_extract " + t + " 0 0) (delay 0))) ((:= z " + value +
                        "))))")
        << err_;
    EXPECT_EQ(test::errors(), 0) << err_;
  }
  {  // into a variable with bounds: only the plain form, the argument in place of the call
    const std::string tree = body("    variable i : integer;\n    variable v : bit_vector(3 downto 0);\n",
                                  "    v := int2vec(i + 1) and b;\n");
    EXPECT_EQ(tree, "(begin (XC_or_BIF NIL (:= v (and (+ i 1) b))))") << err_;
    EXPECT_EQ(test::errors(), 0) << err_;
  }
  struct Row {
    const char* statement;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"    v := int2vec(i, 1);\n", "line 10, error: The int2vec/int2vlb procedure requires 1 actual parameter"},
      {"    i := int2vec(2) and b;\n", "error: When the right-hand side of an assignment statement is the int2vec"},
      // The unconstrained result has no width to count.
      {"    i := encode(int2vec(i));\n", "error: The encode/bit2int function must have exactly one parameter"},
  };
  for (const Row& r : rows) {
    test::reset_messages();
    body("    variable i : integer;\n    variable v : bit_vector(3 downto 0);\n", r.statement);
    EXPECT_TRUE(said(r.message)) << r.statement << err_;
    EXPECT_EQ(test::errors(), 1) << r.statement << err_;
  }
}

// Unused identifiers: warning 9 with the place words; vcc is never reported.
TEST_F(VhStatements, UsageWarnings) {
  compile(
      "entity top is\n"
      "  port (a : in bit_vector(3 downto 0); y : out bit);\n"
      "end top;\n"
      "architecture s of top is\n"
      "  signal unused_s : bit;\n"
      "begin\n"
      "  process (a)\n"
      "    variable v, vcc : bit;\n"
      "  begin\n"
      "    y <= a(0);\n"
      "  end process;\n"
      "end s;\n");
  EXPECT_TRUE(said("warning: Variable v declared in process  was never used")) << err_;
  EXPECT_TRUE(said("warning: Signal unused_s declared in entity/architecture top was never used")) << err_;
  EXPECT_FALSE(said("Variable vcc")) << err_;
}

}  // namespace
}  // namespace vh
