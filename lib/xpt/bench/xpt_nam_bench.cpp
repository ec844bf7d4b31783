// Loading a hierarchy name file of a large design: a tree of instances three
// levels deep (top, blocks, leaves), each leaf holding eight flat elements.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"

namespace {

// Writes the four bytes most significant first. The cast to unsigned gives negative values a
// defined bit pattern, so -1 goes out as ff ff ff ff.
void put32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xff);
}

// The stored length is rounded up to even and counts the padding: "top" is stored as 4 with one
// NUL added, while "u0" is stored as 2 with no NUL at all. The text therefore can't be relied on
// to end in NUL.
void put_name(std::string& out, const std::string& s) {
  size_t stored = (s.size() + 1) & ~size_t{1};
  out += static_cast<char>(stored >> 8);
  out += static_cast<char>(stored & 0xff);
  out += s;
  if (stored > s.size()) out += '\0';
}

// Models: 1 top (fanout slots), 2 block (fanout slots), 3 leaf (8 gates).
// Components: leaves first, then blocks, then the top; `fanout`^2 leaves.
std::string make_file(int fanout, int* elements, int* nets) {
  std::string out;
  const int leaves = fanout * fanout, blocks = fanout, comps = leaves + blocks + 1;
  put32(out, 3400);
  put32(out, 3);
  put32(out, comps);
  auto model = [&](const char* name, int ports, int slots, int nodes) {
    put_name(out, name);
    put32(out, 0);
    put32(out, ports);
    put32(out, slots);
    put32(out, nodes);
    for (int i = 0; i < ports; ++i) put_name(out, "p" + std::to_string(i));
    for (int i = 0; i < slots; ++i) put_name(out, "u" + std::to_string(i));
    for (int i = 0; i < nodes; ++i) put_name(out, "n" + std::to_string(i));
  };
  model("top", 4, fanout, 2);
  model("block", 4, fanout, 2);
  model("leaf", 4, 8, 4);
  int el = 0, net = 0;
  // Element and net numbers start at 1 and run on across components, so the last ones handed out
  // are also the totals returned to the caller.
  for (int c = 0; c < leaves; ++c) {
    put32(out, 3);
    for (int p = 0; p < 4; ++p) {
      put32(out, p + 1);
      put32(out, ++net);
    }
    for (int s = 0; s < 8; ++s) put32(out, ++el);
    for (int n = 0; n < 4; ++n) put32(out, ++net);
  }
  for (int b = 0; b < blocks; ++b) {
    put32(out, 2);
    for (int p = 0; p < 4; ++p) {
      put32(out, p + 1);
      put32(out, ++net);
    }
    // A slot holding a child component stores its negated number, counted from 1 in file order;
    // positive slots are elements. With fanout 100, block 1 starts at -101.
    for (int s = 0; s < fanout; ++s) put32(out, -(b * fanout + s + 1));
    for (int n = 0; n < 2; ++n) put32(out, ++net);
  }
  put32(out, 1);
  for (int p = 0; p < 4; ++p) {
    put32(out, p + 1);
    put32(out, ++net);
  }
  // Blocks follow all the leaves, so with fanout 100 the first block is component 10001 and is
  // written as -10001.
  for (int s = 0; s < fanout; ++s) put32(out, -(leaves + s + 1));
  for (int n = 0; n < 2; ++n) put32(out, ++net);
  *elements = el;
  *nets = net;
  return out;
}

void BM_NamLoad(benchmark::State& state) {
  int elements = 0, nets = 0;
  std::string bytes = make_file(static_cast<int>(state.range(0)), &elements, &nets);
  char path[] = "/tmp/xpt_nam_benchXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the file");
    return;
  }
  kyp_env.ckt_nets = nets;
  kyp_env.ckt_elements = elements;
  for (auto _ : state) {
    // The write, and then each load, leaves the shared descriptor's offset past the start.
    lseek(fd, 0, SEEK_SET);
    read_nam(fd, 0);
    // Only the load is timed, but the data must still be freed before the next pass.
    state.PauseTiming();
    xpt_free_nam_data();
    state.ResumeTiming();
  }
  close(fd);
  unlink(path);
  // fanout * (fanout + 1) + 1 is leaves plus blocks plus the top: 10101 for fanout 100.
  state.counters["components"] = static_cast<double>(state.range(0)) * (state.range(0) + 1) + 1;
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_NamLoad)->Arg(100)->Arg(320)->Unit(benchmark::kMillisecond);

}  // namespace
