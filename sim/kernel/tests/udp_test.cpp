// User-defined primitives end to end: Verilog UDPs (the fixtures in
// data/) are compiled by the installed vlcc, their primitive library is
// loaded, the descriptors are built as the circuit loading builds them, and
// every evaluation is checked against a reference written here from the
// Verilog UDP rules, reading the library's own codes: the first matching
// row wins, level rows before edge rows, "-" keeps the output, no match
// gives x. Combinational UDPs are checked on every input combination,
// sequential ones on every single-input change from every input and output
// combination. The messages of table checks are checked in a load process
// (the fatal ones end it).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xudpaccess.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_latch.h"
#include "sim/sim_fault.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_udp.h"
#include "sim/sim_udp_table.h"
#include "sim/tests/sim_test_util.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;

fs::path data_dir() { return kyp::test::source_dir() / "sim" / "kernel" / "tests" / "data"; }

// Compiles data/<top>.v with vlcc into `dir`.
void compile(const TempDir& dir, const std::string& top) {
  kyp::test::write_file(dir / (top + ".v"), kyp::test::read_file(data_dir() / (top + ".v")));
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), top + ".v"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// ---------------------------------------------------------------------------
// The reference, from the Verilog rules on the library's codes.

// Levels 0, 1, 2 (x).
bool ref_level_matches(int code, int level) {
  switch (code) {
    case 2: return level == 0;
    case 3: return level == 1;
    case 4: return level == 2;
    case 6: return level != 2;  // b
    case 7: return true;        // ?
    default: return false;      // an edge
  }
}

bool is_edge_code(int code) { return code >= 9 && code <= 24; }

// The transitions (from, to) an edge code names.
bool ref_edge_matches(int code, int from, int to) {
  if (from == to) return false;
  auto is = [&](int f, int t) { return from == f && to == t; };
  switch (code) {
    case 9: return is(0, 1);                                   // r, (01)
    case 10: return is(1, 0);                                  // f, (10)
    case 11: return is(0, 1) || is(0, 2) || is(2, 1);          // p
    case 12: return is(1, 0) || is(1, 2) || is(2, 0);          // n
    case 13: case 24: return true;                             // *, (??)
    case 14: return is(0, 2);                                  // (0x)
    case 15: return from == 0;                                 // (0?)
    case 16: return is(1, 2);                                  // (1x)
    case 17: return from == 1;                                 // (1?)
    case 18: return is(2, 0);                                  // (x0)
    case 19: return is(2, 1);                                  // (x1)
    case 20: return from == 2;                                 // (x?)
    case 21: return to == 0;                                   // (?0)
    case 22: return to == 1;                                   // (?1)
    case 23: return to == 2;                                   // (?x)
    default: return false;
  }
}

int ref_output(int code, int S) { return code == 2 ? 0 : code == 3 ? 1 : code == 4 ? 2 : S; }

// The output of UDP `u` for input levels `in` and output S, when input
// `changed` (-1: none, a combinational UDP) went from level `from`.
int reference(const kyp_udp& u, const std::vector<int>& in, int S, int changed, int from) {
  const bool seq = u.kind != KYP_UDP_COMBINATIONAL;
  const int n = u.inputs;
  auto row = [&](int r) { return u.table + static_cast<size_t>(r) * static_cast<size_t>(u.width); };
  auto others_match = [&](const unsigned char* t, int skip) {
    for (int c = 0; c < n; ++c)
      if (c != skip && !ref_level_matches(t[c], in[static_cast<size_t>(c)])) return false;
    return !seq || ref_level_matches(t[n], S);
  };
  for (int r = 0; r < u.rows; ++r) {
    const unsigned char* t = row(r);
    bool edge = false;
    for (int c = 0; c < n; ++c) edge = edge || is_edge_code(t[c]);
    if (!edge && others_match(t, -1)) return ref_output(t[n + (seq ? 1 : 0)], S);
  }
  if (changed >= 0)
    for (int r = 0; r < u.rows; ++r) {
      const unsigned char* t = row(r);
      if (is_edge_code(t[changed]) && ref_edge_matches(t[changed], from, in[static_cast<size_t>(changed)]) &&
          others_match(t, changed))
        return ref_output(t[n + 1], S);
    }
  return 2;
}

