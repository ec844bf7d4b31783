// The condition normaliser in-process: the normal form, the clean-up and
// redundancy rules through their edge-case tables, the pruning weights, the
// value lines of one product, the equality rewriting, the mended faults,
// constant association assignments, and a seeded oracle that checks the
// printed sum against a brute-force evaluation of the condition and checks
// its shape (a sum of products of literals with no covered product).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/bmg/bg_test_util.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {
namespace {

using test::S;

// Operator words and their codes, used by show to name a token. "&" has code 0, which show skips,
// so that token is printed by its own text.
const std::map<std::string, std::int32_t>& op_words() {
  static const std::map<std::string, std::int32_t> words = {
      {"and", XAND}, {"or", XOR},   {"not", XNOT}, {"nand", XNAND}, {"nor", XNOR}, {"xor", XXOR},
      {"=", XEQ},    {"/=", XNE},   {"<", XLT},    {"<=", XLE},     {">", XGT},    {">=", XGE},
      {"paren", XLPAREN}, {"+", XPLUS}, {"&", 0}};
  return words;
}

// Finds the shared token for a word. The map holds the addresses of the global token pointers and
// reads them at each call, so it stays right even if the tokens are set after the map is built.
// Null means the word is no operator, and the parser then tries numbers and names.
token_record* token_of(const std::string& w) {
  static const std::map<std::string, token_record**> t = {
      {"and", &and_tok}, {"or", &or_tok}, {"not", &not_tok}, {"nand", &nand_tok}, {"nor", &nor_tok},
      {"xor", &xor_tok}, {"=", &eq_tok},  {"/=", &ne_tok},   {"<", &lt_tok},      {"<=", &le_tok},
      {">", &gt_tok},    {">=", &ge_tok}, {"paren", &lparen_tok}, {"+", &plus_tok}, {"&", &concat_tok}};
  auto it = t.find(w);
  return it == t.end() ? nullptr : *it->second;
}

// The text of a tree: (op x y), identifiers by name, constants by value.
std::string show(slisp_object* e) {
  // clean_up_condition returns null for a contradictory product; the tables write that result as
  // "NULL".
  if (!e) return "NULL";
  if (id_record* id = as_id(e)) return id->name ? id->name : "?";
  // Wide constants all print as "W", so two different ones look alike in this text and need
  // another way to be told apart.
  if (const_record* c = as_const(e)) return c->wide ? "W" : std::to_string(c->value.i);
  if (token_record* t = as_token(e)) {
    for (const auto& [w, code] : op_words())
      if (code == t->code && code) return w;
    return t->text ? t->text : "tok";
  }
  std::string s = "(";
  // The blank goes in front of every element but the first: s is longer than the opening
  // parenthesis from the second one on.
  for (cons_cell* c = as_cons(e); c; c = as_cons(c->cdr)) s += (s.size() > 1 ? " " : "") + show(c->car);
  return s + ")";
}

// Fixture for the condition normaliser. It puts the generator's globals into a known state,
// catches the value lines, and turns short prefix texts into condition trees, so that a case can
// be written as a pair of input and expected text.
class BgNorm : public ::testing::Test {
 public:
  // Signals by name, for the parser and for tests that need the very object.
  std::map<std::string, id_record*> ids;
  id_record *up = nullptr, *down = nullptr;
  FILE* main = nullptr;
  FILE* saved_main = nullptr;
  FILE* regs = nullptr;
  FILE* saved_regs = nullptr;
  std::int32_t saved_show = 1;

  // The normaliser works on globals such as the pass number, the list of temporaries, the pruning
  // weights and the condition levels. Each test starts from the same values, because a temporary
  // or a weight left by another test would change the names and the lines printed.
  void SetUp() override {
    test::init_environment();
    reset_bif_message_counters();
    current_line_number = 7;
    saved_show = show_line_number;
    show_line_number = 0;
    bif_optimal = 1;
    // Temporaries are numbered from here, so the first one in a test is Z_TEMP_1.
    temp_count = 0;
    z_temp_type_is_bit = 0;
    set_temp_index_range(nullptr, nullptr);
    binding_stack = nullptr;
    initialize_condition_stack();
    condition = nullptr;
    reset_condition_levels();
    // The callers run the normaliser at a level of its own (alternative 1).
    grow_condition_levels(2);
    level = 1;
    counter[1] = bound[1] = 1;
    rescale_weight_table(50);
    option_table[0] = 0;
    temp_id_list = nullptr;
    // Pass 1 is the one that creates temporaries; a test sets 2 to act as the later pass that
    // reuses them.
    prune_visit_count = 1;
    pruning_in_progress = 0;
    negative_z_temp_condition = -1;
    normalize_logical_expression = 1;
    name_base = initialize_root_of_names_base();
    saved_main = main_program_file;
    main = std::tmpfile();
    main_program_file = main;
    saved_regs = register_declarations_file;
    regs = std::tmpfile();
    // The register declarations go to a second temporary file, so that they do not mix with the
    // value lines that take() returns.
    register_declarations_file = regs;
    for (const char* b : {"a", "b", "c", "d", "e", "x", "y", "clk", "rst"}) sig(b, ptr2bit);
    sig("n", ptr2int);
    sig("v", build_vector_type(7, 0, ptr2bit_vector));
    sig("w", build_vector_type(7, 0, ptr2bit_vector));
    // The parser words "up" and "down" stand for these two functions, but show prints their full
    // names, up_edge and down_edge.
    up = make_id(IC_STANDARD_FUNCTION, S("up_edge"));
    down = make_id(IC_STANDARD_FUNCTION, S("down_edge"));
  }
  // Puts the shared globals back, the weight table and the option entry too, and restores both
  // streams before their temporary files are closed.
  void TearDown() override {
    show_line_number = saved_show;
    level = 0;
    cond_stack_top = nullptr;
    reset_condition_levels();
    rescale_weight_table(50);
    option_table[0] = 0;
    main_program_file = saved_main;
    register_declarations_file = saved_regs;
    std::fclose(main);
    std::fclose(regs);
  }
  // Also enters the signal under its name, so that P can find it; a second call with the same name
  // replaces the entry.
  id_record* sig(const char* name, type_record* t) {
    id_record* id = make_id(IC_SIGNAL, S(name));
    id->type = t;
    ids[name] = id;
    return id;
  }
  // Returns the value lines since the last call. The file is exchanged for an empty one, so each
  // check sees just the lines of the step before it.
  std::string take() {
    std::string s = test::read_all(main);
    std::fclose(main);
    main = std::tmpfile();
    main_program_file = main;
    return s;
  }

