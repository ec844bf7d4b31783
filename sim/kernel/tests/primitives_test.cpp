// The storage primitives DFF1, DLATCH, MEMCELL, NAND_LATCH and NOR_LATCH:
// sequences of input steps with the expected output and state byte, the
// latch against an enumeration of its unknown controls, and the faulty
// twins against the good functions on random sequences.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_latch.h"
#include "sim/kernel/sim_primitives_info.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "tests/support/kyp_test.h"

namespace {

// The index of a letter in logic_state_chr is its state number. An unknown letter fails the test
// but still yields a valid state, so the caller can go on indexing tables with it.
int state_of(char letter) {
  for (int s = 0; s < LOGIC_STATE_COUNT; ++s)
    if (logic_state_chr[s] == letter) return s;
  ADD_FAILURE() << "no state letter " << letter;
  return LS_AX;
}

// Accepts levels 0 to 2 only, where 2 is X; the value indexes the string unchecked.
char level_letter(int level) { return "01X"[level]; }

// One element with its output on net 1; the output net's pending value is
// the present output of DFF1, DLATCH and MEMCELL, and the output pin's own
// value that of the set/reset latches. After every step the result is
// applied to both, as a zero-delay schedule would.
class Storage : public ::testing::Test {
 protected:
  // Points the global net table at the fixture's two entries, of which net 1 is the output. Vector
  // 2 is the default so that the special handling of vector 1 stays out of tests that don't ask
  // for it.
  void SetUp() override {
    saved_nets_ = net_array;
    saved_vector_ = vector_count;
    net_array = nets_;
    nets_[1] = sim_net{};
    vl_bhvr_flag = 0;
    vector_count = 2;
  }
  void TearDown() override {
    net_array = saved_nets_;
    vector_count = saved_vector_;
    vl_bhvr_flag = 0;
  }

  // Starts a fresh element, so no state or output carries over from an earlier case. The pins
  // pointer is set after the assign because that may move the vector's storage. The flag
  // vl_bhvr_flag is left alone, and callers set it separately.
  void make(int type, int inputs, int q = LS_AX) {
    el_ = sim_el{};
    el_.type = static_cast<int16_t>(type);
    el_.inputs = static_cast<int16_t>(inputs);
    el_.outputs = 1;
    el_.state = type == DFF1 ? sim_get_dff1_init_state(0, 2) : 0;
    pins_.assign(static_cast<size_t>(inputs + 1), sim_el_pin{});
    pins_[0].net = 1;
    el_.pins = pins_.data();
    set_output(q);
  }
  // Writes both places where a primitive may look for its present output, so the same fixture
  // serves every type.
  void set_output(int q) {
    nets_[1].value = nets_[1].pending_value = static_cast<uint8_t>(q);
    pins_[0].value = static_cast<uint8_t>(q);
  }
  // Sets the inputs from letters (pin 2 first) and evaluates.
  int step(const std::string& inputs) {
    // Letter 0 goes to array entry 1, which is pin 2, because entry 0 is the output. The string
    // may not be longer than the input count given to make(); pins beyond a shorter one keep their
    // last value.
    for (size_t i = 0; i < inputs.size(); ++i) pins_[i + 1].value = static_cast<uint8_t>(state_of(inputs[i]));
    int q = -1;
    switch (el_.type) {
      case DFF1: q = dff1(pins_.data(), &el_); break;
      case DLATCH: q = dlatch(pins_.data()); break;
      case MEMCELL: q = memcell(pins_.data()); break;
      case NAND_LATCH: q = nand_latch(pins_.data(), &el_); break;
      case NOR_LATCH: q = nor_latch(pins_.data(), &el_); break;
      default: ADD_FAILURE() << "type " << el_.type;
    }
    // The functions return a level, while nets and pins hold logic states, so the level goes
    // through STRGCD before it is stored. The next step then sees it as the present output.
    set_output(STRGCD[0][q]);
    return q;
  }