// ---------------------------------------------------------------------------
// The library of a compiled fixture with the descriptors built in this
// process: element i is an instance of UDP i, its output on net 1.

class Udp : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
    saved_lib_ = kyp_env.udp_lib;
    saved_el_ = el_array;
    saved_net_ = net_array;
    saved_count_ = element_count;
    net_array = nets_;
  }
  void TearDown() override {
    kyp_env.udp_lib = saved_lib_;
    el_array = saved_el_;
    net_array = saved_net_;
    element_count = saved_count_;
    udpDestroyHandle(lib_);
  }

  void load(const std::string& top) {
    ASSERT_NO_FATAL_FAILURE(compile(dir_, top));
    load_compiled(top);
  }
  // Loads the library of a circuit compiled into dir_ and builds the
  // descriptors.
  void load_compiled(const std::string& top) {
    ASSERT_EQ(udpLoad((dir_ / top).c_str(), &lib_), 0);
    kyp_env.udp_lib = lib_;
    element_count = lib_->count;
    el_array = static_cast<sim_el*>(m_alloc_lines(sizeof(sim_el) * static_cast<size_t>(lib_->count + 1)));
    for (int i = 0; i < lib_->count; ++i) {
      sim_el& e = el_array[i + 1];
      e.type = static_cast<int16_t>(KYP_UDP_FIRST + i);
      e.inputs = static_cast<int16_t>(lib_->udps[i]->inputs);
      e.outputs = 1;
      e.pins = alloc_pin_array(e.inputs + 1);
      e.pins[0].net = 1;
    }
    sim_build_udp_types(KYP_UDP_FIRST + lib_->count - 1);
  }
  int index_of(const char* name) const {
    for (int i = 0; i < lib_->count; ++i)
      if (std::strcmp(lib_->udps[i]->name, name) == 0) return i;
    ADD_FAILURE() << "no UDP " << name;
    return 0;
  }
  const udp_type* descriptor(int i) const { return udp_type_ptr_array[i]; }

  // Evaluates element i + 1 in the good machine with the given input pin
  // values and output S, from edge state `state`; also checks the faulty
  // machine on the same values.
  int eval(int i, const std::vector<int>& pin_values, int S, uint8_t state, uint8_t* new_state) {
    sim_el& e = el_array[i + 1];
    for (size_t k = 0; k < pin_values.size(); ++k) e.pins[k + 1].value = static_cast<uint8_t>(pin_values[k]);
    nets_[1].pending_value = static_cast<uint8_t>(S);
    e.state = state;
    const int good = udp_gate(e.pins, &e);
    EXPECT_EQ(e.saved_state, state);
    fault_val_array[0] = static_cast<uint8_t>(S);
    for (size_t k = 0; k < pin_values.size(); ++k) fault_val_array[k + 1] = static_cast<uint8_t>(pin_values[k]);
    uint8_t faulty_state = state;
    const int faulty = fault_udp_gate(&faulty_state, &e);
    EXPECT_EQ(faulty, good);
    EXPECT_EQ(faulty_state, e.state);
    *new_state = e.state;
    return good;
  }

  // The edge state of levels `in` for descriptor t.
  static uint8_t edge_state(const udp_type* t, const std::vector<int>& in) {
    int s = 0;
    for (int k = 0, w = 1; k < t->edge_tables; ++k, w *= 3) s += in[static_cast<size_t>(t->edge[k].column)] * w;
    return static_cast<uint8_t>(s);
  }

  // Checks UDP i against the reference: a combinational UDP on every input
  // combination; a sequential one on every change of one input (`skip`:
  // inputs not checked) from every combination of inputs and output.
  void check_exhaustively(int i, const std::vector<int>& skip = {}) {
    const kyp_udp& u = *lib_->udps[i];
    const udp_type* t = descriptor(i);
    const int n = u.inputs;
    int combos = 1;
    for (int k = 0; k < n; ++k) combos *= 3;
    // A level reads the same whatever its strength: vary the state used.
    const int as_state[3][3] = {{LS_A0, LS_P0, LS_AP0}, {LS_A1, LS_P1, LS_PF1}, {LS_AX, LS_FX, LS_U}};
    int checked = 0, failures = 0;
    for (int j = 0; j < combos && failures < 10; ++j) {
      std::vector<int> in(static_cast<size_t>(n));
      for (int k = n - 1, v = j; k >= 0; --k, v /= 3) in[static_cast<size_t>(k)] = v % 3;
      auto pins_of = [&](const std::vector<int>& levels) {
        std::vector<int> p;
        for (size_t k = 0; k < levels.size(); ++k) p.push_back(as_state[levels[k]][(j + k) % 3]);
        return p;
      };
      if (u.kind == KYP_UDP_COMBINATIONAL) {
        uint8_t st = 0;
        const int got = eval(i, pins_of(in), LS_AX, 0, &st);
        const int want = reference(u, in, 2, -1, 0);
        ++checked;
        if (got != want) ++failures;
        EXPECT_EQ(got, want) << u.name << " inputs " << j;
        continue;
      }
      for (int S = 0; S < 3; ++S) {
        if (t->edge_tables == 0) {
          // Level-sensitive only: evaluated on every change alike.
          uint8_t st = 0;
          const int got = eval(i, pins_of(in), S, 0, &st);
          const int want = reference(u, in, S, -1, 0);
          ++checked;
          if (got != want) ++failures;
          EXPECT_EQ(got, want) << u.name << " inputs " << j << " S " << S;
          continue;
        }
        for (int c = 0; c < n; ++c) {
          bool skipped = false;
          for (int s : skip) skipped = skipped || s == c;
          if (skipped) continue;
          for (int to = 0; to < 3; ++to) {
            if (to == in[static_cast<size_t>(c)]) continue;
            std::vector<int> now = in;
            now[static_cast<size_t>(c)] = to;
            uint8_t st = 0;
            const int got = eval(i, pins_of(now), S, edge_state(t, in), &st);
            const int want = reference(u, now, S, c, in[static_cast<size_t>(c)]);
            ++checked;
            if (got != want) ++failures;
            EXPECT_EQ(got, want) << u.name << " inputs " << j << " S " << S << " input " << c << " -> " << to;
            EXPECT_EQ(st, edge_state(t, now));
          }
        }
        // No input changed: the output stays.
        uint8_t st = 0;
        EXPECT_EQ(eval(i, pins_of(in), S, edge_state(t, in), &st), S);
      }
    }
    EXPECT_GT(checked, 0);
  }

  TempDir dir_;
  kyp_udp_lib* lib_ = nullptr;
  kyp_udp_lib* saved_lib_ = nullptr;
  sim_el* saved_el_ = nullptr;
  sim_net* saved_net_ = nullptr;
  int saved_count_ = 0;
  sim_net nets_[2] = {};
};

