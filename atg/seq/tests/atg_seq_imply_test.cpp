// Two-machine implication of the sequential search: the forward and
// backward rules per gate class (cases as rows), the conflict convention
// (FAIL, DOUBTFUL by the gate the rule names), the fault-site rules, the
// primary-input rule, force_eqv_machine and the -quick XOR.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "atg/tests/atg_seq_model.h"

namespace {

using seq_test::pi;
constexpr int X = ATG_VX, Z = ATG_VZ;

// Gates are numbered from 1 in the order a row lists them, and the primary inputs follow them. In
// a row with three gates, pi(2) is therefore gate 5 and pi(3) gate 6, which is how the rows preset
// or check an input directly.
struct rule_case {
  const char* name;
  std::vector<std::pair<int, std::vector<int>>> gates;  // type, inputs
  int inputs;
  std::vector<std::pair<int, int>> preset;  // gate, good value
  // 0 queues the forward rule, 1 the backward rule that starts from a required output. The forward
  // rule also settles a last unknown input: a NAND at 0 with one input at 1 gives 1 on the other.
  int direction;                            // entry queued on `gate`
  int gate;
  // Left empty in the rows that fail, where just the two flags are checked. An entry of X asserts
  // that nothing was derived.
  std::vector<std::pair<int, int>> expect;  // gate, good value afterwards
  // Expected FAIL and DOUBTFUL after the implication. They are separate: a pull whose tri-state
  // driver disagrees raises DOUBTFUL while FAIL stays 0.
  int fail, doubtful;
};

// Good-machine cases; every gate lies outside the fault's reach, so the
// faulty machine reads as the good one.
const std::vector<rule_case> kRules = {
    {"AndControlledOutput", {{AND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 0}}, 0, 1, {{1, 0}}, 0, 0},
    {"AndAllOnes", {{AND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {3, 1}}, 0, 1, {{1, 1}}, 0, 0},
    {"AndOneAgainstZero", {{AND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 0}, {1, 1}}, 0, 1, {}, 1, 0},
    {"NandLastInputForward", {{NAND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {1, 0}}, 0, 1,
     {{3, 1}}, 0, 0},
    {"OrTwoUnknownsNothing", {{OR_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {}, 0, 1, {{1, X}}, 0, 0},
    {"XorKnownInputs", {{XOR_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {3, 0}}, 0, 1, {{1, 1}}, 0, 0},
    {"XnorOneUnknown", {{XNOR_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {1, 0}}, 0, 1, {{3, 0}}, 0, 0},
    {"InvForward", {{INV, {2}}, {BUF, {pi(1)}}}, 1, {{2, 1}}, 0, 1, {{1, 0}}, 0, 0},
    {"Bufif1Disabled", {{BUFIF1, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {3, 0}}, 0, 1, {{1, Z}}, 0, 0},
    {"Notif0Enabled", {{NOTIF0, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {3, 0}}, 0, 1, {{1, 0}}, 0, 0},
    {"TriOutputAgainstData", {{TSB, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 1}, {3, 1}, {1, 0}}, 0, 1, {},
     1, 1},
    {"BusDriversDisagree", {{WIRED_BUS, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{2, 0}, {3, 1}}, 0, 1, {}, 1, 1},
    {"BusDrivenGivesDrivers",
     {{WIRED_BUS, {2, 3, 4}}, {BUF, {pi(1)}}, {BUFIF1, {pi(2), pi(3)}}, {NMOS, {pi(4), pi(5)}}},
     5, {{2, 1}}, 0, 1, {{1, 1}, {3, 1}, {4, Z}}, 0, 0},
    {"NandRequiredOneSetsLast", {{NAND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, 1}, {2, 1}}, 1, 1,
     {{3, 0}}, 0, 0},
    {"AndRequiredOneSetsAll", {{AND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, 1}}, 1, 1,
     {{2, 1}, {3, 1}}, 0, 0},
    {"AndRequiredOneAgainstZero", {{AND_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, 1}, {3, 0}}, 1, 1, {},
     1, 0},
    {"XorBothKnownDisagree", {{XOR_GATE, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, 1}, {2, 1}, {3, 1}}, 1, 1,
     {}, 1, 0},
    {"BusZWithEnabledDriver", {{WIRED_BUS, {2}}, {BUFIF1, {3, 4}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2,
     {{1, Z}, {4, 1}}, 1, 1, {}, 1, 1},
    {"BusOneOpenDriverSet",
     {{WIRED_BUS, {2, 3}}, {BUFIF1, {4, 5}}, {BUFIF1, {6, 7}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}, {BUF, {pi(3)}},
      {BUF, {pi(4)}}},
     4, {{1, 1}, {3, Z}}, 1, 1, {{2, 1}, {4, 1}, {5, 1}}, 0, 0},
    {"BusNoDriverLeft", {{WIRED_BUS, {2, 3}}, {BUFIF1, {4, 5}}, {BUFIF1, {4, 5}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}},
     2, {{1, 1}, {2, Z}, {3, Z}}, 1, 1, {}, 1, 1},
    {"TriRequiredDrivesEnableAndData", {{NOTIF1, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, 0}}, 1, 1,
     {{2, 1}, {3, 1}}, 0, 0},
    {"TriRequiredZDisables", {{BUFIF0, {2, 3}}, {BUF, {pi(1)}}, {BUF, {pi(2)}}}, 2, {{1, Z}}, 1, 1, {{3, 1}}, 0, 0},
    {"PullupMismatchAccepted", {{PULLUP, {2}}, {BUF, {pi(1)}}}, 1, {{1, 1}, {2, 0}}, 1, 1, {{2, 0}}, 0, 0},
    // A pull whose tri-state driver disagrees is no conflict, but the fault
    // can no longer be called untestable.
    {"PullupMismatchFromTriDoubtful", {{PULLUP, {2}}, {BUFIF1, {pi(1), pi(2)}}}, 2, {{1, 1}, {2, 0}}, 1, 1,
     {{2, 0}}, 0, 1},
    // An enabled switch driver passes its data: it takes the bus value, not Z.
    {"BusEnabledSwitchTakesBusValue",
     {{WIRED_BUS, {2, 3}}, {BUF, {pi(1)}}, {NMOS, {pi(2), pi(3)}}}, 3, {{1, 1}, {2, 1}, {6, 1}}, 1, 1,
     {{3, 1}, {5, 1}}, 0, 0},
};

// googletest finds this by argument lookup and prints the row's name in its messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const rule_case& c, std::ostream* os) { *os << c.name; }

class SeqRules : public testing::TestWithParam<rule_case> {};

TEST_P(SeqRules, Applies) {
  const rule_case& c = GetParam();
  seq_test::model m;
  for (const auto& [type, ins] : c.gates) m.add(type, ins);
  m.build(c.inputs);
  // Gates count from 1, so 0 names none of them and no gate is put in the fault's reach. This is
  // why a row needs to preset the good value alone.
  m.reach_from(0);
  // Writing the values directly queues nothing, so the entry inserted below is the one starting
  // point and the row tests a single rule. A preset made through require would start rules of its
  // own.
  for (const auto& [g, v] : c.preset) m[g].values[0] = static_cast<int8_t>(v);
  insert_modin(c.gate, c.direction, 0);
  imply_check();
  EXPECT_EQ(FAIL, c.fail);
  EXPECT_EQ(DOUBTFUL, c.doubtful);
  for (const auto& [g, v] : c.expect) EXPECT_EQ(m[g].values[0], v) << "gate " << g;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeqRules, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<rule_case>& i) { return i.param.name; });

// A NAND at 1 needs one input at 0. With both inputs unknown either could supply it, so
// implication may set neither and has to leave the gate as an open choice.
TEST(SeqImply, NandWithTwoUnknownsJoinsTheFrontier) {
  seq_test::model m;
  m.add(NAND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  seq_test::require(1, 0, 1);
  imply_check();
  EXPECT_EQ(FAIL, 0);
  // Fatal on failure, because the next two lines read the entry behind inc.
  ASSERT_EQ(no_inc, 1);
  EXPECT_EQ(inc->gate, 1);
  // 0 is what one of the inputs has to take, as opposed to the 1 required at the output.
  EXPECT_EQ(inc->value, 0);
}

// The BUF is gate 1, so gate 2 is the primary input itself. A value known in one machine is copied
// to the other, and two known values that differ are a conflict without doubt.
TEST(SeqImply, PrimaryInputsAreOneValueInBothMachines) {
  seq_test::model m;
  m.add(BUF, {pi(1)});
  m.build(1);
  m[2].values[1] = 1;  // the faulty machine reached the input
  insert_modin(2, 0, 1);
  imply_check();
  EXPECT_EQ(m[2].values[0], 1);
  EXPECT_EQ(m[2].relation, 2);
  // Good 1 against faulty 0 would be a fault effect on an ordinary gate, but the tester applies
  // one value to both machines.
  m[2].values[0] = 1, m[2].values[1] = 0;
  insert_modin(2, 0, 0);
  imply_check();
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(DOUBTFUL, 0);
}

// Both inputs at 1 make the good output 1 while the stuck value holds the faulty one at 0. The
// inverter behind it must then show the opposite pair, good 0 and faulty 1.
TEST(SeqImply, OutputFaultSiteKeepsItsStuckValue) {
  seq_test::model m;
  const int g = m.add(AND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.add(INV, {g});
  m.build(2);
  seq_test::output_fault(g, 0);
  seq_test::require(2, 0, 1);
  seq_test::require(3, 0, 1);
  imply_check();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[g].values[0], 1);
  EXPECT_EQ(m[g].values[1], 0);
  EXPECT_EQ(m[4].values[1], 1);  // the effect went forward in the faulty machine
  EXPECT_EQ(m[4].values[0], 0);
  seq_test::require(g, 1, 1);  // the other value at the site
  imply_check();
  EXPECT_EQ(FAIL, 1);
}

// The same requirement is put on a plain gate and on a tri-state gate. Both must fail, and only
// the tri-state one may raise DOUBTFUL, so the doubt follows the type of the gate.
TEST(SeqImply, EffectNeedsDrivability) {
  for (int type : {AND_GATE, BUFIF1}) {
    seq_test::model m;
    m.add(type, {2, 3});
    m.add(BUF, {pi(1)});
    m.add(BUF, {pi(2)});
    m.build(2);
    // Good 1 with faulty 0 can no longer be driven onward from gate 1, which makes the pair
    // required below useless there.
    m[1].drive_d = ATG_IMPOSSIBLE;
    seq_test::require(1, 0, 1);
    seq_test::require(1, 1, 0);  // D
    imply_check();
    EXPECT_EQ(FAIL, 1) << type;
    EXPECT_EQ(DOUBTFUL, type == BUFIF1 ? 1 : 0) << type;
  }
}

// A difference between the machines has to come from the fault or from an input that differs. Here
// the buffer's input is 1 in both machines and the fault is elsewhere, so good 1 with faulty 0 at
// its output has no origin.
TEST(SeqImply, EffectWithoutSourceIsAConflict) {
  seq_test::model m;
  m.add(BUF, {2});
  m.add(BUF, {pi(1)});
  m.build(1);
  faulty_gate = 99;  // elsewhere
  m[2].values[0] = m[2].values[1] = 1;
  seq_test::require(1, 0, 1);
  seq_test::require(1, 1, 0);
  imply_check();
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(DOUBTFUL, 0);
}

// The AND's faulty 1 requires a faulty 1 on both inputs. Gate 3 can carry no difference in either
// polarity, so its good value has to become 1 as well, although nothing was required of the good
// machine.
TEST(SeqImply, FaultyValueOutsideTheReachFollowsIntoTheGoodMachine) {
  seq_test::model m;
  m.add(AND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  m[3].drive_d = m[3].drive_dbar = ATG_IMPOSSIBLE;
  m[2].values[0] = m[2].values[1] = 1;
  seq_test::require(1, 1, 1);
  imply_check();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[3].values[1], 1);
  EXPECT_EQ(m[3].values[0], 1);
  force_eqv_machine(3, 1, 0);  // the good machine holds 1 already
  EXPECT_EQ(FAIL, 1);
}

TEST(SeqImply, TriStateCarryingTheEffectTakesItThroughTheEnable) {
  seq_test::model m;
  m.add(TSB, {2, 3});  // enable, data
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  // The data pin can carry neither polarity, which leaves the enable as the one pin able to bring
  // the difference to the output.
  m[3].drive_d = m[3].drive_dbar = ATG_IMPOSSIBLE;
  m[2].drive_d = 5, m[2].drive_dbar = 3;  // D-bar is cheaper
  m[1].values[0] = 1, m[1].values[1] = 0;
  insert_modin(1, 1, 0);
  imply_check();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[2].values[0], 0);  // D-bar: good 0
}

TEST(SeqImply, QuickXorLeavesADifferenceToTheSensitisation) {
  seq_test::model m;
  m.add(XOR_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  m[1].values[0] = 1, m[1].values[1] = 0;
  m[2].values[0] = m[2].values[1] = 0;
  m[3].values[0] = m[3].values[1] = 0;
  quick_xor = 1;
  insert_modin(1, 0, 0);
  imply_check();
  EXPECT_EQ(FAIL, 0);  // not evaluated: 0 XOR 0 against 1 would be a conflict
  // The same entry is queued again on unchanged values, so the flag is the one thing that differs.
  // The conflict now found shows that the first pass left the gate unevaluated and did not accept
  // its values. Clearing the global also keeps it from reaching later tests.
  quick_xor = 0;
  insert_modin(1, 0, 0);
  imply_check();
  EXPECT_EQ(FAIL, 1);
}

}  // namespace