  sim_net nets_[2] = {};
  sim_net* saved_nets_ = nullptr;
  int saved_vector_ = 0;
  sim_el el_{};
  std::vector<sim_el_pin> pins_;
};

// One step of a sequence: the input letters (D CK SET CLR), the vector
// number, the expected output level and state byte (-1: not checked).
struct Step {
  const char* in;
  int vector;
  char q;
  int state;
};

// The steps run in order on one element, so each expected value depends on all the steps before
// it.
struct Sequence {
  const char* what;
  int vl;   // vl_bhvr_flag
  char q0;  // output before the first step
  std::vector<Step> steps;
};

// In the expected state bytes the top two bits hold the data level and the next two the clock
// level, with 2 for X: 0x60 is data 1 and clock X. The low four bits depend on history, so the
// same inputs 1011 appear with 0x40, 0x4C and 0x4E.
TEST_F(Storage, Dff1Sequences) {
  const std::vector<Sequence> cases = {
      {"initial clock 0 at vector 1 is no edge; 0->1 captures, 1->0 holds", 0, 'X',
       {{"1011", 1, 'X', 0x40}, {"1111", 2, '1', 0x58}, {"1011", 2, '1', 0x4E}, {"0011", 2, '1', 0x0E}}},
      {"without the vector-1 rule the first clock 0 is an X->0 edge", 0, 'X',
       {{"1011", 2, 'X', 0x4C}, {"1111", 2, '1', 0x58}}},
      {"vector 1: the initial data X is no change while the clock is X", 0, '1',
       {{"1X11", 1, '1', 0x60}, {"1111", 2, '1', 0x54}}},
      {"the same from vector 2 on: data X->1 under clock X is uncertain", 0, '1',
       {{"1X11", 2, '1', 0x61}, {"1111", 2, 'X', 0x54}}},
      {"0->X->1 with steady data captures it", 0, 'X',
       {{"0011", 1, 'X', 0x00}, {"0111", 2, '0', 0x18}, {"0011", 2, '0', 0x0E}, {"1011", 2, '0', 0x4E},
        {"1X11", 2, 'X', 0x62}, {"1111", 2, '1', 0x54}}},
      {"0->X->1 with data changing under X gives X", 0, 'X',
       {{"0011", 1, 'X', 0x00}, {"0111", 2, '0', 0x18}, {"0011", 2, '0', 0x0E}, {"0X11", 2, '0', 0x22},
        {"1X11", 2, 'X', 0x63}, {"1111", 2, 'X', 0x54}}},
      {"with vl_bhvr_flag X->1 is a rising edge", 1, 'X',
       {{"0011", 1, 'X', 0x00}, {"0111", 2, '0', 0x18}, {"0011", 2, '0', 0x0E}, {"0X11", 2, '0', 0x22},
        {"1X11", 2, 'X', 0x63}, {"1111", 2, '1', 0x58}}},
      {"1->X->1 with data equal to Q keeps Q", 0, 'X',
       {{"0011", 1, 'X', 0x00}, {"0111", 2, '0', 0x18}, {"0X11", 2, '0', 0x2A}, {"0111", 2, '0', 0x14}}},
      {"1->X->1 with data unlike Q gives X", 0, 'X',
       {{"0011", 1, 'X', 0x00}, {"0111", 2, '0', 0x18}, {"1X11", 2, 'X', 0x6A}, {"1111", 2, 'X', 0x54}}},
      {"set and clear, both, and the unknown halves", 0, 'X',
       {{"0001", 1, '1', 0x00}, {"0010", 2, '0', 0x00}, {"0000", 2, 'X', 0x00}, {"000X", 2, 'X', 0x00},
        {"00X0", 2, 'X', 0x00}, {"00XX", 2, 'X', 0x00}}},
      {"with vl_bhvr_flag both active and SET with CLR X give 1, SET X with CLR 0 gives X", 1, 'X',
       {{"0000", 1, '1', 0x00}, {"000X", 2, '1', 0x00}, {"00X0", 2, 'X', 0x00}}},
      {"CLR at X: 0 only when every CLR value gives 0", 0, 'X',
       {{"0011", 1, 'X', 0x00}, {"001X", 2, 'X', 0x00}, {"011X", 2, '0', 0x10}, {"111X", 2, '0', 0x50},
        {"001X", 2, '0', 0x00}, {"111X", 2, 'X', 0x50}}},
      {"SET at X: 1 only when every SET value gives 1", 0, 'X',
       {{"1011", 1, 'X', 0x40}, {"11X1", 2, '1', 0x50}, {"11X1", 2, '1', 0x50}, {"01X1", 2, '1', 0x10},
        {"00X1", 2, '1', 0x00}, {"01X1", 2, 'X', 0x10}}},
      {"a clock edge under CLR is not recorded: released, X->1 is judged without it", 0, 'X',
       {{"1011", 1, 'X', 0x40}, {"1X10", 2, '0', 0x60}, {"1X11", 2, 'X', 0x60}, {"1111", 2, 'X', 0x54}}},
      {"the same edge recorded without CLR captures D", 0, 'X',
       {{"1011", 1, 'X', 0x40}, {"1X11", 2, 'X', 0x62}, {"1111", 2, '1', 0x54}}},
      {"floating and range states read as their level; Z clock is X", 0, 'X',
       {{"LLHH", 1, 'X', 0x00}, {"LHPJ", 2, '0', 0x18}, {"AZHH", 2, 'X', 0x6A}}},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.what);
    make(DFF1, 4, state_of(c.q0));
    vl_bhvr_flag = c.vl;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1) + " " + s.in);
      vector_count = s.vector;
      // Taken before the step because dff1() must leave the byte from before the evaluation in
      // saved_state, also when the new state is the same.
      const uint8_t before = el_.state;
      const int q = step(s.in);
      EXPECT_EQ(el_.saved_state, before);
      EXPECT_EQ(level_letter(q), s.q);
      if (s.state >= 0) {
        EXPECT_EQ(el_.state, s.state) << std::hex << int{el_.state};
      }
    }
  }
}

