// The in-memory model, its queries, and vectors and number lists, on small
// models built in the test process. Core messages are recorded instead of
// printed, and a fatal message returns instead of ending the process.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_control_settings.h"
#include "sim/kernel/sim_dff.h"
#include "sim/sim_fault.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "tests/support/kyp_test.h"

namespace {

// Each recorded core message is kept as its number and its formatted text, in order of arrival.
// SetUp empties the list, so the counts in a test cover only that test, and they add up until the
// test clears the list itself.
std::vector<std::pair<int, std::string>> messages;

// Takes the place of the core's message output through sim_links.vmessage. The first argument is
// ignored, and text beyond 4095 characters is cut off by vsnprintf.
void record(int, int number, const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  messages.emplace_back(number, text);
}

int count_messages(int number) {
  int n = 0;
  for (auto& m : messages) n += m.first == number;
  return n;
}

// Goes up once per SetUp and is never set back, so the first test in the process names its nets
// "t1_a", the second "t2_a", and so on.
int serial = 0;

// A fresh model of the given size; names get a per-model prefix so that
// models of different tests never share symbols.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
    sim_links.vmessage = record;
    messages.clear();
    prefix_ = "t" + std::to_string(++serial) + "_";
    // These vectors are globals that would otherwise still point at those of an earlier test. Some
    // tests depend on the null, such as the conflict count that runs without ALLBIDIRVEC.
    in_vec = testvec_vec = allinput_vec = alloutput_vec = allbidir_vec = print_vec = nullptr;
  }
  void TearDown() override { sim_links_reset(); }

  // Must run before net() and el(), which fill the arrays allocated here. Elements and nets are
  // numbered from 1, so each array has one extra slot for index 0: make(2, 4) allocates 3 elements
  // and 5 nets.
  void make(int elements, int nets) {
    element_count = ckt_file_element_count = elements;
    net_count = ckt_file_net_count = nets;
    el_array = static_cast<sim_el*>(m_alloc_lines(sizeof(sim_el) * (elements + 1)));
    el_supp_array = static_cast<sim_el_supp*>(m_alloc(sizeof(sim_el_supp) * (elements + 1)));
    net_array = static_cast<sim_net*>(m_alloc(sizeof(sim_net) * (nets + 1)));
    net_supp_array = static_cast<sim_net_supp*>(m_alloc(sizeof(sim_net_supp) * (nets + 1)));
    sim_model_install_links();
  }
  std::string name(const std::string& n) const { return prefix_ + n; }
  // The driver and fanout counts fix how many connections the net can take. They have to cover
  // every pin that el() connects later, or sim_connect_pin reports message 21601.
  void net(int n, int drivers, int fanouts, const std::string& nm, int type = 0) {
    sim_init_net(n, drivers, fanouts, type, name(nm).c_str());
  }
  // pins: (direction 2 output / 0 input, net)
  void el(int n, int type, const std::vector<std::pair<int, int>>& pins, const std::string& nm) {
    sim_el& e = el_array[n];
    e.type = static_cast<int16_t>(type);
    e.pins = alloc_pin_array(static_cast<int>(pins.size()));
    // The symbol's value is the element number, and its name carries the test's prefix.
    el_supp_array[n].symbol = sim_blind_install(name(nm).c_str(), SIM_SYM_ELEMENT, sim_symbol_value(int64_t{n}));
    for (size_t p = 0; p < pins.size(); ++p) {
      if (pins[p].first == SIM_DIR_OUTPUT) ++e.outputs;
      else ++e.inputs;
      // Pin numbers start at 1 while the pins array starts at 0, so pin 3 of an element is
      // pins[2]. The models here list the output first, which makes it pin 1.
      sim_connect_pin(pins[p].second, n, static_cast<int>(p + 1), pins[p].first);
    }
  }
  // Two inputs a (1), b (2), an AND g1 driving n (3), a NOTIF1 g2 driving y (4).
  void small() {
    // Nets come first because el() uses up their slots at once. Net b needs two fanout slots, one
    // for pin 3 of g1 and one for pin 3 of g2.
    make(2, 4);
    net(1, 0, 1, "a");
    net(2, 0, 2, "b");
    net(3, 1, 1, "n");
    net(4, 1, 0, "y");
    el(1, AND_GATE, {{2, 3}, {0, 1}, {0, 2}}, "g1");
    el(2, NOTIF1, {{2, 4}, {0, 3}, {0, 2}}, "g2");
  }

  std::string prefix_;
};

}  // namespace

