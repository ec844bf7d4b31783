// Time and peak memory of the fault-list tools on a million faults: a
// compiled circuit of 250,000 two-pin elements (made with the base
// library's writers) and its fault list with random statuses. Each
// benchmark runs the installed program as a process; the counter peak_MB is
// the child's peak resident size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xptio.h"

// Builds a circuit and two fault lists in a temporary folder, then times each fault-list program
// as a child process working there. The files are made once and shared by the benchmarks, so a
// benchmark must leave m.ckt, m.flt and ctl.flt unchanged. The Fixture writes nothing else, so the
// parts n8.0 to n8.7 that the joinfaults case reads have to be in the folder before it runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// With 2 pins per element and 2 fault types per pin this makes 250,000 * 2 * 2 = 1,000,000
// records.
constexpr int kElements = 250000;

struct Fixture {
  fs::path dir;
  Fixture() {
    char tmpl[] = "/tmp/kypfltbenchXXXXXX";
    dir = mkdtemp(tmpl);
    std::FILE* ckt = std::fopen((dir / "m.ckt").c_str(), "wb");
    kyp_ckt_header h{0x100, 0, 0, 0, kElements, kElements * 28, kElements + 1, 0, KYP_CKT_VERSION};
    xptfPutCktHeader(ckt, &h);
    for (int e = 0; e < kElements; ++e) {
      // The size is 12 + 2 * 8 = 28 bytes, which matches the header's kElements * 28 and the size
      // check in FaultTable::load.
      kyp_ckt_element el{28, 2, 2};  // header and two pin records
      xptfPutElement(ckt, &el);
      // The elements form a chain: element 0 has 2 on its output pin and 1 on its input pin, and
      // the next element takes 2 as its input.
      kyp_ckt_pin out{1, e + 2}, in{2, e + 1};
      xptfPutElementPort(ckt, &out);
      xptfPutElementPort(ckt, &in);
    }
    std::fclose(ckt);
    std::FILE* flt = std::fopen((dir / "m.flt").c_str(), "w");
    xpt_set_ckt_stamp(-1, 0, 0);
    xpt_put_flt_header(flt, kElements * 4);
    // The fixed seed gives the same statuses on each run, so results can be compared.
    std::srand(1);
    for (int e = 1; e <= kElements; ++e)
      for (int p = 1; p <= 2; ++p)
        for (uint8_t t = 0; t < 2; ++t) {
          xpt_flt_rec r{e, static_cast<int16_t>(p), t, static_cast<uint8_t>(std::rand() % 11), 1, nullptr, nullptr};
          xpt_put_flt(flt, &r, 1);
        }
    std::fclose(flt);
    std::FILE* ctl = std::fopen((dir / "ctl.flt").c_str(), "w");
    // The loop below visits elements 1, 11, ... 249,991, which is 25,000 elements with 4 records
    // each. That equals the 100,000 promised here; the count must match the records written.
    xpt_put_flt_header(ctl, kElements * 4 / 10);
    for (int e = 1; e <= kElements; e += 10)
      for (int p = 1; p <= 2; ++p)
        for (uint8_t t = 0; t < 2; ++t) {
          xpt_flt_rec r{e, static_cast<int16_t>(p), t, 0, 1, nullptr, nullptr};
          xpt_put_flt(ctl, &r, 1);
        }
    std::fclose(ctl);
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Runs the program in the fixture folder; returns the child's peak RSS in MB.
double run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string prog = std::string(KYP_BIN) + "/" + args[0];
  argv.push_back(prog.data());
  std::vector<std::string> copy(args.begin() + 1, args.end());
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child inherits the working folder, so the plain file names in the arguments resolve inside
  // the fixture.
  const fs::path old = fs::current_path();
  fs::current_path(fixture().dir);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  pid_t pid;
  posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  struct rusage ru {};
  // wait4 reports the usage of this one child, while RUSAGE_CHILDREN would give the largest of all
  // children so far.
  wait4(pid, &status, 0, &ru);
  fs::current_path(old);
  return ru.ru_maxrss / 1024.0;
}

void tool(benchmark::State& state, std::vector<std::string> args) {
  fixture();
  double peak = 0;
  for (auto _ : state) peak = run(args);
  state.counters["peak_MB"] = peak;
}

BENCHMARK_CAPTURE(tool, splitfaults_n8, {"splitfaults", "-n", "8", "m.flt", "n8"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tool, splitfaults_p1000, {"splitfaults", "-p", "1000", "5", "m.flt", "p"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tool, splitfaults_pct10, {"splitfaults", "-%", "10", "5", "m.flt", "s"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tool, joinfaults_8_parts,
                  {"joinfaults", "m", "-o", "j.flt", "n8.0", "n8.1", "n8.2", "n8.3", "n8.4", "n8.5", "n8.6", "n8.7"})
    ->Unit(benchmark::kMillisecond);
// The -o keeps m.flt whole for the next iteration; without it dropfaults would update its input.
BENCHMARK_CAPTURE(tool, dropfaults_10pct, {"dropfaults", "m", "-f", "m.flt", "-d", "ctl", "-o", "d.flt"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tool, restatus, {"restatus", "-s", "agu", "wont", "-t", "unbl", "-f", "m.flt", "-o", "r.flt"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
