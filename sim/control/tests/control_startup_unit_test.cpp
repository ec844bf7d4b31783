// In-process checks of the start-up helpers (file names, event pool), the
// element delay summary and the bus value formats (against Python's number
// formatting, bus_format_oracle.py).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_el_delays.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_iddq.h"
#include "tests/support/kyp_test.h"

namespace {

TEST(StartupFileNames, SysfileOutmodelfileAndMakeFileName) {
  char* a = sim_sysfile("model", "log");
  EXPECT_STREQ(a, "model.log");
  char* b = sim_sysfile(nullptr, "ckt");
  EXPECT_STREQ(b, "ckt");
  EXPECT_EQ(a, b);  // one shared buffer

  // Both name globals belong to the whole test process, so they are saved here and put back below;
  // the later tests would otherwise run with pointers chosen for this one.
  char* saved_model = modelname;
  char* saved_out = out_modelname;
  modelname = const_cast<char*>("m");
  // The directory part of out_modelname goes in front of a bare file name: "runs/r1/out" turns
  // "x.spt" into "runs/r1/x.spt". A name that already holds a slash, an empty name and a null
  // pointer come back as the very pointer passed in.
  out_modelname = const_cast<char*>("runs/r1/out");
  char name[] = "x.spt", dotted[] = "./x.spt", path[] = "d/x.spt", empty[] = "";
  EXPECT_STREQ(sim_outmodelfile(name), "runs/r1/x.spt");
  EXPECT_EQ(sim_outmodelfile(dotted), dotted);
  EXPECT_EQ(sim_outmodelfile(path), path);
  EXPECT_EQ(sim_outmodelfile(empty), empty);
  EXPECT_EQ(sim_outmodelfile(nullptr), nullptr);
  // When both globals hold the same text the argument itself is returned. With "plain" there is no
  // directory to add, so only the text is compared, not the pointer.
  out_modelname = const_cast<char*>("m");
  EXPECT_EQ(sim_outmodelfile(name), name);
  out_modelname = const_cast<char*>("plain");
  EXPECT_STREQ(sim_outmodelfile(name), "x.spt");
  modelname = saved_model;
  out_modelname = saved_out;

  // The second argument is the buffer from an earlier call, or null for none. The caller must go
  // on with the returned pointer, because a longer name may not fit the old buffer.
  char* f = make_file_name("abcdef", nullptr);
  EXPECT_STREQ(f, "abcdef");
  char* g = make_file_name("xy", f);
  EXPECT_EQ(g, f);  // reused: long enough
  EXPECT_STREQ(g, "xy");
  char* h = make_file_name("a-much-longer-name", g);
  EXPECT_STREQ(h, "a-much-longer-name");
  // The size handed over is computed from the text: 18 characters plus 5 gives 23. That suits h,
  // which was made for this text, but would not suit g, whose buffer was made for a longer name
  // than the "xy" it held.
  m_free(h, std::strlen(h) + 5);
}

TEST(StartupEventPool, BlockSizeByElementCountAndMode) {
  const int saved_count = element_count, saved_fault = fault_sim_flag;
  struct Case {
    int elements, fault, links;
  };
  // The expected counts fit a tenth of the elements, or an eighth in fault mode, with a floor of
  // 32: 1000 / 10 = 100, 1000 / 8 = 125, while 150 / 10 = 15 and 0 are raised to 32.
  for (const Case& c : {Case{150, 0, 32}, Case{1000, 0, 100}, Case{1000, 1, 125}, Case{0, 1, 32}}) {
    element_count = c.elements;
    fault_sim_flag = c.fault;
    // The counter runs on over all calls, so only its growth during this one call tells the block
    // size.
    const long before = event_link_count;
    init_event_pool();
    EXPECT_EQ(event_link_count - before, c.links) << c.elements << " " << c.fault;
    int chained = 0;
    // The walk is limited to c.links steps and also stops at a null link, so a chain that is too
    // short ends early and fails the comparison below.
    for (event_link* e = static_cast<event_link*>(base_event_pool_ptr); chained < c.links && e; e = e->next) ++chained;
    EXPECT_EQ(chained, c.links);
    EXPECT_EQ(event_link_pool, base_event_pool_ptr);
  }
  element_count = saved_count;
  fault_sim_flag = saved_fault;
}

// ---- delay summary ----

int prim_with_delay_count(int n) {
  // The scan reads delay_count from the primitive table, so the table has to be filled first.
  xpt_init_kyp_prim();
  // Codes start at 1, which leaves 0 free to mean that no primitive has n delays; the caller
  // asserts on that before it uses the code.
  for (int code = 1; code <= 127; ++code)
    if (kyp_prim[code].delay_count == n) return code;
  return 0;
}

// Builds one delay record by value. The vector must hold at least six entries, since the loop
// reads exactly six without looking at its size.
pp_delay_path path(uint8_t kind, std::vector<uint32_t> six, pp_delay_path* next = nullptr) {
  pp_delay_path p{};
  p.next = next;
  p.kind = kind;
  for (size_t i = 0; i < 6; ++i) p.delay[i] = six[i];
  return p;
}

TEST(DelaySummary, AveragesTruncationMinimumAndTurnOff) {
  const int three = prim_with_delay_count(3), two = prim_with_delay_count(2);
  ASSERT_NE(three, 0);
  ASSERT_NE(two, 0);
  struct Case {
    const char* what;
    std::vector<pp_delay_path> list;  // linked in order below
    int type;
    uint32_t fall, rise, off, min;
  };
  // Rise averages entries 0 and 3, fall entries 1 and 5, turn-off entries 2 and 4. The first case
  // gives (10+40)/2 = 25, (20+60)/2 = 40 and (30+50)/2 = 40. Base records (kind 0) are averaged
  // and added ones come on top: two bases average 20, plus 5 for rise and 7 for fall gives 25 and
  // 27. With two delay values turn-off is 0 and does not count towards the minimum.
  std::vector<Case> cases = {
      {"one base, three values", {path(0, {10, 20, 30, 40, 50, 60})}, three, 40, 25, 40, 25},
      {"one base, two values", {path(0, {10, 20, 30, 40, 50, 60})}, two, 40, 25, 0, 25},
      {"turn-off is the minimum", {path(0, {10, 20, 2, 40, 4, 60})}, three, 40, 25, 3, 3},
      {"truncation 12.5", {path(0, {10, 12, 0, 15, 0, 13})}, two, 12, 12, 0, 12},
      {"two base plus one added",
       {path(0, {10, 10, 0, 10, 0, 10}), path(0, {30, 30, 0, 30, 0, 30}), path(0x40, {5, 7, 0, 5, 0, 7})},
       two, 27, 25, 0, 25},
      {"added only: no division by zero", {path(0x80, {8, 6, 0, 4, 0, 2})}, two, 4, 6, 0, 4},
      {"user-defined primitive", {path(0, {10, 20, 30, 40, 50, 60})}, 4097, 40, 25, 0, 25},
  };
  // Element 1 of a two-element model (the delays hang on its supplement).
  std::vector<sim_el> els(2);
  std::vector<sim_el_supp> supp(2);
  // The element and supplement arrays are swapped together, because a supplement belongs to the
  // element of the same index.
  sim_el* const saved_els = el_array;
  sim_el_supp* const saved_supp = el_supp_array;
  el_array = els.data();
  el_supp_array = supp.data();
  for (Case& c : cases) {
    // The links are set only now, when the records sit in their final vectors; the initializer
    // lists copied them, so addresses taken earlier would point at temporaries. The last record
    // keeps its null link.
    for (size_t i = 0; i + 1 < c.list.size(); ++i) c.list[i].next = &c.list[i + 1];
    sim_el& el = els[1];
    // A fresh element for each case keeps the previous summary from passing as the result of this
    // one.
    el = sim_el{};
    el.type = static_cast<int16_t>(c.type);
    sim_set_el_pp_delays(&el, c.list.data());
    sim_summarize_el_delays(&el);
    // The summary stores fall before rise, the other way round from the path record, where rise
    // comes first.
    EXPECT_EQ(el.delay[0], c.fall) << c.what;
    EXPECT_EQ(el.delay[1], c.rise) << c.what;
    EXPECT_EQ(el.delay[2], c.off) << c.what;
    EXPECT_EQ(el.delay[3], c.min) << c.what;
  }
  // The globals must leave the local vectors before these are destroyed at the end of the test.
  el_array = saved_els;
  el_supp_array = saved_supp;
}

// ---- bus formats ----

constexpr const char* kStates = "01XLHWVAZNPQJGKRFTBDEUC";

// A bus over its own nets with the given state letters ('-': no net).
struct TestBus {
  // The members point into nets and the bus points into members. Both vectors get their full size
  // in the constructor and must not grow afterwards, and a copied TestBus would still point into
  // the original.
  std::vector<sim_net> nets;
  std::vector<sim_bus_member> members;
  sim_bus bus{};
  TestBus(const std::string& states, uint32_t format) : nets(states.size()), members(states.size()) {
    for (size_t i = 0; i < states.size(); ++i) {
      nets[i] = sim_net{};
      nets[i].value = static_cast<uint8_t>(std::strchr(kStates, states[i]) - kStates);
      const bool none = states[i] == '-';
      // Members are chained in string order, so the first letter becomes the first member. A '-'
      // member has null net pointers but stays in the chain and in the member count.
      members[i] = sim_bus_member{i + 1 < states.size() ? &members[i + 1] : nullptr, none ? nullptr : &nets[i],
                                  none ? nullptr : &nets[i]};
    }
    bus.first = members.empty() ? nullptr : &members[0];
    bus.members = static_cast<int32_t>(states.size());
    bus.format = format;
  }
};

TEST(BusFormat, SpecCases) {
  struct Case {
    const char* states;
    uint32_t format;
    const char* text;
  };
  // Digits are grouped from the right: "101101" is 10 and 1101, hence "2D". A group with an
  // unknown prints X, one made up of Z only prints Z. In decimal a single unknown turns every
  // digit to X, and the width is that of the largest value: four members reach 15, so 5 prints as
  // "05". A missing net reads as 0 in hex (1-11 is 1011, "B") and as a blank in binary.
  for (const Case& c : {Case{"101101", SIM_BUS_HEX, "2D"}, Case{"1X1101", SIM_BUS_HEX, "XD"},
                        Case{"10X101", SIM_BUS_HEX, "2X"}, Case{"ZZ1101", SIM_BUS_HEX, "ZD"},
                        Case{"Z01101", SIM_BUS_HEX, "XD"}, Case{"0101", SIM_BUS_DECIMAL, "05"},
                        Case{"010X", SIM_BUS_DECIMAL, "XX"}, Case{"1-1", SIM_BUS_BINARY, "1 1"},
                        Case{"1-11", SIM_BUS_HEX, "B"}, Case{"LHZ", SIM_BUS_OCTAL, "X"},
                        Case{"LHH", SIM_BUS_OCTAL, "3"}, Case{"1111111", SIM_BUS_OCTAL, "177"}}) {
    TestBus b(c.states, c.format);
    EXPECT_STREQ(get_format_value(&b.bus, 0, 0), c.text) << c.states;
  }
}

TEST(BusFormat, RandomBusesMatchPythonFormatting) {
  // The fixed seed gives the same 400 buses on every run, so a failing case can be repeated.
  std::mt19937 rng(2026);
  const char* names[] = {"hex", "octal", "decimal", "binary"};
  const uint32_t formats[] = {SIM_BUS_HEX, SIM_BUS_OCTAL, SIM_BUS_DECIMAL, SIM_BUS_BINARY};
  std::ostringstream input;
  std::vector<std::string> ours;
  for (int i = 0; i < 400; ++i) {
    const int f = i % 4;
    const int width = 1 + static_cast<int>(rng() % 96);  // decimal buses far beyond 31 members
    std::string states;
    // About two thirds of the buses hold only 0 and 1 levels. Without them nearly every wide
    // decimal bus would contain an unknown, and the long number conversion would hardly be tested.
    const bool clean = rng() % 3 != 0;
    for (int k = 0; k < width; ++k) {
      const unsigned r = rng() % 100;
      if (clean || r < 90) states.push_back("01LH"[rng() % (f == 3 ? 2 : 4)]);
      else states.push_back("XZ-W"[rng() % 4]);
    }
    input << names[f] << " " << states << "\n";
    TestBus b(states, formats[f]);
    std::string text = get_format_value(&b.bus, 0, 0);
    // Blanks, which stand for missing nets, are turned into underscores to match the form in which
    // the script prints them.
    for (char& ch : text)
      if (ch == ' ') ch = '_';
    ours.push_back(text);
  }
  kyp::test::TempDir dir;
  kyp::test::RunOptions opt;
  opt.input = input.str();
  auto r = kyp::test::run({"python3", (kyp::test::source_dir() / "sim/control/tests/bus_format_oracle.py").string()},
                          opt);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::istringstream cases(input.str());
  std::string expected, c;
  // Results and script output are compared in step, line by line; a missing line ends the test.
  // The input is read again only to name the failing bus.
  for (const std::string& got : ours) {
    ASSERT_TRUE(std::getline(lines, expected));
    std::getline(cases, c);
    EXPECT_EQ(got, expected) << c;
  }
}

}  // namespace

