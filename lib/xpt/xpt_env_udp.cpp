// Lazy loading of the circuit's user-defined-primitive library into the
// program environment. Kept apart from xpt_env.cpp so that programs that
// never look at user-defined primitives do not link the library loader.
#include "lib/xpt/xpt_env.h"

// The primitive-library loader: reads "<name>.prm" whole into a new library
// stored through `out`; 0 on success, a negative code on failure.
int udpLoad(const char* name, kyp_udp_lib** out);

void xpt_udp_load() {
  if (kyp_env.ckt_name.empty() || kyp_env.udp_lib) return;
  kyp_udp_lib* lib = nullptr;
  if (udpLoad(kyp_env.ckt_name.c_str(), &lib) == 0) kyp_env.udp_lib = lib;
}
