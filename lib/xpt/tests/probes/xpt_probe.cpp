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
//   xpt_probe libd <size>               xpt_getkyplibd into a buffer of size bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"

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