TEST_F(ModelTest, NetsAndConnections) {
  make(3, 3);
  net(1, 0, 0, "empty");
  net(2, 1, 3, "fan", SIM_NET_SUPPLY1_TYPE);
  EXPECT_EQ(net_array[1].conn, nullptr);
  EXPECT_EQ(net_array[2].flags, SIM_NET_SUPPLY1);
  EXPECT_EQ(net_array[2].port_kind, SIM_PORT_NONE);
  EXPECT_EQ(net_array[2].value, LS_FX);
  EXPECT_EQ(net_supp_array[2].last_toggle, LS_AX);
  EXPECT_EQ(sim_lookup_net_num(name("fan").c_str()), 2);
  el_array[1].pins = alloc_pin_array(2);
  // A fresh pin has no pin number yet, holds LS_FX and is sensitive.
  EXPECT_EQ(el_array[1].pins[1].pin, -1);
  EXPECT_EQ(el_array[1].pins[1].value, LS_FX);
  EXPECT_EQ(el_array[1].pins[1].sensitive, 1);
  EXPECT_EQ(alloc_pin_array(0), nullptr);
  // Inputs fill fanout entries in connection order.
  el_array[2].pins = alloc_pin_array(3);
  el_array[3].pins = alloc_pin_array(3);
  // Element 3 is connected before element 2, so the checks below can tell connection order from
  // element order.
  sim_connect_pin(2, 3, 2, SIM_DIR_INPUT);
  sim_connect_pin(2, 2, 3, SIM_DIR_INPUT);
  EXPECT_EQ(net_array[2].conn[0].el, 3);
  EXPECT_EQ(net_array[2].conn[1].el, 2);
  EXPECT_EQ(net_array[2].conn[1].pin, 3);
  sim_connect_pin(2, 3, 1, SIM_DIR_OUTPUT);
  // The driver entry sits behind all the fanout slots, used or not. Net 2 has three of them,
  // indexes 0 to 2, so its driver lands in conn[3] although only two fanouts are connected.
  EXPECT_EQ(net_array[2].conn[3].el, 3);
  EXPECT_TRUE(messages.empty());
  sim_connect_pin(2, 2, 1, SIM_DIR_OUTPUT);  // the only driver slot is taken
  EXPECT_EQ(count_messages(21601), 1);
  sim_connect_pin(1, 1, 1, SIM_DIR_INPUT);  // a net without slots
  // The count is cumulative: one message from the taken driver slot and one from this net.
  EXPECT_EQ(count_messages(21601), 2);
  sim_connect_pin(2, 1, 2, 1);  // not a direction
  EXPECT_EQ(count_messages(21600), 1);
}

