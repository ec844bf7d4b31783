// Wall time and peak memory of fodelay on a generated circuit of VHDL origin
// with 10^6 elements and a net attribute file of 10^5 lines, and of srcgen
// -verilog and -vhdl on a generated entity of 10^6 components. Each
// iteration runs the installed program as a child process (fodelay on a
// fresh copy of the circuit); "peak_rss_MB" is the child's peak memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "tools/dump/bench/bench_child.h"

namespace {

namespace fs = std::filesystem;

constexpr int kElements = 1000000;
constexpr int kInputs = 1000;

// Appends the highest byte first: 1000 becomes 00 00 03 e8. The cast to unsigned keeps the shift
// free of sign bits.
void be32(std::string& s, int32_t v) {
  for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff));
}
void be16(std::string& s, int16_t v) {
  s.push_back(static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xff));
  s.push_back(static_cast<char>(v & 0xff));
}
// The stored count includes the zero byte that pads an odd length: "i1" is written with count 2,
// "i10" with count 4 and one zero after it.
void counted(std::string& s, const std::string& t) {
  const size_t size = t.size() + (t.size() & 1);
  be16(s, static_cast<int16_t>(size));
  s += t;
  if (size > t.size()) s.push_back('\0');
}

// The process number in the name keeps benchmark processes running at the same time out of each
// other's files.
fs::path scratch(const char* what) {
  const fs::path dir = fs::temp_directory_path() / (std::string("dump_bench_") + what + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// Two-input NAND gates over 1000 inputs; net k + 1 is driven by gate k.
const fs::path& fodelay_circuit() {
  // Filled on the first call and kept for the process, so the costly generation happens once.
  static fs::path dir;
  if (!dir.empty()) return dir;
  dir = scratch("fodelay");
  // The fixed seed gives the same circuit in each run, which keeps timings comparable.
  std::mt19937 rng(5);
  std::string body;
  for (int g = 0; g < kElements; ++g) {
    // The record's length in bytes, this word included: three leading words, three 8-byte pairs
    // (one output, two inputs) and seven trailing words make 64. It must change with the fields
    // written below.
    be32(body, 12 + 3 * 8 + 7 * 4);
    be32(body, 17);
    be32(body, 3);
    be32(body, 1);
    be32(body, kInputs + g + 1);
    for (int k = 0; k < 2; ++k) {
      be32(body, 2);
      // Gate g draws from nets 1 to kInputs + g, all numbered below its own output, so the circuit
      // has no loops. Gate 0 reads nets 1 to 1000 and drives net 1001.
      be32(body, static_cast<int32_t>(rng() % static_cast<unsigned>(kInputs + g)) + 1);
    }
    for (int32_t w : {10, 12, static_cast<int32_t>(rng() % 50), static_cast<int32_t>(rng() % 50),
                      static_cast<int32_t>(rng() % 8), 6, 6})
      be32(body, w);
  }
  // Built after the body because it stores the body's size, 64 bytes times 10^6 gates; the file
  // then gets the header first.
  std::string ckt;
  be16(ckt, 0);
  be16(ckt, 0);
  be16(ckt, kInputs);
  be16(ckt, kInputs);
  be32(ckt, kElements);
  be32(ckt, static_cast<int32_t>(body.size()));
  be32(ckt, kInputs + kElements);
  be32(ckt, 0);
  be32(ckt, 4);
  for (int k = 1; k <= kInputs; ++k) {
    be32(ckt, k);
    be32(ckt, k);
  }
  std::ofstream(dir / "orig.ckt", std::ios::binary) << ckt << body;
  std::ofstream nnm(dir / "m.nnm");
  // Net n is named N followed by n, and the attribute lines below draw from the same range, so
  // each names a net listed here.
  for (int n = 1; n <= kInputs + kElements; ++n) nnm << n << "\t0 0 0\tN" << n << "\n";
  for (int e = 1; e <= kElements; ++e) nnm << e << "  G" << e << "\n";
  std::ofstream na(dir / "m.na");
  for (int l = 0; l < 100000; ++l) na << "NA N" << (rng() % (kInputs + kElements) + 1) << " (LOAD=" << rng() % 9 << ")\n";
  return dir;
}

// One entity of 10^6 AND components over 1000 input ports and internal nets.
const fs::path& srcgen_design() {
  static fs::path dir;
  if (!dir.empty()) return dir;
  dir = scratch("srcgen");
  std::mt19937 rng(6);
  std::string comps;
  for (int g = 0; g < kElements; ++g) {
    // Again the full record length: five single words and three pairs, 44 bytes. The two zero
    // words at the end belong to the five.
    be32(comps, 20 + 3 * 8);
    be32(comps, 16);
    be32(comps, 3);
    be32(comps, 1);
    be32(comps, kInputs + g + 1);
    for (int k = 0; k < 2; ++k) {
      be32(comps, 2);
      be32(comps, static_cast<int32_t>(rng() % static_cast<unsigned>(kInputs + g)) + 1);
    }
    be32(comps, 0);
    be32(comps, 0);
  }
  std::string smo;
  be16(smo, 0);
  be16(smo, 0);
  be16(smo, kInputs);
  be16(smo, kInputs);
  be32(smo, kElements);
  be32(smo, static_cast<int32_t>(comps.size()));
  be32(smo, kInputs + kElements);
  be32(smo, 0);
  be32(smo, 3);
  for (int k = 1; k <= kInputs; ++k) {
    be32(smo, k);
    be32(smo, k);
  }
  std::ofstream(dir / "big.smo", std::ios::binary) << smo << comps;
  std::string sms;
  be16(sms, kInputs);
  be32(sms, kElements);
  be32(sms, kElements);
  be32(sms, 0);
  be32(sms, 0);
  for (int k = 1; k <= kInputs; ++k) {
    be32(sms, k);
    counted(sms, "i" + std::to_string(k));
  }
  // Component names carry no number, unlike the ports and nets, so they are written in the order
  // of the records in comps.
  for (int g = 0; g < kElements; ++g) counted(sms, "g" + std::to_string(g));
  for (int g = 0; g < kElements; ++g) {
    // The same number that component g drives in big.smo: w0 is net 1001.
    be32(sms, kInputs + g + 1);
    counted(sms, "w" + std::to_string(g));
  }
  std::ofstream(dir / "big.sms", std::ios::binary) << sms;
  return dir;
}

void BM_fodelay(benchmark::State& state) {
  // Called before the loop, so generating the circuit is not timed.
  const fs::path& dir = fodelay_circuit();
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Copied with the timer paused; from the second iteration on m.ckt already exists, and
    // copy_file would fail without the overwrite option.
    fs::copy_file(dir / "orig.ckt", dir / "m.ckt", fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    // The full path is needed because run_child uses execv, which does not search PATH.
    const long kb = run_child(dir, {std::string(KYP_BENCH_ROOT) + "/bin/fodelay", "m"});
    if (kb < 0) {
      state.SkipWithError("fodelay failed");
      return;
    }
    // Keeps the largest peak of the iterations, in kB; dividing by 1024 gives the MB reported.
    peak = std::max(peak, kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_srcgen(benchmark::State& state, const char* mode) {
  // Both modes share this design, generated by whichever runs first.
  const fs::path& dir = srcgen_design();
  long peak = 0;
  for (auto _ : state) {
    const long kb = run_child(dir, {std::string(KYP_BENCH_ROOT) + "/bin/srcgen", mode, "big"});
    if (kb < 0) {
      state.SkipWithError("srcgen failed");
      return;
    }
    peak = std::max(peak, kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}

// The work is done in a child process, whose time this process's CPU clock does not count, so wall
// time is used.
BENCHMARK(BM_fodelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_srcgen, verilog, "-verilog")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_srcgen, vhdl, "-vhdl")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