namespace {

int count_20723(const std::string& text) {
  int n = 0;
  for (size_t p = text.find("<20723>"); p != std::string::npos; p = text.find("<20723>", p + 1)) ++n;
  return n;
}

// A run command inside a vector file's command block would re-enter the run
// loop that reads the file: it is refused before anything is prepared.
TEST(RunCommand, RefusedInsideAVectorFileCommandBlock) {
  const int saved_block = sim_reading_vector_cmd_block, saved_setup = sim_init_env_setup;
  sim_reading_vector_cmd_block = 1;
  // Zero is the state before the first run, so a set-up that did take place would show as a change
  // of this flag.
  sim_init_env_setup = 0;
  const double before = wheel_timestep;
  char args[] = "100";
  testing::internal::CaptureStdout();
  sim_cmd(args);
  // The refusal must come before the argument is looked at: text and null each give one message,
  // which makes the count of 2 below.
  sim_cmd(nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sim_init_env_setup, 0);  // the first-run set-up did not run
  EXPECT_EQ(wheel_timestep, before);
  EXPECT_EQ(sim_breakpnt_list, nullptr);
  EXPECT_EQ(count_20723(out), 2) << out;
  sim_reading_vector_cmd_block = saved_block;
  sim_init_env_setup = saved_setup;
}

}  // namespace

