// Default core services for programs and tests that run without the
// simulation core (see sim_core_links.h).
#include "lib/xpt/sim_core_links.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_err.h"

int fault_sim_flag = 0;
int slave_fault_sim_flag = 0;
int iddq_flag = 0;
int dfta_flag = 0;
int sim_cmd_in_vector_cmd_flag = 0;

namespace {

// Set while a fatal message is being handled, so that a second one exits at
// once instead of running the end of the run again.
bool fatal_in_progress = false;

void default_vmessage(int severity, int number, const char* format, va_list args) {
  std::fflush(stdout);
  std::fputs("\n", stdout);
  vxpt_err(stdout, severity, number, format, args);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  if (severity != 4) return;
  // The system passes on only the low byte of the status: a number whose
  // low byte is 0 would report success, so it ends with 18 instead.
  if (fatal_in_progress) std::exit((number & 0xff) != 0 ? (number & 0xff) : 18);
  fatal_in_progress = true;
  sim_links.exit_simulation(18);
  std::exit(18);  // an exit_simulation that returned still ends the run
}

void default_exit_simulation(int status) {
  std::fflush(stdout);
  std::exit(status);
}

void default_show_cmd(const char*) {}
void default_process_fep_repartition(int, int) {}
int default_count_active_foa(int, int) { return 0; }
int zero() { return 0; }
int zero_of(int) { return 0; }
int zero_of_pin(int, int) { return 0; }
sim_symbol* no_symbol(int) { return nullptr; }

constexpr sim_core_links kDefaults = {
    default_vmessage,  default_exit_simulation, default_show_cmd,
    default_process_fep_repartition, default_count_active_foa,
    zero,              zero,                    zero,
    zero_of,           zero_of,                 zero_of_pin,
    no_symbol,         no_symbol,               zero_of,
};

}  // namespace

sim_core_links sim_links = kDefaults;

void sim_links_reset() {
  sim_links = kDefaults;
  fatal_in_progress = false;
}

void sim_xpt_err(int severity, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  sim_links.vmessage(severity, number, format, args);
  va_end(args);
}

char* strsave(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(m_alloc(n));
  std::memcpy(copy, text, n);
  return copy;
}
