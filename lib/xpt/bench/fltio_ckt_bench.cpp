// Throughput of the hot file paths of the base library on circuit-sized
// inputs: reading and writing a fault list of a million faults, and reading
// the element records of a compiled circuit of a million elements.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xptio.h"

namespace {

constexpr int kFaults = 1000000;

// A temporary file removed at the end of the process.
std::string temp_path(const char* stem) {
  static std::vector<std::string> made;
  char tmpl[] = "/tmp/kypbenchXXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  made.push_back(std::string(tmpl) + stem);
  std::rename(tmpl, made.back().c_str());
  static struct Cleanup {
    ~Cleanup() {
      for (const auto& p : made) std::remove(p.c_str());
    }
  } cleanup;
  return made.back();
}

std::vector<xpt_flt_rec> make_faults() {
  std::vector<xpt_flt_rec> recs(kFaults);
  for (int i = 0; i < kFaults; ++i) {
    recs[i] = {i / 6 + 1, static_cast<int16_t>(i % 3 + 1), static_cast<uint8_t>(i % 2),
               static_cast<uint8_t>(i % 12), 1, nullptr, nullptr};
  }
  return recs;
}

void BM_WriteFaultList(benchmark::State& state) {
  const auto recs = make_faults();
  const std::string path = temp_path(".flt");
  xpt_set_ckt_stamp(-1, 0, 0);
  for (auto _ : state) {
    FILE* fp = std::fopen(path.c_str(), "w");
    xpt_put_flt_header(fp, kFaults);
    benchmark::DoNotOptimize(xpt_put_flt(fp, recs.data(), kFaults));
    std::fclose(fp);
  }
  state.SetItemsProcessed(state.iterations() * kFaults);
}

void BM_ReadFaultList(benchmark::State& state) {
  const auto recs = make_faults();
  const std::string path = temp_path(".flt");
  xpt_set_ckt_stamp(-1, 0, 0);
  FILE* out = std::fopen(path.c_str(), "w");
  xpt_put_flt_header(out, kFaults);
  xpt_put_flt(out, recs.data(), kFaults);
  std::fclose(out);
  std::vector<xpt_flt_rec> back(kFaults);
  for (auto _ : state) {
    FILE* fp = std::fopen(path.c_str(), "r");
    const int n = xpt_read_flt_header(fp, nullptr);
    benchmark::DoNotOptimize(xpt_read_flt(fp, back.data(), n));
    std::fclose(fp);
  }
  state.SetItemsProcessed(state.iterations() * kFaults);
}

// A million 3-pin gates with 4 parameter words, as the circuit loader reads
// them (one record at a time from a descriptor).
void BM_ReadElements(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const std::string path = temp_path(".ckt");
  FILE* fp = std::fopen(path.c_str(), "wb");
  const kyp_ckt_element e{52, 17, 3};
  const int32_t body[10] = {1, 5, 2, 6, 2, 7, 10, 10, 0, 0};
  for (int i = 0; i < elements; ++i) {
    xptfPutElement(fp, &e);
    xptfPutWordArray(fp, body, 10);
  }
  std::fclose(fp);
  int32_t buf[5000];
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    kyp_ckt_element_desc d{};
    for (int i = 0; i < elements; ++i) xptGetWholeCktElement(fd, &d, buf, sizeof buf);
    benchmark::DoNotOptimize(d.nparams);
    close(fd);
  }
  state.SetItemsProcessed(state.iterations() * elements);
}

}  // namespace

BENCHMARK(BM_WriteFaultList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFaultList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadElements)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