namespace {

// Returns everything written so far, which is why the expected texts below grow from step to step.
// Reading up to end of file also leaves the position there, so the next write appends.
std::string read_all(FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

// The vector file writer: a SCAN_IN line for the last scan-in vector (the
// expected group in level letters, which the vector reader takes back), a
// value line otherwise, STROBE_IDDQ only without an IDDQ set net, nothing
// during a trial simulation.
TEST(VectorFileWriter, ScanInStrobeIddqAndTrialSimulation) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  FILE* saved_tvc = tvc_file;
  const pscan_descr saved_scan = pscan_struct;
  const sim_iddq_rec saved_iddq = iddq_struct;
  const int saved_vector = vector_count;
  tvc_file = f;
  pscan_struct = pscan_descr{};
  // Three cells but only two records: each group of the SCAN_IN line has two letters, and cell 6
  // adds none.
  for (int el : {5, 6, 7}) sim_add_num_descr_at_tail(el, &pscan_struct.scan_cells);
  sim_add_pin_cond_entry(&pscan_struct.scan_in_list, 5, 1, 0, LS_P0, 0);  // previous output L
  sim_add_pin_cond_entry(&pscan_struct.scan_in_list, 7, 2, 0, LS_A1, 0);  // cell 6 has no record
  pscan_struct.last_scan_in_vector = 3;
  iddq_struct.requested_vector = 3;

  // Vector 3 is both the last scan-in vector and the one requested for IDDQ, so both lines are
  // written.
  vector_count = 3;
  sim_print_tvc_file();
  EXPECT_EQ(read_all(f), "SCAN_IN 1X  01\nSTROBE_IDDQ\n");
  sim_iddq_set_net_num = 4;
  sim_print_tvc_file();
  EXPECT_EQ(read_all(f), "SCAN_IN 1X  01\nSTROBE_IDDQ\nSCAN_IN 1X  01\n");
  sim_iddq_set_net_num = 0;
  // Vector 4 matches neither number, so a value line follows, which holds nothing but blanks here.
  vector_count = 4;
  sim_print_tvc_file();
  EXPECT_EQ(read_all(f), "SCAN_IN 1X  01\nSTROBE_IDDQ\nSCAN_IN 1X  01\n   \n");
  trial_lsimg = 1;
  sim_print_tvc_file();
  trial_lsimg = 0;
  EXPECT_EQ(read_all(f), "SCAN_IN 1X  01\nSTROBE_IDDQ\nSCAN_IN 1X  01\n   \n");

  std::fclose(f);
  tvc_file = saved_tvc;
  pscan_struct = saved_scan;
  iddq_struct = saved_iddq;
  vector_count = saved_vector;
}

}  // namespace