// The flat fanout table: per net the driver's output pin (the insensitive
// sink without a driver), then each fanout's pin and element in connection
// order; a free slot is the sink; a later connection shows at the next use.
TEST_F(ModelTest, FanoutTableFollowsTheConnections) {
  make(2, 4);
  net(1, 0, 2, "a");  // one slot stays free until the end
  net(2, 0, 2, "b");
  net(3, 1, 1, "n");
  net(4, 1, 0, "y");
  el(1, AND_GATE, {{2, 3}, {0, 1}, {0, 2}}, "g1");
  el(2, NOTIF1, {{2, 4}, {0, 3}, {0, 2}}, "g2");
  sim_fanout_table t = sim_fanout_table_of_model();
  // Net b has no driver, so entry 0 of its row yields the shared sink that the later checks
  // compare against.
  const sim_el_pin* sink = t.first[2][0].pin;
  EXPECT_EQ(sink->sensitive, 0);
  EXPECT_EQ(t.first[2][1].pin, &el_array[1].pins[2]);
  EXPECT_EQ(t.first[2][1].el, &el_array[1]);
  EXPECT_EQ(t.first[2][2].pin, &el_array[2].pins[2]);
  EXPECT_EQ(t.first[2][2].el, &el_array[2]);
  EXPECT_EQ(t.first[3][0].pin, &el_array[1].pins[0]);
  EXPECT_EQ(t.first[3][1].pin, &el_array[2].pins[1]);
  EXPECT_EQ(t.first[4][0].pin, &el_array[2].pins[0]);
  EXPECT_EQ(t.first[1][1].pin, &el_array[1].pins[1]);
  EXPECT_EQ(t.first[1][2].pin, sink);  // the free slot
  // Clearing the flag must not turn the entry into the sink: the table keeps pointing at the real
  // pin.
  el_array[2].pins[2].sensitive = 0;   // sensitivity is read from the pin itself
  EXPECT_EQ(sim_fanout_table_of_model().first[2][2].pin, &el_array[2].pins[2]);
  sim_connect_pin(1, 2, 3, SIM_DIR_INPUT);
  // The table is fetched again after the new connection. The last check confirms that the row of
  // another net still leads to its driver pin.
  t = sim_fanout_table_of_model();
  EXPECT_EQ(t.first[1][2].pin, &el_array[2].pins[2]);
  EXPECT_EQ(t.first[1][2].el, &el_array[2]);
  EXPECT_EQ(t.first[4][0].pin, &el_array[2].pins[0]);
}

TEST_F(ModelTest, NoNamesWhenAsked) {
  make(0, 1);
  // The variable has to be set while the net is created, and it is removed right after so that
  // nets made by later tests get their names.
  setenv("NO_NNM_NAMES", "1", 1);
  net(1, 0, 0, "hidden");
  unsetenv("NO_NNM_NAMES");
  EXPECT_EQ(net_array[1].symbol, nullptr);
  EXPECT_STREQ(sim_get_net_name(1), "(null)");
  EXPECT_EQ(sim_lookup_net_num(name("hidden").c_str()), 0);
}

TEST_F(ModelTest, QueriesGiveDefaultsForInvalidNumbers) {
  small();
  // The model has two elements, so 3 is the first number past the end. 0 is the unused array slot,
  // and 1 << 30 would index far outside the array.
  for (int bad : {0, -1, 3, 1 << 30}) {
    EXPECT_EQ(sim_get_valid_el_ptr(bad), nullptr);
    EXPECT_STREQ(sim_get_el_name(bad), "(null)");
    EXPECT_EQ(sim_get_el_primitive_type(bad), 0);
    EXPECT_EQ(sim_get_el_out_net_num(bad), 0);
    EXPECT_EQ(sim_get_el_pin_net_num(bad, 1), 0);
    EXPECT_EQ(sim_get_el_out_state(bad), 2);
    EXPECT_EQ(sim_get_el_pin_state(bad, 1), 2);
    EXPECT_EQ(sim_get_el_kb_num(bad), 0);
    EXPECT_EQ(sim_el_has_state(bad), 0);
    EXPECT_EQ(sim_el_inverts(bad, 1), 0);
    EXPECT_EQ(sim_get_el_out_fault_state(bad, 0), 2);
    // Without a valid element there is no strength to apply, so the given state comes back
    // unchanged.
    EXPECT_EQ(sim_assign_el_strength(bad, 1, 1), 1);
  }
  for (int bad : {0, -2, 5}) {
    EXPECT_EQ(sim_get_valid_net_ptr(bad), nullptr);
    EXPECT_STREQ(sim_get_net_name(bad), "(null)");
    EXPECT_EQ(sim_get_net_state(bad), 2);
    EXPECT_EQ(sim_get_net_wired_state(bad), 2);
    // An invalid net gives -1, whereas a valid net without a driver gives 0, as net 1 does in the
    // next test.
    EXPECT_EQ(sim_get_net_driver_el_num(bad), -1);
    EXPECT_EQ(sim_get_net_target_el_num(bad), -1);
    EXPECT_EQ(sim_net_drives_logic_gate(bad), 0);
    EXPECT_EQ(sim_get_bid_input_net_num(bad), bad);
  }
  // g1 has pins 1 to 3, so 4 and 0 lie just outside on either side.
  EXPECT_EQ(sim_get_el_pin_net_num(1, 4), 0);
  EXPECT_EQ(sim_get_el_pin_state(1, 0), 2);
}

