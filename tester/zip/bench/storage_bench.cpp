// Storage hot paths: 10^6 paged-file page writes and reads, plain and
// compressed, and the block codec on a 64 KB block. Reports the file size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tester/zip/lz_codec.h"
#include "tester/zip/page_file.h"

namespace {

// The process id in the name keeps runs going on at the same time from sharing a file.
std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

void BM_PagedFileWriteRead(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const int32_t pages = 1000000;
  std::string path = scratch(compressed ? "qrb_bench_c" : "qrb_bench_p");
  double size = 0;
  for (auto _ : state) {
    // Each iteration starts without a file, and the read loop below counts on the new pages being
    // numbered from 0 in order.
    std::filesystem::remove(path);
    int32_t width = 64;
    int h = compressed ? CPageOpen(path.c_str(), &width, 64) : PageOpen(path.c_str(), &width, 64);
    for (int32_t i = 0; i < pages; ++i) {
      unsigned char* b = nullptr;
      int32_t p = PageNew(h, &b);
      std::memcpy(b, &i, sizeof i);
      // Only the first 24 of the 64 bytes are set: the page index, then its low byte 20 times, so
      // page 300 is filled with 44.
      std::memset(b + 4, i & 0xFF, 20);
      PageWrite(h, p);
      PageFinished(h, p);
    }
    PageClose(h);
    h = PageOpen(path.c_str(), &width, 64);
    int64_t sum = 0;
    for (int32_t i = 0; i < pages; ++i) {
      unsigned char* b = PageRead(h, i);
      int32_t v;
      std::memcpy(&v, b, sizeof v);
      // The sum needs 64 bits, as the indices add up to 499999500000.
      sum += v;
      PageFinished(h, i);
    }
    benchmark::DoNotOptimize(sum);
    PageClose(h);
    size = static_cast<double>(std::filesystem::file_size(path));
  }
  std::filesystem::remove(path);
  state.counters["file_MB"] = size / 1e6;
  // Doubled because a page is written once and read once per iteration.
  state.SetItemsProcessed(state.iterations() * pages * 2);
}
BENCHMARK(BM_PagedFileWriteRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LzCompressBlock(benchmark::State& state) {
  std::vector<unsigned char> in(LZ_BLOCK_SIZE);
  // Multiples of 7 shift by 20 and the rest by 28, so neighbouring bytes come from different bits
  // of the product; i = 1 gives 9.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>((i * 2654435761u) >> (i % 7 ? 28 : 20));
  std::vector<unsigned char> out(LZ_BLOCK_SIZE);
  unsigned char* overflow = nullptr;
  size_t length = 0;
  for (auto _ : state) {
    LZcompress(in.data(), in.size(), out.data(), out.size(), &overflow, &length);
    benchmark::DoNotOptimize(length);
  }
  // Compressed size over input size, so smaller means better compression.
  state.counters["ratio"] = static_cast<double>(length) / static_cast<double>(in.size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_LzCompressBlock);

}  // namespace