// The first argument is a pin number and the second its stuck level. Pin 2 sets the data bits and
// pin 3 the clock bits, while the other input stays X: (2, 0) gives 0x20 and (3, 1) gives 0x90.
// Other pins, or a level such as 7, leave both at X, which is 0xA0.
TEST(Dff1InitState, StuckPinsAndTheInitialState) {
  EXPECT_EQ(sim_get_dff1_init_state(0, 2), 0xA0);
  EXPECT_EQ(sim_get_dff1_init_state(2, 0), 0x20);
  EXPECT_EQ(sim_get_dff1_init_state(2, 1), 0x60);
  EXPECT_EQ(sim_get_dff1_init_state(2, 7), 0xA0);
  EXPECT_EQ(sim_get_dff1_init_state(3, 0), 0x80);
  EXPECT_EQ(sim_get_dff1_init_state(3, 1), 0x90);
  EXPECT_EQ(sim_get_dff1_init_state(4, 1), 0xA0);
}

// The latch's value for known SET and CLR (0 active); `both` is the result
// of both active.
int dlatch_known(int d, int en, int set, int clr, int q, int both) {
  // This test has to come first, or SET alone would decide the case where both are active and
  // `both` would never be returned.
  if (set == 0 && clr == 0) return both;
  if (set == 0) return 1;
  if (clr == 0) return 0;
  return en == 1 ? d : q;
}

// Covers all 486 combinations of the flag, four inputs and present output. A new latch is made for
// each, so no combination depends on the one before.
TEST_F(Storage, DlatchAgreesWithEveryValueOfItsUnknownControls) {
  for (int vl = 0; vl < 2; ++vl)
    for (int d = 0; d < 3; ++d)
      for (int en = 0; en < 3; ++en)
        for (int set = 0; set < 3; ++set)
          for (int clr = 0; clr < 3; ++clr)
            for (int q = 0; q < 3; ++q) {
              // The reference: every 0/1 choice of the unknown controls;
              // the result is known when all choices agree on a level.
              int result = -1;
              for (int e2 : {0, 1})
                for (int s2 : {0, 1})
                  for (int c2 : {0, 1}) {
                    // A known control admits only its own value and an X admits both. At least one
                    // choice therefore always passes, and the result never stays at -1.
                    if ((en != 2 && e2 != en) || (set != 2 && s2 != set) || (clr != 2 && c2 != clr)) continue;
                    // D and Q are not enumerated: an X there is passed on as level 2. Enable X
                    // with D and Q both 1 gives 1, but with both X it gives X.
                    const int r = dlatch_known(d, e2, s2, c2, q, vl ? 1 : 2);
                    // The first choice sets the result, and any disagreement turns it to 2, where
                    // it stays. With D 1, enable X, SET and CLR 1 and Q 0, the choices give 0 and
                    // 1, so X is expected.
                    result = result < 0 ? r : (result == r ? r : 2);
                  }
              make(DLATCH, 4, q);
              vl_bhvr_flag = vl;
              std::string in = {level_letter(d), level_letter(en), level_letter(set), level_letter(clr)};
              EXPECT_EQ(level_letter(step(in)), level_letter(result)) << "D EN SET CLR " << in << " Q " << q
                                                                      << " vl " << vl;
            }
}

