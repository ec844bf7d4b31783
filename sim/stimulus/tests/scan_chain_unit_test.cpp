// The scan chain records and the scan clock list in process: binding of the
// SCN_CHAIN_EL cells to their chains, look-ups by element, the listing in
// scan-file syntax, and the clock list's rules.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/model/sim_scan_clock.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/testmode/sim_vector_bits.h"

namespace {

std::vector<int> g_numbers;
void record(int, int number, const char*, va_list) { g_numbers.push_back(number); }

struct Messages {
  decltype(sim_links.vmessage) saved = sim_links.vmessage;
  Messages() {
    g_numbers.clear();
    sim_links.vmessage = record;
  }
  ~Messages() { sim_links.vmessage = saved; }
};

void clear_scan() {
  pscan_struct.chains = sim_free_scan_chain_list(pscan_struct.chains);
  pscan_struct.pending_cells = sim_free_scan_cell_list(pscan_struct.pending_cells);
  pscan_struct.scan_elements = nullptr;
  pscan_struct.max_chain_cells = 0;
  pscan_struct.chain_count = 0;
}

// Cells bind to their chains by name ignoring case, in file order; an
// unknown chain (22301) or an element that is no virtual scan cell (22300)
// drops the cell; the pending list ends empty.
TEST(ScanChains, BindingByName) {
  kernel_test::KernelModel m(12);
  std::vector<int> ff;
  for (int i = 0; i < 4; ++i) ff.push_back(m.add(DFF1, {1 + i, 5 + i, 9, 0, 0}));
  m.connect();
  clear_scan();
  for (int e : {ff[0], ff[1], ff[2]}) sim_add_num_descr_at_tail(e, &pscan_struct.scan_elements);
  sim_append_scan_chain(sim_new_scan_chain("c1", SCAN_CHAIN_MD));
  sim_append_scan_chain(sim_new_scan_chain("Two", SCAN_CHAIN_MSCD));
  sim_add_pending_scan_cell(ff[1], "C1", 1);
  sim_add_pending_scan_cell(ff[0], "two", 0);
  sim_add_pending_scan_cell(ff[2], "nochain", 1);
  sim_add_pending_scan_cell(ff[3], "c1", 1);
  sim_add_pending_scan_cell(ff[2], "c1", 0);
  Messages msgs;
  sim_compile_scan_chains();
  EXPECT_EQ(g_numbers, (std::vector<int>{22301, 22300}));
  EXPECT_EQ(pscan_struct.pending_cells, nullptr);
  EXPECT_EQ(pscan_struct.chain_count, 2);
  EXPECT_EQ(pscan_struct.max_chain_cells, 2);
  scan_chain* c1 = pscan_struct.chains;
  scan_chain* c2 = c1->next;
  EXPECT_EQ(c1->number, 1);
  EXPECT_EQ(c2->number, 2);
  ASSERT_EQ(c1->cell_count, 2);
  EXPECT_EQ(c1->cells->element, ff[1]);
  EXPECT_EQ(c1->cells->next->element, ff[2]);
  EXPECT_EQ(c1->cells->next->polarity, 0);
  EXPECT_EQ(c1->cells->chain_number, 1);
  EXPECT_TRUE(c1->cells->chain_name.empty());
  EXPECT_EQ(sim_get_scan_el_chain_ptr(ff[0]), c2);
  EXPECT_EQ(sim_get_scan_el_cell_ptr(ff[2]), c1->cells->next);
  EXPECT_EQ(sim_get_scan_el_cell_ptr(ff[3]), nullptr);
  clear_scan();
}

// The listing: type words, the missing-pin words, clocks, controls,
// DATA_OUT with its polarity, and the cells with their polarity letters.
TEST(ScanChains, ListingInScanFileSyntax) {
  kernel_test::KernelModel m(4);
  m.connect();
  clear_scan();
  scan_chain* c = sim_new_scan_chain("c1", SCAN_CHAIN_MD);
  c->controls = ps_create_pin_cond(1, 0, 0, 1, 0);
  c->controls->next = ps_create_pin_cond(2, 0, 0, 0, 0);
  c->clocks = ps_create_pin_cond(3, 0, 0, 1, 0);
  c->data_in = 4;
  c->data_out = 2;
  c->data_out_polarity = 0;
  sim_append_scan_chain(c);
  sim_append_scan_chain(sim_new_scan_chain("c2", SCAN_CHAIN_UNTYPED));
  scan_chain_cell cell;
  cell.element = 0;
  sim_append_scan_cell_copy(c, &cell);  // a placed remainder mark: not listed
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  sim_print_scan_chain_defs(f);
  std::fclose(f);
  const std::string out(buf, len);
  std::free(buf);
  EXPECT_NE(out.find("--\n--\nSCN_CHAIN c1  MD  1 "), std::string::npos) << out;
  EXPECT_NE(out.find("SCN_CHAIN c2  Unknown Type  NO_SCAN_MODE_PIN_FOUND  NO_SCAN_DATA_IN_PIN_FOUND  "
                     "NO_SCAN_CLOCK_PIN_FOUND\n--\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  CONTROL 0 "), std::string::npos) << out;
  EXPECT_NE(out.find("  DATA_OUT 0 "), std::string::npos) << out;
  EXPECT_EQ(out.find("SCN_CHAIN_EL"), std::string::npos) << out;
  clear_scan();
}

// The clock list: "ScanClock" twice when fresh; a known net is not added
// again; a net of 0 always adds; newest first; clearing restores the
// default; names match ignoring backslashes (mode 0) and case (mode 1).
TEST(ScanClocks, ListRules) {
  scan_clear_clocks();
  EXPECT_EQ(is_valid_scan_clock_net(0), 0);
  EXPECT_EQ(is_valid_scan_clock_net(5), 0);
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  scan_print_clocks(f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, len), "The scan clocks are:\n        ScanClock\nThe default scan clock is ScanClock\n");
  std::free(buf);
  scan_set_default_clock("clk", 5);
  scan_add_clock("again", 5);
  scan_add_clock("ck2", 7);
  scan_add_clock("ck2b", 7);
  scan_add_clock("n0", 0);
  scan_add_clock("n0", 0);
  scan_add_clock("", 9);
  scan_add_clock("a\\.b", 8);
  f = open_memstream(&buf, &len);
  scan_print_clocks(f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, len),
            "The scan clocks are:\n        clk\n        a\\.b\n        n0\n        n0\n        ck2\n"
            "The default scan clock is clk\n");
  std::free(buf);
  EXPECT_EQ(is_valid_scan_clock_net(5), 1);
  EXPECT_EQ(is_valid_scan_clock_net(7), 1);
  EXPECT_EQ(is_valid_scan_clock_net(9), 0);
  EXPECT_EQ(is_valid_scan_clock("a.b", 0), 1);
  EXPECT_EQ(is_valid_scan_clock("A.B", 0), 0);
  EXPECT_EQ(is_valid_scan_clock("A.B", 1), 1);
  EXPECT_EQ(is_valid_scan_clock("CLK", 1), 1);
  EXPECT_EQ(is_valid_scan_clock("clk", 2), 0);
  scan_clear_clocks();
  EXPECT_STREQ(scan_get_default_clock(), "ScanClock");
  EXPECT_EQ(is_valid_scan_clock_net(5), 0);
}

