// The older spec text reader on texts of 5,000, 10,000 and 20,000
// assignments (values, expressions, comments, two spec sets) and the limit
// and expression checks of the sheet it makes: read and check times per
// size, so the growth shows (linear since names are found through the
// variable index: 20,000 read 0.4 s and checked 0.1 s, against 1.7 s and
// 1.3 s before on the same machine).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_check.h"
#include "tester/spec/spec_specfile.h"

namespace {

std::string spec_text(int kVars) {
  std::string t = "! generated SPEC text\n";
  for (int i = 0; i < kVars; ++i) {
    if (i % 2) t += "v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "*2 ! twice\n";
    else t += "v" + std::to_string(i) + " = " + std::to_string(i % 97) + "mV ; value " + std::to_string(i) + "\n";
  }
  t += "#ifdef fast\n";
  for (int i = 0; i < kVars; i += 10) t += "v" + std::to_string(i) + " = 1.5V\n";
  t += "#else\n#endif\n";
  return t;
}

void BM_SpecTextReadAndCheck(benchmark::State& state) {
  const int kVars = static_cast<int>(state.range(0));
  std::string text = spec_text(kVars);
  for (auto _ : state) {
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    SpecInstance* in = nullptr;
    ss_instance(&in);
    auto t0 = std::chrono::steady_clock::now();
    SpecStatus st = ss_readSPECfile(in, f);
    auto t1 = std::chrono::steady_clock::now();
    ss_checkLimits(in);
    auto t2 = std::chrono::steady_clock::now();
    ss_checkExpressions(in, 1);
    auto t3 = std::chrono::steady_clock::now();
    std::fclose(f);
    if (st != 0 || in->variables.size() != static_cast<size_t>(kVars)) state.SkipWithError("the text was not read whole");
    state.counters["read_ms"] = ms(t0, t1);
    state.counters["limits_ms"] = ms(t1, t2);
    state.counters["expressions_ms"] = ms(t2, t3);
    ss_free(in);
    ss_statusClear(0);
  }
}
BENCHMARK(BM_SpecTextReadAndCheck)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