TEST_F(Udp, CombinationalTablesAgreeWithTheReference) {
  ASSERT_NO_FATAL_FAILURE(load("udp_comb"));
  for (int i = 0; i < lib_->count; ++i) {
    EXPECT_NE(descriptor(i)->direct, nullptr);
    EXPECT_EQ(descriptor(i)->edge_tables, 0);
    check_exhaustively(i);
  }
}

TEST_F(Udp, NineInputsScanTheRows) {
  ASSERT_NO_FATAL_FAILURE(load("udp_wide"));
  EXPECT_EQ(descriptor(0)->direct, nullptr);
  EXPECT_EQ(descriptor(0)->level_rows, 10);
  // Making the ten-pin element sized the faulty machine's pin values.
  EXPECT_GE(fault_val_array.size(), 10u);
  check_exhaustively(0);
}

TEST_F(Udp, LevelSensitiveTableAgreesWithTheReference) {
  ASSERT_NO_FATAL_FAILURE(load("udp_level"));
  const udp_type* t = descriptor(0);
  EXPECT_EQ(t->has_state, 1);
  EXPECT_EQ(t->edge_tables, 0);
  EXPECT_NE(t->direct, nullptr);
  check_exhaustively(0);
}

TEST_F(Udp, EdgeSensitiveTablesAgreeWithTheReference) {
  ASSERT_NO_FATAL_FAILURE(load("udp_edge"));
  const int dffr = index_of("udp_dffr"), dffe = index_of("udp_dffe");
  // Edge tables in the order their inputs first show an edge; udp_dffe's
  // enable and reset get empty tables, so their changes evaluate the UDP.
  const udp_type* r = descriptor(dffr);
  ASSERT_EQ(r->edge_tables, 3);
  EXPECT_EQ(r->edge[0].column, 1);
  EXPECT_EQ(r->edge[1].column, 0);
  EXPECT_EQ(r->edge[2].column, 2);
  EXPECT_EQ(r->init_output, 0);
  const udp_type* e = descriptor(dffe);
  ASSERT_EQ(e->edge_tables, 4);
  EXPECT_EQ(e->edge[0].column, 1);
  EXPECT_EQ(e->edge[1].column, 0);
  EXPECT_EQ(e->edge[2].column, 2);
  EXPECT_EQ(e->edge[2].rows, 0);
  EXPECT_EQ(e->edge[3].column, 3);
  EXPECT_EQ(e->edge[3].rows, 0);
  EXPECT_EQ(e->init_output, LOGIC_STATE_NONE);
  check_exhaustively(dffr);
  check_exhaustively(dffe);
}

