// The vector file reader's hot path: 100000 vector lines of 1000 columns
// (250 hex buses of 4 members) read raw, stripped of comments, their
// prefix parsed and their state field decoded into the vector's value
// buffer. One line is held at a time, so memory stays flat. Reported:
// vectors per second (items) and bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_vec_reader.h"

namespace {

// Writes a sample vector file on first use, then times how fast the reader functions get through
// it. HexVec builds by hand the linked entry, bus and member lists that describe the columns, and
// one value buffer that every line is decoded into. The digits written per line and the buses
// linked in HexVec both follow kBuses, so the text and its description stay in step.
constexpr int kLines = 100000;
constexpr int kBuses = 250;

// The next, first and bus pointers are plain links; the unique_ptr vectors own the objects.
// Growing those vectors moves only the owners, so the links stay valid.
struct HexVec {
  std::vector<std::unique_ptr<sim_vec_entry>> entries;
  std::vector<std::unique_ptr<sim_bus>> buses;
  std::vector<std::unique_ptr<sim_bus_member>> members;
  std::vector<uint8_t> values;
  sim_vec vec{};
  HexVec() {
    sim_vec_entry* last = nullptr;
    for (int b = 0; b < kBuses; ++b) {
      auto bus = std::make_unique<sim_bus>();
      bus->format = SIM_BUS_HEX;
      bus->members = 4;
      sim_bus_member* prev = nullptr;
      for (int k = 0; k < 4; ++k) {
        auto m = std::make_unique<sim_bus_member>();
        if (prev) prev->next = m.get();
        else bus->first = m.get();
        prev = m.get();
        members.push_back(std::move(m));
      }
      auto e = std::make_unique<sim_vec_entry>();
      e->kind = SIM_VEC_BUS;
      e->bus = bus.get();
      if (last) last->next = e.get();
      else vec.first = e.get();
      last = e.get();
      entries.push_back(std::move(e));
      buses.push_back(std::move(bus));
    }
    // One value per bus member: 250 buses of 4 give 1000. vec.values keeps a raw pointer into this
    // buffer, so it must not be resized afterwards.
    values.assign(kBuses * 4, LOGIC_STATE_NONE);
    vec.width = kBuses * 4;
    vec.values = values.data();
  }
};

const std::filesystem::path& sample_file() {
  // The static initialiser runs once per process, and the benchmark calls it before its timing
  // loop, so writing the file is not measured.
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "kyp_vec_reader_bench.vec";
    FILE* f = std::fopen(p.c_str(), "w");
    std::mt19937 rng(3);
    const char* digits = "0123456789ABCDEFXZ";
    std::string line;
    for (int i = 0; i < kLines; ++i) {
      line = "@" + std::to_string(i * 100) + " ";
      for (int b = 0; b < kBuses; ++b) line.push_back(digits[rng() % 18]);
      line += " ! vector\n";
      std::fputs(line.c_str(), f);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_VectorFileReader(benchmark::State& state) {
  HexVec v;
  const auto& path = sample_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "r");
    sim_vector_buffer buf;
    int line_num = 0;
    while (sim_read_vec_line(buf.text, f, &line_num) == 1) {
      // Counted before the comment is stripped, because stripping shortens the text and the
      // comment was read too.
      bytes += static_cast<int64_t>(buf.text.size()) + 1;
      sim_strip_vec_comment(buf.text);
      sim_parse_vec_line_prefix(buf);
      sim_parse_vec_states(&v.vec, buf.text.c_str() + buf.state, "bench.vec", line_num);
    }
    std::fclose(f);
    benchmark::DoNotOptimize(v.values.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VectorFileReader)->Unit(benchmark::kMillisecond);

}  // namespace
