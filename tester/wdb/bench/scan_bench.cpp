// Scan hot paths: a chain of 32768 cells with 10^4 scan states (create and
// fill, save, reopen, read every state in binary and hexadecimal), and the
// unrolling of 10^3 scan rows of a 1000-cell chain into plain rows. Each
// phase's wall time, the wdb.st size and the peak memory are reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/wdbsignal.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(getpid())); }

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

constexpr int kMask = WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_SCANSTATES;

void BM_ScanStates(benchmark::State& st) {
  for (auto _ : st) {
    fs::path dir = scratch("wdbscanbench");
    fs::remove_all(dir);
    setQRB_tmpdir(fs::temp_directory_path().c_str());
    int db = WDBopen(dir.c_str(), 1, 8, 8, kMask);
    auto t = std::chrono::steady_clock::now();
    int reg = WDBscanRegisterCreate(db, "R", 32767, 0, 3);
    std::string hex(8192, '0');
    std::vector<int> states;
    for (int i = 0; i < 10000; ++i) {
      int s = WDBscanStateCreate(db, ("S" + std::to_string(i)).c_str());
      hex[static_cast<size_t>(i % 8192)] = "0123456789ABCDEF"[i % 16];
      WDBsetStateFmt(db, s, reg, 3, hex.c_str());
      states.push_back(s);
    }
    st.counters["create_s"] = since(t);
    t = std::chrono::steady_clock::now();
    WDBclose(db);
    st.counters["save_s"] = since(t);
    st.counters["wdb_st_MB"] = static_cast<double>(fs::file_size(dir / "wdb.st")) / 1e6;
    t = std::chrono::steady_clock::now();
    db = WDBopen(dir.c_str(), 1, 8, 8, kMask);
    st.counters["reopen_s"] = since(t);
    t = std::chrono::steady_clock::now();
    size_t chars = 0;
    for (int s : states)
      for (int radix : {0, 3}) {
        char* text = WDBinqStateFmt(db, s, reg, radix);
        chars += text ? std::strlen(text) : 0;
        std::free(text);
      }
    st.counters["read_s"] = since(t);
    benchmark::DoNotOptimize(chars);
    WDBclose(db);
    fs::remove_all(dir);
  }
  st.counters["peak_MB"] = peak_mb();
}

void BM_Unroll(benchmark::State& st) {
  for (auto _ : st) {
    fs::path dir = scratch("wdbunrollbench");
    fs::remove_all(dir);
    setQRB_tmpdir(fs::temp_directory_path().c_str());
    int db = WDBopen(dir.c_str(), 1, 8, 64, kMask);
    WDBsignalRec* in = WDBsignalNew();
    in->name = strdup("SI");
    in->direction = 0;
    int si = WDBsignalAdd(db, in);
    WDBsignalRec* out = WDBsignalNew();
    out->name = strdup("SO");
    out->direction = 1;
    int so = WDBsignalAdd(db, out);
    int chain = WDBscanChainCreate(db, "C", si, so);
    int reg = WDBscanRegisterCreate(db, "R", 999, 0, 0);
    WDBmemberInsert(db, chain, -1, reg);
    int state = WDBscanStateCreate(db, "S");
    WDBsetStateFmt(db, state, reg, 3, std::string(250, 'A').c_str());
    for (int i = 0; i < 1000; ++i) {
      WDBpatternRow* row = WDBpatternNew(db);
      row->setType(WDB_ROW_SCAN);
      WDBcreateScanRun(db, row, 2, chain, state);
      WDBkey key = zeroKey;
      key.rows = i;
      WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row);
      WDBpatternFree(db, row);
    }
    auto t = std::chrono::steady_clock::now();
    WDBpatternDeferUpdate(db);
    for (int i = 999; i >= 0; --i) {
      WDBkey key = zeroKey;
      key.rows = i;
      WDBpatternRow* row = WDBpatternInqRowNoScan(db, -1, &key, WDB_BY_ROW);
      int n = 0;
      key.rows = i;
      if (WDBrowConvertToWaveform(db, -1, row, &key, &n) != 1) WDBpatternFree(db, row);
    }
    WDBpatternResumeUpdate(db);
    st.counters["unroll_s"] = since(t);
    st.counters["rows"] = WDBpatternRowCount(db);
    WDBclose(db);
    fs::remove_all(dir);
  }
  st.counters["peak_MB"] = peak_mb();
}

}  // namespace

BENCHMARK(BM_ScanStates)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Unroll)->Iterations(1)->Unit(benchmark::kSecond);
