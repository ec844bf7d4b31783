// Scanner throughput on a generated 50 MB source (tokens per second, bytes
// per second, peak resident memory) and the hash table's insertion and
// lookup of 10^6 counted-string entries.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vhcc/vh_predefined.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/xht/xht.h"

namespace vh {
namespace {

// Measures yylex by itself, called until it returns 0 over a generated text held in memory, and
// separately the hash table's insertion and lookup. filled_table serves both table benchmarks: it
// is the timed work of one and the preparation of the other. The peak memory covers the whole
// process, so a later benchmark's figure includes the source text and tables of those run before
// it.
void peak_memory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// About 50 MB of VHDL-like text: declarations, assignments with every kind
// of literal, comments and a pragma-free mix of delimiters.
const std::string& source() {
  static std::string text;
  if (text.empty()) {
    // The text stops within one round of lines past 50 MiB, so 52 MiB is enough to avoid
    // reallocating while it grows.
    text.reserve(52u << 20);
    for (int i = 0; text.size() < (50u << 20); ++i) {
      const std::string n = std::to_string(i);
      text += "  signal sig_" + n + " : bit_vector(7 downto 0); -- declaration " + n + "\n";
      text += "  sig_" + n + " <= X\"F_0\" when cnt_" + n + " >= 16#7F# else \"0101\";\n";
      text += "  v := (a + " + n + ") * 2147483648 / 3.5e2 & 'a' & '1';\n";
    }
  }
  return text;
}

void BM_ScanSource(benchmark::State& state) {
  if (!predefined_VHDL_scope) environment_init();  // once per process
  file_name = save_string("bench.vhd");
  const std::string& text = source();
  // Summed over all iterations, so unlike the byte count it must not be multiplied by
  // state.iterations() below.
  std::int64_t tokens = 0;
  for (auto _ : state) {
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    yyin = in;
    yylineno = 1;
    lexinit();
    while (yylex() != 0) ++tokens;
    std::fclose(in);
    yyin = nullptr;
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  peak_memory(state);
}
BENCHMARK(BM_ScanSource)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kEntries = 1000000;

xht_table* filled_table() {
  // An entry is 14 bytes: the integer i in bytes 0 to 3, then the key that xhtMakeStr writes from
  // byte 4. The entry size here and the key offset 4 below have to agree with the entry buffer in
  // the loop.
  xht_layout layout{0, 14, 1 << 20};
  xht_key_desc key{4, XHT_KEY_STRING, "NameStr", 0, 0};
  xht_table* t = xhtCreateHashTable(&layout, &key, nullptr);
  char entry[14];
  for (std::int32_t i = 0; i < kEntries; ++i) {
    std::memcpy(entry, &i, 4);
    xhtMakeStr(t, entry + 4, ("net_" + std::to_string(i)).c_str());
    xhtInsertEntry(t, entry);
  }
  return t;
}

// The timed part covers creating the table and formatting each name as well as inserting; only the
// destruction is left out.
void BM_XhtInsert(benchmark::State& state) {
  for (auto _ : state) {
    xht_table* t = filled_table();
    state.PauseTiming();
    xhtDestroyHashTable(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEntries) * state.iterations());
  peak_memory(state);
}
BENCHMARK(BM_XhtInsert)->Unit(benchmark::kMillisecond);

void BM_XhtLookup(benchmark::State& state) {
  xht_table* t = filled_table();
  std::vector<std::string> names;
  // The names are made beforehand, so the timed loop does lookups without string formatting.
  for (int i = 0; i < kEntries; ++i) names.push_back("net_" + std::to_string(i));
  std::int64_t found = 0;
  for (auto _ : state) {
    // Adds one for each lookup whose result carries no error. Using the result also keeps the
    // compiler from dropping the lookups.
    for (const std::string& n : names) found += xht_error_of(xhtLookupEntry(t, n.c_str())) == 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(kEntries) * state.iterations());
  peak_memory(state);
  xhtDestroyHashTable(t);
}
BENCHMARK(BM_XhtLookup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vh
