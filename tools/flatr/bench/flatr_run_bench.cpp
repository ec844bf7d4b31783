// Whole flatr runs (the installed program, one process per run) on
// generated designs: one flat entity of n buffers; n/1000 instances of a
// 1000-buffer entity; one net with n tristate drivers. Reports wall time
// per run and the child's peak resident memory (peak_rss_mb); the flat and
// hierarchical designs at 10^5 and 10^6 elements show the growth.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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
void counted(std::string& s, const std::string& name) {
  const size_t n = name.size() + (name.size() & 1);
  be16(s, static_cast<int16_t>(n));
  s += name;
  s.append(n - name.size(), '\0');
}

struct comp {
  int32_t type;
  std::vector<std::pair<int32_t, int32_t>> pins;  // {mode, net}
};

// One entity with output port net 1 ("y"/"o") and input port net 2
// ("a"/"i"); nets above 2 are named n<k>.
void write_entity(const fs::path& dir, const std::string& name, const std::vector<comp>& comps, int nets,
                  const std::vector<std::string>& models, bool top) {
  std::string section;
  for (const comp& c : comps) {
    be32(section, static_cast<int32_t>(20 + 8 * c.pins.size()));
    be32(section, c.type);
    be32(section, static_cast<int32_t>(c.pins.size()));
    for (const auto& [mode, net] : c.pins) {
      be32(section, mode);
      be32(section, net);
    }
    be32(section, 0);
    be32(section, 0);
  }
  std::string smo;
  for (int16_t v : {int16_t{0}, int16_t{1}, int16_t{1}, int16_t{2}}) be16(smo, v);
  for (int32_t v : {static_cast<int32_t>(comps.size()), static_cast<int32_t>(section.size()), nets,
                    static_cast<int32_t>(models.size()), 3, 1, 1, 2, 2})
    be32(smo, v);
  smo += section;
  std::string sms;
  be16(sms, 2);
  for (int32_t v : {static_cast<int32_t>(comps.size()), nets - 2, static_cast<int32_t>(models.size()), 0}) be32(sms, v);
  be32(sms, 1);
  counted(sms, top ? "y" : "o");
  be32(sms, 2);
  counted(sms, top ? "a" : "i");
  for (size_t k = 0; k < comps.size(); ++k) counted(sms, "g" + std::to_string(k));
  for (int n = 3; n <= nets; ++n) {
    be32(sms, n);
    counted(sms, "n" + std::to_string(n));
  }
  for (const std::string& m : models) {
    counted(sms, m);
    be32(sms, 0);
  }
  for (const auto& [ext, bytes] : {std::pair{".smo", &smo}, std::pair{".sms", &sms}}) {
    FILE* f = std::fopen((dir / (name + ext)).c_str(), "wb");
    std::fwrite(bytes->data(), 1, bytes->size(), f);
    std::fclose(f);
  }
}

// A chain of n buffers from net 2 to net 1 through nets 3..n+1.
std::vector<comp> chain(int n, int32_t type = 22) {
  std::vector<comp> c;
  c.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) c.push_back({type, {{1, k == n - 1 ? 1 : k + 3}, {2, k == 0 ? 2 : k + 2}}});
  return c;
}

void write_design(const fs::path& dir, const std::string& kind, int n) {
  if (kind == "flat") {
    write_entity(dir, "top", chain(n), n + 1, {}, true);
  } else if (kind == "hier") {
    write_entity(dir, "cell", chain(1000), 1001, {}, false);
    write_entity(dir, "top", chain(n / 1000, 1025), n / 1000 + 1, {"cell"}, true);
  } else {
    std::vector<comp> c;
    for (int k = 0; k < n; ++k) c.push_back({31, {{1, 1}, {2, 2}, {2, 2}}});
    write_entity(dir, "top", c, 2, {}, true);
  }
}

// Runs flatr in `dir`; returns the child's peak resident memory in MB.
double run_flatr(const fs::path& dir) {
  const std::string prog = FLATR_BIN;
  const std::string out = (dir / "run.out").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<char*> argv = {const_cast<char*>(prog.c_str()), const_cast<char*>("top"), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_Flatr(benchmark::State& state, const std::string& kind) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("flatr_run_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_design(dir, kind, n);
  double peak = 0;
  for (auto _ : state) {
    peak = run_flatr(dir);
    if (peak < 0) state.SkipWithError("flatr failed");
  }
  fs::remove_all(dir);
  state.counters["peak_rss_mb"] = peak;
  state.counters["elements"] = n;
}
BENCHMARK_CAPTURE(BM_Flatr, flat, std::string("flat"))->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Flatr, hier, std::string("hier"))->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Flatr, wired, std::string("wired"))->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
