// Loop unrolling and the termination analysis in-process: copies per value,
// the refusals with their errors, 64-bit counting, line-number heads after
// the outermost loop, the update rules of the while-loop analysis, exact
// linear forms, and a seeded table of loops v := c*v + d checked by an exact
// simulation (tests/bmg/term_oracle.py).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"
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

namespace fs = std::filesystem;
using test::S;
using test::I;
using test::L;

// Fixture that runs the loop generator in-process. It resets the global state the generator reads
// and sends its value lines to a temporary file, so that a test can build a loop as a list,
// generate it and compare the exact text.
class BgLoops : public ::testing::Test {
 public:
  id_record *v = nullptr, *x = nullptr, *i = nullptr, *k = nullptr, *a = nullptr;
  FILE* main = nullptr;
  FILE* saved_main = nullptr;
  std::int32_t saved_show = 1;

  void SetUp() override {
    test::init_environment();
    reset_bif_message_counters();
    current_line_number = 7;
    saved_show = show_line_number;
    show_line_number = 0;
    binding_stack = nullptr;
    last_statement = nullptr;
    initialize_condition_stack();
    condition = nullptr;
    reset_condition_levels();
    // The global stream is saved here, because the fixture replaces it and TearDown has to put it
    // back.
    saved_main = main_program_file;
    main = std::tmpfile();
    main_program_file = main;
    v = sig("v", ptr2int);
    x = sig("x", build_vector_type(31, 0, ptr2bit_vector));
    i = sig("i", ptr2int);
    k = sig("k", ptr2int);
    a = sig("a", ptr2bit);
  }
  // The global stream is restored before the temporary file is closed, so main_program_file does
  // not keep a closed handle between tests.
  void TearDown() override {
    show_line_number = saved_show;
    binding_stack = nullptr;
    main_program_file = saved_main;
    std::fclose(main);
  }
  // Makes a variable, in spite of the short name, and gives it the type that decides the printed
  // range, such as x[31:0].
  id_record* sig(const char* name, type_record* t) {
    id_record* id = make_id(IC_VARIABLE, S(name));
    id->type = t;
    return id;
  }
  // Returns what was written since the last call and starts an empty file. The new handle must go
  // into both main and main_program_file, since the old one is closed and the generator writes
  // through the global.
  std::string take() {
    std::string s = test::read_all(main);
    std::fclose(main);
    main = std::tmpfile();
    main_program_file = main;
    return s;
  }
  // (line for (assignment var from) dir to body) as the visitor sees it.
  slisp_object* for_loop(id_record* var, slisp_object* from, token_record* dir, slisp_object* to, slisp_object* body) {
    // The positions matter to the tests: the assignment is element 1, the direction 2, the final
    // value 3 and the body 4.
    return L({for_tok, L({assignment_tok, var, from}), dir, to, body});
  }
  slisp_object* assign(slisp_object* target, slisp_object* value, std::int32_t line = 20) {
    // The statement starts with its line number, so the operator is element 1 until that head is
    // removed. The default of 20 is what messages about the statement then quote.
    return L({I(line), assignment_tok, target, value});
  }
  // Counts the copies, as a body with one assignment gives one line for each value of the control
  // variable.
  int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
};

