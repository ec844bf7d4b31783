// Component instantiations and processes through the parser: the instance
// list handed to smo_sms, printed one line per instance, and the messages
// of port binding.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_ports.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

class VhInstances : public test::ParseTest {
 protected:
  // Compiles the text; returns the printed instances of the last
  // architecture handed over (none after a hard error).
  std::vector<std::string> compile(const std::string& text) {
    module_ = compile_text("vh_inst", text);
    if (smo_sms_statements.empty()) return {};
    return test::instance_lines(smo_sms_statements.back());
  }
  id_record* module_ = nullptr;
};

const char* kHead =
    "entity top is\n"
    "  port (a : in bit; b : in bit_vector(3 downto 0); y : out bit; z : out bit_vector(1 downto 0));\n"
    "end top;\n"
    "architecture s of top is\n"
    "  component c1\n"
    "    generic (n : integer);\n"
    "    port (i : in bit; v : in bit_vector(1 downto 0); o : out bit);\n"
    "  end component;\n"
    "  signal t : bit;\n"
    "  signal w : bit_vector(0 to 3); signal k : integer range 0 to 3;\n"
    "begin\n";

TEST_F(VhInstances, PortMapsOfEveryForm) {
  auto lines = compile(std::string(kHead) +
                       "  u1 : c1 generic map (3) port map (a, b(1 downto 0), t);\n"
                       "  u2 : c1 generic map (4) port map (i => t, v => w(2 to 3), o => y);\n"
                       "  u3 : c1 generic map (5) port map ('1', w(0 to 1), o => z(0));\n"
                       "  u4 : c1 generic map (6) port map (o => open, v(0) => b(2), v(1) => b(0), i => '0');\n"
                       "  u5 : c1 generic map (7) port map (a, v => b(3 downto 2), o => z(1));\n"
                       // an integer-range signal on a vector formal: its encoding bits
                       "  u6 : c1 generic map (8) port map (a, k, y);\n"
                       "end s;\n");
  ASSERT_EQ(smo_sms_calls.size(), 1u) << err_;
  EXPECT_EQ(test::errors(), 0) << err_;
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "u1 c1 [3] a b(1) b(0) t",
                       "u2 c1 [4] t=i w(2)=v(1) w(3)=v(0) y=o",
                       "u3 c1 [5] KYP_SUPPLY1 w(0) w(1) z(0)",
                       "u4 c1 [6] KYP_SUPPLY0=i b(0)=v(1) b(2)=v(0) open=o",
                       "u5 c1 [7] a b(3) b(2) z(1)",
                       "u6 c1 [8] a k(0) k(1) y",
                   }))
      << err_;
}

TEST_F(VhInstances, BindingErrors) {
  const struct {
    const char* statement;
    const char* message;
  } rows[] = {
      {"u1 : c1 generic map (1) port map (a, b(1 downto 0), t, y);", "error: Too many actual port(s)"},
      {"u1 : c1 generic map (1) port map (i => a, i => t, v => w(0 to 1), o => y);",
       "error: Formal port `i' has been associated with more than one actual"},
      {"u1 : c1 generic map (1) port map (i => a, q => t, v => w(0 to 1), o => y);",
       "error: Port name `q' is not defined in the component"},
      {"u1 : c1 generic map (1) port map (i => a, o => y);",
       "error: Formal port `v(1)' is NOT associated with any actual port"},
      {"u1 : c1 generic map (1) port map (i => a, v => w(0 to 2), o => y);",
       "error: Number of elements on the left hand side of the named association"},
      {"u1 : c1 generic map (1) port map (i(0) => a, v => w(0 to 1), o => y);",
       "error: Formal port `i' is not a vector"},
      {"u1 : c1 generic map (1) port map (i => a, v(5) => t, v(0) => t, o => y);",
       "error: The index or constraint is not in the range of v's base type"},
      {"u1 : c1 generic map (1) port map (i => a, v => w(0 to 1), o => y, t);",
       "error: Positional associations must precede all named associations"},
      {"u1 : c1 generic map (1);", "error: KYP primitive instance u1 type c1 does not have a port map aspect"},
      {"u1 : c1 generic map (1) port map (i => a, v => w(0 to 1), o => 3);",
       "error: A simple port/signal or an element of a port/signal vector is"},
      // An integer-range signal is two nets here: on a one-bit pin it is
      // refused, not spread over the next formals (or a gate's next pins).
      {"u1 : c1 generic map (1) port map (k, w(0 to 1), y);",
       "error: A simple port/signal or an element of a port/signal vector is"},
      {"u1 : c1 generic map (1) port map (i => k, v => w(0 to 1), o => y);",
       "error: A simple port/signal or an element of a port/signal vector is"},
      {"u1 : nand_gate port map (y, k, a);", "error: A simple port/signal or an element of a port/signal vector is"},
  };
  for (const auto& r : rows) {
    test::reset_messages();
    smo_sms_statements.clear();
    compile(std::string(kHead) + "  " + r.statement + "\nend s;\n");
    EXPECT_TRUE(said(std::string("line 12, ") + r.message)) << r.statement << "\n" << err_;
    EXPECT_GE(test::errors(), 1) << r.statement;
    EXPECT_EQ(err_.find("Too many actual port(s)"), err_.rfind("Too many actual port(s)")) << err_;
    EXPECT_TRUE(smo_sms_statements.empty()) << r.statement;
  }
}

