// Throughput of the line reader and of dictionary lookups on netlist-sized
// inputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/dict.h"
#include "lib/xpt/xpt_filebuf.h"

namespace {

// Reads a 1,000,000-line file of 40-character lines.
void BM_FileLines(benchmark::State& state) {
  char path[] = "/tmp/xpt_bench_linesXXXXXX";
  const int fd = mkstemp(path);
  std::FILE* f = fdopen(fd, "w");
  for (int i = 0; i < 1000000; ++i) std::fprintf(f, "net_%08d 0101XXZZ @ %d -- comment\n", i, i);
  std::fclose(f);
  for (auto _ : state) {
    xpt_file_buf buf;
    xpt_open_file_buf(&buf, path, "r", nullptr);
    long lines = 0;
    while (xpt_get_file_line(&buf) == 1) ++lines;
    benchmark::DoNotOptimize(lines);
    xpt_close_file_buf(&buf);
    xpt_free_file_buf_mem(&buf);
  }
  std::remove(path);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FileLines)->Unit(benchmark::kMillisecond);

// Inserts and finds 100,000 hierarchical names (a fresh pool each time: the
// pools never give memory back).
void BM_DictNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("top.u" + std::to_string(i % 1000) + ".g" + std::to_string(i));
  for (auto _ : state) {
    dict_init();
    dict* d = makedict();
    for (auto& n : names) dict_insert(n.c_str(), d, n.data());
    long found = 0;
    for (auto& n : names) found += dict_get(n.c_str(), d) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_DictNames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