TEST_F(BgLoops, ForLoopCopiesPerValue) {
  generate_for_loop_statement(for_loop(i, I(0), to_tok, I(3), L({begin_tok, assign(x, i)})));
  EXPECT_EQ(take(), "x[31:0] = 0 ;\nx[31:0] = 1 ;\nx[31:0] = 2 ;\nx[31:0] = 3 ;\n");
  generate_for_loop_statement(for_loop(i, I(3), downto_tok, I(0), L({begin_tok, assign(x, i)})));
  EXPECT_EQ(take(), "x[31:0] = 3 ;\nx[31:0] = 2 ;\nx[31:0] = 1 ;\nx[31:0] = 0 ;\n");
  // Equal bounds still give one copy, because the final value belongs to the range.
  generate_for_loop_statement(for_loop(i, I(0), to_tok, I(0), L({begin_tok, assign(x, i)})));
  EXPECT_EQ(take(), "x[31:0] = 0 ;\n");
  // The binding of i made for the copies must be gone after the loop, or later statements would
  // still see i as a constant.
  EXPECT_EQ(binding_stack, nullptr);
  // A final value at the edge of the int32 range (computed: the evaluator
  // takes the extreme literals for unknown) still ends.
  generate_for_loop_statement(
      for_loop(i, I(2147483645), to_tok, L({plus_tok, I(2147483646), I(1)}), L({begin_tok, assign(v, i)})));
  // The values are 2147483645, 2147483646 and 2147483647. A 32-bit counter could not step past the
  // last one, so the end must be found without counting beyond it in 32 bits.
  EXPECT_EQ(lines(take()), 3);
  generate_for_loop_statement(
      for_loop(i, I(-2147483646), downto_tok, L({minus_tok, I(-2147483646), I(2)}), L({begin_tok, assign(v, i)})));
  // The same at the lower edge: -2147483646, -2147483647 and -2147483648 make three copies.
  EXPECT_EQ(lines(take()), 3);
}

TEST_F(BgLoops, NestedLoopsAndLineNumberHeads) {
  // for i in 1 to 2: for k in i to 2: x := k  -> k = 1, 2, 2.
  slisp_object* inner_body = L({begin_tok, assign(x, k, 31)});
  // The start value of the inner loop is the outer variable, so the inner range has to be
  // evaluated again under each binding of i.
  slisp_object* inner = L({I(30), for_tok, L({assignment_tok, k, i}), to_tok, I(2), inner_body});
  slisp_object* outer = for_loop(i, I(1), to_tok, I(2), L({begin_tok, inner}));
  generate_for_loop_statement(outer);
  EXPECT_EQ(take(), "x[31:0] = 1 ;\nx[31:0] = 2 ;\nx[31:0] = 2 ;\n");
  EXPECT_EQ(binding_stack, nullptr);
  // The outer body has lost its line-number heads, the inner one too.
  slisp_object* body = nth(4, outer);
  slisp_object* first = nth(1, body);
  EXPECT_EQ(op(first), XFOR) << "line head left on the inner loop";
  // Once the line head is gone, element 4 of the inner loop is its body; with the head still there
  // it would be the final value 2.
  EXPECT_EQ(op(nth(1, nth(5 - 1, first))), XASSIGNMENT);
}

