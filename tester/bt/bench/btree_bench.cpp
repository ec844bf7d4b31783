// B-tree hot paths with 10^6 integer keys: insertion (ascending and random),
// lookup, a full cursor scan and deleting half, compressed and plain; the
// same through a keyed workspace. Reports file size and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tester/bt/lio_btree.h"
#include "tester/dp/dp_workspace.h"

namespace {

constexpr int kKeys = 1000000;

std::string scratch(const char* name) {
  // The process id keeps concurrent runs from sharing a file.
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in kilobytes. It is the peak of the whole process, so a benchmark also
  // shows the peak reached by those run before it.
  return u.ru_maxrss / 1024.0;
}

// range(0): compressed; range(1): random order.
void BM_BtreeInsertLookupScanDelete(benchmark::State& state) {
  lioInit();
  const bool compressed = state.range(0) != 0, random = state.range(1) != 0;
  std::vector<int32_t> keys(kKeys);
  std::iota(keys.begin(), keys.end(), 0);
  // A fixed seed gives the same permutation on each run.
  if (random) std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  std::string path = scratch("qrb_bt");
  double size = 0;
  for (auto _ : state) {
    int t = lioCreat2(path.c_str(), 1, LIO_INTEGERS, 0, compressed);
    // Records are k + 1 because lioSearch returns 0 for an absent key, which record 0 for key 0
    // would resemble.
    for (int32_t k : keys) lioInsert(t, &k, k + 1);
    int64_t sum = 0;
    for (int32_t k : keys) sum += lioSearch(t, &k);
    int32_t buf;
    lioFirst(t, &buf);
    // lioFirst has already delivered one key, so the scan makes kKeys - 1 moves.
    for (int i = 1; i < kKeys; ++i) sum += lioNext(t, &buf);
    // Takes every second key in insertion order: the even keys when ascending, a scattered half
    // when shuffled.
    for (int i = 0; i < kKeys; i += 2) lioDelete(t, &keys[i]);
    benchmark::DoNotOptimize(sum);
    // Closing writes the changed nodes and the header, so the size is taken after it.
    lioClose(t);
    size = static_cast<double>(std::filesystem::file_size(path));
  }
  std::filesystem::remove(path);
  state.counters["file_MB"] = size / 1e6;
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_BtreeInsertLookupScanDelete)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_WorkspaceInsertPositionDelete(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  std::string stem = scratch("qrb_ws");
  double size = 0;
  for (auto _ : state) {
    DPinit("/tmp");
    DPcreate2(stem.c_str(), 1, 2, 8, 1, 16, compressed);
    char rec[16] = {};
    // Spreads the counter over two address parts: i = 12345 gives 12 and 345, so addresses ascend.
    for (int i = 0; i < kKeys; ++i) DPinsert(1, DProwAddress{2, i / 1000, i % 1000, nullptr}, rec);
    DPposition(1, firstRow, rec, nullptr);
    // The positioning call does the work; the first nonzero result ends the scan.
    while (DPposition(1, nextRow, rec, nullptr) == 0) {
    }
    DPdelete(1, firstRow, kKeys / 2);
    DPsave(1);
    size = static_cast<double>(std::filesystem::file_size(stem + "k") + std::filesystem::file_size(stem + "d"));
  }
  std::filesystem::remove(stem + "k");
  std::filesystem::remove(stem + "d");
  state.counters["file_MB"] = size / 1e6;
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_WorkspaceInsertPositionDelete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
