// A small program that runs one base-library operation named on its command
// line, for the tests that must watch a process end (exit status, what it
// printed on standard output).
//   xpt_probe err <severity> <number>   one message on standard output
//   xpt_probe err-unwritable            a message on a read-only stream
//   xpt_probe sf-fread <items>          reads items of 4 bytes from stdin
//   xpt_probe sf-fwrite-full            writes to /dev/full, unbuffered
//   xpt_probe sf-fclose-full            closes /dev/full with data pending
//   xpt_probe sf-malloc-huge            asks for an impossible block
//   xpt_probe sf-fopen-missing          opens a file that does not exist
//   xpt_probe ckt-oom                   a circuit name that cannot be copied
//   xpt_probe rand                      three numbers of the unseeded generator
//   xpt_probe libd <size>               xpt_getkyplibd into a buffer of size bytes
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"

int main(int argc, char** argv) {
  xpt_init_xpt_env("probe", "Library Probe", KYP_RELEASE_STRING, "Runs one library operation.");
  if (argc < 2) return 2;
  std::string what = argv[1];
  if (what == "err" && argc == 4) {
    xpt_err(stdout, std::atoi(argv[2]), std::atoi(argv[3]), "text %s\n", "here");
    std::printf("returned\n");
    return 0;
  }
  if (what == "err-unwritable") {
    FILE* f = std::fopen("/dev/null", "r");
    xpt_err(f, XPT_WARNING, 123, "never %d\n", 1);
    std::printf("returned\n");
    return 0;
  }
  if (what == "sf-fread" && argc == 3) {
    std::vector<char> buf(4 * std::atoi(argv[2]) + 1);
    sf_fread(buf.data() + 1, 4, std::atoi(argv[2]), stdin);  // deliberately unaligned
    std::printf("read\n");
    return 0;
  }
  if (what == "sf-fwrite-full") {
    FILE* f = sf_fopen("/dev/full", "w");
    std::setvbuf(f, nullptr, _IONBF, 0);
    sf_fwrite("abcd", 1, 4, f);
    std::printf("written\n");
    return 0;
  }
  if (what == "sf-fclose-full") {
    FILE* f = sf_fopen("/dev/full", "w");
    sf_fwrite("abcd", 1, 4, f);  // buffered: the failure shows at the close
    sf_fclose(f);
    std::printf("closed\n");
    return 0;
  }
  if (what == "sf-malloc-huge") {
    sf_malloc(size_t{1} << 62);
    std::printf("allocated\n");
    return 0;
  }
  if (what == "sf-fopen-missing") {
    sf_fopen("/nonexistent/dir/file", "r");
    std::printf("opened\n");
    return 0;
  }
  if (what == "ckt-oom") {
    // A circuit name too big to copy under a lowered address-space limit.
    size_t n = size_t{256} << 20;
    std::vector<char> big(n + 1, 'a');
    big[n] = '\0';
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) return 3;
    std::fclose(statm);
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (size_t{64} << 20);
    if (setrlimit(RLIMIT_AS, &rl) != 0) return 3;
    xpt_set_xpt_env_ckt(big.data(), 0, 0);
    std::printf("stored\n");
    return 0;
  }
  if (what == "rand") {
    for (int k = 0; k < 3; ++k) std::printf("%d\n", xpt_rand());
    return 0;
  }
  if (what == "libd" && argc == 3) {
    unsigned size = static_cast<unsigned>(std::atoi(argv[2]));
    std::vector<char> buf(size, 'x');
    buf.back() = '\0';
    xpt_getkyplibd(buf.data(), size);
    std::printf("[%s]\n", buf.data());
    return 0;
  }
  return 2;
}
