// Evaluations per second of the storage and user-defined primitives, on
// pre-drawn random input levels (the loop itself does no allocation):
// DFF1, a UDP by its direct table (combinational mux), a sequential UDP
// with edge tables (flip-flop with clear), and a nine-input UDP evaluated
// by scanning its rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lib/xpt/xudpaccess.h"
#include "sim/kernel/sim_dff.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_udp.h"
#include "sim/sim_udp_table.h"

namespace {

// The benchmarks here replay levels drawn before timing starts, so random number generation stays
// out of the measured loop. The flip-flop case builds a bare element, pins and nets by hand, while
// the UDP cases turn row lists into a descriptor and share one loop that feeds the output back as
// the next current state. This constant sets how many input sets are drawn per run.
constexpr int kDraws = 4096;

// One level in eight is x (2) and the rest split evenly between 0 and 1; the fixed seed repeats
// the same sequence in every run.
std::vector<uint8_t> draw_levels(int per_eval, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(static_cast<size_t>(kDraws) * static_cast<size_t>(per_eval));
  for (auto& x : v) x = static_cast<uint8_t>(rng() % 8 == 0 ? 2 : rng() % 2);
  return v;
}

void BM_Dff1(benchmark::State& st) {
  sim_net nets[2] = {};
  sim_net* saved = net_array;
  // net_array is global, so the local two-net array must be swapped out again before this function
  // returns.
  net_array = nets;
  sim_el_pin pins[5] = {};
  pins[0].net = 1;
  sim_el el{};
  el.type = 49;
  el.inputs = 4;
  el.state = sim_get_dff1_init_state(0, 2);
  vector_count = 2;
  const auto v = draw_levels(2, 1);
  pins[3].value = pins[4].value = LS_A1;
  size_t i = 0;
  for (auto _ : st) {
    pins[1].value = v[i];
    pins[2].value = v[i + 1];
    const int q = dff1(pins, &el);
    nets[1].pending_value = static_cast<uint8_t>(q);
    benchmark::DoNotOptimize(q);
    i = (i + 2) % v.size();
  }
  net_array = saved;
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Dff1);

// A descriptor built from library codes (2 = 0, 3 = 1, 4 = x, 6 = b, 7 = ?,
// 8 = -, 9 = r, 13 = *, 21 = (?0), 14 = (0x)).
struct LibUdp {
  kyp_udp u{};
  std::vector<unsigned char> table;
  std::vector<char*> names;
  udp_type t{};
  LibUdp(int inputs, bool sequential, std::vector<std::vector<unsigned char>> rows) {
    u.inputs = inputs;
    u.kind = sequential ? KYP_UDP_SEQUENTIAL : KYP_UDP_COMBINATIONAL;
    u.rows = static_cast<int32_t>(rows.size());
    u.width = inputs + 1 + (sequential ? 1 : 0);
    for (auto& r : rows) table.insert(table.end(), r.begin(), r.end());
    // The descriptor keeps raw pointers into this object's own vectors, so take them only after
    // the vectors are filled, and do not copy the object.
    u.table = table.data();
    static char name[] = "bench_udp";
    static char pin[] = "p";
    u.name = name;
    names.assign(static_cast<size_t>(inputs), pin);
    u.in_names = names.data();
    t.inputs = inputs;
    t.has_state = sequential ? 1 : 0;
    t.row_width = u.width;
    t.init_output = LOGIC_STATE_NONE;
    udp_build_tables(u, &t, "bench");
  }
};

void run_udp(benchmark::State& st, const LibUdp& d) {
  const int n = d.t.inputs;
  const auto v = draw_levels(n, 2);
  uint8_t levels[18];
  uint8_t state = 0;
  int S = 2;
  size_t i = 0;
  for (auto _ : st) {
    for (int k = 0; k < n; ++k) levels[k] = v[i + static_cast<size_t>(k)];
    // The current output sits just after the inputs, so n may be at most 17 with this buffer.
    levels[n] = static_cast<uint8_t>(S);
    S = udp_eval_levels(&d.t, levels, S, &state);
    benchmark::DoNotOptimize(S);
    // Wrapping one set early keeps i + n inside the draws: with n = 3, i returns to 0 at 12285 of
    // 12288.
    i = (i + static_cast<size_t>(n)) % (v.size() - static_cast<size_t>(n));
  }
  st.SetItemsProcessed(st.iterations());
}

// The third input selects: 0 passes the first, 1 the second. The last two rows keep the output
// known under an x select when both data inputs agree.
void BM_UdpDirectMux(benchmark::State& st) {
  static const LibUdp mux(3, false,
                          {{2, 7, 2, 2}, {3, 7, 2, 3}, {7, 2, 3, 2}, {7, 3, 3, 3}, {2, 2, 4, 2}, {3, 3, 4, 3}});
  run_udp(st, mux);
}
BENCHMARK(BM_UdpDirectMux);

void BM_UdpEdgeFlipFlop(benchmark::State& st) {
  static const LibUdp dff(3, true,
                          {{7, 7, 2, 7, 2},
                           {2, 9, 7, 7, 2},
                           {3, 9, 3, 7, 3},
                           {7, 21, 7, 7, 8},
                           {2, 14, 7, 2, 2},
                           {13, 7, 7, 7, 8},
                           {7, 7, 22, 7, 8}});
  run_udp(st, dff);
}
BENCHMARK(BM_UdpEdgeFlipFlop);

void BM_UdpRowScan9(benchmark::State& st) {
  std::vector<std::vector<unsigned char>> rows;
  rows.push_back(std::vector<unsigned char>(9, 3));
  rows.back().push_back(3);
  for (int k = 0; k < 9; ++k) {
    std::vector<unsigned char> r(9, 7);
    r[static_cast<size_t>(k)] = 2;
    r.push_back(2);
    rows.push_back(r);
  }
  // Static, so the tables are built from the first call's rows only. No row covers an x input
  // without a 0.
  static const LibUdp and9(9, false, rows);
  run_udp(st, and9);
}
BENCHMARK(BM_UdpRowScan9);

}  // namespace