// Tries every logic state as data against each stored level, with the expected value worked out
// from the state's name and level.
TEST_F(Storage, MemcellFollowsDrivenDataAndIgnoresFloatingData) {
  for (int q = 0; q < 3; ++q)
    for (int d = 0; d < LOGIC_STATE_COUNT; ++d) {
      make(MEMCELL, 1, q);
      const char letter = logic_state_chr[d];
      int expect;
      // Data whose level equals the stored one never disturbs the cell, whatever its strength.
      // Without this check first, a state not named below would be expected to give X even when it
      // agrees with Q.
      if (ACTIVE[d] == q) expect = q;
      else if (d == LS_A0 || d == LS_P0) expect = 0;
      else if (d == LS_A1 || d == LS_P1) expect = 1;
      else if (d == LS_F0 || d == LS_F1 || d == LS_FX) expect = q;
      else expect = 2;
      EXPECT_EQ(step(std::string(1, letter)), expect) << "D " << letter << " Q " << q;
    }
  // The cases of the rule by name: Z keeps, X and W disturb.
  make(MEMCELL, 1, LS_A1);
  // Both steps use the same cell: Z must leave the 1 in place for X to disturb. After that the
  // cell holds X, so the W case needs a new one.
  EXPECT_EQ(step("Z"), 1);
  EXPECT_EQ(step("X"), 2);
  make(MEMCELL, 1, LS_A0);
  EXPECT_EQ(step("W"), 2);
}

// The active level is 0 for NAND and 1 for NOR. The element's state must carry over between steps:
// for NAND, 11 after 00 gives X, but 11 after 01 holds 1.
TEST_F(Storage, SetResetLatchSequences) {
  struct LatchCase {
    const char* what;
    int type;
    char q0;
    std::vector<std::pair<const char*, char>> steps;  // SET CLR, expected Q
  };
  const std::vector<LatchCase> cases = {
      {"NAND: both active then both released gives X", NAND_LATCH, 'X', {{"00", '1'}, {"11", 'X'}}},
      {"NAND: set then released holds 1", NAND_LATCH, 'X', {{"01", '1'}, {"11", '1'}}},
      {"NAND: clear then released holds 0", NAND_LATCH, 'X', {{"10", '0'}, {"11", '0'}}},
      {"NAND: SET dominates", NAND_LATCH, 'X', {{"0X", '1'}, {"X0", 'X'}, {"X1", 'X'}}},
      {"NAND: CLR at X keeps a 0, SET at X keeps a 1", NAND_LATCH, 'X',
       {{"10", '0'}, {"1X", '0'}, {"01", '1'}, {"X1", '1'}, {"1X", 'X'}}},
      {"NOR: SET 1 with CLR X gives X; SET X with CLR 1 gives 0", NOR_LATCH, 'X', {{"1X", 'X'}, {"X1", '0'}}},
      {"NOR: both active then both released gives X", NOR_LATCH, 'X', {{"11", '0'}, {"00", 'X'}}},
      {"NOR: set, released, clear, released", NOR_LATCH, 'X', {{"10", '1'}, {"00", '1'}, {"01", '0'}, {"00", '0'}}},
      {"NOR: SET X keeps a 1, CLR X keeps a 0", NOR_LATCH, 'X',
       {{"10", '1'}, {"X0", '1'}, {"01", '0'}, {"0X", '0'}, {"X0", 'X'}}},
  };
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.type, 2, state_of(c.q0));
    for (const auto& [in, q] : c.steps) EXPECT_EQ(level_letter(step(in)), q) << in;
  }
}

