// Hot operations of the wide-value library at 1,024, 8,192 and 65,535 bits:
// parse (binary, decimal, hexadecimal), print (binary, decimal), add,
// multiply (operands of half the width, so that the product fits) and
// compare. Each result is released here (the library itself never frees),
// so the figures show one operation's cost; `peak_rss_kb` is the process's
// peak resident memory after the run.
#include <sys/resource.h>

#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "lib/xpt/xpt_sf.h"
#include "vhcc/gv/gv_value.h"
#include "vhcc/gv/gv_wbv.h"

namespace {

using namespace vh;

// Times single library operations on wide values built from fixed seeds. Each benchmark prepares
// its operands before the loop, runs one operation per pass (two for compare), and passes the
// result to DoNotOptimize so that the compiler cannot drop the work. Vectors created inside a loop
// are released there, so that release is part of the measured time. Every benchmark ends in peak,
// which adds the memory and throughput counters.
void release(Wbv* v) {
  if (!v) return;
  sf_free(v->bits);
  sf_free(v);
}

// The same seed gives the same text on each run. The first character is forced to '1' so that the
// value really has n significant bits; n must be at least 1.
std::string random_bits(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '0');
  for (char& c : s) c = rng() & 1 ? '1' : '0';
  s[0] = '1';
  return s;
}

void peak(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // ru_maxrss is a high-water mark of the whole process, so a benchmark also reports the peak
  // reached by those run before it.
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
  // Counts bits as items: 1,000 iterations at 1,024 bits report 1,024,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParseBinary(benchmark::State& state) {
  const std::string text = random_bits(static_cast<std::size_t>(state.range(0)), 1);
  for (auto _ : state) {
    Wbv* v = strToWbv(text.c_str(), WBV_BINARY);
    benchmark::DoNotOptimize(v);
    release(v);
  }
  peak(state);
}

void BM_ParseHex(benchmark::State& state) {
  std::string text;
  std::mt19937 rng(2);
  // One hexadecimal digit stands for four bits: 1,024 bits take 256 digits, and 65,535 bits round
  // down to 16,383 digits, or 65,532 bits.
  for (long k = 0; k < state.range(0) / 4; ++k) text += "0123456789abcdef"[rng() & 15];
  for (auto _ : state) {
    Wbv* v = strToWbv(text.c_str(), WBV_HEX);
    benchmark::DoNotOptimize(v);
    release(v);
  }
  peak(state);
}

void BM_ParseDecimal(benchmark::State& state) {
  const std::string text = wbvToStr(strToWbv(random_bits(static_cast<std::size_t>(state.range(0)), 3).c_str(), 0), 2);
  for (auto _ : state) {
    Wbv* v = strToWbv(text.c_str(), WBV_DECIMAL);
    benchmark::DoNotOptimize(v);
    release(v);
  }
  peak(state);
}

void BM_PrintBinary(benchmark::State& state) {
  Wbv* v = strToWbv(random_bits(static_cast<std::size_t>(state.range(0)), 4).c_str(), WBV_BINARY);
  for (auto _ : state) benchmark::DoNotOptimize(wbvToStr(v, WBV_BINARY));
  peak(state);
}

void BM_PrintDecimal(benchmark::State& state) {
  Wbv* v = strToWbv(random_bits(static_cast<std::size_t>(state.range(0)), 5).c_str(), WBV_BINARY);
  for (auto _ : state) benchmark::DoNotOptimize(wbvToStr(v, WBV_DECIMAL));
  peak(state);
}

void BM_Add(benchmark::State& state) {
  // Operands are one bit narrower than the nominal width, so that a carry still fits: two
  // 65,534-bit numbers sum to at most 65,535 bits.
  Wbv* a = strToWbv(random_bits(static_cast<std::size_t>(state.range(0)) - 1, 6).c_str(), WBV_BINARY);
  Wbv* b = strToWbv(random_bits(static_cast<std::size_t>(state.range(0)) - 1, 7).c_str(), WBV_BINARY);
  for (auto _ : state) {
    Wbv* r = wbvAdd(a, b);
    benchmark::DoNotOptimize(r);
    release(r);
  }
  peak(state);
}

void BM_Multiply(benchmark::State& state) {
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  Wbv* a = strToWbv(random_bits(half, 8).c_str(), WBV_BINARY);
  // The second operand gives up one more bit because wbvMultiply reserves na + nb + 1 bits: 512 +
  // 511 + 1 is 1,024.
  Wbv* b = strToWbv(random_bits(half - 1, 9).c_str(), WBV_BINARY);
  for (auto _ : state) {
    Wbv* r = wbvMultiply(a, b);
    benchmark::DoNotOptimize(r);
    release(r);
  }
  peak(state);
}

void BM_Compare(benchmark::State& state) {
  const std::string bits = random_bits(static_cast<std::size_t>(state.range(0)), 10);
  Gv* a = gvNew(WBV_BINARY, bits.c_str(), 0);
  Gv* b = gvNew(WBV_BINARY, bits.c_str(), 0);                    // equal: scans every bit
  Gv* c = gvNew(WBV_BINARY, bits.substr(8).c_str(), 0);  // narrower: aligned in the scratch
  for (auto _ : state) {
    benchmark::DoNotOptimize(gvEQ(a, b));
    benchmark::DoNotOptimize(gvGT(a, c));
  }
  peak(state);
}

// Begins with an arrow because BENCHMARK yields a pointer to the registered benchmark, on which
// these calls are chained.
#define WIDTHS ->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_ParseBinary) WIDTHS;
BENCHMARK(BM_ParseHex) WIDTHS;
BENCHMARK(BM_ParseDecimal) WIDTHS;
BENCHMARK(BM_PrintBinary) WIDTHS;
BENCHMARK(BM_PrintDecimal) WIDTHS;
BENCHMARK(BM_Add) WIDTHS;
BENCHMARK(BM_Multiply) WIDTHS;
BENCHMARK(BM_Compare) WIDTHS;

}  // namespace
