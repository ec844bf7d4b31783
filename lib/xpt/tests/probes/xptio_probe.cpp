// A small program for the tests of the binary record layer that must watch
// the process end:
//   xptio_probe element <file> <limit> [<offset>]
//     reads one element record of a compiled circuit file (at byte offset,
//     default 0) with xptGetWholeCktElement into a buffer of limit bytes and
//     prints "type=<t> pins=<p> params=<n>", then "pin <dir> <net>" per pin
//     and "param <word>" per parameter word.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xptio.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "element") return 2;
  const int fd = open(argv[2], O_RDONLY);
  if (fd < 0) return 3;
  if (argc > 4 && lseek(fd, std::atol(argv[4]), SEEK_SET) < 0) return 3;
  const int limit = std::atoi(argv[3]);
  std::vector<int32_t> buf(static_cast<size_t>(limit) / 4 + 1);
  kyp_ckt_element_desc desc{};
  xptGetWholeCktElement(fd, &desc, buf.data(), limit);
  std::printf("type=%d pins=%d params=%d\n", desc.type, desc.pins, desc.nparams);
  for (int i = 0; i < desc.pins; ++i) std::printf("pin %d %d\n", desc.pin[i].dir, desc.pin[i].net);
  for (int i = 0; i < desc.nparams; ++i) std::printf("param %d\n", desc.params[i]);
  close(fd);
  return 0;
}
