// Initial states and the dummy gates of continuous and net declaration
// assignments.
#include "vlcc/vc_assign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_build.h"

namespace {

using namespace vcb;
using Names = std::vector<std::string>;

// Fixture that opens a module "m" for each test and feeds hand-built trees to the assignment code,
// without a parser. The lv helpers make left-hand sides, initial and assign run one assignment,
// and state, pair and pairs turn the resulting nets and gates into short text to compare.
class VcAssign : public ElabFixture {
 protected:
  void SetUp() override {
    ElabFixture::SetUp();
    module("m", {});
  }
  // Undoes SetUp in reverse: the module is closed while the base fixture is still set up.
  void TearDown() override {
    end();
    ElabFixture::TearDown();
  }
  // Looks the name up in the current scope, so a test must declare a net with wire or reg before
  // using it in a helper.
  vc_id* decl(const char* n) { return vc::finddecl(n, vc::currentscope); }
  vc::vc_lval* lv(const char* n) { return vc::make_lval(vc::LV_IDENT, decl(n)); }
  vc::vc_lval* lv_bit(const char* n, int i) {
    return vc::make_lval(vc::LV_BITSELECT, vc::makebitselect(decl(n), vctest::num(i)));
  }
  vc::vc_lval* lv_part(const char* n, int l, int r) {
    return vc::make_lval(vc::LV_PARTSELECT,
                         vc::makepartselect(decl(n), vctest::num(l), vctest::num(r)));
  }
  vc::vc_lval* lv_cat(std::initializer_list<void*> parts) {
    return vc::make_lval(vc::LV_CONCAT, list_of(parts));
  }
  void initial(vc::vc_lval* l, vc_expr* r) {
    vc::process_initial(vc::make_stmt(vc::STMT_ASSIGN, vc::make_assignment(l, nullptr, r)));
  }
  // Runs `assign [strength] [delay] l = r;` and returns the gates made.
  std::vector<vc_id*> assign(vc::vc_lval* l, vc_expr* r, vc::vc_drive_strength* s = nullptr,
                             vc::vc_delay* d = nullptr) {
    // The module's list keeps growing during a test, so its length beforehand marks where the new
    // gates start. With 2 gates before and 4 after, the ones at positions 2 and 3 are returned.
    // This relies on new gates being appended at the end.
    xreflist* gates = vc::module_of(vc::current_module_id)->gate_instances;
    const int before = list_element_count(gates);
    vc::process_cont_assign_list(s, d, list_of({vc::make_assignment(l, nullptr, r)}),
                                 vc::current_module_id);
    std::vector<vc_id*> made;
    int i = 0;
    // The list is circular and its head holds no gate: the walk starts after the head and stops on
    // reaching it again.
    for (xreflist* c = gates->next; c != gates; c = c->next, ++i) {
      if (i >= before) made.push_back(static_cast<vc_id*>(c->value));
    }
    return made;
  }
  // The gate's two connections as written: "lhs<-rhs".
  static std::string pair(const vc_id* g) {
    // The head is skipped here too: the first element is the driven net, the second its source.
    xreflist* l = vc::inst_of(g)->connections->list;
    auto text = [](const vc_expr* e) {
      if (e->kind == vc::EX_IDENT) return std::string(e->id()->name);
      // Whatever is not a plain identifier is read as a bit select with a constant index, so pair
      // may only be given gates whose connections have one of these two forms.
      const auto* bs = static_cast<const vc::vc_bitselect*>(e->a.p);
      return std::string(bs->id->name) + "[" + std::to_string(bs->index->a.i) + "]";
    };
    return text(static_cast<vc_expr*>(l->next->value)) + "<-" +
           text(static_cast<vc_expr*>(l->next->next->value));
  }
  static std::vector<std::string> pairs(const std::vector<vc_id*>& gates) {
    std::vector<std::string> out;
    for (const vc_id* g : gates) out.push_back(pair(g));
    return out;
  }
  char state(const char* n, int bit = -1) {
    vc_id* id = decl(n);
    const vc::vc_decl* d = vc::decl_of(id);
    // A negative bit means the net is a scalar; otherwise the net of that one bit of the vector is
    // fetched.
    const vc::snet* s = bit < 0 ? vc::scalar_of(d) : vc::getnetdbldcl(id, bit);
    // The state is kept as a character, '1' and not the number 1, and zero means none was stored,
    // shown as '.'.
    return s->initial_state ? static_cast<char>(s->initial_state) : '.';
  }
};

TEST_F(VcAssign, InitialStatesOfConstants) {
  wire({"a", "b", "c"});
  reg({"r"}, true, 3, 0);
  reg({"q"}, true, 1, 0);
  wire({"v"}, 1, 0);
  // Two assignments inside one block, to show that the statements of a block are each processed;
  // one value is a sized constant, the other a plain number.
  vc::process_initial(vc::make_stmt(
      vc::STMT_BLOCK,
      vc::make_seq_block(list_of({vc::make_stmt(vc::STMT_ASSIGN,
                                                vc::make_assignment(lv("a"), nullptr, sized("1"))),
                                  vc::make_stmt(vc::STMT_ASSIGN,
                                                vc::make_assignment(lv("b"), nullptr,
                                                                    vctest::num(0)))}))));
  EXPECT_EQ(state("a"), '1');
  EXPECT_EQ(state("b"), '0');
  // A plain number other than 0 or 1 is refused with a message, and c keeps no state.
  initial(lv("c"), vctest::num(2));
  EXPECT_TRUE(logged("rhs of blocking assignment other than sized number, 0 or 1 not supported - ignored"));
  EXPECT_EQ(state("c"), '.');
  initial(lv("r"), sized("10xz"));
  // The leftmost character goes to the leftmost bit of the range: r[3] gets '1' and r[0] gets 'z'.
  EXPECT_EQ(std::string({state("r", 3), state("r", 2), state("r", 1), state("r", 0)}), "10xz");
  // Extra characters at the end (the least significant ones) are ignored.
  initial(lv("q"), sized("0110"));
  // Of "0110" the first two characters fill q[1] and q[0], and the trailing "10" is dropped.
  EXPECT_EQ(std::string({state("q", 1), state("q", 0)}), "01");
  // Characters are dealt out across the parts from left to right: c takes '1', v[1] '0' and v[0]
  // '1'.
  initial(lv_cat({lv("c"), lv_part("v", 1, 0)}), sized("101"));
  EXPECT_EQ(std::string({state("c"), state("v", 1), state("v", 0)}), "101");
  // Too few characters: nothing is stored.
  initial(lv_cat({lv("a"), lv("r")}), sized("00"));
  // The target has 5 bits and the constant 2. A count of 1 also shows that the surplus characters
  // given to q raised no such message.
  EXPECT_EQ(count("width mismatch between left hand side and right hand side of assignment"), 1);
  // Still the '1' from the block at the start; a partial store would have made it '0'.
  EXPECT_EQ(state("a"), '1');
  // Unlike the vector q, a single bit given two characters is reported as a mismatch.
  initial(lv_bit("r", 2), sized("11"));
  EXPECT_EQ(count("width mismatch"), 2);
}

TEST_F(VcAssign, ContinuousAssignmentsBecomeDummyGates) {
  wire({"y", "a", "b", "c", "d"});
  wire({"w"}, 3, 0);
  auto g = assign(lv("y"), id("a"));
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(pairs(g), (std::vector<std::string>{"y<-a"}));
  EXPECT_STREQ(vc::inst_of(g[0])->master_name, "del");
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(std::string(g[0]->name).rfind("kyp_dummy_I", 0), 0u);
  EXPECT_EQ(vc::inst_of(g[0])->strength, nullptr);

  vc::vc_drive_strength* st = vc::make_drive_strength(1, 1);
  // A strength switches the master from del to vc_buf, while a delay alone, tried next, keeps del.
  // Comparing pointers checks that the gate refers to the very objects passed in.
  g = assign(lv("y"), id("a"), st);
  EXPECT_STREQ(vc::inst_of(g[0])->master_name, "vc_buf");
  EXPECT_EQ(vc::inst_of(g[0])->strength, st);
  vc::vc_delay* dl = vc::makedelay(vctest::num(3), nullptr, nullptr);
  g = assign(lv("y"), id("a"), nullptr, dl);
  EXPECT_STREQ(vc::inst_of(g[0])->master_name, "del");
  EXPECT_EQ(vc::inst_of(g[0])->delay, dl);

  // Constants drive through a buffer from the module's supply nets.
  g = assign(lv("y"), sized("0"));
  EXPECT_EQ(pairs(g), (std::vector<std::string>{"y<-KYP_SUPPLY0"}));
  EXPECT_STREQ(vc::inst_of(g[0])->master_name, "vc_buf");
  EXPECT_EQ(pairs(assign(lv("y"), vctest::num(1))), (std::vector<std::string>{"y<-KYP_SUPPLY1"}));
  // A z drives nothing, so no gate is made.
  EXPECT_TRUE(assign(lv("y"), sized("z")).empty());

  // Two nets take the first two characters of "1010"; the rest is ignored.
  EXPECT_EQ(pairs(assign(lv_cat({lv("c"), lv("d")}), sized("1010"))),
            (std::vector<std::string>{"c<-KYP_SUPPLY1", "d<-KYP_SUPPLY0"}));
  // The x for w[1] makes no gate, yet it uses up its character, so w[0] still gets the 1.
  EXPECT_EQ(pairs(assign(lv_part("w", 1, 0), sized("x1"))),
            (std::vector<std::string>{"w[0]<-KYP_SUPPLY1"}));
  EXPECT_EQ(vc::get_hard_error_count(), 0);

  // Too few right-hand bits: the gates made so far stay.
  EXPECT_EQ(pairs(assign(lv_part("w", 3, 0), cat({id("a"), id("b")}))),
            (std::vector<std::string>{"w[3]<-a", "w[2]<-b"}));
  EXPECT_EQ(count("width mismatch"), 1);
  EXPECT_TRUE(assign(lv("w"), id("a")).empty());  // a vector needs a list
  // The count runs over the whole test, so 2 means one new message.
  EXPECT_EQ(count("width mismatch"), 2);
}

TEST_F(VcAssign, OperatorsAreDroppedAndTheNetIsSaidToBeUndriven) {
  wire({"y", "a", "b"});
  wire({"w"}, 1, 0);
  EXPECT_TRUE(assign(lv("y"), vctest::bin(vc::EX_BAND, id("a"), id("b"))).empty());
  EXPECT_TRUE(logged("WARNING: rhs other than sized number, 0, 1, ident, bit select, part select, or concat not supported - ignored"));
  EXPECT_TRUE(logged("WARNING: `y' left undriven: its continuous assignment was ignored"));
  // The warning spells out the whole left-hand side, braces and bit select included.
  EXPECT_TRUE(assign(lv_cat({lv_bit("w", 1), lv("y")}), vctest::un(vc::EX_BNOT, id("a"))).empty());
  EXPECT_TRUE(logged("WARNING: `{w[1], y}' left undriven: its continuous assignment was ignored"));
  // Dropping an operator is only a warning here, so the hard error count stays at 0.
  EXPECT_EQ(vc::get_hard_error_count(), 0);
}

TEST_F(VcAssign, NetDeclarationAssignments) {
  wire({"a"});
  // The call below takes just a name and a value; class, net type, strength, delay and range are
  // set beforehand in these shared variables.
  vc::decl_class = vc::ID_NET;
  vc::decl_list = makelist();
  vc::decl_net_type = vc::NET_WIRE;
  vc::decl_strength = nullptr;
  vc::decl_delay = nullptr;
  vc::decl_net_range = nullptr;
  vc::process_netdecl_assignment("y", id("a"));
  // With the range 1:0 w has two bits, one more than the scalar a can supply.
  vc::decl_net_range = vc::make_netrange(0, vc::makerange(vctest::num(1), vctest::num(0)));
  vc::process_netdecl_assignment("w", id("a"));
  EXPECT_EQ(count("width mismatch"), 1);
  vc::decl_net_range = nullptr;
  // The range is cleared first so that z is a scalar and the operator is the one thing wrong. In a
  // net declaration it is logged as an ERROR, not as a WARNING.
  vc::process_netdecl_assignment("z", vctest::bin(vc::EX_ADD, id("a"), id("a")));
  EXPECT_TRUE(logged("ERROR: rhs other than sized number, 0, 1, ident, bit select, part select, or concat not supported"));
  ::list_concat(vc::module_of(vc::current_module_id)->nets, vc::decl_list);
  xreflist* gates = vc::module_of(vc::current_module_id)->gate_instances;
  // Only y got a gate; the declarations of w and z added none.
  ASSERT_EQ(list_element_count(gates), 1);
  EXPECT_EQ(pair(static_cast<vc_id*>(gates->next->value)), "y<-a");
}

}  // namespace
