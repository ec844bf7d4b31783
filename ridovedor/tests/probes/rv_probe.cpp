// Runs the stitcher's foundation where the tests cannot: cases that end the
// process abnormally, and the log's destinations. One mode per run:
//   strref-index | strref-unref | list-range <index> | fatal | oom-limit |
//   oom-huge | log
// The log modes write rv_probe.log in the current folder.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/ptrlist.h"
#include "ridovedor/strref.h"

using namespace rv;

// Exit codes: 0 when a mode runs to its end, 2 for a missing or unknown mode, 3 if the memory
// limit cannot be set, 4 if an allocation meant to fail succeeds.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "strref-index") {
    StrRef s("abc");
    std::printf("%d\n", s.check_index(2));
    // Flushed because an abnormal end would lose buffered output. Index 2 is the last character of
    // "abc"; the default 3 is one past it.
    std::fflush(stdout);
    s.check_index(argc > 2 ? std::atoi(argv[2]) : 3);
    return 0;
  }
  if (mode == "strref-unref") {
    auto* s = new StrRef("damaged");
    // Damage the block's count (byte 0, two bytes before the text).
    const_cast<char*>(s->c_str())[-2] = 0;
    delete s;
    return 0;
  }
  if (mode == "list-range") {
    PtrListImpl l(1);
    int a = 0;
    l.append(&a);
    l.append(&a);
    std::printf("%p\n", static_cast<void*>(&l));
    std::fflush(stdout);
    l.item(std::atoi(argv[2])) = nullptr;
    return 0;
  }
  // Opened only here, so the modes above leave no log file.
  Log::open_from_progname(argv[0]);
  if (mode == "fatal") {
    Log::info("before");
    Log::fatal("inconsistent %s %d", "state", 7);
  }
  if (mode == "oom-limit") {
    // With 256 MiB of address space, blocks of 1 MiB must run out long before the loop's 100000
    // rounds.
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = 256L << 20;
    if (setrlimit(RLIMIT_AS, &lim) != 0) return 3;
    std::vector<char*> blocks;
    for (int i = 0; i < 100000; ++i) {
      blocks.push_back(new char[1 << 20]);
      std::memset(blocks.back(), 1, 1 << 20);
    }
    return 4;
  }
  if (mode == "oom-huge") {
    // 64 TiB; volatile keeps the compiler from reasoning about the size in advance.
    volatile std::size_t huge = static_cast<std::size_t>(1) << 46;
    char* p = new char[huge];
    p[0] = 1;
    return 4;
  }
  if (mode == "log") {
    Log::info("Reading command file %s", "c.cmd");
    Log::log("file only");
    Log::debug_log("debug %d", 1);
    Log::screen("screen only");
    Log::warning("warn %s", "w");
    Log::screen_off();
    Log::error("quiet error");
    Log::info("quiet info");
    Log::screen_on();
    // The message comes to 5009 characters.
    std::string longname(5000, 'n');
    Log::error("long %s end", longname.c_str());
    static const char a[] = "m", b[] = "m";
    std::string c1 = "same", c2 = "same";
    // The calls are stored first because the order in which printf's arguments are evaluated is
    // not fixed. The first pair repeats one address, the second has equal text at two addresses.
    int d1 = Log::is_duplicate(a, nullptr, nullptr);
    int d2 = Log::is_duplicate(a, nullptr, nullptr);
    int d3 = Log::is_duplicate(c1.c_str(), nullptr, nullptr);
    int d4 = Log::is_duplicate(c2.c_str(), nullptr, nullptr);
    std::printf("%d %d %d %d\n", d1, d2, d3, d4);
    Log::scratch_duplicate();
    std::printf("%d\n", Log::is_duplicate(a, nullptr, nullptr));
    (void)b;
    Log::close();
    Log::info("after close");
    return 0;
  }
  return 2;
}