  // Parses "(or a (and b (not c)))": operator words become the shared
  // tokens, numbers integer constants, "up"/"down" the edge functions,
  // true/false the predefined identifiers, other words the signals.
  slisp_object* P(const std::string& text) {
    std::size_t pos = 0;
    return parse(text, pos);
  }
  // Reads one item at pos and leaves pos behind it, which lets the recursive call for a nested
  // list go on where it stopped. The text must have matching parentheses.
  slisp_object* parse(const std::string& t, std::size_t& pos) {
    while (pos < t.size() && t[pos] == ' ') ++pos;
    if (t[pos] == '(') {
      ++pos;
      std::vector<slisp_object*> items;
      for (;;) {
        while (pos < t.size() && t[pos] == ' ') ++pos;
        if (t[pos] == ')') {
          ++pos;
          break;
        }
        items.push_back(parse(t, pos));
      }
      slisp_object* head = nullptr;
      // new_cons adds at the front, so the items are linked from the last to the first to keep
      // their order.
      for (auto it = items.rbegin(); it != items.rend(); ++it) head = new_cons(*it, head);
      return head;
    }
    std::string w;
    while (pos < t.size() && t[pos] != ' ' && t[pos] != '(' && t[pos] != ')') w += t[pos++];
    if (token_record* tok = token_of(w)) return tok;
    // Only words that start with a digit are numbers; a negative constant would be looked up as a
    // signal.
    if (std::isdigit(static_cast<unsigned char>(w[0]))) return make_integer(std::stoi(w));
    if (w == "up") return up;
    if (w == "down") return down;
    if (w == "true") return stdpas_true_id;
    if (w == "false") return stdpas_false_id;
    // A misspelt name throws here and fails the test, instead of putting a null into the tree.
    return ids.at(w);
  }
  // The three steps in the order they build on each other: normalize rewrites the operators,
  // second_level_reorder and reorder then bring the chains into their right-nested shape.
  slisp_object* normal_form(slisp_object* e) { return reorder(XOR, second_level_reorder(normalize(e))); }
};

// ---- Normal form --------------------------------------------------------------

TEST_F(BgNorm, NormalFormEdgeCases) {
  // Negations move inwards until they stand on an atom, and a comparison is an atom: (not (= x y))
  // stays as it is. Products are multiplied out, so (a or b) and (c or d) gives ac, ad, bc and bd,
  // nested to the right.
  const std::pair<const char*, const char*> cases[] = {
      {"(not (and a b))", "(or (not a) (not b))"},
      {"(not (or a b))", "(and (not a) (not b))"},
      {"(not (not a))", "a"},
      {"(not (not (not (not a))))", "a"},
      {"(not (= x y))", "(not (= x y))"},
      {"(xor a b)", "(or (and a (not b)) (and (not a) b))"},
      {"(not (xor a b))", "(or (and a b) (and (not a) (not b)))"},
      {"(nand a b)", "(or (not a) (not b))"},
      {"(nor a b)", "(and (not a) (not b))"},
      {"(not (nor a b))", "(or a b)"},
      {"(not (nand a b))", "(and a b)"},
      {"(and (or a b) (or c d))", "(or (and a c) (or (and a d) (or (and b c) (and b d))))"},
      {"(and (and a b) (and c d))", "(and a (and b (and c d)))"},
      {"(or (or a b) c)", "(or a (or b c))"},
      {"(paren (and (paren a) (paren (or b c))))", "(or (and a b) (and a c))"},
      {"(= n 3)", "(= n 3)"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(show(normal_form(P(in))), want) << in;
  EXPECT_EQ(normalize(nullptr), nullptr);
}

// The normal form may reuse atoms but must not change the tree it was given, because the same
// condition is normalised again for the other value.
TEST_F(BgNorm, NormalFormSharesAtomsAndLeavesItsInputAlone) {
  slisp_object* cmp = P("(= n 3)");
  slisp_object* neg = new_not(ids["b"]);
  slisp_object* e = new_op(XAND, new_op(XOR, cmp, ids["a"]), neg);
  const std::string before = show(e);
  slisp_object* s = normal_form(e);
  EXPECT_EQ(show(s), "(or (and (= n 3) (not b)) (and a (not b)))");
  EXPECT_EQ(show(e), before);
  EXPECT_EQ(nth(1, nth(1, s)), cmp);  // the comparison itself, not a copy
  EXPECT_EQ(nth(2, nth(1, s)), neg);  // (not atom) is shared too
  // A lone atom is no chain and gives null; for a chain the result is its innermost node, here
  // (and b c).
  EXPECT_EQ(last_chain_node(P("a"), XAND), nullptr);
  slisp_object* chain = P("(and a (and b c))");
  EXPECT_EQ(last_chain_node(chain, XAND), nth(2, chain));
}

// ---- Clean-up ------------------------------------------------------------------

TEST_F(BgNorm, CleanUpEdgeCases) {
  // Each input is one product. Of two literals where one implies the other the stronger stays, in
  // the place of the dropped one: with n = 3 and n > 1, only n = 3 is left. A bare n means that n
  // is not 0, so it contradicts n = 0 and is implied by n = 2.
  const std::pair<const char*, const char*> cases[] = {
      {"(and (= n 1) (= n 1))", "(= n 1)"},
      {"(and (= n 1) (= n 2))", "NULL"},
      {"(and (= n 3) (> n 1))", "(= n 3)"},
      {"(and (> n 1) (= n 3))", "(= n 3)"},
      {"(and (/= n 2) (= n 5))", "(= n 5)"},
      {"(and (/= n 5) (= n 5))", "NULL"},
      {"(and (/= n 2) (/= n 3))", "(and (/= n 2) (/= n 3))"},
      {"(and a (not a))", "NULL"},
      {"(and (not a) a)", "NULL"},
      {"(and (up clk) (= clk 1))", "(up_edge clk)"},
      {"(and (up clk) (down clk))", "NULL"},
      {"(and (up clk) (up clk))", "(up_edge clk)"},
      {"(and (up clk) (up rst))", "(and (up_edge clk) (up_edge rst))"},
      {"(and a (and b c))", "(and a (and b c))"},
      {"(and (= n 0) n)", "NULL"},
      {"(and (= n 2) n)", "(= n 2)"},
      {"(and (= n 3) (and a (> n 1)))", "(and a (= n 3))"},
      {"(and (= n 3) (and (> n 1) a))", "(and (= n 3) a)"},
      {"(and (= n 3) (and a (and b (>= n 2))))", "(and a (and b (= n 3)))"},
      {"(and (= 3 n) (> n 1))", "(= 3 n)"},
      {"(and (not (= n 2)) (= n 2))", "NULL"},
      {"(and (/= a 0) (not a))", "NULL"},
      {"a", "a"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(show(clean_up_condition(P(in))), want) << in;
}

TEST_F(BgNorm, RelationCodesOfComparisons) {
  struct Case {
    const char* a;
    const char* b;
    std::int32_t code;
  };
  // The code relates the first literal to the second: 0 the same, -1 contradictory, 1 unrelated, 2
  // the first implies the second, 3 the second implies the first. So n = 3 against n > 2 gives 2,
  // and n /= 2 against n = 5 gives 3.
  const Case cases[] = {
      {"(= n 2)", "(= n 2)", 0},   {"(= n 2)", "(= n 3)", -1},  {"(= n 2)", "(>= n 2)", 2},
      {"(= n 1)", "(>= n 2)", -1}, {"(= n 3)", "(> n 2)", 2},   {"(= n 2)", "(> n 2)", -1},
      {"(= n 2)", "(<= n 2)", 2},  {"(= n 3)", "(<= n 2)", -1}, {"(= n 1)", "(< n 2)", 2},
      {"(= n 2)", "(< n 2)", -1},  {"(= n 2)", "(/= n 3)", 2},  {"(= n 2)", "(/= n 2)", -1},
      {"(/= n 2)", "(= n 2)", -1}, {"(/= n 2)", "(= n 5)", 3},  {"(/= n 1)", "(>= n 2)", 3},
      {"(/= n 2)", "(>= n 2)", 1}, {"(/= n 2)", "(> n 2)", 3},  {"(/= n 3)", "(> n 2)", 1},
      {"(/= n 3)", "(<= n 2)", 3}, {"(/= n 2)", "(<= n 2)", 1}, {"(/= n 2)", "(< n 2)", 3},
      {"(/= n 1)", "(< n 2)", 1},  {"(/= n 2)", "(/= n 2)", 0}, {"(/= n 2)", "(/= n 3)", 1},
      {"(= n 0)", "(not n)", 2},   {"(= n 1)", "(not n)", -1},  {"(= n 0)", "n", -1},
      {"(= n 1)", "n", 2},         {"(/= n 0)", "(not n)", -1}, {"(/= n 1)", "(not n)", 3},
      {"(/= n 0)", "n", 2},        {"(/= n 1)", "n", 1},        {"a", "(not a)", -1},
      {"(not a)", "a", -1},        {"a", "b", 1},               {"(> n 1)", "(= n 3)", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(check(P(c.a), P(c.b)), c.code) << c.a << " " << c.b;
  // The texts of the two constants last compared.
  check(P("(= n 2)"), P("(< n 13)"));
  // The texts are in the order of the operands, the left constant first.
  EXPECT_EQ(value_1, "2");
  EXPECT_EQ(value_2, "13");
}

TEST_F(BgNorm, EdgeTableEntriesAsGiven) {
  // Rows: up, down, not up, not down; columns: none, the four edge forms on
  // the same signal, the signal at 1, the signal at 0.
  const std::int16_t want[4][7] = {{1, 0, -1, -1, 2, 2, -1},
                                   {1, -1, 0, 2, -1, -1, 2},
                                   {1, -1, 2, 0, 1, 3, 3},
                                   {1, 2, -1, 1, 0, 3, 3}};
  // The order must follow the rows of want, as edge_kind numbers the forms from 1 in this order.
  const char* firsts[4] = {"(up clk)", "(down clk)", "(not (up clk))", "(not (down clk))"};
  const char* seconds[7] = {"a", "(up clk)", "(down clk)", "(not (up clk))", "(not (down clk))", "clk", "(not clk)"};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(edge_kind(P(firsts[r])), r + 1);
    for (int c = 0; c < 7; ++c) {
      // The table is flat with seven columns, and row 0 is for a literal without an edge. For (up
      // clk) against clk, r = 0 and c = 5 give index 12, which holds 2: a rising edge implies the
      // signal at 1.
      EXPECT_EQ(edge_check_table[(r + 1) * 7 + c], want[r][c]) << r << " " << c;
      EXPECT_EQ(edge_column(P(seconds[c]), P("(up clk)")), c) << seconds[c];
    }
  }
  for (int c = 0; c < 7; ++c) {
    // Without an edge in the first literal the table says unrelated in every column; rows 5 and 6,
    // from index 35 and 42, hold zeros.
    EXPECT_EQ(edge_check_table[c], 1);
    EXPECT_EQ(edge_check_table[35 + c], 0);
    EXPECT_EQ(edge_check_table[42 + c], 0);
  }
  // Comparing an edge with 1 or true keeps its kind and comparing it with 0 or false negates it,
  // so (= (down clk) 0) is kind 4. A comparison with another signal is no edge form.
  const std::pair<const char*, std::int32_t> kinds[] = {
      {"(= (up clk) 1)", 1}, {"(= (up clk) true)", 1}, {"(= (down clk) 0)", 4}, {"(= (up clk) false)", 3},
      {"(= (up clk) a)", 0}, {"a", 0},                  {"(up (= clk 1))", 1}};
  for (const auto& [l, k] : kinds) EXPECT_EQ(edge_kind(P(l)), k) << l;
  // The column depends on the signal of the edge in the second argument: an edge of rst is column
  // 0 when asked against clk.
  const std::pair<const char*, std::int32_t> columns[] = {
      {"(= clk 1)", 5}, {"(= clk true)", 5}, {"(= clk 0)", 6}, {"(= clk false)", 6}, {"(= clk a)", 5},
      {"(up rst)", 0},  {"(= (down clk) 1)", 2}, {"(= (up clk) 0)", 3}};
  for (const auto& [b, col] : columns) EXPECT_EQ(edge_column(P(b), P("(up clk)")), col) << b;
  // The pair swapped gives 3 in the next line, since the code depends on which literal comes
  // first.
  EXPECT_EQ(check(P("(up clk)"), P("(= clk 1)")), 2);
  EXPECT_EQ(check(P("(= clk 1)"), P("(up clk)")), 3);
  EXPECT_EQ(check(P("(not (up clk))"), P("(down clk)")), 2);
}

// ---- Redundant products -----------------------------------------------------------

TEST_F(BgNorm, RedundantProductEdgeCases) {
  // A product is dropped when a shorter one covers it: a makes (and a b) needless. Two
  // complementary literals become true, which for 0 and 1 holds only with a bit: x = 1 or x = 0 is
  // always true, while the integer n has other values. The true takes the place of the pair and
  // the other products stay beside it.
  const std::pair<const char*, const char*> cases[] = {
      {"(and a b)", "(and a b)"},
      {"(or a (and a b))", "a"},
      {"(or (and a b) a)", "a"},
      {"(or (and a b) (and b a))", "(and a b)"},
      {"(or a (or b a))", "(or b a)"},
      {"(or (and (and a b) c) (or d (and c a)))", "(or d (and c a))"},
      {"(or (= x 0) (not x))", "(not x)"},
      {"(or (not x) (= x 0))", "(not x)"},
      {"(or (= x 1) (= x 0))", "true"},
      {"(or (= n 1) (= n 0))", "(or (= n 1) (= n 0))"},
      {"(or (= n 2) (/= n 2))", "true"},
      {"(or (= n 2) (/= n 3))", "(or (= n 2) (/= n 3))"},
      {"(or (/= x 1) x)", "true"},
      {"(or (/= n 1) n)", "true"},
      {"(or (= x 0) (or (= y 1) x))", "(or (= y 1) true)"},
      {"(or (not (and a b)) (and a b))", "true"},
      {"(or (= n 2) n)", "n"},
      {"(or (/= n 0) n)", "(/= n 0)"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(show(remove_redundant_product(P(in))), want) << in;
  EXPECT_EQ(remove_redundant_product(nullptr), nullptr);
  // A single product comes back as the very object given, parentheses kept.
  slisp_object* single = P("(paren (and a b))");
  // The identity is compared, not the text, so a sum with nothing to remove costs no copy.
  EXPECT_EQ(remove_redundant_product(single), single);
}

// ---- Pruning -----------------------------------------------------------------------

int temps_on_list() {
  int k = 0;
  // The temporaries are linked through their left field, starting at temp_id_list.
  for (id_record* t = as_id(temp_id_list); t; t = t->left) ++k;
  return k;
}

TEST_F(BgNorm, PruningWeights) {
  // Builds a left-nested chain with the given number of operators, going round the seven signal
  // names when it is longer than they are.
  auto chain = [&](std::int32_t code, int ops) {
    slisp_object* e = ids["a"];
    const char* names[] = {"a", "b", "c", "d", "e", "x", "y"};
    for (int i = 0; i < ops; ++i) e = new_op(code, e, ids[names[(i + 1) % 7]]);
    return e;
  };
  struct Case {
    const char* what;
    slisp_object* e;
    float weight;
    int temps;
  };
  // A xor weighs 1.0 and an and 0.2. A sub-tree above 4.0 becomes a temporary of weight 0, but the
  // root is kept: five xor stay at 5.0, while in six the inner five are replaced and 1.0 is left.
  // Two sub-trees of 3.0 under an and would make 6.2, so one of them goes and 3.2 remains. The
  // weight of the negated xor is written as its float steps, to compare exactly.
  const Case cases[] = {
      {"four xor", chain(XXOR, 4), 4.0F, 0},
      {"five xor at the root", chain(XXOR, 5), 5.0F, 0},
      {"six xor: the inner five become a temporary", chain(XXOR, 6), 1.0F, 1},
      {"twenty and", chain(XAND, 20), 4.0000005F, 0},
      {"twenty-one and: the twentieth node is replaced", chain(XAND, 21), 0.2F, 1},
      {"not (a xor b)", P("(not (xor a b))"), (0.2F + 1.0F) - 1.0F, 0},
      {"two sub-trees of 3.0 under and", new_op(XAND, chain(XXOR, 3), chain(XXOR, 3)), 3.2F, 1},
      {"a comparison of a sum", P("(= (+ x y) 3)"), 0.0F, 1},
  };
  for (const auto& c : cases) {
    // The list is emptied for each case, so that the count covers the temporaries of this
    // expression alone.
    temp_id_list = nullptr;
    prune_visit_count = 1;
    dont_prune = 1;
    const weighted_condition w = weigh_and_prune(c.e);
    EXPECT_EQ(w.weight, c.weight) << c.what;
    EXPECT_EQ(temps_on_list(), c.temps) << c.what;
    EXPECT_EQ(w.edge, 0) << c.what;
  }
  // The twentieth node is the first above the keep limit, in 32-bit floats.
  float total = 0.0F;
  // In exact arithmetic twenty times 0.2 is 4.0 and not above the limit. The additions run in this
  // order and in float, and the rounding carries the sum to about 4.0000005.
  for (int i = 0; i < 20; ++i) total = (0.2F + total) + 0.0F;
  EXPECT_GT(static_cast<double>(total), 4.0);
  take();
}

TEST_F(BgNorm, PruningDefinesTemporariesOnceAndReusesThemInOrder) {
  // Both operands are chains of three xor, so each is light enough alone and only their sum asks
  // for a temporary.
  slisp_object* e = new_op(XAND, P("(xor (xor (xor a b) c) d)"), P("(xor (xor (xor b c) d) e)"));
  // weights 3.0 and 3.0 under and: the left sub-tree becomes Z_TEMP_1.
  prune_visit_count = 1;
  // Pass 1 first writes when Z_TEMP_1 is 1 and when it is 0, and then uses it in the line for x.
  // The second pass must get the same tree, because it takes the temporaries from the list in the
  // order pass 1 made them.
  generate_normalized_condition(ids["x"], 1, e);
  const std::string first = take();
  EXPECT_NE(first.find("Z_TEMP_1 = 1 :"), std::string::npos) << first;
  EXPECT_NE(first.find("Z_TEMP_1 = 0 :"), std::string::npos) << first;
  EXPECT_NE(first.find("x = 1 : Z_TEMP_1 1"), std::string::npos) << first;
  ASSERT_EQ(temps_on_list(), 1);
  prune_visit_count = 2;
  generate_normalized_condition(ids["x"], 0, e);
  const std::string second = take();
  EXPECT_EQ(second.find("Z_TEMP_1 ="), std::string::npos) << second;  // no definitions
  EXPECT_NE(second.find("x = 0 : Z_TEMP_1 0"), std::string::npos) << second;
  // The second pass takes each temporary off the list as it meets its place in the tree, and makes
  // no new one.
  EXPECT_EQ(temp_id_list, nullptr);
  EXPECT_EQ(temp_count, 1);
}

TEST_F(BgNorm, ArithmeticOperandBecomesAnAssignedTemporary) {
  prune_visit_count = 1;
  generate_normalized_condition(ids["a"], 1, P("(= (+ x y) 3)"));
  const std::string text = take();
  // A sum is no bit condition, so its temporary gets the 32 bits of an integer and one assignment
  // line in place of lines for 1 and 0. The comparison with 3 then reads the temporary.
  EXPECT_EQ(text, "Z_TEMP_1[31:0] = ?  + x y  ;\na = 1 : Z_TEMP_1[31:0] 3  ;\n");
}

TEST_F(BgNorm, LaterPassWithoutTemporariesKeepsTheSubExpression) {
  // Pass 2 expects the temporaries of pass 1, but here none were made. The error is reported and
  // the line for x is still printed with the sum itself in the condition.
  prune_visit_count = 2;
  temp_id_list = nullptr;
  testing::internal::CaptureStderr();
  generate_normalized_condition(ids["x"], 0, P("(= (+ x y) 3)"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("`prune'"), std::string::npos) << err;
  const std::string text = take();
  EXPECT_EQ(text.find("Z_TEMP"), std::string::npos) << text;
  EXPECT_NE(text.find("x = 0"), std::string::npos) << text;
}

TEST_F(BgNorm, EdgeWarningOnFirstPassOnly) {
  // A chain of six xor holding an edge weighs 4.5 over the allowance; it is
  // not the root and neither operand can go: warning 3, the chain becomes a
  // temporary.
  slisp_object* inner = P("(up clk)");
  for (const char* b : {"a", "b", "c", "d", "e", "y"}) inner = new_op(XXOR, inner, ids[b]);
  // The and with x keeps the chain away from the root, where it would not be replaced.
  slisp_object* e = new_op(XAND, inner, ids["x"]);
  testing::internal::CaptureStderr();
  prune_visit_count = 1;
  generate_normalized_condition(ids["a"], 1, e);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot avoid generating edge condition(s)"), std::string::npos) << err;
  EXPECT_EQ(temp_count, 1);
  take();
  reset_bif_message_counters();
  testing::internal::CaptureStderr();
  // The second pass over the same tree finds the temporary already made and has nothing to warn
  // about.
  prune_visit_count = 2;
  generate_normalized_condition(ids["a"], 0, e);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  take();
}

// ---- Value lines of one product ------------------------------------------------------

TEST_F(BgNorm, AndTreeLinesAndCounters) {
  id_record* z = make_id(IC_TEMP, S("Z_TEMP_9"));
  z->type = ptr2bit;
  // print_an_and_tree counts the lines of a temporary in these two fields: pof_level for value 1
  // and sub_level for value 0.
  z->pof_level = z->sub_level = 0;
  // A statically true product: the value and " ;".
  EXPECT_EQ(print_an_and_tree(z, 1, stdpas_true_id), 0);
  EXPECT_EQ(take(), "Z_TEMP_9 = 1 ;\n");
  EXPECT_EQ(print_an_and_tree(z, 0, stdpas_true_id), 0);
  EXPECT_EQ(take(), "Z_TEMP_9 = 0 ;\n");
  // A statically false product prints nothing.
  EXPECT_EQ(print_an_and_tree(z, 1, stdpas_false_id), 0);
  EXPECT_EQ(take(), "");
  // One line was printed for each value so far; the statically false product printed none and is
  // not counted.
  EXPECT_EQ(z->pof_level, 1);
  EXPECT_EQ(z->sub_level, 1);
  // A temporary's product: its own condition list.
  print_an_and_tree(z, 1, P("(and a (not b))"));
  EXPECT_EQ(take(), "Z_TEMP_9 = 1 : a 1 b 0  ;\n");
  EXPECT_EQ(z->pof_level, 2);
  // A variable's product goes in front of the open conditions.
  cond_stack_top = new_cons(ids["c"], nullptr);
  level = 2;
  counter[2] = bound[2] = 1;
  print_an_and_tree(ids["x"], 0, P("(and a b)"));
  EXPECT_EQ(take(), "x = 0 : a 1 b 1 c 1  ;\n");
  level = 1;
  cond_stack_top = nullptr;
  // A vector target's value for polarity 1 is all ones.
  id_record* zv = make_id(IC_TEMP, S("Z_TEMP_8"));
  zv->type = build_vector_type(7, 0, ptr2bit_vector);
  print_an_and_tree(zv, 1, ids["a"]);
  // Eight ones are 255. The search at position 0 checks only the start of the line.
  EXPECT_EQ(take().rfind("Z_TEMP_8[7:0] = 255 :", 0), 0u);
}

TEST_F(BgNorm, EdgeProductsOfATemporary) {
  id_record* z = make_id(IC_TEMP, S("Z_TEMP_9"));
  z->type = ptr2bit;
  z->pof_level = z->sub_level = 0;
  slisp_object* first = P("(and (up clk) a)");
  slisp_object* second = P("(up rst)");
  // For value 1, a product of a temporary that holds an edge is not printed but kept on the plist
  // of the temporary, together with its other literals such as a.
  EXPECT_EQ(print_an_and_tree(z, 1, first), 0);
  EXPECT_EQ(print_an_and_tree(z, 1, second), 0);
  EXPECT_EQ(take(), "");
  ASSERT_EQ(length(z->plist), 2);
  EXPECT_EQ(nth(0, z->plist), second);  // newest first
  // Products that are kept and not printed do not count as lines.
  EXPECT_EQ(z->pof_level, 0);
  // Polarity 0 and the pruning pass print them.
  print_an_and_tree(z, 0, second);
  EXPECT_EQ(take(), "Z_TEMP_9 = 0 : rst RISING_EDGE  ;\n");
  // With this flag set the product is printed at once and not added to the list, which is why the
  // length below is still 2. The flag is cleared right after, as the next call depends on it.
  pruning_in_progress = 1;
  print_an_and_tree(z, 1, second);
  pruning_in_progress = 0;
  EXPECT_EQ(take(), "Z_TEMP_9 = 1 : rst RISING_EDGE  ;\n");
  EXPECT_EQ(length(z->plist), 2);
  // The driver empties the list before the polarity-1 products.
  normalize_and_print_condition(z, 1, P("(or (up clk) (down clk))"));
  EXPECT_EQ(take(), "");
  // Two and not four: the products of the calls above are gone before the new ones are added.
  EXPECT_EQ(length(z->plist), 2);
  EXPECT_EQ(show(nth(0, z->plist)), "(down_edge clk)");
}

TEST_F(BgNorm, ContradictoryProductsPrintNothing) {
  id_record* z = make_id(IC_TEMP, S("Z_TEMP_9"));
  z->type = ptr2bit;
  z->pof_level = z->sub_level = 0;
  // Both products contradict themselves, a with not a and n = 1 with n = 2, so neither a line nor
  // a count is left.
  normalize_and_print_condition(z, 1, P("(or (and a (not a)) (and (= n 1) (= n 2)))"));
  EXPECT_EQ(take(), "");
  EXPECT_EQ(z->pof_level, 0);
  normalize_and_print_condition(z, 0, P("(and a (not a))"));
  // For value 0 the condition is negated to (not a) or a, which reduces to true, so the line has
  // no condition at all.
  EXPECT_EQ(take(), "Z_TEMP_9 = 0 ;\n");
}

TEST_F(BgNorm, MixedVectorAndScalarProductsWarnOnceAfterBoth) {
  testing::internal::CaptureStderr();
  // One product has vector operands and the other a scalar. The warning must come once for the
  // whole sum, and the line for a must still be printed.
  normalize_and_print_condition(ids["x"], 1, P("(or (and v w) a)"));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string text = take();
  EXPECT_NE(err.find("Vector and scalar operand mixed in condition at line 7."), std::string::npos) << err;
  // Looks for a second "mixed" behind the first one.
  EXPECT_EQ(err.find("mixed", err.find("mixed") + 1), std::string::npos) << err;
  EXPECT_NE(text.find("x = 1 : a 1"), std::string::npos) << text;
}

// ---- Equality as xor ----------------------------------------------------------------

TEST_F(BgNorm, EqualityOfBitsBecomesXor) {
  slisp_object* eq = P("(= a b)");
  slisp_object* r = replace_eq_by_xor(eq);
  EXPECT_EQ(show(r), "(not (xor a b))");
  // The rewriting makes a new operator cell but keeps the operand list, so neither of the two
  // trees may have its operands changed in place.
  EXPECT_EQ(as_cons(nth(1, r))->cdr, as_cons(eq)->cdr);  // the operand list is shared
  EXPECT_EQ(show(replace_eq_by_xor(P("(/= a b)"))), "(xor a b)");
  // An extract with both bounds equal, here bit 3 of v, is a single bit and can take part in a xor
  // as a plain signal does.
  slisp_object* x3 = new_cons(z_extract_id, new_cons(ids["v"], new_cons(make_integer(3), new_cons(make_integer(3), nullptr))));
  slisp_object* y0 = new_cons(z_extract_id, new_cons(ids["w"], new_cons(make_integer(0), new_cons(make_integer(0), nullptr))));
  EXPECT_EQ(op(nth(1, replace_eq_by_xor(new_op(XEQ, x3, y0)))), XXOR);
  // These stay as they are: a constant, a compound or parenthesised operand, and an integer
  // comparison. The same object comes back, not a copy.
  const char* unchanged[] = {"(= a 1)", "(= (and a b) c)", "(= (paren a) b)", "(= n 2)"};
  for (const char* u : unchanged) {
    slisp_object* e = P(u);
    EXPECT_EQ(replace_eq_by_xor(e), e) << u;
  }
  // The rewriting goes down through and, not and parentheses; the parentheses disappear and c /= d
  // under the not becomes a xor there.
  EXPECT_EQ(show(replace_eq_by_xor(P("(and (paren (= a b)) (not (/= c d)))"))),
            "(and (not (xor a b)) (not (xor c d)))");
  EXPECT_EQ(replace_eq_by_xor(ids["a"]), ids["a"]);
  testing::internal::CaptureStderr();
  // An operator with no meaning in a condition gives null for the whole tree, so a caller has to
  // test the result before it goes on.
  EXPECT_EQ(replace_eq_by_xor(P("(and a (& v w))")), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("`replace_eq_by_xor'"), std::string::npos) << err;
}

TEST_F(BgNorm, UnknownOperatorInConditionIsACountedError) {
  testing::internal::CaptureStderr();
  // The good product a is not printed either: one unknown operator stops all lines of the
  // condition.
  normalize_and_print_condition(ids["x"], 1, P("(or a (& v w))"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Condition at line 7 is not implemented yet."), std::string::npos) << err;
  EXPECT_EQ(take(), "");
  compute_total_bif_error_and_warning_count();
  EXPECT_TRUE(check_total_bif_error_count());  // the guidance file is refused
}

// ---- Wide constants ------------------------------------------------------------------

TEST_F(BgNorm, WideConstantTextsGrow) {
  const std::string ones(4000, '1');
  // Drops the first digit and appends the given one, so the length stays 4000 and two constants
  // can differ in the last digit alone.
  auto wide = [&](char last = '1') {
    const_record* c = new_const(CK_WIDE);
    c->wide = gvNew(0, (ones.substr(1) + last).c_str(), 0);
    return c;
  };
  id_record* big = sig("big", build_vector_type(3999, 0, ptr2bit_vector));
  // The two constants differ in their last bit only: a contradiction.
  slisp_object* p = new_op(XAND, new_op(XEQ, big, wide()), new_op(XEQ, big, wide('0')));
  EXPECT_EQ(clean_up_condition(p), nullptr);
  EXPECT_GT(value_1.size(), 1023u);
  EXPECT_EQ(value_1.size(), value_2.size());
  // Texts cut at 1023 digits would be equal here, and the contradiction would be taken for a
  // repeated literal.
  EXPECT_NE(value_1, value_2);
  EXPECT_EQ(show(remove_redundant_product(new_op(XOR, new_op(XEQ, big, wide()), new_op(XNE, big, wide())))),
            "true");
}

// ---- Constant association assignments -----------------------------------------------------

TEST_F(BgNorm, ConstantAssociationAssignments) {
  auto bit = [&](const std::string& name) { return sig(S(name.c_str()), ptr2bit); };
  // Builds the list the generator expects: its first element is a begin block whose statements
  // assign one bit each, in the order given.
  auto block = [&](std::vector<std::pair<std::string, slisp_object*>> elements) {
    slisp_object* list = nullptr;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
      list = new_cons(new_cons(assign_tok, new_cons(bit(it->first), new_cons(it->second, nullptr))), list);
    return new_cons(new_cons(begin_tok, list), nullptr);
  };
  slisp_object* one = stdbml_A1_id;
  slisp_object* zero = stdbml_A0_id;
  // The first element is the highest digit and the left bound: 1, 0, 1, 0 for bits 7 to 4 is
  // binary 1010, so data[7:4] = 10.
  generate_constant_association_assignment(
      block({{"data__7", one}, {"data__6", zero}, {"data__5", one}, {"data__4", make_integer(0)}}));
  EXPECT_EQ(take(), "data[7:4] = 10 ;\n");
  generate_constant_association_assignment(
      block({{"data(4)", one}, {"data(5)", zero}, {"data(6)", one}, {"data(7)", zero}}));
  // With rising indices the first element still leads the digits, so the value is again 10 while
  // the range reads [4:7].
  EXPECT_EQ(take(), "data[4:7] = 10 ;\n");
  // A line marker before the block; a single element.
  generate_constant_association_assignment(new_cons(make_integer(12), block({{"q__3", make_integer(1)}})));
  EXPECT_EQ(take(), "q[3] = 1 ;\n");
  // Under conditions: the list; all statically true: "  ;"; false: nothing.
  cond_stack_top = new_cons(ids["a"], nullptr);
  generate_constant_association_assignment(block({{"d__1", one}, {"d__0", one}}));
  EXPECT_EQ(take(), "d[1:0] = 3 : a 1  ;\n");
  cond_stack_top = new_cons(stdpas_true_id, nullptr);
  generate_constant_association_assignment(block({{"d__1", one}, {"d__0", one}}));
  EXPECT_EQ(take(), "d[1:0] = 3  ;\n");
  cond_stack_top = new_cons(stdpas_false_id, nullptr);
  generate_constant_association_assignment(block({{"d__1", one}, {"d__0", one}}));
  EXPECT_EQ(take(), "");
  cond_stack_top = nullptr;
  // The insert form prints the variable without its dimension.
  auto insert = [&](std::int32_t b, slisp_object* value) {
    return new_cons(z_insert_id, new_cons(ids["v"], new_cons(make_integer(b), new_cons(make_integer(b), new_cons(value, nullptr)))));
  };
  generate_constant_association_assignment(
      new_cons(new_cons(begin_tok, new_cons(insert(3, one), new_cons(insert(2, zero), nullptr))), nullptr));
  EXPECT_EQ(take(), "v[3:2] = 2 ;\n");
  // The printing of dimensions must be on again afterwards, or later vectors would lose their
  // ranges.
  EXPECT_EQ(dimension_information_on, 1);
  // More than 1023 elements: the digits grow with the block.
  std::vector<std::pair<std::string, slisp_object*>> many;
  // Only the top bit of 1100 is set, so the value is 2 to the power 1099, a number of 331 digits.
  for (int i = 1099; i >= 0; --i) many.emplace_back("m__" + std::to_string(i), i == 1099 ? one : zero);
  generate_constant_association_assignment(block(many));
  const std::string wide_line = take();
  EXPECT_EQ(wide_line.rfind("m[1099:0] = 6791492645246929246", 0), 0u) << wide_line.substr(0, 200);
  // Checks the length as well as the leading digits, as a number that was cut short would start
  // the same.
  EXPECT_GT(wide_line.size(), 300u);
}

TEST_F(BgNorm, SignalBitIndex) {
  // The index is read from either spelling, d(3) or d__3. A name that ends right after the
  // underscores gives 0, and a name with neither form gives 0 and an internal error.
  EXPECT_EQ(generate_signal_vector_index_from_signal_bit(make_id(IC_SIGNAL, S("d(3)"))), 3);
  EXPECT_EQ(generate_signal_vector_index_from_signal_bit(make_id(IC_SIGNAL, S("d__3"))), 3);
  EXPECT_EQ(generate_signal_vector_index_from_signal_bit(make_id(IC_SIGNAL, S("d__"))), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(generate_signal_vector_index_from_signal_bit(make_id(IC_SIGNAL, S("plain"))), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("generate_signal_vector_index_from_signal_bit"), std::string::npos) << err;
}

// ---- Seeded oracle of the normal form --------------------------------------------------------

// Values of a, b, c, d, e (bits) and n (0..3) for input assignment i.
std::int32_t value_in(const std::string& name, int i) {
  // The low five bits of i are a to e and the next two are n, so 128 values of i cover every
  // input. For i = 77 this gives a = 1, b = 0, c = 1, d = 1, e = 0 and n = 2.
  if (name == "n") return (i >> 5) & 3;
  return (i >> (name[0] - 'a')) & 1;
}

// Brute-force evaluation of a condition tree.
std::int32_t eval(slisp_object* e, int i) {
  e = remove_paren(e);
  if (e == stdpas_true_id) return 1;
  if (e == stdpas_false_id) return 0;
  if (id_record* id = as_id(e)) return value_in(id->name, i);
  if (const_record* c = as_const(e)) return c->value.i;
  const std::int32_t x = eval(nth(1, e), i);
  // A not has one operand, so it has to be answered before the second one is read.
  if (op(e) == XNOT) return 1 - x;
  const std::int32_t y = eval(nth(2, e), i);
  switch (op(e)) {
    case XAND: return x & y;
    case XOR: return x | y;
    case XNAND: return 1 - (x & y);
    case XNOR: return 1 - (x | y);
    case XXOR: return x ^ y;
    case XEQ: return x == y;
    case XNE: return x != y;
    case XLT: return x < y;
    case XLE: return x <= y;
    case XGT: return x > y;
    case XGE: return x >= y;
    // An operator outside the list fails the test, so that a gap in this evaluator cannot pass as
    // a result.
    default: ADD_FAILURE() << "operator " << op(e); return 0;
  }
}

// Accepts an atom or one negation of an atom, where comparisons and edges count as atoms. One not
// is removed first, so (not (not a)) is refused.
bool is_literal(slisp_object* l) {
  l = remove_paren(l);
  if (op(l) == XNOT) l = remove_paren(nth(1, l));
  switch (op(l)) {
    case XAND: case XOR: case XNOT: case XNAND: case XNOR: case XXOR: return false;
    default: return true;
  }
}

TEST_F(BgNorm, SeededConditionsGiveAnEquivalentIrredundantSumOfProducts) {
  std::mt19937 rng(20261218);
  auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
  const char* bits[] = {"a", "b", "c", "d", "e"};
  const std::int32_t cmps[] = {XEQ, XNE, XLT, XLE, XGT, XGE};
  // The and stands here twice and is drawn twice as often as the others.
  const std::int32_t ops[] = {XAND, XOR, XNAND, XNOR, XXOR, XAND};
  std::function<slisp_object*(int)> make = [&](int depth) -> slisp_object* {
    // Leaves come at depth 0, and before that with a chance of one in five, which gives trees of
    // uneven depth.
    if (depth <= 0 || pick(5) == 0) {
      switch (pick(5)) {
        case 0: case 1: return ids[bits[pick(5)]];
        case 2: return new_op(pick(2) ? XEQ : XNE, ids[bits[pick(5)]], ids[bits[pick(5)]]);
        case 3: {
          slisp_object* k = make_integer(pick(2));
          slisp_object* b = ids[bits[pick(5)]];
          // The constant stands on either side, since the relation rules have to understand both
          // forms.
          return pick(2) ? new_op(XEQ, b, k) : new_op(XNE, k, b);
        }
        default: {
          slisp_object* k = make_integer(pick(4));
          return pick(2) ? new_op(cmps[pick(6)], ids["n"], k) : new_op(cmps[pick(6)], k, ids["n"]);
        }
      }
    }
    switch (pick(8)) {
      case 0: return new_not(make(depth - 1));
      case 1: return new_cons(lparen_tok, new_cons(make(depth - 1), nullptr));
      // The order in which the three arguments draw from rng is left to the compiler, so the same
      // seed gives the same trees only within one build setup.
      default: return new_op(ops[pick(6)], make(depth - 1), make(depth - 1));
    }
  };
  int checked = 0;
  for (int k = 0; k < 2000; ++k) {
    // The depth goes round 1, 2, 3, 4.
    slisp_object* cond = make(1 + k % 4);
    for (std::int32_t polarity : {1, 0}) {
      slisp_object* e = replace_eq_by_xor(cond);
      ASSERT_NE(e, nullptr);
      // Value 0 is handled as the normal form of the negated condition, as for the lines that set
      // a target to 0.
      slisp_object* s = normal_form(polarity ? e : new_not(e));
      std::vector<slisp_object*> products;
      // Splits the right-nested sum into its products; the last one is the first node that is no
      // or.
      for (slisp_object* cur = s;; cur = nth(2, cur)) {
        if (op(cur) != XOR) {
          products.push_back(cur);
          break;
        }
        products.push_back(nth(1, cur));
      }
      slisp_object* sum = nullptr;
      for (auto it = products.rbegin(); it != products.rend(); ++it) {
        slisp_object* c = clean_up_condition(*it);
        // A contradictory product goes back into the sum as false, so that the sum is not null
        // even when every product is contradictory.
        if (!c) c = stdpas_false_id;
        sum = sum ? new_op(XOR, c, sum) : c;
      }
      const std::string text = show(cond) + " polarity " + std::to_string(polarity);
      // The steps follow a fixed order: each product is cleaned first, and then the products are
      // compared with each other.
      sum = remove_redundant_product(sum);
      // Equivalence over every input.
      for (int i = 0; i < 128; ++i)
        ASSERT_EQ(eval(sum, i), polarity ? eval(cond, i) : 1 - eval(cond, i)) << text << " -> " << show(sum) << " at " << i;
      // Shape: a right-nested or chain of right-nested and chains of literals.
      std::vector<std::set<std::string>> literal_sets;
      for (slisp_object* cur = sum;; cur = nth(2, cur)) {
        slisp_object* p = op(cur) == XOR ? nth(1, cur) : cur;
        // An or in the left operand would mean that the chain is not nested to the right.
        ASSERT_NE(op(p), XOR) << text << " -> " << show(sum);
        std::set<std::string> lits;
        for (slisp_object* q = p;; q = nth(2, q)) {
          slisp_object* l = op(q) == XAND ? nth(1, q) : q;
          // An and in the left operand fails here as well, so this also checks the nesting of the
          // product.
          ASSERT_TRUE(is_literal(l)) << text << " -> " << show(sum);
          // Literals are compared by their text, and the set refuses one that is already in the
          // product.
          EXPECT_TRUE(lits.insert(show(l)).second) << "repeated literal in " << show(p);
          if (op(q) != XAND) break;
        }
        // A literal and its negation meet only where the relation rules
        // know them: bits and equalities (an order comparison and its
        // negation stay, as an unsatisfiable product).
        for (const std::string& l : lits) {
          if (l.find('<') == std::string::npos && l.find('>') == std::string::npos) {
            EXPECT_EQ(lits.count("(not " + l + ")"), 0u) << show(p);
          }
        }
        // The constants true and false have no literals to compare and stay out of the cover
        // check.
        if (p != stdpas_true_id && p != stdpas_false_id) literal_sets.push_back(lits);
        if (op(cur) != XOR) break;
      }
      // No product's literals are all in another product.
      for (std::size_t i = 0; i < literal_sets.size(); ++i) {
        for (std::size_t j = 0; j < literal_sets.size(); ++j) {
          if (i == j) continue;
          // std::includes needs sorted ranges, which the sets supply. If the literals of product i
          // are all in product j, then j adds nothing to the sum.
          EXPECT_FALSE(std::includes(literal_sets[j].begin(), literal_sets[j].end(), literal_sets[i].begin(),
                                     literal_sets[i].end()))
              << text << " -> " << show(sum);
        }
      }
      ++checked;
    }
  }
  // 2000 conditions with two values each; a smaller number would mean that rounds were skipped.
  EXPECT_EQ(checked, 4000);
}

}  // namespace
}  // namespace vh
