// The handle interface on a database of 1,000 input signals and 10^5
// vector rows (repeat 1 to 3, three time plates), built row by row through
// the interface (create, time plate, one state per row), closed, reopened
// and read back cycle by cycle the way the converter reads it: the row by
// cycle, its time plate and the state of every column. Wall time of each
// phase, the database size and the peak memory are reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"

namespace fs = std::filesystem;

namespace {

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double dir_mb(const fs::path& dir) {
  uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) n += e.file_size();
  return static_cast<double>(n) / (1024.0 * 1024.0);
}

void BM_ConverterReadByCycle(benchmark::State& state) {
  const int signals = 1000;
  const int rows = 100000;
  fs::path top = fs::temp_directory_path() / ("pif_bench" + std::to_string(getpid()));
  fs::create_directories(top);
  setenv("QRBDIR", top.c_str(), 1);
  std::string path = (top / "db").string();
  for (auto _ : state) {
    fs::remove_all(path);
    auto t0 = std::chrono::steady_clock::now();
    PIFdbHandle db = PIFdataBaseOpen(path.c_str(), 1, signals, 64);
    std::vector<PIFobjId> sig;
    for (int i = 0; i < signals; ++i) sig.push_back(PIFsignalCreate(db, ("s" + std::to_string(i)).c_str(), 0));
    PIFobjId plates[3];
    for (int p = 0; p < 3; ++p) {
      WDBtimePlate* tp = WDBtimePlateNew();
      tp->name = PBcopyStr(("tp" + std::to_string(p)).c_str());
      tp->period = TIME{0, 10000 * (p + 1)};
      plates[p] = WDBidtoPIFid(db, WDBtimePlateInsert(WDBtoWDBid(db), tp), PIF_TIMEPLATE);
    }
    long long cycles = 0;
    PIFdataBaseDeferUpdate(db);
    for (int r = 0; r < rows; ++r) {
      WDBkey k = zeroKey;
      k.rows = r;
      k.type = 5;
      PIFobjId row = PIFpatternRowCreate(db, -1, &k, 0, -1);
      int repeat = 1 + r % 3;
      cycles += repeat;
      if (repeat > 1) PIFpatternRowSetRepeat(db, row, nullptr, -1, -1, repeat);
      PIFpatternRowSetTimePlate(db, row, nullptr, -1, -1, plates[r % 3]);
      PIFpatternRowSetState(db, row, nullptr, -1, -1, sig[static_cast<size_t>(r % signals)], 0, 1 + r % 2);
    }
    PIFdataBaseResumeUpdate(db);
    PIFdataBaseClose(db);
    state.counters["build_s"] = since(t0);
    state.counters["db_MB"] = dir_mb(path);

    auto t1 = std::chrono::steady_clock::now();
    db = PIFdataBaseOpen(path.c_str(), 1, signals, 64);
    long long sum = 0;
    for (long long c = 0; c < cycles; ++c) {
      WDBkey k = zeroKey;
      k.cycles = static_cast<int32_t>(c);
      if (PIFpatternRowInq(db, &k, WDB_BY_CYCLE, -1) == -1) state.SkipWithError("cycle not found");
      sum += PIFpatternRowInqTimePlate(db, -1, &k, WDB_BY_CYCLE, -1);
      for (PIFobjId s : sig) sum += PIFpatternRowInqState(db, -1, &k, WDB_BY_CYCLE, -1, s, 0);
    }
    PIFdataBaseClose(db);
    benchmark::DoNotOptimize(sum);
    state.counters["read_s"] = since(t1);
    state.counters["cycles"] = static_cast<double>(cycles);
  }
  state.counters["peak_MB"] = peak_mb();
  fs::remove_all(top);
}
BENCHMARK(BM_ConverterReadByCycle)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