// Runs six loops that must be refused, each for its own reason. The messages are compared as one
// text, so their order counts too, and a refused loop must leave no value line behind.
TEST_F(BgLoops, RefusedLoopsReportTheirErrors) {
  testing::internal::CaptureStderr();
  generate_for_loop_statement(for_loop(i, I(1), to_tok, I(0), L({begin_tok, assign(x, i)})));
  current_line_number = 8;
  // The final value is the variable a, which has no static value, so the number of copies cannot
  // be known.
  generate_for_loop_statement(for_loop(i, I(0), to_tok, a, L({begin_tok, assign(x, i)})));
  current_line_number = 9;
  // The while-loop takes its initial value from last_statement; with none recorded there is
  // nothing to start from.
  last_statement = nullptr;
  generate_while_loop_statement(L({while_tok, L({lt_tok, v, I(3)}), L({begin_tok, assign(v, L({plus_tok, v, I(1)}))})}));
  current_line_number = 10;
  // Here an initialisation exists, but its value a is not static.
  last_statement = assign(v, a);
  generate_while_loop_statement(L({while_tok, L({lt_tok, v, I(3)}), L({begin_tok, assign(v, L({plus_tok, v, I(1)}))})}));
  current_line_number = 11;
  last_statement = assign(v, I(0));
  // The initialisation sets v while the condition tests a, and this is reported against the
  // condition.
  generate_while_loop_statement(L({while_tok, L({lt_tok, a, I(3)}), L({begin_tok, assign(v, L({plus_tok, v, I(1)}))})}));
  current_line_number = 12;
  // v := 0 still stands as the initialisation. The values 0, -1, -2 stay below 3, so the analysis
  // cannot accept the loop.
  generate_while_loop_statement(L({while_tok, L({lt_tok, v, I(3)}), L({begin_tok, assign(v, L({minus_tok, v, I(1)}))})}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            " e***bif: The order between the initial value and the final value of the for-loop \n statement at line 7 is "
            "not consistent with that specified by the \n direction indicator.\n"
            " e***bif: Bad value expression for the for-statement at line 8.\n"
            " e***bif: There is no initialization for control variable of the while-loop statement at line 9.\n"
            " e***bif: Bad expression in the initialization for the while-loop statement at line 10.\n"
            " e***bif: Bad condition in the while-loop statement at line 11.\n"
            " e***bif: The while-loop statement at line 12 may not terminate.\n");
  EXPECT_EQ(take(), "");
  compute_total_bif_error_and_warning_count();
  // Each of the six refusals counts as one error; the totals are read after the call above has
  // summed them.
  EXPECT_EQ(total_bif_error_count[17], 6);
}

TEST_F(BgLoops, WhileLoopFollowsItsUpdates) {
  // v := 1; while v < 100 loop v := 2*v; x := v; end loop.
  last_statement = assign(v, I(1));
  // x is assigned after the update, so the first line shows 2 and not 1. With v = 64 the test
  // still holds, the body prints 128, and the next test ends the loop after seven copies. The
  // update itself changes the binding of v and prints nothing.
  generate_while_loop_statement(L({while_tok, L({lt_tok, v, I(100)}),
                                   L({begin_tok, assign(v, L({star_tok, I(2), v})), assign(x, v)})}));
  EXPECT_EQ(take(), "x[31:0] = 2 ;\nx[31:0] = 4 ;\nx[31:0] = 8 ;\nx[31:0] = 16 ;\nx[31:0] = 32 ;\nx[31:0] = 64 ;\n"
                    "x[31:0] = 128 ;\n");
  EXPECT_EQ(binding_stack, nullptr);
}

TEST_F(BgLoops, WarningsInsideALoopOnce) {
  testing::internal::CaptureStderr();
  // A self assignment warns (warning 17) on the first copy only.
  generate_for_loop_statement(for_loop(i, I(0), to_tok, I(4), L({begin_tok, assign(x, x)})));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, " w***bif: Self assignment statement at line 20 is ignored.\n");
  // Empties the output, which this test does not look at.
  take();
}

// ---- The while-loop analysis ------------------------------------------------------

struct Analysis {
  // 1 when the analysis shows that the loop ends, 0 when it is refused, with or without a message.
  int accepted;
  std::string err;
};

