// Shift and rotate against a model: the source's bits as a list of names in
// written order, moved left or right (shift: vacated places filled; rotate:
// wrapped around), compared with the per-bit statements put before the
// statement, for both directions, counts 0..n (beyond n above 32 bits),
// fills 0, 1 and S, widths 2..40; and the validation messages in their order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"

namespace vh {
namespace {

using test::named;
using test::list_of;
using test::object_text;

// Checks shift_func and rotate_func by what they leave behind: the statements in the before-list
// of the open statement level, and the parser value they return. run() opens a level, calls one of
// the two, turns the list into text and closes the level again. One test builds the expected text
// from a model for many widths and counts, while the others check chosen lines and the error
// messages. Statement levels and scopes are global state, so SetUp and TearDown close leftover
// levels, and SetUp opens a new program scope for the declarations.
class VhShift : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
    test::open_unit_scope("proc");
    test::close_statement_levels();
  }
  void TearDown() override {
    test::close_statement_levels();
    currentscope = pofscope = predefined_VHDL_scope;
  }
  id_record* vec(const std::string& name, int l, int r) {
    yystype_record v = named(name);
    declare_ident(&v, IC_VARIABLE);
    // The callers hand l and r to run() a second time, and both pairs must agree, or the bit names
    // expected from the call will not fit the declared vector.
    v.id->type = build_vector_type(l, r, ptr2bit_vector);
    return v.id;
  }
  // Runs the call; returns the before-list as text lines and the result.
  std::vector<std::string> run(bool shift, id_record* source, int l, int r, slisp_object* count, id_record* dir,
                               slisp_object* fill, yystype_record* result) {
    enter_next_level_of_statement();
    yystype_record args{};
    args.status = 1;
    // The list reads source, count, direction and, if given, fill. A rotate has no fill, so its
    // callers pass nullptr and the list ends after the direction.
    std::vector<slisp_object*> items = {source, count, dir};
    if (fill) items.push_back(fill);
    args.head = list_of(items);
    args.vleft = l;
    args.vright = r;
    *result = yystype_record{};
    if (shift) shift_func(result, &args);
    else rotate_func(result, &args);
    std::vector<std::string> lines;
    // The list must become text before add_before_list below, which closes the level it hangs on.
    for (cons_cell* c = as_cons(before_list_head[static_cast<std::size_t>(statement_level)]); c; c = as_cons(c->cdr))
      lines.push_back(object_text(c->car));
    yystype_record done{};
    add_before_list(&done);
    return lines;
  }
};

// A single bit is an extract with two equal positions: bit("a", 7) ends in "a 7 7)".
std::string bit(const std::string& v, long i) {
  return "(" + std::string(z_extract_id->name) + " " + v + " " + std::to_string(i) + " " + std::to_string(i) + ")";
}