TEST_F(ModelTest, ValuesFollowSupplyAndFrozenPinRules) {
  small();
  net_array[2].value = LS_P0;
  net_array[3].value = LS_AX;
  EXPECT_EQ(sim_get_net_state(2), LS_P0);
  EXPECT_EQ(sim_get_net_active_state(2), 0);
  // The supply flag overrides the stored value: the net still holds LS_P0 but now reads as 1.
  net_array[2].flags |= SIM_NET_SUPPLY1;
  EXPECT_EQ(sim_get_net_state(2), 1);
  // Pin 1 never reads its own value; a frozen input does.
  el_array[1].pins[0].flags |= SIM_PIN_FROZEN;
  el_array[1].pins[0].value = LS_A1;
  el_array[1].pins[1].flags |= SIM_PIN_FROZEN;
  el_array[1].pins[1].value = LS_A0;
  net_array[1].value = LS_A1;
  // Pin 1 is frozen at LS_A1 yet returns the LS_AX of net 3. Pin 2 returns its frozen LS_A0
  // although net 1 holds LS_A1. Pin 3 is not frozen and reads net 2, which is 1 through its supply
  // flag.
  EXPECT_EQ(sim_get_el_pin_state(1, 1), LS_AX);
  EXPECT_EQ(sim_get_el_pin_state(1, 2), LS_A0);
  EXPECT_EQ(sim_get_el_pin_state(1, 3), 1);
  EXPECT_EQ(sim_get_el_out_state(2), LS_FX);
  EXPECT_EQ(sim_get_net_driver_el_num(1), 0);
  EXPECT_EQ(sim_get_net_driver_el_num(3), 1);
  EXPECT_EQ(sim_get_net_target_el_num(3), 2);
  EXPECT_EQ(sim_get_net_target_el_num(4), 2);  // no fanout: the driver entry
  EXPECT_EQ(sim_net_drives_logic_gate(3), 1);
  // An arbitrary start value shows that the output argument is left untouched when the answer is
  // 0.
  int out = -7;
  EXPECT_EQ(sim_net_drives_wired_gate(3, &out), 0);
  EXPECT_EQ(out, -7);
}

TEST_F(ModelTest, ElementClassesAndStrengths) {
  small();
  // For a NOTIF1 only the data input, pin 2, inverts; the enable, pin 3, does not.
  EXPECT_EQ(sim_el_inverts(2, 2), 1);
  EXPECT_EQ(sim_el_inverts(2, 3), 0);
  EXPECT_EQ(sim_el_inverts(1, 2), 0);
  // The code combines the strength for 0 with three times the strength for 1, giving 3 here. That
  // is why the LS_A1 below comes out as LS_P1.
  el_array[1].strength = 0 + 3 * 1;  // strong 0, pull 1
  EXPECT_EQ(sim_el_has_one_active_strg(1), 1);
  EXPECT_EQ(sim_el_has_two_active_strg(1), 0);
  EXPECT_EQ(sim_el_has_an_inactive_strg(1), 1);
  EXPECT_EQ(sim_assign_el_strength(1, LS_A1, 0), LS_P1);
  EXPECT_EQ(sim_assign_el_strength(2, LS_A1, 0), LS_FX);  // tri-state, not enabled
  EXPECT_EQ(sim_assign_el_strength(2, LS_A1, 1), LS_A1);
  EXPECT_STREQ(sim_make_el_pin_name(2, 3), (name("g2") + ".EN ").c_str());
  EXPECT_EQ(sim_get_el_kb_num(1), -1);
  sim_put_el_kb_num(1, 70000);
  // 70000 does not fit in 16 bits and is stored as 70000 - 65536 = 4464. Before the first store a
  // valid element gives -1, unlike the 0 for an invalid one.
  EXPECT_EQ(sim_get_el_kb_num(1), static_cast<int16_t>(70000));
}