TEST_F(VhInstances, ProcessesBecomePseudoInstances) {
  const int first_pseudo = pseudo_instance_count + 1;
  auto lines = compile(std::string(kHead) +
                       "  process (a, t)\n"
                       "    variable k : bit;\n"
                       "  begin\n"
                       "    k := t and a;\n"
                       "  end process;\n"
                       "  lab : process (b)\n"
                       "  begin\n"
                       "    if b(1) = b(3) then y <= b(0) xor b(2); end if;\n"
                       "  end process lab;\n"
                       "end s;\n");
  ASSERT_EQ(lines.size(), 2u) << err_;
  const std::string p1 = "p" + std::to_string(first_pseudo), p2 = "p" + std::to_string(first_pseudo + 1);
  // Pins are numbered as the process first reads each signal (its
  // sensitivity list first) or drives it; the actuals follow the pin
  // numbers.
  EXPECT_EQ(lines[0], p1 + " top___128 [] a t") << err_;
  EXPECT_EQ(lines[1], p2 + " top___lab [] b(3) b(2) b(1) b(0) y") << err_;
  id_record* first = as_id(as_cons(as_cons(as_cons(smo_sms_statements.back())->car)->cdr)->car);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(as_const(as_cons(get(first, pkey_model_num))->car)->value.i, 129);
  EXPECT_EQ(first->mark, 'P');
  EXPECT_NE(get(first, pkey_body), nullptr);
  EXPECT_EQ(test::errors(), 0) << err_;
}

// A process in an entity's statement part is refused (warning 15) and
// leaves the entity's pins as declared.
TEST_F(VhInstances, ProcessInAnEntityKeepsTheEntityPins) {
  compile(
      "entity pe is port (a : in bit; y : out bit);\n"
      "begin\n"
      "  process (a) begin y <= a; end process;\n"
      "end pe;\n"
      "architecture s of pe is begin end s;\n");
  EXPECT_EQ(test::errors(), 0) << err_;
  EXPECT_TRUE(said("line 3, warning: Process assignment statement inside entity declaration")) << err_;
  ASSERT_EQ(smo_sms_calls.size(), 1u) << err_;
  ASSERT_NE(module_, nullptr);
  id_record* entity = search_an_IDtree(module_->own_scope, "pe", 0);
  ASSERT_NE(entity, nullptr);
  std::vector<std::string> pins;
  for (cons_cell* m = as_cons(get(entity, pkey_model_pin_nums)); m; m = as_cons(as_cons(m->cdr)->cdr))
    pins.push_back(std::to_string(as_const(m->car)->value.i) + as_id(as_cons(m->cdr)->car)->name);
  EXPECT_EQ(pins, (std::vector<std::string>{"1a", "2y"}));
}

TEST_F(VhInstances, RefusedConcurrentStatements) {
  compile(std::string(kHead) +
          "  blk : block begin end block blk;\n"
          "  chk : assert a = '1';\n"
          "end s;\n");
  EXPECT_TRUE(said("line 12, error: Block statement is not implemented yet")) << err_;
  EXPECT_TRUE(said("line 13, error: Concurrent assertion statement is not implemented yet")) << err_;
}

TEST_F(VhInstances, PlbLineWhenTheOptionWordIsSet) {
  // The list is written in the working folder, and a compile of an entity
  // `top` that fails removes `top.plb` there: other tests of this suite do
  // that in parallel, so this one works in a folder of its own.
  const kyp::test::TempDir dir;
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto saved = option[0];
  option[0] = 1;
  compile(std::string(kHead) +
          "  q : process (a, t) begin y <= t and a; end process;\n"
          "end s;\n");
  option[0] = saved;
  std::filesystem::current_path(back);
  std::ifstream in(dir.path() / "top.plb");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "128 top___q       1 2 IIO ??? 4 DEFAULT TTL ECL CMOS 0") << err_;
}

}  // namespace
}  // namespace vh