TEST_F(VhShift, PerBitStatementsMatchTheModel) {
  const std::string ins = z_insert_id->name;
  for (int n = 2; n <= 40; ++n) {
    for (bool down : {true, false}) {
      // The lowest index is 3, so that an index cannot pass for a position: with n = 4 the source
      // is 6 downto 3 or 3 to 6, while the result bits are numbered 3 down to 0.
      const int l = down ? n - 1 + 3 : 3, r = down ? 3 : n - 1 + 3;
      id_record* v = vec("v" + std::to_string(n) + (down ? "d" : "u"), l, r);
      // The source's bits in written order.
      std::vector<std::string> src;
      for (int p = 0; p < n; ++p) src.push_back(bit(v->name, down ? l - p : l + p));
      // Above 32 bits any count is taken: past the width a shift gives fill
      // bits only and a rotate turns by the count modulo n.
      for (int c = 0; c <= (n > 32 ? n + 3 : n); ++c) {
        for (int kind = 0; kind < 5; ++kind) {  // shift L/R with fills 0, 1, S; rotate L/R
          const bool shift = kind < 3 || (kind == 2);
          // The direction alternates with count plus kind, so each pair of them runs one way: fill
          // 0 goes left for counts 0, 2, 4 and right for 1, 3, 5.
          const bool left = (c + kind) % 2 == 0;
          const int fill = kind;  // 0, 1 or 2 (S) for shifts
          // A rotate by the full width is not modelled here; the validation rows try one, by 40 on
          // 40 bits.
          if (!shift && c == n) continue;
          slisp_object* fill_obj = kind == 2 ? static_cast<slisp_object*>(stdvhdl_s_id) : make_integer(kind);
          yystype_record result{};
          const bool is_shift = kind < 3;
          std::vector<std::string> got = run(is_shift, v, l, r, make_integer(c), left ? stdvhdl_l_id : stdvhdl_r_id,
                                             is_shift ? fill_obj : nullptr, &result);
          ASSERT_EQ(result.status, 1) << n << " " << c << " " << kind;
          cons_cell* node = as_cons(result.head);
          ASSERT_TRUE(node && node->car == c_or_bif_tok);
          // The element after the token is the identifier that each expected insert statement
          // fills.
          const std::string rn = as_id(as_cons(node->cdr)->car)->name;
          std::vector<std::string> want;
          std::string fill_text = std::to_string(fill);
          if (is_shift && fill == 2) {
            // With fill S the leftmost source bit is first saved in a temporary, and the vacated
            // places read that temporary. Its number is one below the counter's value after the
            // call.
            const std::string sn = "VHDL_TEMP__" + std::to_string(vhdl_temp_count - 1);
            want.push_back("(" + std::string(assignment_tok->text) + " " + sn + " " + src[0] + ")");
            fill_text = sn;
          }
          for (int p = 0; p < n; ++p) {
            std::string value;
            if (is_shift) {
              // With n = 4 and a left shift by 1, place 0 takes source place 1, and place 3 asks
              // for place 4, which does not exist, so it gets the fill.
              const int q = left ? p + c : p - c;
              value = q < 0 || q >= n ? fill_text : src[static_cast<std::size_t>(q)];
            } else {
              // The remainder of a negative number is negative in C++, hence the added n: for n =
              // 33, a right turn by 36 gives place 0 the value -36 % 33 = -3, then 30.
              value = src[static_cast<std::size_t>(((left ? p + c : p - c) % n + n) % n)];
            }
            // Result bits count down to 0 from the left whatever the source's direction, so place
            // 0 is bit n - 1.
            const std::string k = std::to_string(n - 1 - p);
            want.push_back("(" + ins + " " + rn + " " + k + " " + k + " " + value + ")");
          }
          ASSERT_EQ(got, want) << "n=" << n << " c=" << c << " kind=" << kind << (down ? " downto" : " to");
        }
      }
    }
  }
}

TEST_F(VhShift, PartEdgeCases) {
  id_record* a = vec("a", 7, 0);
  yystype_record result{};
  // shift(a, 2, R, S): the sign temporary holds a(7).
  auto got = run(true, a, 7, 0, make_integer(2), stdvhdl_r_id, stdvhdl_s_id, &result);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_NE(got[0].find(bit("a", 7)), std::string::npos);
  EXPECT_NE(got[3].find(" 5 5 " + bit("a", 7)), std::string::npos) << got[3];
  EXPECT_NE(got[8].find(" 0 0 " + bit("a", 2)), std::string::npos) << got[8];
  // rotate(b(0 to 3), 1, L): R(3) from b(1) ... R(0) from b(0).
  id_record* b = vec("b", 0, 3);
  got = run(false, b, 0, 3, make_integer(1), stdvhdl_l_id, nullptr, &result);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NE(got[0].find(" 3 3 " + bit("b", 1)), std::string::npos);
  EXPECT_NE(got[3].find(" 0 0 " + bit("b", 0)), std::string::npos);
}