TEST_F(ModelTest, FaultStateOfAnElementOutput) {
  small();
  net_array[3].value = LS_A1;
  // The origins and the effect are locals, so the element only borrows them for the length of this
  // test.
  fault_origin origins[2] = {};
  origins[1].faulty_output = LS_A0;
  el_array[1].faults = origins;
  el_array[1].fault_count = 2;
  fault_effect fe{};
  fe.id = make_fault_id(2, 0);
  fe.first.faulty_output = LS_AX;
  el_array[1].effects = &fe;
  // The id pairs an element with a fault index. (1, 1) is a fault of element 1 itself and is
  // answered from origins[1]. (2, 0) belongs to element 2 and is found among the effects at
  // element 1. (2, 5) is in neither, so the value of output net 3 is returned.
  EXPECT_EQ(sim_get_el_out_fault_state(1, make_fault_id(1, 1)), LS_A0);
  EXPECT_EQ(sim_get_el_out_fault_state(1, make_fault_id(2, 0)), LS_AX);
  EXPECT_EQ(sim_get_el_out_fault_state(1, make_fault_id(2, 5)), LS_A1);
}

TEST_F(ModelTest, BidirectionalCompanionsAndConflicts) {
  make(0, 4);
  net(1, 0, 0, "io");
  // The name plus "___I" links the input half of a split bidirectional net to its output half. Net
  // x has no companion and is returned as itself.
  net(2, 0, 0, "io___I");
  net(3, 0, 0, "p___I");
  net(4, 0, 0, "x");
  net_array[1].port_kind = SIM_PORT_OUTPUT;
  net_array[2].port_kind = SIM_PORT_INPUT;
  net_array[1].flags = net_array[2].flags = SIM_NET_SPLIT_BIDIR;
  EXPECT_EQ(sim_get_bid_input_net_num(1), 2);
  EXPECT_EQ(sim_get_bid_output_net_num(2), 1);
  EXPECT_EQ(sim_get_bid_output_net_num(4), 4);
  net_array[1].value = net_array[4].value = LS_C;
  // Starting from -1 shows that the count is written as 0 even when there is nothing to search.
  int bidir = -1;
  EXPECT_EQ(sim_count_conflict_nets(&bidir, 1), 0);  // no ALLBIDIRVEC
  EXPECT_EQ(bidir, 0);
  // Nets 1 and 4 hold LS_C, which makes two conflicts, and only net 1 is bidirectional.
  EXPECT_EQ(sim_count_conflict_nets(&bidir, 0), 2);
  EXPECT_EQ(bidir, 1);
  allbidir_vec = sim_add_net_to_vec(sim_new_vec("B"), 1);
  EXPECT_EQ(sim_count_conflict_nets(&bidir, 1), 2);
}

TEST_F(ModelTest, NameMap) {
  small();
  kyp::test::TempDir dir;
  std::string model = (dir / "m").string();
  // modelname points into the local string, so it is set back to nullptr before the string goes
  // away.
  modelname = model.data();
  EXPECT_STREQ(sim_get_name_map_name("u1"), "u1");  // no map file
  kyp::test::write_file(dir / "m.name_map",
                        "$port correspondence\n  U1   PIN_7 (tester)\n" + name("a") + " A_IN\nlast\nu9 never\n");
  // The match ignores case and leading blanks, and the rest of the line is the mapped name, inner
  // blanks included. The earlier lookup without a file does not stop this one from finding it.
  EXPECT_STREQ(sim_get_name_map_name("u1"), "PIN_7 (tester)");
  EXPECT_STREQ(sim_get_name_map_net_name(1), "A_IN");
  EXPECT_STREQ(sim_get_name_map_name("u9"), "u9");  // a single word ends the search
  modelname = nullptr;
}