TEST_F(BgLoops, UpdateRules) {
  // Analyses "while v code b" with v starting at x0. Standard error is captured for each call, so
  // that a message can be matched to its own loop.
  auto run = [&](slisp_object* body, std::int32_t code, std::int64_t x0, std::int64_t b) {
    testing::internal::CaptureStderr();
    const int r = check_while_loop_terminate(body, v, code, x0, b);
    return Analysis{r, testing::internal::GetCapturedStderr()};
  };
  auto upd = [&](slisp_object* value, std::int32_t line = 20) { return assign(v, value, line); };
  auto plus = [&](std::int32_t d) { return L({plus_tok, v, I(d)}); };
  auto minus = [&](std::int32_t d) { return L({minus_tok, v, I(d)}); };
  EXPECT_EQ(run(L({begin_tok, upd(plus(1))}), XLT, 0, 10).accepted, 1);
  // From 10 the values are 7, 4, 1, -2: they step over 0, and a /= test would go on holding.
  EXPECT_EQ(run(L({begin_tok, upd(minus(3))}), XNE, 10, 0).accepted, 0);
  // In steps of 2 the values 10, 8, 6, 4, 2 meet 0 exactly.
  EXPECT_EQ(run(L({begin_tok, upd(minus(2))}), XNE, 10, 0).accepted, 1);
  // Doubling from 20 moves away from 5, so v > 5 stays true.
  EXPECT_EQ(run(L({begin_tok, upd(L({star_tok, I(2), v}))}), XGT, 20, 5).accepted, 0);
  EXPECT_EQ(run(L({begin_tok, upd(L({star_tok, I(2), v}))}), XLT, 1, 100).accepted, 1);
  // The condition is false at the start: accepted once the update is met.
  EXPECT_EQ(run(L({begin_tok, upd(minus(3))}), XNE, 0, 0).accepted, 1);
  // No update of the variable: not accepted, no message.
  const Analysis none = run(L({begin_tok, assign(x, I(1))}), XLT, 0, 10);
  // A body that leaves v alone cannot change the condition; the caller gets only the refusal.
  EXPECT_EQ(none.accepted, 0);
  EXPECT_EQ(none.err, "");
  // An update inside an if: error 3.
  const Analysis in_if = run(L({begin_tok, L({I(33), if_tok, a, L({begin_tok, upd(plus(1))})})}), XLT, 0, 10);
  EXPECT_EQ(in_if.accepted, 0);
  // The message carries the last line marker read (the update's).
  EXPECT_EQ(in_if.err, " e***bif: Update of a loop control variable at line 20 is not statically determinable.\n");
  // Two updates: error 2.
  const Analysis two = run(L({begin_tok, upd(plus(1), 40), upd(plus(1), 41)}), XLT, 0, 10);
  EXPECT_EQ(two.accepted, 0);
  EXPECT_EQ(two.err, " e***bif: Multiple updates of the loop control variable is encountered at line 41.\n");
  // v * v: error 1 twice.
  const Analysis square = run(L({begin_tok, upd(L({star_tok, v, v}), 50)}), XLT, 2, 100);
  EXPECT_EQ(square.accepted, 0);
  const std::string one = " e***bif: Bad expression appears in the assignment statement at line 50 for updating a loop "
                          "control variable.\n";
  EXPECT_EQ(square.err, one + one);
  // An operator outside the six comparisons: the initial test and the
  // decision each report it, and the loop is refused.
  const Analysis odd = run(L({begin_tok, upd(plus(1))}), XPLUS, 0, 10);
  EXPECT_EQ(odd.accepted, 0);
  const std::string not_expected = "' due to not an expected object at line 7.";
  EXPECT_EQ(odd.err, " h***bif: Internal error is encountered in procedure `check_initial_condition" + not_expected +
                         " h***bif: Internal error is encountered in procedure `check_when_c_is_positive" +
                         not_expected);
  // A truncating division is no linear update: refused without a message.
  const Analysis half = run(L({begin_tok, upd(L({div_tok, L({plus_tok, v, I(1)}), I(2)}))}),
                            XNE, 10, 0);
  EXPECT_EQ(half.accepted, 0);
  // (2v + 4) / 2 is v + 2 exactly.
  EXPECT_EQ(run(L({begin_tok, upd(L({div_tok, L({plus_tok, L({star_tok, I(2), v}), I(4)}), I(2)}))}), XNE, 0, 10)
                .accepted,
            1);
}

// For-loops need only the order of their bounds: 5 to 1 is refused and 5 downto 1 accepted. A
// missing final value counts as a refusal.
TEST_F(BgLoops, ForRangeOrder) {
  static_value five{SV_INTEGER, 5, nullptr};
  static_value one{SV_INTEGER, 1, nullptr};
  EXPECT_EQ(check_terminate(&five, XTO, &one), 0);
  EXPECT_EQ(check_terminate(&five, XDOWNTO, &one), 1);
  EXPECT_EQ(check_terminate(&one, XTO, &five), 1);
  EXPECT_EQ(check_terminate(&one, XTO, nullptr), 0);
}

