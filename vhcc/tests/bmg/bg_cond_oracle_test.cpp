// The condition printer against an independent oracle: seeded random
// conditions over five bits and a small integer, each printed under both
// negation flags; cond_oracle.py reads every row by the term rules and checks
// by brute force that it implies the entry (and equals it for a product).
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using test::S;

// Builds random condition trees in Gen, prints them with generate_condition and lets a Python
// script judge the printed rows. Gen::make returns the tree and fills a JSON text in the same
// walk, so both describe one condition. The test wraps the tree in a list entry that carries the
// negation flag, points main_program_file at a temporary file, reads the text back and writes a
// row of JSON, flag and text. The environment has to be initialised before a Gen exists, because
// its constructor reads ptr2bit and ptr2int.
struct Gen {
  std::mt19937 rng;
  id_record* bits[5];
  id_record* n;
  explicit Gen(unsigned seed) : rng(seed) {
    const char* names[5] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
      bits[i] = make_id(IC_SIGNAL, S(names[i]));
      bits[i]->type = ptr2bit;
    }
    n = make_id(IC_SIGNAL, S("n"));
    n->type = ptr2int;
  }
  int pick(int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); }
  // A null y gives the two-element list (h x) that the unary operators need; otherwise the list is
  // (h x y).
  static slisp_object* L3(slisp_object* h, slisp_object* x, slisp_object* y) {
    return new_cons(h, new_cons(x, y ? new_cons(y, nullptr) : nullptr));
  }
  // A condition and its JSON tree.
  slisp_object* make(int depth, std::string& json) {
    // At depth 0 the draw is limited to 0, 1 and 2, the leaf choices, which ends the recursion.
    const int choice = depth <= 0 ? pick(3) : pick(10);
    if (choice == 0) {
      id_record* v = bits[pick(5)];
      json = std::string("[\"var\",\"") + v->name + "\"]";
      return v;
    }
    // One in four draws of 1 gives a bare n; the others fall through to the comparison below.
    if (choice == 1 && pick(4) == 0) {
      json = "[\"var\",\"n\"]";
      return n;
    }
    if (choice <= 2) {
      static const std::pair<token_record**, const char*> cmps[] = {
          {&eq_tok, "="}, {&ne_tok, "!="}, {&lt_tok, "<"}, {&le_tok, "<="}, {&gt_tok, ">"}, {&ge_tok, ">="}};
      const auto& [tok, text] = cmps[pick(6)];
      const bool on_int = pick(2) == 0;
      id_record* v = on_int ? n : bits[pick(5)];
      const int k = on_int ? pick(8) : pick(2);
      std::string ks = std::to_string(k);
      const_record* c = make_integer(k);
      // Half of the comparisons have the constant on the left, so the exchange of operands is
      // tested too.
      if (pick(2) == 0) {
        json = std::string("[\"cmp\",\"") + text + "\",\"" + v->name + "\",\"" + ks + "\"]";
        return L3(*tok, v, c);
      }
      json = std::string("[\"cmp\",\"") + text + "\",\"" + ks + "\",\"" + v->name + "\"]";
      return L3(*tok, c, v);
    }
    std::string x, y;
    static const std::pair<token_record**, const char*> ops[] = {
        {&and_tok, "and"}, {&or_tok, "or"}, {&nand_tok, "nand"}, {&nor_tok, "nor"}, {&xor_tok, "xor"}};
    // Values 0 to 4 index ops, 5 is a not and 6 a pair of parentheses.
    const int o = pick(7);
    if (o == 5) {
      slisp_object* inner = make(depth - 1, x);
      json = "[\"not\"," + x + "]";
      return L3(not_tok, inner, nullptr);
    }
    if (o == 6) {
      slisp_object* inner = make(depth - 1, x);
      json = "[\"paren\"," + x + "]";
      return L3(lparen_tok, inner, nullptr);
    }
    // Two separate statements fix the order of the random draws, which the order of function
    // arguments would leave open.
    slisp_object* l = make(depth - 1, x);
    slisp_object* r = make(depth - 1, y);
    json = std::string("[\"") + ops[o].second + "\"," + x + "," + y + "]";
    return L3(*ops[o].first, l, r);
  }
};

TEST(BgCondOracle, PrintedRowsImplyTheirConditions) {
  test::init_environment();
  reset_bif_message_counters();
  current_line_number = 3;
  const std::int32_t saved_show_line_number = show_line_number;
  show_line_number = 0;
  negative_z_temp_condition = -1;
  kyp::test::TempDir dir;
  const fs::path table = dir.path() / "rows.txt";
  FILE* out = std::fopen(table.c_str(), "w");
  ASSERT_NE(out, nullptr);
  FILE* saved = main_program_file;
  Gen gen(20261218);
  int written = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string json;
    slisp_object* e = gen.make(1 + i % 4, json);
    for (std::int32_t flag : {0, 1}) {
      cons_cell* entry = new_cons(e, nullptr);
      entry->reserved = flag;
      if (check_cond_list_true_or_false(entry) == 0) continue;  // statically false: dropped
      FILE* row = std::tmpfile();
      main_program_file = row;
      condition = entry;
      condition_colon_flag = 0;
      generate_condition(e);
      std::fflush(row);
      std::rewind(row);
      std::string text;
      for (int ch; (ch = std::fgetc(row)) != EOF;) text += static_cast<char>(ch);
      std::fclose(row);
      // Printing must leave the negation flag of the entry as it was.
      ASSERT_EQ(entry->reserved, flag) << json;
      std::fprintf(out, "%s\t%d\t%s\n", json.c_str(), flag, text.c_str());
      ++written;
    }
  }
  main_program_file = saved;
  show_line_number = saved_show_line_number;
  // Closing writes out the buffered rows before the script opens the file.
  ASSERT_EQ(std::fclose(out), 0);
  // At most 6000 rows are possible (3000 trees, two flags), so this catches a run that drops too
  // many as statically false.
  ASSERT_GT(written, 5000);
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "cond_oracle.py";
  const auto r = kyp::test::run({"python3", oracle.string(), table.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace vh