TEST_F(ModelTest, VectorsAndBuses) {
  small();
  sim_vec* v = sim_new_vec("V");
  sim_add_net_to_vec(v, 0);
  sim_add_net_to_vec(v, 99);
  sim_add_net_to_vec(v, 2);
  // Net 0 is kept as an entry with a null net, while 99 lies beyond the four nets and adds
  // nothing.
  EXPECT_EQ(v->entries, 2);
  EXPECT_EQ(v->first->net, nullptr);
  sim_bus* b = sim_new_bus("B", SIM_BUS_HEX);
  sim_add_net_to_bus(b, 2);
  sim_add_net_to_bus(b, 0);
  sim_add_net_to_bus(b, -4);
  EXPECT_EQ(b->members, 2);
  sim_add_bus_to_vec(v, b);
  // The net counts once for its own entry and once as a member of the bus.
  EXPECT_EQ(sim_count_net_in_vector(v, &net_array[2]), 2);
  print_vec = sim_new_vec("PRINT");
  sim_add_bus_to_vec(print_vec, b);
  // Adding to print_vec marks the nets, including those that arrive through a bus.
  EXPECT_TRUE(net_array[2].flags & SIM_NET_PRINTED);
  sim_free_vec(v);
  // Null arguments must simply return; nothing is checked beyond getting through these calls.
  sim_add_net_to_vec(nullptr, 1);
  sim_free_vec(nullptr);
  sim_free_bus(nullptr);
}

TEST_F(ModelTest, InputVectorMapping) {
  make(0, 5);
  for (int n = 1; n <= 5; ++n) net(n, 0, 0, "p" + std::to_string(n));
  in_pin_count = 4;
  in_port_list = static_cast<sim_in_port*>(m_alloc(sizeof(sim_in_port) * 5));
  for (int k = 1; k <= 4; ++k) in_port_list[k] = sim_in_port{static_cast<int16_t>(k), 1, k};
  in_vec = sim_new_vec("IN");
  sim_add_net_to_vec(in_vec, 2);
  sim_add_net_to_vec(in_vec, 1);
  sim_add_net_to_vec(in_vec, 2);  // listed twice: the later column wins
  sim_map_in_vec();
  // Ports 3 and 4 are in no entry: columns after the entries, in port order.
  EXPECT_EQ(in_vec->columns[0], 1);
  EXPECT_EQ(in_vec->columns[1], 2);
  EXPECT_EQ(in_vec->columns[2], 3);
  EXPECT_EQ(in_vec->columns[3], 4);
  EXPECT_EQ(in_vec->width, 5);
  EXPECT_EQ(in_vec->values[4], LOGIC_STATE_NONE);
  // A bidir bus member whose companion is the port's net maps it; a hex bus does not.
  net_array[5].port_kind = SIM_PORT_OUTPUT;
  net_array[5].flags = SIM_NET_SPLIT_BIDIR;
  // Net 4 is set up anew under the companion name of net 5, so port 4 now belongs to the input
  // half of that pair.
  sim_init_net(4, 0, 0, 0, (name("p5") + "___I").c_str());
  net_array[4].port_kind = SIM_PORT_INPUT;
  net_array[4].flags = SIM_NET_SPLIT_BIDIR;
  sim_bus* hex = sim_new_bus("H", SIM_BUS_HEX);
  sim_add_net_to_bus(hex, 5);
  sim_add_bus_to_vec(in_vec, hex);
  sim_map_in_vec();
  EXPECT_EQ(in_vec->columns[3], 5);  // after the 4 columns and port 3
  hex->format = SIM_BUS_BIDIR;
  sim_map_in_vec();
  // The bus is the fourth column, index 3. As a bidir bus it supplies port 4 directly, so no extra
  // column is needed for it. The mapping has to be run again after each change to the vector or a
  // bus format.
  EXPECT_EQ(in_vec->columns[3], 3);
}

