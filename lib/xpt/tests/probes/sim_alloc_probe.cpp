// Runs the core allocator out of memory in a process of its own, so that the
// tests can watch the recovery steps and the end of the run.
//   sim_alloc_probe limit <blocks> [fault]   reserve of <blocks>, address space
//                                             limited, then 1 MB blocks until the end
//   sim_alloc_probe huge <blocks> [fault]     one impossible m_alloc request
//   sim_alloc_probe huge-realloc <blocks> [fault]  one impossible m_realloc request
//   sim_alloc_probe new-limit <blocks> [fault]  as limit, the blocks made by a container
//   sim_alloc_probe new-handler <blocks> [fault]  the new-handler called as a refused
//                                             operator new calls it, until the end
// With "fault" the run is a fault simulation. The core services print what
// they are asked to do, with the number of reserve blocks still held.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"

namespace {

int reserve_held() {
  int n = 0;
  for (void* b : sim_mem_reserve) n += b != nullptr;
  return n;
}

// Current size of the address space in bytes.
long address_space_bytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  if (f == nullptr || std::fscanf(f, "%ld", &pages) != 1) std::exit(3);
  std::fclose(f);
  return pages * 4096;
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("probe", "Allocator Probe", KYP_RELEASE_STRING, "Exhausts the core allocator.");
  if (argc < 3) return 2;
  std::string mode = argv[1];
  fault_sim_flag = argc > 3 && std::strcmp(argv[3], "fault") == 0;

  sim_links.process_fep_repartition = [](int percent, int flag) {
    std::printf("repartition %d %d held %d\n", percent, flag, reserve_held());
  };
  sim_links.show_cmd = [](const char* text) { std::printf("show %s\n", text); };
  sim_links.exit_simulation = [](int status) {
    std::printf("exit_simulation %d held %d\n", status, reserve_held());
    std::fflush(stdout);
    std::exit(status);
  };

  sim_mem_reserve_value = std::atoi(argv[2]);
  sim_new_mem_pool_reserve();
  std::printf("reserve held %d\n", reserve_held());
  std::fflush(stdout);

  if (mode == "limit") {
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(address_space_bytes() + (32L << 20));
    if (setrlimit(RLIMIT_AS, &lim) != 0) return 3;
    for (long i = 0; i < 100000; ++i) m_alloc(1 << 20);
    std::printf("never exhausted\n");
    return 4;
  }
  if (mode == "new-limit" || mode == "new-handler") {
    sim_catch_allocation_failures();
    if (mode == "new-handler") {
      for (int i = 0; i < 100; ++i) {
        std::get_new_handler()();
        std::printf("retry held %d\n", reserve_held());
      }
      std::printf("never exhausted\n");
      return 4;
    }
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(address_space_bytes() + (32L << 20));
    if (setrlimit(RLIMIT_AS, &lim) != 0) return 3;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (long i = 0; i < 100000; ++i) blocks.push_back(std::make_unique<char[]>(1 << 20));
    std::printf("never exhausted\n");
    return 4;
  }
  if (mode == "huge") {
    m_alloc(static_cast<size_t>(1) << 62);
    return 4;
  }
  if (mode == "huge-realloc") {
    void* p = m_alloc(16);
    m_realloc(p, static_cast<size_t>(1) << 62, 16);
    return 4;
  }
  return 2;
}