TEST_F(Udp, LevelRowsWinOverEdgeRows) {
  ASSERT_NO_FATAL_FAILURE(load("udp_edge"));
  const int dffe = index_of("udp_dffe");
  // Enable 0 and reset 0 hold by a level row; the clock's edge row for the
  // same inputs would load 1.
  uint8_t st = 0;
  const udp_type* t = descriptor(dffe);
  EXPECT_EQ(eval(dffe, {LS_A1, LS_A1, LS_A0, LS_A0}, LS_A0, edge_state(t, {1, 0, 0, 0}), &st), 0);
  EXPECT_EQ(st, edge_state(t, {1, 1, 0, 0}));
}

// The UDP bodies of DFF1, DLATCH and MEMCELL in kyplib.ver, compiled as
// plain UDPs (kyp_dff1, kyp_dlatch, kyp_memcell) into `dir`.
void compile_storage_bodies(const TempDir& dir) {
  std::string text = kyp::test::read_file(kyp::test::kyp_root() / "lib" / "verilog" / "kyplib.ver");
  std::string bodies;
  for (const char* name : {"kyp_dff1", "kyp_dlatch", "kyp_memcell"}) {
    const size_t b = text.find(std::string("primitive ") + name);
    ASSERT_NE(b, std::string::npos) << name;
    const size_t e = text.find("endprimitive", b);
    bodies += text.substr(b, e + 12 - b) + "\n";
  }
  bodies +=
      "module storage_udps (q1, q2, q3, d, ck, s, c);\n  output q1, q2, q3;\n  input d, ck, s, c;\n"
      "  kyp_dff1 f (q1, d, ck, s, c);\n  kyp_dlatch l (q2, d, ck, s, c);\n  kyp_memcell m (q3, d);\nendmodule\n";
  kyp::test::write_file(dir / "storage_udps.v", bodies);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // The plain bodies replace the library, so that they stay UDPs.
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "storage_udps.v", "-kyplib", "storage_udps.v"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Udp, TheKyplibBodiesOfTheStoragePrimitives) {
  ASSERT_NO_FATAL_FAILURE(compile_storage_bodies(dir_));
  ASSERT_NO_FATAL_FAILURE(load_compiled("storage_udps"));
  ASSERT_EQ(lib_->count, 3);
  for (int i = 0; i < lib_->count; ++i) check_exhaustively(i);
}