TEST_F(ModelTest, InputVectorWarnings) {
  make(0, 3);
  net(1, 0, 0, "i1");
  net(2, 0, 0, "i2");
  net(3, 0, 0, "vss", SIM_NET_SUPPLY0_TYPE);
  allinput_vec = sim_new_vec("ALLINPUTVEC");
  for (int n = 1; n <= 3; ++n) sim_add_net_to_vec(allinput_vec, n);
  in_vec = sim_new_vec("IN");
  sim_add_net_to_vec(in_vec, 1);
  testvec_vec = sim_new_vec("TESTVEC");
  sim_add_net_to_vec(testvec_vec, 1);
  sim_add_net_to_vec(testvec_vec, 2);
  sim_add_net_to_vec(testvec_vec, 2);
  sim_verify_in_vec_entries(0);
  EXPECT_EQ(count_messages(22802), 1);  // i2 missing from IN; the supply net is not reported
  EXPECT_EQ(messages[0].second, "Vector IN does not contain input pin " + name("i2") + ".");
  EXPECT_EQ(count_messages(22803), 0);
  // Two messages arrive although i2 is the only net listed twice.
  EXPECT_EQ(count_messages(22806), 2);
  EXPECT_NE(messages.back().second.find("contains 2 entries of " + name("i2")), std::string::npos);
  messages.clear();
  sim_verify_in_vec_entries(1);  // no timeplate: every non-supply net of IN
  // IN holds only i1, so one message is expected.
  EXPECT_EQ(count_messages(22809), 1);
}

TEST_F(ModelTest, NumberAndPinConditionLists) {
  num_descr* list = nullptr;
  sim_add_num_descr_at_tail(5, &list);
  ASSERT_NE(list, nullptr);
  sim_add_num_descr_at_tail(7, &list);
  sim_add_num_descr_at_head(5, &list);
  EXPECT_EQ(sim_count_num_descr_list_length(list), 3);
  EXPECT_EQ(sim_count_num_descr_entry(5, list), 2);
  // The head insertion makes the list 5, 5, 7, so 7 is the third record.
  EXPECT_EQ(sim_get_num_descr_entry(7, list), list->next->next);
  EXPECT_EQ(sim_get_num_descr_entry(8, nullptr), nullptr);
  pin_cond* pc = nullptr;
  sim_add_pin_cond_entry(&pc, 3, 1, 0, 2, 4);
  sim_add_pin_cond_entry(&pc, 6, 0, 1, 2, 1);
  EXPECT_EQ(sim_count_pin_cond_list_length(pc), 2);
  EXPECT_EQ(sim_count_pin_cond_entry(6, pc), 1);
  EXPECT_NE(sim_get_pin_cond_entry(6, pc), nullptr);
  // The index answers as the walk does: the first record of a repeated
  // object, negative and absent objects; a record added later stays behind
  // the list's own.
  sim_add_pin_cond_entry(&pc, 3, 0, 0, 2, 5);
  sim_add_pin_cond_entry(&pc, -2, 1, 0, 2, 0);
  sim_add_pin_cond_entry(&pc, 0, 1, 0, 2, 0);
  sim_pin_cond_index index(pc);
  // The list holds objects 3, 6, 3, -2, 0. The numbers -3, 1, 7 and 1000 are absent, and the index
  // has to agree with the walk on those too.
  for (int n : {-3, -2, 0, 1, 3, 6, 7, 1000}) EXPECT_EQ(index.find(n), sim_get_pin_cond_entry(n, pc)) << n;
  pin_cond* later = nullptr;
  sim_add_pin_cond_entry(&later, 6, 1, 0, 2, 0);
  sim_add_pin_cond_entry(&later, 9, 1, 0, 2, 0);
  // Each record is added by its own call. Object 6 is already in pc and keeps its first record,
  // while 9 is new and is found in the later list.
  index.add(later);
  index.add(later->next);
  EXPECT_EQ(index.find(6), sim_get_pin_cond_entry(6, pc));
  EXPECT_EQ(index.find(9), later->next);
}

TEST(Dff1State, InitialStates) {
  const int data[] = {0x20, 0x60, 0xA0}, clock[] = {0x80, 0x90, 0xA0};
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(sim_get_dff1_init_state(2, v), data[v]);
    EXPECT_EQ(sim_get_dff1_init_state(3, v), clock[v]);
  }
  EXPECT_EQ(sim_get_dff1_init_state(0, 2), 0xA0);
  // A value outside 0 to 2 gives the same state as 2.
  EXPECT_EQ(sim_get_dff1_init_state(3, 8), 0xA0);
}
