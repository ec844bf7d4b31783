// The browser's hot paths: loading a circuit of 250,000 elements in a
// three-level hierarchy with a list of 1,000,000 faults and counting every
// block; opening a 200 MB VCD file and answering 1,000 value lookups. The
// counter peak_MB is the process's peak resident size after the run (the
// VCD file is never held in memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/fault_file.h"
#include "kyptcl/vcd_reader.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xptio.h"

namespace {

namespace fs = std::filesystem;
constexpr int kElements = 250000;
constexpr int kNets = kElements + 2;

double peakMB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

fs::path workDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("kyptcl_bench_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A circuit of two-input elements named b<i>.c<j>.g<k>, its name file and
// a fault list of four faults per element.
std::string makeCircuit() {
  const std::string model = (workDir() / "big").string();
  if (fs::exists(model + ".flt")) return model;
  FILE* ckt = std::fopen((model + ".ckt").c_str(), "wb");
  kyp_ckt_header h{};
  h.flags = KYP_CKT_FLAG_VERILOG;
  h.elements = kElements;
  h.elem_size = kElements * 36;
  h.nets = kNets;
  h.version = KYP_CKT_VERSION;
  xptfPutCktHeader(ckt, &h);
  for (int k = 1; k <= kElements; ++k) {
    kyp_ckt_element e{36, 1, 3};
    xptfPutElement(ckt, &e);
    const kyp_ckt_pin pins[3] = {{1, k + 2}, {2, 1 + k % 2}, {2, k + 1}};
    for (const auto& p : pins) xptfPutElementPort(ckt, &p);
  }
  std::fclose(ckt);
  FILE* nnm = std::fopen((model + ".nnm").c_str(), "w");
  for (int n = 1; n <= kNets; ++n) std::fprintf(nnm, "%5d\t%5d %5d %5d\tn%d\n", n, 1, 1, 0, n);
  for (int k = 1; k <= kElements; ++k)
    std::fprintf(nnm, "%5d  b%d.c%d.g%d\n", k, (k - 1) / 25000, (k - 1) / 500, k);
  std::fclose(nnm);
  FILE* flt = std::fopen((model + ".flt").c_str(), "w");
  FILE* stamp = std::fopen((model + ".ckt").c_str(), "rb");
  xpt_set_ckt_stamp(fileno(stamp), 0, 0);
  std::fclose(stamp);
  xpt_put_flt_header(flt, kElements * 4);
  std::mt19937 rng(7);
  for (int k = 1; k <= kElements; ++k)
    for (int f = 0; f < 4; ++f) std::fprintf(flt, "%d\t%d\t%d\t%d\n", k, 1 + f / 2, f % 2, static_cast<int>(rng() % 11));
  std::fclose(flt);
  return model;
}

void countBlocks(FaultFileObj* ff, const BlockNode* b, int64_t* sum) {
  BlockCounts c;
  faultFileGetNodeStats(ff, b, &c, true);
  *sum += c.total;
  for (const auto& child : b->children) countBlocks(ff, child.get(), sum);
}

void BM_LoadAndCountEveryBlock(benchmark::State& state) {
  xpt_init_kyp_prim();
  const std::string model = makeCircuit();
  for (auto _ : state) {
    CircuitTree* tree = readCircuitHierarchy(model);
    FaultFileObj* ff = readFaultFile(model + ".flt", tree);
    if (!tree || !ff) {
      state.SkipWithError("load failed");
      break;
    }
    int64_t sum = 0;
    countBlocks(ff, tree->top.get(), &sum);
    benchmark::DoNotOptimize(sum);
    faultFileDelete(ff);
    circuitTreeDelete(tree);
  }
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(BM_LoadAndCountEveryBlock)->Unit(benchmark::kMillisecond)->Iterations(2);

std::string makeVcd() {
  const std::string path = (workDir() / "big.vcd").string();
  if (fs::exists(path)) return path;
  FILE* fp = std::fopen(path.c_str(), "w");
  std::fputs("$timescale 1ns $end\n$var wire 1 ! a $end\n$var wire 1 \" b $end\n$var wire 1 # c $end\n"
             "$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n0#\n$end\n",
             fp);
  std::mt19937 rng(3);
  int64_t t = 0;
  while (std::ftell(fp) < 200L * 1000 * 1000) {
    t += 1 + rng() % 9;
    std::fprintf(fp, "#%lld\n%d!\n", static_cast<long long>(t), static_cast<int>(rng() & 1));
    if (rng() % 4 == 0) std::fprintf(fp, "%d\"\n", static_cast<int>(rng() & 1));
  }
  std::fclose(fp);
  return path;
}

void BM_VcdOpenAndLookups(benchmark::State& state) {
  const std::string path = makeVcd();
  for (auto _ : state) {
    std::string error;
    VcdReader* r = openVcd(path, &error);
    if (!r) {
      state.SkipWithError(error.c_str());
      break;
    }
    const int64_t last = r->index.back().time;
    std::mt19937_64 rng(5);
    char v;
    int64_t when;
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += eventBefore(r, i % 2 ? "!" : "\"", static_cast<int64_t>(rng() % last), &v, &when);
    benchmark::DoNotOptimize(found);
    KypDeleteVcd(r);
  }
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(BM_VcdOpenAndLookups)->Unit(benchmark::kMillisecond)->Iterations(1);

// The lookups alone, on a reader opened once: 1,000 value lookups at random
// times, each reading from its index entry to the first later time stamp.
// The generated dump opened once; null (the run marked skipped) on failure.
VcdReader* openBenchVcd(benchmark::State& state) {
  std::string error;
  VcdReader* r = openVcd(makeVcd(), &error);
  if (!r) state.SkipWithError(error.c_str());
  return r;
}

void BM_VcdLookups(benchmark::State& state) {
  VcdReader* r = openBenchVcd(state);
  if (!r) return;
  const int64_t last = r->index.back().time;
  std::mt19937_64 rng(5);
  for (auto _ : state) {
    char v;
    int64_t when;
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += eventBefore(r, i % 2 ? "!" : "\"", static_cast<int64_t>(rng() % last), &v, &when);
    benchmark::DoNotOptimize(found);
  }
  state.counters["s_per_lookup"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  KypDeleteVcd(r);
}
BENCHMARK(BM_VcdLookups)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full scan: the next change of an identifier that the file never uses
// reads the whole 200 MB file line by line.
void BM_VcdFullScan(benchmark::State& state) {
  VcdReader* r = openBenchVcd(state);
  if (!r) return;
  for (auto _ : state) {
    int64_t found = 0, when = 0;
    char v;
    seekToTime(r, 0, &found);
    benchmark::DoNotOptimize(nextEvent(r, "none", &v, &when));
  }
  KypDeleteVcd(r);
}
BENCHMARK(BM_VcdFullScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