// "reformat_scan_in": an init file cannot undo the command-line option
// (22341); other tokens than on-words select off; the state is printed.
TEST(ReformatCommand, InitFileAndWords) {
  auto saved_on = sim_serialize.on, saved_done = sim_serialize.setup_done;
  const int saved_init = sim_reading_init_file, saved_sel = sim_cmd_reformat_scan_in_selected;
  Messages msgs;
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  FILE* saved_stdout = sim_stdout;
  sim_stdout = out;
  wheel_timestep = 0;
  sim_serialize.on = 1;
  sim_serialize.setup_done = 1;
  sim_reading_init_file = 1;
  sim_cmd_reformat_scan_in_selected = 1;
  char off[] = "off";
  reformat_scan_in_cmd(off);
  EXPECT_EQ(sim_serialize.on, 1u);
  EXPECT_EQ(g_numbers, (std::vector<int>{22341}));
  sim_reading_init_file = 0;
  char word[] = "nope";
  reformat_scan_in_cmd(word);  // any other word is off
  EXPECT_EQ(sim_serialize.on, 0u);
  char on[] = "True";
  reformat_scan_in_cmd(on);  // set up already: only the flag
  EXPECT_EQ(sim_serialize.on, 1u);
  reformat_scan_in_cmd(nullptr);
  std::fclose(out);
  sim_stdout = saved_stdout;
  const std::string text(buf, len);
  std::free(buf);
  EXPECT_EQ(text,
            "Reformat incoming SCAN_IN vector data flag is on.\nReformat incoming SCAN_IN vector data flag is off.\n"
            "Reformat incoming SCAN_IN vector data flag is on.\nReformat incoming SCAN_IN vector data flag is on.\n");
  sim_serialize.on = saved_on;
  sim_serialize.setup_done = saved_done;
  sim_reading_init_file = saved_init;
  sim_cmd_reformat_scan_in_selected = saved_sel;
}

TEST(VectorBits, Names) {
  struct Case {
    const char* name;
    int valid, index;
  } cases[] = {{"a[3]", 1, 3}, {"bus[12]", 1, 12}, {"a[]", 0, 0}, {"a[3]x", 0, 0}, {"a[x]", 0, 0},
               {"a[1][2]", 1, 2}, {"a", 0, 0}, {"a[99999999999]", 0, 0}, {"[7]", 1, 7}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(sim_name_is_valid_vector_bit(c.name, &index), c.valid) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

}  // namespace
