// SDB writing and reading of an instance of 20,000 variables (half given by
// expressions, half by values on 8 sites, all with limits) in 4 sets:
// build, write, read and write-back times, file size and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tester/spec/spec_sdb.h"

namespace {

constexpr int kVars = 20000, kSets = 4, kSites = 8;

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

SpecInstance* build() {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  for (int s = 1; s < kSites; ++s) ss_addSite(in, -1, ("Site" + std::to_string(s + 1)).c_str(), nullptr);
  for (int j = 1; j < kSets; ++j) ss_addSpecSet(in, -1, ("Set" + std::to_string(j + 1)).c_str(), 1, nullptr);
  for (int i = 0; i < kVars; ++i) {
    SpecSymbol* v = nullptr;
    ss_newSpec(in, &v);
    ss_setSymbolName(in, v, ("v" + std::to_string(i)).c_str());
    ss_installSheetItem(in, 0, -1, ITEM_VALUE, v);
    for (int j = 0; j < kSets; ++j) {
      in->sheets[0]->currentSet = j;
      if (i % 2) {
        std::string t = "v" + std::to_string(i - 1) + " * " + std::to_string(j + 2) + " + 1ps";
        ss_setSpecExpr(in, v, t.c_str(), 0);
      } else {
        for (int k = 0; k < kSites; ++k) {
          in->currentSite = k;
          SpecValue x{};
          x.unit = SPEC_SECONDS;
          x.value = (i + 1) * 1e-12 * (k + 1) * (j + 1);
          ss_setVarCell(in, v, 4, &x);
        }
        in->currentSite = 0;
      }
      SpecValue lo{}, hi{};
      lo.unit = hi.unit = SPEC_SECONDS;
      lo.value = -1e-9;
      hi.value = 2e-6 * (j + 1);
      ss_setVarCell(in, v, 5, &lo);
      ss_setVarCell(in, v, 7, &hi);
    }
  }
  in->sheets[0]->currentSet = 0;
  return in;
}

std::string write(SpecInstance* in) {
  char* buf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buf, &n);
  ss_writeSDBfile(in, f);
  std::fclose(f);
  std::string s(buf, n);
  std::free(buf);
  return s;
}

void BM_SdbWriteRead(benchmark::State& state) {
  for (auto _ : state) {
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    auto t0 = std::chrono::steady_clock::now();
    SpecInstance* in = build();
    auto t1 = std::chrono::steady_clock::now();
    std::string text = write(in);
    auto t2 = std::chrono::steady_clock::now();
    SpecInstance* back = nullptr;
    ss_instance(&back);
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    auto t3 = std::chrono::steady_clock::now();
    ss_readSDBfile(back, f);
    auto t4 = std::chrono::steady_clock::now();
    std::fclose(f);
    std::string again = write(back);
    auto t5 = std::chrono::steady_clock::now();
    if (again != text) state.SkipWithError("the file read back is written differently");
    state.counters["build_ms"] = ms(t0, t1);
    state.counters["write_ms"] = ms(t1, t2);
    state.counters["read_ms"] = ms(t3, t4);
    state.counters["rewrite_ms"] = ms(t4, t5);
    state.counters["file_MB"] = text.size() / 1048576.0;
    ss_free(back);
    ss_free(in);
    ss_statusClear(0);
  }
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_SdbWriteRead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