// The built-in DFF1, DLATCH and MEMCELL against the Verilog rules applied to
// their kyplib.ver bodies, on random walks of single-input changes where
// both must agree: clock, enable, set and clear at 0 or 1; data at 0, 1 or
// X (MEMCELL: 0, 1 or Z, since a strong X is where the body and the
// primitive differ).
TEST_F(Udp, StoragePrimitivesAgreeWithTheirLibraryBodies) {
  ASSERT_NO_FATAL_FAILURE(compile_storage_bodies(dir_));
  ASSERT_NO_FATAL_FAILURE(load_compiled("storage_udps"));
  const int saved_vector = vector_count;
  std::mt19937 rng(2024);
  struct Kind {
    const char* udp;
    int type, inputs;
  };
  for (const Kind k : {Kind{"kyp_dff1", DFF1, 4}, Kind{"kyp_dlatch", DLATCH, 4}, Kind{"kyp_memcell", MEMCELL, 1}}) {
    SCOPED_TRACE(k.udp);
    const kyp_udp& u = *lib_->udps[index_of(k.udp)];
    std::vector<sim_el_pin> pins(static_cast<size_t>(k.inputs + 1));
    pins[0].net = 1;
    sim_el el{};
    el.type = static_cast<int16_t>(k.type);
    el.inputs = static_cast<int16_t>(k.inputs);
    el.state = sim_get_dff1_init_state(0, 2);
    // Start cleared (CLR 0), evaluated once at the first vector.
    std::vector<int> in = k.inputs == 4 ? std::vector<int>{0, 0, 1, 0} : std::vector<int>{0};
    auto run = [&]() {
      for (int p = 0; p < k.inputs; ++p) {
        const int level = in[static_cast<size_t>(p)];
        pins[static_cast<size_t>(p + 1)].value =
            static_cast<uint8_t>(level == 2 ? (k.type == MEMCELL ? LS_FX : LS_AX) : level);
      }
      return k.type == DFF1 ? dff1(pins.data(), &el) : k.type == DLATCH ? dlatch(pins.data()) : memcell(pins.data());
    };
    nets_[1].pending_value = LS_AX;
    vector_count = 1;
    int q = run();
    EXPECT_EQ(q, reference(u, in, 2, -1, 0));
    vector_count = 2;
    for (int n = 0; n < 20000; ++n) {
      nets_[1].pending_value = static_cast<uint8_t>(q);
      const int c = static_cast<int>(rng() % static_cast<unsigned>(k.inputs));
      const int from = in[static_cast<size_t>(c)];
      const int choices = c == 0 ? 3 : 2;  // only the data input takes X
      int to = from;
      while (to == from) to = static_cast<int>(rng() % static_cast<unsigned>(choices));
      in[static_cast<size_t>(c)] = to;
      const int want = reference(u, in, q, c, from);
      const int got = run();
      ASSERT_EQ(got, want) << "step " << n << " input " << c << " " << from << "->" << to << " Q " << q;
      q = got;
    }
  }
  vector_count = saved_vector;
}

TEST_F(Udp, ContradictingRowsFirstRowWins) {
  ASSERT_NO_FATAL_FAILURE(load("udp_conflict"));
  for (int i = 0; i < lib_->count; ++i) check_exhaustively(i);
}

