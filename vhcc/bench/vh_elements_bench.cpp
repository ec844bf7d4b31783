// Vector elements and aggregates at design scale: 10^5 eight-bit signals,
// each read in one of 1,000 process scopes (8·10^5 element identifiers and
// as many process-local copies), and 10^4 aggregates of 8192 positions
// counted against their target. Each benchmark reports its time per item
// (items/s) and the process's peak resident memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {
namespace {

// Times signal_reference on signals read from process scopes, and count_vector_association on one
// prebuilt aggregate. Both benchmarks work through globals: the first sets currentscope and
// pofscope, the second current_left and current_right, and each gives them fixed values again when
// it ends. The predefined environment is set up once per process, by whichever benchmark runs
// first.
void peak_memory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields MiB.
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void environment() {
  static bool done = false;
  if (!done) {
    done = true;
    environment_init();
  }
}

// A fresh pof scope named `name` inside the current scope.
scope_record* open_scope(const std::string& name) {
  yystype_record v{};
  v.token = new_token(XIDENT, save_string(name.c_str()));
  enter_new_pof_scope(&v, IC_ENTITY);
  pofscope = currentscope;
  return currentscope;
}

// Only the reads are timed. Building the scopes, declaring the signals and opening the processes
// happen while the timer is paused.
void BM_SignalReadsInProcesses(benchmark::State& state) {
  environment();
  constexpr int kSignals = 100000, kProcesses = 1000;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    currentscope = nullptr;
    scope_record* program = enter_new_scope();
    program->outer = predefined_VHDL_scope;
    // The counter gives each iteration's architecture its own name: arch0, then arch1.
    scope_record* architecture = open_scope("arch" + std::to_string(run++));
    type_record* byte = build_vector_type(7, 0, ptr2bit_vector);
    std::vector<id_record*> signals;
    signals.reserve(kSignals);
    for (int s = 0; s < kSignals; ++s) {
      yystype_record v{};
      v.token = new_token(XIDENT, save_string(("s" + std::to_string(s)).c_str()));
      // declare_ident leaves the new identifier in v.id. The signals are declared while the
      // architecture is the current scope, before any process is opened, so they belong to the
      // architecture.
      declare_ident(&v, IC_SIGNAL);
      v.id->type = byte;
      signals.push_back(v.id);
    }
    std::vector<scope_record*> processes;
    for (int p = 0; p < kProcesses; ++p) {
      // open_scope nests inside the current scope and makes the new one current. Going back to the
      // architecture each time makes the processes siblings; without it, each would sit inside the
      // one before.
      currentscope = architecture;
      processes.push_back(open_scope("p" + std::to_string(p)));
    }
    init_entity_declaration();
    state.ResumeTiming();
    for (int s = 0; s < kSignals; ++s) {
      // Signals are dealt out in turn: signal 2345 is read in process 345. Each process reads 100
      // signals, and each signal is read once.
      currentscope = pofscope = processes[static_cast<std::size_t>(s % kProcesses)];
      yystype_record read{};
      read.head = read.tail = new_cons(signals[static_cast<std::size_t>(s)], nullptr);
      // The read covers 7 down to 0, the full vector, which is why the item count is multiplied by
      // 8.
      read.vleft = 7;
      read.vright = 0;
      signal_reference(&read);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSignals * 8);
  peak_memory(state);
  currentscope = pofscope = predefined_VHDL_scope;
}
BENCHMARK(BM_SignalReadsInProcesses)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AggregatesOf8192Positions(benchmark::State& state) {
  environment();
  constexpr int kAggregates = 10000;
  // (0 .. 99 positional, 100 to 4095 => a, 4096 => b, others => c) for 8191 downto 0.
  slisp_object* positional = nullptr;
  for (int k = 0; k < 100; ++k) positional = new_cons(make_integer(1), positional);
  slisp_object* range = new_cons(to_tok, new_cons(make_integer(100), new_cons(make_integer(4095), nullptr)));
  // Each association is a cons of its choice list and its value; a null choice list marks the
  // positional values. The positions add up as 100 positional, 3,996 for 100 to 4095, one for 4096
  // and 4,095 left to others, 8,192 in all.
  slisp_object* associations =
      new_cons(new_cons(nullptr, positional),
               new_cons(new_cons(new_cons(range, nullptr), make_integer(0)),
                        new_cons(new_cons(new_cons(make_integer(4096), nullptr), make_integer(1)),
                                 new_cons(new_cons(new_cons(others_tok, nullptr), make_integer(0)), nullptr))));
  // The target bounds must be in place before counting: 8191 down to 0 gives the 8,192 positions.
  current_left = 8191;
  current_right = 0;
  for (auto _ : state) {
    int total = 0;
    for (int a = 0; a < kAggregates; ++a) total += count_vector_association(associations);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kAggregates);
  peak_memory(state);
  current_left = current_right = 1;
}
BENCHMARK(BM_AggregatesOf8192Positions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
