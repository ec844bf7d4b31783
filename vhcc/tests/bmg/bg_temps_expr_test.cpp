// Temporaries (naming, typing, declaration, the reuse rule of unrolled
// loops) and expression printing (prefix forms, relational temporaries,
// shift lines), driven in-process on small trees.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/bmg/bg_test_util.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {
namespace {

using test::S;
using test::L;
using test::read_all;

// Each test feeds small operator trees, built from five shared signals, to the generator and
// compares the text that lands in scratch files, the identifiers returned and the error count. The
// generator keeps its state in globals, so SetUp resets counters, conditions, bindings and options
// before every test, and the expected names can count from Z_TEMP_1. Reading the main stream
// through text() also empties it, so each expectation covers just the output since the previous
// read. Bindings are locals of the tests, which is why binding_stack is cleared again before they
// go out of scope.
class BgTemps : public ::testing::Test {
 public:
  id_record *a, *b, *c, *w, *v;
  FILE* main = nullptr;
  FILE* regs = nullptr;
  FILE *saved_main = nullptr, *saved_regs = nullptr;

  void SetUp() override {
    test::init_environment();
    reset_bif_message_counters();
    current_line_number = 7;
    saved_show_line_number = show_line_number;
    show_line_number = 0;
    bif_optimal = 1;
    independent = 0;
    // The expected texts hard-code temporary numbers, so numbering has to restart here.
    temp_count = 0;
    number_of_new_registers = 0;
    z_temp_type_is_bit = 0;
    // Null bounds mean that no range is requested; bounds left set would size the next temporary.
    set_temp_index_range(nullptr, nullptr);
    binding_stack = nullptr;
    initialize_condition_stack();
    condition = nullptr;
    reset_condition_levels();
    name_base = initialize_root_of_names_base();
    current_process_name = nullptr;
    // The generator's streams are saved before being redirected, so TearDown can put them back.
    saved_main = main_program_file;
    saved_regs = register_declarations_file;
    main = std::tmpfile();
    regs = std::tmpfile();
    main_program_file = main;
    register_declarations_file = regs;
    a = sig("a", ptr2bit);
    b = sig("b", ptr2bit);
    c = sig("c", ptr2bit);
    // The two vectors differ in width, 8 bits against 4, so an expected range shows which operand
    // decided the size of a result.
    w = sig("w", build_vector_type(7, 0, ptr2bit_vector));
    v = sig("v", build_vector_type(3, 0, ptr2bit_vector));
  }
  std::int32_t saved_show_line_number = 1;
  void TearDown() override {
    show_line_number = saved_show_line_number;  // the options are process-wide
    main_program_file = saved_main;
    register_declarations_file = saved_regs;
    // By now the globals point to the saved streams again, so none refers to a closed file. After
    // a call of text() this is the replacement file, not the one SetUp opened.
    std::fclose(main);
    std::fclose(regs);
    binding_stack = nullptr;
  }
  // The identifier is entered in no scope; a test reaches it only through the returned pointer.
  id_record* sig(const char* name, type_record* t) {
    id_record* id = make_id(IC_SIGNAL, S(name));
    id->type = t;
    return id;
  }
  // Reading is destructive: the file is closed and a new one takes its place in both the member
  // and the global. A test must therefore pass the member main afresh on each call and not keep a
  // copy of the pointer across a read.
  std::string text() {
    std::string s = read_all(main);
    std::fclose(main);
    main = std::tmpfile();
    main_program_file = main;
    return s;
  }
  // The result of generate_expression is dropped; output still unread from earlier calls would be
  // part of the returned text.
  std::string expr(slisp_object* e) {
    generate_expression(e);
    return text();
  }
  // The total has to be computed before it is read. It covers everything since the last reset, so
  // a check for zero must come before the step that is expected to fail.
  int errors() {
    compute_total_bif_error_and_warning_count();
    return check_total_bif_error_count();
  }
};

TEST_F(BgTemps, NamesCountPerEntityAndLoopIndexIsInteger) {
  id_record* t1 = create_new_bif_temp_id(L({eq_tok, a, b}));
  id_record* t2 = create_new_bif_temp_id(L({and_tok, a, b}));
  // The loop index is made by another function but draws on the same counter, hence number 3.
  id_record* t3 = create_z_temp_as_loop_index_var();
  EXPECT_STREQ(t1->name, "Z_TEMP_1");
  EXPECT_STREQ(t2->name, "Z_TEMP_2");
  EXPECT_STREQ(t3->name, "Z_TEMP_3");
  EXPECT_EQ(t1->id_class, IC_TEMP);
  // A relational result is an integer scalar, a logical one of bits a bit.
  EXPECT_EQ(t1->type, stdpas_integer_id->type);
  EXPECT_EQ(t2->type, stdvhdl_bit_id->type);
  EXPECT_EQ(t3->type, stdpas_integer_id->type);
  // Scalars need no register declaration, so the count stays at zero.
  EXPECT_EQ(number_of_new_registers, 0);
}

TEST_F(BgTemps, VectorTemporariesAreDeclaredRegisters) {
  id_record* t = create_new_bif_temp_id(L({plus_tok, w, v}));
  std::int32_t l = 0, r = 0;
  // The sum of an 8-bit and a 4-bit operand takes the wider range, 7:0.
  get_vector_range(t, &l, &r);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(t->mark, 1);
  EXPECT_EQ(number_of_new_registers, 1);
  EXPECT_NE(read_all(regs).find("Z_TEMP_1[7:0];"), std::string::npos);

  // The bounds asked by inlining win over the expression's size, even for
  // a scalar expression; z_temp_type_is_bit is left as it was.
  z_temp_type_is_bit = 1;
  set_temp_index_range(make_integer(3), make_integer(1));
  id_record* f = create_new_bif_temp_id(a);
  // Without this reset the next temporary would get the range 3:1 as well, and the pending scalar
  // request would not be reached.
  set_temp_index_range(nullptr, nullptr);
  get_vector_range(f, &l, &r);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(z_temp_type_is_bit, 1);
  // The scalar request is then honoured and cleared.
  id_record* s = create_new_bif_temp_id(w);
  EXPECT_EQ(s->type, stdpas_integer_id->type);
  EXPECT_EQ(z_temp_type_is_bit, 0);
  // The two are t and f; s is a scalar, although its expression has 8 bits, and adds nothing.
  EXPECT_EQ(number_of_new_registers, 2);
}

TEST_F(BgTemps, ReuseRuleKeyedByNodeIdentity) {
  slisp_object* e = L({plus_tok, w, v});
  slisp_object* same_shape = L({plus_tok, w, v});
  // Outside unrolled loops every request makes a new temporary.
  slisp_object* t1 = create_new_or_get_old_ztemp_for_exp(e, 0);
  slisp_object* t2 = create_new_or_get_old_ztemp_for_exp(e, 0);
  EXPECT_NE(t1, t2);
  // The node remembers its latest temporary: t2 has replaced t1. An equal list at another address
  // has none, so the lookup goes by node and not by contents.
  EXPECT_EQ(get_temp(e), t2);
  EXPECT_EQ(get_temp(same_shape), nullptr);

  // A second copy of an unrolled body: an expression without the loop
  // variable keeps its temporary; one with it gets a new one.
  id_record* i = sig("i", ptr2bit_vector);
  // The name is the only link between this entry and the signal i. The value 2 stands for the
  // second copy of the body.
  binding_entry loop{S("i"), nullptr, 'y', 'f', 2, nullptr};
  binding_stack = &loop;
  EXPECT_EQ(create_new_or_get_old_ztemp_for_exp(e, 0), t2);
  slisp_object* with_i = L({plus_tok, w, i});
  slisp_object* u1 = create_new_or_get_old_ztemp_for_exp(with_i, 0);
  slisp_object* u2 = create_new_or_get_old_ztemp_for_exp(with_i, 0);
  EXPECT_NE(u1, u2);
  // A node seen first in a later copy gets one, then keeps it.
  slisp_object* fresh = L({plus_tok, v, w});
  slisp_object* f1 = create_new_or_get_old_ztemp_for_exp(fresh, 0);
  EXPECT_EQ(create_new_or_get_old_ztemp_for_exp(fresh, 0), f1);
  binding_stack = nullptr;
}

TEST_F(BgTemps, ReplacementWritesOneAssignmentLine) {
  // The returned object is the temporary itself, 8 bits wide like the sum it now holds.
  slisp_object* t = replace_exp_with_temp(L({plus_tok, w, v}), 0);
  EXPECT_EQ(text(), "Z_TEMP_1[7:0] = ?  + w[7:0] v[3:0] ;\n");
  EXPECT_EQ(as_id(t)->pof_level, 1);
  EXPECT_EQ(as_id(t)->sub_level, 1);
  EXPECT_EQ(normalize_logical_expression, 1);
}

TEST_F(BgTemps, PrefixForms) {
  struct Case {
    slisp_object* e;
    const char* out;
  };
  // Parentheses vanish because prefix order needs none, nand becomes a negated and, and a unary
  // minus is written as 0 minus its operand. Constant operands are folded: 2 plus 3 prints 5, and
  // negating the constant zero prints 1. The blanks are part of the expected text.
  const std::vector<Case> cases = {
      {L({and_tok, a, b}), " && a b"},
      {L({nand_tok, a, b}), " ! && a b"},
      {L({or_tok, a, b}), " || a b"},
      {L({xor_tok, a, b}), " ^ a b"},
      {L({star_tok, L({lparen_tok, L({plus_tok, w, v})}), c}), " *  + w[7:0] v[3:0] c"},
      {L({minus_tok, w, v}), " - w[7:0] v[3:0]"},
      {L({minus_tok, w}), " -  0 w[7:0]"},
      {L({not_tok, a}), " ! a "},
      {L({not_tok, stdbml_A0_id}), "1  "},
      {L({not_tok, stdbml_A1_id}), "0  "},
      {L({eq_tok, a, b}), " == a b"},
      {L({ne_tok, a, b}), " != a b"},
      {L({le_tok, w, v}), " <= w[7:0] v[3:0]"},
      {L({plus_tok, make_integer(2), make_integer(3)}), "5"},
  };
  for (const Case& k : cases) EXPECT_EQ(expr(k.e), k.out) << k.out;
}

TEST_F(BgTemps, UnknownOperatorIsCountedError9) {
  // The operator has no prefix form, so nothing at all is printed.
  EXPECT_EQ(expr(L({concat_tok, a, b})), "");
  EXPECT_NE(errors(), 0);
}

TEST_F(BgTemps, RelationalTemporaryGetsTwoLinesAndItsNameInTheSecondPass) {
  slisp_object* rel = L({eq_tok, b, c});
  slisp_object* e = L({and_tok, a, rel});
  // The first pass writes the lines that compute the relation, which must precede the assignment
  // that reads it. The top node is a logical operator, so it comes back itself and not as a
  // temporary. The value 4294967295 is 2^32 - 1, all 32 bits of the integer temporary set.
  slisp_object* rhs = generate_expression_in_assignment_statement(e);
  EXPECT_EQ(rhs, e);
  const std::string first = text();
  // An integer temporary: all ones under the relation, 0 under its negation.
  EXPECT_EQ(first,
            "Z_TEMP_1[31:0] = 4294967295 : b c   ;\n"
            "Z_TEMP_1[31:0] = 0 : b  != c   ;\n");
  // The second pass prints the tree, with the temporary's name, without a range, in place of the
  // relation.
  print_last_assignment_statement(rhs);
  EXPECT_EQ(text(), "?  && a  Z_TEMP_1 ");
  // A leaf is written without "? ".
  print_last_assignment_statement(a);
  EXPECT_EQ(text(), "a");
}

TEST_F(BgTemps, NonLeafRelationalOperandIsAssignedWithQuestionMark) {
  // Here the relation is the top node, so the temporary itself is returned. It is numbered before
  // the one for the sum, yet the sum's line is printed first, because both comparison lines read
  // it. The negation of > is <=.
  slisp_object* e = L({gt_tok, L({plus_tok, w, v}), c});
  slisp_object* t = generate_expression_in_assignment_statement(e);
  EXPECT_STREQ(as_id(t)->name, "Z_TEMP_1");
  const std::string first = text();
  EXPECT_EQ(first,
            "Z_TEMP_2[7:0] = ?  + w[7:0] v[3:0]  ;\n"
            "Z_TEMP_1[31:0] = 4294967295 : Z_TEMP_2[7:0] > c   ;\n"
            "Z_TEMP_1[31:0] = 0 : Z_TEMP_2[7:0] <= c   ;\n");
}

TEST_F(BgTemps, ShiftLines) {
  id_record* t = create_new_bif_temp_id(w);
  // Direction 0 is left and 1 is right. For a left shift by 2, bits 5:0 move to 7:2 before 1:0 are
  // cleared; clearing first would lose the two low bits that belong in 3:2.
  bg_generate_shift_statement(t, 0, 2, main);
  EXPECT_EQ(text(), "Z_TEMP_1[7:2] = Z_TEMP_1[5:0]; #LSHIFT\nZ_TEMP_1[1:0] = 0; #LSHIFT\n");
  bg_generate_shift_statement(t, 1, 2, main);
  EXPECT_EQ(text(), "Z_TEMP_1[5:0] = Z_TEMP_1[7:2]; #RSHIFT\nZ_TEMP_1[7:6] = 0; #RSHIFT\n");
  bg_generate_shift_statement(t, 0, 0, main);
  EXPECT_EQ(text(), ";#Shift of 0 bits not generated\n");
  // A count equal to the width leaves no bits to move, so one line clears the whole register. Both
  // 0 and 8 are valid counts and raise no error.
  bg_generate_shift_statement(t, 0, 8, main);
  EXPECT_EQ(text(), "Z_TEMP_1[7:0] = 0; #LSHIFT\n");
  EXPECT_EQ(errors(), 0);
}

TEST_F(BgTemps, ShiftCountOutOfRangeIsCountedAndWritesNothing) {
  id_record* t = create_new_bif_temp_id(w);
  for (std::int32_t n : {-2, 10}) {
    // Without the reset, the error counted for -2 would also satisfy the check for 10.
    reset_bif_message_counters();
    bg_generate_shift_statement(t, 0, n, main);
    EXPECT_EQ(text(), "") << n;
    EXPECT_NE(errors(), 0) << n;
  }
}

TEST_F(BgTemps, ShiftAndRotateCallsAssignTheOperandFirst) {
  id_record* shift = make_id(IC_STANDARD_FUNCTION, S("shift"));
  id_record* rotate = make_id(IC_STANDARD_FUNCTION, S("rotate"));
  generate_expression(L({shift, w, make_integer(2), stdvhdl_l_id}));
  EXPECT_EQ(text(),
            " Z_TEMP_1;\nZ_TEMP_1[7:0] = w[7:0] ;\nZ_TEMP_1[7:2] = Z_TEMP_1[5:0]; #LSHIFT\nZ_TEMP_1[1:0] = 0; #LSHIFT\n");
  EXPECT_EQ(errors(), 0);
  // A rotation needs a second temporary as an unchanged source. With a single register, the first
  // line would overwrite bits 7:3 before the second line reads 7:5.
  generate_expression(L({rotate, w, make_integer(3), stdvhdl_l_id}));
  EXPECT_EQ(text(),
            " Z_TEMP_2;\nZ_TEMP_2[7:0] = w[7:0] ;\nZ_TEMP_3[7:0] = w[7:0] ;\n"
            "Z_TEMP_2[7:3] = Z_TEMP_3[4:0]; #LROTATE\nZ_TEMP_2[2:0] = Z_TEMP_3[7:5]; #LROTATE\n");
  EXPECT_EQ(errors(), 0);
}

// The rotate lines, run as slice assignments on bit vectors, against the
// rotation itself: for every width from 2 to 9 (operand bounds from 3 up), every
// count from 0 to the width and both directions, result bit i is operand
// bit i - count (left) or i + count (right), modulo the width.
TEST_F(BgTemps, RotateLinesEqualTheBitModel) {
  // The fixed seed makes a failing pattern repeatable.
  std::mt19937 rng(2026);
  for (int width = 2; width <= 9; ++width) {
    // Width 2 gives the range 4:3 and width 9 gives 11:3. The low bound of 3 exposes slice
    // arithmetic that assumes bit 0.
    id_record* operand = sig("op", build_vector_type(width + 2, 3, ptr2bit_vector));
    id_record* t = create_new_bif_temp_id(operand);
    id_record* src = create_new_bif_temp_id(operand);
    std::int32_t l = 0, r = 0;
    get_vector_range(t, &l, &r);
    const int lo = std::min(l, r), hi = std::max(l, r);
    ASSERT_EQ(hi - lo + 1, width);
    for (int direction = 0; direction <= 1; ++direction) {
      for (int count = 0; count <= width; ++count) {
        bg_generate_rotate_statement(t, src, direction, count, main);
        const std::string lines = text();
        std::map<std::string, std::vector<int>> bits;  // name -> bit by index
        // Slots are indexed by the real bit number, so those below lo exist but are not compared.
        std::vector<int> value(static_cast<size_t>(hi + 1), 0);
        for (int i = lo; i <= hi; ++i) value[static_cast<size_t>(i)] = static_cast<int>(rng() & 1);
        // Both registers start with the same bits, so a rotation that prints no assignment still
        // leaves the expected value in the target.
        bits[t->name] = value;
        bits[src->name] = value;
        const std::regex line(R"((\w+)\[(\d+):(\d+)\] = (\w+)\[(\d+):(\d+)\]; #[LR]ROTATE)");
        // Results collect in a copy while sources are read from the untouched map.
        std::vector<int> next = bits[t->name];
        int applied = 0;
        for (std::sregex_iterator m(lines.begin(), lines.end(), line), end; m != end; ++m, ++applied) {
          const int dh = std::stoi((*m)[2]), dl = std::stoi((*m)[3]), sh = std::stoi((*m)[5]), sl = std::stoi((*m)[6]);
          // Both slices of a line must have the same width, or the bit loop below would pair the
          // wrong bits.
          ASSERT_EQ(dh - dl, sh - sl) << lines;
          for (int k = 0; k <= dh - dl; ++k)
            next[static_cast<size_t>(dl + k)] = bits[(*m)[4]][static_cast<size_t>(sl + k)];
        }
        // This holds for count 0 and for a full turn, count equal to width; other counts need one
        // slice for the moved bits and one for those that wrap.
        if (count % width == 0) {
          EXPECT_EQ(lines, ";#Rotate of 0 bits not generated\n");
        } else {
          EXPECT_EQ(applied, 2) << lines;
        }
        for (int i = lo; i <= hi; ++i) {
          // Adding width keeps the left case from going negative. With width 8, count 3 and i = 3,
          // (0 - 3 + 8) % 8 is 5, so bit 3 comes from bit 8.
          const int from = direction == 0 ? (i - lo - count + width) % width : (i - lo + count) % width;
          EXPECT_EQ(next[static_cast<size_t>(i)], value[static_cast<size_t>(lo + from)])
              << "width " << width << " count " << count << " direction " << direction << " bit " << i << "\n"
              << lines;
        }
      }
    }
    for (std::int32_t n : {-1, width + 1}) {
      reset_bif_message_counters();
      bg_generate_rotate_statement(t, src, 0, n, main);
      EXPECT_EQ(text(), "") << n;
      EXPECT_NE(errors(), 0) << n;
    }
  }
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A name table of 12-byte entries: the name reference, then an int16.
struct NameTable {
  xht_layout layout{0, 12, 7};
  xht_key_desc key{0, XHT_KEY_STRING, "name", 0, 0};
  // The layout and key are declared first because members are initialised in declaration order and
  // the table is created from their addresses.
  xht_table* table = xhtCreateHashTable(&layout, &key, nullptr);
  ~NameTable() { xhtDestroyHashTable(table); }
  void add(const char* name, std::int16_t value) {
    char entry[12];
    xhtMakeStr(table, entry, name);
    // The value fills the last two bytes of the entry; memcpy avoids any alignment demand on the
    // char buffer.
    std::memcpy(entry + 10, &value, sizeof value);
    xhtInsertEntry(table, entry);
  }
};

TEST_F(BgTemps, EliminateRedundantConditions) {
  NameTable names;
  names.add("a", 0);
  names.add("b", 5);
  // (and a b) with a's entry 0 gives b; b stays; an unknown name stays.
  EXPECT_EQ(eliminate_redundant_cond(names.table, L({and_tok, a, b})), b);
  EXPECT_EQ(eliminate_redundant_cond(names.table, b), b);
  EXPECT_EQ(eliminate_redundant_cond(names.table, c), c);
  // A condition that is dropped entirely yields the marker removed_condition, which keeps it apart
  // from the null result for an empty condition.
  EXPECT_EQ(eliminate_redundant_cond(names.table, a), removed_condition);
  slisp_object* kept = eliminate_redundant_cond(names.table, L({or_tok, b, c}));
  EXPECT_TRUE(equal(kept, L({or_tok, b, c})));
  EXPECT_EQ(eliminate_redundant_cond(names.table, nullptr), nullptr);
}

TEST_F(BgTemps, LogicalConditionTemporaryLineAndReuse) {
  // With normalization off, the condition is printed in the shape it was built.
  disable_cond_normalization();
  slisp_object* e = L({and_tok, a, b});
  slisp_object* t1 = generate_logical_cond(e, 1);
  EXPECT_EQ(text(), "Z_TEMP_1 = ?  && a b ;\n");
  // Outside loops every call makes and prints a new one.
  slisp_object* t2 = generate_logical_cond(e, 1);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(text(), "Z_TEMP_2 = ?  && a b ;\n");
  // A later copy of an unrolled body reuses it and prints nothing.
  binding_entry loop{S("i"), nullptr, 'y', 'f', 2, nullptr};
  binding_stack = &loop;
  // The node kept the temporary of the latest call, so t2 is returned and not t1.
  EXPECT_EQ(generate_logical_cond(e, 1), t2);
  EXPECT_EQ(text(), "");
  binding_stack = nullptr;
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

TEST_F(BgTemps, AssignmentEndsAndTargets) {
  // Under a statically true condition: " ;", the marker and a newline.
  show_line_number = 1;
  cons_cell* top = new_cons(stdpas_true_id, nullptr);
  // The condition must be on the stack before the level is entered.
  cond_stack_top = top;
  enter_condition_level();
  generate_assignment_statement(L({assignment_tok, w, v}));
  EXPECT_EQ(text(), "w[7:0] = v[3:0] ; # line 7\n");
  // The true condition is unwound completely here, so that only a guards the assignments that
  // follow.
  initialize_condition_stack();
  level = 0;
  reset_condition_levels();
  // Under a condition on a, a VHDL temporary is assigned without it.
  cond_stack_top = new_cons(a, nullptr);
  enter_condition_level();
  id_record* vt = sig("VHDL_TEMP__3", build_vector_type(7, 0, ptr2bit_vector));
  vt->id_class = IC_VARIABLE;
  show_line_number = 0;
  generate_assignment_statement(L({assignment_tok, vt, w}));
  EXPECT_EQ(text(), "VHDL_TEMP__3[7:0] = w[7:0] ;\n");
  // With the operands swapped the condition is printed: the exemption depends on the target, not
  // on a temporary being read.
  generate_assignment_statement(L({assignment_tok, w, vt}));
  EXPECT_EQ(text(), "w[7:0] = VHDL_TEMP__3[7:0] : a 1  ;\n");
  // An increment through the standard procedure.
  generate_inc_dec_statement(w, "@XDEC");
  EXPECT_EQ(text(), "w[7:0] = @XDEC w[7:0] : a 1  ;\n");
  initialize_condition_stack();
  level = 0;
}

TEST_F(BgTemps, InsertionPrintsItsField) {
  // The two integers are the high and low bit of the field; 5:2 is 4 bits wide, the same as v.
  generate_z_insert_statement(L({z_insert_id, w, make_integer(5), make_integer(2), v}));
  EXPECT_EQ(text(), "w[5:2] = v[3:0] ;\n");
}

TEST_F(BgTemps, LoopVariableUpdates) {
  id_record* i = sig("i", ptr2int);
  id_record* j = sig("j", ptr2int);
  static_value one{SV_INTEGER, 1, nullptr};
  binding_entry outer{S("j"), &one, 'y', 'f', 1, nullptr};
  // The kind 'w' marks a while loop and 'f' a for loop; the last field links to the enclosing
  // loop, through which j is found.
  binding_entry inner{S("i"), &one, 'y', 'w', 1, &outer};
  binding_stack = &inner;
  // The innermost while variable: the binding changes, nothing prints.
  generate_assignment_statement(L({assignment_tok, i, make_integer(3)}));
  EXPECT_EQ(text(), "");
  ASSERT_NE(inner.value, nullptr);
  EXPECT_EQ(value_of(inner.value), 3);
  // This check has to come before the illegal update, since errors accumulate.
  EXPECT_EQ(errors(), 0);
  // An enclosing for variable: error 16, nothing prints.
  testing::internal::CaptureStderr();
  generate_assignment_statement(L({assignment_tok, j, make_integer(2)}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Illegal update of loop-control variable at line 7"), std::string::npos) << err;
  EXPECT_EQ(text(), "");
  EXPECT_NE(errors(), 0);
  binding_stack = nullptr;
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

TEST_F(BgTemps, ExpansionWalkReportsSetsAndUnknownOperators) {
  // A line other than the 7 from SetUp shows that the walk returns the current line.
  current_line_number = 12;
  EXPECT_EQ(find_out_subprogram_invocation_in_exp_and_expand(L({plus_tok, L({not_tok, a}), L({minus_tok, b})})), 12);
  EXPECT_EQ(errors(), 0);
  testing::internal::CaptureStderr();
  // The unknown operator sits below a valid one, so the message proves that the walk descends into
  // operands.
  find_out_subprogram_invocation_in_exp_and_expand(L({and_tok, a, L({concat_tok, a, b})}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Illegal operator is encountered at line 12"), std::string::npos) << err;
  EXPECT_NE(errors(), 0);
}

}  // namespace
}  // namespace vh