TEST_F(BgLoops, DecisionsAreExact) {
  // Builds the update v := c*v + d, so that a case is given by its numbers alone.
  auto accepted = [&](std::int64_t x0, std::int32_t code, std::int64_t b, std::int32_t c, std::int32_t d) {
    slisp_object* value = L({plus_tok, L({star_tok, I(c), v}), I(d)});
    return check_while_loop_terminate(L({begin_tok, assign(v, value)}), v, code, x0, b);
  };
  // In single precision 16777217 rounds to 16777216, which 0 + 2k reaches.
  EXPECT_EQ(accepted(0, XNE, 16777217, 1, 2), 0);
  EXPECT_EQ(accepted(0, XNE, 16777216, 1, 2), 1);
  // Powers reached exactly.
  EXPECT_EQ(accepted(1, XNE, 1000000000, 10, 0), 1);
  // 14348907 is 3 to the power 15, so tripling from 1 lands on it; the value one lower, below, is
  // passed over.
  EXPECT_EQ(accepted(1, XNE, 14348907, 3, 0), 1);
  EXPECT_EQ(accepted(1, XNE, 14348906, 3, 0), 0);
  // The signs alternate as 1, -3, 9, -27, 81, so -27 is met and +27 is not.
  EXPECT_EQ(accepted(1, XNE, -27, -3, 0), 1);
  EXPECT_EQ(accepted(1, XNE, 27, -3, 0), 0);
  // Overshooting the int32 range is refused for the ordering operators.
  EXPECT_EQ(accepted(0, XLT, 2147483647, 1, 1 << 30), 0);
  // Steps of 1 land on 2147483647 itself. With steps of 1 << 30, above, the second update gives
  // 2147483648, which no longer fits.
  EXPECT_EQ(accepted(0, XLT, 2147483647, 1, 1), 1);
}

TEST_F(BgLoops, SeededTableAgainstExactSimulation) {
  // A fixed seed keeps the rows the same from run to run with one standard library, so a failing
  // row can be found again.
  std::mt19937 rng(20261218);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  struct Row {
    std::int64_t x0;
    std::int32_t code;
    std::int64_t b;
    std::int32_t c, d;
  };
  const std::pair<std::int32_t, const char*> ops[] = {{XEQ, "="}, {XNE, "/="}, {XLT, "<"},
                                                      {XLE, "<="}, {XGT, ">"}, {XGE, ">="}};
  // Fixed rows for cases the small random ranges cannot hit: values beyond single precision, long
  // powers, the edges of the int32 range, and a condition that is false at the start.
  std::vector<Row> rows = {{0, XNE, 16777217, 1, 2},   {1, XNE, 1000000000, 10, 0}, {1, XNE, 14348907, 3, 0},
                           {0, XLT, 2147483647, 1, 2}, {5, XGT, -2147483647, -2, 1}, {3, XNE, 3, 7, 1}};
  // The coefficient range takes in the special forms: c = 0 makes v constant after one update, c =
  // 1 is a plain step, and c = -1 swaps between two values.
  for (int n = 0; n < 3000; ++n)
    rows.push_back({pick(-20, 20), ops[pick(0, 5)].first, pick(-20, 20), pick(-3, 3), pick(-6, 6)});
  kyp::test::TempDir dir;
  const fs::path table = dir.path() / "loops.txt";
  FILE* out = std::fopen(table.c_str(), "w");
  ASSERT_NE(out, nullptr);
  testing::internal::CaptureStderr();
  for (const Row& r : rows) {
    slisp_object* value = L({plus_tok, L({star_tok, I(r.c), v}), I(r.d)});
    const int accepted = check_while_loop_terminate(L({begin_tok, assign(v, value)}), v, r.code, r.x0, r.b);
    // The placeholder is replaced for every row, since the codes in the rows come from the ops
    // table.
    const char* word = "?";
    for (const auto& [code, text] : ops)
      if (code == r.code) word = text;
    // One row is "x0 operator b c d accepted", for example "0 /= 16777217 1 2 0"; the script has
    // to read the fields in this order.
    std::fprintf(out, "%lld %s %lld %d %d %d\n", static_cast<long long>(r.x0), word, static_cast<long long>(r.b), r.c,
                 r.d, accepted);
  }
  // A linear update gives no message, whether the loop is accepted or refused.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Closing flushes the buffered rows, which must be on disk before the script opens the table.
  ASSERT_EQ(std::fclose(out), 0);
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "term_oracle.py";
  const auto r = kyp::test::run({"python3", oracle.string(), table.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::printf("%s", r.out.c_str());
}

}  // namespace
}  // namespace vh
