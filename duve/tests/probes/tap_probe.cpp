// Runs the testability-number program's flow with faults injected:
//   TAP_PROBE_RAISE=loading|writing  raises SIGINT at that stage;
//   TAP_PROBE_SIGNAL=TERM|HUP         raises that signal instead;
//   TAP_PROBE_FSIZE=<bytes>          limits the size of written files
//                                    (SIGXFSZ ignored, so writes fail).
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "duve/kyp_tap_run.h"

namespace {
int raise_at = 0;
int signal_to_raise = SIGINT;
void hook(int stage) {
  if (stage == raise_at) std::raise(signal_to_raise);
}
}  // namespace

int main(int argc, char** argv) {
  if (const char* r = std::getenv("TAP_PROBE_RAISE"))
    raise_at = std::strcmp(r, "loading") == 0 ? KYP_TAP_LOADING : KYP_TAP_WRITING;
  if (const char* s = std::getenv("TAP_PROBE_SIGNAL"))
    signal_to_raise = std::strcmp(s, "TERM") == 0 ? SIGTERM : std::strcmp(s, "HUP") == 0 ? SIGHUP : SIGINT;
  if (const char* f = std::getenv("TAP_PROBE_FSIZE")) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{static_cast<rlim_t>(std::atol(f)), static_cast<rlim_t>(std::atol(f))};
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  kyp_tap_stage_hook = hook;
  return kyp_tap_main(argc, argv);
}