TEST_F(Udp, MoreThanFiveEdgeInputs) {
  ASSERT_NO_FATAL_FAILURE(load("udp_many_edges"));
  const udp_type* t = descriptor(0);
  // The notifier's table goes first, then the last one-row "-" table (e).
  ASSERT_EQ(t->edge_tables, 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t->edge[k].column, k);
  // ck, a .. d behave as the table says ...
  check_exhaustively(0, {5, 6});
  // ... while a change on e or the notifier alone no longer evaluates the
  // UDP: the output stays (Verilog would give x for the notifier).
  uint8_t st = 0;
  const std::vector<int> in = {0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(eval(0, {LS_A0, LS_A0, LS_A0, LS_A0, LS_A0, LS_A0, LS_A1}, LS_A1, edge_state(t, in), &st), 1);
  EXPECT_EQ(eval(0, {LS_A0, LS_A0, LS_A0, LS_A0, LS_A0, LS_A1, LS_A0}, LS_A0, edge_state(t, in), &st), 0);
}

TEST_F(Udp, InitialOutputAndEdgeState) {
  ASSERT_NO_FATAL_FAILURE(load("udp_edge"));
  const int dffr = index_of("udp_dffr"), dffe = index_of("udp_dffe");
  sim_el& r = el_array[dffr + 1];
  // d = 1, ck = X (as Z), cn = 0: tables ck, d, cn -> 2 + 3 x 1 + 9 x 0.
  r.pins[1].value = LS_A1;
  r.pins[2].value = LS_FX;
  r.pins[3].value = LS_A0;
  int v = LS_AX, flag = 0;
  sim_initialize_udp(dffr + 1, &v, &flag);
  EXPECT_EQ(v, LS_A0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(r.state, 2 + 3);
  // Without an initial output the value is left alone.
  v = LS_AX;
  flag = 0;
  sim_initialize_udp(dffe + 1, &v, &flag);
  EXPECT_EQ(v, LS_AX);
  EXPECT_EQ(flag, 0);
  // A fault origin: its own pin takes the stuck-at value.
  fault_origin o{};
  o.pin = 2;  // d
  o.stuck_at = 0;
  o.new_faulty_output = LS_AX;
  sim_initialize_udp_foa(dffr + 1, &o);
  EXPECT_EQ(o.new_faulty_output, LS_A0);
  EXPECT_EQ(o.faulty_state, 2 + 0);
  fault_origin out{};
  out.pin = 1;
  out.stuck_at = 1;
  out.new_faulty_output = LS_A1;
  sim_initialize_udp_foa(dffr + 1, &out);
  EXPECT_EQ(out.new_faulty_output, LS_A1);
  EXPECT_EQ(out.faulty_state, 2 + 3);
}

TEST(UdpSymbols, ConversionMatchingAndContainment) {
  // Column kinds accept what their Verilog column may hold.
  EXPECT_EQ(udp_table_symbol(9, UDP_COL_SEQ_INPUT), UDP_E01);
  EXPECT_EQ(udp_table_symbol(9, UDP_COL_COMB_INPUT), -1);
  EXPECT_EQ(udp_table_symbol(24, UDP_COL_SEQ_INPUT), UDP_STAR);
  EXPECT_EQ(udp_table_symbol(6, UDP_COL_STATE), -1);
  EXPECT_EQ(udp_table_symbol(8, UDP_COL_OUTPUT), UDP_NOCHANGE);
  EXPECT_EQ(udp_table_symbol(8, UDP_COL_SEQ_INPUT), -1);
  for (int code : {0, 1, 5, 25, 255}) EXPECT_EQ(udp_table_symbol(code, UDP_COL_SEQ_INPUT), -1) << code;
  // Every edge symbol against the reference's reading of its library code.
  const int lib_codes[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
  for (int code : lib_codes)
    for (int from = 0; from < 3; ++from)
      for (int to = 0; to < 3; ++to) {
        if (from == to) continue;
        const int sym = udp_table_symbol(code, UDP_COL_SEQ_INPUT);
        EXPECT_EQ(udp_symbol_matches(sym, udp_edge_code(to, from)) != 0, ref_edge_matches(code, from, to))
            << "code " << code << " " << from << "->" << to;
        EXPECT_FALSE(udp_symbol_matches(sym, from)) << "an edge symbol never matches a level";
      }
  // Containment: levels by subset, a single edge in its groups, groups only in *.
  EXPECT_TRUE(udp_symbol_contained(UDP_0, UDP_B));
  EXPECT_TRUE(udp_symbol_contained(UDP_B, UDP_ANY));
  EXPECT_FALSE(udp_symbol_contained(UDP_X, UDP_B));
  EXPECT_FALSE(udp_symbol_contained(UDP_ANY, UDP_B));
  EXPECT_TRUE(udp_symbol_contained(UDP_E01, UDP_P));
  EXPECT_FALSE(udp_symbol_contained(UDP_E10, UDP_P));
  EXPECT_FALSE(udp_symbol_contained(UDP_E0Q, UDP_P));
  EXPECT_TRUE(udp_symbol_contained(UDP_P, UDP_STAR));
  EXPECT_FALSE(udp_symbol_contained(UDP_E01, UDP_ANY));
}

TEST(UdpSymbols, DroppedEdgeTableRules) {
  // Row width 3 (one input, state, output); the output is the last symbol.
  uint8_t dash[3] = {UDP_STAR, UDP_ANY, UDP_NOCHANGE};
  uint8_t ex[3] = {UDP_STAR, UDP_ANY, UDP_X};
  uint8_t two[6] = {UDP_E01, UDP_ANY, UDP_1, UDP_E10, UDP_ANY, UDP_0};
  const char* names[] = {"a", "notifier", "b", "c"};
  {
    udp_edge_table t[] = {{0, 2, two}, {1, 1, ex}, {2, 1, dash}, {3, 0, nullptr}};
    EXPECT_EQ(udp_pick_dropped_edge_table(t, 4, names, 3), 3);  // the empty one
  }
  {
    udp_edge_table t[] = {{0, 2, two}, {1, 1, ex}, {2, 1, dash}, {3, 1, ex}};
    EXPECT_EQ(udp_pick_dropped_edge_table(t, 4, names, 3), 1);  // the notifier
  }
  {
    const char* plain[] = {"a", "b", "c", "d"};
    udp_edge_table t[] = {{0, 1, dash}, {1, 1, ex}, {2, 1, dash}, {3, 2, two}};
    EXPECT_EQ(udp_pick_dropped_edge_table(t, 4, plain, 3), 2);  // the last "-"
    udp_edge_table u[] = {{0, 1, ex}, {1, 1, ex}, {2, 2, two}, {3, 2, two}};
    EXPECT_EQ(udp_pick_dropped_edge_table(u, 4, plain, 3), 1);  // the last x
    udp_edge_table w[] = {{0, 2, two}, {1, 2, two}};
    EXPECT_EQ(udp_pick_dropped_edge_table(w, 2, plain, 3), 1);  // the last
  }
}

// ---------------------------------------------------------------------------
// Messages, in a load process.

RunResult load_process(const TempDir& dir, const std::string& top) {
  return sim_test::load(dir.path(), top);
}

TEST(UdpMessages, WarningsAtLoad) {
  {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(compile(dir, "udp_many_edges"));
    RunResult r = load_process(dir, "udp_many_edges");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("<22226> WARNING: Invalid UDP type 'udp_seven'.\nToo many inputs with edge table entries (7), "
                         "only 5 allowed.\nSome edge table entries will be ignored, and the UDP will not be\nevaluated "
                         "when input events occur only on the related input pins.\n"),
              std::string::npos)
        << r.out;
    const size_t n = r.out.find("<22227> WARNING: Edges at UDP type 'udp_seven' pin 'notifier' are ignored.\n");
    const size_t e = r.out.find("<22227> WARNING: Edges at UDP type 'udp_seven' pin 'e' are ignored.\n");
    EXPECT_NE(n, std::string::npos) << r.out;
    EXPECT_NE(e, std::string::npos) << r.out;
    EXPECT_LT(n, e);
  }
  {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(compile(dir, "udp_conflict"));
    RunResult r = load_process(dir, "udp_conflict");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("<22230> WARNING: Element o has a questionable UDP type 'udp_overlap'.\nConflicting UDP "
                         "table data combinational row 2 and row 1.\nThe row 1 value will be used when both match "
                         "during simulation.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("<22231> WARNING: Element e has a questionable UDP type 'udp_edge_overlap'.\nConflicting "
                         "UDP table data for edges on pin ck row 2 and row 1.\nThe row 1 value will be used when both "
                         "match during simulation.\n"),
              std::string::npos)
        << r.out;
    // Each pair once: row 1 does not lie within row 2.
    EXPECT_EQ(r.out.find("row 1 and row 2"), std::string::npos) << r.out;
  }
}

// The offset of the table of UDP `index` in a primitive library file, read
// from the format: a 12-byte header, then per UDP 20 bytes (input count,
// kind, initial value, rows, width), counted names (16-bit length, then the
// bytes) of the UDP, its output and its inputs, and rows x width bytes.
size_t table_offset(const std::string& bytes, int index, int* width) {
  auto be32 = [&](size_t at) {
    return static_cast<int>((static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])));
  };
  size_t at = 12;
  for (int u = 0;; ++u) {
    const int inputs = be32(at), rows = be32(at + 12);
    *width = be32(at + 16);
    at += 20;
    for (int k = 0; k < inputs + 2; ++k) {
      const int len = (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
      at += 2 + static_cast<size_t>(len);
    }
    if (u == index) return at;
    at += static_cast<size_t>(rows) * static_cast<size_t>(*width);
  }
}

