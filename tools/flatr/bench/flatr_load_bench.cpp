// Loading one generated entity of 10^6 components and 10^6 named nets with
// flzLoad: wall time per load (Google Benchmark) and the process's peak
// resident memory (counter peak_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_messages.h"

namespace {

namespace fs = std::filesystem;

// Writes a two-file design, big.smo and big.sms, into a per-process temporary directory, then
// times flzLoad on it three times. Both files derive their counts from this constant, so they stay
// in step.
constexpr int kComps = 1000000;

void be32(std::string& s, int32_t v) {
  unsigned char b[4];
  xpt_put_be32s(b, v);
  s.append(reinterpret_cast<char*>(b), 4);
}
void be16(std::string& s, int16_t v) {
  unsigned char b[2];
  xpt_put_be16s(b, v);
  s.append(reinterpret_cast<char*>(b), 2);
}
// The stored count includes the padding: "g10" is written as 4, then g10 and one NUL, while "g1"
// is written as 2 without padding.
void counted(std::string& s, const std::string& name) {
  const size_t n = name.size() + (name.size() & 1);
  be16(s, static_cast<int16_t>(n));
  s += name;
  s.append(n - name.size(), '\0');
}

// A chain of buffers: port y (net 1) <- g_{n-1} <- ... <- g_0 <- port a (net 2);
// the named nets 3..n+1 link them.
void write_design(const fs::path& dir) {
  // Two ports plus kComps - 1 links give 1000001, which is also the highest net number.
  const int nets = 2 + kComps - 1;
  std::string section;
  section.reserve(static_cast<size_t>(kComps) * 36);
  for (int k = 0; k < kComps; ++k) {
    // Component 0 reads net 2 and drives 3, component 1 reads 3 and drives 4, and the last reads
    // 1000001 and drives port net 1.
    const int in = k == 0 ? 2 : k + 2;
    const int out = k == kComps - 1 ? 1 : k + 3;
    // The record length in bytes counts this word too: nine 32-bit words make 36. A change to the
    // pins must change it, and the reserve above.
    be32(section, 36);
    be32(section, 22);
    be32(section, 2);
    be32(section, 1);
    be32(section, out);
    be32(section, 2);
    be32(section, in);
    be32(section, 0);
    be32(section, 0);
  }
  std::string smo;
  be16(smo, 0);
  be16(smo, 1);
  be16(smo, 1);
  be16(smo, 2);
  be32(smo, kComps);
  // The byte length precedes the section, so the section is built first.
  be32(smo, static_cast<int32_t>(section.size()));
  be32(smo, nets);
  be32(smo, 0);
  be32(smo, 3);
  be32(smo, 1);
  be32(smo, 1);
  be32(smo, 2);
  be32(smo, 2);
  smo += section;
  std::string sms;
  be16(sms, 2);
  be32(sms, kComps);
  // Leaves out the two ports, and must equal the number of nets the last loop names.
  be32(sms, nets - 2);
  be32(sms, 0);
  be32(sms, 0);
  be32(sms, 1);
  counted(sms, "y");
  be32(sms, 2);
  counted(sms, "a");
  for (int k = 0; k < kComps; ++k) counted(sms, "g" + std::to_string(k));
  for (int n = 3; n <= nets; ++n) {
    be32(sms, n);
    counted(sms, "n" + std::to_string(n));
  }
  for (const auto& [name, bytes] : {std::pair{"big.smo", &smo}, std::pair{"big.sms", &sms}}) {
    FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(bytes->data(), 1, bytes->size(), f);
    std::fclose(f);
  }
}

void BM_LoadMillionComponents(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("flatr_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_design(dir);
  const fs::path here = fs::current_path();
  // flzLoad gets the bare name "big", so the design must be in the current directory.
  fs::current_path(dir);
  std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
  for (auto _ : state) {
    flz_state* options = nullptr;
    flz_counts* counts = nullptr;
    flzInit(&options, &counts);
    flzErrorCntManager(1, 0);
    flz_smodel* m = flzLoad("big", counts, options);
    benchmark::DoNotOptimize(m->comp_offsets.data());
    state.PauseTiming();
    // Runs with the timer paused, so freeing is not measured. The list head ends null, and the
    // next load starts with an empty list.
    while (mdlListId) {  // the run keeps its modules; the benchmark frees them
      flz_model_node* next = mdlListId->next;
      delete mdlListId->model;
      delete mdlListId;
      mdlListId = next;
    }
    delete options;
    delete counts;
    state.ResumeTiming();
  }
  (void)quiet;
  // Leaves the directory before it is deleted.
  fs::current_path(here);
  fs::remove_all(dir);
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  // Linux reports ru_maxrss in kilobytes. The peak covers the whole process, including the strings
  // built by write_design.
  state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["components"] = kComps;
}
BENCHMARK(BM_LoadMillionComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
