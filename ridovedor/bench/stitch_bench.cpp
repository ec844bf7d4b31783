// Whole stitching runs (map file, command file, Verilog, planning, every
// output file) on generated netlists of 10^4 and 10^5 flip-flops: flat, and
// hierarchical with 100 blocks defined after the top; full scan, and
// partial scan with 10 chains. Time per flip-flop must stay flat; the peak
// resident size is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "ridovedor/cmdfile.h"
#include "ridovedor/logic.h"
#include "ridovedor/mapfile.h"
#include "ridovedor/verilog_in.h"

using namespace rv;
namespace fs = std::filesystem;

namespace {

const char kLib[] =
    "module sdff (D, SI, TE, CK, Q); input D, SI, TE, CK; output Q; endmodule\n"
    "module inv (Z, A); input A; output Z; not (Z, A); endmodule\n"
    "module tbuf (Z, A); input A; output Z; buf (Z, A); endmodule\n"
    "module dff (CK, Q, D); input CK, D; output Q; endmodule\n";
const char kMap[] =
    "rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q\n"
    "gate inv inv (Out, In0)\ngate tree_buf tbuf (Out, In0)\n";

// n flip-flops; with blocks > 0 they sit in `blocks` block modules after the
// top; with blocks -1 two instance levels down: 100 instances of one middle
// module, each holding instances of one leaf module of two flip-flops (so a
// partial scan makes a module copy per instance path).
void write_design(const fs::path& dir, int n, int blocks, int chains) {
  std::ofstream v(dir / "d.v"), c(dir / "c.cmd");
  std::vector<std::string> ffs;
  if (blocks < 0) {
    const int mids = 100, leaves = std::max(1, n / (mids * 2));
    v << "module top (CK, I, O);\ninput CK, I;\noutput O;\n";
    for (int m = 0; m < mids; ++m)
      v << "  mid u" << m << " (CK, " << (m ? "o" + std::to_string(m - 1) : std::string("I")) << ", o" << m << ");\n";
    v << "  buf b (O, o" << mids - 1 << ");\nendmodule\n";
    v << "module mid (CK, I, O);\ninput CK, I;\noutput O;\n";
    for (int l = 0; l < leaves; ++l)
      v << "  leaf v" << l << " (CK, " << (l ? "w" + std::to_string(l - 1) : std::string("I")) << ", w" << l << ");\n";
    v << "  buf b (O, w" << leaves - 1 << ");\nendmodule\n";
    v << "module leaf (CK, I, O);\ninput CK, I;\noutput O;\n  dff f0 (CK, q0, d0);\n  not g0 (d0, I);\n"
         "  dff f1 (CK, q1, d1);\n  not g1 (d1, q0);\n  buf b (O, q1);\nendmodule\n";
    for (int m = 0; m < mids; ++m)
      for (int l = 0; l < leaves; ++l)
        for (int f = 0; f < 2; ++f)
          ffs.push_back("u" + std::to_string(m) + ".v" + std::to_string(l) + ".f" + std::to_string(f));
  } else if (blocks == 0) {
    v << "module top (CK, I, O);\ninput CK, I;\noutput O;\n";
    for (int i = 0; i < n; ++i) {
      std::string k = std::to_string(i), prev = i ? "q" + std::to_string(i - 1) : "I";
      v << "  dff f" << k << " (CK, q" << k << ", d" << k << ");\n  not g" << k << " (d" << k << ", " << prev << ");\n";
      ffs.push_back("f" + k);
    }
    v << "  buf b (O, q" << n - 1 << ");\nendmodule\n";
  } else {
    int per = n / blocks;
    v << "module top (CK, I, O);\ninput CK, I;\noutput O;\n";
    for (int b = 0; b < blocks; ++b) {
      std::string in = b ? "o" + std::to_string(b - 1) : "I";
      v << "  blk" << b << " u" << b << " (CK, " << in << ", o" << b << ");\n";
    }
    v << "  buf b (O, o" << blocks - 1 << ");\nendmodule\n";
    for (int b = 0; b < blocks; ++b) {
      v << "module blk" << b << " (CK, I, O);\ninput CK, I;\noutput O;\n";
      for (int i = 0; i < per; ++i) {
        std::string k = std::to_string(i), prev = i ? "q" + std::to_string(i - 1) : "I";
        v << "  dff f" << k << " (CK, q" << k << ", d" << k << ");\n  not g" << k << " (d" << k << ", " << prev << ");\n";
        ffs.push_back("u" + std::to_string(b) + ".f" + k);
      }
      v << "  buf b (O, q" << per - 1 << ");\nendmodule\n";
    }
  }
  for (int k = 0; k < chains; ++k) {
    c << "SCN_CHAIN c" << k << " MD 1 SM DATA_IN 1 SI" << k << " DATA_OUT 1 SO" << k << " CLOCK 1 SC CONTROL 1 TE\n";
    if (chains > 1)
      for (std::size_t i = static_cast<std::size_t>(k); i < ffs.size(); i += static_cast<std::size_t>(chains))
        c << "SCN_CHAIN_EL c" << k << " 1 " << ffs[i] << "\n";
  }
  std::ofstream(dir / "lib.v") << kLib;
  std::ofstream(dir / "m.map") << kMap;
}

void BM_Stitch(benchmark::State& state) {
  int n = static_cast<int>(state.range(0)), blocks = static_cast<int>(state.range(1));
  int chains = static_cast<int>(state.range(2));
  fs::path dir = fs::temp_directory_path() / ("rv_stitch_bench_" + std::to_string(n) + "_" + std::to_string(blocks) +
                                              "_" + std::to_string(chains));
  fs::create_directories(dir / "out");
  write_design(dir, n, blocks, chains);
  std::string lib = (dir / "lib.v").string(), src = (dir / "d.v").string(), out = (dir / "out").string();
  for (auto _ : state) {
    scan_full = chains == 1;
    Mapfile map;
    map.read((dir / "m.map").c_str());
    CommandFile cmd;
    cmd.read((dir / "c.cmd").c_str(), scan_full, 0);
    zDataBase db;
    zVERILOG_in reader;
    const char* libs[] = {lib.c_str(), nullptr};
    const char* srcs[] = {src.c_str(), nullptr};
    reader.read(db, libs, 1);
    reader.read(db, srcs, 0);
    Logic logic(db, map, cmd, "bench", out.c_str());
    logic.set_top("top");
    benchmark::DoNotOptimize(scan_full ? logic.full_scan(0) : logic.partial_scan(0));
    db.clear();
  }
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * n);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Stitch)
    ->Args({10000, 0, 1})
    ->Args({100000, 0, 1})
    ->Args({10000, 100, 1})
    ->Args({100000, 100, 1})
    ->Args({10000, 0, 10})
    ->Args({100000, 0, 10})
    ->Args({10000, 100, 10})
    ->Args({100000, 100, 10})
    // Partial scan, 16 chains: flat, and with the flip-flops two levels down.
    // Two levels down, before the output check went by file key: 1.31 s and
    // 2.58 s for 10^4 and 2 x 10^4; now 0.43 s, 0.80 s and 4.6 s for 10^5
    // (flat 0.44 s, 0.60 s, 3.8 s).
    ->Args({10000, 0, 16})
    ->Args({10000, -1, 16})
    ->Args({20000, 0, 16})
    ->Args({20000, -1, 16})
    ->Args({100000, 0, 16})
    ->Args({100000, -1, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