TEST(UdpMessages, InvalidTablesEndTheLoad) {
  struct Case {
    const char* top;
    int udp;                                 // UDP index in the library
    std::vector<std::pair<int, int>> patch;  // (row * width + column, code)
    const char* message;
  };
  const std::vector<Case> cases = {
      // An edge (r) in an input column of a combinational UDP.
      {"udp_comb", 0, {{1, 9}},
       "<22229> ABORT: Element m has an invalid UDP type 'udp_mux'.\nInvalid UDP table data 9. Please recompile.\n"},
      // A code that is no symbol in the output column.
      {"udp_level", 0, {{4, 5}},
       "<22229> ABORT: Element l has an invalid UDP type 'udp_latch'.\nInvalid UDP table data 5. Please "
       "recompile.\n"},
      // Two edges in the third row of a sequential UDP.
      {"udp_edge", 0, {{2 * 5, 9}, {2 * 5 + 1, 9}},
       "<22225> ABORT: Element f1 has an invalid UDP type 'udp_dffr'.\nMultiple edge values for table entry number "
       "3. Please recompile.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(compile(dir, c.top));
    std::string bytes = kyp::test::read_file(dir / (std::string(c.top) + ".prm"));
    int width = 0;
    const size_t table = table_offset(bytes, c.udp, &width);
    for (auto [pos, code] : c.patch) {
      // The patch positions above assume these row widths.
      ASSERT_LT(table + static_cast<size_t>(pos), bytes.size());
      bytes[table + static_cast<size_t>(pos)] = static_cast<char>(code);
    }
    kyp::test::write_file(dir / (std::string(c.top) + ".prm"), bytes);
    RunResult r = load_process(dir, c.top);
    EXPECT_EQ(r.status, 18) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nloaded\n"), std::string::npos) << r.out;
  }
}

}  // namespace