TEST_F(VhShift, ValidationMessages) {
  id_record* a8 = vec("a8", 7, 0);
  id_record* a40 = vec("a40", 39, 0);
  id_record* a1 = vec("a1", 0, 0);
  struct Row {
    bool shift;
    id_record* source;
    int l, r;
    // The arguments after the source; too many or too few of them are errors of their own.
    std::vector<slisp_object*> rest;
    std::vector<int> codes;  // the errors, in order
  };
  // Up to 32 bits the count may be 0 to n, so 8 passes for a8 and 9 does not. Above that a larger
  // count passes but a negative one is refused. The one-bit rows show that a bad source does not
  // stop the checks of the later parameters.
  const std::vector<Row> rows = {
      {true, a8, 7, 0, {make_integer(1), stdvhdl_l_id}, {125}},
      {true, a8, 7, 0, {make_integer(1), stdvhdl_l_id, make_integer(0), make_integer(0)}, {124}},
      {false, a8, 7, 0, {make_integer(1), stdvhdl_l_id, make_integer(0)}, {131}},
      {false, a8, 7, 0, {make_integer(1)}, {132}},
      {true, a8, 7, 0, {make_integer(9), stdvhdl_l_id, make_integer(0)}, {127}},
      {true, a8, 7, 0, {make_integer(-1), stdvhdl_l_id, make_integer(0)}, {127}},
      {true, a40, 39, 0, {make_integer(41), stdvhdl_l_id, make_integer(0)}, {}},
      {false, a40, 39, 0, {make_integer(100), stdvhdl_l_id}, {}},
      {true, a40, 39, 0, {make_integer(-2), stdvhdl_l_id, make_integer(0)}, {128}},
      {true, a1, 0, 0, {make_integer(5), stdvhdl_s_id, make_integer(7)}, {126, 129, 130}},
      {true, a1, 0, 0, {stdvhdl_s_id, stdvhdl_s_id, make_integer(7)}, {126, 128, 129, 130}},
      {false, a8, 7, 0, {make_integer(9), stdvhdl_s_id}, {134, 136}},
      {false, a40, 39, 0, {make_integer(40), stdvhdl_r_id}, {}},
      {true, a8, 7, 0, {make_integer(8), stdvhdl_r_id, make_integer(1)}, {}},
  };
  for (const Row& row : rows) {
    test::reset_messages();
    enter_next_level_of_statement();
    std::vector<slisp_object*> items = {row.source};
    items.insert(items.end(), row.rest.begin(), row.rest.end());
    yystype_record args{};
    args.status = 1;
    args.head = list_of(items);
    args.vleft = row.l;
    args.vright = row.r;
    yystype_record result{};
    ::testing::internal::CaptureStderr();
    if (row.shift) shift_func(&result, &args);
    else rotate_func(&result, &args);
    const std::string said = ::testing::internal::GetCapturedStderr();
    yystype_record done{};
    // The level is closed for refused calls too, so that no row leaves one open for the next.
    add_before_list(&done);
    EXPECT_EQ(test::errors(), static_cast<int>(row.codes.size())) << said;
    EXPECT_EQ(result.status, row.codes.empty() ? 1 : 0) << said;
    std::size_t at = 0;
    for (int code : row.codes) {
      std::string key;
      switch (code) {
        case 124: key = "Too many parameters for the shift"; break;
        case 125: key = "Too few parameters for the shift"; break;
        case 126: key = "first parameter of the 'shift'"; break;
        case 127: key = "In this case, n = 8"; break;
        case 128: key = "number of bits of the\n          first parameter\n"; break;
        case 129: key = "third parameter of the 'shift'"; break;
        case 130: key = "fourth parameter of the 'shift'"; break;
        case 131: key = "Too many parameters for the rotate"; break;
        case 132: key = "Too few parameters for the rotate"; break;
        // Same text as for 127; the row's shift flag decides which routine was called.
        case 134: key = "In this case, n = 8"; break;
        case 136: key = "third parameter of the 'rotate'"; break;
      }
      const std::size_t found = said.find(key, at);
      EXPECT_NE(found, std::string::npos) << code << "\n" << said;
      // The next search starts where this message was found, so messages in the wrong order fail.
      if (found != std::string::npos) at = found;
    }
  }
}

}  // namespace
}  // namespace vh