// The faulty twins on random sequences, with fault_val_array holding the
// good machine's values: the same outputs and (for DFF1) the same states.
// Where a set/reset latch reads its state (both inputs just released after
// both were active) the twin holds its present output instead.
TEST_F(Storage, FaultyTwinsMatchTheGoodFunctions) {
  // A fixed seed makes a failure repeatable, and the step number and inputs in the message locate
  // it.
  std::mt19937 rng(557);
  const char letters[] = "01XLHWVAZNPQJGKRFTBDEUC";
  // Slot 0 is the present output and the inputs follow from slot 1, so the widest types here use
  // five slots.
  sim_size_fault_val_array(6);
  for (int type : {DFF1, DLATCH, MEMCELL, NAND_LATCH, NOR_LATCH}) {
    const int inputs = type == MEMCELL ? 1 : (type == DFF1 || type == DLATCH) ? 4 : 2;
    for (int vl = 0; vl < 2; ++vl) {
      make(type, inputs);
      vl_bhvr_flag = vl;
      // The twin gets its own copy of the state byte, because step() changes the one in the
      // element. Both start equal and must stay so.
      uint8_t faulty_state = el_.state;
      for (int n = 0; n < 3000; ++n) {
        // The first three steps run as vector 1, so the DFF1 rule for the initial vector is
        // compared too.
        vector_count = n < 3 ? 1 : 2;
        std::string in;
        // Draws 0 to 3 give 0, 1, X, 0 and draws 4 to 8 give 0, 1, 0, 1, 0. Only a 9 picks from
        // all 23 letters.
        for (int i = 0; i < inputs; ++i) {
          // Mostly levels, so that edges and holds happen often.
          const unsigned r = rng() % 10;
          in += r < 4 ? "01X"[r % 3] : r < 9 ? "01"[r % 2] : letters[rng() % 23];
        }
        const bool latch = type == NAND_LATCH || type == NOR_LATCH;
        // Must be filled before step(), which replaces the present output with the new one.
        // Reloading it each time also brings the twin back to the good output after a step where
        // the two may differ.
        fault_val_array[0] = latch ? pins_[0].value : nets_[1].pending_value;
        for (int i = 0; i < inputs; ++i) fault_val_array[static_cast<size_t>(i + 1)] = static_cast<uint8_t>(state_of(in[static_cast<size_t>(i)]));
        // Read before step(), since evaluating a latch can change the state that decides whether
        // this step is the exception.
        const int good_latch_state = el_.state;
        const int qnow = ACTIVE[fault_val_array[0]];
        int faulty = -1;
        switch (type) {
          case DFF1: faulty = fault_dff1(&faulty_state); break;
          case DLATCH: faulty = fault_dlatch(); break;
          case MEMCELL: faulty = fault_memcell(); break;
          case NAND_LATCH: faulty = fault_nand_latch(); break;
          case NOR_LATCH: faulty = fault_nor_latch(); break;
        }
        const int good = step(in);
        // These names fit only the set/reset latches. For other types the letters are different
        // pins, and `latch` being false keeps them out of the result. MEMCELL has a single letter,
        // hence the guard on the second.
        const int set = ACTIVE[state_of(in[0])];
        const int clr = inputs > 1 ? ACTIVE[state_of(in[1])] : 0;
        const bool reads_state = latch && good_latch_state == 1 &&
                                 ((type == NAND_LATCH && set == 1 && clr == 1) || (type == NOR_LATCH && set == 0 && clr == 0));
        // For a NAND latch, 00 gives 1 and a following 11 gives X in the good function, while the
        // twin is expected to hold the 1. An assertion is used because one mismatch in DFF1 state
        // would spread to the steps after it.
        ASSERT_EQ(faulty, reads_state ? qnow : good) << "type " << type << " step " << n << " inputs " << in;
        if (type == DFF1) {
          ASSERT_EQ(faulty_state, el_.state) << "step " << n << " inputs " << in;
        }
      }
    }
  }
}

// Captures the listing by pointing sim_stdout at a temporary file.
TEST(PrimitivesInfo, PrintsTheHeadingAndTheTable) {
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
  kyp::test::TempDir dir;
  const auto path = dir / "info.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  FILE* saved = sim_stdout;
  sim_stdout = f;
  sim_primitives_info(nullptr);
  // Restored before any further assertion, so a failing one can't leave sim_stdout on a closed
  // file.
  sim_stdout = saved;
  // Closing flushes the buffered text, which must happen before the file is read back.
  ASSERT_EQ(std::fclose(f), 0);
  const std::string text = kyp::test::read_file(path);
  EXPECT_TRUE(text.starts_with("\nThe built-in primitive element types supported by kyp:\n\n")) << text;
  // The table follows: the storage primitives are listed in it.
  EXPECT_NE(text.find("KYP_DFF1   (rise, fall, strength0, strength1)  Q D CK SET CLR\n"), std::string::npos);
  EXPECT_NE(text.find("KYP_MEMCELL"), std::string::npos);
}

}  // namespace
